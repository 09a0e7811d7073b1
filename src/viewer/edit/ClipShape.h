#pragma once

// Lifting a selected region out of a photo, as a plain function.
//
//   QPainterPath shape;  shape.addEllipse(QRectF(10, 10, 80, 40));
//   QImage piece = edit::lifted(photo, shape);   // 80 x 40, transparent outside the ellipse
//
// The piece is the selection's bounding box (within the photo), with hard edges (no
// feathering); pixels outside the shape are fully transparent.

#include <QImage>
#include <QRect>

class QPainterPath;

namespace viewer::edit {

// The pixel rectangle a shape covers within an image of size.
QRect liftedRect(const QPainterPath& shape, QSize size);

// The region of image inside shape (image pixel coordinates), ARGB32; null when the shape
// covers no pixel of the image.
QImage lifted(const QImage& image, const QPainterPath& shape);

}  // namespace viewer::edit
