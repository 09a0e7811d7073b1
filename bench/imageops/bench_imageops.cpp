// Timings of the image operations.
//
//   QT_QPA_PLATFORM=offscreen bench_imageops [repetitions]
//
// 1. Resampling 6000 x 4000 -> 3000 x 2000 with Lanczos3 and Bicubic against GraphicsMagick++'s
//    resize with its Lanczos and Catrom filters, on the same pixels held by each side.
// 2. A 45 degree rotation of the 6000 x 4000 picture against GraphicsMagick++'s rotate.
// 3. Transitions at 1920 x 1080 into an offscreen image: frames painted in 500 ms per effect,
//    frames per second, the longest gap between two frames, and the longest frame in CPU
//    time of the painting thread (the gap less what other programs took).
// Our side and GraphicsMagick's run interleaved, the same number of times; medians reported.
// Both sides use the machine's cores: GraphicsMagick's OpenMP threads are set to the count
// Qt's thread pool uses.

#include <Magick++.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/image/ImageProcessing.h"
#include "platform/image/Resample.h"
#include "platform/image/Transition.h"
#include "support/BenchClock.h"
#include "support/PhotoPictures.h"

namespace {

using bench::median;
using bench::msOf;

// CPU time of the calling thread: a frame's own work, without time lost to other programs.
qint64 threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Runs `ours` and `theirs` alternately and prints both medians and their ratio.
template <typename A, typename B>
void compare(const char* what, int repetitions, A&& ours, B&& theirs) {
    std::vector<double> a, b;
    for (int i = 0; i < repetitions; ++i) {
        a.push_back(ours());
        b.push_back(theirs());
    }
    std::printf("%-34s ours %8.1f ms   GraphicsMagick %8.1f ms   ratio %.2f\n", what, median(a),
                median(b), median(a) / median(b));
    std::fflush(stdout);
}

void transitions() {
    const QSize size(1920, 1080);
    const QImage from = bench::texturedPhoto(size.width(), size.height(), 1);
    const QImage to = bench::texturedPhoto(size.width(), size.height(), 5);
    QImage target(size, QImage::Format_RGB32);
    std::printf("\nTransitions at 1920 x 1080, 500 ms each (offscreen image target)\n");
    std::printf("effect  frames    fps   longest gap ms   99%% of gaps within ms   "
                "longest frame CPU ms   set-up ms\n");
    double worstFps = 1e9, worstGap = 0, worstCpu = 0;
    for (int effect = 1; effect <= image::Transition::kEffectCount; ++effect) {
        QElapsedTimer setup;
        setup.start();
        const image::Transition tr(effect, from, to);
        const double setupMs = setup.nsecsElapsed() / 1e6;
        QPainter painter(&target);
        QElapsedTimer clock;
        clock.start();
        int frames = 0;
        qint64 last = 0, longest = 0, longestCpu = 0;
        std::vector<double> gaps;
        for (;;) {
            const qint64 now = clock.nsecsElapsed();
            const double t = std::min(1.0, now / 500e6);
            const qint64 cpu = threadCpuNs();
            tr.paint(painter, target.rect(), t);
            longestCpu = std::max(longestCpu, threadCpuNs() - cpu);
            ++frames;
            const qint64 done = clock.nsecsElapsed();
            longest = std::max(longest, done - last);
            gaps.push_back((done - last) / 1e6);
            last = done;
            if (t >= 1.0)
                break;
        }
        painter.end();
        const double fps = frames / (last / 1e9);
        worstFps = std::min(worstFps, fps);
        worstGap = std::max(worstGap, longest / 1e6);
        worstCpu = std::max(worstCpu, longestCpu / 1e6);
        std::sort(gaps.begin(), gaps.end());
        const double p99 = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
        std::printf("%6d  %6d  %6.1f   %14.1f   %21.1f   %20.1f   %9.1f\n", effect, frames, fps,
                    longest / 1e6, p99, longestCpu / 1e6, setupMs);
        std::fflush(stdout);
    }
    std::printf("slowest effect %.1f fps, longest gap %.1f ms, longest frame CPU %.1f ms\n",
                worstFps, worstGap, worstCpu);
    // The viewer dissolves every photo change: later dissolves of the same size reuse the map.
    QElapsedTimer again;
    again.start();
    const image::Transition next(image::Transition::kRandomPoints, to, from);
    std::printf("set-up of the next random-points dissolve at this size: %.1f ms\n",
                again.nsecsElapsed() / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Magick::InitializeMagick(argv[0]);
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, threads);
    std::printf("cores used: ours %d (Qt thread pool), GraphicsMagick %d (OpenMP threads)\n",
                threads, threads);

    const QImage photo = bench::texturedPhoto(6000, 4000, 3);
    // GraphicsMagick holds the same pixels; RGB32 is B, G, R, A in memory.
    const Magick::Image gm(6000, 4000, "BGRA", Magick::CharPixel, photo.constBits());
    const QSize small(3000, 2000);

    // Each GraphicsMagick run works on its own copy made before the clock starts.
    const auto gmTimed = [&](auto&& op) {
        Magick::Image copy = gm;
        copy.modifyImage();
        return msOf([&] { op(copy); });
    };
    std::printf("\nResampling 6000 x 4000 -> 3000 x 2000, rotation by 45 degrees; %d runs each\n",
                repetitions);
    compare("Lanczos3 / Lanczos", repetitions,
            [&] { return msOf([&] { image::resampled(photo, small, image::ResampleFilter::Lanczos3); }); },
            [&] {
                return gmTimed([&](Magick::Image& i) {
                    i.resize(Magick::Geometry(3000, 2000), Magick::LanczosFilter, 1.0);
                });
            });
    compare("Bicubic / Catrom", repetitions,
            [&] { return msOf([&] { image::resampled(photo, small, image::ResampleFilter::Bicubic); }); },
            [&] {
                return gmTimed([&](Magick::Image& i) {
                    i.resize(Magick::Geometry(3000, 2000), Magick::CatromFilter, 1.0);
                });
            });
    compare("rotate 45 degrees", repetitions,
            [&] { return msOf([&] { image::rotated(photo, 45.0, Qt::white); }); },
            [&] {
                return gmTimed([&](Magick::Image& i) {
                    i.backgroundColor(Magick::Color("white"));
                    i.rotate(45.0);
                });
            });

    transitions();
    return 0;
}
