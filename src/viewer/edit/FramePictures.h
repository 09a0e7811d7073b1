#pragma once

// The frame pictures the program ships in its "PicFrame" folder, drawn by code at build time.
// Each follows the mask rules of FrameMask.h: light parts (high red) cover the photo with
// their colour, black leaves it visible. All but one are drawn light on black with a light
// top left corner; "邮票.bmp" is drawn black on white and relies on the inversion rule.

#include <QImage>
#include <QList>
#include <QString>

namespace viewer::edit {

struct FramePicture {
    QString fileName;   // with its .jpg or .bmp extension
    QImage image;
};

QList<FramePicture> shippedFramePictures();

}  // namespace viewer::edit
