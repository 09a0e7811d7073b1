#include "platform/image/Effects.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image/ImageProcessing.h"
#include "platform/image/PixelFormat.h"

namespace image {

namespace {

bool isColour24(const QImage& image) { return pixelFormatOf(image).kind == PixelKind::Rgb24; }

// 0.299 R + 0.587 G + 0.114 B, rounded, in 16-bit fixed point.
int luma(QRgb c) { return (19595 * qRed(c) + 38470 * qGreen(c) + 7471 * qBlue(c) + 32768) >> 16; }

// Grey levels of a colour image as floats, row-major.
std::vector<float> greyLevels(const QImage& argb) {
    const int w = argb.width(), h = argb.height();
    std::vector<float> out(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out[size_t(y) * w + x] = float(luma(line[x]));
    }
    return out;
}

// Runs f(first, last) over [0, count) in chunks on the thread pool.
template <typename F>
void inChunks(int count, F&& f) {
    const int chunk = std::max(16, count / (8 * std::max(1, QThread::idealThreadCount())));
    std::vector<int> starts;
    for (int i = 0; i < count; i += chunk)
        starts.push_back(i);
    QtConcurrent::blockingMap(starts, [&](int first) { f(first, std::min(count, first + chunk)); });
}

// One ISEF pass along `lanes` (at most kLanes) neighbouring lines of n values each, whose
// values lie `step` apart: the two-sided exponential (1 - b) / (1 + b) * b^|k| as a causal
// and an anticausal first-order recursion. Several lanes keep a column pass in the cache.
constexpr int kLanes = 16;
void isefLines(float* v, int lanes, int n, size_t step, float b, std::vector<float>& causal) {
    causal.resize(size_t(n) * kLanes);
    float acc[kLanes];
    for (int l = 0; l < lanes; ++l)
        acc[l] = v[l];
    for (int i = 0; i < n; ++i)
        for (int l = 0; l < lanes; ++l) {
            acc[l] = (1 - b) * v[i * step + l] + b * acc[l];
            causal[size_t(i) * kLanes + l] = acc[l];
        }
    for (int l = 0; l < lanes; ++l)
        acc[l] = v[(n - 1) * step + l];
    for (int i = n - 1; i >= 0; --i)
        for (int l = 0; l < lanes; ++l) {
            const float x = v[i * step + l];
            acc[l] = (1 - b) * x + b * acc[l];
            v[i * step + l] = (causal[size_t(i) * kLanes + l] + acc[l] - (1 - b) * x) / (1 + b);
        }
}

std::vector<float> isefSmoothed(std::vector<float> v, int w, int h, float b) {
    inChunks(h, [&](int y0, int y1) {
        std::vector<float> scratch;
        for (int y = y0; y < y1; ++y)
            isefLines(v.data() + size_t(y) * w, 1, w, 1, b, scratch);
    });
    inChunks((w + kLanes - 1) / kLanes, [&](int b0, int b1) {
        std::vector<float> scratch;
        for (int block = b0; block < b1; ++block) {
            const int x = block * kLanes;
            isefLines(v.data() + x, std::min(kLanes, w - x), h, size_t(w), b, scratch);
        }
    });
    return v;
}

// A zero crossing of the band-limited Laplacian at (x, y) whose slope in the smoothed
// image agrees with it (darker side inside, brighter side outside); false crossings of
// noise fail the slope test.
bool isCandidate(const std::vector<uchar>& bli, const std::vector<float>& s, int w, int x,
                 int y) {
    const size_t i = size_t(y) * w + x;
    if (!bli[i])
        return false;
    if (!bli[i + w])
        return s[i + w] - s[i - w] > 0;
    if (!bli[i + 1])
        return s[i + 1] - s[i - 1] > 0;
    if (!bli[i - w])
        return s[i + w] - s[i - w] < 0;
    if (!bli[i - 1])
        return s[i + 1] - s[i - 1] < 0;
    return false;
}

// Mean of the smoothed image on the outer side of the crossing minus the mean on the inner
// side, over the window around (x, y).
float adaptiveGradient(const std::vector<uchar>& bli, const std::vector<float>& s, int w, int h,
                       int x, int y, int half) {
    double on = 0, off = 0;
    int nOn = 0, nOff = 0;
    for (int yy = std::max(0, y - half); yy <= std::min(h - 1, y + half); ++yy)
        for (int xx = std::max(0, x - half); xx <= std::min(w - 1, x + half); ++xx) {
            const size_t i = size_t(yy) * w + xx;
            if (bli[i]) {
                on += s[i];
                ++nOn;
            } else {
                off += s[i];
                ++nOff;
            }
        }
    if (!nOn || !nOff)
        return 0;
    return std::max(0.0f, float(off / nOff - on / nOn));
}

// One Zhang-Suen thinning iteration (both sub-passes) on a 0/1 map; true when it removed
// something.
bool thinOnce(std::vector<uchar>& m, int w, int h) {
    bool changed = false;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<size_t> remove;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const size_t i = size_t(y) * w + x;
                if (!m[i])
                    continue;
                const uchar p[8] = {m[i - w], m[i - w + 1], m[i + 1], m[i + w + 1],
                                    m[i + w], m[i + w - 1], m[i - 1], m[i - w - 1]};
                int count = 0, transitions = 0;
                for (int k = 0; k < 8; ++k) {
                    count += p[k];
                    transitions += !p[k] && p[(k + 1) % 8];
                }
                if (count < 2 || count > 6 || transitions != 1)
                    continue;
                const bool ok = pass == 0 ? !(p[0] && p[2] && p[4]) && !(p[2] && p[4] && p[6])
                                          : !(p[0] && p[2] && p[6]) && !(p[0] && p[4] && p[6]);
                if (ok)
                    remove.push_back(i);
            }
        for (size_t i : remove)
            m[i] = 0;
        changed = changed || !remove.empty();
    }
    return changed;
}

}  // namespace

QImage greyed(const QImage& source) {
    if (!isColour24(source))
        return source;
    QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int g = luma(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return argb.convertToFormat(source.format());
}

QImage edgesIsef(const QImage& source, const EdgeParams& params) {
    if (!isColour24(source))
        return source;
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    const float b = float(std::clamp(params.smoothing, 0.0, 0.999));
    std::vector<float> original = greyLevels(argb);
    const std::vector<float> smooth = isefSmoothed(original, w, h, b);

    // Band-limited Laplacian sign: the smoothed image minus the original.
    std::vector<uchar> bli(original.size());
    for (size_t i = 0; i < bli.size(); ++i)
        bli[i] = smooth[i] - original[i] > 0;
    original = {};

    // Gradient at every candidate edge pixel (0 elsewhere); the one-pixel border has none.
    const int half = std::max(1, params.window / 2);
    std::vector<float> gradient(bli.size(), 0.0f);
    float strongest = 0;
    inChunks(h, [&](int y0, int y1) {
        for (int y = std::max(1, y0); y < std::min(h - 1, y1); ++y)
            for (int x = 1; x < w - 1; ++x)
                if (isCandidate(bli, smooth, w, x, y))
                    gradient[size_t(y) * w + x] = adaptiveGradient(bli, smooth, w, h, x, y, half);
    });
    for (const float g : gradient)
        strongest = std::max(strongest, g);

    // The high threshold leaves `ratio` of all pixels below it, read from a histogram of 256
    // levels so that edges of one strength fall on the same side; hysteresis follows edges
    // from there down to half of it.
    std::vector<uchar> edges(bli.size(), 0);
    if (strongest > 0) {
        std::vector<size_t> histogram(256, 0);
        for (const float g : gradient)
            ++histogram[std::min(255, int(g / strongest * 256))];
        const double ratio = std::clamp(params.ratio, 0.0, 1.0);
        const double wanted = (1.0 - ratio) * double(gradient.size());
        int level = 255;
        for (size_t count = histogram[255]; level > 1 && double(count) < wanted;)
            count += histogram[--level];
        const float high = float(level) * strongest / 256;
        const float low = params.hysteresis ? high / 2 : high;
        std::vector<size_t> stack;
        for (size_t i = 0; i < gradient.size(); ++i)
            if (gradient[i] >= high && gradient[i] > 0) {
                edges[i] = 1;
                stack.push_back(i);
            }
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % w), y = int(i / w);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                        continue;
                    const size_t j = size_t(yy) * w + xx;
                    if (!edges[j] && gradient[j] >= low && gradient[j] > 0) {
                        edges[j] = 1;
                        stack.push_back(j);
                    }
                }
        }
        for (int pass = 0; pass < params.thinning; ++pass)
            if (!thinOnce(edges, w, h))
                break;
    }

    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = edges[size_t(y) * w + x] ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());
    return out.convertToFormat(source.format());
}

QImage mirrored(const QImage& source, bool horizontal) {
    return horizontal ? flippedHorizontally(source) : flippedVertically(source);
}

}  // namespace image
