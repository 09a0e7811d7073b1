// What keeps a large library quick to browse: the thumbnail cache beside the library, the
// reuse and the bound of the temporary files photos are shown from, statements that read no
// photo's pages on the UI thread, and the search's copy of the photos' names.
#include <sqlite3.h>

#include <memory>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "BrowserWindow.h"

#include "photos/PhotoBrowser.h"
#include "photos/PhotoListView.h"
#include "photos/PhotoSearchModel.h"
#include "photos/PhotoTempFiles.h"
#include "photos/ThumbnailCache.h"
#include "photos/ThumbnailLoader.h"
#include "photos/ThumbnailModel.h"
#include "photos/ThumbnailView.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Cursor.h"
#include "platform/db/Query.h"
#include "store/PhotoLibrary.h"
#include "support/TestFiles.h"
#include "support/TestLibrary.h"
#include "ui/Utils.h"

namespace {

using testsupport::fileBytes;

// A photo of one colour, encoded as JPEG; noise makes it large and each one different.
QByteArray jpegOf(QRgb colour, QSize size = {200, 150}, bool noise = false) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    if (noise) {
        QRandomGenerator random(colour);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, random.generate() | 0xff000000u);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
           std::abs(qBlue(a) - qBlue(b)) < 24;
}

int filesIn(const QString& dir) {
    return static_cast<int>(QDir(dir).entryList(QDir::Files).size());
}

qint64 bytesIn(const QString& dir) {
    qint64 total = 0;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files)) total += info.size();
    return total;
}

QStringList thumbFiles(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.thumb")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

const QRgb kBlue = qRgb(30, 60, 220), kRed = qRgb(220, 30, 30), kGreen = qRgb(30, 200, 60),
           kYellow = qRgb(230, 220, 40);

}  // namespace

class TestCache final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    int m_serial = 0;
    std::unique_ptr<store::PhotoLibrary> m_library;
    std::unique_ptr<QWidget> m_window;
    QTreeWidget* m_tree = nullptr;
    photos::PhotoBrowser* m_browser = nullptr;

    // A new library with the albums "家" (id 1) and "旅行" (id 2).
    void newLibrary() {
        m_path = m_dir.filePath(QStringLiteral("lib%1.pmd").arg(++m_serial));
        QVERIFY(testsupport::makeEmptyLibrary(m_path));
        openLibrary();
        m_library->ExecuteSql(QStringLiteral(
            "insert into Album(id,name,parent_id,remark) values(1,'家',0,'');"
            "insert into Album(id,name,parent_id,remark) values(2,'旅行',0,'')"));
    }

    void openLibrary() {
        m_library = std::make_unique<store::PhotoLibrary>();
        m_library->AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + m_path);
        m_library->AdoConn().open();
    }

    qint64 addPhoto(int album, const QString& name, const QByteArray& bytes,
                    const QString& created = QStringLiteral("2026-01-01 10:00:00")) {
        const QString source = m_dir.filePath(QStringLiteral("source.jpg"));
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
        file.write(bytes);
        file.close();
        db::Query add(&m_library->AdoConn());
        add.setSql(QStringLiteral("select * from picture where 1<>1"));
        add.open();
        add.append();
        add.setInteger(QStringLiteral("album_id"), album);
        add.setText(QStringLiteral("pic_name"), name);
        add.setText(QStringLiteral("file_name"), QStringLiteral("C:\\photos\\") + name);
        add.setText(QStringLiteral("create_date"), created);
        add.loadBlobFromFile(QStringLiteral("pic_content"), source);
        add.post();
        db::Cursor last(m_library->AdoConn(), QStringLiteral("select max(id) from picture"));
        return last.next() ? last.integer(0) : -1;
    }

    // What saving from the viewer does: new bytes and the modification time.
    void savePhoto(qint64 id, const QByteArray& bytes, const QString& when) {
        const QString source = m_dir.filePath(QStringLiteral("saved.jpg"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        db::Query save(&m_library->AdoConn());
        save.setSql(QStringLiteral("select * from picture where id =") + QString::number(id));
        save.open();
        save.edit();
        save.setText(QStringLiteral("modify_date"), when);
        save.loadBlobFromFile(QStringLiteral("pic_content"), source);
        save.post();
    }

    // The main window's parts around a browser on the library (a start of the program).
    void openWindow() {
        m_library->ReloadAlbums();
        m_window.reset();
        BrowserWindow parts = makeBrowserWindow(*m_library);
        m_window = std::move(parts.window);
        m_tree = parts.tree;
        m_browser = parts.browser;
        m_window->show();
    }

    void closeWindow() {
        if (m_browser) m_browser->finishBackgroundWork();
        m_window.reset();
        m_browser = nullptr;
        m_tree = nullptr;
    }

    // Quits the program and puts another file in the library's place (a restore).
    void replaceLibrary(const QString& with) {
        closeWindow();
        m_library.reset();
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QFile::copy(with, m_path));
        openLibrary();
        openWindow();
    }

    void visit(const QString& album) {
        const QList<QTreeWidgetItem*> found =
            m_tree->findItems(album, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        m_tree->setCurrentItem(found.first());
        m_browser->TreeChange(found.first());
        QTRY_VERIFY(!m_browser->thumbnailsLoading());
    }

    // The thumbnails of the album, made or reused; fails when one is missing.
    QList<QImage> thumbnailsOf(const QString& album) {
        m_browser->setDisplayMode(QStringLiteral("2"));
        visit(album);
        QList<QImage> images;
        photos::ThumbnailModel* model = m_browser->ImageEnMView1()->thumbnails();
        for (int i = 0; i < model->count(); ++i) images << model->item(i).image.toImage();
        return images;
    }

    photos::ThumbnailLoader* loader() const { return m_browser->thumbnailLoader(); }

    QString cacheFolder() {
        return photos::ThumbnailCache(photos::ThumbnailCache::libraryKey(*m_library), m_path).folder();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        qputenv("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
    }

    void cleanup() {
        closeWindow();
        m_library.reset();
        ui::SetTempDirLimit(0);
        ui::DeleteTempFiles();
    }

    // Made once from the photo's bytes; then taken from the cache, also after a restart and
    // after the library file was moved. Nothing of it goes into the library or the temporary
    // folder.
    void thumbnailsMadeOnceAndKept() {
        newLibrary();
        addPhoto(1, QStringLiteral("a.jpg"), jpegOf(kBlue));
        addPhoto(1, QStringLiteral("b.jpg"), jpegOf(kRed));
        addPhoto(1, QStringLiteral("c.jpg"), jpegOf(kGreen));
        openWindow();
        const int tempFiles = filesIn(ui::GetAppTempDir());

        const QList<QImage> first = thumbnailsOf(QStringLiteral("家"));
        QCOMPARE(loader()->made(), 3);
        QCOMPARE(loader()->fromCache(), 0);
        QCOMPARE(first.size(), 3);
        const QList<QRgb> colours = {kBlue, kRed, kGreen};
        for (int i = 0; i < 3; ++i) QVERIFY(near(first[i].pixel(5, 5), colours[i]));
        QCOMPARE(filesIn(ui::GetAppTempDir()), tempFiles);
        const QString folder = cacheFolder();
        QVERIFY(folder.startsWith(m_dir.filePath(QStringLiteral("cache/fotarix/"))));
        QCOMPARE(thumbFiles(folder).size(), 3);

        visit(QStringLiteral("旅行"));
        QCOMPARE(thumbnailsOf(QStringLiteral("家")), first);
        QCOMPARE(loader()->made(), 0);
        QCOMPARE(loader()->fromCache(), 3);

        closeWindow();
        openWindow();
        QCOMPARE(thumbnailsOf(QStringLiteral("家")), first);
        QCOMPARE(loader()->fromCache(), 3);

        // Moved elsewhere, the library keeps its cache.
        const QString moved = m_dir.filePath(QStringLiteral("moved.pmd"));
        closeWindow();
        m_library.reset();
        QVERIFY(QFile::rename(m_path, moved));
        m_path = moved;
        openLibrary();
        openWindow();
        QCOMPARE(thumbnailsOf(QStringLiteral("家")), first);
        QCOMPARE(loader()->fromCache(), 3);
        QCOMPARE(cacheFolder(), folder);
        QCOMPARE(filesIn(ui::GetAppTempDir()), tempFiles);
    }

    // A photo whose bytes change gets a new thumbnail: saved from the viewer, put back by a
    // restore, or a new photo under the id a restore made free again.
    void changedPhotosGetNewThumbnails() {
        newLibrary();
        const qint64 a = addPhoto(1, QStringLiteral("a.jpg"), jpegOf(kBlue));
        addPhoto(1, QStringLiteral("b.jpg"), jpegOf(kRed));
        openWindow();
        QVERIFY(near(thumbnailsOf(QStringLiteral("家")).at(0).pixel(5, 5), kBlue));
        // A backup of the library as it is now, with the identity its cache is known by.
        const QString backup = m_dir.filePath(QStringLiteral("backup%1.pmd").arg(m_serial));
        QVERIFY(store::copyLibraryFile(m_path, backup));

        // Saved from the viewer: made again, the other one still from the cache.
        savePhoto(a, jpegOf(kYellow), QStringLiteral("2026-02-01 09:00:00"));
        QList<QImage> images = thumbnailsOf(QStringLiteral("家"));
        QVERIFY(near(images.at(0).pixel(5, 5), kYellow));
        QVERIFY(near(images.at(1).pixel(5, 5), kRed));
        QCOMPARE(loader()->made(), 1);
        QCOMPARE(loader()->fromCache(), 1);

        // A third photo, then the backup restored and another photo added in its place.
        const qint64 c = addPhoto(1, QStringLiteral("c.jpg"), jpegOf(kGreen),
                                  QStringLiteral("2026-03-01 08:00:00"));
        QVERIFY(near(thumbnailsOf(QStringLiteral("家")).at(2).pixel(5, 5), kGreen));
        replaceLibrary(backup);
        images = thumbnailsOf(QStringLiteral("家"));
        QCOMPARE(images.size(), 2);
        QVERIFY(near(images.at(0).pixel(5, 5), kBlue));
        QCOMPARE(loader()->made(), 1);
        QCOMPARE(addPhoto(1, QStringLiteral("c.jpg"), jpegOf(kRed),
                          QStringLiteral("2026-03-01 08:00:07")),
                 c);
        images = thumbnailsOf(QStringLiteral("家"));
        QVERIFY(near(images.at(2).pixel(5, 5), kRed));
    }

    void damagedCacheIsRebuilt_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("folder deleted") << "delete";
        QTest::newRow("files of garbage") << "garbage";
        QTest::newRow("files cut short") << "truncate";
        QTest::newRow("a byte of the image changed") << "flip";
        QTest::newRow("a file where the folder was") << "file";
    }

    void damagedCacheIsRebuilt() {
        QFETCH(QString, damage);
        newLibrary();
        addPhoto(1, QStringLiteral("a.jpg"), jpegOf(kBlue));
        addPhoto(1, QStringLiteral("b.jpg"), jpegOf(kRed));
        openWindow();
        const QList<QImage> good = thumbnailsOf(QStringLiteral("家"));
        const QString folder = cacheFolder();
        const QStringList files = thumbFiles(folder);
        QCOMPARE(files.size(), 2);
        if (damage == u"delete" || damage == u"file") {
            QVERIFY(QDir(folder).removeRecursively());
            if (damage == u"file") {
                QFile blocker(folder);
                QVERIFY(blocker.open(QIODevice::WriteOnly));
                blocker.write("not a folder");
            }
        }
        for (const QString& path : files) {
            if (damage == u"delete" || damage == u"file") break;
            QByteArray bytes = fileBytes(path);
            if (damage == u"garbage") bytes = QByteArray(bytes.size(), '\x5a');
            if (damage == u"truncate") bytes.truncate(bytes.size() / 2);
            if (damage == u"flip") bytes[bytes.size() - 40] = char(bytes[bytes.size() - 40] ^ 0x55);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }

        visit(QStringLiteral("旅行"));
        QList<QImage> again = thumbnailsOf(QStringLiteral("家"));
        QCOMPARE(loader()->made(), 2);
        QCOMPARE(again.size(), 2);
        QVERIFY(near(again.at(0).pixel(5, 5), kBlue));
        QVERIFY(near(again.at(1).pixel(5, 5), kRed));
        visit(QStringLiteral("旅行"));
        again = thumbnailsOf(QStringLiteral("家"));
        QCOMPARE(loader()->fromCache(), 2);
        QCOMPARE(again, good);
    }

    // The caches of libraries that no longer exist, unused for a month, are cleared when the
    // program starts; one unused for less may belong to a library that was moved.
    void cachesOfRemovedLibrariesCleared() {
        newLibrary();
        addPhoto(1, QStringLiteral("a.jpg"), jpegOf(kBlue));
        openWindow();
        thumbnailsOf(QStringLiteral("家"));
        const QString kept = cacheFolder();
        closeWindow();
        const QString gonePath = m_dir.filePath(QStringLiteral("gone.pmd"));
        QVERIFY(QFile::copy(m_path, gonePath));
        QString gone;
        {
            store::PhotoLibrary other;
            other.AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + gonePath);
            other.AdoConn().open();
            other.ExecuteSql(QStringLiteral("delete from parameter"));   // another identity
            gone = photos::ThumbnailCache(photos::ThumbnailCache::libraryKey(other), gonePath).folder();
        }
        QVERIFY(gone != kept);
        QVERIFY(QFile::remove(gonePath));
        QVERIFY(QFileInfo(gone).isDir());
        openWindow();
        QVERIFY(QFileInfo(gone).isDir());
        closeWindow();

        for (const QString& folder : {gone, kept}) {
            QFile record(folder + QStringLiteral("/library.txt"));
            QVERIFY(record.open(QIODevice::ReadWrite));
            QVERIFY(record.setFileTime(QDateTime::currentDateTime().addDays(-31),
                                       QFileDevice::FileModificationTime));
        }
        openWindow();
        QVERIFY(!QFileInfo::exists(gone));
        QVERIFY(QFileInfo(kept).isDir());
    }

    // A read-only library gets a cache too, known by its path and file.
    void readOnlyLibraryHasACache() {
        newLibrary();
        addPhoto(1, QStringLiteral("a.jpg"), jpegOf(kBlue));
        m_library.reset();
        m_library = std::make_unique<store::PhotoLibrary>();
        m_library->AdoConn().setConnectionString(QLatin1String(db::kReadOnlyConnection) + m_path);
        m_library->AdoConn().open();
        openWindow();
        thumbnailsOf(QStringLiteral("家"));
        QCOMPARE(loader()->made(), 1);
        visit(QStringLiteral("旅行"));
        thumbnailsOf(QStringLiteral("家"));
        QCOMPARE(loader()->fromCache(), 1);
        QCOMPARE(m_library->ReadParameter(QStringLiteral("缩略图缓存标识")), QString());
    }

    // Showing an album again writes no photo again; a photo whose bytes changed, or whose file
    // went with the emptied folder, is written anew.
    void revisitsWriteNoNewTempFiles() {
        newLibrary();
        const QByteArray blue = jpegOf(kBlue), yellow = jpegOf(kYellow);
        const qint64 a = addPhoto(1, QStringLiteral("a.jpg"), blue);
        addPhoto(1, QStringLiteral("b.jpg"), jpegOf(kRed));
        addPhoto(2, QStringLiteral("c.jpg"), jpegOf(kGreen));
        openWindow();
        const QString temp = ui::GetAppTempDir();
        visit(QStringLiteral("家"));
        m_browser->tbNextClick();
        visit(QStringLiteral("旅行"));
        QCOMPARE(filesIn(temp), 3);
        for (int pass = 0; pass < 2; ++pass) {
            visit(QStringLiteral("家"));
            m_browser->tbNextClick();
            visit(QStringLiteral("旅行"));
        }
        m_browser->setDisplayMode(QStringLiteral("2"));
        visit(QStringLiteral("家"));
        m_browser->setDisplayMode(QStringLiteral("1"));
        QCOMPARE(filesIn(temp), 3);
        QCOMPARE(m_browser->tempFiles().written(), 3);

        // Saved from the viewer: the next showing holds the new bytes.
        savePhoto(a, yellow, QStringLiteral("2026-02-01 09:00:00"));
        visit(QStringLiteral("家"));
        QCOMPARE(fileBytes(m_browser->rowTempFile(0)), yellow);
        QCOMPARE(m_browser->tempFiles().written(), 4);
        QCOMPARE(filesIn(temp), 3);   // the file of the old bytes is gone

        // Emptied: written once more, then reused again.
        ui::DeleteTempFiles();
        visit(QStringLiteral("旅行"));
        visit(QStringLiteral("家"));
        QCOMPARE(fileBytes(m_browser->rowTempFile(0)), yellow);
        visit(QStringLiteral("旅行"));
        visit(QStringLiteral("家"));
        QCOMPARE(m_browser->tempFiles().written(), 6);
        QCOMPARE(filesIn(temp), 2);
    }

    // Many large photos shown one after another: the folder stays within its limit, and the
    // photo on show keeps its file.
    void tempFolderStaysBounded() {
        newLibrary();
        qint64 largest = 0;
        for (int i = 0; i < 12; ++i) {
            const QByteArray bytes = jpegOf(qRgb(i * 20, 100, 200 - i * 10), {300, 300}, true);
            largest = std::max<qint64>(largest, bytes.size());
            addPhoto(1, QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), bytes);
        }
        const qint64 limit = largest * 7 / 2;
        ui::SetTempDirLimit(limit);
        QCOMPARE(ui::TempDirLimit(), limit);
        openWindow();
        const QString temp = ui::GetAppTempDir();
        visit(QStringLiteral("家"));
        for (int row = 1; row < 12; ++row) {
            m_browser->tbNextClick();
            QCOMPARE(m_browser->selectedRow(), row);
            QVERIFY2(bytesIn(temp) <= limit, qPrintable(QString::number(bytesIn(temp))));
            QVERIFY(QFile::exists(m_browser->rowTempFile(row)));
            QVERIFY(QFile::exists(m_browser->rowTempFile(row - 1)));
        }
        QVERIFY(filesIn(temp) >= 3);
        // The file of a row shown before and removed since is written again when shown.
        m_browser->selectRow(0);
        m_browser->ListView1Click();
        QVERIFY(QFile::exists(m_browser->rowTempFile(0)));
        QVERIFY(bytesIn(temp) <= limit);
    }

    // The list and the thumbnails are answered by the album index alone: no statement run on
    // the UI thread's connection reads the photo rows, whose pages hold the photos' bytes.
    void listStatementsReadNoPhotoPages() {
        newLibrary();
        addPhoto(1, QStringLiteral("a.jpg"), jpegOf(kBlue, {300, 300}, true));
        addPhoto(1, QStringLiteral("b.jpg"), jpegOf(kRed, {300, 300}, true));
        openWindow();
        QStringList statements;
        sqlite3* db = m_library->AdoConn().handle();
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* statement, void*) {
                char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
                static_cast<QStringList*>(context)->append(QString::fromUtf8(sql));
                sqlite3_free(sql);
                return 0;
            },
            &statements);
        m_browser->setDisplayMode(QStringLiteral("1"));
        visit(QStringLiteral("家"));
        const int listStatements = static_cast<int>(statements.size());
        m_browser->setDisplayMode(QStringLiteral("2"));
        visit(QStringLiteral("旅行"));
        visit(QStringLiteral("家"));
        m_browser->viewCommand(302);   // the list by remark
        sqlite3_trace_v2(db, 0, nullptr, nullptr);

        int checked = 0;
        for (int i = 0; i < statements.size(); ++i) {
            const QString& sql = statements[i];
            // Showing the selected photo reads its bytes; that is not a listing.
            if (!sql.contains(QStringLiteral("album_id="), Qt::CaseInsensitive) &&
                !sql.contains(QStringLiteral("album_id ="), Qt::CaseInsensitive))
                continue;
            if (!sql.startsWith(QStringLiteral("select"), Qt::CaseInsensitive)) continue;
            ++checked;
            db::Cursor plan(m_library->AdoConn(), QStringLiteral("explain query plan ") + sql);
            QStringList steps;
            while (plan.next()) steps << plan.text(3);
            const QString text = steps.join(u';');
            QVERIFY2(text.contains(QStringLiteral("COVERING INDEX")), qPrintable(sql + u'\n' + text));
            for (const QString& step : steps)
                QVERIFY2(step.contains(QStringLiteral("COVERING INDEX")) || !step.contains(QStringLiteral("picture"), Qt::CaseInsensitive),
                         qPrintable(sql + u'\n' + text));
        }
        QVERIFY(listStatements >= 1);
        QVERIFY(checked >= 4);   // two lists, two thumbnail loads, the list by remark
    }

    // The search's copy of the names finds what the engine finds, in the same order.
    void searchCopyFindsWhatTheEngineFinds() {
        newLibrary();
        const QStringList names = {"Beach.jpg",  "beach2.JPG", "海边_日落.jpg", "100%.png",
                                   "it's.jpg",   "BEACHES",    "x_y.jpg",       "海边.jpg",
                                   "back\\slash", ""};
        for (int i = 0; i < names.size(); ++i)
            addPhoto(i % 3 == 2 ? 2 : 1, names[i], jpegOf(kBlue));
        m_library->ExecuteSql(QStringLiteral(
            "update picture set remark='Sunset at the BEACH' where pic_name='x_y.jpg';"
            "update picture set album_id=NULL where pic_name='BEACHES';"
            "update picture set remark='海边' where pic_name='100%.png';"
            "update picture set remark='海边的日落 beach' where pic_name='海边_日落.jpg'"));
        photos::PhotoSearchModel model;
        const QStringList fragments = {"",   "beach", "BEACH", "海边", "_",    "%",   "'",
                                       "\\",  "s.j",   "ch2",   "日落", "zzz",  " beach ",
                                       ".jpg", "pg",    "a",     "边_日"};
        for (const QString& fragment : fragments) {
            model.search(m_library->AdoConn(), fragment);
            QStringList engine, copy;
            db::Cursor rows(m_library->AdoConn(), photos::PhotoSearchModel::statementFor(fragment));
            while (rows.next()) engine << rows.text(0) + u'/' + rows.text(1);
            for (int row = 0; row < model.rowCount(); ++row)
                copy << model.photoId(row) + u'/' + model.albumId(row);
            QVERIFY2(copy == engine, qPrintable(fragment + u": " + copy.join(u' ') + u" | " + engine.join(u' ')));
        }
        // The copy follows changes made since, here and through another connection.
        m_library->ExecuteSql(QStringLiteral("update picture set pic_name='Lake' where pic_name='Beach.jpg'"));
        model.search(m_library->AdoConn(), QStringLiteral("lake"));
        QCOMPARE(model.rowCount(), 1);
        {
            store::PhotoLibrary other;
            other.AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + m_path);
            other.AdoConn().open();
            other.ExecuteSql(QStringLiteral("update picture set remark='lakeside' where pic_name='x_y.jpg'"));
        }
        model.search(m_library->AdoConn(), QStringLiteral("lake"));
        QCOMPARE(model.rowCount(), 2);
    }
};

QTEST_MAIN(TestCache)
#include "test_cache.moc"
