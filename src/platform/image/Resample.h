#pragma once

// Resampling a bitmap to a new size with one of the engine's twelve numbered filters.
//
//   QImage small = image::resampled(photo, {800, 600}, image::ResampleFilter::Lanczos3);
//
// Every filter except None is a separable kernel: rows first, then columns, on all cores.
// When shrinking, the kernel is widened by the scale factor so that every source pixel counts.

#include <QImage>

class QSize;

namespace image {

// The numbers are the filter list's indexes and are stored by callers; do not reorder.
enum class ResampleFilter {
    None = 0,    // no filtering: nearest pixel when enlarging, box average when shrinking
    Triangle,    // tent of radius 1
    Hermite,     // cubic 2|x|^3 - 3|x|^2 + 1 on radius 1
    Bell,        // quadratic B-spline, radius 1.5
    BSpline,     // cubic B-spline, radius 2
    Lanczos3,    // sinc windowed by sinc, radius 3
    Mitchell,    // Mitchell-Netravali cubic with B = C = 1/3, radius 2
    Nearest,     // nearest neighbour, never widened
    Linear,      // tent of radius 1, widened when shrinking
    FastLinear,  // tent of radius 1 at every scale (cheap, aliases when shrinking)
    Bilinear,    // tent of radius 1, widened when shrinking
    Bicubic,     // Catmull-Rom cubic (a = -0.5), radius 2
};

// `source` resampled to `size`. Colour images come back as 32-bit (ARGB32 when the source
// has alpha, premultiplied when it was, RGB32 otherwise); 8- and 16-bit grey sources come
// back as 8-bit grey. A null source, an empty size or a size too large to allocate gives a
// null image.
QImage resampled(const QImage& source, QSize size, ResampleFilter filter);

}  // namespace image
