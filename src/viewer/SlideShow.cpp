#include "viewer/SlideShow.h"

#include <cmath>

#include <QAction>
#include <QFileInfo>
#include <QTimer>

#include "photos/PhotoBrowser.h"
#include "platform/image/ImageView.h"
#include "platform/media/MusicPlayer.h"
#include "store/PhotoLibrary.h"
#include "ui/Notice.h"
#include "viewer/TFrm_View.h"
#include "viewer/ViewerContext.h"

namespace viewer {
namespace {

constexpr int kDefaultMs = 2000;
constexpr int kLongestMs = 10000;

}  // namespace

int slideInterval(const QString& seconds) {
    bool number = false;
    const double value = seconds.trimmed().toDouble(&number);
    if (!number || !std::isfinite(value)) return kDefaultMs;
    const double ms = std::trunc(value) * 1000;
    return ms < kDefaultMs || ms > kLongestMs ? kDefaultMs : int(ms);
}

SlideShow::SlideShow(TFrm_View& view) : QObject(&view), m_view(view) {
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer, &QTimer::timeout, this, &SlideShow::Timer1Timer);
}

SlideShow::~SlideShow() = default;

bool SlideShow::running() const { return m_timer->isActive(); }

void SlideShow::start() {
    store::PhotoLibrary& library = *m_view.context().library;
    const bool fullScreen = library.ReadParameter(QStringLiteral("全屏幕幻灯")) == u"True";
    m_view.setShowLook(fullScreen, true);
    m_timer->start(slideInterval(library.ReadParameter(QStringLiteral("切换时间"))));
    if (library.ReadParameter(QStringLiteral("是否播放音乐")) == u"True") startMusic();
}

void SlideShow::stop() {
    end();
    m_view.setShowLook(false, false);
    if (m_view.ViewMode == u"1") m_view.close();
}

void SlideShow::end() {
    if (m_player) m_player->close();
    m_timer->stop();
    if (QAction* tick = m_view.action(QStringLiteral("ActAuto"))) tick->setChecked(false);
}

// The next photo, the first after the last; photos that cannot be shown are passed over, at
// most once round the album.
void SlideShow::Timer1Timer() {
    const int count = m_view.context().browser->rowCount();
    for (int tried = 0; tried < count; ++tried) {
        m_view.run(QStringLiteral("ActNextPic"));
        if (!m_view.ImageEn1()->isEmpty()) break;
    }
}

// The music rows of the library whose files exist, in the order the library gives them.
void SlideShow::startMusic() {
    const auto& listMusic = m_view.context().slideShowMusic;
    m_view.MusicFiles.clear();
    if (listMusic)
        for (const QString& file : listMusic())
            if (QFileInfo(file).isFile()) m_view.MusicFiles << file;
    if (m_view.MusicFiles.isEmpty()) return;
    m_view.MusicIndex = 0;
    if (!m_player) {
        m_player = new media::MusicPlayer(this);
        m_player->setObjectName(QStringLiteral("MediaPlayer"));
        connect(m_player, &media::MusicPlayer::finished, this, &SlideShow::MediaPlayerNotify);
        connect(m_player, &media::MusicPlayer::failed, this, &SlideShow::musicFailed);
    }
    playTrack();
}

void SlideShow::playTrack() {
    m_player->setFileName(m_view.MusicFiles.at(m_view.MusicIndex));
    m_player->open();
    m_player->play();
}

// The end of a track: the next one, after the last the first again only when the music loops.
void SlideShow::MediaPlayerNotify() {
    if (!m_player) return;
    if (++m_view.MusicIndex >= m_view.MusicFiles.size()) {
        if (m_view.context().library->ReadParameter(QStringLiteral("是否循环播放")) != u"True") {
            m_player->close();
            return;
        }
        m_view.MusicIndex = 0;
    }
    playTrack();
}

// A file the player cannot play: the person is told, and the photos go on without music.
void SlideShow::musicFailed(const QString& file, const QString& reason) {
    if (m_player) m_player->close();
    ui::ShowNotice(QStringLiteral("无法播放音乐文件“") + QFileInfo(file).fileName() + QStringLiteral("”：") +
                       reason + QStringLiteral("。幻灯放映继续，不再播放音乐。"),
                   ui::NoticeError);
}

}  // namespace viewer
