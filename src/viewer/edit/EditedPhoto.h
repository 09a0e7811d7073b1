#pragma once

// What the editing dialogs share about the photo's temporary file they work on: a small
// preview copy to show and adjust live, the full image decoded only when the result is
// written, and writing the result back with a clear message when that fails.
//
//   m_preview = edit::loadPreview(PhotoFile);            // null when the file cannot be read
//   ...
//   QImage full = edit::loadFull(this, PhotoFile);       // told to the person when null
//   if (!full.isNull() && edit::writeResult(this, adjust(full), PhotoFile)) accept();

#include <QImage>
#include <QSize>

class QString;
class QWidget;

namespace image {
class ImageView;
}

namespace viewer::edit {

// The largest preview the dialogs adjust live; a 24 MP photo is shown reduced to this.
inline constexpr QSize kPreviewLimit{1280, 960};

// The photo decoded to fit kPreviewLimit (never enlarged); null when it cannot be read.
QImage loadPreview(const QString& path);
// The photo at full size; when it cannot be read the person is told so and null comes back.
QImage loadFull(QWidget* parent, const QString& path);
// Tells the person that the photo file cannot be read and is left as it is.
void warnUnreadable(QWidget* parent, const QString& detail);
// Writes image into path in the format its extension names. A null image is never written.
// On failure the person is told why and the file keeps its old bytes; answers success.
bool writeResult(QWidget* parent, const QImage& image, const QString& path);

// Keeps the view's image fitted into it whenever the view changes size (no scroll bars).
void keepFitted(image::ImageView* view);
// Shows image in view and fits it; a null image empties the view.
void showFitted(image::ImageView* view, const QImage& image);

}  // namespace viewer::edit
