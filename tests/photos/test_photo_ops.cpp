// The photo commands on real library files: adding files (bytes unchanged, failures part-way),
// editing names and descriptions, moving to the recycle bin, exporting the preview, acquiring
// from SANE's test device, and the refusals of a read-only library.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoCommands.h"
#include "photos/PhotoImport.h"
#include "photos/PhotoListView.h"
#include "photos/ScanSourceDialog.h"
#include "photos/TFrmPic_Edit.h"
#include "photos/ThumbnailView.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/image/ImageView.h"
#include "store/PhotoLibrary.h"
#include "support/AlbumTree.h"
#include "support/ModalDialogs.h"
#include "support/TestFiles.h"
#include "support/TestLibrary.h"
#include "support/TreeNodes.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/TFrm_Wait.h"
#include "ui/Utils.h"
#include "ui/WaitWindows.h"

namespace {

using testsupport::fileBytes;

// The one message-box text that each write command on a read-only library must show.
// readOnlyLibraryRefusesEveryWrite compares the single recorded request against it word for word.
const QString kReadOnlyText = QStringLiteral("当前照片库是以只读方式打开的，不能进行修改！");

// Encodes a w x h JPEG at quality 90, filled with colour and crossed by a diagonal of differing
// pixels. Different sizes and colours therefore give different bytes, and a stored photo can be
// matched to its source.
QByteArray jpegBytes(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    // The diagonal is marked on every third row at x = y % w, which keeps x inside the image when
    // h exceeds w. For 60 x 40 it marks (0,0), (3,3) … (39,39); for 8 x 8 it marks (0,0), (3,3),
    // (6,6).
    for (int y = 0; y < h; y += 3) image.setPixel(y % w, y, qRgb(y % 256, 0, 255 - y % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Stops the whole run with qFatal when the file cannot be opened or is not written in full. No
// test then goes on with a missing or truncated source file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

// Runs step as the unprivileged user "nobody" (effective ids only, so that root comes back),
// with the folders it writes in (the library's, the temporary one) lent to that user: file
// permissions then stop the step as they stop a person, where root reads every file. False,
// without running step, when that cannot be set up.
bool runAsNobody(const QStringList& folders, const std::function<void()>& step) {
    // With no "nobody" entry the function returns false before any folder is touched or any id
    // changes.
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) return false;
    // Keeps each lent folder's original owner and group, so they can be given back after the step,
    // including when lending stops part-way.
    QList<std::pair<QByteArray, struct stat>> lent;
    bool ready = true;
    for (const QString& folder : folders) {
        const QByteArray path = QFile::encodeName(folder);
        struct stat owner {};
        // stat comes first to save the owner, then chown hands the folder to nobody. The first
        // failure ends the loop with ready false; folders lent before it are still in lent and are
        // restored below.
        ready = stat(path.constData(), &owner) == 0 &&
                chown(path.constData(), nobody->pw_uid, nobody->pw_gid) == 0;
        if (!ready) break;
        lent.append({path, owner});
    }
    // The group id is changed before the user id, because once the effective user is nobody the
    // process can no longer change its group. The && chain stops at the first failure.
    const bool dropped = ready && setegid(nobody->pw_gid) == 0 && seteuid(nobody->pw_uid) == 0;
    // The step runs only when every folder was lent and both effective ids were dropped.
    if (dropped) step();
    // Restoring runs whether or not the drop worked, user id first, because setting the group back
    // needs the effective user to be root. A failure here is fatal, since every later test would
    // run with the wrong ids.
    if (seteuid(0) != 0 || setegid(0) != 0) qFatal("cannot become root again");
    // Gives each folder back its saved owner and group, whether or not step ran.
    for (const auto& [path, owner] : lent)
        if (chown(path.constData(), owner.st_uid, owner.st_gid) != 0)
            qFatal("cannot give back %s", path.constData());
    // True only when step actually ran. The caller skips the test on false.
    return dropped;
}

// One photo row as the library file holds it, read through a connection of its own.
struct StoredPhoto {
    // Album id, type and size are QVariants so that a NULL column can be told apart from 0. The
    // tests check isNull on them: the album id is NULL for a photo moved to the recycle bin, and
    // type and size are NULL for a newly added file.
    qint64 id = 0;
    QVariant albumId;
    QString name, fileName, createDate, modifyDate, remark;
    QVariant picType, fileSize;
    QByteArray content;
};

}  // namespace

// Each test gets a new library file and window through start(), drives PhotoCommands as the menus
// would, and then checks three things. These are the rows read back through a separate connection,
// the dialog requests the responder recorded, and the notices shown.
class TestPhotoOps final : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    QString m_files;       // source files made by the tests
    QString m_libraryPath;
    // Numbers the library files lib1.pmd, lib2.pmd and so on, so that each test opens a file no
    // earlier test has written.
    int m_serial = 0;
    qint64 m_rootId = 0;
    // The third album "旅行" is inserted right after this one and has no field of its own. Tests
    // reach it as m_albumId + 1, which relies on the two inserts getting consecutive ids.
    qint64 m_albumId = 0;  // "家庭" under the root, holding the fixture photos

    std::unique_ptr<store::PhotoLibrary> m_library;
    std::unique_ptr<QWidget> m_window;
    QTreeWidget* m_tree = nullptr;
    TTreeMaker* m_maker = nullptr;
    photos::PhotoBrowser* m_browser = nullptr;
    photos::PhotoCommands* m_commands = nullptr;

    // What the dialogs were asked, and how they answer.
    QList<ui::dialogs::Request> m_requests;
    // init resets this to return an empty Answer for every request. Tests replace it, also
    // part-way through, and the responder set in init calls whichever function is current.
    std::function<ui::dialogs::Answer(const ui::dialogs::Request&)> m_answer;

    // ---- library -------------------------------------------------------------------------

    void createLibrary() {
        // The pre-increment gives the first test lib1.pmd.
        m_libraryPath = m_base.filePath(QStringLiteral("lib%1.pmd").arg(++m_serial));
        QVERIFY(testsupport::makeEmptyLibrary(m_libraryPath));
        db::Connection conn;
        conn.setConnectionString(QLatin1String(db::kReadWriteConnection) + m_libraryPath);
        conn.open();
        conn.execute(QStringLiteral("insert into Album(name,parent_id,remark) values('数码相册',0,'')"));
        // The root album's id becomes parent_id for the two albums inserted below.
        m_rootId = conn.lastInsertId();
        conn.execute(QStringLiteral("insert into Album(name,parent_id,remark) values('家庭',%1,'')").arg(m_rootId));
        m_albumId = conn.lastInsertId();
        conn.execute(QStringLiteral("insert into Album(name,parent_id,remark) values('旅行',%1,'')").arg(m_rootId));
        // Two photos in 家庭, inserted the way the program inserts them.
        for (const char* name : {"a.jpg", "b.jpg"}) {
            // The source files stay in m_files and their paths go into file_name. Later checks
            // compare stored bytes and export sizes against these files.
            const QString source = m_files + QString::fromLatin1(name);
            writeFile(source, jpegBytes(60, 40, name[0] == 'a' ? Qt::red : Qt::green));
            db::Query q(&conn);
            // The condition 1<>1 opens an empty result set that still has the picture columns, so
            // insert() and post() add one row without loading any existing row.
            q.setSql(QStringLiteral("select * from picture where 1<>1"));
            q.open();
            q.insert();
            q.setInteger(QStringLiteral("album_id"), m_albumId);
            q.setText(QStringLiteral("pic_name"), QString::fromLatin1(name));
            q.setText(QStringLiteral("file_name"), source);
            q.setText(QStringLiteral("create_date"), QStringLiteral("2024-01-02 03:04:05"));
            q.setText(QStringLiteral("remark"), QStringLiteral("remark of ") + QString::fromLatin1(name));
            // The blob is read from the file just written, so content equals fileBytes(source).
            q.loadBlobFromFile(QStringLiteral("pic_content"), source);
            q.post();
        }
    }

    void openLibrary(bool readOnly) {
        // The connection-string prefix decides read-only or read-write. The QCOMPARE checks that
        // the library reports the same mode before its albums are loaded.
        m_library = std::make_unique<store::PhotoLibrary>();
        m_library->AdoConn().setConnectionString(
            QLatin1String(readOnly ? db::kReadOnlyConnection : db::kReadWriteConnection) + m_libraryPath);
        m_library->AdoConn().open();
        QCOMPARE(m_library->readOnly(), readOnly);
        m_library->ReloadAlbums();
    }

    // The where text is pasted into the SQL as is. It reads through a connection of its own, so
    // the checks see what the library connection has committed to the file.
    QList<StoredPhoto> stored(const QString& where = QStringLiteral("1=1")) const {
        db::Connection conn;
        conn.setConnectionString(QLatin1String(db::kReadWriteConnection) + m_libraryPath);
        conn.open();
        db::Query q(&conn);
        // Rows come back in id order, which is insert order for these tables, so index i matches
        // the i-th photo added.
        q.setSql(QStringLiteral("select * from picture where ") + where + QStringLiteral(" order by id"));
        q.open();
        QList<StoredPhoto> rows;
        for (q.first(); !q.eof(); q.next()) {
            StoredPhoto p;
            p.id = q.asInteger("id");
            p.albumId = q.value("album_id");
            p.name = q.asText("pic_name");
            p.fileName = q.asText("file_name");
            p.createDate = q.asText("create_date");
            p.modifyDate = q.asText("modify_date");
            p.remark = q.asText("remark");
            p.picType = q.value("pic_type");
            p.fileSize = q.value("file_size");
            p.content = q.value("pic_content").toByteArray();
            rows << p;
        }
        return rows;
    }

    QList<StoredPhoto> inAlbum(qint64 album) const {
        // Used with m_albumId for "家庭" and with m_albumId + 1 for "旅行".
        return stored(QStringLiteral("album_id=") + QString::number(album));
    }

    // ---- window --------------------------------------------------------------------------

    void buildWindow() {
        m_window = std::make_unique<QWidget>();
        // The tree and info host sit on the left; the photo list, preview and status bar sit on
        // the right. The hosts are empty widgets with a layout, for PhotoBrowser to fill.
        m_window->resize(900, 650);
        auto* row = new QHBoxLayout(m_window.get());
        m_tree = new QTreeWidget(m_window.get());
        m_tree->setObjectName(QStringLiteral("Tree"));
        m_tree->setHeaderHidden(true);
        auto* left = new QVBoxLayout;
        left->addWidget(m_tree, 1);
        auto* infoHost = new QWidget(m_window.get());
        new QVBoxLayout(infoHost);
        left->addWidget(infoHost);
        row->addLayout(left);
        auto* right = new QVBoxLayout;
        auto* listHost = new QWidget(m_window.get());
        new QVBoxLayout(listHost);
        auto* previewHost = new QWidget(m_window.get());
        new QVBoxLayout(previewHost);
        right->addWidget(listHost, 1);
        right->addWidget(previewHost, 1);
        auto* status = new QStatusBar(m_window.get());
        right->addWidget(status);
        row->addLayout(right, 1);

        m_maker = new TTreeMaker(m_window.get());
        // Binds the tree to the library's own query, so openLibrary must have run first.
        testsupport::bindAlbumTree(*m_maker, m_tree, &m_library->ADOQuery1());
        m_maker->setShowFindTreeMenu(false);

        photos::PhotoBrowser::Context context;
        context.library = m_library.get();
        context.treeMaker = m_maker;
        context.tree = m_tree;
        context.listHost = listHost;
        context.previewHost = previewHost;
        context.infoHost = infoHost;
        context.statusBar = status;
        m_browser = new photos::PhotoBrowser(context, m_window.get());
        // Every change of the current tree node reaches the browser, which is how openAlbum causes
        // an album's photos to be listed.
        albums::setTreeChangedHandler(m_tree, [this](QTreeWidget*, QTreeWidgetItem* n) {
            m_browser->TreeChange(n);
        });
        // The commands get the library, browser, tree, tree maker and window, which are the same
        // objects the test later inspects.
        m_commands = new photos::PhotoCommands(
            {m_library.get(), m_browser, m_tree, m_maker, m_window.get()}, m_window.get());
        // Builds from parent "0", the parent_id createLibrary gave the root album.
        m_maker->BuildTree(QStringLiteral("0"));
        m_window->show();
        // Waits until the window is on screen, so that selection and preview behave as they do for
        // a visible window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The order matters: the window binds the library's query, and the library needs the file
    // createLibrary wrote.
    void start(bool readOnly = false) {
        createLibrary();
        openLibrary(readOnly);
        buildWindow();
    }

    void openAlbum(const QString& caption) {
        QTreeWidgetItem* node = testsupport::findNode(m_tree, caption);
        QVERIFY2(node, qPrintable(caption));
        // Makes the node current, then checks that albums::selectedNode reports the same node,
        // because the add and acquire commands use that to find their album.
        m_tree->setCurrentItem(node);
        QCOMPARE(albums::selectedNode(m_tree), node);
    }

    void deselectAlbums() {
        // With no node selected, the add and acquire commands must refuse with a notice.
        m_tree->clearSelection();
        QVERIFY(!albums::selectedNode(m_tree));
    }

    photos::PhotoListView* list() const { return m_browser->ListView1(); }

    QStringList captions() const {
        QStringList c;
        // Captions in row order, as the list view shows them.
        for (int r = 0; r < list()->rowCount(); ++r) c << list()->caption(r);
        return c;
    }

    // Returns -1 when no row has that caption.
    int rowNamed(const QString& caption) const { return static_cast<int>(captions().indexOf(caption)); }

    QStringList messages() const {
        QStringList texts;
        for (const auto& r : m_requests)
            if (r.kind == ui::dialogs::Kind::MessageBox) texts << r.text;
        return texts;
    }

    QString makeSource(const QString& name, const QByteArray& bytes) {
        // Writes bytes into the shared files folder and returns the full path, ready to be
        // answered from a file picker.
        const QString path = m_files + name;
        writeFile(path, bytes);
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_base.isValid());
        // The sane and out folders are for the scanner configuration and for export targets.
        for (const char* sub : {"home", "tmp", "files", "sane", "out"}) QDir(m_base.path()).mkpath(sub);
        // Settings and temporary files go under the test's own folder, so that GetAppTempDir and
        // the remembered folders never touch a real home.
        qputenv("FOTARIX_HOME", QFile::encodeName(m_base.filePath("home")));
        qputenv("TMPDIR", QFile::encodeName(m_base.filePath("tmp")));
        // A SANE configuration that loads only the "test" backend, whose devices test:0 and test:1
        // the acquisition tests expect to be listed.
        writeFile(m_base.filePath("sane/dll.conf"), "test\n");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_base.filePath("sane")));
        m_files = m_base.filePath("files") + u'/';
    }

    void init() {
        // Starts each test with no settings file, so the pickers propose their default folders.
        QFile::remove(m_base.filePath("home/fotarix.ini"));  // no folder remembered from before
        ui::clearNoticeHistory();
        m_requests.clear();
        m_answer = [](const ui::dialogs::Request&) { return ui::dialogs::Answer{}; };
        // Records every dialog request in order, then answers with the current m_answer.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_requests << r;
            return m_answer(r);
        });
    }

    void cleanup() {
        // The responder is cleared first. The window goes before the library because its widgets
        // were given the raw library pointer. The wait window and temporary files are then
        // cleared, so that the next test starts with none.
        ui::dialogs::setResponder({});
        m_window.reset();
        m_library.reset();
        ui::CloseWaitWindow();
        ui::DeleteTempFiles();
    }

    // ---- adding --------------------------------------------------------------------------

    void addingTheSameFileTwice_data() {
        QTest::addColumn<QString>("mode");
        // Mode "1" stays in the list view; mode "2" switches to thumbnails with
        // thumbnailModeSwitch before adding.
        QTest::newRow("list") << "1";
        QTest::newRow("thumbnails") << "2";
    }

    void addingTheSameFileTwice() {
        QFETCH(QString, mode);
        start();
        openAlbum(QStringLiteral("旅行"));
        if (mode == u"2") m_browser->thumbnailModeSwitch();
        // Bytes after the JPEG end make the source a file that re-encoding would not reproduce, so
        // equal content proves the file was stored byte for byte.
        const QByteArray bytes = jpegBytes(320, 200, Qt::blue) + QByteArray("trailing bytes kept");
        // The space, the Chinese characters and the apostrophe check that the name is stored as
        // chosen.
        const QString source = makeSource(QStringLiteral("海边 it's.jpg"), bytes);
        int waitMaximum = -1;
        m_answer = [&](const ui::dialogs::Request& r) {
            ui::dialogs::Answer a;
            // The same path is chosen twice; both copies become separate rows, with the ids
            // checked as different below.
            if (r.kind == ui::dialogs::Kind::OpenFiles) a.files = {source, source};
            return a;
        };
        // One second earlier, so that a create_date stored to whole seconds still falls inside the
        // range.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QTimer probe;
        // A zero-interval timer fires whenever the command lets events run and records the wait
        // window's maximum. It should be 2, one step for each chosen file.
        connect(&probe, &QTimer::timeout, this, [&] {
            if (ui::waitWindow()) waitMaximum = ui::waitWindow()->maximum();
        });
        probe.start(0);
        // 104 is the command the read-only tests list as "add".
        QVERIFY(m_commands->run(104));
        probe.stop();

        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(int(m_requests[0].kind), int(ui::dialogs::Kind::OpenFiles));
        QCOMPARE(m_requests[0].filter, photos::PhotoCommands::openImageFilter());
        QVERIFY(ui::waitWindow() == nullptr);
        // By now the command has closed its wait window, and the probe saw a maximum of 2.
        QCOMPARE(waitMaximum, 2);

        const QList<StoredPhoto> photos = inAlbum(m_albumId + 1);
        QCOMPARE(photos.size(), 2);
        for (const StoredPhoto& p : photos) {
            QCOMPARE(p.name, QStringLiteral("海边 it's.jpg"));
            QCOMPARE(p.fileName, source);
            QCOMPARE(p.content, bytes);
            QCOMPARE(p.content, fileBytes(source));
            // create_date is set to the time of adding, while modify_date, remark, pic_type and
            // file_size are left empty or NULL.
            const QDateTime created = db::parseDateTime(p.createDate);
            QVERIFY2(created >= before && created <= QDateTime::currentDateTime(), qPrintable(p.createDate));
            QVERIFY(p.modifyDate.isEmpty());
            QVERIFY(p.remark.isEmpty());
            QVERIFY(p.picType.isNull());
            QVERIFY(p.fileSize.isNull());
        }
        QVERIFY(photos[0].id != photos[1].id);
        QCOMPARE(inAlbum(m_albumId).size(), 2);   // the other album is untouched

        // In list mode both rows appear and none is selected. In thumbnail mode the list stays
        // hidden and the thumbnail view holds both photos.
        if (mode == u"1") {
            QCOMPARE(captions(), QStringList({"海边 it's.jpg", "海边 it's.jpg"}));
            QCOMPARE(list()->selectedRow(), -1);
        } else {
            QVERIFY(list()->isHidden());
            QCOMPARE(m_browser->ImageEnMView1()->count(), 2);
        }
    }

    void addingNeedsAnAlbumAndStopsOnCancel() {
        start();
        const QByteArray fileBefore = fileBytes(m_libraryPath);
        deselectAlbums();
        m_commands->AddPhotos();
        // With no album there is no picker; the refusal is a notice of the error kind, not a
        // message box.
        QVERIFY(m_requests.isEmpty());
        QCOMPARE(ui::noticeHistory().size(), 1);
        QCOMPARE(ui::noticeHistory()[0].text, QStringLiteral("请选择相册后再增加照片！"));
        QCOMPARE(ui::noticeHistory()[0].kind, int(ui::NoticeError));

        openAlbum(QStringLiteral("旅行"));
        m_answer = [](const ui::dialogs::Request&) {
            ui::dialogs::Answer a;
            // A cancelled picker: the one request is the picker itself, and no wait window or rows
            // follow.
            a.accepted = false;
            return a;
        };
        m_commands->AddPhotos();
        QCOMPARE(m_requests.size(), 1);
        QVERIFY(ui::waitWindow() == nullptr);
        QCOMPARE(stored().size(), 2);
        // The whole library file is compared byte for byte, so even a write that changes no row
        // would show.
        QCOMPARE(fileBytes(m_libraryPath), fileBefore);
    }

    void failurePartWay_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // Each kind makes the third of four chosen files fail in its own way, and reason is the
        // text the message must contain.
        QTest::newRow("removed after choosing") << "removed" << "无法读取文件";
        QTest::newRow("a folder") << "folder" << "无法读取文件";
        QTest::newRow("no permission") << "permission" << "无法读取文件";
        QTest::newRow("over 1 GB") << "huge" << "超过 1 GB";
    }

    void failurePartWay() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        start();
        openAlbum(QStringLiteral("旅行"));
        const QByteArray one = jpegBytes(100, 80, Qt::yellow);
        const QByteArray two = jpegBytes(90, 70, Qt::cyan);
        const QString first = makeSource(QStringLiteral("1.jpg"), one);
        const QString second = makeSource(QStringLiteral("2.jpg"), two);
        const QString last = makeSource(QStringLiteral("4.jpg"), one);
        // The bad file is the third chosen, after 1.jpg and 2.jpg and before 4.jpg.
        QString bad = m_files + QStringLiteral("3-") + kind + QStringLiteral(".jpg");
        if (kind == u"folder") {
            QVERIFY(QDir().mkpath(bad));
        } else {
            writeFile(bad, two);
            // No permission bits at all, so a non-root process cannot read it.
            if (kind == u"permission") QVERIFY(QFile::setPermissions(bad, {}));
            if (kind == u"huge") {
                QFile f(bad);
                // Resizing to 1,000,000,001 bytes leaves a hole and writes no data.
                QVERIFY(f.resize(1000LL * 1000 * 1000 + 1));   // sparse: costs no disk
            }
        }
        m_answer = [&](const ui::dialogs::Request& r) {
            ui::dialogs::Answer a;
            if (r.kind == ui::dialogs::Kind::OpenFiles) {
                a.files = {first, second, bad, last};
                // The file is deleted after the picker has answered, so the command is given a
                // path that no longer exists.
                if (kind == u"removed") QFile::remove(bad);
            }
            return a;
        };
        // Root reads files regardless of their permission bits, so for root the add runs as
        // nobody. The library folder and the temporary folder are lent because the add writes
        // there.
        if (kind == u"permission" && geteuid() == 0) {
            // Permissions do not stop root: the step runs as a user they stop.
            const QStringList written = {m_base.path(), m_base.filePath("tmp")};
            if (!runAsNobody(written, [this] { m_commands->AddPhotos(); }))
                QSKIP("cannot run the step as the user nobody");
        } else {
            m_commands->AddPhotos();
        }

        // The two files before the failure are stored whole and in order, and the bad file and the
        // file after it are not. Four rows in total are the two fixture photos plus these two.
        const QList<StoredPhoto> photos = inAlbum(m_albumId + 1);
        QCOMPARE(photos.size(), 2);
        QCOMPARE(photos[0].name, QStringLiteral("1.jpg"));
        QCOMPARE(photos[0].content, one);
        QCOMPARE(photos[1].name, QStringLiteral("2.jpg"));
        QCOMPARE(photos[1].content, two);
        QCOMPARE(stored().size(), 4);
        QVERIFY(ui::waitWindow() == nullptr);
        QCOMPARE(captions(), QStringList({"1.jpg", "2.jpg"}));

        const QStringList told = messages();
        QCOMPARE(told.size(), 1);
        // The message quotes the bad path exactly as it was chosen.
        QVERIFY2(told[0].contains(QStringLiteral("“") + bad + QStringLiteral("”")), qPrintable(told[0]));
        QVERIFY2(told[0].contains(reason), qPrintable(told[0]));
        // With the counts of this case, 2 stored before the failure and 1 file after it not added.
        QVERIFY2(told[0].contains(QStringLiteral("在它之前的 2 张照片已经加入相册。其后的 1 个文件没有添加。")),
                 qPrintable(told[0]));
        QCOMPARE(m_requests.last().icon, QMessageBox::Warning);

        // No transaction is left open: the library takes the next command at once.
        m_answer = [&](const ui::dialogs::Request& r) {
            ui::dialogs::Answer a;
            if (r.kind == ui::dialogs::Kind::OpenFiles) a.files = {last};
            return a;
        };
        m_requests.clear();
        m_commands->AddPhotos();
        QVERIFY(messages().isEmpty());
        QCOMPARE(inAlbum(m_albumId + 1).size(), 3);
        // Permissions are restored and the bad path is removed, so later tests find the files
        // folder as they expect.
        if (kind == u"permission") QFile::setPermissions(bad, QFile::ReadOwner | QFile::WriteOwner);
        if (kind == u"folder") QDir(bad).removeRecursively();
        else QFile::remove(bad);
    }

    // Batches of any size keep every photo before the failing file, in order.
    void importKeepsEveryBatchBeforeTheFailure_data() {
        // batchFiles and batchBytes are passed to addPhotoFiles through ImportOptions, at sizes
        // chosen to form batches of different shapes.
        QTest::addColumn<int>("batchFiles");
        QTest::addColumn<qint64>("batchBytes");
        // 64 MB is far above these small JPEGs, so in those rows the file count sets the batches.
        // The "by bytes" row instead allows 100 files but only 2000 bytes.
        const qint64 large = 64LL * 1024 * 1024;
        QTest::newRow("one file a batch") << 1 << large;
        QTest::newRow("two files a batch") << 2 << large;
        QTest::newRow("by bytes") << 100 << qint64(2000);
        QTest::newRow("one batch") << 100 << large;
    }

    void importKeepsEveryBatchBeforeTheFailure() {
        QFETCH(int, batchFiles);
        QFETCH(qint64, batchBytes);
        createLibrary();
        openLibrary(false);
        QStringList files;
        QList<QByteArray> contents;
        // Seven sources, each with its own width and hue, so each stored blob can be matched to
        // its file.
        for (int i = 0; i < 7; ++i) {
            contents << jpegBytes(80 + i, 60, QColor::fromHsv(i * 40, 200, 200));
            files << makeSource(QStringLiteral("batch%1.jpg").arg(i), contents.last());
        }
        // The list becomes batch0..batch4, missing.jpg, batch5 and batch6, so the failure comes
        // after five files.
        files.insert(5, m_files + QStringLiteral("missing.jpg"));
        QList<int> progress;
        photos::ImportOptions options;
        options.batchFiles = batchFiles;
        options.batchBytes = batchBytes;
        const photos::ImportResult r = photos::addPhotoFiles(
            *m_library, QString::number(m_rootId), files, [&](int done) { progress << done; }, options);
        // Five stored, the failing path reported, its name in the error, and progress reported
        // once for each stored file, 1 through 5.
        QCOMPARE(r.added(), 5);
        QCOMPARE(r.failedFile, files[5]);
        QVERIFY(r.error.contains(QStringLiteral("missing.jpg")));
        QCOMPARE(progress, QList<int>({1, 2, 3, 4, 5}));
        const QList<StoredPhoto> photos = inAlbum(m_rootId);
        QCOMPARE(photos.size(), 5);
        for (int i = 0; i < 5; ++i) {
            // r.ids lists the new rows in the order the files were given.
            QCOMPARE(photos[i].id, r.ids[i]);
            QCOMPARE(photos[i].name, QStringLiteral("batch%1.jpg").arg(i));
            QCOMPARE(photos[i].content, contents[i]);
        }
        // The connection is out of any transaction.
        m_library->AdoConn().execute(QStringLiteral("BEGIN"));
        m_library->AdoConn().execute(QStringLiteral("COMMIT"));
    }

    // ---- editing -------------------------------------------------------------------------

    void editKeepsQuotesAndRefusesAnEmptyName() {
        start();
        openAlbum(QStringLiteral("家庭"));
        const int row = rowNamed(QStringLiteral("b.jpg"));
        list()->selectRow(row);   // not yet shown: the command writes its temporary file
        // The row has four sub-items; sub-item 2 holds the description, checked after saving.
        QCOMPARE(list()->subItemCount(row), 4);
        const qint64 id = list()->rowId(row).toLongLong();

        // Quotes, Chinese characters and SQL-like text check that the values reach the file
        // exactly as typed.
        const QString name = QStringLiteral("O'Brien's \"小猫\"");
        const QString description = QStringLiteral("it's a 'cat';\n-- drop table picture; \"quoted\"");
        bool presetRight = false;
        bool pictureShown = false;
        bool nameFocused = false;
        // The handler runs when a TFrmPic_Edit opens as a modal dialog, and it drives the dialog
        // from inside.
        testsupport::whenModal<TFrmPic_Edit>([&](TFrmPic_Edit* d) {
            nameFocused = d->focusWidget() == d->Edit1();
            presetRight = d->windowTitle() == QStringLiteral("照片说明") &&
                          d->Edit1()->text() == QStringLiteral("b.jpg") &&
                          d->Memo1()->toPlainText() == QStringLiteral("remark of b.jpg");
            pictureShown = !d->ImageEnView1()->isEmpty();
            // A name made only of spaces is refused with an information box, and the dialog stays
            // open for another try.
            d->Edit1()->setText(QStringLiteral("   "));
            d->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();   // refused
            QVERIFY(d->isVisible());
            // Surrounding spaces and newlines are added here; the stored name and remark below
            // have none.
            d->Edit1()->setText(QStringLiteral("  ") + name + QStringLiteral("  "));
            d->Memo1()->setPlainText(QStringLiteral("\n") + description + QStringLiteral("  \n"));
            d->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();
        });
        // 105 is the command the read-only tests list as "edit".
        QVERIFY(m_commands->run(105));
        QVERIFY(presetRight);
        QVERIFY(pictureShown);
        QVERIFY(nameFocused);  // the name field, not the picture
        QCOMPARE(messages(), QStringList({"请填写照片名称，便于以后进行查找！"}));
        QCOMPARE(m_requests[0].icon, QMessageBox::Information);

        const QList<StoredPhoto> photo = stored(QStringLiteral("id=") + QString::number(id));
        QCOMPARE(photo.size(), 1);
        QCOMPARE(photo[0].name, name);
        QCOMPARE(photo[0].remark, description);
        // modify_date is now set to the current time, within a minute, while the album and
        // create_date keep their values.
        const QDateTime modified = db::parseDateTime(photo[0].modifyDate);
        QVERIFY2(qAbs(modified.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(photo[0].modifyDate));
        QCOMPARE(photo[0].albumId.toLongLong(), m_albumId);
        QCOMPARE(photo[0].createDate, QStringLiteral("2024-01-02 03:04:05"));

        // The list row is updated in place: same caption as stored, same id, still selected, and
        // still two rows.
        QCOMPARE(list()->caption(row), name);
        QCOMPARE(list()->subItem(row, 2), description);
        QCOMPARE(list()->selectedRow(), row);
        QCOMPARE(list()->rowId(row).toLongLong(), id);
        QCOMPARE(list()->rowCount(), 2);
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("修改照片属性成功！"));
        QCOMPARE(ui::noticeHistory().last().kind, int(ui::NoticeInfo));

        // Cancel changes nothing.
        const QByteArray fileBefore = fileBytes(m_libraryPath);
        // Closing with BtnClose after typing a new name leaves both the row and the file
        // unchanged.
        testsupport::whenModal<TFrmPic_Edit>([](TFrmPic_Edit* d) {
            d->Edit1()->setText(QStringLiteral("changed"));
            d->findChild<QPushButton*>(QStringLiteral("BtnClose"))->click();
        });
        m_commands->EditPhoto();
        QCOMPARE(stored(QStringLiteral("id=") + QString::number(id))[0].name, name);
        QCOMPARE(list()->caption(row), name);
        QCOMPARE(fileBytes(m_libraryPath), fileBefore);
    }

    void editNeedsListModeAndARow() {
        start();
        openAlbum(QStringLiteral("家庭"));
        // With no row selected, the edit refuses with a warning box.
        list()->selectRow(-1);
        m_commands->EditPhoto();
        QCOMPARE(messages(), QStringList({"请选择照片后在修改照片说明！"}));
        QCOMPARE(m_requests[0].icon, QMessageBox::Warning);

        // Thumbnail mode: nothing at all, even with a row selected before the switch.
        list()->selectRow(0);
        // Row 0 was selected before the switch to thumbnails, and even so the edit command does
        // nothing in this mode.
        m_browser->thumbnailModeSwitch();
        m_requests.clear();
        bool dialogSeen = false;
        // Any dialog that opens is recorded and rejected, so that a wrong dialog cannot block the
        // test.
        testsupport::whenModal<QDialog>([&](QDialog* d) {
            dialogSeen = true;
            d->reject();
        });
        const QByteArray fileBefore = fileBytes(m_libraryPath);
        m_commands->EditPhoto();
        // Lets queued events run, so that a dialog opened late would still be seen.
        QTest::qWait(50);
        QVERIFY(!dialogSeen);
        QVERIFY(m_requests.isEmpty());
        QCOMPARE(stored()[0].name, QStringLiteral("a.jpg"));
        QVERIFY(stored()[0].modifyDate.isEmpty());
        QCOMPARE(fileBytes(m_libraryPath), fileBefore);
    }

    // ---- recycle bin ---------------------------------------------------------------------

    void deleteMovesToTheBin() {
        start();
        openAlbum(QStringLiteral("家庭"));
        QCOMPARE(list()->selectedRow(), 0);   // the album opens on its first photo, shown
        QVERIFY(!m_browser->ImageEn1()->isEmpty());
        const qint64 first = list()->rowId(0).toLongLong();

        // Answering No to the confirmation must leave the rows, the list and the file unchanged.
        m_answer = [](const ui::dialogs::Request&) {
            ui::dialogs::Answer a;
            a.button = QMessageBox::No;
            return a;
        };
        const QByteArray fileBefore = fileBytes(m_libraryPath);
        m_commands->DeletePhoto();
        QCOMPARE(messages(), QStringList({"您真的要删除照片【a.jpg】吗？（删除的照片将转入到回收站中）"}));
        QCOMPARE(m_requests[0].title, QStringLiteral("提示信息"));
        QCOMPARE(m_requests[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m_requests[0].defaultButton, QMessageBox::No);  // Enter keeps the photo
        QCOMPARE(inAlbum(m_albumId).size(), 2);
        QCOMPARE(list()->rowCount(), 2);
        QCOMPARE(fileBytes(m_libraryPath), fileBefore);

        m_answer = [](const ui::dialogs::Request&) {
            ui::dialogs::Answer a;
            a.button = QMessageBox::Yes;
            return a;
        };
        // 106 is the command the read-only tests list as "delete"; this time the answer is Yes.
        QVERIFY(m_commands->run(106));
        const QList<StoredPhoto> gone = stored(QStringLiteral("id=") + QString::number(first));
        // The row stays in the file with a NULL album_id, which is what the recycle bin holds, and
        // its content keeps its full size.
        QVERIFY(gone[0].albumId.isNull());
        QCOMPARE(gone[0].content.size(), fileBytes(m_files + "a.jpg").size());
        QCOMPARE(captions(), QStringList({"b.jpg"}));
        // The preview that showed the deleted photo is emptied.
        QVERIFY(m_browser->ImageEn1()->isEmpty());
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("删除照片成功，照片被转入到回收站！"));

        // The last photo: an empty list and an empty preview.
        list()->selectRow(0);
        // Clicking the remaining row shows it, so that deleting the last photo can be seen to
        // empty the preview.
        m_browser->ListView1Click();
        QVERIFY(!m_browser->ImageEn1()->isEmpty());
        m_commands->DeletePhoto();
        QCOMPARE(list()->rowCount(), 0);
        QVERIFY(m_browser->ImageEn1()->isEmpty());
        QCOMPARE(inAlbum(m_albumId).size(), 0);
        // Both fixture photos are now rows with a NULL album.
        QCOMPARE(stored(QStringLiteral("album_id is null")).size(), 2);

        // Nothing selected now.
        ui::clearNoticeHistory();
        m_commands->DeletePhoto();
        QCOMPARE(ui::noticeHistory().size(), 1);
        QCOMPARE(ui::noticeHistory()[0].text, QStringLiteral("请选择要删除的照片后再进行删除操作！"));
        QCOMPARE(ui::noticeHistory()[0].kind, int(ui::NoticeError));
    }

    // ---- export --------------------------------------------------------------------------

    void exportWritesJpegWhateverTheName_data() {
        QTest::addColumn<QString>("fileName");
        // Each name has a suffix other than jpg, or none at all; the export must still write a
        // JPEG.
        QTest::newRow("bmp") << "out.bmp";
        QTest::newRow("png") << "out.png";
        QTest::newRow("no extension") << "out";
        QTest::newRow("jpg") << "out.jpg";
    }

    void exportWritesJpegWhateverTheName() {
        QFETCH(QString, fileName);
        start();
        openAlbum(QStringLiteral("家庭"));
        const QString target = m_base.filePath("out/") + fileName;
        // Removed first, so that a file left by an earlier row cannot pass the checks.
        QFile::remove(target);
        m_answer = [&](const ui::dialogs::Request& r) {
            ui::dialogs::Answer a;
            if (r.kind == ui::dialogs::Kind::SaveFile) a.text = target;
            return a;
        };
        m_commands->ToolButton25Click();
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(int(m_requests[0].kind), int(ui::dialogs::Kind::SaveFile));
        // The proposed name is the caption with ".jpg" appended, in the home folder: "a.jpg"
        // becomes "a.jpg.jpg".
        QCOMPARE(m_requests[0].initial, QDir::home().filePath(QStringLiteral("a.jpg.jpg")));
        QCOMPARE(m_requests[0].filter, photos::PhotoCommands::savePictureFilter());
        const QByteArray written = fileBytes(target);
        // FF D8 FF opens every JPEG file, so the format follows from the bytes and not from the
        // name.
        QVERIFY(written.startsWith("\xFF\xD8\xFF"));
        QImage back;
        QVERIFY(back.loadFromData(written, "JPEG"));
        // The 60 x 40 fixture image of a.jpg, the photo shown when the album opens.
        QCOMPARE(back.size(), QSize(60, 40));
    }

    void exportWithoutRowOffersTempAndNeedsAPicture() {
        start();
        m_answer = [&](const ui::dialogs::Request& r) {
            ui::dialogs::Answer a;
            if (r.kind == ui::dialogs::Kind::SaveFile) a.text = m_base.filePath("out/none.jpg");
            return a;
        };
        m_commands->ToolButton25Click();
        // With no photo row the proposed name is temp.jpg, and the picker is still shown before
        // the refusal.
        QCOMPARE(m_requests[0].initial, QDir::home().filePath(QStringLiteral("temp.jpg")));
        QCOMPARE(messages(), QStringList({"预览区中没有照片，无法导出！"}));
        QVERIFY(!QFile::exists(m_base.filePath("out/none.jpg")));

        // A name with a '/' is proposed as one file in the folder last exported to.
        m_library->AdoConn().execute(QStringLiteral("update picture set pic_name='1/2 day' where pic_name='a.jpg'"));
        openAlbum(QStringLiteral("家庭"));
        QCOMPARE(list()->caption(0), QStringLiteral("1/2 day"));
        m_requests.clear();
        m_commands->ToolButton25Click();
        // The '/' becomes '_', and the folder is out/, the folder of the earlier save answer, even
        // though that export wrote nothing.
        QCOMPARE(m_requests[0].initial, m_base.filePath(QStringLiteral("out/1_2 day.jpg")));
        // The second export, still answered with none.jpg, wrote the preview there as a JPEG.
        QVERIFY(fileBytes(m_base.filePath("out/none.jpg")).startsWith("\xFF\xD8\xFF"));
    }

    // The add and export pickers start in the pictures folder, then each where it was last
    // used, also after the command has ended.
    void pickersRememberTheirFolders() {
        const QString pictures = m_base.filePath(QStringLiteral("照片"));
        QVERIFY(QDir().mkpath(pictures));
        const QString config = m_base.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config));
        // The xdg-user-dirs file that QStandardPaths reads on Linux, naming this folder as the
        // pictures location.
        writeFile(config + QStringLiteral("/user-dirs.dirs"),
                  "XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
        // Saved so that the variable can be restored, because later tests run in the same process.
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        start();
        openAlbum(QStringLiteral("家庭"));
        const QString source = makeSource(QStringLiteral("IMG_0001.JPG"), jpegBytes(8, 8, Qt::red));
        const QString exported = m_base.filePath("out/x.jpg");
        m_answer = [&](const ui::dialogs::Request& r) {
            ui::dialogs::Answer a;
            if (r.kind == ui::dialogs::Kind::OpenFiles) a.files = {source};
            if (r.kind == ui::dialogs::Kind::SaveFile) a.text = exported;
            return a;
        };
        QStringList starts;
        // Two exports and then two adds, each recording where its first request started. value(0)
        // gives an empty Request when no dialog was asked.
        for (const bool add : {false, false, true, true}) {
            m_requests.clear();
            if (add)
                m_commands->AddPhotos();
            else
                m_commands->ToolButton25Click();
            starts << m_requests.value(0).initial;
        }
        // Restored before the comparison, so that a failing QCOMPARE does not leave the variable
        // set for the tests after it.
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
        // Exporting does not move where adding starts.
        QCOMPARE(starts, (QStringList{pictures + QStringLiteral("/a.jpg.jpg"),
                                      m_base.filePath("out/a.jpg.jpg"), pictures,
                                      QFileInfo(source).absolutePath()}));
    }

    // ---- read-only -----------------------------------------------------------------------

    void readOnlyLibraryRefusesEveryWrite_data() {
        QTest::addColumn<QString>("command");
        // Numbered commands go through run(); "N57" calls N57Click directly.
        QTest::newRow("add") << "104";
        QTest::newRow("edit") << "105";
        QTest::newRow("delete") << "106";
        QTest::newRow("acquire") << "N57";
    }

    void readOnlyLibraryRefusesEveryWrite() {
        QFETCH(QString, command);
        // Opens the library read-only; the checks below compare the whole file before and after.
        start(true);
        openAlbum(QStringLiteral("家庭"));
        QCOMPARE(list()->selectedRow(), 0);
        const QList<StoredPhoto> before = stored();
        const QByteArray fileBefore = fileBytes(m_libraryPath);
        m_answer = [&](const ui::dialogs::Request& r) {
            ui::dialogs::Answer a;
            // Yes to any question and a file to any picker, so that only the read-only check can
            // stop the command from writing.
            a.button = QMessageBox::Yes;
            if (r.kind == ui::dialogs::Kind::OpenFiles) a.files = {m_files + "a.jpg"};
            return a;
        };
        bool dialogSeen = false;
        testsupport::whenModal<QDialog>([&](QDialog* d) {
            dialogSeen = true;
            d->reject();
        });
        if (command == u"N57") m_commands->N57Click();
        else QVERIFY(m_commands->run(command.toInt()));
        QTest::qWait(50);
        QVERIFY(!dialogSeen);
        // Exactly one request, the refusal, with no picker or confirmation asked before it.
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests[0].text, kReadOnlyText);
        QCOMPARE(m_requests[0].icon, QMessageBox::Warning);
        QVERIFY(ui::noticeHistory().isEmpty());
        QCOMPARE(list()->rowCount(), 2);
        QCOMPARE(stored().size(), before.size());
        QCOMPARE(fileBytes(m_libraryPath), fileBefore);
    }

    // With nothing selected a read-only library gets the command's own message, not the
    // read-only refusal: that is only for a command that would write.
    void readOnlyLibraryChecksSelectionFirst_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");  // a message box, or "notice:" and its text
        // Add and acquire check for an album; edit and delete check for a photo row.
        QTest::newRow("add") << "104" << "notice:请选择相册后再增加照片！";
        QTest::newRow("edit") << "105" << "请选择照片后在修改照片说明！";
        QTest::newRow("delete") << "106" << "notice:请选择要删除的照片后再进行删除操作！";
        QTest::newRow("acquire") << "N57" << "notice:请选择相册后再增加照片！";
    }

    void readOnlyLibraryChecksSelectionFirst() {
        QFETCH(QString, command);
        QFETCH(QString, message);
        start(true);
        openAlbum(QStringLiteral("家庭"));
        // Clears what each command checks first: the album for add and acquire, the row for edit
        // and delete.
        if (command == u"104" || command == u"N57") deselectAlbums();
        else list()->selectRow(-1);
        // Records any modal dialog that opens while the command runs; none may open.
        testsupport::ModalWatchdog watchdog;
        if (command == u"N57") m_commands->N57Click();
        else QVERIFY(m_commands->run(command.toInt()));
        watchdog.stop();
        QVERIFY(watchdog.opened().isEmpty());
        QStringList notices;
        for (const ui::NoticeRecord& n : ui::noticeHistory()) notices << u"notice:" + n.text;
        // Boxes and notices together must be just the one expected text.
        QCOMPARE(messages() + notices, QStringList{message});
    }

    // ---- acquisition ---------------------------------------------------------------------

    void acquireAddsOneScanToTheSelectedAlbum() {
        start();
        openAlbum(QStringLiteral("旅行"));
        QStringList offered;
        // Records the devices offered, then accepts the one preselected.
        testsupport::whenModal<ScanSourceDialog>([&](ScanSourceDialog* d) {
            for (int i = 0; i < d->lbSources()->count(); ++i) offered << d->lbSources()->item(i)->text();
            d->accept();   // the first device is preselected
        });
        m_commands->N57Click();
        // The SANE test backend must appear, with test:0 first.
        QVERIFY2(offered.size() >= 1 && offered[0].endsWith(QStringLiteral("(test:0)")),
                 qPrintable(offered.join(u',')));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(u'\n')));
        // The device used is remembered by the commands.
        QCOMPARE(m_commands->scanDevice(), QStringLiteral("test:0"));
        QVERIFY(ui::waitWindow() == nullptr);

        const QList<StoredPhoto> photos = inAlbum(m_albumId + 1);
        QCOMPARE(photos.size(), 1);
        const StoredPhoto& p = photos[0];
        const QFileInfo temp(p.fileName);
        // The scan is written as a .jpg in the application's temporary folder and stored under
        // that file's name.
        QCOMPARE(temp.absolutePath() + u'/', ui::GetAppTempDir());
        QCOMPARE(temp.suffix(), QStringLiteral("jpg"));
        QCOMPARE(p.name, temp.fileName());
        QVERIFY(temp.exists());   // the acquisition leaves its file behind
        QCOMPARE(p.content, fileBytes(p.fileName));
        QVERIFY(p.content.startsWith("\xFF\xD8\xFF"));
        QImage scanned;
        QVERIFY(scanned.loadFromData(p.content, "JPEG"));
        // The test device's default area, 80 x 100 mm, at 150 dpi, solid black.
        QCOMPARE(scanned.width(), 472);
        QCOMPARE(scanned.height(), 590);
        // A pixel inside the image is near black, as the device's default output is.
        QVERIFY(qGray(scanned.pixel(70, 90)) < 8);
        QCOMPARE(captions(), QStringList({p.name}));
        // The preview shows the new scan at its full size.
        QCOMPARE(m_browser->ImageEn1()->image().size(), QSize(472, 590));
        // The other album still holds its two photos.
        QCOMPARE(inAlbum(m_albumId).size(), 2);

        // Cancelling the device list ends the command silently.
        const QByteArray fileBefore = fileBytes(m_libraryPath);
        // Rejecting the device list adds nothing and shows no message.
        testsupport::whenModal<ScanSourceDialog>([](ScanSourceDialog* d) { d->reject(); });
        m_commands->N57Click();
        QVERIFY(messages().isEmpty());
        QCOMPARE(inAlbum(m_albumId + 1).size(), 1);
        QCOMPARE(fileBytes(m_libraryPath), fileBefore);
    }

    void chosenDeviceIsRemembered() {
        start();
        const QByteArray fileBefore = fileBytes(m_libraryPath);
        testsupport::whenModal<ScanSourceDialog>([](ScanSourceDialog* d) {
            // Exactly one entry ends with "(test:1)"; it is chosen instead of the preselected
            // first device.
            const auto items = d->lbSources()->findItems(QStringLiteral("(test:1)"), Qt::MatchEndsWith);
            QCOMPARE(items.size(), 1);
            d->lbSources()->setCurrentItem(items[0]);
            d->accept();
        });
        // N49Click only chooses the device: the choice is remembered, and no rows are added.
        m_commands->N49Click();
        QCOMPARE(m_commands->scanDevice(), QStringLiteral("test:1"));
        QVERIFY(stored().size() == 2);

        openAlbum(QStringLiteral("旅行"));
        QString preselected;
        testsupport::whenModal<ScanSourceDialog>([&](ScanSourceDialog* d) {
            // The device list opened by N57Click preselects the remembered device.
            preselected = d->selectedDevice();
            d->reject();
        });
        m_commands->N57Click();
        QCOMPARE(preselected, QStringLiteral("test:1"));
        QCOMPARE(m_commands->scanDevice(), QStringLiteral("test:1"));
        // Rejecting the list left "旅行" empty and the file unchanged.
        QCOMPARE(inAlbum(m_albumId + 1).size(), 0);
        QCOMPARE(fileBytes(m_libraryPath), fileBefore);
    }

    void acquireNeedsAnAlbum() {
        start();
        const QByteArray fileBefore = fileBytes(m_libraryPath);
        // With no album selected, acquisition refuses with a notice before any dialog opens.
        deselectAlbums();
        bool dialogSeen = false;
        testsupport::whenModal<QDialog>([&](QDialog* d) {
            dialogSeen = true;
            d->reject();
        });
        m_commands->N57Click();
        QTest::qWait(50);
        QVERIFY(!dialogSeen);
        QCOMPARE(ui::noticeHistory().size(), 1);
        QCOMPARE(ui::noticeHistory()[0].text, QStringLiteral("请选择相册后再增加照片！"));
        QCOMPARE(stored().size(), 2);
        QCOMPARE(fileBytes(m_libraryPath), fileBefore);
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc file is included because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPhotoOps)
#include "test_photo_ops.moc"
