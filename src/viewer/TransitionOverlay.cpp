/*
 * Plays a transition as a child widget laid over the widget it covers, hidden until start() is
 * called. start() ends any transition still running, covers the parent's whole area and runs an
 * animation from 0 to 1 whose values trigger repaints. A zero-delay timer then builds the
 * image::Transition from the old picture and the callback's picture, and a serial keeps a timer
 * left over from an earlier start from acting. finish() stops the animation, drops both pictures
 * and hides the overlay, whether the animation ran out or a resize ended it.
 */
#include "viewer/TransitionOverlay.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include "platform/image/Transition.h"

namespace viewer {

TransitionOverlay::TransitionOverlay(QWidget* covered) : QWidget(covered) {
    setObjectName(QStringLiteral("TransitionOverlay"));
    // Mouse input goes through to the covered widget, and Qt does not erase the area before each
    // frame is painted.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Lets eventFilter see the covered widget's resizes.
    covered->installEventFilter(this);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_t = value.toDouble();
        update();
    });
    // An animation that runs out ends the overlay just as finish() does.
    connect(m_animation, &QVariantAnimation::finished, this, [this] { finish(); });
}

TransitionOverlay::~TransitionOverlay() = default;

void TransitionOverlay::start(int effect, const QImage& from, std::function<QImage()> to,
                              int milliseconds) {
    // Only one transition plays: a new start first ends the one still running, even when it then
    // shows nothing.
    finish();
    if (effect == 0 || !to) return;
    m_effect = effect;
    m_from = from;
    m_to = std::move(to);
    m_t = 0.0;
    // Sized to the covered area as it is now; a later resize ends the transition in eventFilter.
    setGeometry(parentWidget()->rect());
    show();
    raise();
    m_animation->setDuration(milliseconds);
    m_animation->start();
    // Once the command that started it has returned.
    QTimer::singleShot(0, this, [this, serial = ++m_serial] {
        if (serial != m_serial || !m_to || m_transition) return;
        // The callback is called only here, at most once per start, and its picture goes to the
        // transition with the old one.
        m_transition = std::make_unique<image::Transition>(m_effect, m_from, m_to());
        update();
    });
}

void TransitionOverlay::finish() {
    if (m_animation->state() != QAbstractAnimation::Stopped) m_animation->stop();
    m_transition.reset();
    m_to = nullptr;
    m_from = QImage();
    m_t = 1.0;
    hide();
}

// True from start() until finish(), also before the new picture has been taken.
bool TransitionOverlay::running() const { return m_to != nullptr; }

void TransitionOverlay::paintEvent(QPaintEvent*) {
    if (!m_to) return;
    QPainter painter(this);
    if (!m_transition) {
        // The new picture is not taken yet: the old one stays.
        painter.drawImage(rect(), m_from);
        return;
    }
    // m_t is the animation's progress, from 0 at the start to 1 at the end.
    m_transition->paint(painter, rect(), m_t);
}

// Follows the covered widget's size; a resize ends the transition, whose frames were sized for
// the old area.
bool TransitionOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && running()) finish();
    return QWidget::eventFilter(watched, event);
}

}  // namespace viewer
