/*
 * Runs one of four editing dialogs modally on a photo file, and reloads the rewritten file into
 * the viewer at its old zoom and scroll position. The dialog class is chosen by a switch over
 * EditingDialog and instantiated through one template.
 */
#include "viewer/edit/EditingDialogs.h"

#include <QScrollBar>
#include <QString>

#include "platform/image/ImageIo.h"
#include "platform/image/ImageView.h"
#include "viewer/edit/TFrm_PicClip.h"
#include "viewer/edit/TFrm_PicColor.h"
#include "viewer/edit/TFrm_PicFrame.h"
#include "viewer/edit/TFrm_Rotate.h"

namespace viewer::edit {

namespace {

template <typename Dialog>
bool run(QWidget* parent, const QString& photoFile) {
    Dialog dialog(parent);
    dialog.PhotoFile = photoFile;
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool runEditingDialog(EditingDialog which, QWidget* parent, const QString& photoFile) {
    switch (which) {
    case EditingDialog::Rotate: return run<TFrm_Rotate>(parent, photoFile);
    case EditingDialog::Colour: return run<TFrm_PicColor>(parent, photoFile);
    case EditingDialog::Frame: return run<TFrm_PicFrame>(parent, photoFile);
    case EditingDialog::Clip: return run<TFrm_PicClip>(parent, photoFile);
    }
    return false;
}

bool reloadKeepingZoom(image::ImageView* view, const QString& photoFile, QString* error) {
    const image::LoadResult loaded = image::loadImage(photoFile);
    if (!loaded.ok()) {
        if (error) *error = loaded.error;
        return false;
    }
    // Zoom and scroll values are read before setImage and restored after it; zoom goes first
    // because the scroll bar ranges follow the zoomed size, so values set earlier could be
    // clamped.
    const double zoom = view->zoom();
    const int x = view->horizontalScrollBar()->value();
    const int y = view->verticalScrollBar()->value();
    view->setImage(loaded.document.image, loaded.document.pixelFormat);
    view->setZoom(zoom);
    view->horizontalScrollBar()->setValue(x);
    view->verticalScrollBar()->setValue(y);
    return true;
}

}  // namespace viewer::edit
