/*
 * Paints the built-in frame pictures as 1024 x 768 RGB32 images, each paired with a file name.
 * Most are built by matted: a black canvas where the photo shows, everything outside an inner path
 * filled with a light colour, then optional trim drawn antialiased on top. alongEdges spaces
 * repeated shapes around the border. The film strip, vignette and stamp paint directly instead,
 * the stamp black on white.
 */
#include "viewer/edit/FramePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>
#include <random>

namespace viewer::edit {

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kCream(255, 248, 232);
const QColor kGold(255, 204, 72);
const QColor kPink(255, 150, 186);

QImage canvas(const QColor& fill) {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Fills everything outside `inside` with `colour`.
void fillOutside(QPainter& p, const QPainterPath& inside, const QColor& colour) {
    QPainterPath all;
    all.addRect(0, 0, kW, kH);
    // Subtracting the inner path from the full canvas leaves only the border ring, so the inside
    // keeps the canvas's black.
    p.fillPath(all.subtracted(inside), colour);
}

// A black canvas, where the photo shows, with everything outside `inner` painted `colour`;
// `trim` then draws on it antialiased.
template <typename Trim>
QImage matted(const QPainterPath& inner, const QColor& colour, Trim trim) {
    QImage image = canvas(kBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    fillOutside(p, inner, colour);
    trim(p);
    return image;
}

QImage matted(const QPainterPath& inner, const QColor& colour) {
    return matted(inner, colour, [](QPainter&) {});
}

// Calls place(point) every `step` along the four edges, `inset` in from the border and from
// `first` to `first` short of each end.
template <typename Place>
void alongEdges(double inset, int first, int step, Place place) {
    // With first 90 and step 60 across 1024, x runs 90, 150, ... 930, the last not beyond 934;
    // each position is placed on both opposite edges.
    for (int x = first; x <= kW - first; x += step) {
        place(QPointF(x, inset));
        place(QPointF(x, kH - inset));
    }
    for (int y = first; y <= kH - first; y += step) {
        place(QPointF(inset, y));
        place(QPointF(kW - inset, y));
    }
}

QImage oval() {
    QPainterPath inner;
    inner.addEllipse(QRectF(70, 60, kW - 140, kH - 120));
    return matted(inner, kCream, [](QPainter& p) {
        p.setPen(QPen(kGold, 6));
        p.drawEllipse(QRectF(62, 52, kW - 124, kH - 104));
    });
}

QImage roundedRect() {
    QPainterPath inner;
    inner.addRoundedRect(QRectF(56, 56, kW - 112, kH - 112), 60, 60);
    return matted(inner, kWhite, [](QPainter& p) {
        p.setPen(QPen(kGold, 4));
        p.drawRoundedRect(QRectF(40, 40, kW - 80, kH - 80), 70, 70);
    });
}

QImage filmStrip() {
    const QColor strip(236, 236, 236);
    QImage image = canvas(kBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, kW, 84, strip);
    p.fillRect(0, kH - 84, kW, 84, strip);
    // Sprocket holes: black, so the photo shows through them.
    for (int x = 18; x + 30 < kW; x += 56) {
        p.setBrush(kBlack);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(x, 24, 30, 36), 6, 6);
        p.drawRoundedRect(QRectF(x, kH - 60, 30, 36), 6, 6);
    }
    p.setPen(QPen(strip, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, kW - 6, kH - 6));
    return image;
}

QImage tornEdges() {
    // A fixed seed makes the torn edge come out the same on every call.
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> jag(0.0, 26.0);
    QPolygonF edge;
    const double m = 34;
    // The four loops walk the border clockwise in steps of 9, each point pushed inward by a random
    // 0..26 from the 34 margin, so the edge stays 34 to 60 pixels from the border.
    for (double x = m; x < kW - m; x += 9) edge << QPointF(x, m + jag(rng));
    for (double y = m; y < kH - m; y += 9) edge << QPointF(kW - m - jag(rng), y);
    for (double x = kW - m; x > m; x -= 9) edge << QPointF(x, kH - m - jag(rng));
    for (double y = kH - m; y > m; y -= 9) edge << QPointF(m + jag(rng), y);
    QPainterPath inner;
    inner.addPolygon(edge);
    inner.closeSubpath();
    return matted(inner, kCream);
}

QImage vignette() {
    QImage image = canvas(kBlack);
    QPainter p(&image);
    // The radius is 0.62 of the width, about 635: black up to 62 % of it, then grey to white at
    // the rim; the corners lie 640 away, beyond it, and the default pad spread keeps them white.
    QRadialGradient g(QPointF(kW / 2.0, kH / 2.0), kW * 0.62);
    g.setColorAt(0.0, kBlack);
    g.setColorAt(0.62, kBlack);
    g.setColorAt(0.8, QColor(210, 210, 210));
    g.setColorAt(1.0, kWhite);
    p.fillRect(image.rect(), g);
    return image;
}

// Two mirrored cubic curves run from the bottom tip at half the size below the centre up to a
// notch 0.6 * s above it and back, so the heart is symmetric about centre.x.
QPainterPath heart(QPointF centre, double size) {
    QPainterPath path;
    const double s = size / 2;
    path.moveTo(centre.x(), centre.y() + s);
    path.cubicTo(centre.x() - 2.2 * s, centre.y() - 0.2 * s, centre.x() - 0.9 * s,
                 centre.y() - 1.6 * s, centre.x(), centre.y() - 0.6 * s);
    path.cubicTo(centre.x() + 0.9 * s, centre.y() - 1.6 * s, centre.x() + 2.2 * s,
                 centre.y() - 0.2 * s, centre.x(), centre.y() + s);
    return path;
}

QImage hearts() {
    QPainterPath inner;
    inner.addRoundedRect(QRectF(72, 72, kW - 144, kH - 144), 24, 24);
    return matted(inner, kCream, [](QPainter& p) {
        for (int x = 36; x < kW; x += 64) {
            p.fillPath(heart({double(x), 36}, 34), kPink);
            p.fillPath(heart({double(x), kH - 36.0}, 34), kPink);
        }
        // Side hearts start one step below the top row at y 36 and stop before kH - 64, so the
        // corners are not drawn twice.
        for (int y = 100; y < kH - 64; y += 64) {
            p.fillPath(heart({36, double(y)}, 34), kPink);
            p.fillPath(heart({kW - 36.0, double(y)}, 34), kPink);
        }
    });
}

// Drawn black on white: the inversion rule turns it into a white perforated border.
QImage stamp() {
    QImage image = canvas(kWhite);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath border;
    border.addRect(0, 0, kW, kH);
    QPainterPath field;
    field.addRect(60, 60, kW - 120, kH - 120);
    QPainterPath holes;
    // Holes are centred on the outer border (inset 0), so each cuts half into the edge and makes
    // the perforation.
    alongEdges(0, 48, 32, [&](QPointF at) { holes.addEllipse(at, 11, 11); });
    p.fillPath(border.subtracted(field).subtracted(holes), kBlack);
    p.setPen(QPen(QColor(90, 90, 90), 3));
    p.drawRect(QRectF(60, 60, kW - 120, kH - 120));
    return image;
}

QImage doubleMat() {
    QPainterPath inner;
    inner.addRect(QRectF(64, 64, kW - 128, kH - 128));
    return matted(inner, kCream, [](QPainter& p) {
        p.setPen(QPen(kGold, 3));
        p.drawRect(QRectF(40, 40, kW - 80, kH - 80));
        p.setPen(QPen(QColor(255, 228, 150), 2));
        p.drawRect(QRectF(52, 52, kW - 104, kH - 104));
    });
}

QImage clouds() {
    QPainterPath inner;
    inner.addRect(QRectF(90, 90, kW - 180, kH - 180));
    alongEdges(90, 90, 60, [&](QPointF at) { inner.addEllipse(at, 34, 34); });
    // Winding fill joins the overlapping circles and rectangle into one area, and simplified
    // merges them into a single outline before it is subtracted.
    inner.setFillRule(Qt::WindingFill);
    return matted(inner.simplified(), QColor(255, 244, 250));
}

}  // namespace

// The names keep their extensions, including the upper-case .BMP, and frameFileNames accepts these
// suffixes in any case.
QList<FramePicture> shippedFramePictures() {
    return {
        {QStringLiteral("椭圆.jpg"), oval()},
        {QStringLiteral("圆角.bmp"), roundedRect()},
        {QStringLiteral("胶片.bmp"), filmStrip()},
        {QStringLiteral("撕边.bmp"), tornEdges()},
        {QStringLiteral("暗角.jpg"), vignette()},
        {QStringLiteral("心形.bmp"), hearts()},
        {QStringLiteral("邮票.bmp"), stamp()},
        {QStringLiteral("画框.bmp"), doubleMat()},
        {QStringLiteral("云朵.BMP"), clouds()},
    };
}

}  // namespace viewer::edit
