// Frame pacing of the slide show during its transitions, photo area 1920 x 1080, over an
// album of camera-sized JPEGs (4000 x 3000) in a real library file.
//
//   QT_QPA_PLATFORM=offscreen bench_slideshow [work-dir]
//
// The show runs as a person starts it ("幻灯放映", interval 2 s, 500 ms transitions), first
// with effect 25, then with random effects. Every paint of the transition layer is stamped;
// per pass it reports the frames per second inside transitions (goal >= 55), the longest gap
// between two frames of one transition, and the time from the timer's tick to the first frame
// of the new photo's transition (the photo's decode, placing and the first frame).

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "support/TestLibrary.h"
#include "viewer/SlideShow.h"
#include "viewer/TFrm_View.h"
#include "viewer/TransitionOverlay.h"
#include "viewer/ViewerContext.h"

namespace {

// kPhotos is the album's size; each pass waits for at least kTicks timer ticks, and each tick
// starts one transition.
constexpr int kPhotos = 6;
constexpr int kTicks = 6;

// Fills the image from the seed alone, with no random generator: gradients, a sine and cosine
// ripple, and a checker of 400 x 300 blocks alternating blue near 180 and 60.
QImage photoLike(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The ripple spans about ±18 and the modulo term 0 to 16, so texture lies roughly
            // between -18 and 34.
            const int texture = int(18 * std::sin(x * 0.05 + seed) * std::cos(y * 0.07)) + ((x * 131 + y * 71 + seed) % 17);
            line[x] = qRgb(std::clamp(90 + 120 * x / width + texture, 0, 255),
                           std::clamp(70 + 100 * y / height + texture, 0, 255),
                           std::clamp(((x / 400 + y / 300 + seed) % 2 ? 180 : 60) + texture, 0, 255));
        }
    }
    return image;
}

// Returns 0 for an empty vector, which happens when no transition in a pass had two frames to
// time.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Stamps the paints of the transition layer while a transition runs, and each tick.
class Stamps final : public QObject {
public:
    // Each tick appends its time and opens a new, empty frame list, so m_frames[i] always pairs
    // with m_ticks[i]; the clock runs from construction and is never restarted.
    Stamps(viewer::TransitionOverlay* overlay, QTimer* timer) : m_overlay(overlay) {
        m_clock.start();
        overlay->installEventFilter(this);
        connect(timer, &QTimer::timeout, this, [this] { m_ticks.push_back(now()); m_frames.emplace_back(); });
    }
    // Paints count only while the overlay reports a running transition and after the first tick;
    // returning false lets every paint go through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_overlay->running() && !m_frames.empty())
            m_frames.back().push_back(now());
        return false;
    }
    int ticks() const { return int(m_ticks.size()); }
    // Drops the ticks and frames from the settling steps while keeping the clock, so later stamps
    // stay comparable.
    void clear() {
        m_ticks.clear();
        m_frames.clear();
    }
    // fps counts intervals, not paints, over each transition's span; for example, 31 paints spread
    // over 500 ms give 30 frames, or 60 fps.
    void report(const char* what) const {
        int frames = 0;
        double inside = 0, longestGap = 0;
        std::vector<double> firstFrame;
        for (size_t i = 0; i < m_frames.size(); ++i) {
            const auto& f = m_frames[i];
            // A transition with fewer than two paints has no span, so it is printed but left out
            // of every total.
            if (f.size() < 2) {
                std::printf("    transition %zu: %zu frames\n", i + 1, f.size());
                continue;
            }
            frames += int(f.size()) - 1;
            inside += f.back() - f.front();
            for (size_t k = 1; k < f.size(); ++k) longestGap = std::max(longestGap, f[k] - f[k - 1]);
            // The delay from the tick to the transition's first paint covers the new photo's
            // decode, placing and first frame.
            firstFrame.push_back(f.front() - m_ticks[i]);
            std::vector<double> gaps;
            for (size_t k = 1; k < f.size(); ++k) gaps.push_back(f[k] - f[k - 1]);
            std::printf("    transition %zu: %zu frames over %.0f ms, gaps median %.1f ms, longest %.1f ms, "
                        "%d over 25 ms\n", i + 1, f.size(), f.back() - f.front(), median(gaps),
                        *std::max_element(gaps.begin(), gaps.end()),
                        int(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 25; })));
        }
        std::printf("%-22s %3zu transitions, %4d frames: %5.1f fps (goal >= 55), longest gap %5.1f ms, "
                    "tick to first frame %6.1f ms (median)\n",
                    what, m_frames.size(), frames, inside > 0 ? frames * 1000.0 / inside : 0.0, longestGap,
                    median(firstFrame));
    }

private:
    double now() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    viewer::TransitionOverlay* m_overlay;
    QElapsedTimer m_clock;
    std::vector<double> m_ticks;
    std::vector<std::vector<double>> m_frames;
};

// Processes events for ms milliseconds, blocking up to 20 ms at a time while none arrive, so the
// wait does not spin.
void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    image::installCodecs();
    QTemporaryDir temp;
    // A work folder given on the command line is kept; otherwise the temporary folder is removed
    // at exit.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(dir + "/tmp");
    qputenv("TMPDIR", QFile::encodeName(dir + "/tmp"));

    std::printf("bench_slideshow: making %d photos of 4000x3000...\n", kPhotos);
    const QString libPath = dir + "/lib.pmd";
    // Removing any old library lets each run start from an empty one.
    QFile::remove(libPath);
    if (!testsupport::makeEmptyLibrary(libPath)) return 1;
    store::PhotoLibrary lib;
    lib.AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + libPath);
    lib.AdoConn().open();
    lib.ExecuteSql("insert into Album(id,name,parent_id,remark) values(1,'数码相册',0,'');"
                   "insert into Album(id,name,parent_id,remark) values(2,'旅行',1,'')");
    {
        db::Query add(&lib.AdoConn());
        // The condition matches no row, so the query opens empty with picture's columns, ready for
        // append and post.
        add.setSql("select * from picture where 1<>1");
        add.open();
        for (int i = 0; i < kPhotos; ++i) {
            const QString source = dir + QStringLiteral("/src%1.jpg").arg(i);
            // Seeds 0, 7, 14 and so on make each photo differ; each is saved as a file and its
            // bytes stored in pic_content.
            image::saveImage(photoLike(4000, 3000, i * 7), source);
            add.append();
            add.setInteger("album_id", 2);
            add.setText("pic_name", QStringLiteral("IMG_%1").arg(1000 + i));
            add.setText("file_name", QStringLiteral("IMG_%1.JPG").arg(1000 + i));
            add.loadBlobFromFile("pic_content", source);
            add.post();
        }
    }
    lib.ReloadAlbums();
    // Sets the 2 s interval the header names.
    lib.WriteParameter("切换时间", "2");

    // A bare window holds the tree, host widgets and status bar that PhotoBrowser and TFrm_View
    // take.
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
    // Builds the tree from parent id "0", so album 2 appears under album 1 and the recursive
    // search below finds it.
    maker.BuildTree("0");
    photos::PhotoBrowser browser({&lib, &maker, tree, listHost, previewHost, infoHost, status});
    QTreeWidgetItem* album = tree->findItems("旅行", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    albums::selectTreeNode(tree, album);
    browser.TreeChange(album);
    browser.selectRow(0);

    viewer::TFrm_View view({&lib, &browser, tree, &window, {}});
    view.show();
    view.openSelectedPhoto();
    view.UpdateCaptionAndStatus();
    // Attached after the first photo is open and before the show starts, so the first tick it
    // records belongs to a timed pass.
    Stamps stamps(view.findChild<viewer::TransitionOverlay*>(), view.slideShow().Timer1());

    // The first pass sets the random parameter to "False" and runs effect 25; the second uses
    // random effects.
    for (const char* random : {"False", "True"}) {
        lib.WriteParameter("随机使用切换效果", random);
        // ActAuto starts the show here, and triggering it again after the wait stops it.
        view.action("ActAuto")->trigger();
        // The show keeps the window's state; the area is made 1920 x 1080 whatever the screen.
        view.setWindowState(Qt::WindowNoState);
        // Each step at the new size brings the zoom and with it the scroll bars along, which
        // size the area again.
        for (int fit = 0; fit < 3; ++fit) {
            // Window size is the wanted area plus the frame around the viewport; for example, a
            // window 1000 wide with an 980-wide viewport becomes 1940 wide.
            view.resize(1920 + view.width() - view.ImageEn1()->viewport()->width(),
                        1080 + view.height() - view.ImageEn1()->viewport()->height());
            QApplication::processEvents();
            view.action("ActNextPic")->trigger();
            // 700 ms leaves each 500 ms transition room to finish before the next step.
            runFor(700);
        }
        const QSize area = view.ImageEn1()->viewport()->size();
        stamps.clear();
        // Waits for kTicks ticks and also for the last transition to end, so its frames are
        // complete before the report.
        while (stamps.ticks() < kTicks || view.transitionRunning())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        view.action("ActAuto")->trigger();
        char what[64];
        // The first letter of the parameter tells the two passes apart in the printed label.
        std::snprintf(what, sizeof what, "%s (%dx%d):", random[0] == 'T' ? "random effects" : "effect 25",
                      area.width(), area.height());
        stamps.report(what);
    }
    return 0;
}
