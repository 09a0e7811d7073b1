#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QVariantAnimation;

namespace image {
class Transition;
}

namespace viewer {

// Plays a transition over the widget it covers (the photo area's viewport): frames of
// image::Transition at the display's rate for the given time, never blocking input. finish()
// ends it at once, as a key pressed meanwhile does; mouse input passes through.
class TransitionOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit TransitionOverlay(QWidget* covered);
    ~TransitionOverlay() override;

    // `to` is asked for the new picture when the first frame is painted.
    void start(int effect, const QImage& from, std::function<QImage()> to, int milliseconds);
    void finish();
    bool running() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<image::Transition> m_transition;
    int m_effect = 0;
    QImage m_from;
    std::function<QImage()> m_to;
    QVariantAnimation* m_animation = nullptr;
    double m_t = 1.0;
    int m_serial = 0;   // starts so far
};

}  // namespace viewer
