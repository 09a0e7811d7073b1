#pragma once

// Transition frames between two pictures, without any window.
//
//   image::Transition tr(image::transitionEffect(random, &rng), oldPicture, newPicture);
//   tr.paint(painter, rect, t);             // t from 0 (old picture) to 1 (new picture)
//
// Effect numbers 1 to 29 are 29 different transitions; 0 shows the new picture at once and
// 25 is the random-points dissolve. Both pictures are scaled to the painted area once per
// area size (at construction when they have the same size), so each frame only composes
// prepared bitmaps.

#include <QImage>

#include <memory>
#include <random>

class QPainter;
class QRect;
class QSize;

namespace image {

class TransitionCache;

class Transition final {
public:
    static constexpr int kEffectCount = 29;
    static constexpr int kRandomPoints = 25;

    Transition(int effect, QImage from, QImage to);
    ~Transition();
    Transition(Transition&&) noexcept;
    Transition& operator=(Transition&&) noexcept;

    int effect() const { return m_effect; }

    // Paints the frame at `t` (clamped to [0, 1]) into `area`. Not thread-safe.
    void paint(QPainter& p, const QRect& area, double t) const;
    // The frame at `t` as a new RGB32 image of `size`.
    QImage frame(double t, QSize size) const;

private:
    // Scales both pictures to `size` and precomputes the dissolve map, once per size.
    void prepare(QSize size) const;

    int m_effect;
    QImage m_from;
    QImage m_to;
    std::unique_ptr<TransitionCache> m_cache;
};

// A random effect from 1 to 29, each equally likely, when `random` (with `rng`, or a generator
// of our own when it is null); the random-points dissolve otherwise.
int transitionEffect(bool random, std::mt19937* rng);

}  // namespace image
