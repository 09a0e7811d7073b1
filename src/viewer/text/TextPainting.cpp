/*
 * Paints a text box straight into a painter, or through an off-screen image when it has a soft
 * shadow or partial transparency, and burns a list of boxes into a copy of a photo the same way.
 * paintTextBox picks the route. paintContent draws the background, the border and either
 * word-wrapped text or, for a curve shape, paintCurvedText, which splits the text into graphemes
 * and sets each one at its middle along a path from curvePath. paintComposited draws paintContent
 * into an image at the painter's current scale, blurs a copy of it for the shadow, and draws both
 * with the style's opacity.
 */
#include "viewer/text/TextPainting.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace viewer::text {
namespace {

constexpr double kPi = std::numbers::pi;
// In the box's coordinates, which are photo pixels when burning in and are scaled with the painter
// on screen.
constexpr double kShadowOffset = 4.0;  // photo pixels, right and down
constexpr int kShadowRadius = 3;       // photo pixels
constexpr int kMaxLayerSide = 8192;    // off-screen layers never grow beyond this

// The characters as the reader sees them: a base letter with its combining marks, a
// surrogate pair or a Chinese character each count as one.
QStringList graphemes(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // Skips an empty piece, for example a boundary reported at position 0.
        if (end > start) out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

// The line the characters of a curved shape follow, from the first character's end to the
// last one's. Circle: clockwise from the top; wave: one period, up first; vertical: bottom
// to top; reversed: right to left; arc: the upper half of an ellipse standing on the box's
// bottom edge.
QPainterPath curvePath(const QRectF& box, const TextStyle& style, double lineHeight) {
    // The inset of half a line keeps glyphs centred on the path inside the box; a 40-pixel line
    // height gives a 20-pixel inset on every side.
    const double m = lineHeight / 2;
    const QRectF in = box.adjusted(m, m, -m, -m);
    QPainterPath path;
    constexpr int steps = 256;
    switch (style.curve) {
        case CurveShape::Circle: {
            const QPointF c = in.center();
            // Radii of at least 1 keep a path of nonzero length even when the box is smaller than
            // one line.
            const double rx = std::max(in.width() / 2, 1.0), ry = std::max(in.height() / 2, 1.0);
            const double start = style.startAngle * kPi / 180;
            for (int i = 0; i <= steps; ++i) {
                const double t = start + 2 * kPi * i / steps;
                // At t = 0 the point is the top of the ellipse; growing t moves it right and then
                // down, clockwise on the y-down screen. A start angle of 90 puts the first point
                // at the right-hand side.
                const QPointF p(c.x() + rx * std::sin(t), c.y() - ry * std::cos(t));
                i == 0 ? path.moveTo(p) : path.lineTo(p);
            }
            break;
        }
        case CurveShape::Wave: {
            // Half the inset height, so the crest and trough touch the inset's top and bottom
            // edges; the minus sign below sends the first half-period up.
            const double amplitude = std::max(0.0, in.height() / 2);
            for (int i = 0; i <= steps; ++i) {
                const double u = double(i) / steps;
                const QPointF p(in.left() + u * in.width(),
                                in.center().y() - amplitude * std::sin(2 * kPi * u));
                i == 0 ? path.moveTo(p) : path.lineTo(p);
            }
            break;
        }
        case CurveShape::Vertical:
            path.moveTo(in.center().x(), in.bottom());
            path.lineTo(in.center().x(), in.top());
            break;
        case CurveShape::Reversed:
            path.moveTo(in.right(), in.center().y());
            path.lineTo(in.left(), in.center().y());
            break;
        case CurveShape::Arc: {
            // The vertical radius is the full inset height, with the centre on the bottom edge, so
            // t from 0 to π runs from the bottom-left corner over the top to the bottom-right
            // corner.
            const double rx = std::max(in.width() / 2, 1.0), ry = std::max(in.height(), 1.0);
            for (int i = 0; i <= steps; ++i) {
                const double t = kPi * i / steps;
                const QPointF p(in.center().x() - rx * std::cos(t), in.bottom() - ry * std::sin(t));
                i == 0 ? path.moveTo(p) : path.lineTo(p);
            }
            break;
        }
        case CurveShape::None:
            break;
    }
    // Reversing the points makes the characters start at the other end and run the other way.
    return style.curveBackward ? path.toReversed() : path;
}

// Whether the characters are spread over the whole curve (closed and bent shapes) rather than
// set at their own spacing and placed by the alignment (straight shapes).
bool spreadsOverCurve(CurveShape shape) {
    return shape == CurveShape::Circle || shape == CurveShape::Wave || shape == CurveShape::Arc;
}

void paintCurvedText(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style) {
    QString flat = text;
    // The curve carries a single line, so line breaks become spaces.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QStringList chars = graphemes(flat);
    if (chars.isEmpty()) return;
    const QFontMetricsF fm(style.font);
    const QPainterPath path = curvePath(box, style, fm.height());
    const double length = path.length();
    // CurveShape::None yields an empty path of length 0, so nothing is drawn for it here.
    if (length <= 0) return;

    std::vector<double> advances;
    double total = 0;
    for (const QString& c : chars) {
        advances.push_back(fm.horizontalAdvance(c));
        total += advances.back();
    }
    if (total <= 0) return;

    // Distance along the path where the first character begins, and the stretch applied to
    // the spacing; a text longer than a straight path is squeezed to fit.
    double scale = 1.0, offset = 0.0;
    // Bent shapes always stretch the spacing to the whole length: 300 pixels of text on a
    // 600-pixel circle gives a scale of 2. A straight path squeezes only overlong text: 500 pixels
    // on 400 gives 0.8.
    if (spreadsOverCurve(style.curve) || total > length) {
        scale = length / total;
    } else if (style.alignment & Qt::AlignHCenter) {
        // 300 pixels of text on a 400-pixel line starts 50 pixels along; left alignment keeps the
        // offset at 0.
        offset = (length - total) / 2;
    } else if (style.alignment & Qt::AlignRight) {
        offset = length - total;
    }

    // Moving the baseline down by half of ascent minus descent centres the glyph's ink vertically
    // on the path.
    const double baselineShift = (fm.ascent() - fm.descent()) / 2;
    p.setFont(style.font);
    p.setPen(style.color);
    double along = offset;
    for (size_t i = 0; i < advances.size(); ++i) {
        // Each character is placed by the point at its scaled middle, while the cursor moves by
        // its full scaled advance.
        const double mid = along + advances[i] * scale / 2;
        along += advances[i] * scale;
        const double t = std::clamp(path.percentAtLength(mid), 0.0, 1.0);
        double angle;  // clockwise degrees on the screen
        if (style.charRotation >= 0)
            angle = -style.charRotation;
        else if (style.curve == CurveShape::Reversed)
            angle = 0;  // characters stay upright; only their order runs backwards
        else
            angle = -path.angleAtPercent(t);
        p.save();
        p.translate(path.pointAtPercent(t));
        p.rotate(angle);
        // The glyph is drawn at its natural width, centred on the path point by half its unscaled
        // advance.
        p.drawText(QPointF(-advances[i] / 2, baselineShift), chars[int(i)]);
        p.restore();
    }
}

void paintContent(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style) {
    // Background and border are both drawn only when a background brush is set.
    if (style.backgroundStyle != Qt::NoBrush) {
        p.fillRect(box, QBrush(style.background, style.backgroundStyle));
        if (style.borderWidth > 0) {
            // Pulling the rectangle in by half the pen width keeps the whole stroke inside the
            // box.
            const double half = style.borderWidth / 2.0;
            p.setPen(
                QPen(style.color, style.borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box.adjusted(half, half, -half, -half));
        }
    }
    if (text.isEmpty()) return;
    if (style.curve != CurveShape::None) {
        paintCurvedText(p, box, text, style);
        return;
    }
    // Two pixels of padding, plus the border width when a background, and so the border, is drawn.
    const double pad = 2 + (style.backgroundStyle != Qt::NoBrush ? style.borderWidth : 0);
    p.setFont(style.font);
    p.setPen(style.color);
    // Only the horizontal bits of the alignment are used; straight text always starts at the top
    // and wraps at word boundaries.
    p.drawText(box.adjusted(pad, pad, -pad, -pad),
               int(style.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap,
               text);
}

// Two box-blur passes over the alpha of a premultiplied image, in place, as a soft shadow.
void blurAlpha(QImage& img, int radius) {
    // Each pass is a horizontal box blur into tmp and a vertical one back into a, using running
    // sums with the edge pixels repeated past the border; two passes give a softer falloff than
    // one.
    if (radius < 1) return;
    const int w = img.width(), h = img.height();
    std::vector<int> a(size_t(w) * h), tmp(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = qAlpha(line[x]);
    }
    const int span = 2 * radius + 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += a[size_t(y) * w + std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                // Radius 3 gives a window of 7 pixels, so the sum is divided by 7; the sum then
                // gains the pixel entering on the right and loses the one leaving on the left.
                tmp[size_t(y) * w + x] = sum / span;
                sum += a[size_t(y) * w + std::min(x + radius + 1, w - 1)] -
                       a[size_t(y) * w + std::max(x - radius, 0)];
            }
        }
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += tmp[size_t(std::clamp(y, 0, h - 1)) * w + x];
            for (int y = 0; y < h; ++y) {
                a[size_t(y) * w + x] = sum / span;
                sum += tmp[size_t(std::min(y + radius + 1, h - 1)) * w + x] -
                       tmp[size_t(std::max(y - radius, 0)) * w + x];
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Premultiplied black of 3/5 the blurred alpha: fully covered pixels end at alpha 153.
        for (int x = 0; x < w; ++x) line[x] = qRgba(0, 0, 0, a[size_t(y) * w + x] * 3 / 5);
    }
}

void paintComposited(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style) {
    // The layer has the resolution the box is drawn at, so that zoomed-in text stays sharp.
    const QTransform& wt = p.worldTransform();
    // The square root of the determinant is the painter's scale: a uniform scale of 2 has a
    // determinant of 4.
    double scale = std::sqrt(std::abs(wt.determinant()));
    if (scale <= 0) return;
    // With a shadow the margin is 4 + 2×3 + 1 = 11 units, room for the offset and the blur's
    // spread; otherwise 1 unit keeps antialiased edges from being clipped.
    const double margin = style.softShadow ? kShadowOffset + 2 * kShadowRadius + 1 : 1;
    const QRectF area = box.adjusted(-margin, -margin, margin, margin);
    // A 1000-unit box at scale 10 would need 10000 pixels; the cap brings the scale down to 8.192,
    // giving 8192 pixels.
    scale = std::min(scale, kMaxLayerSide / std::max(area.width(), area.height()));
    const QSize size(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    if (size.isEmpty()) return;

    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(p.renderHints());
        lp.scale(scale, scale);
        lp.translate(-area.topLeft());
        paintContent(lp, box, text, style);
    }
    p.save();
    // The opacity applies to the finished layer as a whole: transparency 128 halves it, and the
    // background does not show through the text's own glyphs.
    p.setOpacity(p.opacity() * style.transparency / 255.0);
    // The rounded-up pixel size divided back by the scale, so the layer is drawn without
    // stretching.
    const QRectF target(area.topLeft(), QSizeF(size.width() / scale, size.height() / scale));
    if (style.softShadow) {
        QImage shadow = layer.copy();
        // The blur radius is counted in layer pixels: 3 units at scale 2 become 6 pixels, never
        // fewer than 1.
        blurAlpha(shadow, std::max(1, int(std::lround(kShadowRadius * scale))));
        p.drawImage(target.translated(kShadowOffset, kShadowOffset), shadow);
    }
    p.drawImage(target, layer);
    p.restore();
}

}  // namespace

void paintTextBox(QPainter& painter, const QRectF& rect, const QString& text,
                  const TextStyle& style) {
    // Transparency 0 or an empty rectangle draws nothing at all.
    if (style.transparency <= 0 || rect.isEmpty()) return;
    // save and restore keep the pens, brushes and fonts that paintContent sets from reaching the
    // caller's painter.
    painter.save();
    if (style.composited())
        paintComposited(painter, rect, text, style);
    else
        paintContent(painter, rect, text, style);
    painter.restore();
}

QImage burnIn(const QImage& photo, const QList<PlacedText>& boxes) {
    QImage out = photo;
    // The three 32-bit formats are kept as they are; any other format is converted, with
    // premultiplied alpha when the photo has an alpha channel.
    switch (out.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            out = out.convertToFormat(out.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    }
    // The conversion happens before this return, so even a photo without boxes comes back in one
    // of the three formats.
    if (boxes.isEmpty() || out.isNull()) return out;
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    for (const PlacedText& box : boxes) paintTextBox(p, box.rect, box.text, box.style);
    return out;
}

}  // namespace viewer::text
