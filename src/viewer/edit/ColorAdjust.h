#pragma once

// The colour dialog's adjustment as a plain function on pixels.
//
//   edit::ColorAdjustment a{.contrast = 40, .red = -255};   // stronger contrast, no red
//   QImage out = edit::colorAdjusted(photo, a);
//
// Each channel first gets its offset (clamped to 0..255), then the contrast stretches it
// around the middle grey 128 by the factor 1 + contrast / 50 (contrast 0..100, so up to 3x).
// An offset of -255 therefore removes the channel whatever the contrast.

#include <QImage>

namespace viewer::edit {

struct ColorAdjustment {
    int contrast = 0;   // 0..100
    int red = 0;        // -255..255 each
    int green = 0;
    int blue = 0;

    bool isIdentity() const { return contrast == 0 && red == 0 && green == 0 && blue == 0; }
};

// The adjusted image: 32-bit, alpha kept when the source has it. Null stays null.
QImage colorAdjusted(const QImage& source, const ColorAdjustment& adjustment);

}  // namespace viewer::edit
