#pragma once

#include <QObject>

class QString;
class QTimer;

namespace media {
class MusicPlayer;
}

namespace viewer {

class TFrm_View;

// The show's interval in milliseconds from the setting "切换时间" (seconds): its whole
// seconds times 1000, or 2000 when the value is empty, not a number or outside 2 to 10 s.
int slideInterval(const QString& seconds);

// The slide show of a viewer window: Timer1 moves to the next photo (the first after the
// last) and the music files of the library play in order behind it. The settings are read
// each time the show starts. It belongs to the viewer and ends with it.
class SlideShow final : public QObject {
    Q_OBJECT
public:
    explicit SlideShow(TFrm_View& view);
    ~SlideShow() override;

    // Start and stop as "幻灯放映" is ticked or cleared; stopping a show that the main window
    // opened (ViewMode "1") closes the viewer.
    void start();
    void stop();
    // Timer and music end; the window is left as it is (the viewer is closing).
    void end();
    bool running() const;

    QTimer* Timer1() const { return m_timer; }
    media::MusicPlayer* MediaPlayer() const { return m_player; }

private:
    void Timer1Timer();
    void startMusic();
    void playTrack();
    void MediaPlayerNotify();
    void musicFailed(const QString& file, const QString& reason);

    TFrm_View& m_view;
    QTimer* m_timer = nullptr;
    media::MusicPlayer* m_player = nullptr;
};

}  // namespace viewer
