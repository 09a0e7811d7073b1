// The slide show on real library files, offscreen: the interval setting read through the
// timer, the photo change of each tick, starting and stopping in the viewer and from the main
// window, Esc by focus, the end of the show with the window, pictures that cannot be read and
// the background music played through GStreamer.

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "app/TFrm_Main.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoListView.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/image/Codecs.h"
#include "platform/image/ImageView.h"
#include "platform/media/MusicPlayer.h"
#include "show/MusicRows.h"
#include "show/SlideShowMusic.h"
#include "store/PhotoLibrary.h"
#include "support/MediaTestMain.h"
#include "support/ModalDialogs.h"
#include "support/TestLibrary.h"
#include "support/TreeNodes.h"
#include "support/WavFile.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "viewer/SlideShow.h"
#include "viewer/TFrm_View.h"
#include "viewer/ViewerContext.h"

namespace {

using Mode = media::MusicPlayer::Mode;

// A library with the album "四张" of four photos, "一张" of one, and "坏照片" whose middle
// photo's bytes are no image; a main-window stand-in with the tree and the photo list.
class Host final {
public:
    // Album ids are given explicitly, so photos can be filed under 2, 3 and 4 with id 1 as the
    // root under parent 0. ReloadAlbums runs after all inserts.
    explicit Host(const QString& folder) : m_folder(folder) {
        const QString path = folder + QStringLiteral("/lib.pmd");
        QVERIFY(testsupport::makeEmptyLibrary(path));
        lib.AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
        lib.AdoConn().open();
        lib.ExecuteSql(QStringLiteral(
            "insert into Album(id,name,parent_id,remark) values(1,'数码相册',0,'');"
            "insert into Album(id,name,parent_id,remark) values(2,'四张',1,'');"
            "insert into Album(id,name,parent_id,remark) values(3,'一张',1,'');"
            "insert into Album(id,name,parent_id,remark) values(4,'坏照片',1,'')"));
        for (const char* name : {"P1", "P2", "P3", "P4"}) addPhoto(2, name, picture(Qt::red));
        addPhoto(3, "单张", picture(Qt::blue));
        addPhoto(4, "A 好", picture(Qt::green));
        // The bad photo sits at row 1, between two good ones, so a skip can be seen landing on row
        // 2.
        addPhoto(4, "B 坏", QByteArray("these bytes are no picture"));
        addPhoto(4, "C 好", picture(Qt::yellow));
        lib.ReloadAlbums();

        tree = new QTreeWidget(&window);
        auto* listHost = new QWidget(&window);
        auto* previewHost = new QWidget(&window);
        auto* infoHost = new QWidget(&window);
        auto* status = new QStatusBar(&window);
        previewHost->resize(300, 200);
        // The tree is built from lib.ADOQuery1, with each row's id as child key and parent_id as
        // parent key, starting from parent "0".
        maker = std::make_unique<TTreeMaker>(&window);
        maker->setTreeView(tree);
        maker->setDataSet(&lib.ADOQuery1());
        maker->setCaptionField(QStringLiteral("name"));
        maker->setSonIDField(QStringLiteral("id"));
        maker->setParentIDField(QStringLiteral("parent_id"));
        maker->BuildTree(QStringLiteral("0"));
        // The browser receives the library, tree maker and host widgets. Members are destroyed in
        // reverse order: browser, maker, the window with its children, then lib. Nothing the
        // browser was given goes away before it.
        browser = std::make_unique<photos::PhotoBrowser>(
            photos::PhotoBrowser::Context{&lib, maker.get(), tree, listHost, previewHost, infoHost, status});
        window.show();
    }

    viewer::ViewerContext context() {
        // The music source is a callback, so the music rows are fetched from the library each time
        // it is called rather than once here.
        return {&lib, browser.get(), tree, &window, {}, [this] { return show::slideShowMusic(lib); }};
    }

    void selectAlbum(const QString& caption) {
        // Exact, recursive caption match; the first hit is selected and loaded into the photo
        // list.
        const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        albums::selectTreeNode(tree, found.first());
        browser->TreeChange(found.first());
    }

    // A viewer opened on `row` of the selected album, not shown modally.
    std::unique_ptr<viewer::TFrm_View> viewerAt(int row) {
        // The viewer opens whatever row the browser has selected, so the selection comes first.
        // The viewer is not run modally, so the test can drive it directly.
        browser->selectRow(row);
        auto view = std::make_unique<viewer::TFrm_View>(context());
        view->resize(800, 600);
        view->openSelectedPhoto();
        view->UpdateCaptionAndStatus();
        return view;
    }

    QString caption(int row) const { return browser->ListView1()->caption(row); }

    store::PhotoLibrary lib;
    QWidget window;
    QTreeWidget* tree = nullptr;
    std::unique_ptr<TTreeMaker> maker;
    std::unique_ptr<photos::PhotoBrowser> browser;

private:
    // PNG bytes of a 64x48 solid-colour image, kept in memory.
    static QByteArray picture(Qt::GlobalColor colour) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Every photo goes through the same scratch file, truncated each time. file_name is always
    // "x.png", so only the blob carries the picture.
    void addPhoto(int album, const char* name, const QByteArray& bytes) {
        const QString source = m_folder + QStringLiteral("/source");
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        db::Query add(&lib.AdoConn());
        add.setSql(QStringLiteral("select * from picture where 1<>1"));
        add.open();
        add.append();
        add.setInteger(QStringLiteral("album_id"), album);
        add.setText(QStringLiteral("pic_name"), QString::fromUtf8(name));
        add.setText(QStringLiteral("file_name"), QStringLiteral("x.png"));
        add.loadBlobFromFile(QStringLiteral("pic_content"), source);
        add.post();
    }

    QString m_folder;
};

void setChecked(viewer::TFrm_View& v, bool on) {
    QAction* a = v.action(QStringLiteral("ActAuto"));
    // Triggering a checkable action toggles it, so it is triggered only when its state differs;
    // asking twice for the same state does nothing.
    if (a->isChecked() != on) a->trigger();
}

// One tick of the show's timer, as its timeout delivers it.
void tick(viewer::TFrm_View& v) {
    // Emitting the timer's timeout through the meta-object gives an immediate tick without waiting
    // out the interval. The call must succeed for the test to go on.
    QVERIFY(QMetaObject::invokeMethod(v.slideShow().Timer1(), "timeout"));
}

}  // namespace

class TestSlideShow final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Host> m_host;

    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

    // Music rows for the named files, each a short tone unless given as damaged.
    QStringList addMusic(const QStringList& names, bool damaged = false) {
        // Damaged files are 4000 'x' bytes; good ones are 0.3-second tones. Any write failure
        // returns an empty list, which callers check with QVERIFY.
        QStringList files;
        for (const QString& name : names) {
            const QString file = m_dir->filePath(name);
            if (damaged) {
                QFile f(file);
                if (!f.open(QIODevice::WriteOnly)) return {};
                f.write(QByteArray(4000, 'x'));
            } else if (!testsupport::writeToneWav(file, 0.3)) {
                return {};
            }
            files << file;
        }
        show::slideShowMusic(m_host->lib);   // makes the table
        show::addMusicFiles(m_host->lib.AdoTemp(), files);
        return files;
    }

private slots:
    // Installed once for the whole run, before any photo is decoded.
    void initTestCase() { image::installCodecs(); }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // Temporary photo files and the program's home are redirected under the per-test folder.
        QDir().mkpath(path("tmp"));
        qputenv("TMPDIR", path("tmp").toUtf8());
        qputenv("FOTARIX_HOME", path("home").toUtf8());
        // Every dialog gets a default answer at once, so none can block a test.
        ui::dialogs::setResponder([](const ui::dialogs::Request&) { return ui::dialogs::Answer{}; });
        m_host = std::make_unique<Host>(m_dir->path());
        m_host->selectAlbum(QStringLiteral("四张"));
        // Cleared after setup, so a test sees only notices raised by its own steps.
        ui::clearNoticeHistory();
    }

    // The host is reset first because its library file lives inside the folder deleted last.
    void cleanup() {
        m_host.reset();
        ui::dialogs::setResponder({});
        m_dir.reset();
    }

    // ---- settings -----------------------------------------------------------------------

    void interval_data() {
        // Whole seconds 2 to 10 become milliseconds. Fractions are cut to whole seconds: "7.9"
        // gives 7000 and "2.5" gives 2000. Values out of range, empty, negative, non-numeric or
        // overflowing all give 2000.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("ms");
        QTest::newRow("5") << "5" << 5000;
        QTest::newRow("2, the shortest") << "2" << 2000;
        QTest::newRow("10, the longest") << "10" << 10000;
        QTest::newRow("1, too short") << "1" << 2000;
        QTest::newRow("11, too long") << "11" << 2000;
        QTest::newRow("empty") << "" << 2000;
        QTest::newRow("2.5") << "2.5" << 2000;
        QTest::newRow("7.9 counts its whole seconds") << "7.9" << 7000;
        QTest::newRow("negative") << "-5" << 2000;
        QTest::newRow("beyond the integer range") << "99999999999999999999" << 2000;
        QTest::newRow("not a number") << "abc" << 2000;
        QTest::newRow("missing row") << QString() << 2000;
    }

    void interval() {
        QFETCH(QString, value);
        QFETCH(int, ms);
        // A null value writes nothing, so the parameter row is absent.
        if (!value.isNull()) m_host->lib.WriteParameter(QStringLiteral("切换时间"), value);
        auto v = m_host->viewerAt(0);
        setChecked(*v, true);
        QTimer* timer = v->slideShow().Timer1();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), ms);
        QVERIFY(!timer->isSingleShot());
    }

    // Full screen only for exactly "True"; stopping brings menu, tool bar and status bar back.
    void fullScreenSetting_data() {
        // Only the exact text "True" turns full screen on; "true" does not.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("full");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("False") << "False" << false;
    }

    void fullScreenSetting() {
        QFETCH(QString, value);
        QFETCH(bool, full);
        m_host->lib.WriteParameter(QStringLiteral("全屏幕幻灯"), value);
        auto v = m_host->viewerAt(0);
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.get()));
        setChecked(*v, true);
        // In full screen the exit action is checked, CoolBar1 hidden and the background black;
        // otherwise the background is grey 128.
        QCOMPARE(v->isFullScreen(), full);
        QCOMPARE(v->action(QStringLiteral("ActExitFull"))->isChecked(), full);
        QCOMPARE(v->findChild<QWidget*>(QStringLiteral("CoolBar1"))->isVisible(), !full);
        QCOMPARE(v->ImageEn1()->background(), full ? QColor(Qt::black) : QColor(128, 128, 128));
        // Stopping must bring back the tool bar, status bar and grey background, and uncheck the
        // exit action.
        setChecked(*v, false);
        QVERIFY(!v->isFullScreen());
        QVERIFY(!v->action(QStringLiteral("ActExitFull"))->isChecked());
        QVERIFY(v->findChild<QWidget*>(QStringLiteral("CoolBar1"))->isVisible());
        QVERIFY(v->findChild<QWidget*>(QStringLiteral("StatusBar1"))->isVisible());
        QCOMPARE(v->ImageEn1()->background(), QColor(128, 128, 128));
    }

    // ---- the photo change ---------------------------------------------------------------

    // Each tick shows the next photo with a transition, the first after the last.
    void ticksWrapToTheFirst() {
        // Starting at row 2 of four: the first tick goes to row 3 with transition effect 25, the
        // second wraps to row 0 and the title ends with that row's caption.
        auto v = m_host->viewerAt(2);
        setChecked(*v, true);
        tick(*v);
        QCOMPARE(m_host->browser->selectedRow(), 3);
        QCOMPARE(v->lastTransitionEffect(), 25);
        tick(*v);
        QCOMPARE(m_host->browser->selectedRow(), 0);
        QVERIFY(v->windowTitle().endsWith(m_host->caption(0)));
    }

    // An album of one photo: every tick loads the photo again, from a temporary file written
    // anew when it has gone.
    void onePhotoReloadsEachTick() {
        // Starting records effect 0, and each tick records 25. The temporary file is removed
        // before each of two ticks; the test expects it written again and the preview not empty.
        m_host->selectAlbum(QStringLiteral("一张"));
        auto v = m_host->viewerAt(0);
        setChecked(*v, true);
        QCOMPARE(v->lastTransitionEffect(), 0);
        for (int round = 0; round < 2; ++round) {
            const QString file = m_host->browser->ensureTempFile(0);
            QVERIFY(QFile::remove(file));
            tick(*v);
            QCOMPARE(m_host->browser->selectedRow(), 0);
            QCOMPARE(v->lastTransitionEffect(), 25);
            QVERIFY(QFileInfo::exists(m_host->browser->ensureTempFile(0)));
            QVERIFY(!v->ImageEn1()->isEmpty());
        }
    }

    // A photo whose bytes are no picture is passed over.
    void unreadablePhotoSkipped() {
        // From row 0 the tick passes over the undecodable row 1 and lands on row 2, with the show
        // still running.
        m_host->selectAlbum(QStringLiteral("坏照片"));
        auto v = m_host->viewerAt(0);
        QCOMPARE(m_host->caption(1), QStringLiteral("B 坏"));
        setChecked(*v, true);
        tick(*v);
        QCOMPARE(m_host->browser->selectedRow(), 2);
        QVERIFY(!v->ImageEn1()->isEmpty());
        QVERIFY(v->slideShow().running());
    }

    // The real timer moves the photo; Space moves it at once without restarting the timer.
    void keysKeepTheTimer() {
        // No interval is written, so the timer runs at 2000 ms. The test first waits for the real
        // timer to reach row 1, then for less than 1500 ms to remain, that is at least 500 ms into
        // a period.
        auto v = m_host->viewerAt(0);
        v->show();
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v.get()));
        setChecked(*v, true);
        QTimer* timer = v->slideShow().Timer1();
        QTRY_COMPARE_WITH_TIMEOUT(m_host->browser->selectedRow(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(timer->remainingTime() >= 0 && timer->remainingTime() < 1500, 10000);
        v->ImageEn1()->setFocus();
        QTest::keyClick(v->ImageEn1(), Qt::Key_Space);
        QCOMPARE(m_host->browser->selectedRow(), 2);
        QVERIFY(timer->isActive());
        QVERIFY(timer->remainingTime() < 1500);   // started again it would be near 2000
    }

    // ---- start and stop -----------------------------------------------------------------

    // Started in the viewer, the show stops and leaves the viewer open on the photo last shown.
    void stopInViewerKeepsItOpen() {
        // Two ticks from row 0 leave row 2 selected. After stopping, the viewer stays visible with
        // that photo's caption in its title.
        auto v = m_host->viewerAt(0);
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.get()));
        setChecked(*v, true);
        tick(*v);
        tick(*v);
        setChecked(*v, false);
        QVERIFY(!v->slideShow().running());
        QVERIFY(v->isVisible());
        QCOMPARE(m_host->browser->selectedRow(), 2);
        QVERIFY(v->windowTitle().endsWith(m_host->caption(2)));
        // Every entry of the command follows the tick.
        QVERIFY(!v->findChild<QToolButton*>(QStringLiteral("ToolButton5"))->isChecked());
    }

    // Closing the viewer in any way ends timer and music.
    void closingEndsTheShow_data() {
        // "close" and "reject" are called on the viewer; any other value names an action to
        // trigger.
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close";
        QTest::newRow("关 闭") << "ActClose";
        QTest::newRow("dialog done") << "reject";
    }

    void closingEndsTheShow() {
        QFETCH(QString, how);
        // With music and looping on, the test waits up to 20 seconds for playback to start before
        // closing.
        addMusic({QStringLiteral("a.wav")});
        m_host->lib.WriteParameter(QStringLiteral("是否播放音乐"), QStringLiteral("True"));
        m_host->lib.WriteParameter(QStringLiteral("是否循环播放"), QStringLiteral("True"));
        auto v = m_host->viewerAt(0);
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.get()));
        setChecked(*v, true);
        media::MusicPlayer* player = v->slideShow().MediaPlayer();
        QVERIFY(player);
        QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Playing, 20000);
        if (how == u"close") v->close();
        else if (how == u"reject") v->reject();
        else v->action(how)->trigger();
        QVERIFY(!v->isVisible());
        QVERIFY(!v->slideShow().running());
        // After closing, the player is back in NotReady and the show's action is unchecked.
        QCOMPARE(player->mode(), Mode::NotReady);
        QVERIFY(!v->action(QStringLiteral("ActAuto"))->isChecked());
    }

    // Esc on the photo area toggles the show; elsewhere it leaves full screen and the show
    // goes on.
    void escByFocus() {
        // With full screen on, Esc on the photo starts the show in full screen, a second Esc stops
        // it and leaves full screen with the viewer still open, and a third starts it again.
        m_host->lib.WriteParameter(QStringLiteral("全屏幕幻灯"), QStringLiteral("True"));
        auto v = m_host->viewerAt(0);
        v->show();
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v.get()));
        v->ImageEn1()->setFocus();
        QTest::keyClick(v->ImageEn1(), Qt::Key_Escape);
        QVERIFY(v->slideShow().running());
        QVERIFY(v->isFullScreen());
        QTest::keyClick(v->ImageEn1(), Qt::Key_Escape);
        QVERIFY(!v->slideShow().running());
        QVERIFY(!v->isFullScreen());
        QVERIFY(v->isVisible());

        QTest::keyClick(v->ImageEn1(), Qt::Key_Escape);
        QVERIFY(v->isFullScreen());
        // CoolBar1 is hidden in full screen, so it is shown and tbSave made enabled and focusable,
        // letting Esc arrive from a widget other than the photo.
        auto* other = v->findChild<QToolButton*>(QStringLiteral("tbSave"));
        other->setEnabled(true);
        other->setFocusPolicy(Qt::StrongFocus);
        v->findChild<QWidget*>(QStringLiteral("CoolBar1"))->show();
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Escape);
        QVERIFY(!v->action(QStringLiteral("ActExitFull"))->isChecked());
        QVERIFY(v->slideShow().running());
        QVERIFY(v->action(QStringLiteral("ActAuto"))->isChecked());
        QVERIFY(v->isVisible());
    }

    // ---- music --------------------------------------------------------------------------

    // Music on in a library without the music table: the table is made, nothing plays.
    void musicWithoutTable() {
        // Before the show starts, the ScrFiles table is absent. Starting creates it, finds no
        // music, makes no player, and the show still runs.
        m_host->lib.WriteParameter(QStringLiteral("是否播放音乐"), QStringLiteral("True"));
        QVERIFY(!m_host->lib.TableExists(QStringLiteral("ScrFiles")));
        auto v = m_host->viewerAt(0);
        setChecked(*v, true);
        QVERIFY(m_host->lib.TableExists(QStringLiteral("ScrFiles")));
        QVERIFY(v->MusicFiles.isEmpty());
        QVERIFY(!v->slideShow().MediaPlayer());
        QVERIFY(v->slideShow().running());
    }

    // Music files that are gone are left out; music off plays nothing.
    void musicFilesThatExist() {
        // a.wav is deleted before the viewer opens. The show is stopped and started again after
        // music is switched on, and only b.wav is listed.
        const QStringList files = addMusic({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(QFile::remove(files[0]));
        auto v = m_host->viewerAt(0);
        setChecked(*v, true);
        QVERIFY(!v->slideShow().MediaPlayer());   // "是否播放音乐" missing: off
        setChecked(*v, false);
        m_host->lib.WriteParameter(QStringLiteral("是否播放音乐"), QStringLiteral("True"));
        setChecked(*v, true);
        QCOMPARE(v->MusicFiles, QStringList{files[1]});
    }

    // Three tracks play in order; with looping they start again, without it the music ends
    // after the third while the photos go on.
    void musicOrder_data() {
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QStringList>("heard");
        // Looping expects at least five starts in the order 1, 2, 3, 1, 2; once expects exactly
        // three.
        QTest::newRow("looping") << "True" << QStringList{"1.wav", "2.wav", "3.wav", "1.wav", "2.wav"};
        QTest::newRow("once") << "False" << QStringList{"1.wav", "2.wav", "3.wav"};
    }

    void musicOrder() {
        QFETCH(QString, loop);
        QFETCH(QStringList, heard);
        QVERIFY(!addMusic({QStringLiteral("1.wav"), QStringLiteral("2.wav"), QStringLiteral("3.wav")}).isEmpty());
        m_host->lib.WriteParameter(QStringLiteral("是否播放音乐"), QStringLiteral("True"));
        m_host->lib.WriteParameter(QStringLiteral("是否循环播放"), loop);
        auto v = m_host->viewerAt(0);
        setChecked(*v, true);
        media::MusicPlayer* player = v->slideShow().MediaPlayer();
        QVERIFY(player);
        // Each track as it starts playing; the first may have started already.
        QStringList played;
        // The first track may already be playing before the connection exists, so it is recorded
        // up front.
        if (player->mode() == Mode::Playing) played << QFileInfo(player->fileName()).fileName();
        connect(player, &media::MusicPlayer::modeChanged, this, [&](Mode mode) {
            if (mode == Mode::Playing) played << QFileInfo(player->fileName()).fileName();
        });
        // No track may report a failure, and the photos must still be running afterwards.
        QSignalSpy failed(player, &media::MusicPlayer::failed);
        if (loop == u"True") {
            QTRY_VERIFY_WITH_TIMEOUT(played.size() >= heard.size(), 30000);
            QCOMPARE(played.mid(0, heard.size()), heard);
        } else {
            // Closed for good: between two tracks the player is never seen closed.
            QTRY_VERIFY_WITH_TIMEOUT(played.size() >= 3 && !player->isOpen(), 30000);
            QCOMPARE(played, heard);
        }
        QCOMPARE(failed.size(), 0);
        QVERIFY(v->slideShow().running());
    }

    // A music file the player cannot play: a notice says so and the photos go on silently.
    void unplayableMusic() {
        // broken.mp3 holds 4000 'x' bytes. The test waits for an error notice naming it; the
        // player ends in NotReady and a tick still moves from row 0 to row 1.
        QVERIFY(!addMusic({QStringLiteral("broken.mp3")}, true).isEmpty());
        m_host->lib.WriteParameter(QStringLiteral("是否播放音乐"), QStringLiteral("True"));
        auto v = m_host->viewerAt(0);
        setChecked(*v, true);
        auto told = [] {
            // The whole notice history is scanned, so the notice may appear anywhere in it.
            for (const ui::NoticeRecord& n : ui::noticeHistory())
                if (n.text.contains(QStringLiteral("broken.mp3")) && n.kind == ui::NoticeError) return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(told(), 20000);
        QCOMPARE(v->slideShow().MediaPlayer()->mode(), Mode::NotReady);
        QVERIFY(v->slideShow().running());
        tick(*v);
        QCOMPARE(m_host->browser->selectedRow(), 1);
    }

    // ---- from the main window -----------------------------------------------------------

    // "照片放映" and "幻灯片放映" open the viewer in show mode; stopping the show closes it and
    // the main list keeps the photo last shown selected. An empty album opens nothing.
    void fromMainWindow_data() {
        QTest::addColumn<QString>("entry");
        // "N10" is triggered by object name; "popup" triggers the PopupMenu2 entry with that
        // caption.
        QTest::newRow("照片放映") << "N10";
        QTest::newRow("幻灯片放映") << "popup";
    }

    void fromMainWindow() {
        QFETCH(QString, entry);
        // The host's library and window are dropped first. A program folder with Model.dll copied
        // from FOTARIX_BUILD_DIR is set as the program directory before the main window is built.
        m_host.reset();
        const QString program = path("program/");
        QDir().mkpath(program);
        QVERIFY(QFile::copy(qEnvironmentVariable("FOTARIX_BUILD_DIR") + "/Model.dll", program + "Model.dll"));
        ui::paths::setProgramDir(program);
        { TFrm_Main first; }   // creates the library
        {
            // Inside its own scope, so the connection is gone before the main window opens the
            // library. Three photos from one PNG go into album_id 2, which the test expects to be
            // "旅行".
            db::Connection conn;
            conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path("home/PicData.pmd"));
            conn.open();
            conn.execute("insert into Album(name,parent_id,remark) values('旅行',1,'');"
                         "insert into Album(name,parent_id,remark) values('空',1,'');"
                         "insert into parameter(parent_id,pvalue,domain_no,meaning) values(0,'False','每日一帖','')");
            const QString png = path("p.png");
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(png));
            db::Query q(&conn);
            q.setSql("select * from picture where 1<>1");
            q.open();
            for (const char* name : {"海边", "山顶", "湖畔"}) {
                q.append();
                q.setInteger("album_id", 2);
                q.setText("pic_name", QString::fromUtf8(name));
                q.setText("file_name", png);
                q.loadBlobFromFile("pic_content", png);
                q.post();
            }
        }
        TFrm_Main w;
        QVERIFY(!w.terminated());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // In the popup case, every action with the caption is triggered, since the loop does not
        // stop at the first.
        auto start = [&] {
            if (entry == u"N10") {
                w.findChild<QAction*>(QStringLiteral("N10"))->trigger();
            } else {
                for (QAction* a : w.findChild<QMenu*>(QStringLiteral("PopupMenu2"))->actions())
                    if (a->text() == QStringLiteral("幻灯片放映")) a->trigger();
            }
        };

        // An empty album: the notice, and no viewer.
        QTreeWidgetItem* empty = testsupport::findNode(w.tree(), QStringLiteral("空"));
        QVERIFY(empty);
        albums::selectTreeNode(w.tree(), empty);
        w.browser()->TreeChange(empty);
        ui::clearNoticeHistory();
        {
            // The watchdog records modal windows opened during start; for the empty album none may
            // appear. Only the notice is expected, and the main window stays visible.
            testsupport::ModalWatchdog watchdog;
            start();
            watchdog.stop();
            QVERIFY(watchdog.opened().isEmpty());
        }
        QVERIFY(!ui::noticeHistory().isEmpty());
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("相册【空】中现在还没有照片，无法进行编辑！"));
        QVERIFY(w.isVisible());

        QTreeWidgetItem* album = testsupport::findNode(w.tree(), QStringLiteral("旅行"));
        QVERIFY(album);
        albums::selectTreeNode(w.tree(), album);
        w.browser()->TreeChange(album);
        QCOMPARE(w.browser()->rowCount(), 3);

        QString mode;
        bool mainHidden = false;
        bool stillOpen = true;
        // The callback runs while the viewer is modal; the captured values are checked only after
        // start returns. It expects ViewMode "1", the main window hidden and the show on, then
        // waits for the real timer to reach row 1 and stops the show.
        testsupport::whenModal<viewer::TFrm_View>([&](viewer::TFrm_View* v) {
            mode = v->ViewMode;
            mainHidden = w.isHidden();
            QVERIFY(v->action(QStringLiteral("ActAuto"))->isChecked());
            // The real timer moves to the second photo.
            QTRY_COMPARE_WITH_TIMEOUT(w.browser()->selectedRow(), 1, 10000);
            v->action(QStringLiteral("ActAuto"))->trigger();
            stillOpen = v->isVisible();
        });
        start();
        // Stopping closed the viewer, the main window is back and row 1 is still selected in its
        // list.
        QCOMPARE(mode, QStringLiteral("1"));
        QVERIFY(mainHidden);
        QVERIFY(!stillOpen);
        QVERIFY(w.isVisible());
        QCOMPARE(w.browser()->selectedRow(), 1);
    }
};

int main(int argc, char** argv) {
    // Called before QApplication exists. Its result is kept in a local that lives until qExec
    // returns.
    const auto env = testsupport::prepareMediaEnvironment();
    QApplication app(argc, argv);
    TestSlideShow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_slideshow.moc"
