#include "viewer/edit/FrameMask.h"

#include <QColor>
#include <QDir>
#include <QSize>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/image/ImageProcessing.h"

namespace viewer::edit {

namespace {

// One axis of a bilinear stretch: for each target position, the two source positions and
// the weight (0..256) of the second.
struct Taps {
    std::vector<int> first, second, weight;
};

Taps taps(int from, int to) {
    Taps t;
    t.first.resize(to);
    t.second.resize(to);
    t.weight.resize(to);
    const double scale = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double s = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
        const int a = int(s);
        t.first[i] = a;
        t.second[i] = std::min(a + 1, from - 1);
        t.weight[i] = int(std::lround((s - a) * 256));
    }
    return t;
}

// Mixes two packed pixels: weight (0..256) of b, channel by channel, two channels per multiply.
inline QRgb mixPacked(QRgb a, QRgb b, int weight) {
    const quint32 wa = 256 - weight, wb = weight;
    const quint32 rb = (((a & 0xff00ff) * wa + (b & 0xff00ff) * wb) >> 8) & 0xff00ff;
    const quint32 g = (((a & 0x00ff00) * wa + (b & 0x00ff00) * wb) >> 8) & 0x00ff00;
    return 0xff000000 | rb | g;
}

// The frame, turned as the options say and stretched over a target size: the frame's rows
// are stretched across once (and inverted when the rules say so), target rows mix two of them.
class Stretch {
public:
    Stretch(const QImage& frame, QSize size, const FrameOptions& options) {
        QImage turned = options.analysis && options.rotate && options.degrees % 360 != 0
                            ? image::rotated(frame, options.degrees, Qt::white, false)
                            : frame;
        turned = turned.convertToFormat(QImage::Format_RGB32);
        m_y = taps(turned.height(), size.height());
        const Taps x = taps(turned.width(), size.width());
        m_width = size.width();
        m_rows.assign(size_t(turned.height()) * m_width, 0);
        std::vector<char> used(turned.height(), 0);
        for (int y = 0; y < size.height(); ++y) used[m_y.first[y]] = used[m_y.second[y]] = 1;
        for (int fy = 0; fy < turned.height(); ++fy) {
            if (!used[fy]) continue;
            const auto* in = reinterpret_cast<const QRgb*>(turned.constScanLine(fy));
            QRgb* out = &m_rows[size_t(fy) * m_width];
            for (int i = 0; i < m_width; ++i) out[i] = mixPacked(in[x.first[i]], in[x.second[i]], x.weight[i]);
        }
        const bool blackCorner = (fillPixel(0, 0) & 0xffffff) == 0;
        if (options.analysis || blackCorner)
            for (QRgb& p : m_rows) p ^= 0x00ffffff;
    }

    // A whole target row of the stretched frame into out.
    void fillRow(int y, QRgb* out) const {
        const QRgb* r0 = &m_rows[size_t(m_y.first[y]) * m_width];
        const QRgb* r1 = &m_rows[size_t(m_y.second[y]) * m_width];
        const int wy = m_y.weight[y];
        for (int x = 0; x < m_width; ++x) out[x] = mixPacked(r0[x], r1[x], wy);
    }

private:
    QRgb fillPixel(int x, int y) const {
        return mixPacked(m_rows[size_t(m_y.first[y]) * m_width + x],
                         m_rows[size_t(m_y.second[y]) * m_width + x], m_y.weight[y]);
    }

    Taps m_y;
    int m_width = 0;
    std::vector<QRgb> m_rows;   // the frame's rows stretched to the target width
};

// Runs rowWork(y) for every row, split into bands over the cores.
template <typename RowWork>
void eachRow(int height, RowWork rowWork) {
    std::vector<int> bands((height + 63) / 64);
    std::iota(bands.begin(), bands.end(), 0);
    QtConcurrent::blockingMap(bands, [&](int band) {
        for (int y = band * 64; y < std::min(height, band * 64 + 64); ++y) rowWork(y);
    });
}

}  // namespace

QStringList frameFileNames(const QString& folder) {
    QStringList names;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return names;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System,
                                                   QDir::Name)) {
        const QString ext = info.suffix().toUpper();
        if (ext == QLatin1String("JPG") || ext == QLatin1String("BMP")) names << info.fileName();
    }
    return names;
}

QImage preparedFrame(const QImage& frame, QSize size, const FrameOptions& options) {
    if (frame.isNull() || size.isEmpty()) return {};
    const Stretch stretch(frame, size, options);
    QImage mask(size, QImage::Format_RGB32);
    eachRow(size.height(), [&](int y) {
        stretch.fillRow(y, reinterpret_cast<QRgb*>(mask.scanLine(y)));
    });
    return mask;
}

QImage framed(const QImage& photo, const QImage& frame, const FrameOptions& options) {
    if (photo.isNull() || frame.isNull()) return {};
    const bool alpha = photo.hasAlphaChannel();
    const QImage source = photo.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const Stretch stretch(frame, photo.size(), options);
    QImage out(photo.size(), QImage::Format_RGB32);
    const int width = out.width();
    eachRow(out.height(), [&](int y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        stretch.fillRow(y, line);
        for (int x = 0; x < width; ++x) {
            QRgb p = in[x];
            if (alpha) p = mixPacked(0xffffffff, p, qAlpha(p) + (qAlpha(p) >> 7));   // onto white
            const QRgb f = line[x];
            const int cover = qRed(f);
            line[x] = mixPacked(p, f, cover + (cover >> 7));   // 255 covers exactly
        }
    });
    return out;
}

}  // namespace viewer::edit
