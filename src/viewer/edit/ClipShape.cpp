/*
 * Lifts the pixels inside a painter path out of an image into a piece the size of the path's
 * whole-pixel bounding box, clipped to the image.
 */
#include "viewer/edit/ClipShape.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace viewer::edit {

QRect liftedRect(const QPainterPath& shape, QSize size) {
    const QRectF box = shape.boundingRect();
    // Floor and ceil take in every pixel the box touches, and minus one follows QRect's inclusive
    // bottom-right; a box from 10 to 90 gives pixels 10..89, width 80.
    const QRect pixels(QPoint(int(std::floor(box.left())), int(std::floor(box.top()))),
                       QPoint(int(std::ceil(box.right())) - 1, int(std::ceil(box.bottom())) - 1));
    return pixels.intersected(QRect(QPoint(0, 0), size));
}

QImage lifted(const QImage& image, const QPainterPath& shape) {
    const QRect rect = liftedRect(shape, image.size());
    if (image.isNull() || rect.isEmpty()) return {};
    QImage piece(rect.size(), QImage::Format_ARGB32);
    piece.fill(Qt::transparent);
    QPainter p(&piece);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipPath(shape.translated(-rect.topLeft()));
    p.drawImage(QPoint(0, 0), image, rect);
    p.end();
    return piece;
}

}  // namespace viewer::edit
