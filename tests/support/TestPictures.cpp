/*
 * Paints the test photo: a solid body colour, then the top quarter of rows repainted in the top
 * colour.
 */
#include "support/TestPictures.h"

#include <QImage>

namespace testsupport {

QImage orientedPhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kOrientedBody);
    for (int y = 0; y < height / 4; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, kOrientedTop);
    return image;
}

}  // namespace testsupport
