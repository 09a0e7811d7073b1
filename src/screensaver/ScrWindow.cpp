/*
 * Runs the show in one widget. m_tick calls advance(), which decodes the next usable row into a
 * window-sized canvas. When a canvas of the same size was already showing, advance() starts a
 * Transition that m_frames repaints every kFrameMs until m_transitionMs has passed. paintEvent()
 * draws that transition or the still canvas, with any message drawn over it. Music plays through a
 * MusicPlayer whose finished and failed signals chain the tracks, and a key, click or mouse move
 * calls finish().
 */
#include "screensaver/ScrWindow.h"

#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#if FOTARIX_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include "platform/image/ImageIo.h"
#include "platform/image/Transition.h"
#include "platform/media/MusicPlayer.h"
#include "screensaver/ScrData.h"

namespace scr {
namespace {

constexpr int kMoveTolerance = 5;  // pixels a mouse may drift before the show ends
constexpr int kFrameMs = 15;

// The size of another program's window. Qt does not read it for a foreign window, so on X11
// it is asked of the server.
QSize foreignWindowSize(QWindow* host, quintptr windowId) {
#if FOTARIX_HAVE_XCB
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(c, static_cast<xcb_drawable_t>(windowId));
        // The reply is allocated by xcb and freed here; without X11 or without a reply, the host's
        // own geometry is used.
        if (xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, cookie, nullptr)) {
            const QSize size(reply->width, reply->height);
            free(reply);
            return size;
        }
    }
#else
    Q_UNUSED(windowId);
#endif
    return host->geometry().size();
}

}  // namespace

ScrWindow::ScrWindow(const ScrData& data, bool preview, QWidget* parent)
    : QWidget(parent), m_data(data), m_preview(preview), m_rng(std::random_device{}()) {
    setObjectName(QStringLiteral("ScrWindow"));
    setWindowTitle(QStringLiteral("晴窗影册屏幕保护"));
    // paintEvent() covers every pixel, so the background does not need clearing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(preview ? Qt::ArrowCursor : Qt::BlankCursor);
    m_tick = new QTimer(this);
    m_tick->setInterval(data.intervalMs());
    connect(m_tick, &QTimer::timeout, this, &ScrWindow::advance);
    m_frames = new QTimer(this);
    m_frames->setInterval(kFrameMs);
    connect(m_frames, &QTimer::timeout, this, &ScrWindow::frame);
    // A transition takes at most a third of the interval, so each picture stands still a while.
    m_transitionMs = qMin(1000, data.intervalMs() / 3);
    // Following the line above, a 1500 ms interval gives 500 ms transitions, and 3000 ms or more
    // gives 1000 ms. A read error takes precedence over an empty library as the message.
    if (!data.error().isEmpty())
        m_message = data.error();
    else if (data.pictures().isEmpty())
        m_message = QStringLiteral("屏幕保护中还没有照片，请在“制作屏保”中选择照片。");
}

ScrWindow::~ScrWindow() = default;

bool ScrWindow::embedInto(quintptr windowId) {
    QWindow* host = QWindow::fromWinId(static_cast<WId>(windowId));
    if (!host) return false;
    // A native window is forced and then created by winId(), so windowHandle() exists before it is
    // parented to the host.
    setAttribute(Qt::WA_NativeWindow);
    winId();
    windowHandle()->setParent(host);
    setGeometry(QRect(QPoint(0, 0), foreignWindowSize(host, windowId)));
    connect(host, &QWindow::widthChanged, this, [this](int w) { resize(w, height()); });
    connect(host, &QWindow::heightChanged, this, [this](int h) { resize(width(), h); });
    show();
    return true;
}

void ScrWindow::start() {
    // The first picture goes up at once; the interval timer runs only when there are pictures.
    advance();
    if (!m_data.pictures().isEmpty()) m_tick->start();
    if (m_preview) return;  // a preview stays silent
    m_tracks = m_data.extractMusic();
    if (m_tracks.isEmpty()) return;
    m_player = new media::MusicPlayer(this);
    // The connection is queued, so the next track is opened after the player's signal has returned
    // rather than from inside it.
    connect(m_player, &media::MusicPlayer::finished, this,
            [this] {
                m_failedTracks = 0;
                playNextTrack();
            },
            Qt::QueuedConnection);
    connect(m_player, &media::MusicPlayer::failed, this,
            [this](const QString& file, const QString& reason) {
                // With three tracks, a first and a second failure in a row each try the next
                // track, and a third failure stops the music; a finished track resets the count.
                m_musicNotice = QStringLiteral("无法播放音乐文件“%1”：%2").arg(file, reason);
                update();
                QTimer::singleShot(5000, this, [this] {
                    m_musicNotice.clear();
                    update();
                });
                // When every file has failed in a row the show goes on in silence.
                if (++m_failedTracks < m_tracks.size()) playNextTrack();
            },
            Qt::QueuedConnection);
    playNextTrack();
}

QString ScrWindow::playingTrack() const {
    if (!m_player || m_player->mode() != media::MusicPlayer::Mode::Playing) return {};
    return m_player->fileName();
}

void ScrWindow::playNextTrack() {
    if (!m_player || m_tracks.isEmpty()) return;
    // m_track starts at -1, so the first call plays row 0; past the last track the music stops
    // unless loopMusic() wraps it back to 0.
    int next = m_track + 1;
    if (next >= m_tracks.size()) {
        if (!m_data.loopMusic()) return;
        next = 0;
    }
    m_track = next;
    m_player->close();
    m_player->setFileName(m_tracks[m_track]);
    m_player->open();
    m_player->play();
}

QImage ScrWindow::canvasFor(int row) const {
    if (size().isEmpty()) return {};
    const ScrPicture& picture = m_data.pictures()[row];
    const QByteArray bytes = m_data.pictureBytes(picture.id);
    if (bytes.isEmpty()) return {};
    image::LoadOptions options;
    options.maxSize = size();
    options.readMetadata = false;
    const image::LoadResult r = image::loadImageData(bytes, picture.fileName, options);
    if (!r.ok() || r.document.image.isNull()) return {};
    QImage canvas(size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    const QImage& img = r.document.image;
    QSize shown = img.size();
    // The image is only ever shrunk: a smaller image stays at its own size, centred. A 4000x2000
    // image in a 1920x1080 window shows at 1920x960, starting at y 60.
    if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, img);
    return canvas;
}

void ScrWindow::advance() {
    const int count = static_cast<int>(m_data.pictures().size());
    if (count == 0) {
        update();
        return;
    }
    // The next row that holds an image; rows that do not are skipped.
    for (int tried = 0; tried < count; ++tried) {
        // With m_row at -1 the search starts at row 0; with 4 rows and m_row at 3, it tries rows 0
        // to 3.
        const int row = (m_row + 1 + tried) % count;
        QImage next = canvasFor(row);
        if (next.isNull()) continue;
        m_row = row;
        // There is no transition for the first canvas or after a size change, since a transition
        // joins two canvases of the same size.
        if (m_current.isNull() || m_current.size() != next.size()) {
            m_current = std::move(next);
            m_transition.reset();
        } else {
            const int effect = image::transitionEffect(m_data.randomEffects(), &m_rng);
            // The transition is built from the old canvas before m_current is replaced by the new
            // one.
            m_transition = std::make_unique<image::Transition>(effect, m_current, next);
            m_current = std::move(next);
            m_transitionStart = QDateTime::currentMSecsSinceEpoch();
            m_frames->start();
        }
        update();
        emit pictureShown(row);
        return;
    }
    // When no row decodes, an earlier message is kept and the interval timer stops.
    if (m_message.isEmpty()) m_message = QStringLiteral("屏幕保护中的照片都无法显示。");
    m_tick->stop();
    update();
}

void ScrWindow::frame() {
    // Once the transition's time has passed it is dropped, and this last update paints the still
    // canvas.
    if (!m_transition || QDateTime::currentMSecsSinceEpoch() - m_transitionStart >= m_transitionMs) {
        m_transition.reset();
        m_frames->stop();
    }
    update();
}

void ScrWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_transition) {
        // This is the elapsed fraction: 250 ms into a 1000 ms transition gives 0.25.
        const double t = double(QDateTime::currentMSecsSinceEpoch() - m_transitionStart) / m_transitionMs;
        m_transition->paint(p, rect(), t);
    } else if (!m_current.isNull()) {
        p.drawImage(0, 0, m_current);
    } else {
        p.fillRect(rect(), Qt::black);
    }
    p.setPen(Qt::white);
    if (m_current.isNull() && !m_message.isEmpty())
        p.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter | Qt::TextWordWrap, m_message);
    if (!m_musicNotice.isEmpty())
        p.drawText(rect().adjusted(12, 0, -12, -12), Qt::AlignLeft | Qt::AlignBottom, m_musicNotice);
    // The trace is written at paint time, once per row change, so each line follows what has
    // actually been painted.
    if (m_row >= 0 && m_row != m_tracedRow) {
        m_tracedRow = m_row;
        trace(QStringLiteral("shown %1 %2").arg(m_row).arg(m_data.pictures()[m_row].title));
    }
}

void ScrWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_row < 0 || m_current.size() == size()) return;
    // The picture again at the new size, without a transition.
    m_transition.reset();
    m_frames->stop();
    const QImage again = canvasFor(m_row);
    // If the new decode fails, the old canvas stays, and its different size makes the next
    // advance() swap pictures without a transition.
    if (!again.isNull()) m_current = again;
    update();
}

void ScrWindow::keyPressEvent(QKeyEvent* event) {
    // A preview hands keys and clicks to the base class instead of ending the show.
    if (m_preview) return QWidget::keyPressEvent(event);
    finish();
}

void ScrWindow::mousePressEvent(QMouseEvent* event) {
    if (m_preview) return QWidget::mousePressEvent(event);
    finish();
}

void ScrWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_preview) return;
    const QPoint at = event->globalPosition().toPoint();
    // The first move only records the pointer's position; the show ends when the pointer drifts
    // more than kMoveTolerance from it, for example 3 right and 3 down is 6.
    if (!m_mouseStart) {
        m_mouseStart = at;
        return;
    }
    if ((at - *m_mouseStart).manhattanLength() > kMoveTolerance) finish();
}

void ScrWindow::finish() {
    m_tick->stop();
    m_frames->stop();
    if (m_player) m_player->close();
    close();
}

void ScrWindow::trace(const QString& line) const {
    // The variable is read at each call; without it nothing is written, and a file that cannot be
    // opened is skipped.
    const QString path = qEnvironmentVariable("FOTARIX_SCR_TRACE");
    if (path.isEmpty()) return;
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write(line.toUtf8() + '\n');
}

}  // namespace scr
