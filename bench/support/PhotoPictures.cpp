/*
 * Generates synthetic photo-like images for the benchmarks, computing each pixel straight into
 * RGB32 scanlines. grainyPhoto and noisyPhoto24mp take their noise from an mt19937 with a fixed or
 * given seed, so the same arguments always give the same pixels. texturedPhoto uses no generator
 * and depends on its seed alone. Each mixes smooth gradients with fine detail, so encoders and
 * decoders have real work to do.
 */
#include "support/PhotoPictures.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <random>

namespace bench {

QImage grainyPhoto(int width, int height, unsigned seed, int grain) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    // Noise is drawn evenly from -grain to grain; a grain of 0 adds none.
    std::uniform_int_distribution<int> noise(-grain, grain);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const int n = noise(random);
            // Tiles of 350 x 270, shifted by the seed, add 0, 40 or 80 to red and subtract half of
            // that from blue.
            const int block = ((x / 350 + y / 270 + static_cast<int>(seed)) % 3) * 40;
            const double wave = 25 * std::sin(x * 0.013 + seed) * std::cos(y * 0.017);
            // Each channel is clamped to 0 to 255, because the gradient, wave, noise and block
            // terms together can leave that range.
            line[x] = qRgb(std::clamp(int(60 + 140 * u + wave + n + block), 0, 255),
                           std::clamp(int(50 + 150 * v - wave + n), 0, 255),
                           std::clamp(int(200 - 120 * u * v + n - block / 2), 0, 255));
        }
    }
    return image;
}

QImage texturedPhoto(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const double texture = 18 * std::sin(x * 0.05 + seed) * std::cos(y * 0.07) +
                                   ((x * 131 + y * 71 + seed) % 17);
            const int r = std::clamp(int(90 + 120 * u + texture), 0, 255);
            const int g = std::clamp(int(70 + 100 * v + texture), 0, 255);
            const int b =
                std::clamp(int(((x / 400 + y / 300 + seed) % 2 ? 180 : 60) + texture), 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

QImage noisyPhoto24mp() {
    QImage image(6000, 4000, QImage::Format_RGB32);
    std::mt19937 rng(1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // n runs from 0 to 23 and each channel wraps with & 255 rather than clamping, for 6000
            // x 4000 (24 MP) pixels.
            const int n = int(rng() % 24);
            line[x] = qRgb((x / 24 + n) & 255, (y / 16 + n) & 255, ((x + y) / 40 + n) & 255);
        }
    }
    return image;
}

}  // namespace bench
