// Timings of the image engine's display decode and thumbnails.
//
//   bench_image [work-dir]
//
// 1. A 6000 x 4000 JPEG shown in 1000 x 700: decodeForDisplay against libjpeg-turbo's own
//    scaled decode (tjDecompress2 at the same DCT scale), and against a full decode + scale.
// 2. Thumbnails (160 x 120) of 500 photos of 4000 x 3000, half with an EXIF thumbnail:
//    makeThumbnails on every core against decoding every photo at full size on one core.
// Photos are hard links to a few distinct files, so the decoders' work is real while the
// disk holds only those few.

#include <exiv2/exiv2.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "platform/image/Thumbnails.h"
#include "support/PhotoPictures.h"
#include "support/TurboJpeg.h"

namespace {

// Builds a 160x120 JPEG of the photo in a side file, reads its bytes back and deletes the side
// file, then embeds those bytes with Exiv2 as the EXIF thumbnail of the file at path;
// writeMetadata rewrites that file on disk, and without it the photo would keep no thumbnail.
void addExifThumbnail(const QString& path, const QImage& photo) {
    const QString thumbFile = path + ".thumb.jpg";
    image::saveImage(photo.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation), thumbFile);
    QFile f(thumbFile);
    f.open(QIODevice::ReadOnly);
    const QByteArray jpeg = f.readAll();
    f.remove();
    auto img = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    img->readMetadata();
    img->exifData()["Exif.Image.Make"] = "FotoCam";
    Exiv2::ExifThumb(img->exifData()).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                                       long(jpeg.size()));
    img->writeMetadata();
}

// Runs work the given number of times and returns the middle of the sorted times: for 9 runs that
// is index 4, the fifth fastest; for 3 runs, index 1.
template <typename F>
double medianMs(int runs, F&& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    image::installCodecs();
    QTemporaryDir temp;
    // A work dir from the command line is used as given and created if absent; otherwise the
    // photos go in the temporary folder, which is removed with temp at exit.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(dir);
    std::printf("bench_image: %d threads in the pool\n\n", QThreadPool::globalInstance()->maxThreadCount());

    // --- 1. display decode -------------------------------------------------------------
    const QString big = dir + "/big.jpg";
    image::saveImage(bench::texturedPhoto(6000, 4000, 1), big);
    std::printf("6000x4000 JPEG: %.1f MB\n", double(QFile(big).size()) / 1e6);
    const QSize display(1000, 700);
    QSize shownSize;
    // The lambda stores the decoded size so the result is used; the full-decode lambda below
    // writes the same variable, so the size printed for this row is whatever ran last.
    const double ours = medianMs(9, [&] { shownSize = image::decodeForDisplay(big, display).document.image.size(); });
    QSize turboSize;
    const double turbo = medianMs(9, [&] { turboSize = bench::turboDecodeFile(big, 2); });
    const image::LoadOptions fullSize{.readMetadata = false};
    const double full = medianMs(3, [&] {
        const QImage img = image::loadImage(big, fullSize).document.image;
        shownSize = img.scaled(display, Qt::KeepAspectRatio, Qt::SmoothTransformation).size();
    });
    std::printf("  decodeForDisplay -> %dx%d           %8.1f ms\n", shownSize.width(), shownSize.height(), ours);
    std::printf("  tjDecompress2 1/4 -> %dx%d (no scaling) %6.1f ms   ours/turbo = %.2f\n", turboSize.width(),
                turboSize.height(), turbo, ours / turbo);
    std::printf("  full decode + smooth scale          %8.1f ms   full/ours  = %.1f\n\n", full, full / ours);

    // --- 2. thumbnails -----------------------------------------------------------------
    constexpr int kPhotos = 500;
    constexpr int kDistinct = 8;
    QStringList bases;
    for (int i = 0; i < kDistinct; ++i) {
        const QString base = QStringLiteral("%1/base-%2.jpg").arg(dir).arg(i);
        const QImage photo = bench::texturedPhoto(4000, 3000, i + 2);
        image::saveImage(photo, base);
        // Even indices get a thumbnail, 4 of the 8 bases; photo i links to base i % 8, which is
        // even exactly when i is even, so 250 of the 500 photos carry one.
        if (i % 2 == 0)
            addExifThumbnail(base, photo);
        bases << base;
    }
    QStringList photos;
    for (int i = 0; i < kPhotos; ++i) {
        // The index is padded to three digits, so photo 7 becomes photo-007.jpg.
        const QString name = QStringLiteral("%1/photo-%2.jpg").arg(dir).arg(i, 3, 10, QLatin1Char('0'));
        // Removed first because link fails when the name already exists, as after an earlier run
        // in the same work dir.
        QFile::remove(name);
        // When the hard link fails, a full copy is made instead, so the photo still exists but
        // takes its own disk space.
        if (::link(QFile::encodeName(bases[i % kDistinct]).constData(), QFile::encodeName(name).constData()) != 0)
            QFile::copy(bases[i % kDistinct], name);
        photos << name;
    }
    std::printf("500 photos of 4000x3000 (%.1f MB each on average), half with an EXIF thumbnail\n",
                double(QFile(bases[0]).size() + QFile(bases[1]).size()) / 2e6);
    const QSize box(160, 120);

    int fromExif = 0, failed = 0;
    QElapsedTimer t;
    t.start();
    // Without a pool argument the global pool is used, whose thread count is printed at the start;
    // results are read only after waitForFinished.
    QFuture<image::Thumbnail> future = image::makeThumbnails(photos, box);
    future.waitForFinished();
    const double allCores = double(t.nsecsElapsed()) / 1e6;
    for (const image::Thumbnail& th : future.results()) {
        // Counts come from the all-cores run only; the one-core run below is timed but its results
        // are not inspected.
        fromExif += th.fromExif ? 1 : 0;
        failed += th.ok() ? 0 : 1;
    }

    // A separate pool capped at one thread runs the same work, giving the one-core time for
    // comparison.
    QThreadPool one;
    one.setMaxThreadCount(1);
    t.restart();
    image::makeThumbnails(photos, box, &one).waitForFinished();
    const double oneCore = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    // Counts scaled images that are not null, so a photo that failed to decode shows as a
    // shortfall from 500.
    int decodedFull = 0;
    for (const QString& p : photos) {
        const QImage img = image::loadImage(p, fullSize).document.image;
        decodedFull += img.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation).isNull() ? 0 : 1;
    }
    const double fullDecode = double(t.nsecsElapsed()) / 1e6;

    std::printf("  makeThumbnails, all cores           %8.0f ms  (%d from EXIF, %d failed)\n", allCores, fromExif, failed);
    std::printf("  makeThumbnails, one core            %8.0f ms\n", oneCore);
    // The ratio sets one-core full decoding against makeThumbnails on all cores, not against its
    // one-core run.
    std::printf("  full-size decode + scale, one core  %8.0f ms   full/ours = %.1f  (%d decoded)\n", fullDecode,
                fullDecode / allCores, decodedFull);
    // Files are removed one by one because a work dir given on the command line is not the
    // temporary folder and is not removed with it.
    for (const QString& p : photos)
        QFile::remove(p);
    for (const QString& b : bases)
        QFile::remove(b);
    QFile::remove(big);
    return 0;
}
