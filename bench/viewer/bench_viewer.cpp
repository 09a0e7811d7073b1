// Time from a key to the next photo shown in the viewer, window 1920 x 1080, over an album of
// 24 MP camera-sized JPEGs (6000 x 4000) in a real library file.
//
//   QT_QPA_PLATFORM=offscreen bench_viewer [work-dir]
//
// Baseline: libjpeg-turbo (tjDecompress2) decoding the same file at the DCT scale the viewer
// shows it at. Cases:
//   1. stepping on (Down) after a rest of one second: the photo was decoded ahead;
//   2. a jump to a photo that was not decoded ahead;
//   3. Down held: steps one after another with no rest (the key's auto-repeat), counting what
//      the cache holds afterwards (it must not grow beyond the three wanted pictures).
// Each step is timed from the command to the end of its handler: the new picture is decoded,
// placed and zoomed, and the transition has been started but not drawn.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/PhotoBrowser.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageView.h"
#include "store/PhotoLibrary.h"
#include "support/BenchClock.h"
#include "support/PhotoPictures.h"
#include "support/TestLibrary.h"
#include "support/TurboJpeg.h"
#include "viewer/DecodeAhead.h"
#include "viewer/TFrm_View.h"
#include "viewer/ViewerContext.h"

namespace {

using bench::median;
using bench::msOf;

constexpr int kPhotos = 8;
constexpr int kDistinct = 4;

// Lets the event loop run for `ms` (the viewer names its neighbours from there).
void rest(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    image::installCodecs();
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(dir + "/tmp");
    qputenv("TMPDIR", QFile::encodeName(dir + "/tmp"));

    std::printf("bench_viewer: making %d photos of 6000x4000 (%d distinct)...\n", kPhotos, kDistinct);
    std::vector<QString> sources;
    for (int i = 0; i < kDistinct; ++i) {
        sources.push_back(dir + QStringLiteral("/src%1.jpg").arg(i));
        image::saveImage(bench::texturedPhoto(6000, 4000, i * 7), sources.back());
    }
    std::printf("  one file: %.1f MB\n", double(QFile(sources[0]).size()) / 1e6);

    const QString libPath = dir + "/lib.pmd";
    QFile::remove(libPath);
    if (!testsupport::makeEmptyLibrary(libPath)) return 1;
    store::PhotoLibrary lib;
    lib.AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + libPath);
    lib.AdoConn().open();
    lib.ExecuteSql("insert into Album(id,name,parent_id,remark) values(1,'数码相册',0,'');"
                   "insert into Album(id,name,parent_id,remark) values(2,'旅行',1,'')");
    {
        db::Query add(&lib.AdoConn());
        add.setSql("select * from picture where 1<>1");
        add.open();
        for (int i = 0; i < kPhotos; ++i) {
            add.append();
            add.setInteger("album_id", 2);
            add.setText("pic_name", QStringLiteral("IMG_%1").arg(1000 + i));
            add.setText("file_name", QStringLiteral("IMG_%1.JPG").arg(1000 + i));
            add.loadBlobFromFile("pic_content", sources[size_t(i % kDistinct)]);
            add.post();
        }
    }
    lib.ReloadAlbums();

    QWidget window;
    auto* tree = new QTreeWidget(&window);
    auto* listHost = new QWidget(&window);
    auto* previewHost = new QWidget(&window);
    auto* infoHost = new QWidget(&window);
    auto* status = new QStatusBar(&window);
    TTreeMaker maker(&window);
    maker.setTreeView(tree);
    maker.setDataSet(&lib.ADOQuery1());
    maker.setCaptionField("name");
    maker.setSonIDField("id");
    maker.setParentIDField("parent_id");
    maker.BuildTree("0");
    photos::PhotoBrowser browser({&lib, &maker, tree, listHost, previewHost, infoHost, status});
    QTreeWidgetItem* album = tree->findItems("旅行", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    albums::selectTreeNode(tree, album);
    browser.TreeChange(album);
    for (int row = 0; row < browser.rowCount(); ++row) browser.ensureTempFile(row);
    browser.selectRow(0);

    viewer::TFrm_View view({&lib, &browser, tree, &window, {}});
    view.setWindowState(Qt::WindowNoState);
    view.show();
    view.resize(1920, 1080);
    QApplication::processEvents();
    const QSize area = view.ImageEn1()->maximumViewportSize();
    std::printf("  photo area %dx%d\n\n", area.width(), area.height());
    view.openSelectedPhoto();
    view.UpdateCaptionAndStatus();
    QAction* next = view.action("ActNext");

    // The baseline: the smallest DCT scale that covers the shown width (fitted to the width).
    int eighths = 1;
    while (eighths < 8 && (6000 * eighths + 7) / 8 < area.width()) ++eighths;
    // Other work on the machine moves both figures alike: each case is timed right after a
    // baseline decode of the file it shows, and the ratio taken step by step.
    auto baseline = [&](int row) { return msOf([&] { bench::turboDecodeFile(browser.rowTempFile(row), eighths); }); };
    std::vector<double> bases, ratios;
    auto report = [&](const char* what, const char* goal, const std::vector<double>& times) {
        std::printf("%-28s %7.1f ms  libjpeg-turbo %d/8 %7.1f ms  ratio %.3f %s\n", what, median(times), eighths,
                    median(bases), median(ratios), goal);
    };

    // 1. Stepping on after a rest.
    std::vector<double> stepped;
    const int hitsBefore = view.decodeAhead().hits();
    for (int i = 0; i < kPhotos - 2; ++i) {
        rest(1000);
        const double base = baseline(browser.selectedRow() + 1);
        stepped.push_back(msOf([&] { next->trigger(); }));
        bases.push_back(base);
        ratios.push_back(stepped.back() / base);
    }
    report("1. Down after a 1 s rest:", "(goal <= 0.1)", stepped);
    std::printf("   %d of %zu steps took their picture from the pictures decoded ahead\n",
                view.decodeAhead().hits() - hitsBefore, stepped.size());

    // 2. Jumps to photos not decoded ahead (four rows away).
    std::vector<double> jumps;
    bases.clear();
    ratios.clear();
    for (int i = 0; i < 6; ++i) {
        rest(1000);
        const int target = (browser.selectedRow() + 4) % browser.rowCount();
        const double base = baseline(target);
        jumps.push_back(msOf([&] {
            browser.selectRow(target);
            view.LoadCurrentPhoto();
            view.UpdateCaptionAndStatus();
        }));
        bases.push_back(base);
        ratios.push_back(jumps.back() / base);
    }
    report("2. jump, not decoded ahead:", "(goal <= 1.3)", jumps);

    // 3. Down held: 24 steps one after another, the events of each served before the next (the
    // key's auto-repeat gives no rest); the baseline is timed afterwards.
    rest(1000);
    std::vector<double> held;
    bases.clear();
    ratios.clear();
    int mostHeld = 0;
    for (int i = 0; i < 24; ++i) {
        if (browser.selectedRow() == browser.rowCount() - 1) {
            browser.selectRow(0);
            view.LoadCurrentPhoto();
        }
        held.push_back(msOf([&] { next->trigger(); }));
        QApplication::processEvents();
        mostHeld = std::max(mostHeld, view.decodeAhead().held());
    }
    for (int row = 0; row < 6; ++row) bases.push_back(baseline(row));
    ratios.push_back(median(held) / median(bases));
    report("3. Down held, per step:", "", held);
    std::printf("   pictures held ahead at most: %d (three are wanted at a time)\n", mostHeld);
    return 0;
}
