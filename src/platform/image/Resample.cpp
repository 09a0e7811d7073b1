#include "platform/image/Resample.h"

#include <QSize>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace image {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Weights are fixed point with 14 fraction bits; the row pass keeps 5 fraction bits of the
// value in 16-bit intermediates, so overshoot of the negative-lobe kernels survives to the
// column pass and is clamped only once, at the end.
constexpr int kWeightBits = 14;
constexpr int kMidBits = 5;
constexpr int kRowShift = kWeightBits - kMidBits;
constexpr int kColumnShift = kWeightBits + kMidBits;

struct Kernel {
    double radius;      // support at scale 1
    bool widened;       // stretched by the scale factor when shrinking
    double (*weight)(double);
};

double box(double x) { return x >= -0.5 && x < 0.5 ? 1.0 : 0.0; }
double tent(double x) {
    x = std::abs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}
double hermite(double x) {
    x = std::abs(x);
    return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
}
double bell(double x) {
    x = std::abs(x);
    if (x < 0.5)
        return 0.75 - x * x;
    if (x < 1.5)
        return 0.5 * (x - 1.5) * (x - 1.5);
    return 0.0;
}
double bspline(double x) {
    x = std::abs(x);
    if (x < 1.0)
        return (0.5 * x - 1.0) * x * x + 2.0 / 3.0;
    if (x < 2.0)
        return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
    return 0.0;
}
double sinc(double x) {
    if (x == 0.0)
        return 1.0;
    x *= kPi;
    return std::sin(x) / x;
}
double lanczos3(double x) { return std::abs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0; }
// Mitchell-Netravali cubic with B = C = 1/3.
double mitchell(double x) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    x = std::abs(x);
    if (x < 1.0)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
                (8 * B + 24 * C)) /
               6;
    return 0.0;
}
// Keys cubic with a = -0.5 (Catmull-Rom).
double catmullRom(double x) {
    constexpr double a = -0.5;
    x = std::abs(x);
    if (x <= 1.0)
        return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2.0)
        return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0.0;
}

Kernel kernelOf(ResampleFilter filter) {
    switch (filter) {
    case ResampleFilter::None: return {0.5, true, box};
    case ResampleFilter::Triangle: return {1.0, true, tent};
    case ResampleFilter::Hermite: return {1.0, true, hermite};
    case ResampleFilter::Bell: return {1.5, true, bell};
    case ResampleFilter::BSpline: return {2.0, true, bspline};
    case ResampleFilter::Lanczos3: return {3.0, true, lanczos3};
    case ResampleFilter::Mitchell: return {2.0, true, mitchell};
    case ResampleFilter::Nearest: return {0.5, false, box};
    case ResampleFilter::Linear: return {1.0, true, tent};
    case ResampleFilter::FastLinear: return {1.0, false, tent};
    case ResampleFilter::Bilinear: return {1.0, true, tent};
    case ResampleFilter::Bicubic: return {2.0, true, catmullRom};
    }
    return {1.0, true, tent};
}

// The taps of every output position along one axis: first source index and fixed-point
// weights. Output pixel i is centred on source position (i + 0.5) * scale - 0.5; taps
// outside the image are dropped and the rest renormalised.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;     // into weights
    std::vector<int16_t> weights;
};

Taps tapsFor(int sourceLength, int targetLength, const Kernel& kernel) {
    Taps taps;
    taps.first.resize(targetLength);
    taps.count.resize(targetLength);
    taps.offset.resize(targetLength);
    const double scale = double(sourceLength) / targetLength;
    const double stretch = kernel.widened ? std::max(1.0, scale) : 1.0;
    const double support = kernel.radius * stretch;
    std::vector<double> w;
    for (int i = 0; i < targetLength; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        int lo = std::max(0, int(std::ceil(centre - support)));
        int hi = std::min(sourceLength - 1, int(std::floor(centre + support)));
        w.clear();
        double sum = 0.0;
        for (int j = lo; j <= hi; ++j) {
            w.push_back(kernel.weight((j - centre) / stretch));
            sum += w.back();
        }
        // Trim zero weights at both ends (box and tent edges) so rows read less.
        int a = 0, b = int(w.size());
        while (a < b && w[a] == 0.0)
            ++a;
        while (b > a && w[b - 1] == 0.0)
            --b;
        if (a == b || std::abs(sum) < 1e-12) {
            // No source pixel under the kernel: take the nearest one.
            const int nearest = std::clamp(int(std::floor(centre + 0.5)), 0, sourceLength - 1);
            taps.first[i] = nearest;
            taps.count[i] = 1;
            taps.offset[i] = int(taps.weights.size());
            taps.weights.push_back(int16_t(1 << kWeightBits));
            continue;
        }
        taps.first[i] = lo + a;
        taps.count[i] = b - a;
        taps.offset[i] = int(taps.weights.size());
        // Quantise, then give the rounding remainder to the largest tap so the weights sum
        // exactly to one and flat areas stay exactly flat.
        int total = 0, largest = 0;
        for (int k = a; k < b; ++k) {
            const int q = int(std::lround(w[k] / sum * (1 << kWeightBits)));
            taps.weights.push_back(int16_t(q));
            total += q;
            if (std::abs(q) > std::abs(taps.weights[taps.offset[i] + largest]))
                largest = k - a;
        }
        taps.weights[taps.offset[i] + largest] += int16_t((1 << kWeightBits) - total);
    }
    return taps;
}

// The pixel layout resampled: Grayscale8 as one channel, 32-bit formats as four bytes.
QImage workingCopy(const QImage& source) {
    switch (source.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return source;
    case QImage::Format_Grayscale16:
        return source.convertToFormat(QImage::Format_Grayscale8);
    default:
        // Alpha is resampled premultiplied so transparent pixels do not bleed their colour.
        return source.convertToFormat(source.hasAlphaChannel()
                                          ? QImage::Format_ARGB32_Premultiplied
                                          : QImage::Format_RGB32);
    }
}

template <int Channels>
void rowPass(const uchar* in, int16_t* out, const Taps& taps, int targetWidth) {
    for (int x = 0; x < targetWidth; ++x) {
        const uchar* p = in + taps.first[x] * Channels;
        const int16_t* w = taps.weights.data() + taps.offset[x];
        int acc[Channels] = {};
        for (int k = 0, n = taps.count[x]; k < n; ++k, p += Channels)
            for (int c = 0; c < Channels; ++c)
                acc[c] += w[k] * p[c];
        for (int c = 0; c < Channels; ++c)
            out[x * Channels + c] = int16_t((acc[c] + (1 << (kRowShift - 1))) >> kRowShift);
    }
}

void rowPassAny(int channels, const uchar* in, int16_t* out, const Taps& taps, int width) {
    if (channels == 4)
        rowPass<4>(in, out, taps, width);
    else
        rowPass<1>(in, out, taps, width);
}

struct Job {
    const QImage* source;
    QImage* target;
    const Taps* columns;   // taps along x
    const Taps* rows;      // taps along y
    int channels;
};

// Resamples target rows [y0, y1): row pass of the source rows they need, then column pass.
void resampleBand(const Job& job, int y0, int y1) {
    const int tw = job.target->width();
    const int values = tw * job.channels;
    const Taps& rt = *job.rows;
    // Trimmed zero taps make the first rows of neighbours non-monotonic: take the range.
    int firstRow = rt.first[y0], lastRow = firstRow;
    for (int y = y0; y < y1; ++y) {
        firstRow = std::min(firstRow, rt.first[y]);
        lastRow = std::max(lastRow, rt.first[y] + rt.count[y] - 1);
    }
    std::vector<int16_t> mid(size_t(lastRow - firstRow + 1) * size_t(values));
    for (int r = firstRow; r <= lastRow; ++r)
        rowPassAny(job.channels, job.source->constScanLine(r),
                   mid.data() + size_t(r - firstRow) * values, *job.columns, tw);
    std::vector<int> acc(values);
    for (int y = y0; y < y1; ++y) {
        std::fill(acc.begin(), acc.end(), 1 << (kColumnShift - 1));
        const int16_t* w = rt.weights.data() + rt.offset[y];
        for (int k = 0; k < rt.count[y]; ++k) {
            const int16_t* m = mid.data() + size_t(rt.first[y] + k - firstRow) * values;
            const int wk = w[k];
            for (int i = 0; i < values; ++i)
                acc[i] += wk * m[i];
        }
        uchar* out = job.target->scanLine(y);
        for (int i = 0; i < values; ++i)
            out[i] = uchar(std::clamp(acc[i] >> kColumnShift, 0, 255));
    }
}

}  // namespace

QImage resampled(const QImage& source, QSize size, ResampleFilter filter) {
    // Beyond 2 GiB of pixels a request is a mistake, not a picture: refuse it before
    // the allocator is asked, which may promise memory it cannot give.
    if (source.isNull() || size.isEmpty() ||
        qint64(size.width()) * size.height() * 4 > std::numeric_limits<int>::max())
        return {};
    const QImage in = workingCopy(source);
    QImage out(size, in.format());
    if (in.isNull() || out.isNull())
        return {};
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());

    const Kernel kernel = kernelOf(filter);
    const Taps columns = tapsFor(in.width(), size.width(), kernel);
    const Taps rows = tapsFor(in.height(), size.height(), kernel);
    const Job job{&in, &out, &columns, &rows, in.format() == QImage::Format_Grayscale8 ? 1 : 4};

    // Bands of target rows for the thread pool; each reads a few more source rows than it
    // needs to share, which is cheap next to the work.
    const int band = std::max(16, size.height() / 32);
    std::vector<int> starts;
    for (int y = 0; y < size.height(); y += band)
        starts.push_back(y);
    QtConcurrent::blockingMap(starts, [&](int y0) {
        resampleBand(job, y0, std::min(size.height(), y0 + band));
    });

    if (out.format() == QImage::Format_ARGB32_Premultiplied &&
        source.format() != QImage::Format_ARGB32_Premultiplied)
        out.convertTo(QImage::Format_ARGB32);
    return out;
}

}  // namespace image
