// Tests of the image operations: resampling filters against a direct two-dimensional
// evaluation, grey and edge effects, mirroring, and transition frames.

#include <QPainter>
#include <QTest>

#include <cmath>
#include <functional>
#include <random>
#include <set>

#include "platform/image/Effects.h"
#include "platform/image/Resample.h"
#include "platform/image/Transition.h"

using namespace image;

// Registering the filter enumeration and QImage::Format as metatypes lets QTest data columns carry
// them as QVariant values.
Q_DECLARE_METATYPE(image::ResampleFilter)
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// ---- Reference resampling ----------------------------------------------------------------
// Each output pixel is computed straight from the definition: the kernel evaluated at the
// distance of every source pixel in x and y, multiplied, summed over the whole image and
// normalised by the total weight.

double piSinc(double x) {
    // The normalised sinc; the zero case returns the limit 1 instead of computing 0 / 0.
    return x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
}

// A reference kernel: the function itself, how far it reaches, and whether it is stretched when
// shrinking.
struct RefKernel {
    // Half-width of the support: each kernel below returns zero at and beyond this distance, e.g.
    // 1.5 for Bell and 3 for Lanczos3.
    double radius;
    // When true, the kernel's argument is divided by the shrink factor while shrinking, so the
    // kernel spreads over more source pixels; among the kernels only FastLinear keeps the unit
    // width.
    bool widened;
    // An empty function marks the pixel-selection filters, which referenceResample handles through
    // selected() instead.
    std::function<double(double)> k;
};

// Maps each filter to the kernel it is checked against; Triangle, Linear and Bilinear share one
// tent and differ from FastLinear only in widening.
RefKernel refKernel(ResampleFilter f) {
    // Tent: 1 at the centre, falling linearly to 0 at distance 1, e.g. 0.75 at 0.25.
    const auto tent = [](double x) { return std::max(0.0, 1 - std::abs(x)); };
    switch (f) {
    case ResampleFilter::Triangle:
    case ResampleFilter::Linear:
    case ResampleFilter::Bilinear: return {1, true, tent};
    case ResampleFilter::FastLinear: return {1, false, tent};
    // Cubic easing with zero slope at 0 and 1; at 0.5 it gives 2·0.125 − 3·0.25 + 1 = 0.5.
    case ResampleFilter::Hermite:
        return {1, true, [](double x) {
                    x = std::abs(x);
                    return x < 1 ? 2 * x * x * x - 3 * x * x + 1 : 0.0;
                }};
    // Quadratic B-spline: 0.75 at the centre, and both pieces give 0.5 at |x| = 0.5, so the curve
    // is continuous there.
    case ResampleFilter::Bell:
        return {1.5, true, [](double x) {
                    x = std::abs(x);
                    return x < 0.5 ? 0.75 - x * x : x < 1.5 ? (x - 1.5) * (x - 1.5) / 2 : 0.0;
                }};
    // Cubic B-spline, never negative: 4/6 at the centre and 1/6 from either piece at |x| = 1.
    case ResampleFilter::BSpline:
        return {2, true, [](double x) {
                    x = std::abs(x);
                    return x < 1 ? (4 - 6 * x * x + 3 * x * x * x) / 6
                           : x < 2 ? std::pow(2 - x, 3) / 6 : 0.0;
                }};
    // Sinc windowed by a sinc three times wider; it has negative lobes, so sums can leave 0..255
    // and are clamped later.
    case ResampleFilter::Lanczos3:
        return {3, true, [](double x) { return std::abs(x) < 3 ? piSinc(x) * piSinc(x / 3) : 0.0; }};
    case ResampleFilter::Mitchell:
        // B = C = 1/3 expanded: (7|x|^3 - 12|x|^2 + 16/3) / 6 and
        // (-7/3 |x|^3 + 12|x|^2 - 20|x| + 32/3) / 6.
        return {2, true, [](double x) {
                    x = std::abs(x);
                    // At 0 this gives 16/18 ≈ 0.889; at |x| = 1 both pieces give 1/18, so the
                    // pieces join.
                    return x < 1 ? (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6
                           : x < 2 ? (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6
                                   : 0.0;
                }};
    // Cubic convolution with a = −0.5: 1 at 0, 0 at 1 from both pieces, and a negative lobe, e.g.
    // −0.0625 at 1.5.
    case ResampleFilter::Bicubic:
        return {2, true, [](double x) {
                    x = std::abs(x);
                    return x < 1 ? 1.5 * x * x * x - 2.5 * x * x + 1
                           : x < 2 ? -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2 : 0.0;
                }};
    default: return {0, false, {}};   // None and Nearest are not kernels here
    }
}

// The source index range [first, last) a pixel-selection filter reads for output i along
// one axis: Nearest takes the pixel under the output centre; None does too when enlarging
// and averages the pixels whose centres fall in the output pixel's footprint when shrinking.
std::pair<int, int> selected(ResampleFilter f, int i, int source, int target) {
    // Source pixels per output pixel: above 1 when shrinking, e.g. 23 / 7 ≈ 3.29, below 1 when
    // enlarging.
    const double s = double(source) / target;
    const double centre = (i + 0.5) * s;   // in continuous coordinates, pixel j spans [j, j+1)
    // Nearest always, and None when not shrinking, take the one pixel under the centre; e.g.
    // source 7, target 17, i = 16 gives centre 6.79 and j = 6, and the min keeps j below source
    // should the centre land on the right edge.
    if (f == ResampleFilter::Nearest || s <= 1) {
        const int j = std::min(source - 1, int(std::floor(centre)));
        return {j, j + 1};
    }
    // first = source and last = 0 start an empty range; the loop keeps the lowest j and one past
    // the highest whose centre j + 0.5 lies in the half-open footprint [centre − s/2, centre +
    // s/2). For source 23, target 7, i = 0 the footprint is [0, 3.29), centres 0.5, 1.5 and 2.5
    // fall in it, and the range is [0, 3). The half-open test gives a centre on a boundary to one
    // output only.
    int first = source, last = 0;
    for (int j = 0; j < source; ++j)
        if (j + 0.5 >= centre - s / 2 && j + 0.5 < centre + s / 2) {
            first = std::min(first, j);
            last = j + 1;
        }
    return {first, last};
}

// The reference image: every byte of every pixel computed on its own (ARGB32 or grey).
QImage referenceResample(const QImage& src, QSize size, ResampleFilter f) {
    // Grey stays one byte per pixel; every other format is converted to ARGB32, four bytes each.
    // Each byte is resampled on its own, so their order in memory does not matter here.
    const bool grey = src.format() == QImage::Format_Grayscale8;
    const QImage in = grey ? src : src.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, grey ? QImage::Format_Grayscale8 : QImage::Format_ARGB32);
    const int channels = grey ? 1 : 4;
    const RefKernel rk = refKernel(f);
    // Shrink factors per axis, the same quantity as s in selected().
    const double sx = double(in.width()) / size.width(), sy = double(in.height()) / size.height();
    for (int oy = 0; oy < size.height(); ++oy)
        for (int ox = 0; ox < size.width(); ++ox)
            for (int c = 0; c < channels; ++c) {
                // Weighted sum and total weight of one byte; their ratio becomes the output byte.
                double sum = 0, total = 0;
                // No kernel: a plain average of the selected rectangle, which is one pixel except
                // for None when shrinking.
                if (!rk.k) {
                    const auto [x0, x1] = selected(f, ox, in.width(), size.width());
                    const auto [y0, y1] = selected(f, oy, in.height(), size.height());
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x) {
                            sum += in.constScanLine(y)[x * channels + c];
                            total += 1;
                        }
                } else {
                    // Widened kernels stretch only when shrinking; the max with 1 keeps them at
                    // unit width when enlarging. With sx = 23/7 the tent reaches about 3.29 source
                    // pixels on each side.
                    const double wx = rk.widened ? std::max(1.0, sx) : 1.0;
                    const double wy = rk.widened ? std::max(1.0, sy) : 1.0;
                    // Centre of the output pixel in source index coordinates, where pixel x has
                    // its centre at x: ox = 0 with sx = 7/17 gives cx ≈ 0.206 − 0.5 = −0.294.
                    const double cx = (ox + 0.5) * sx - 0.5, cy = (oy + 0.5) * sy - 0.5;
                    // Every source pixel is visited; the kernel is zero outside its reach, so only
                    // nearby pixels count, and dividing by total renormalises near the borders
                    // where part of the kernel falls outside the image.
                    for (int y = 0; y < in.height(); ++y)
                        for (int x = 0; x < in.width(); ++x) {
                            const double w = rk.k((x - cx) / wx) * rk.k((y - cy) / wy);
                            sum += w * in.constScanLine(y)[x * channels + c];
                            total += w;
                        }
                }
                // Rounded to the nearest integer and clamped, since negative lobes can overshoot,
                // e.g. 262.4 becomes 255.
                out.scanLine(oy)[ox * channels + c] =
                    uchar(std::clamp(int(std::lround(sum / total)), 0, 255));
            }
    return out;
}

// A chart with edges, a gradient and a lone dot, so every kernel lobe shows.
QImage chart(QSize size, QImage::Format format) {
    // Red is a hard step at the middle column, green a vertical ramp, blue a pattern that wraps
    // mod 256 and so jumps often, and a white dot sits at one third of each axis. The max with 1
    // avoids dividing by zero for one-row images, where green is 0; height 5 gives 0, 63, 127, 191
    // and 255.
    QImage img(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int r = x < size.width() / 2 ? 20 : 230;
            const int g = (255 * y) / std::max(1, size.height() - 1);
            const int b = (x * 37 + y * 91) % 256;
            img.setPixel(x, y, qRgb(r, g, b));
        }
    img.setPixel(size.width() / 3, size.height() / 3, qRgb(255, 255, 255));
    // Drawn in ARGB32 and then converted, so each case gets its own format with the same content.
    return img.convertToFormat(format);
}

// Largest absolute difference of any byte; 1000, above any possible byte difference, marks a size
// or format mismatch so the caller's limit fails.
int largestDifference(const QImage& a, const QImage& b) {
    const bool grey = a.format() == QImage::Format_Grayscale8;
    const QImage x = grey ? a : a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = grey ? b : b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size() || x.format() != y.format())
        return 1000;
    int worst = 0;
    // Only width × channels bytes per row are compared, so the padding at the end of each
    // scanline, e.g. in Grayscale8 rows, never counts.
    const int bytes = x.width() * (grey ? 1 : 4);
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < bytes; ++i)
            worst = std::max(worst, std::abs(x.constScanLine(row)[i] - y.constScanLine(row)[i]));
    return worst;
}

const char* filterName(ResampleFilter f) {
    static const char* names[] = {"None",     "Triangle", "Hermite", "Bell",
                                  "BSpline",  "Lanczos3", "Mitchell", "Nearest",
                                  "Linear",   "FastLinear", "Bilinear", "Bicubic"};
    // Indexed by the filter's integer value, so these twelve names must follow the enumeration's
    // order.
    return names[int(f)];
}

// ---- Transition pictures -------------------------------------------------------------------

// Two pictures with no symmetry, so that mirrored or shifted halves never match.
QImage oldPicture(QSize size) {
    // Red grows with x and green with y, so both axes change the colour and no flip or shift maps
    // the picture onto itself; width 64 gives red 127 at x = 32.
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(255 * x / size.width(), 255 * y / size.height(), 40));
    return img;
}

// Red falls with y while blue comes from x² wrapping mod 256, so this picture differs from
// oldPicture and from its own mirror images.
QImage newPicture(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(200 - 150 * y / size.height(), 60, (x * x + 3 * y) % 256));
    return img;
}

}  // namespace

// QTest runs each private slot as a test in declaration order; a slot ending in _data supplies the
// rows for the slot of the same name without it.
class TestImageOps final : public QObject {
    Q_OBJECT

private slots:
    void resamplingMatchesDirectEvaluation_data();
    void resamplingMatchesDirectEvaluation();
    void resamplingKeepsFlatAreasFlat();
    void resamplingAlphaDoesNotBleed();
    void resamplingRefusesEmptyInput();

    void greyChangesOnlyColour24();
    void edgesLeaveOtherKindsUnchanged();
    void edgesFoundAtStep();
    void edgesNoneOnFlatOrGentleImage();
    void edgesHysteresisFollowsWeakerPart();
    void mirrorDirections();

    void transitionEndsAndMiddles();
    void transitionStaysInsideArea();
    void transitionScalesPicturesToArea();
    void randomPointsDissolveProgresses();
    void effectChoice();
};

// Every filter from value 0 to Bicubic runs against each of the five cases, with rows named like
// "Lanczos3 down".
void TestImageOps::resamplingMatchesDirectEvaluation_data() {
    QTest::addColumn<ResampleFilter>("filter");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    // Up, down (beyond a factor of two, so widening matters), mixed, and a chart tall enough
    // to be split into several bands of rows.
    const struct {
        const char* name;
        QImage::Format format;
        QSize from, to;
    } cases[] = {
        {"up", QImage::Format_RGB32, {7, 5}, {17, 13}},
        {"down", QImage::Format_RGB32, {23, 19}, {7, 5}},
        {"mixed", QImage::Format_RGB888, {15, 9}, {6, 20}},
        {"grey", QImage::Format_Grayscale8, {9, 11}, {4, 23}},
        {"bands", QImage::Format_RGB32, {21, 61}, {9, 97}},
    };
    for (int f = 0; f <= int(ResampleFilter::Bicubic); ++f)
        for (const auto& c : cases)
            QTest::addRow("%s %s", filterName(ResampleFilter(f)), c.name)
                << ResampleFilter(f) << c.format << c.from << c.to;
}

void TestImageOps::resamplingMatchesDirectEvaluation() {
    QFETCH(ResampleFilter, filter);
    QFETCH(QImage::Format, format);
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    // The same chart is resampled both by the code under test and by the direct evaluation.
    const QImage source = chart(from, format);
    const QImage result = resampled(source, to, filter);
    QCOMPARE(result.size(), to);
    // Colour input of any kind, RGB888 included, must come back as RGB32; grey stays Grayscale8.
    QCOMPARE(result.format(), format == QImage::Format_Grayscale8 ? QImage::Format_Grayscale8
                                                                  : QImage::Format_RGB32);
    // Fixed-point weights and one intermediate rounding allow one level either way.
    QCOMPARE_LE(largestDifference(result, referenceResample(source, to, filter)), 1);
}

// A flat colour enlarged to 97 × 41 and shrunk to 5 × 3 must come back exactly, with no tolerance,
// for every filter, so weights that include negative lobes must still average back to the same
// colour.
void TestImageOps::resamplingKeepsFlatAreasFlat() {
    QImage flat(31, 17, QImage::Format_RGB32);
    flat.fill(qRgb(0, 128, 255));
    for (int f = 0; f <= int(ResampleFilter::Bicubic); ++f)
        for (const QSize size : {QSize(97, 41), QSize(5, 3)}) {
            const QImage r = resampled(flat, size, ResampleFilter(f));
            for (int y = 0; y < r.height(); ++y)
                for (int x = 0; x < r.width(); ++x)
                    QVERIFY2(r.pixel(x, y) == qRgb(0, 128, 255), filterName(ResampleFilter(f)));
        }
}

void TestImageOps::resamplingAlphaDoesNotBleed() {
    // Opaque red beside fully transparent green: the mix is half-transparent red.
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 0, 0, 255));
    img.setPixel(1, 0, qRgba(0, 255, 0, 0));
    // Shrinking 2 pixels to 1 with Triangle weighs both equally. Weighting colour by alpha gives
    // red (255·255 + 0·0) / 255 = 255 and green 0, and alpha (255 + 0) / 2 = 127.5, hence 128 ± 1;
    // mixing colours without alpha would show green near 128.
    const QImage r = resampled(img, {1, 1}, ResampleFilter::Triangle);
    // A source with alpha keeps ARGB32 instead of the RGB32 given for opaque colour.
    QCOMPARE(r.format(), QImage::Format_ARGB32);
    const QRgb p = r.pixel(0, 0);
    QVERIFY2(std::abs(qAlpha(p) - 128) <= 1, qPrintable(QString::number(qAlpha(p))));
    QCOMPARE(qGreen(p), 0);
    QVERIFY(qRed(p) >= 254);
}

void TestImageOps::resamplingRefusesEmptyInput() {
    // A null source, a zero width and a negative height each give a null image.
    QVERIFY(resampled(QImage(), {4, 4}, ResampleFilter::Lanczos3).isNull());
    const QImage img = chart({8, 8}, QImage::Format_RGB32);
    QVERIFY(resampled(img, {0, 4}, ResampleFilter::Lanczos3).isNull());
    QVERIFY(resampled(img, {4, -1}, ResampleFilter::Bicubic).isNull());
    // A one-pixel source enlarged is that pixel everywhere.
    const QImage dot = chart({1, 1}, QImage::Format_RGB32);
    // Lanczos3 has negative lobes, yet the one source pixel must reach the far corner (4, 3)
    // unchanged.
    const QImage big = resampled(dot, {5, 4}, ResampleFilter::Lanczos3);
    QCOMPARE(big.pixel(4, 3), dot.pixel(0, 0));
}

void TestImageOps::greyChangesOnlyColour24() {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        QImage img = chart({6, 4}, format);
        img.setPixel(1, 1, qRgb(200, 100, 50));
        // greyed() keeps the format of 24-bit colour images and turns each pixel into its luma.
        const QImage g = greyed(img);
        QCOMPARE(g.format(), format);
        // 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2
        QCOMPARE(g.pixel(1, 1), qRgb(124, 124, 124));
        // Every pixel, not only the one set above, must have equal red, green and blue.
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x)
                QVERIFY(qRed(g.pixel(x, y)) == qGreen(g.pixel(x, y)) &&
                        qGreen(g.pixel(x, y)) == qBlue(g.pixel(x, y)));
    }
    // Other kinds come back untouched, palette included.
    QImage indexed = chart({6, 4}, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    // Indexed, grey and 1-bit images must compare equal to the input, format included.
    const QImage gi = greyed(indexed);
    QCOMPARE(gi.format(), QImage::Format_Indexed8);
    QCOMPARE(gi, indexed);
    const QImage greyImage = chart({6, 4}, QImage::Format_Grayscale8);
    QCOMPARE(greyed(greyImage), greyImage);
    const QImage mono = chart({6, 4}, QImage::Format_Mono);
    QCOMPARE(greyed(mono), mono);
}

// edgesIsef() leaves indexed, grey, 1-bit and 16-bit grey images as they were, format and pixels.
void TestImageOps::edgesLeaveOtherKindsUnchanged() {
    for (const QImage::Format format :
         {QImage::Format_Indexed8, QImage::Format_Grayscale8, QImage::Format_Mono,
          QImage::Format_Grayscale16}) {
        const QImage img = chart({40, 30}, QImage::Format_RGB32).convertToFormat(format);
        const QImage e = edgesIsef(img);
        QCOMPARE(e.format(), format);
        QCOMPARE(e, img);
    }
}

void TestImageOps::edgesFoundAtStep() {
    // Bright rectangles on a dark field: steps of both directions, across and along, in
    // outlines that do not touch and have the same strength. Every side of every rectangle
    // is found, on the step itself, and nothing else is.
    const QRect boxes[] = {{40, 30, 60, 40}, {150, 30, 90, 50}, {80, 140, 120, 60}};
    // 320 × 240 RGB888 on a grey-blue field; each box is filled inclusively from left() to right()
    // and from top() to bottom().
    QImage img(320, 240, QImage::Format_RGB888);
    img.fill(qRgb(40, 50, 60));
    for (const QRect& box : boxes)
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                img.setPixel(x, y, qRgb(210, 200, 190));
    // The result keeps the input's format and size, and holds only black edge pixels on white, as
    // the loop below requires.
    const QImage e = edgesIsef(img);
    QCOMPARE(e.format(), QImage::Format_RGB888);
    QCOMPARE(e.size(), img.size());
    const auto black = [&](int x, int y) { return e.pixel(x, y) == qRgb(0, 0, 0); };
    // Within one pixel of an outline, on either side of the step.
    const auto onOutline = [&](int x, int y) {
        // The ring runs from one pixel outside to one pixel inside the border: for the box at 40,
        // 30 of width 60 it covers columns 39, 40, 99 and 100, the last dark and first bright
        // pixel on each side.
        for (const QRect& box : boxes)
            if (box.adjusted(-1, -1, 1, 1).contains(x, y) && !box.adjusted(1, 1, -1, -1).contains(x, y))
                return true;
        return false;
    };
    // Every pixel is white or black, and each black one lies on an outline.
    for (int y = 0; y < e.height(); ++y)
        for (int x = 0; x < e.width(); ++x) {
            if (!black(x, y)) {
                QCOMPARE(e.pixel(x, y), qRgb(255, 255, 255));
                continue;
            }
            QVERIFY2(onOutline(x, y), qPrintable(QStringLiteral("edge at %1,%2").arg(x).arg(y)));
        }
    // Walks length points along a side; a point counts when either pixel of the pair straddling
    // the step, p or p + across, is black, and the side passes at 90 %, e.g. 36 of 40 for the
    // first box's left side.
    const auto sideFound = [&](QPoint from, QPoint step, QPoint across, int length) {
        int found = 0;
        for (int i = 0; i < length; ++i) {
            const QPoint p = from + step * i;
            found += black(p.x(), p.y()) || black(p.x() + across.x(), p.y() + across.y());
        }
        return found >= length * 9 / 10;
    };
    for (const QRect& box : boxes) {
        const struct {
            const char* name;
            QPoint from, step, across;
            int length;
        } sides[] = {
            {"left", {box.left() - 1, box.top()}, {0, 1}, {1, 0}, box.height()},
            {"right", {box.right(), box.top()}, {0, 1}, {1, 0}, box.height()},
            {"top", {box.left(), box.top() - 1}, {1, 0}, {0, 1}, box.width()},
            {"bottom", {box.left(), box.bottom()}, {1, 0}, {0, 1}, box.width()},
        };
        for (const auto& side : sides)
            QVERIFY2(sideFound(side.from, side.step, side.across, side.length),
                     qPrintable(QStringLiteral("%1 side of the box at %2,%3")
                                    .arg(side.name).arg(box.x()).arg(box.y())));
    }
}

void TestImageOps::edgesNoneOnFlatOrGentleImage() {
    QImage flat(30, 20, QImage::Format_RGB32);
    // A uniform colour has no step, so the whole result must equal an all-white RGB32 image of the
    // same size.
    flat.fill(qRgb(90, 120, 150));
    QImage white(flat.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(edgesIsef(flat), white);
}

void TestImageOps::edgesHysteresisFollowsWeakerPart() {
    // One step across the picture, strong on the left and weaker (0.6 of it) on the right:
    // the strong part alone fills the share of edge pixels, so only hysteresis reaches the
    // weaker part, which it joins.
    QImage img(100, 60, QImage::Format_RGB32);
    // Top half dark at 40; bottom half 220 left of column 70 and 148 from it on. The horizontal
    // step is 180 strong on the left and 108 = 0.6 · 180 on the right, and the bottom half also
    // has a vertical step of 72 at column 70.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            img.setPixel(x, y, y < 30 ? qRgb(40, 40, 40) : x < 70 ? qRgb(220, 220, 220)
                                                                 : qRgb(148, 148, 148));
    // Counts the columns 75 to 97, 23 of them, where either row 29 or row 30, the two rows at the
    // step, is black; they start a few columns right of x = 70.
    const auto weakFound = [&](bool hysteresis) {
        EdgeParams params;
        params.hysteresis = hysteresis;
        const QImage e = edgesIsef(img, params);
        int found = 0;
        for (int x = 75; x < 98; ++x)
            found += e.pixel(x, 29) == qRgb(0, 0, 0) || e.pixel(x, 30) == qRgb(0, 0, 0);
        return found;
    };
    // Without hysteresis the weaker part shows nowhere; with it, in every one of the 23 columns.
    QCOMPARE(weakFound(false), 0);
    QCOMPARE(weakFound(true), 23);
}

void TestImageOps::mirrorDirections() {
    const QImage img = chart({5, 3}, QImage::Format_RGB32);
    // true flips left and right, false top and bottom; in 5 × 3, x maps to 4 − x and y to 2 − y.
    const QImage h = mirrored(img, true), v = mirrored(img, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            QCOMPARE(h.pixel(x, y), img.pixel(4 - x, y));
            QCOMPARE(v.pixel(x, y), img.pixel(x, 2 - y));
        }
}

void TestImageOps::transitionEndsAndMiddles() {
    const QSize size(64, 48);
    const QImage from = oldPicture(size), to = newPicture(size);
    QList<QImage> middles;
    // Each effect from 1 to kEffectCount must give exactly the old picture at 0 and the new one at
    // 1, a frame at 0.5 unlike both, and a middle unlike every earlier effect's, so no two effects
    // coincide at half time.
    for (int effect = 1; effect <= Transition::kEffectCount; ++effect) {
        const Transition tr(effect, from, to);
        QCOMPARE(tr.effect(), effect);
        QVERIFY2(tr.frame(0, size) == from, qPrintable(QString::number(effect)));
        QVERIFY2(tr.frame(1, size) == to, qPrintable(QString::number(effect)));
        const QImage middle = tr.frame(0.5, size);
        QVERIFY2(middle != from && middle != to, qPrintable(QString::number(effect)));
        // middles[other] belongs to effect other + 1, hence the number in the message.
        for (int other = 0; other < middles.size(); ++other)
            QVERIFY2(middle != middles[other],
                     qPrintable(QStringLiteral("%1 looks like %2").arg(effect).arg(other + 1)));
        middles.append(middle);
    }
    // None: the old picture at the start, the new one at once after it.
    const Transition none(0, from, to);
    QCOMPARE(none.frame(0, size), from);
    // Any t above 0, here 0.1, already shows the whole new picture.
    QCOMPARE(none.frame(0.1, size), to);
    // Out-of-range numbers behave as none.
    QCOMPARE(Transition(30, from, to).effect(), 0);
    QCOMPARE(Transition(-1, from, to).effect(), 0);
}

void TestImageOps::transitionStaysInsideArea() {
    const QSize size(120, 90);
    const QRect area(20, 10, size.width(), size.height());
    // Every effect, none included, is painted into a 120 × 90 area offset by (20, 10) in a 200 ×
    // 150 magenta target; any non-magenta pixel outside the area fails.
    for (int effect = 0; effect <= Transition::kEffectCount; ++effect) {
        const Transition tr(effect, oldPicture(size), newPicture(size));
        for (const double t : {0.0, 0.3, 0.7, 1.0}) {
            // A fresh target for each t, so paint from an earlier time cannot hide or fake a stray
            // pixel.
            QImage target(200, 150, QImage::Format_RGB32);
            target.fill(Qt::magenta);
            QPainter p(&target);
            tr.paint(p, area, t);
            // The painter is ended before the pixels are read.
            p.end();
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x)
                    if (!area.contains(x, y) && target.pixel(x, y) != QColor(Qt::magenta).rgb())
                        QFAIL(qPrintable(QStringLiteral("effect %1 at %2 drew %3,%4")
                                             .arg(effect).arg(t).arg(x).arg(y)));
            // At both ends the area must hold the exact picture, which also shows that paint()
            // places it at the area's origin.
            if (t == 0.0 || t == 1.0)
                QCOMPARE(target.copy(area), t == 0.0 ? oldPicture(size) : newPicture(size));
        }
    }
}

void TestImageOps::transitionScalesPicturesToArea() {
    // Pictures of another size than the area fill it, also after the area changes size.
    const Transition tr(13, oldPicture({32, 24}), newPicture({256, 192}));
    for (const QSize size : {QSize(64, 48), QSize(100, 30)}) {
        // The last frame must equal Qt's smooth scaling of the new picture to the frame size, in
        // RGB32; the second size checks that scaling follows the size asked for.
        const QImage end = tr.frame(1, size);
        QCOMPARE(end, newPicture({256, 192})
                          .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32));
        // The first frame is checked at its bottom-right pixel only, against the old picture
        // scaled the same way.
        QCOMPARE(tr.frame(0, size).pixel(size.width() - 1, size.height() - 1),
                 oldPicture({32, 24})
                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .pixel(size.width() - 1, size.height() - 1));
    }
    // A missing picture counts as black.
    const Transition fromNothing(1, QImage(), newPicture({10, 10}));
    QCOMPARE(fromNothing.frame(0, {10, 10}).pixel(5, 5), qRgb(0, 0, 0));
}

void TestImageOps::randomPointsDissolveProgresses() {
    const QSize size(100, 80);
    // Black to white makes each pixel's state readable from its colour alone.
    QImage from(size, QImage::Format_RGB32), to(size, QImage::Format_RGB32);
    from.fill(Qt::black);
    to.fill(Qt::white);
    const Transition tr(Transition::kRandomPoints, from, to);
    // Returns, for each pixel in row order, whether it is white; any other colour aborts, and
    // qFatal ends the whole test program rather than only this test.
    const auto turned = [&](double t) {
        const QImage f = tr.frame(t, size);
        std::vector<bool> white;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = f.pixel(x, y);
                if (p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255))
                    qFatal("a dissolve frame mixes colours");
                white.push_back(p == qRgb(255, 255, 255));
            }
        return white;
    };
    // Taken before the later frames, to compare with the 0.5 frame asked for after t = 1.
    const QImage halfOnTheWay = tr.frame(0.5, size);
    std::vector<bool> previous = turned(0.0);
    for (const double t : {0.25, 0.5, 0.75, 1.0}) {
        const std::vector<bool> now = turned(t);
        // Share of white pixels, which must be within 0.05 of t: at 0.25 that is 2000 of the 8000
        // pixels, give or take 400.
        const double share = std::count(now.begin(), now.end(), true) / double(now.size());
        QVERIFY2(std::abs(share - t) < 0.05, qPrintable(QStringLiteral("%1 at %2").arg(share).arg(t)));
        // A pixel white at the previous time must still be white, so the set of turned points only
        // grows.
        for (size_t i = 0; i < now.size(); ++i)
            QVERIFY2(!previous[i] || now[i], "a turned point turned back");
        previous = now;
    }
    // Going back in time gives the same frame as going forward.
    const QImage half = tr.frame(0.5, size);
    // The frame depends only on t, not on which frames were asked for before it.
    QCOMPARE(half, halfOnTheWay);
    // Scattered points: the white ones at half time are not one solid region.
    int changes = 0;
    // Counts colour changes between neighbours along row 40, 99 pairs; a solid white region would
    // give only a few, scattered points more than 20.
    for (int x = 1; x < size.width(); ++x)
        changes += half.pixel(x, 40) != half.pixel(x - 1, 40);
    QVERIFY2(changes > 20, qPrintable(QString::number(changes)));
}

void TestImageOps::effectChoice() {
    // Without the random choice the effect is kRandomPoints, and no generator is needed.
    QCOMPARE(transitionEffect(false, nullptr), Transition::kRandomPoints);
    // A fixed seed makes the 2000 draws repeat from run to run; each must be in 1 to kEffectCount,
    // and together they must hit every effect.
    std::mt19937 rng(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int e = transitionEffect(true, &rng);
        QVERIFY(e >= 1 && e <= Transition::kEffectCount);
        seen.insert(e);
    }
    QCOMPARE(int(seen.size()), Transition::kEffectCount);
    // With the choice on and no generator given, the result must still be in range.
    const int own = transitionEffect(true, nullptr);
    QVERIFY(own >= 1 && own <= Transition::kEffectCount);
}

// Creates a QCoreApplication and runs the slots; these tests paint only on QImage.
QTEST_GUILESS_MAIN(TestImageOps)
#include "test_image_ops.moc"
