#pragma once

// Pictures made by tests, whose pixels tell what was done to them.
//
//   const QImage turned = rotate(testsupport::orientedPhoto());
//   QCOMPARE(turned.pixel(x, y), testsupport::kOrientedTop);

#include <QRgb>

class QImage;

namespace testsupport {

inline constexpr QRgb kOrientedTop = qRgb(220, 30, 30);   // the top quarter of orientedPhoto
inline constexpr QRgb kOrientedBody = qRgb(30, 60, 220);  // the rest of it

// A photo whose top quarter is kOrientedTop and the rest kOrientedBody: where the top is tells
// how it was turned.
QImage orientedPhoto(int width = 80, int height = 40);

}  // namespace testsupport
