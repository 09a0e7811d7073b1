/*
 * Helpers the editing dialogs share for reading the photo file as a reduced preview or at full
 * size, writing the result back and keeping a preview view fitted. Failures are reported to the
 * person through warning dialogs; writeResult also answers false, and loadFull answers a null
 * image.
 */
#include "viewer/edit/EditedPhoto.h"

#include <QEvent>
#include <QObject>
#include <QString>

#include "platform/image/ImageIo.h"
#include "platform/image/ImageView.h"
#include "ui/Dialogs.h"

namespace viewer::edit {

namespace {

// Refits the watched view on every resize and never consumes the event, so the view still handles
// its own resize; the watched object must be an image::ImageView.
class FitOnResize final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) static_cast<image::ImageView*>(watched)->fit();
        return false;
    }
};

}  // namespace

QImage loadPreview(const QString& path) {
    if (path.isEmpty()) return {};
    return image::loadImage(path, {.maxSize = kPreviewLimit, .readMetadata = false}).document.image;
}

void warnUnreadable(QWidget* parent, const QString& detail) {
    ui::dialogs::warn(parent, QStringLiteral("照片文件无法读取，照片没有修改。\n%1").arg(detail));
}

QImage loadFull(QWidget* parent, const QString& path) {
    const image::LoadResult r = image::loadImage(path, {.readMetadata = false});
    // The path stands in as the detail when the loader gives no error text.
    if (r.document.isNull()) warnUnreadable(parent, r.error.isEmpty() ? path : r.error);
    return r.document.image;
}

bool writeResult(QWidget* parent, const QImage& image, const QString& path) {
    if (image.isNull()) {
        ui::dialogs::warn(parent, QStringLiteral("没有可保存的照片，照片没有修改。"));
        return false;
    }
    const image::ImageStatus s = image::saveImage(image, path);
    if (!s.ok()) {
        ui::dialogs::warn(parent, QStringLiteral("修改后的照片未能保存，照片保持原样。\n%1").arg(s.error));
        return false;
    }
    return true;
}

void keepFitted(image::ImageView* view) {
    // A fitted preview needs no scroll bars; bars shown at an earlier zoom would otherwise
    // keep taking room from it. The wheel still zooms around the mouse.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter is parented to the view, so Qt deletes it together with the view.
    view->installEventFilter(new FitOnResize(view));
}

void showFitted(image::ImageView* view, const QImage& image) {
    if (image.isNull()) {
        view->clear();
        return;
    }
    view->setImage(image);
    view->fit();
}

}  // namespace viewer::edit
