// Timings of the photo browser on libraries it builds itself, each against a baseline taken
// in the same run.
//
//   bench_browse [work-dir] [--quick]
//
// 1. List mode, an album of 10,000 photos: TreeChange until the list is filled (no photo
//    bytes are read for that), and until the first row's preview is done.
// 2. Preview of a 6000 x 4000 camera JPEG in a 1000 x 700 preview: from ListView1Click to
//    the image painted, against libjpeg-turbo decoding the same bytes at the same DCT scale;
//    the two take turns and swap order every run.
// 3. Thumbnail mode, an album of 500 photos of 4000 x 3000, half with an embedded EXIF
//    thumbnail: until the first screen of thumbnails is painted and until all are made,
//    against decoding every photo at full size on one core, measured right before each run.
//    Runs with both cores and with one worker; the one-worker run prints the one-core against
//    one-core ratio. The thumbnail cache is emptied before each run, so every run makes the
//    thumbnails. The longest pause of the UI thread during the load is reported too.
//
// Run it with QT_QPA_PLATFORM=offscreen (or on a display). The work dir holds the library
// and the temporary files (TMPDIR is pointed there); it is removed at the end.

#include <exiv2/exiv2.hpp>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/BlobFiles.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoListView.h"
#include "photos/PreviewDecode.h"
#include "photos/ThumbnailCache.h"
#include "photos/ThumbnailLoader.h"
#include "photos/ThumbnailModel.h"
#include "photos/ThumbnailView.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/image/ImageView.h"
#include "platform/image/Thumbnails.h"
#include "store/PhotoLibrary.h"
#include "support/BenchClock.h"
#include "support/PhotoPictures.h"
#include "support/TurboJpeg.h"
#include "ui/Utils.h"

namespace {

using bench::cpuMs;
using bench::encodeJpeg;
using bench::loadAverage;
using bench::median;

// Converts the timer's nanoseconds to milliseconds and keeps the fraction, so sub-millisecond
// steps still show in the medians.
double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Camera data as a camera writes it, with an embedded thumbnail when asked.
QByteArray withCameraData(const QByteArray& jpeg, const QImage& photo, bool thumbnail) {
    // Exiv2 opens the JPEG from memory, and the metadata is written back into that same in-memory
    // stream, not into `jpeg`. The bytes returned are read from that stream afterwards.
    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                          static_cast<long>(jpeg.size()));
    file->readMetadata();
    Exiv2::ExifData& exif = file->exifData();
    exif["Exif.Image.Make"] = "BenchCam";
    exif["Exif.Image.Model"] = "BC-24";
    exif["Exif.Photo.DateTimeOriginal"] = "2024:06:01 12:00:00";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 320);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(8, 1);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    exif["Exif.Photo.Flash"] = uint16_t(16);
    if (thumbnail) {
        // The embedded thumbnail is the photo scaled into 160 x 120 with its aspect kept. It is
        // converted to RGB32 before it is encoded.
        const QImage small = photo.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
        const QByteArray thumb = encodeJpeg(small, 85, bench::Chroma::Quarter);
        Exiv2::ExifThumb(exif).setJpegThumbnail(
            reinterpret_cast<const Exiv2::byte*>(thumb.constData()), static_cast<long>(thumb.size()));
    }
    // Rewrites the whole image into the I/O object with the EXIF block and any thumbnail added.
    // The seek back to the start is needed because the following read takes the stream from its
    // current position.
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf buf = io.read(static_cast<long>(io.size()));
    return QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
}

// Decodes with libjpeg-turbo at scale num/denom; returns milliseconds. The pixels go into an
// uninitialised buffer, as the program decodes into a fresh QImage.
double tjDecode(const QByteArray& jpeg, int num, int denom) {
    // The timer starts before the handle is made and the header is read, so handle setup, header
    // parsing and buffer allocation are all counted with the decode.
    QElapsedTimer t;
    t.start();
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, cs = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.constData());
    tjDecompressHeader3(tj, bytes, static_cast<unsigned long>(jpeg.size()), &w, &h, &sub, &cs);
    // TJSCALED rounds up. For example, 6000 at 1/8 gives 750, and 4001 at 1/8 gives 501, so the
    // buffer always fits the decoder's output.
    const int sw = TJSCALED(w, (tjscalingfactor{num, denom}));
    const int sh = TJSCALED(h, (tjscalingfactor{num, denom}));
    // Four bytes per pixel match TJPF_BGRX and the row pitch of sw * 4 passed below.
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[static_cast<size_t>(sw) * static_cast<size_t>(sh) * 4]);
    tjDecompress2(tj, bytes, static_cast<unsigned long>(jpeg.size()), pixels.get(), sw, sw * 4,
                  sh, TJPF_BGRX, 0);
    tjDestroy(tj);
    return ms(t);
}

// The smallest libjpeg-turbo scale whose output covers `target`.
std::pair<int, int> scaleCovering(const QSize& full, const QSize& target) {
    // Starts from 1/1, so full size is returned when no smaller factor still covers the target.
    int n = 0;
    tjscalingfactor* factors = tjGetScalingFactors(&n);
    std::pair<int, int> best{1, 1};
    double bestValue = 1.0;
    for (int i = 0; i < n; ++i) {
        const double value = double(factors[i].num) / factors[i].denom;
        // Skips factors that would enlarge the image, and any that are not strictly smaller than
        // the best so far. The loop therefore ends with the smallest covering factor, whatever
        // order the library lists them in.
        if (value > 1.0 || value >= bestValue) continue;
        // Both dimensions must reach the target. For example, from 6000 x 4000 to a 1000-wide
        // target, 1/8 gives 750 and is rejected, while 1/4 gives 1500 and is kept if nothing
        // smaller covers.
        if (TJSCALED(full.width(), factors[i]) >= target.width() &&
            TJSCALED(full.height(), factors[i]) >= target.height()) {
            best = {factors[i].num, factors[i].denom};
            bestValue = value;
        }
    }
    return best;
}

// Holds one library, one browser window and the data the measurements need. main calls
// buildLibrary, then buildWindow, then the measurements, because the tree is built from the albums
// and every measurement drives the browser through that tree.
class Bench {
public:
    explicit Bench(const QString& dir, bool quick) : m_dir(dir), m_quick(quick) {}

    void buildLibrary() {
        // Each run starts from an empty library file with the schema run on it, so rows from an
        // earlier run in the same work dir never remain.
        const QString path = m_dir + "/PicData.pmd";
        QFile::remove(path);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.close();
        m_library.AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + path);
        m_library.AdoConn().open();
        QFile schema(QStringLiteral(FOTARIX_SCHEMA_SQL));
        schema.open(QIODevice::ReadOnly);
        m_library.AdoConn().execute(QString::fromUtf8(schema.readAll()));
        // The root album gets parent 0, which is the id BuildTree starts from. The four albums
        // below are its children, and their ids are kept so node() can find them in the tree.
        const qint64 root = album("数码相册", 0);
        m_listAlbum = album("一万张照片", root);
        m_otherAlbum = album("另一个相册", root);
        m_previewAlbum = album("大照片", root);
        m_thumbAlbum = album("五百张照片", root);

        QElapsedTimer t;
        t.start();
        // 10,000 photos in random name order. Their bytes are smaller than a camera's but
        // larger than a page, so that rows lie in the library as photo rows do.
        const QByteArray tiny = encodeJpeg(bench::grainyPhoto(400, 300, 1, 9), 90);
        std::vector<int> order(10000);
        for (int i = 0; i < 10000; ++i) order[static_cast<size_t>(i)] = i;
        // The fixed seed 7 gives the same shuffle every run. Rows go in out of name order, so the
        // list statement's order by pic_name has real sorting to do.
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        const QString tinyFile = m_dir + "/tiny.jpg";
        writeFile(tinyFile, tiny);
        m_library.AdoConn().execute("BEGIN");
        // Names are zero-padded to five digits, IMG_00000 to IMG_09999. The remark cycles through
        // 97 values.
        for (int i : order)
            insert(m_listAlbum, QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QChar(u'0')),
                   QStringLiteral("第%1张").arg(i % 97), tinyFile);
        // A one-photo album. listMode and thumbnails select it first, so selecting the measured
        // album is always a change of node.
        insert(m_otherAlbum, "one.jpg", "", tinyFile);
        m_library.AdoConn().execute("COMMIT");
        std::printf("library: 10,000 list rows (%.0f KB each) in %.0f ms\n", tiny.size() / 1e3, ms(t));

        // One 6000 x 4000 camera photo.
        t.restart();
        const QImage big = bench::grainyPhoto(6000, 4000, 11, 9);
        // One encoded 6000 x 4000 photo with camera EXIF and an embedded thumbnail. The bytes are
        // kept in m_bigJpeg so the libjpeg-turbo baseline decodes exactly what the library holds.
        m_bigJpeg = withCameraData(encodeJpeg(big, 92), big, true);
        const QString bigFile = m_dir + "/big.jpg";
        writeFile(bigFile, m_bigJpeg);
        insert(m_previewAlbum, "DSC_0001.JPG", "大照片", bigFile);
        std::printf("library: 6000x4000 JPEG of %.1f MB in %.0f ms\n", m_bigJpeg.size() / 1e6, ms(t));

        // 500 photos of 4000 x 3000 from a few distinct pictures, half with a thumbnail.
        t.restart();
        const int distinct = m_quick ? 4 : 10;
        const int count = m_quick ? 100 : 500;
        std::vector<QString> files;
        for (int d = 0; d < distinct; ++d) {
            const QImage photo = bench::grainyPhoto(4000, 3000, 100 + static_cast<unsigned>(d), 9);
            const QByteArray jpeg = encodeJpeg(photo, 90);
            // Each distinct picture is encoded once and stored twice: first with an EXIF thumbnail
            // (file pNt), then without (pNn). The even indexes of m_thumbBytes are therefore the
            // with-thumbnail variants.
            for (bool thumb : {true, false}) {
                const QByteArray bytes = withCameraData(jpeg, photo, thumb);
                const QString f = m_dir + QStringLiteral("/p%1%2.jpg").arg(d).arg(thumb ? "t" : "n");
                writeFile(f, bytes);
                files.push_back(f);
                m_thumbBytes.push_back(bytes);
            }
        }
        m_library.AdoConn().execute("BEGIN");
        for (int i = 0; i < count; ++i) {
            // files holds 2 * distinct entries, 20 normally and 8 with --quick. For example, row
            // 23 takes index 23 % 20 = 3, which is picture 1 without a thumbnail.
            const size_t which = static_cast<size_t>(i) % files.size();   // alternates t / n
            insert(m_thumbAlbum, QStringLiteral("P%1.JPG").arg(i, 4, 10, QChar(u'0')), "", files[which]);
            // Records, for each inserted row in order, which entry of m_thumbBytes it holds. The
            // breakdown and the baseline decode the same bytes through this.
            m_thumbRowBytes.push_back(which);
        }
        m_library.AdoConn().execute("COMMIT");
        std::printf("library: %d photos of 4000x3000 (%.1f MB each) in %.0f ms\n", count,
                    m_thumbBytes.front().size() / 1e6, ms(t));
        m_library.ReloadAlbums();
    }

    void buildWindow() {
        // The window is built in code: a 220-wide album tree with an info panel under it, and on
        // the right a 1000 x 560 list host above the 1000 x 700 preview host that the header's
        // preview size refers to.
        m_window = new QWidget;
        auto* column = new QVBoxLayout(m_window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        column->addLayout(row, 1);
        auto* left = new QVBoxLayout;
        m_tree = new QTreeWidget(m_window);
        m_tree->setHeaderHidden(true);
        m_tree->setFixedWidth(220);
        left->addWidget(m_tree, 1);
        auto* infoHost = new QWidget(m_window);
        infoHost->setFixedSize(220, 240);
        new QVBoxLayout(infoHost);
        left->addWidget(infoHost);
        row->addLayout(left);
        auto* right = new QVBoxLayout;
        m_listHost = new QWidget(m_window);
        m_listHost->setFixedSize(1000, 560);
        new QVBoxLayout(m_listHost);
        auto* previewHost = new QWidget(m_window);
        previewHost->setFixedSize(1000, 700);
        auto* previewLayout = new QVBoxLayout(previewHost);
        previewLayout->setContentsMargins(0, 0, 0, 0);
        right->addWidget(m_listHost);
        right->addWidget(previewHost);
        row->addLayout(right);
        auto* status = new QStatusBar(m_window);
        column->addWidget(status);

        m_maker = new TTreeMaker(m_window);
        // The tree maker reads albums through the library's dataset, taking captions from name and
        // building parent links from id and parent_id.
        m_maker->setDataSet(&m_library.ADOQuery1());
        m_maker->setTreeView(m_tree);
        m_maker->setCaptionField("name");
        m_maker->setSonIDField("id");
        m_maker->setParentIDField("parent_id");
        m_maker->setShowFindTreeMenu(false);
        photos::PhotoBrowser::Context context{&m_library, m_maker, m_tree, m_listHost, previewHost,
                                              infoHost, status};
        m_browser = new photos::PhotoBrowser(context, m_window);
        // Routes every change of the tree's current node to the browser's TreeChange. This is how
        // select() drives the browser in every measurement.
        albums::setTreeChangedHandler(m_tree, [this](QTreeWidget*, QTreeWidgetItem* n) {
            m_browser->TreeChange(n);
        });
        m_maker->BuildTree("0");
        m_tree->expandAll();
        m_window->show();
        // Lets the pending show and layout events run before anything is timed.
        settle();
    }

    void listMode() {
        std::vector<double> filled, previewed, sql, sqlUnordered;
        // Each of the seven runs first switches to the one-photo album and settles, so every run
        // loads the 10,000-row list from a different album.
        for (int run = 0; run < 7; ++run) {
            select(node(m_otherAlbum));
            settle();
            QElapsedTimer t;
            double atFilled = 0;
            // Runs when the browser reports the list loaded. It forces a synchronous repaint of
            // the list and stamps the time, so "filled" includes painting. If the signal does not
            // fire during the select, atFilled stays 0.
            const auto connection = QObject::connect(m_browser, &photos::PhotoBrowser::photoListLoaded,
                                                     m_browser, [&] {
                m_browser->ListView1()->currentView()->viewport()->repaint();
                atFilled = ms(t);
            });
            t.start();
            select(node(m_listAlbum));
            // The window repaint after select returns counts the first row's preview in
            // "previewed".
            m_window->repaint();
            previewed.push_back(ms(t));
            filled.push_back(atFilled);
            QObject::disconnect(connection);
            // Reports, without stopping, a run whose row count is not the 10,000 rows inserted.
            if (m_browser->rowCount() != 10000) std::printf("  ! %d rows\n", m_browser->rowCount());

            QElapsedTimer q;
            q.start();
            // The same column list timed as a bare statement, with and without its order by. This
            // separates the database's share, and the sort's share, from the browser's work.
            db::Query& query = m_library.temp(
                QStringLiteral("Select id,album_id,pic_name,create_date,modify_date,file_name,"
                               "file_size,remark from Picture where album_id=%1 order by pic_name")
                    .arg(m_listAlbum));
            query.open();
            query.close();
            sql.push_back(ms(q));
            q.restart();
            db::Query& unordered = m_library.temp(
                QStringLiteral("Select id,album_id,pic_name,create_date,modify_date,file_name,"
                               "file_size,remark from Picture where album_id=%1").arg(m_listAlbum));
            unordered.open();
            unordered.close();
            sqlUnordered.push_back(ms(q));
        }
        std::printf("\n1. list mode, 10,000 photos (median of 7)\n");
        std::printf("   TreeChange to list filled and painted : %7.1f ms   (target < 150 ms)\n", median(filled));
        std::printf("   ... plus the first row's preview     : %7.1f ms\n", median(previewed));
        std::printf("   of which the statement alone (query) : %7.1f ms\n", median(sql));
        std::printf("   the statement without its order by   : %7.1f ms\n", median(sqlUnordered));
    }

    void preview() {
        select(node(m_previewAlbum));
        settle();
        image::ImageView* view = m_browser->ImageEn1();
        const QSize full(6000, 4000);
        // The size the 6000 x 4000 image takes when fitted to the view's width. The baseline then
        // decodes at the smallest libjpeg-turbo scale that covers it.
        const QSizeF shownF = photos::fitToWidthSize(view, full);
        const QSize shown(qRound(shownF.width()), qRound(shownF.height()));
        const auto [num, denom] = scaleCovering(full, shown);

        // The two sides take turns and swap places every run, so that neither always runs
        // on caches the other warmed.
        std::vector<double> click, scaled, fullDecode;
        const auto programOnce = [&] {
            // With the temporary files deleted, the row's blob must be written to a file again.
            // The view is cleared as well, so each click is timed as a first showing.
            ui::DeleteTempFiles();   // the row's file is written again: a first showing
            view->clear();
            settle();
            m_browser->selectRow(0);
            QElapsedTimer t;
            t.start();
            m_browser->ListView1Click();
            // Forcing the repaint inside the timed span makes "clicked" end with the image
            // painted, not merely scheduled.
            view->viewport()->repaint();
            click.push_back(ms(t));
        };
        for (int run = 0; run < 7; ++run) {
            // Even runs time the program before the scaled decode; odd runs time it after.
            if (run % 2 == 0) programOnce();
            scaled.push_back(tjDecode(m_bigJpeg, num, denom));
            if (run % 2 == 1) programOnce();
            // The full-size decode is only a reference line, so three of the seven runs suffice.
            if (run < 3) fullDecode.push_back(tjDecode(m_bigJpeg, 1, 1));
        }
        // The ratio is the median click time over the median scaled decode of the same bytes. A
        // value of 1.0 means as fast as the decode alone.
        const double ratio = median(click) / median(scaled);
        std::printf("\n2. preview of a 6000x4000 JPEG shown at %dx%d (median of 7)\n", shown.width(),
                    shown.height());
        std::printf("   ListView1Click to image painted      : %7.1f ms (blob to file, decode, EXIF, info, paint)\n",
                    median(click));
        std::printf("   libjpeg-turbo at %d/%d, same bytes    : %7.1f ms\n", num, denom, median(scaled));
        std::printf("   libjpeg-turbo at full size           : %7.1f ms\n", median(fullDecode));
        std::printf("   ratio                                : %7.2f    (target <= 1.3)\n", ratio);
        std::printf("   status: \"%s\" / \"%s\"\n", qPrintable(m_browser->statusPanel(1)->text()),
                    qPrintable(m_browser->statusPanel(2)->text()));
    }

    // Where the time of one thumbnail goes, on one thread.
    void thumbnailBreakdown() {
        // One temporary file is reused for every blob, as each blob is written, turned into a
        // thumbnail and then overwritten.
        const QString file = ui::MakeTempFileName(".jpg");
        photos::BlobFileWriter writer(m_library.path());
        std::vector<double> write, withThumb, without, scaled, full;
        db::Query& ids = m_library.temp(
            QStringLiteral("Select id from picture where album_id=%1").arg(m_thumbAlbum));
        ids.open();
        std::vector<qint64> photoIds;
        for (ids.first(); !ids.eof(); ids.next()) photoIds.push_back(ids.asInteger("id"));
        ids.close();
        // Times at most the first six photos of the thumbnail album, one step at a time: blob to
        // file, then thumbnail.
        for (size_t i = 0; i < 6 && i < photoIds.size(); ++i) {
            QElapsedTimer t;
            t.start();
            writer.write(photoIds[i], file, nullptr);
            write.push_back(ms(t));
            t.restart();
            image::makeThumbnail(file, photos::PhotoBrowser::thumbnailBox());
            (m_thumbRowBytes[i] % 2 == 0 ? withThumb : without).push_back(ms(t));
            if (m_thumbRowBytes[i] % 2 == 1) {
                // For the photos without an embedded thumbnail, the same bytes are also decoded at
                // 1/8 and at full size, to compare the thumbnail time against.
                scaled.push_back(tjDecode(m_thumbBytes[m_thumbRowBytes[i]], 1, 8));
                full.push_back(tjDecode(m_thumbBytes[m_thumbRowBytes[i]], 1, 1));
            }
        }
        // The whole album's work, one photo after the other on this thread.
        const double cpuStart = cpuMs();
        QElapsedTimer all;
        all.start();
        // Times every photo of the album in sequence on the UI thread, wall time and CPU time.
        // This is the single-threaded cost that the workers spread out.
        for (qint64 id : photoIds) {
            writer.write(id, file, nullptr);
            image::makeThumbnail(file, photos::PhotoBrowser::thumbnailBox());
        }
        std::printf("\n   the album's files and thumbnails in a plain loop on one thread: %.0f ms (CPU %.0f ms)",
                    ms(all), cpuMs() - cpuStart);
        QFile::remove(file);
        std::printf("\n   one thumbnail, one thread: blob to file %.1f ms, with EXIF thumbnail %.1f ms,\n"
                    "   without %.1f ms (libjpeg-turbo 1/8 %.1f ms, full %.1f ms)\n",
                    median(write), median(withThumb), median(without), median(scaled), median(full));
    }

    // Every photo decoded at full size on one core: the baseline of a thumbnail run, measured
    // right before each run so that both see the same machine.
    std::pair<double, double> fullDecodeBaseline() {
        // The baseline decodes the bytes of every row, not each distinct file once. With 500 rows
        // over 20 files, that is 500 full decodes.
        QElapsedTimer b;
        const double cpuStart = cpuMs();
        b.start();
        for (size_t which : m_thumbRowBytes) tjDecode(m_thumbBytes[which], 1, 1);
        return {ms(b), cpuMs() - cpuStart};
    }

    void thumbnails() {
        // Two runs with all cores, then one with a single worker. The baseline is retaken before
        // each run.
        const int threadRuns[] = {QThread::idealThreadCount(), QThread::idealThreadCount(), 1};
        for (int run = 0; run < 3; ++run) {
            const auto [baseline, baselineCpu] = fullDecodeBaseline();
            m_browser->thumbnailLoader()->setThreadCount(threadRuns[run]);
            select(node(m_otherAlbum));
            // Switches the browser to the display mode whose value is "2" only when it is not in
            // it already, while the one-photo album is shown.
            if (m_browser->DisplayMode() != u"2") m_browser->viewCommand(312);
            ui::DeleteTempFiles();
            // Every run makes the thumbnails: none may come from an earlier run's cache.
            QDir(photos::ThumbnailCache::rootFolder()).removeRecursively();
            settle();
            photos::ThumbnailView* view = m_browser->ImageEnMView1();
            QElapsedTimer t;
            double firstScreen = -1, longestPause = 0, lastTick = 0;
            // The ticker fires every 5 ms only when the UI thread's event loop runs. The largest
            // gap between ticks is therefore the longest time that thread was busy. lastTick
            // starts at 0 with t, so the first gap counts from the start.
            QTimer ticker;
            ticker.setInterval(5);
            QObject::connect(&ticker, &QTimer::timeout, m_window, [&] {
                const double now = ms(t);
                longestPause = std::max(longestPause, now - lastTick);
                lastTick = now;
            });
            // Sets firstScreen once, at the first data change after which every visible cell has
            // left the Pending state, and repaints so the time includes painting. If that never
            // happens, firstScreen stays -1 and is printed as such.
            const auto check = QObject::connect(
                view->thumbnails(), &QAbstractItemModel::dataChanged, m_window, [&] {
                    if (firstScreen >= 0) return;
                    const QList<int> visible = view->visibleIndexes();
                    if (visible.isEmpty()) return;
                    for (int i : visible)
                        if (view->thumbnails()->item(i).state == photos::ThumbnailModel::State::Pending)
                            return;
                    view->viewport()->repaint();
                    firstScreen = ms(t);
                });
            QEventLoop waiting;
            const auto finished = QObject::connect(m_browser, &photos::PhotoBrowser::thumbnailsFinished,
                                                   &waiting, &QEventLoop::quit);
            const double cpuStart = cpuMs();
            t.start();
            ticker.start();
            select(node(m_thumbAlbum));
            const double started = ms(t);
            // Waits in a nested event loop only while loading is still under way. A load that
            // finished within the select would already have emitted thumbnailsFinished, and
            // waiting for it again would never end.
            if (m_browser->thumbnailsLoading()) waiting.exec();
            view->viewport()->repaint();
            const double all = ms(t);
            const double allCpu = cpuMs() - cpuStart;
            ticker.stop();
            QObject::disconnect(check);
            QObject::disconnect(finished);
            int ready = 0;
            // Counts the cells that actually hold an image, which is printed as "all N done".
            for (int i = 0; i < view->count(); ++i) ready += view->hasImage(i) ? 1 : 0;
            std::printf("\n3. thumbnails, %d photos of 4000x3000, half with an EXIF thumbnail (run %d, %d worker%s)\n",
                        view->count(), run + 1, threadRuns[run], threadRuns[run] > 1 ? "s" : "");
            std::printf("   TreeChange returned                 : %7.1f ms\n", started);
            std::printf("   first screen painted (%2d cells)     : %7.1f ms   (target < 500 ms)\n",
                        static_cast<int>(view->visibleIndexes().size()), firstScreen);
            std::printf("   all %d done and painted            : %7.1f ms\n", ready, all);
            std::printf("   full-size decode of all, one core    : %7.1f ms (CPU %.0f ms)\n", baseline, baselineCpu);
            std::printf("   CPU time of the load, all threads    : %7.1f ms; load average %.1f\n", allCpu, loadAverage());
            // The wall time of the whole load over the one-core full-decode time. For example,
            // 2,000 ms against 10,000 ms gives 0.200.
            std::printf("   ratio                                : %7.3f    (target <= 0.25)\n", all / baseline);
            if (threadRuns[run] == 1)
                std::printf("   ratio, one core against one core     : %7.3f\n", all / baseline);
            else
                std::printf("   ratio, %d workers' CPU against one core: %6.3f\n", threadRuns[run],
                            allCpu / baselineCpu);
            std::printf("   longest pause of the UI thread       : %7.1f ms\n", longestPause);
        }
        // Restores the default thread count and issues view command 311 after the three runs.
        m_browser->thumbnailLoader()->setThreadCount(QThread::idealThreadCount());
        m_browser->viewCommand(311);
    }

private:
    // Inserts an album under parent and returns its new id. The name is given as UTF-8 bytes.
    qint64 album(const char* name, qint64 parent) {
        m_library.AdoConn().execute(
            QStringLiteral("insert into Album(name,parent_id,remark) values('%1',%2,'')")
                .arg(QString::fromUtf8(name))
                .arg(parent));
        return m_library.AdoConn().lastInsertId();
    }

    void insert(qint64 albumId, const QString& name, const QString& remark, const QString& file) {
        // The condition 1<>1 matches no row, so the query opens empty but carries the picture
        // table's columns for the insert and post that follow.
        db::Query& q = m_library.temp("select * from picture where 1<>1");
        q.open();
        q.insert();
        q.setInteger("album_id", albumId);
        q.setText("pic_name", name);
        q.setText("create_date", "2024-06-01 12:00:00");
        // file_name is only a recorded path built from the photo's name. The bytes come from
        // `file` through loadBlobFromFile.
        q.setText("file_name", "/home/user/Pictures/" + name);
        q.setText("remark", remark);
        q.loadBlobFromFile("pic_content", file);
        q.post();
        q.close();
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    // Walks every tree item and compares its node id, as text, with the album id. Returns null
    // when no item has that id.
    QTreeWidgetItem* node(qint64 id) const {
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            QString nodeId;
            m_maker->GetNodeId(*it, nodeId);
            if (nodeId == QString::number(id)) return *it;
        }
        return nullptr;
    }

    void select(QTreeWidgetItem* n) { m_tree->setCurrentItem(n); }

    // Five passes of processEvents handle events already queued, and those they queue in turn, up
    // to five levels deep. They do not wait for timers or for work on other threads.
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    QString m_dir;
    bool m_quick = false;
    store::PhotoLibrary m_library;
    qint64 m_listAlbum = 0, m_otherAlbum = 0, m_previewAlbum = 0, m_thumbAlbum = 0;
    QByteArray m_bigJpeg;
    std::vector<QByteArray> m_thumbBytes;
    std::vector<size_t> m_thumbRowBytes;
    QWidget* m_window = nullptr;
    QWidget* m_listHost = nullptr;
    QTreeWidget* m_tree = nullptr;
    TTreeMaker* m_maker = nullptr;
    photos::PhotoBrowser* m_browser = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // --quick is accepted anywhere among the arguments and removed, so the first remaining
    // argument, if any, is the work dir.
    const bool quick = args.removeAll("--quick") > 0;
    std::unique_ptr<QTemporaryDir> owned;
    QString dir;
    // A work dir given on the command line is created if needed and is not owned here, so it is
    // left in place. Only the temporary folder made otherwise is removed, when `owned` is
    // destroyed.
    if (!args.isEmpty()) {
        dir = args.first();
        QDir().mkpath(dir);
    } else {
        owned = std::make_unique<QTemporaryDir>(QDir::currentPath() + "/bench_browse-XXXXXX");
        dir = owned->path();
    }
    QDir().mkpath(dir + "/tmp");
    QDir().mkpath(dir + "/home");
    // These are set before QApplication and the browser exist, so every later lookup of the
    // temporary, home and cache folders lands inside the work dir.
    qputenv("TMPDIR", QFile::encodeName(dir + "/tmp"));
    qputenv("FOTARIX_HOME", QFile::encodeName(dir + "/home"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir + "/cache"));   // the thumbnail cache
    QApplication app(argc, argv);
    std::printf("bench_browse: %d cores, load average %.1f, work dir %s\n", QThread::idealThreadCount(),
                loadAverage(), qPrintable(dir));

    Bench bench(dir, quick);
    // The order matters: the window needs the albums to build its tree, and each measurement needs
    // the window and its browser.
    bench.buildLibrary();
    bench.buildWindow();
    bench.listMode();
    bench.preview();
    bench.thumbnailBreakdown();
    bench.thumbnails();
    // Deletes the temporary files the browser wrote during the measurements.
    ui::DeleteTempFiles();
    return 0;
}
