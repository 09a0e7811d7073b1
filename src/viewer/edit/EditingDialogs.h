#pragma once

// The viewer's side of the editing dialogs: show one on the photo's temporary file, and show
// the file again once the dialog rewrote it.
//
//   if (edit::runEditingDialog(edit::EditingDialog::Rotate, this, tempFile))
//       edit::reloadKeepingZoom(view, tempFile);

class QString;
class QWidget;

namespace image {
class ImageView;
}

namespace viewer::edit {

enum class EditingDialog { Rotate, Colour, Frame, Clip };

// Shows the dialog modally on photoFile; true when it rewrote the file (its OK).
bool runEditingDialog(EditingDialog which, QWidget* parent, const QString& photoFile);

// Shows photoFile in view at full size, at the zoom and scroll position the view had, without
// a transition. False, with the view left as it was, when the file cannot be read.
bool reloadKeepingZoom(image::ImageView* view, const QString& photoFile, QString* error);

}  // namespace viewer::edit
