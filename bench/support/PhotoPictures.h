#pragma once

// Pictures that cost an encoder or a scaler what photographs cost.
//
//   QImage photo = bench::grainyPhoto(6000, 4000, 7, 9);

class QImage;

namespace bench {

// Smooth light, blocks of colour, a wave and random grain of +-`grain` levels.
QImage grainyPhoto(int width, int height, unsigned seed, int grain);

// Smooth light, a regular texture and hard edges, with no randomness.
QImage texturedPhoto(int width, int height, int seed);

// 6000 x 4000 gradients with fine random noise, the same every time.
QImage noisyPhoto24mp();

}  // namespace bench
