// Adding photo files when the file or the disk lets the add down: a file that changes while
// it is stored, a library on a full disk, a library another program holds locked. Each case
// goes through the add-photos command of a real window on a real library file, and checks
// the rows the file keeps and the message the person reads.
#include <sqlite3.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoCommands.h"
#include "photos/PhotoImport.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "store/PhotoLibrary.h"
#include "support/AlbumTree.h"
#include "support/TestLibrary.h"
#include "support/TreeNodes.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/Utils.h"
#include "ui/WaitWindows.h"

namespace {

// Bytes that differ from position to position, so that a tail of zeros or a mixed-up file
// shows.
QByteArray patternBytes(qint64 size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) c = static_cast<char>(((seed = seed * 1103515245u + 12345u) >> 24) | 1);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Resizes a file when the engine inserts the n-th row: the moment after the file was measured
// for its row and before its bytes are streamed in.
struct ResizeOnInsert {
    QString path;
    qint64 size = 0;
    int atInsert = 1;
    int inserts = 0;
};

void resizeOnInsert(void* data, int operation, const char*, const char*, sqlite3_int64) {
    auto* resize = static_cast<ResizeOnInsert*>(data);
    if (operation == SQLITE_INSERT && ++resize->inserts == resize->atInsert)
        QFile::resize(resize->path, resize->size);
}

// A small tmpfs, unmounted when the object goes.
class SmallDisk final {
public:
    explicit SmallDisk(const QString& dir) : m_dir(dir) {
        QDir().mkpath(dir);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=8m"), QStringLiteral("tmpfs"), dir});
        m_mounted = mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit &&
                    mount.exitCode() == 0;
        if (!m_mounted) m_error = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    }
    ~SmallDisk() {
        if (m_mounted) QProcess::execute(QStringLiteral("umount"), {m_dir});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QString m_dir;
    bool m_mounted = false;
    QString m_error;
};

}  // namespace

class TestPhotoImport final : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    QString m_files;  // source files made by the tests
    QString m_libraryPath;
    qint64 m_albumId = 0;  // "家庭", the album photos are added to

    std::unique_ptr<SmallDisk> m_disk;
    std::unique_ptr<store::PhotoLibrary> m_library;
    std::unique_ptr<QWidget> m_window;
    QTreeWidget* m_tree = nullptr;
    photos::PhotoCommands* m_commands = nullptr;
    QList<ui::dialogs::Request> m_requests;
    QStringList m_chosen;  // the files the add-photos dialog answers with

    // A library from the real schema at path with the albums "数码相册" and "家庭" under it,
    // opened as the program opens it, in a window with the tree, the photo list and the
    // photo commands.
    void start(const QString& path) {
        m_libraryPath = path;
        QVERIFY(testsupport::makeEmptyLibrary(path));
        {
            db::Connection conn;
            conn.setConnectionString(QLatin1String(db::kReadWriteConnection) + path);
            conn.open();
            conn.execute(QStringLiteral("insert into Album(name,parent_id,remark) values('数码相册',0,'')"));
            conn.execute(QStringLiteral("insert into Album(name,parent_id,remark) values('家庭',%1,'')")
                             .arg(conn.lastInsertId()));
            m_albumId = conn.lastInsertId();
        }
        m_library = std::make_unique<store::PhotoLibrary>();
        m_library->AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + path);
        m_library->AdoConn().open();
        m_library->ReloadAlbums();

        m_window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(m_window.get());
        m_tree = new QTreeWidget(m_window.get());
        m_tree->setHeaderHidden(true);
        row->addWidget(m_tree);
        photos::PhotoBrowser::Context context;
        for (QWidget** host : {&context.listHost, &context.previewHost, &context.infoHost}) {
            *host = new QWidget(m_window.get());
            new QVBoxLayout(*host);
            row->addWidget(*host);
        }
        context.statusBar = new QStatusBar(m_window.get());
        row->addWidget(context.statusBar);
        auto* maker = new TTreeMaker(m_window.get());
        testsupport::bindAlbumTree(*maker, m_tree, &m_library->ADOQuery1());
        maker->setShowFindTreeMenu(false);
        context.library = m_library.get();
        context.treeMaker = maker;
        context.tree = m_tree;
        auto* browser = new photos::PhotoBrowser(context, m_window.get());
        albums::setTreeChangedHandler(m_tree, [browser](QTreeWidget*, QTreeWidgetItem* node) {
            browser->TreeChange(node);
        });
        m_commands = new photos::PhotoCommands({m_library.get(), browser, m_tree, maker, m_window.get()},
                                               m_window.get());
        maker->BuildTree(QStringLiteral("0"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTreeWidgetItem* album = testsupport::findNode(m_tree, QStringLiteral("家庭"));
        QVERIFY(album);
        m_tree->setCurrentItem(album);
    }

    // A library on an 8 MB tmpfs; skips the test where mounting is not permitted.
    bool startOnSmallDisk() {
        const QString dir = m_base.filePath(QStringLiteral("disk"));
        m_disk = std::make_unique<SmallDisk>(dir);
        if (!m_disk->mounted()) return false;
        start(dir + QStringLiteral("/lib.pmd"));
        return true;
    }

    QStringList makeSources(const QString& stem, int count, qint64 size) {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            files << m_files + stem + QString::number(i) + QStringLiteral(".jpg");
            writeFile(files.last(), patternBytes(size, static_cast<quint32>(i + 1)));
        }
        return files;
    }

    // The photos of the album as the library file holds them: pic_name and bytes, in id order,
    // read through a connection of its own.
    QList<QPair<QString, QByteArray>> storedPhotos() const {
        db::Connection conn;
        conn.setConnectionString(QLatin1String(db::kReadWriteConnection) + m_libraryPath);
        conn.open();
        db::Query q(&conn);
        q.setSql(QStringLiteral("select * from picture order by id"));
        q.open();
        QList<QPair<QString, QByteArray>> rows;
        for (q.first(); !q.eof(); q.next())
            rows.append({q.asText(QStringLiteral("pic_name")), q.value(QStringLiteral("pic_content")).toByteArray()});
        return rows;
    }

    QString integrity() const {
        db::Connection conn;
        conn.setConnectionString(QLatin1String(db::kReadWriteConnection) + m_libraryPath);
        conn.open();
        db::Query q(&conn);
        q.setSql(QStringLiteral("pragma integrity_check"));
        q.open();
        return q.asText(QStringLiteral("integrity_check"));
    }

    QStringList messages() const {
        QStringList texts;
        for (const auto& r : m_requests)
            if (r.kind == ui::dialogs::Kind::MessageBox) texts << r.text;
        return texts;
    }

    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The stored photos are the first files chosen, whole, in order, and the failing file is
    // the one after them, named in the one message shown. Answers how many went in.
    int checkEverythingBeforeTheFailure(const QStringList& files) {
        const QStringList told = messages();
        if (told.size() != 1) {
            qWarning() << "messages:" << told;
            return -1;
        }
        qsizetype failed = -1;
        for (qsizetype i = 0; i < files.size(); ++i)
            if (told[0].contains(QStringLiteral("“") + QDir::toNativeSeparators(files[i]) +
                                 QStringLiteral("”没有加入相册")))
                failed = i;
        if (failed < 0) {
            qWarning() << "no file named in" << told[0];
            return -1;
        }
        const auto photos = storedPhotos();
        if (photos.size() != failed) {
            qWarning() << photos.size() << "photos stored before the failing file" << failed;
            return -1;
        }
        for (qsizetype i = 0; i < failed; ++i) {
            if (photos[i].first != QFileInfo(files[i]).fileName() ||
                photos[i].second != fileBytes(files[i])) {
                qWarning() << "photo" << i << "is not the file" << files[i];
                return -1;
            }
        }
        return static_cast<int>(failed);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_base.isValid());
        for (const char* sub : {"home", "tmp", "files"}) QDir(m_base.path()).mkpath(QString::fromLatin1(sub));
        qputenv("FOTARIX_HOME", QFile::encodeName(m_base.filePath(QStringLiteral("home"))));
        qputenv("TMPDIR", QFile::encodeName(m_base.filePath(QStringLiteral("tmp"))));
        m_files = m_base.filePath(QStringLiteral("files")) + u'/';
    }

    void init() {
        ui::clearNoticeHistory();
        m_requests.clear();
        m_chosen.clear();
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_requests << r;
            ui::dialogs::Answer a;
            if (r.kind == ui::dialogs::Kind::OpenFiles) a.files = m_chosen;
            return a;
        });
    }

    void cleanup() {
        ui::dialogs::setResponder({});
        m_window.reset();
        m_library.reset();
        ui::CloseWaitWindow();
        ui::DeleteTempFiles();
        m_disk.reset();
        QDir(m_files).removeRecursively();
        QDir().mkpath(m_files);
    }

    // A file that changes its length while it is stored fails that photo alone: the photos
    // before it stay whole, the changed file leaves no row, and the message names it.
    void changingFileIsNotStored_data() {
        QTest::addColumn<qint64>("newSize");
        QTest::newRow("shrunk to half") << qint64(1536 * 1024 + 99);
        QTest::newRow("emptied") << qint64(0);
        QTest::newRow("grown") << qint64(4 * 1024 * 1024);
    }
    void changingFileIsNotStored() {
        QFETCH(qint64, newSize);
        start(m_base.filePath(QStringLiteral("changing.pmd")));
        m_chosen = makeSources(QStringLiteral("changing"), 3, 3 * 1024 * 1024 + 5);
        const QByteArray first = fileBytes(m_chosen[0]);
        ResizeOnInsert resize{m_chosen[1], newSize, 2};
        sqlite3_update_hook(m_library->AdoConn().handle(), resizeOnInsert, &resize);
        m_commands->AddPhotos();
        sqlite3_update_hook(m_library->AdoConn().handle(), nullptr, nullptr);
        QCOMPARE(QFile(m_chosen[1]).size(), newSize);

        const auto photos = storedPhotos();
        QCOMPARE(photos.size(), 1);
        QCOMPARE(photos[0].first, QStringLiteral("changing0.jpg"));
        QVERIFY(photos[0].second == first);
        const QStringList told = messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(QStringLiteral("照片文件“") + QDir::toNativeSeparators(m_chosen[1]) +
                                    QStringLiteral("”没有加入相册：\n")),
                 qPrintable(told[0]));
        QVERIFY2(told[0].contains(QStringLiteral("在它之前的 1 张照片已经加入相册。其后的 1 个文件没有添加。")),
                 qPrintable(told[0]));
        QCOMPARE(integrity(), QStringLiteral("ok"));
    }

    // On a full disk the engine drops the open batch of added photos; they are added again, so
    // that every photo before the one that did not fit is kept whole.
    void fullDiskKeepsEveryPhotoBeforeTheFailure() {
        if (!startOnSmallDisk())
            QSKIP(qPrintable(QStringLiteral("a tmpfs cannot be mounted here (") + m_disk->error() +
                             QStringLiteral("), so a full disk cannot be made")));
        m_chosen = makeSources(QStringLiteral("full"), 12, 1024 * 1024);
        m_commands->AddPhotos();
        const int added = checkEverythingBeforeTheFailure(m_chosen);
        QVERIFY(added > 0);
        // The person reads what happened and what to do in Chinese; the engine's words follow
        // as a detail.
        const QStringList lines = messages()[0].split(u'\n');
        QVERIFY2(lines.size() == 5, qPrintable(messages()[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("磁盘空间已满")) && lines[1].contains(QStringLiteral("请")),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("详细信息：database or disk is full"));
        QCOMPARE(lines[3], QString());
        QCOMPARE(lines[4], QStringLiteral("在它之前的 %1 张照片已经加入相册。其后的 %2 个文件没有添加。")
                               .arg(added)
                               .arg(m_chosen.size() - added - 1));
        QCOMPARE(integrity(), QStringLiteral("ok"));
    }

    // Another program holding the library locked for writing: nothing is added, and the
    // message says so in Chinese with the engine's words as a detail.
    void lockedLibraryIsToldInChinese() {
        start(m_base.filePath(QStringLiteral("locked.pmd")));
        m_chosen = makeSources(QStringLiteral("locked"), 2, 1000);
        db::Connection holder;
        holder.setConnectionString(QLatin1String(db::kReadWriteConnection) + m_libraryPath);
        holder.open();
        holder.execute(QStringLiteral("BEGIN IMMEDIATE"));
        holder.execute(QStringLiteral("update Album set remark='held' where id=1"));
        m_commands->AddPhotos();
        holder.execute(QStringLiteral("ROLLBACK"));

        QVERIFY(storedPhotos().isEmpty());
        const QStringList told = messages();
        QCOMPARE(told.size(), 1);
        const QStringList lines = told[0].split(u'\n');
        QVERIFY2(lines.size() == 5, qPrintable(told[0]));
        QCOMPARE(lines[0], QStringLiteral("照片文件“") + QDir::toNativeSeparators(m_chosen[0]) +
                               QStringLiteral("”没有加入相册："));
        QVERIFY2(lines[1].contains(QStringLiteral("已锁定")) && lines[1].contains(QStringLiteral("请")),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("详细信息：database is locked"));
        QCOMPARE(lines[4], QStringLiteral("其后的 1 个文件没有添加。"));
    }

    // The same with batches of a few photos: the committed batches stay, the lost one is added
    // again photo by photo.
    void fullDiskWithSmallBatches_data() {
        QTest::addColumn<int>("batchFiles");
        QTest::newRow("two a batch") << 2;
        QTest::newRow("four a batch") << 4;
    }
    void fullDiskWithSmallBatches() {
        QFETCH(int, batchFiles);
        if (!startOnSmallDisk())
            QSKIP(qPrintable(QStringLiteral("a tmpfs cannot be mounted here (") + m_disk->error() +
                             QStringLiteral("), so a full disk cannot be made")));
        const QStringList files = makeSources(QStringLiteral("batch"), 12, 1024 * 1024);
        photos::ImportOptions options;
        options.batchFiles = batchFiles;
        const photos::ImportResult r = photos::addPhotoFiles(
            *m_library, QString::number(m_albumId), files, {}, options);
        QVERIFY(!r.ok());
        const qsizetype failed = files.indexOf(r.failedFile);
        QVERIFY2(failed > 0, qPrintable(r.failedFile));
        QCOMPARE(r.added(), failed);
        const auto photos = storedPhotos();
        QCOMPARE(photos.size(), failed);
        for (qsizetype i = 0; i < failed; ++i) QVERIFY(photos[i].second == fileBytes(files[i]));
        QCOMPARE(integrity(), QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestPhotoImport)
#include "test_photo_import.moc"
