/*
 * Applies the contrast and the per-channel offsets through one 256-entry lookup table per channel,
 * built once per call, so each pixel costs three table reads and keeps its alpha.
 */
#include "viewer/edit/ColorAdjust.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace viewer::edit {

namespace {

using Table = std::array<uchar, 256>;

Table channelTable(int offset, int contrast) {
    // Contrast 0..100 gives a factor of 1..3; at contrast 50 the factor is 2, so a value of 150
    // with offset 0 becomes (150 - 128) * 2 + 128 = 172.
    const double factor = 1.0 + std::clamp(contrast, 0, 100) / 50.0;
    Table table{};
    for (int v = 0; v < 256; ++v) {
        const int shifted = std::clamp(v + offset, 0, 255);
        const double stretched = std::round((shifted - 128) * factor + 128);
        table[v] = static_cast<uchar>(std::clamp(stretched, 0.0, 255.0));
    }
    return table;
}

}  // namespace

QImage colorAdjusted(const QImage& source, const ColorAdjustment& adjustment) {
    if (source.isNull()) return {};
    QImage out = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
    // The identity case still returns the converted copy, so callers get a 32-bit image either
    // way.
    if (adjustment.isIdentity()) return out;
    const Table r = channelTable(adjustment.red, adjustment.contrast);
    const Table g = channelTable(adjustment.green, adjustment.contrast);
    const Table b = channelTable(adjustment.blue, adjustment.contrast);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(r[qRed(p)], g[qGreen(p)], b[qBlue(p)], qAlpha(p));
        }
    }
    return out;
}

}  // namespace viewer::edit
