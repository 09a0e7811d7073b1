#include "platform/image/Transition.h"

#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

namespace image {

namespace {

// The turning moments (1..65535) of a dissolve over one area size: the pixel indexes sorted
// by moment, and where each moment begins in that order. Built once per size and shared by
// every later transition, which only picks its own starting moment.
struct DissolveMap {
    QSize size;
    int block = 0;
    std::vector<uint32_t> order;
    std::vector<uint32_t> momentStart;   // 65537 entries
};

}  // namespace

// What the frames of one area size are drawn from: both pictures at that size, and for the
// dissolves their map and the frame buffer composed up to `composedLimit`.
class TransitionCache final {
public:
    QSize size;
    QImage from;
    QImage to;
    std::shared_ptr<const DissolveMap> dissolve;
    uint32_t dissolveOffset = 0;   // moments are counted from here, so patterns differ
    QImage composed;
    int composedLimit = -1;        // -1: not composed yet
};

namespace {

constexpr int kBlinds = 12;          // strips of the blinds and the comb
constexpr int kChecker = 8;          // checkerboard squares along the shorter side
constexpr int kDissolveBlocks = 12;  // blocks of the block dissolve along the shorter side

enum Effect {
    None = 0,
    WipeRight, WipeLeft, WipeDown, WipeUp,
    SlideFromLeft, SlideFromRight, SlideFromTop, SlideFromBottom,
    PushLeft, PushRight, PushUp, PushDown,
    CrossFade, FadeThroughBlack,
    BlindsHorizontal, BlindsVertical,
    BoxOut, BoxIn, ZoomIn, ZoomOut, Iris, WipeDiagonal, Checkerboard, BarnDoorOpen,
    RandomPoints, BarnDoorClose, RandomBlocks, Clock, Comb,
};
static_assert(RandomPoints == Transition::kRandomPoints && Comb == Transition::kEffectCount);

QImage fitted(const QImage& picture, QSize size) {
    if (picture.isNull()) {
        QImage black(size, QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    QImage out = picture.size() == size
                     ? picture
                     : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out.convertToFormat(QImage::Format_RGB32);
}

// Turn moments for the dissolves: independent per pixel, or shared by square blocks. A
// xorshift generator keeps a full-screen map at a few milliseconds.
std::vector<uint16_t> turnMoments(QSize size, int block, uint32_t seed) {
    uint32_t state = 0x9E3779B9u ^ seed;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const int bw = (size.width() + block - 1) / block, bh = (size.height() + block - 1) / block;
    std::vector<uint16_t> blocks(size_t(bw) * bh);
    if (block > 1) {
        // Evenly spread moments in random order, so the blocks turn one by one.
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = uint16_t(1 + (i * 65534) / std::max<size_t>(1, blocks.size() - 1));
        for (size_t i = blocks.size(); i > 1; --i)
            std::swap(blocks[i - 1], blocks[next() % i]);
    }
    std::vector<uint16_t> out(size_t(size.width()) * size.height());
    for (int y = 0; y < size.height(); ++y) {
        uint16_t* line = out.data() + size_t(y) * size.width();
        for (int x = 0; x < size.width(); ++x)
            line[x] = block > 1 ? blocks[size_t(y / block) * bw + x / block]
                                : uint16_t(1 + next() % 65535);
    }
    return out;
}

// The pixel indexes sorted by turning moment (a counting sort), so each frame only copies
// the pixels that turned since the last one.
std::shared_ptr<const DissolveMap> sortedByMoment(QSize size, int block) {
    const std::vector<uint16_t> moments = turnMoments(size, block, uint32_t(block));
    auto map = std::make_shared<DissolveMap>();
    map->size = size;
    map->block = block;
    map->momentStart.assign(65537, 0);
    for (const uint16_t m : moments)
        ++map->momentStart[size_t(m) + 1];
    std::partial_sum(map->momentStart.begin(), map->momentStart.end(), map->momentStart.begin());
    std::vector<uint32_t> next(map->momentStart.begin(), map->momentStart.end() - 1);
    map->order.resize(moments.size());
    for (size_t i = 0; i < moments.size(); ++i)
        map->order[next[moments[i]]++] = uint32_t(i);
    return map;
}

// The map of the points dissolve and that of the blocks dissolve, kept for the next
// transition of the same size (the viewer dissolves every photo change by default).
std::shared_ptr<const DissolveMap> dissolveMap(QSize size, int block) {
    static std::mutex mutex;
    static std::shared_ptr<const DissolveMap> kept[2];
    std::lock_guard lock(mutex);
    auto& slot = kept[block > 1 ? 1 : 0];
    if (!slot || slot->size != size || slot->block != block)
        slot = sortedByMoment(size, block);
    return slot;
}

// Brings the frame buffer to `t`: pixels whose moment, counted from the transition's
// offset, is below t * 65536 show `to`.
void compose(TransitionCache& c, double t) {
    const int limit = std::min(65536, int(t * 65536.0));
    if (limit < c.composedLimit || c.composedLimit < 0) {
        c.composed = c.from.copy();
        c.composedLimit = 0;
    }
    const DissolveMap& map = *c.dissolve;
    const int w = c.size.width();
    auto* out = reinterpret_cast<QRgb*>(c.composed.bits());
    const auto* in = reinterpret_cast<const QRgb*>(c.to.constBits());
    const qsizetype outStride = c.composed.bytesPerLine() / 4, inStride = c.to.bytesPerLine() / 4;
    const auto copyMoments = [&](uint32_t first, uint32_t end) {
        for (uint32_t k = map.momentStart[first]; k < map.momentStart[end]; ++k) {
            const uint32_t i = map.order[k];
            const uint32_t x = i % w, y = i / w;
            out[y * outStride + x] = in[y * inStride + x];
        }
    };
    // The moments [composedLimit, limit) shifted by the offset, wrapping past 65535.
    const uint32_t first = uint32_t(c.composedLimit) + c.dissolveOffset;
    const uint32_t end = uint32_t(limit) + c.dissolveOffset;
    if (end <= 65536) {
        copyMoments(first, end);
    } else if (first >= 65536) {
        copyMoments(first - 65536, end - 65536);
    } else {
        copyMoments(first, 65536);
        copyMoments(0, end - 65536);
    }
    c.composedLimit = limit;
}

// The parts of the area that show the new picture, as plain rectangles: copying them is
// much faster than clipping to a region of many rectangles.
using Rects = QList<QRect>;

// The strips of the blinds revealed at `t`.
Rects blinds(const QRect& r, double t, bool horizontal) {
    Rects region;
    const int length = horizontal ? r.height() : r.width();
    for (int i = 0; i < kBlinds; ++i) {
        const int start = length * i / kBlinds, end = length * (i + 1) / kBlinds;
        const int open = int(std::ceil((end - start) * t));
        region << (horizontal ? QRect(r.left(), r.top() + start, r.width(), open)
                              : QRect(r.left() + start, r.top(), open, r.height()));
    }
    return region;
}

Rects checkerboard(const QRect& r, double t) {
    const int cell = std::max(1, std::min(r.width(), r.height()) / kChecker);
    Rects region;
    // The white squares fill in the first half, the black ones in the second, each from
    // its left edge.
    for (int row = 0; row * cell < r.height(); ++row)
        for (int col = 0; col * cell < r.width(); ++col) {
            const bool second = (row + col) % 2;
            const double local = std::clamp(second ? 2 * t - 1 : 2 * t, 0.0, 1.0);
            const int open = int(std::ceil(cell * local));
            if (open > 0)
                region << QRect(r.left() + col * cell, r.top() + row * cell, open, cell);
        }
    return region;
}

QRect centred(const QRect& r, double fraction) {
    const int w = int(std::round(r.width() * fraction)), h = int(std::round(r.height() * fraction));
    return {r.left() + (r.width() - w) / 2, r.top() + (r.height() - h) / 2, w, h};
}

// The area outside `hole` (which lies inside `r`) as four bands.
Rects around(const QRect& r, const QRect& hole) {
    return {QRect(r.left(), r.top(), r.width(), hole.top() - r.top()),
            QRect(r.left(), hole.bottom() + 1, r.width(), r.bottom() - hole.bottom()),
            QRect(r.left(), hole.top(), hole.left() - r.left(), hole.height()),
            QRect(hole.right() + 1, hole.top(), r.right() - hole.right(), hole.height())};
}

}  // namespace

Transition::Transition(int effect, QImage from, QImage to)
    : m_effect(effect >= 0 && effect <= kEffectCount ? effect : 0),
      m_from(std::move(from)),
      m_to(std::move(to)),
      m_cache(std::make_unique<TransitionCache>()) {
    // Pictures captured at the area's size are the usual case: prepare for it now, before
    // the first frame is due.
    if (!m_to.isNull() && m_from.size() == m_to.size())
        prepare(m_to.size());
}

void Transition::prepare(QSize size) const {
    TransitionCache& c = *m_cache;
    if (c.size == size)
        return;
    c.size = size;
    c.from = fitted(m_from, size);
    c.to = fitted(m_to, size);
    c.composedLimit = -1;
    if (m_effect == RandomPoints || m_effect == RandomBlocks) {
        const int block = std::max(2, std::min(size.width(), size.height()) / kDissolveBlocks);
        c.dissolve = dissolveMap(size, m_effect == RandomPoints ? 1 : block);
        static thread_local std::mt19937 rng{std::random_device{}()};
        c.dissolveOffset = std::uniform_int_distribution<uint32_t>(0, 65535)(rng);
    }
}

Transition::~Transition() = default;
Transition::Transition(Transition&&) noexcept = default;
Transition& Transition::operator=(Transition&&) noexcept = default;

void Transition::paint(QPainter& p, const QRect& area, double t) const {
    if (area.isEmpty() || !m_cache)   // nothing to paint into, or moved from
        return;
    prepare(area.size());
    const TransitionCache& c = *m_cache;
    t = std::clamp(t, 0.0, 1.0);
    const QRect& r = area;
    const int w = r.width(), h = r.height();
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    auto drawFrom = [&](QPoint at = {}) { p.drawImage(r.topLeft() + at, c.from); };
    auto drawTo = [&](QPoint at = {}) { p.drawImage(r.topLeft() + at, c.to); };
    auto revealTo = [&](const Rects& rects) {
        drawFrom();
        for (const QRect& part : rects) {
            const QRect inside = part.intersected(r);
            if (!inside.isEmpty())
                p.drawImage(inside.topLeft(), c.to, inside.translated(-r.topLeft()));
        }
    };

    if (t <= 0.0) {
        drawFrom();
    } else if (t >= 1.0 || m_effect == None) {
        drawTo();
    } else {
        const int dx = int(std::round(w * t)), dy = int(std::round(h * t));
        switch (m_effect) {
        case WipeRight: revealTo({QRect(r.left(), r.top(), dx, h)}); break;
        case WipeLeft: revealTo({QRect(r.right() + 1 - dx, r.top(), dx, h)}); break;
        case WipeDown: revealTo({QRect(r.left(), r.top(), w, dy)}); break;
        case WipeUp: revealTo({QRect(r.left(), r.bottom() + 1 - dy, w, dy)}); break;
        case SlideFromLeft: drawFrom(); drawTo({dx - w, 0}); break;
        case SlideFromRight: drawFrom(); drawTo({w - dx, 0}); break;
        case SlideFromTop: drawFrom(); drawTo({0, dy - h}); break;
        case SlideFromBottom: drawFrom(); drawTo({0, h - dy}); break;
        case PushLeft: drawFrom({-dx, 0}); drawTo({w - dx, 0}); break;
        case PushRight: drawFrom({dx, 0}); drawTo({dx - w, 0}); break;
        case PushUp: drawFrom({0, -dy}); drawTo({0, h - dy}); break;
        case PushDown: drawFrom({0, dy}); drawTo({0, dy - h}); break;
        case CrossFade:
            drawFrom();
            p.setOpacity(t);
            drawTo();
            break;
        case FadeThroughBlack:
            p.fillRect(r, Qt::black);
            p.setOpacity(t < 0.5 ? 1 - 2 * t : 2 * t - 1);
            t < 0.5 ? drawFrom() : drawTo();
            break;
        case BlindsHorizontal: revealTo(blinds(r, t, true)); break;
        case BlindsVertical: revealTo(blinds(r, t, false)); break;
        case BoxOut: revealTo({centred(r, t)}); break;
        case BoxIn: revealTo(around(r, centred(r, 1 - t))); break;
        case ZoomIn:
            drawFrom();
            p.drawImage(centred(r, t), c.to);
            break;
        case ZoomOut:
            drawTo();
            p.drawImage(centred(r, 1 - t), c.from);
            break;
        case Iris: {
            // The circle grows from the centre until it covers the corners.
            const double radius = t * std::hypot(w, h) / 2;
            QPainterPath circle;
            circle.addEllipse(QPointF(r.center()) + QPointF(0.5, 0.5), radius, radius);
            drawFrom();
            p.setClipPath(circle, Qt::IntersectClip);
            drawTo();
            break;
        }
        case WipeDiagonal: {
            // A line from the top-left corner sweeps to the bottom-right one.
            const double reach = t * (w + h);
            QPolygonF shape;
            shape << r.topLeft() << QPointF(r.left() + reach, r.top())
                  << QPointF(r.left(), r.top() + reach);
            QPainterPath path;
            path.addPolygon(shape);
            drawFrom();
            p.setClipPath(path, Qt::IntersectClip);
            drawTo();
            break;
        }
        case Checkerboard: revealTo(checkerboard(r, t)); break;
        case BarnDoorOpen: {
            const int open = int(std::round(w * t / 2));
            revealTo({QRect(r.left() + w / 2 - open, r.top(), 2 * open, h)});
            break;
        }
        case BarnDoorClose: {
            const int closed = int(std::round(w * t / 2));
            revealTo({QRect(r.left(), r.top(), closed, h),
                      QRect(r.right() + 1 - closed, r.top(), closed, h)});
            break;
        }
        case RandomPoints:
        case RandomBlocks:
            compose(*m_cache, t);
            p.drawImage(r.topLeft(), c.composed);
            break;
        case Clock: {
            // Two hands, from twelve and from six o'clock, sweep clockwise; each covers a
            // half turn, and the pies reach past the corners.
            const double radius = std::hypot(w, h);
            const QPointF centre = QPointF(r.center()) + QPointF(0.5, 0.5);
            const QRectF bounds(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
            QPainterPath pies;
            for (const double start : {90.0, 270.0}) {
                pies.moveTo(centre);
                pies.arcTo(bounds, start, -180 * t);
                pies.closeSubpath();
            }
            drawFrom();
            p.setClipPath(pies, Qt::IntersectClip);
            drawTo();
            break;
        }
        case Comb: {
            // Alternate strips slide in from the left and from the right.
            drawFrom();
            for (int i = 0; i < kBlinds; ++i) {
                const int top = h * i / kBlinds, bottom = h * (i + 1) / kBlinds;
                const QRect strip(r.left(), r.top() + top, w, bottom - top);
                p.save();
                p.setClipRect(strip, Qt::IntersectClip);
                drawTo({i % 2 ? w - dx : dx - w, 0});
                p.restore();
            }
            break;
        }
        default: drawTo(); break;
        }
    }
    p.restore();
}

QImage Transition::frame(double t, QSize size) const {
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(Qt::black);
    QPainter p(&out);
    paint(p, out.rect(), t);
    p.end();
    return out;
}

int transitionEffect(bool random, std::mt19937* rng) {
    if (!random)
        return Transition::kRandomPoints;
    static thread_local std::mt19937 own{std::random_device{}()};
    std::uniform_int_distribution<int> pick(1, Transition::kEffectCount);
    return pick(rng ? *rng : own);
}

}  // namespace image
