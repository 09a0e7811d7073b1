#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <memory>
#include <optional>
#include <random>

class QTimer;

namespace image {
class Transition;
}
namespace media {
class MusicPlayer;
}

namespace scr {

class ScrData;

// The screen saver's picture: the stored pictures one after another at the stored interval,
// each brought in by a transition (random ones, or the random-points dissolve), the stored
// music in order, and an end on a key, a click or a mouse move of more than a few pixels
// (not in a preview). Pictures that are not images are skipped; without any picture a short
// centred message stands on black.
//
// With FOTARIX_SCR_TRACE naming a file, each picture shown is written to it as a line
// "shown <row> <title>" when it is first painted (benchmarks and tests watch the program through it).
class ScrWindow final : public QWidget {
    Q_OBJECT
public:
    ScrWindow(const ScrData& data, bool preview, QWidget* parent = nullptr);
    ~ScrWindow() override;

    // Makes the window a child of another program's window (a preview, or the screen-saver
    // daemon's window), filling it and following its size. False when there is no such window.
    bool embedInto(quintptr windowId);

    // Shows the first picture and starts the interval timer and the music.
    void start();

    // The row (0-based) of the picture now shown, -1 before the first; the notice shown.
    int currentRow() const { return m_row; }
    QString message() const { return m_message; }
    QString musicNotice() const { return m_musicNotice; }
    // The music file now playing; empty when silent.
    QString playingTrack() const;
    QTimer* intervalTimer() const { return m_tick; }

signals:
    void pictureShown(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void advance();
    void frame();
    // The picture of a row on a black canvas of the window's size; null when not an image.
    QImage canvasFor(int row) const;
    void playNextTrack();
    void trace(const QString& line) const;
    void finish();

    const ScrData& m_data;
    bool m_preview;
    int m_row = -1;
    int m_tracedRow = -1;  // the last row written to the trace, once painted
    QImage m_current;
    std::unique_ptr<image::Transition> m_transition;
    qint64 m_transitionStart = 0;
    int m_transitionMs = 1000;
    QTimer* m_tick = nullptr;
    QTimer* m_frames = nullptr;
    std::mt19937 m_rng;
    std::optional<QPoint> m_mouseStart;
    QString m_message;
    QString m_musicNotice;
    media::MusicPlayer* m_player = nullptr;
    QStringList m_tracks;
    int m_track = -1;
    qsizetype m_failedTracks = 0;
};

}  // namespace scr
