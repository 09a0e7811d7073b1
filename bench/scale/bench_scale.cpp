// A lifetime collection: builds a large library and times what must not grow with it, each
// figure beside its target and, where there is one, a baseline measured in the same run.
//
//   bench_scale [--photos N] [--big N] [--big-mb MIN MAX] [--small-kb K] [--albums N]
//               [--no-exif-thumbnails] [--library FILE] [--work DIR]
//
// Defaults: 100,000 photos in 500 albums of three levels; one album of 1,000 camera JPEGs of
// 3 to 5 MB (each with its embedded EXIF thumbnail, as cameras write them), one album of
// 10,000 small photos, the rest of 16 KB spread over the other albums: about 5.5 GB. The
// large photos can be built without their thumbnails, to time the decoding path. With
// --library the library is built in FILE when it does not exist yet and kept, so that later
// runs skip the build. The work dir (a temporary folder by default) holds the temporary
// folder and the thumbnail cache of the run.
//
// 1. The album of large photos in thumbnail mode, the thumbnail cache empty: first screen,
//    all thumbnails, longest pause of the UI thread; baseline: `djpeg -scale 1/8` of the same
//    photos' files, one after the other on one core.
// 2. The same album again after another album, without closing the window: the same figures.
// 3. The temporary folder's growth over both visits and two list-mode visits, against the
//    bytes of the photos shown in the preview.
// 4. The search window at this size: every keystroke of a few typed texts; baseline: the
//    engine's own LIKE statement for the same text.
//
// Run it with QT_QPA_PLATFORM=offscreen (or on a display); not run by CI.

#include <exiv2/exiv2.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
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
#include "photos/PhotoSearchModel.h"
#include "photos/TFrm_Search.h"
#include "photos/ThumbnailLoader.h"
#include "photos/ThumbnailModel.h"
#include "photos/ThumbnailView.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Cursor.h"
#include "platform/image/Thumbnails.h"
#include "store/PhotoLibrary.h"
#include "support/BenchClock.h"
#include "support/PhotoPictures.h"
#include "support/TurboJpeg.h"
#include "ui/Utils.h"

namespace {

using bench::encodeJpeg;
using bench::loadAverage;
using bench::median;

// Elapsed time in milliseconds as a double; every figure this file prints goes through it.
double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Handles five rounds of pending events, a fixed count rather than waiting for idle, so that
// queued work from a selection or a mode change has run before the next step is timed.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Sums the sizes of all files below `dir`, hidden ones and those in subfolders included; folders
// themselves add nothing. The temporary folder's growth is this sum taken after a step less the
// sum taken before it.
qint64 bytesUnder(const QString& dir) {
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Camera data as a camera writes it, with its 160 x 120 thumbnail unless told otherwise.
QByteArray asCameraJpeg(const QByteArray& jpeg, const QImage& photo, bool thumbnail) {
    // Exiv2 opens an in-memory copy of the encoded bytes; the tags and the optional thumbnail
    // below are written into that same memory, which is then read back whole.
    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                          static_cast<long>(jpeg.size()));
    file->readMetadata();
    Exiv2::ExifData& exif = file->exifData();
    exif["Exif.Image.Make"] = "BenchCam";
    exif["Exif.Image.Model"] = "BC-24";
    exif["Exif.Photo.DateTimeOriginal"] = "2024:06:01 12:00:00";
    // The thumbnail is scaled to fit 160 x 120 with its aspect ratio kept, so a 4:3 photo gives
    // exactly 160 x 120. It is converted to RGB32 and encoded at quality 85.
    if (thumbnail) {
        const QImage small = photo.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
        const QByteArray thumb = encodeJpeg(small, 85);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                                static_cast<long>(thumb.size()));
    }
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    // After writeMetadata the result is read from the start, io.size() bytes, so the returned
    // array is the whole rewritten file.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf buf = io.read(static_cast<long>(io.size()));
    return QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
}

// Opening WriteOnly truncates any earlier file of that name; a failed open or a short write ends
// the run.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

// The defaults match the header. main clamps photos, big and smallKb to at least 1 and albums to
// at least 3; the MB range of the large photos is taken as given.
struct Options {
    int photos = 100000;
    int big = 1000;
    double bigMbMin = 3, bigMbMax = 5;
    int smallKb = 16;
    int albums = 500;
    bool noExifThumbnails = false;
    QString library;
    QString work;
};

// Call order matters: build for a new library or readBack for an existing one sets the album ids
// and the large photos' files, openWindow sets m_library and the widgets, and only then can
// thumbnails and search run.
class Bench {
public:
    Bench(const Options& options, const QString& work) : m_options(options), m_work(work) {}

    // Creates the file, applies the schema, then inserts the albums and the photo rows, each with
    // its photo bytes as a blob.
    void build(const QString& path) {
        QElapsedTimer t;
        t.start();
        // The program's own connection: it registers the collation the schema names.
        QFile(path).open(QIODevice::WriteOnly);
        db::Connection connection;
        connection.setConnectionString(QLatin1String(db::kReadWriteConnection) + path);
        connection.open();
        sqlite3* db = connection.handle();
        QFile schema(QStringLiteral(FOTARIX_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly)) qFatal("cannot read the schema");
        exec(db, schema.readAll());
        // The inserts run inside transactions, committed every 5,000 rows below, instead of one
        // implicit transaction per row.
        exec(db, "BEGIN");

        // Albums in three levels: a tenth at the top, the rest under them.
        const int albums = std::max(3, m_options.albums);
        // With 500 albums: top = 50, middle = 450 / 7 = 64. Albums 1 to 50 hang under 0, 51 to 114
        // under the top albums in turn, 115 to 500 under 51 to 114 in turn. With 3 albums each
        // level holds one.
        const int top = std::max(1, albums / 10);
        const int middle = std::max(1, (albums - top) / 7);
        std::vector<qint64> leaves;
        for (int i = 1; i <= albums; ++i) {
            const int parent = i <= top ? 0 : i <= top + middle ? 1 + (i - top - 1) % top
                                                                : top + 1 + (i - top - middle - 1) % middle;
            exec(db, QStringLiteral("insert into Album(id,name,parent_id,remark) values(%1,'相册%1',%2,'')")
                         .arg(i).arg(parent).toUtf8());
            // Every album id goes in, not only those without children; ids equal the loop index.
            leaves.push_back(i);
        }
        // The three highest ids are kept for the measured albums: with 500 albums, 500 holds the
        // large photos, 499 the 10,000 small ones and 498 is the one switched to between visits.
        m_bigAlbum = albums;
        m_tenThousandAlbum = albums - 1;
        m_otherAlbum = albums - 2;

        // A few distinct camera photos between the smallest and the largest size asked for.
        const int distinct = std::min(8, std::max(1, m_options.big));
        for (int d = 0; d < distinct; ++d) {
            // Targets are spread evenly over the range: with eight files from 3 to 5 MB, file 0
            // aims at 3 MB, file 1 at about 3.29 MB and file 7 at 5 MB. With one file the divisor
            // is 1 and only the minimum is used.
            const double target = (m_options.bigMbMin + (m_options.bigMbMax - m_options.bigMbMin) * d /
                                                        std::max(1, distinct - 1)) * 1e6;
            // A first guess of the bytes a pixel takes, then one correction by the bytes it gave.
            int width = static_cast<int>(std::sqrt(target / 0.3 * 4 / 3));
            QImage photo = bench::grainyPhoto(width, width * 3 / 4, 100 + static_cast<unsigned>(d), 12);
            QByteArray jpeg = encodeJpeg(photo, 92);
            // Bytes grow about with area, so the width is scaled by the square root of target /
            // actual: a 4 MB first result for a 3 MB target gives 3651 x 0.866, about 3162. The
            // same seed keeps the texture; the second size is not checked again.
            width = static_cast<int>(width * std::sqrt(target / static_cast<double>(jpeg.size())));
            photo = bench::grainyPhoto(width, width * 3 / 4, 100 + static_cast<unsigned>(d), 12);
            jpeg = encodeJpeg(photo, 92);
            const QByteArray bytes = asCameraJpeg(jpeg, photo, !m_options.noExifThumbnails);
            const QString file = m_work + QStringLiteral("/camera%1.jpg").arg(d);
            writeFile(file, bytes);
            m_bigFiles.push_back(file);
            m_bigBytes.push_back(bytes);
        }
        // One 400 x 300 JPEG at quality 80 serves as every small row's blob.
        const QByteArray small = encodeJpeg(bench::grainyPhoto(400, 300, 7, 12), 80);
        QByteArray smallBytes = small;
        // With 16 KB each small blob is padded to 16,384 bytes; an encoding already larger is left
        // as it is.
        if (m_options.smallKb * 1024 > smallBytes.size())   // padded after the image's end
            smallBytes.append(QByteArray(m_options.smallKb * 1024 - smallBytes.size(), '\0'));

        // Remarks mix Chinese and ASCII words so that the search keystrokes below find matches in
        // both.
        static const char* words[] = {"春游", "在公园里", "和朋友们", "海边", "日落", "birthday",
                                      "party", "老家", "新年", "Great Wall", "sunset", "雪景"};
        // The fixed seed makes the same options give the same albums and remarks on every build.
        std::mt19937 random(20090101u);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into picture(album_id,pic_name,create_date,file_name,remark,pic_content) "
                           "values(?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        qint64 totalBytes = 0;
        // With the defaults rows 0 to 999 go to the large-photo album, 1000 to 10,999 to the
        // 10,000-photo album and the rest to random albums.
        for (int i = 0; i < m_options.photos; ++i) {
            qint64 album;
            const QByteArray* bytes = &smallBytes;
            if (i < m_options.big) {
                album = m_bigAlbum;
                // Records which distinct file row i holds, in insert order: with eight files, row
                // 9 holds file 1. The djpeg baseline decodes the same files in the same order.
                bytes = &m_bigBytes[static_cast<size_t>(i) % m_bigBytes.size()];
                m_bigRows.push_back(static_cast<size_t>(i) % m_bigBytes.size());
            } else if (i < m_options.big + 10000) {
                album = m_tenThousandAlbum;
            } else {
                // Picks among ids 1 to albums - 3; with more than three albums the three measured
                // albums get no random rows, so the one switched to between visits holds none.
                album = leaves[random() % static_cast<unsigned>(std::max(1, albums - 3))];
            }
            // Six zero-padded digits: row 42 is named IMG_000042.JPG.
            const QByteArray name = QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QChar(u'0')).toUtf8();
            QString remark;
            // One to three words, each followed by a space, then a number below 100,000.
            for (int w = 0, n = 1 + static_cast<int>(random() % 3); w < n; ++w)
                remark += QString::fromUtf8(words[random() % 12]) + u' ';
            remark += QString::number(random() % 100000);
            const QByteArray remarkUtf8 = remark.toUtf8();
            // A Windows-style path, only stored in the row.
            const QByteArray file = "D:\\照片\\" + name;
            sqlite3_bind_int64(insert, 1, album);
            sqlite3_bind_text(insert, 2, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, "2024-06-01 12:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, file.constData(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, remarkUtf8.constData(), static_cast<int>(remarkUtf8.size()), SQLITE_TRANSIENT);
            // SQLITE_STATIC relies on the blob's buffer staying unchanged until the step below;
            // neither smallBytes nor m_bigBytes changes in this loop.
            sqlite3_bind_blob(insert, 6, bytes->constData(), static_cast<int>(bytes->size()), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) qFatal("insert: %s", sqlite3_errmsg(db));
            // Reset keeps the bindings, but every column is bound again on the next row anyway.
            sqlite3_reset(insert);
            totalBytes += bytes->size();
            // Commits after rows 4999, 9999 and so on; the last partial batch is committed after
            // the loop.
            if (i % 5000 == 4999) {
                exec(db, "COMMIT");
                exec(db, "BEGIN");
            }
        }
        sqlite3_finalize(insert);
        exec(db, "COMMIT");
        connection.close();
        // The GB figure counts only the photo blobs, not the file's size, which main prints later.
        std::printf("library: %d photos (%.2f GB of photo bytes) in %d albums, built in %.0f s\n",
                    m_options.photos, totalBytes / 1e9, albums, ms(t) / 1000);
        for (const QByteArray& bytes : m_bigBytes)
            std::printf("   a large photo: %.2f MB\n", bytes.size() / 1e6);
    }

    // For a library built before: the large photos' files for the baseline, from the library.
    void readBack(store::PhotoLibrary& library) {
        // The ids are derived from --albums, so a reused library needs the same --albums it was
        // built with.
        m_bigAlbum = m_options.albums;
        m_tenThousandAlbum = m_options.albums - 1;
        m_otherAlbum = m_options.albums - 2;
        db::Cursor rows(library.AdoConn(),
                        QStringLiteral("select pic_content from picture where album_id=%1").arg(m_bigAlbum));
        while (rows.next()) {
            // Each distinct blob is written once as a file; rows holding the same bytes share its
            // index in m_bigRows.
            const QByteArray bytes = rows.utf8(0).toByteArray();
            // A linear search, short because a built library holds at most eight distinct large
            // photos.
            auto found = std::find(m_bigBytes.begin(), m_bigBytes.end(), bytes);
            if (found == m_bigBytes.end()) {
                const QString file = m_work + QStringLiteral("/camera%1.jpg").arg(m_bigFiles.size());
                writeFile(file, bytes);
                m_bigFiles.push_back(file);
                m_bigBytes.push_back(bytes);
                found = m_bigBytes.end() - 1;
            }
            m_bigRows.push_back(static_cast<size_t>(found - m_bigBytes.begin()));
        }
    }

    // Fixed widget sizes keep the number of visible thumbnails the same from run to run, so the
    // first-screen figure compares across runs.
    void openWindow(store::PhotoLibrary& library) {
        m_library = &library;
        m_window = new QWidget;
        auto* column = new QVBoxLayout(m_window);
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
        auto* listHost = new QWidget(m_window);
        listHost->setFixedSize(1000, 560);
        new QVBoxLayout(listHost);
        auto* previewHost = new QWidget(m_window);
        previewHost->setFixedSize(1000, 500);
        new QVBoxLayout(previewHost);
        right->addWidget(listHost);
        right->addWidget(previewHost);
        row->addLayout(right);
        auto* status = new QStatusBar(m_window);
        column->addWidget(status);
        m_maker = new TTreeMaker(m_window);
        // The tree is read from the library's album query, with id and parent_id linking the nodes
        // as build wrote them.
        m_maker->setDataSet(&library.ADOQuery1());
        m_maker->setTreeView(m_tree);
        m_maker->setCaptionField("name");
        m_maker->setSonIDField("id");
        m_maker->setParentIDField("parent_id");
        m_maker->setShowFindTreeMenu(false);
        m_browser = new photos::PhotoBrowser(
            {&library, m_maker, m_tree, listHost, previewHost, infoHost, status}, m_window);
        // Changing the tree's current item is what makes the browser load an album; select() below
        // relies on this.
        albums::setTreeChangedHandler(m_tree, [this](QTreeWidget*, QTreeWidgetItem* n) {
            m_browser->TreeChange(n);
        });
        QElapsedTimer t;
        t.start();
        // Builds from root "0", the parent id build gave the top albums.
        m_maker->BuildTree("0");
        std::printf("album tree of %d albums built in %.0f ms\n", m_options.albums, ms(t));
        m_window->show();
        settle();
    }

    // `djpeg -scale 1/8` of every large photo's file, one after the other.
    double djpegBaseline() {
        // One djpeg process per large-photo row, each waited for before the next starts, so
        // process start-up is part of the figure; with 1000 rows and eight files each file is
        // decoded 125 times. A failed start or a nonzero exit ends the run.
        QElapsedTimer t;
        t.start();
        for (size_t which : m_bigRows) {
            QProcess djpeg;
            djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"),
                                                  QStringLiteral("-outfile"), QStringLiteral("/dev/null"),
                                                  m_bigFiles[which]});
            if (!djpeg.waitForFinished(-1) || djpeg.exitCode() != 0) qFatal("djpeg failed");
        }
        return ms(t);
    }

    // returned is how long selecting the album took to return; firstScreen stays -1 if every
    // visible thumbnail never left Pending; pause is the longest gap between ticks; made,
    // fromCache and ready are counts after loading.
    struct Visit {
        double returned = 0, firstScreen = -1, all = 0, pause = 0;
        int made = 0, fromCache = 0, ready = 0;
    };

    Visit visitThumbnails() {
        // Starting from another album in thumbnail mode (display mode "2", command 312) makes
        // selecting the large-photo album a fresh load.
        select(m_otherAlbum);
        if (m_browser->DisplayMode() != u"2") m_browser->viewCommand(312);
        settle();
        photos::ThumbnailView* view = m_browser->ImageEnMView1();
        Visit v;
        QElapsedTimer t;
        double lastTick = 0;
        QTimer ticker;
        // Ticks only run when the UI thread returns to its event loop, so the longest gap between
        // two 5 ms ticks is its longest pause.
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, m_window, [&] {
            const double now = ms(t);
            v.pause = std::max(v.pause, now - lastTick);
            lastTick = now;
        });
        // The first screen is reached at the first change after which no visible thumbnail is
        // Pending; the forced repaint puts painting into the figure.
        const auto check = QObject::connect(view->thumbnails(), &QAbstractItemModel::dataChanged, m_window, [&] {
            if (v.firstScreen >= 0) return;
            const QList<int> visible = view->visibleIndexes();
            if (visible.isEmpty()) return;
            for (int i : visible)
                if (view->thumbnails()->item(i).state == photos::ThumbnailModel::State::Pending) return;
            view->viewport()->repaint();
            v.firstScreen = ms(t);
        });
        QEventLoop waiting;
        const auto finished = QObject::connect(m_browser, &photos::PhotoBrowser::thumbnailsFinished,
                                               &waiting, &QEventLoop::quit);
        t.start();
        ticker.start();
        select(m_bigAlbum);
        v.returned = ms(t);
        v.pause = std::max(v.pause, v.returned);   // the UI thread was busy in TreeChange throughout
        lastTick = v.returned;
        // exec is entered only while loading is still going: if loading had already finished, the
        // quit signal would have fired before exec and it would wait for ever.
        if (m_browser->thumbnailsLoading()) waiting.exec();
        view->viewport()->repaint();
        v.all = ms(t);
        ticker.stop();
        // Both lambdas capture locals of this method, so their connections are cut before it
        // returns.
        QObject::disconnect(check);
        QObject::disconnect(finished);
        for (int i = 0; i < view->count(); ++i) v.ready += view->hasImage(i) ? 1 : 0;
        v.made = m_browser->thumbnailLoader()->made();
        v.fromCache = m_browser->thumbnailLoader()->fromCache();
        return v;
    }

    // Where the time of one thumbnail goes, on this thread: the bytes read from the library,
    // the thumbnail made from them, and djpeg of the same photo's file.
    void breakdown() {
        // Up to nine rows of the large-photo album: each timed for reading its bytes, making a
        // thumbnail from them, and djpeg of the file at the same position in m_bigRows.
        photos::BlobFileWriter reader(m_library->path());
        db::Cursor ids(m_library->AdoConn(),
                       QStringLiteral("select id from picture where album_id=%1 limit 9").arg(m_bigAlbum));
        std::vector<double> read, made, djpeg;
        for (size_t i = 0; ids.next(); ++i) {
            QElapsedTimer t;
            t.start();
            QByteArray bytes;
            QString name;
            reader.read(ids.integer(0), &bytes, &name, nullptr);
            read.push_back(ms(t));
            t.restart();
            image::makeThumbnailFromData(bytes, name, photos::PhotoBrowser::thumbnailBox());
            made.push_back(ms(t));
            t.restart();
            QProcess process;
            process.start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"),
                                                    QStringLiteral("-outfile"), QStringLiteral("/dev/null"),
                                                    m_bigFiles[m_bigRows[i % m_bigRows.size()]]});
            process.waitForFinished(-1);
            djpeg.push_back(ms(t));
        }
        std::printf("\none large photo on one thread (median of 9): bytes from the library %.1f ms, "
                    "thumbnail from them %.1f ms, djpeg -scale 1/8 %.1f ms\n",
                    median(read), median(made), median(djpeg));
    }

    void thumbnails() {
        breakdown();
        // The temporary folder is emptied and measured first, and the baseline runs before the
        // visits, so the first visit starts with no files of its own.
        const QString temp = ui::GetAppTempDir();
        ui::DeleteTempFiles();
        const qint64 tempBefore = bytesUnder(temp);
        const double baseline = djpegBaseline();
        const Visit first = visitThumbnails();
        // The second visit finds the thumbnail cache the first filled, since main cleared it only
        // before the first.
        const Visit second = visitThumbnails();
        const qint64 thumbGrowth = bytesUnder(temp) - tempBefore;

        std::printf("\n1./2. thumbnail mode, the album of %d large photos (%d cores, load average %.1f)\n",
                    static_cast<int>(m_bigRows.size()), QThread::idealThreadCount(), loadAverage());
        std::printf("   djpeg -scale 1/8 of the same files, one core : %8.0f ms   (old program: 2.5 x this)\n", baseline);
        // The same lines print for both visits; ratio to djpeg is all thumbnails over the
        // baseline.
        for (const auto& [label, v] : {std::pair{"first visit ", &first}, std::pair{"second visit", &second}}) {
            std::printf("   %s: %d made, %d from the cache, %d shown\n", label, v->made, v->fromCache, v->ready);
            std::printf("     TreeChange returned             : %8.1f ms\n", v->returned);
            std::printf("     first screen                    : %8.1f ms   (target, second visit: <= 200 ms)\n", v->firstScreen);
            std::printf("     all thumbnails                  : %8.1f ms   ratio to djpeg %.3f (first visit: <= 0.4; second: <= 1000 ms)\n",
                        v->all, v->all / baseline);
            std::printf("     longest pause of the UI thread  : %8.1f ms   (target <= 50 ms; old program 100-180 ms)\n", v->pause);
        }

        // List mode: each visit previews the album's first photo.
        m_browser->viewCommand(311);
        select(m_otherAlbum);
        settle();
        const qint64 listBefore = bytesUnder(temp);
        QStringList shown;
        qint64 shownBytes = 0;
        for (int visit = 0; visit < 2; ++visit) {
            select(m_otherAlbum);
            settle();
            select(m_bigAlbum);
            settle();
            const QString file = m_browser->rowTempFile(m_browser->selectedRow());
            const QString id = m_browser->rowId(m_browser->selectedRow());
            // Each photo's bytes count once: if both passes preview the same 4 MB photo and the
            // folder grew 4 MB, the ratio is 1.00.
            if (!shown.contains(id)) {
                shown << id;
                shownBytes += QFileInfo(file).size();
            }
        }
        const qint64 listGrowth = bytesUnder(temp) - listBefore;
        std::printf("\n3. temporary folder\n");
        std::printf("   growth over both thumbnail visits   : %10lld bytes (old program: 3.69 GB a visit)\n",
                    static_cast<long long>(thumbGrowth));
        std::printf("   growth over two list visits         : %10lld bytes, photos shown in the preview %lld bytes, ratio %.2f (target <= 1)\n",
                    static_cast<long long>(listGrowth), static_cast<long long>(shownBytes),
                    shownBytes > 0 ? double(listGrowth) / double(shownBytes) : 0.0);
        std::printf("   the folder's bound                  : %10lld bytes\n", static_cast<long long>(ui::TempDirLimit()));
    }

    void search() {
        // Empty texts bring back the whole list; the quote and the percent sign are characters a
        // LIKE pattern must handle.
        const QStringList keystrokes = {"",  "I", "IM", "IMG", "IMG_", "IMG_0", "IMG_01", "IMG_012",
                                        "",  "海", "海边", "日落", "s", "su", "sun", "suns", "sunset",
                                        "xyz", "O'B", "100%", "1", "12", "123", "1234"};
        photos::TFrm_Search window(*m_library);
        QElapsedTimer t;
        t.start();
        window.show();
        QApplication::processEvents();
        const double opening = ms(t);
        std::vector<double> windowTimes, engineTimes;
        double worstEngine = 0;
        for (const QString& text : keystrokes) {
            // Setting a control character first, with signals blocked, makes the timed setText a
            // real change, so textChanged always fires for it.
            window.EdtValue->blockSignals(true);
            window.EdtValue->setText(QStringLiteral("\x01"));
            window.EdtValue->blockSignals(false);
            QApplication::processEvents();
            t.restart();
            window.EdtValue->setText(text);
            // One round of events after the change is timed, so work the window defers beyond that
            // round is not counted.
            QApplication::processEvents();
            windowTimes.push_back(ms(t));
            t.restart();
            // The engine's own time: every row of the window's statement for the same text is
            // stepped through.
            db::Cursor rows(m_library->AdoConn(), photos::PhotoSearchModel::statementFor(text));
            while (rows.next()) {
            }
            engineTimes.push_back(ms(t));
            worstEngine = std::max(worstEngine, engineTimes.back());
        }
        std::printf("\n4. search window, %d photos, %d keystrokes\n", m_options.photos,
                    static_cast<int>(keystrokes.size()));
        std::printf("   opening (every photo listed)        : %8.1f ms\n", opening);
        std::printf("   keystroke, median / worst            : %8.1f / %.1f ms   (target worst <= 50 ms; old program 60 ms)\n",
                    median(windowTimes), *std::max_element(windowTimes.begin(), windowTimes.end()));
        std::printf("   the engine's LIKE statement, median / worst: %.1f / %.1f ms (baseline)\n",
                    median(engineTimes), worstEngine);
    }

private:
    // sqlite3_exec runs every statement in the text, so the whole schema file goes in one call; an
    // error ends the run with the engine's message.
    static void exec(sqlite3* db, const QByteArray& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) qFatal("%s", error);
    }

    void select(qint64 id) {
        // A linear walk over all tree items comparing node ids as strings; an id not in the tree
        // ends the run.
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            QString nodeId;
            m_maker->GetNodeId(*it, nodeId);
            if (nodeId == QString::number(id)) {
                m_tree->setCurrentItem(*it);
                return;
            }
        }
        qFatal("no album %lld", static_cast<long long>(id));
    }

    Options m_options;
    QString m_work;
    store::PhotoLibrary* m_library = nullptr;
    qint64 m_bigAlbum = 0, m_tenThousandAlbum = 0, m_otherAlbum = 0;
    // m_bigFiles and m_bigBytes are parallel, one entry per distinct large photo; m_bigRows has
    // one entry per large-photo row, indexing into them.
    std::vector<QString> m_bigFiles;
    std::vector<QByteArray> m_bigBytes;
    std::vector<size_t> m_bigRows;
    QWidget* m_window = nullptr;
    QTreeWidget* m_tree = nullptr;
    TTreeMaker* m_maker = nullptr;
    photos::PhotoBrowser* m_browser = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value matches only when a value follows; without one it falls to
        // the unknown-argument error.
        const auto is = [&](const char* name) { return std::strcmp(argv[i], name) == 0 && i + 1 < argc; };
        if (is("--photos")) options.photos = std::max(1, std::atoi(argv[++i]));
        else if (is("--big")) options.big = std::max(1, std::atoi(argv[++i]));
        else if (is("--big-mb") && i + 2 < argc) {
            options.bigMbMin = std::atof(argv[++i]);
            options.bigMbMax = std::atof(argv[++i]);
        } else if (is("--small-kb")) options.smallKb = std::max(1, std::atoi(argv[++i]));
        else if (is("--albums")) options.albums = std::max(3, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--no-exif-thumbnails") == 0) options.noExifThumbnails = true;
        else if (is("--library")) options.library = QFile::decodeName(argv[++i]);
        else if (is("--work")) options.work = QFile::decodeName(argv[++i]);
        else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    // The offscreen platform is set only when none is chosen, and before QApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QTemporaryDir> owned;
    QString work = options.work;
    if (work.isEmpty()) {
        // The temporary work folder is removed when `owned` is destroyed at the end of main.
        owned = std::make_unique<QTemporaryDir>(QDir::currentPath() + "/bench_scale-XXXXXX");
        work = owned->path();
    }
    // Temporary files, the program's home and the cache all go under the work folder, set before
    // QApplication starts, so the measurements and DeleteTempFiles see only this run's files.
    for (const char* sub : {"/tmp", "/home", "/cache"}) QDir().mkpath(work + QLatin1String(sub));
    qputenv("TMPDIR", QFile::encodeName(work + "/tmp"));
    qputenv("FOTARIX_HOME", QFile::encodeName(work + "/home"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work + "/cache"));
    QApplication app(argc, argv);

    const QString path = options.library.isEmpty() ? work + "/PicData.pmd" : options.library;
    Bench bench(options, work);
    // A library file that already exists is reused as it is, with no build.
    const bool build = !QFile::exists(path);
    if (build) bench.build(path);
    std::printf("library: %s, %.2f GB\n", qPrintable(path), static_cast<double>(QFile(path).size()) / 1e9);
    QDir(work + "/cache/fotarix").removeRecursively();   // the first visit finds no cache

    QElapsedTimer t;
    t.start();
    store::PhotoLibrary library;
    library.AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + path);
    library.AdoConn().open();
    library.ReloadAlbums();
    // Opening the library and reading its albums are timed together.
    std::printf("library opened and albums read in %.0f ms\n", ms(t));
    if (!build) bench.readBack(library);
    bench.openWindow(library);
    bench.thumbnails();
    bench.search();
    // Temporary files left by the visits are deleted before exit.
    ui::DeleteTempFiles();
    return 0;
}
