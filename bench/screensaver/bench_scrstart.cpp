// The screen saver's start: from starting FotarixScr.scr with "/S" to its first picture on
// the screen (the trace line it writes once the picture is painted into its window), on a
// library holding one 12 MP JPEG, against decoding that JPEG's bytes at the screen's size in
// this process. Prints medians and their ratio.
//
//   build/bench/screensaver/bench_scrstart [rounds]   (offscreen unless a display is set;
//   under xvfb-run -s "-screen 0 1920x1080x24" with QT_QPA_PLATFORM=xcb for a full-HD screen)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/db/ConnectionString.h"
#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "show/ScreenSaverLibrary.h"
#include "store/PhotoLibrary.h"

namespace {

// Builds a 4000 x 3000 (12 MP) picture from slow gradients plus per-pixel noise drawn from a
// generator with a fixed seed, so every run saves the same JPEG and the noise gives the encoder
// fine detail to keep.
QImage photo12mp() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 rng(1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // n runs from 0 to 23 and is added to each channel before the & 255 wrap; for example,
            // at x = 3999 red is 249 + n, so n = 23 gives 272 & 255 = 16.
            const int n = int(rng() % 24);
            line[x] = qRgb((x / 16 + n) & 255, (y / 12 + n) & 255, ((x + y) / 28 + n) & 255);
        }
    }
    return image;
}

// Takes a copy, so sorting leaves the caller's vector alone, and returns the upper middle of an
// even count; rounds is at least 1, so both vectors passed here hold a value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    // With neither a display nor a platform chosen, the offscreen platform lets the benchmark run
    // headless, and the screen size below then comes from that platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    image::installCodecs();
    // Defaults to 7 rounds; a count below 1, or text that atoi reads as 0, becomes 1.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    // The build folder is taken as two levels above this executable, where FotarixScr.scr and
    // Model.dll are looked for.
    const QString build = QDir(QCoreApplication::applicationDirPath() + "/../..").absolutePath();

    QTemporaryDir dir;
    const QString jpeg = dir.filePath("photo.jpg");
    photo12mp().save(jpeg, "JPEG", 90);
    const QString folder = dir.filePath("system");
    // The program and PicData.pmd, a copy of Model.dll, are placed side by side in one "system"
    // folder.
    QDir().mkpath(folder);
    const QString program = folder + "/FotarixScr.scr";
    const QString library = folder + "/PicData.pmd";
    if (!QFile::copy(build + "/FotarixScr.scr", program) || !QFile::copy(build + "/Model.dll", library)) {
        std::fprintf(stderr, "FotarixScr.scr or Model.dll missing in %s\n", qPrintable(build));
        return 1;
    }
    // Adds owner write permission so the copied library can be opened with the read-write
    // connection below.
    QFile::setPermissions(library, QFile::permissions(library) | QFileDevice::WriteOwner);
    {
        store::PhotoLibrary scr;
        scr.AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + library);
        scr.AdoConn().open();
        show::ensureScrFiles(scr);
        QList<show::PictureEntry> entries{{"photo", "", jpeg, "0", jpeg, show::PictureOrigin::Folder}};
        show::rewritePictures(scr, entries, nullptr);
        scr.WriteParameter(show::kIntervalKey, "60");
    }

    const QSize screen = QGuiApplication::primaryScreen()->size();
    QFile f(jpeg);
    // The JPEG is read into memory once, so the decode rounds time decoding alone and not the
    // disk.
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    std::vector<double> decode, start;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        // Decodes to at most the screen's size with no metadata; if any round fails, the program
        // exits with 1.
        const image::LoadResult r = image::loadImageData(bytes, jpeg, {.maxSize = screen, .readMetadata = false});
        decode.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok()) return 1;
    }
    const QString trace = dir.filePath("trace.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The screen saver is told where to write its trace line, and that file's appearance marks the
    // first picture.
    env.insert("FOTARIX_SCR_TRACE", trace);
    for (int i = 0; i < rounds; ++i) {
        // Removing the trace before each round means its existence can only come from this round's
        // process.
        QFile::remove(trace);
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        process.start(program, {"/S"});
        while (!QFile::exists(trace) && t.elapsed() < 20000) QThread::usleep(200);
        // Polling every 200 µs, the loop gives up after 20 s, so a start that never paints shows
        // as about 20000 ms instead of hanging.
        start.push_back(t.nsecsElapsed() / 1e6);
        // Kills and waits, so the next round starts with no instance still running.
        process.kill();
        process.waitForFinished();
    }
    const double d = median(decode), s = median(start);
    std::printf("screen %dx%d, 12 MP JPEG of %lld KB, %d rounds (medians)\n", screen.width(), screen.height(),
                static_cast<long long>(bytes.size() / 1024), rounds);
    std::printf("  decode at screen size (baseline)     %8.1f ms\n", d);
    // The ratio is start over decode; for example, 150 ms decoding and 210 ms to the first picture
    // gives 1.40, within the 1.5 goal.
    std::printf("  FotarixScr.scr /S to first picture   %8.1f ms   ratio %.2f  (goal <= 1.5)\n", s, s / d);
    return 0;
}
