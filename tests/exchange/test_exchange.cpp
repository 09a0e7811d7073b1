// Album packages and export to a folder on real library files: packages written and read
// back with SQL, photos compared byte for byte with the files they came from, the commands
// driven through their windows, and fault cases: a helper process killed in the middle of an
// export and an import, a full tmpfs, damaged packages.
#include <functional>
#include <memory>
#include <optional>

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "exchange/AlbumPackage.h"
#include "exchange/ExchangeCommands.h"
#include "exchange/FolderExport.h"
#include "exchange/TFrmAlbum_Exp.h"
#include "exchange/TFrmAlbum_Imp.h"
#include "platform/db/Backup.h"
#include "platform/db/BlobStream.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Cursor.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "store/PhotoLibrary.h"
#include "support/AlbumTree.h"
#include "support/ModalDialogs.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"
#include "support/TestLibrary.h"
#include "support/TreeNodes.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/WaitWindows.h"

namespace {

using testsupport::fileBytes;
using testsupport::noisePhoto;
using testsupport::openConnection;
using testsupport::writeBytes;

// Names and remarks that would break a statement composed by hand.
const QString kTopName = QStringLiteral("他说\"好\"的 'A' 相册");
// Holds a single quote, double quotes, a semicolon and a "--" comment marker. The package test
// reads it back from the package's top album and requires the exact same text.
const QString kTopRemark = QStringLiteral("it's \"quoted\"; --");

// Inserts one Album row through db::insertRow with the three values bound to the named columns,
// and returns the id insertRow reports, which callers keep as the album's id. A parent of 0 makes
// a top album: albumPaths stops its walk at 0.
qint64 addAlbum(db::Connection& library, const QString& name, qint64 parent, const QString& remark = QString()) {
    return db::insertRow(library, QStringLiteral("Album"),
                         {QStringLiteral("name"), QStringLiteral("parent_id"), QStringLiteral("remark")},
                         {name, parent, remark});
}

// A photo row made from a file, as adding a photo makes it, with dates and size.
void addPhoto(db::Connection& library, const QVariant& album, const QString& file, const QString& name,
              bool modified = false) {
    // The where clause is never true, so the query opens with the picture table's columns and no
    // rows. That gives insert() a row layout to fill without reading any photo.
    db::Query q(&library);
    q.setSql(QStringLiteral("select * from picture where 1<>1"));
    q.open();
    q.insert();
    q.setValue(QStringLiteral("album_id"), album);
    q.setText(QStringLiteral("pic_name"), name);
    // The type text carries quotes so that it goes through the same escaping test as the album
    // name and remark.
    q.setText(QStringLiteral("pic_type"), QStringLiteral("类型'1'"));
    // Fixed dates let the rows of a library, a package and an import be compared as text.
    q.setText(QStringLiteral("create_date"), QStringLiteral("2021-03-04 05:06:07"));
    // Without the flag modify_date is not set at all, so the compared rows tell modified photos
    // from unmodified ones.
    if (modified) q.setText(QStringLiteral("modify_date"), QStringLiteral("2022-08-09 10:11:12"));
    q.setText(QStringLiteral("file_name"), file);
    // The size is taken from the file when the row is made, so a later change to the file would
    // not show in this column.
    q.setInteger(QStringLiteral("file_size"), QFileInfo(file).size());
    q.setText(QStringLiteral("remark"), QStringLiteral("说明 'r' \"%1\"").arg(name));
    // The blob is read from the same file that file_name names; photoRows relies on this when it
    // checks every photo's bytes against that file.
    q.loadBlobFromFile(QStringLiteral("pic_content"), file);
    // Writes the new row to the library.
    q.post();
}

// Each album's place in its tree: id -> the names from its top album down, "/"-joined.
// Albums whose parents never reach 0 read "<detached>".
QMap<qint64, QString> albumPaths(db::Connection& library) {
    // Maps id to (parent_id, name) so that the walk below can climb parents without further
    // queries.
    QMap<qint64, QPair<qint64, QString>> rows;
    // Reads every album once; the walk below needs all of them in memory.
    db::Cursor cursor(library, QStringLiteral("select id, parent_id, name from Album"));
    while (cursor.next()) rows.insert(cursor.integer(0), {cursor.integer(1), cursor.text(2)});
    QMap<qint64, QString> paths;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        QStringList names{it.value().second};
        qint64 parent = it.value().first;
        // The guard ends the climb after at most rows.size() + 1 steps, so a cycle such as 40 ->
        // 41 -> 40 cannot loop forever. A chain cut short this way leaves parent nonzero. Example:
        // D(parent B) -> B(parent A) -> A(parent root) -> root(parent 0) builds [数码相册, A, B级, D级]
        // and ends at 0.
        for (int guard = 0; parent != 0 && guard <= rows.size(); ++guard) {
            // A parent id that is not in the table stops the climb with parent still nonzero, so
            // the album reads "<detached>".
            if (!rows.contains(parent)) break;
            names.prepend(rows[parent].second);
            parent = rows[parent].first;
        }
        // Only a climb that reached 0 yields a path.
        paths.insert(it.key(), parent == 0 ? names.join(u'/') : QStringLiteral("<detached>"));
    }
    return paths;
}

// Album ids differ between libraries, so comparisons use only the sorted paths.
QStringList sortedValues(const QMap<qint64, QString>& map) {
    QStringList values = map.values();
    values.sort();
    return values;
}

// The photo rows of a library as text (album path, fields, bytes' digest), sorted, and whether
// every photo's bytes equal the file it names.
struct PhotoRows {
    // One text line per photo, in the form
    // album|pic_name|pic_type|create_date|modify_date|file_name|file_size|remark, sorted.
    QStringList rows;
    // Cleared as soon as one photo's stored bytes differ from its file.
    bool bytesMatchSources = true;
};

// Opens its own connection, so the caller's connections stay as they are. pathPrefixToDrop removes
// a leading part of each album path, so that rows of a library and of a package rooted lower in
// the tree can be compared.
PhotoRows photoRows(const QString& path, const QString& pathPrefixToDrop = QString()) {
    db::Connection library;
    openConnection(library, path, false);
    const QMap<qint64, QString> paths = albumPaths(library);
    PhotoRows result;
    db::Cursor cursor(library, QStringLiteral("select id, album_id, pic_name, pic_type, create_date, modify_date, "
                                              "file_name, file_size, remark from picture"));
    while (cursor.next()) {
        QByteArray bytes;
        // Streams pic_content of the row whose id is in column 0, chunk by chunk. The callback
        // appends each chunk and returns true to keep reading.
        db::readBlob({&library, QStringLiteral("picture"), QStringLiteral("pic_content"), cursor.integer(0)},
                     [&bytes](const char* data, qint64 size) {
                         bytes.append(data, size);
                         return true;
                     },
                     QString());
        // Column 6 is file_name: the stored bytes must equal the file the row names.
        if (bytes != fileBytes(cursor.text(6))) result.bytesMatchSources = false;
        // A null album_id marks the bin. An album id missing from paths gives an empty album text
        // through value().
        QString album = cursor.isNull(1) ? QStringLiteral("<bin>") : paths.value(cursor.integer(1));
        // Example: with "数码相册/" dropped, "数码相册/他说…/B级" reads "他说…/B级", as it does in a package
        // whose top album is A.
        if (!pathPrefixToDrop.isEmpty() && album.startsWith(pathPrefixToDrop)) album.remove(0, pathPrefixToDrop.size());
        QStringList fields{album};
        // Columns 2 to 8 run from pic_name to remark. Ids and album ids are left out, so rows stay
        // equal across libraries that number them differently.
        for (int c = 2; c <= 8; ++c) fields << (cursor.isNull(c) ? QStringLiteral("<null>") : cursor.text(c));
        result.rows << fields.join(u'|');
    }
    // Sorting makes the comparison independent of row order.
    result.rows.sort();
    return result;
}

// Any DbError while opening or checking counts as damage. An empty list from checkDatabase counts
// as whole.
bool integrityOk(const QString& path) {
    try {
        db::Connection connection;
        openConnection(connection, path, false);  // read-write: a journal left by a kill is rolled back
        return db::checkDatabase(connection, true).isEmpty();
    } catch (const db::DbError&) {
        return false;
    }
}

// Only the texts of the notices shown since the last clearNoticeHistory().
QStringList noticeTexts() {
    QStringList texts;
    for (const ui::NoticeRecord& record : ui::noticeHistory()) texts << record.text;
    return texts;
}

// Hidden and system files count too, so a leftover work file beside the package or photos would
// show. Sorted by name.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

// Each test builds its libraries under m_dir/lib. Commands are driven through ExchangeCommands
// over a real tree, and dialogs are answered by a responder that records every request.
class TestExchange final : public QObject {
    Q_OBJECT

private slots:
    // Checks that the temporary folder was made, sets the program directory, points FOTARIX_HOME
    // at the temporary folder and writes the photo files once for all tests.
    void initTestCase();
    // Runs before each test function and each data row.
    void init();
    // Runs after each test function and each data row.
    void cleanup();

    // Slots ending in _data supply the rows that QTest runs the slot of the same name with.
    void exportWritesPackage_data();
    void exportWritesPackage();
    void importMirrorsTreeWithNewIds();
    void importRemapsAnyRowOrder();
    void exportNeverTargetsOpenLibrary();
    void exportReplacesAnotherLibrary();
    void importRefusesBadPackages_data();
    void importRefusesBadPackages();
    void exportCommand();
    void importCommand();
    void folderExport_data();
    void folderExport();
    void folderCommand();
    void killedExchangeLosesNothing_data();
    void killedExchangeLosesNothing();
    void fullDiskLosesNothing_data();
    void fullDiskLosesNothing();

private:
    // The source library: 数码相册 > {A > {B > D, C}, X}, photos in A, B, D, the root and the bin.
    void makeSource(const QString& path, int bigPhotos = 1);
    // Makes a PhotoLibrary over the file and loads its albums, replacing any earlier one.
    void openLibrary(const QString& path);
    // Builds the tree view and its builder over the library that openLibrary opened, so
    // openLibrary must run first.
    void makeWindow();
    // Returns a fresh command object for each use, wired to the current library, tree and window.
    exchange::ExchangeCommands commands();
    // Selects the tree node shown with this caption, as a click on it would.
    void select(const QString& caption);
    // Installs the responder that answers every dialog with this text and button.
    void answerDialogs(const QString& answer, QMessageBox::StandardButton button = QMessageBox::Yes);
    // The template library that exports copy. exportCommand shows that a program directory without
    // it makes the export fail with a notice.
    QString model() const { return m_buildDir + QStringLiteral("/Model.dll"); }

    // Holds the home, photos and lib folders for the whole run.
    QTemporaryDir m_dir;
    QString m_buildDir;
    QString m_libraryPath;
    // Six photo files with their own seeds; the second argument alternates between 30 and 200.
    QStringList m_small;
    // Ten large photo files: enough to need many pages each and to fill the small disk.
    QStringList m_big;
    // Filled again by each makeSource call; the keys are root, A, B, C, D and X.
    QMap<QString, qint64> m_ids;  // album ids of the source library by name
    // optional, so that tests can close the library (reset) before reading its file.
    std::optional<store::PhotoLibrary> m_library;
    // Owns the tree and the builder through Qt parenting, so one reset frees all three.
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window; only valid after makeWindow.
    QTreeWidget* m_tree = nullptr;
    // Owned by m_window; only valid after makeWindow.
    TTreeMaker* m_maker = nullptr;
    // Counted by the rebuildTree callback that commands() installs.
    int m_rebuilds = 0;
    // Every dialog request answered since init, in the order asked.
    QList<ui::dialogs::Request> m_requests;
};

// Runs once before all tests.
void TestExchange::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The build folder is taken from the environment; it holds Model.dll and the program.
    m_buildDir = qEnvironmentVariable("FOTARIX_BUILD_DIR");
    // Points the program directory at the build folder, where model() expects the template.
    ui::paths::setProgramDir(m_buildDir);
    // Settings and home files go to the temporary folder.
    qputenv("FOTARIX_HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
    QDir().mkpath(m_dir.filePath(QStringLiteral("photos")));
    // Seeds 1 to 6 keep the small photos from one another.
    for (int i = 0; i < 6; ++i)
        m_small << noisePhoto(m_dir.filePath(QStringLiteral("photos/s%1.png").arg(i)), i % 2 ? 200 : 30, quint32(i + 1));
    // Photos of about 1.4 MB: many pages each, and enough of them to fill a small disk.
    for (int i = 0; i < 10; ++i)
        m_big << noisePhoto(m_dir.filePath(QStringLiteral("photos/b%1.png").arg(i)), 600, quint32(100 + i));
}

// Starts every test from an empty notice history, no recorded requests and no rebuilds.
void TestExchange::init() {
    ui::clearNoticeHistory();
    m_requests.clear();
    m_rebuilds = 0;
    const QString lib = m_dir.filePath(QStringLiteral("lib"));
    // Removes the lib folder left by the previous test, so no library, package or work file
    // carries over.
    QDir(lib).removeRecursively();
    QDir().mkpath(lib);
    // Reset here because fullDiskLosesNothing moves m_libraryPath onto the small disk.
    m_libraryPath = lib + QStringLiteral("/PicData.pmd");
}

// The responder is cleared so that no later dialog is answered with this test's text. The program
// directory is restored because exportCommand changes it.
void TestExchange::cleanup() {
    ui::dialogs::setResponder({});
    ui::paths::setProgramDir(m_buildDir);
    // The window goes before the library, since its tree builder was bound to a query of that
    // library.
    m_window.reset();
    m_library.reset();
}

// bigPhotos sets how many large photos go into D. With the default of 1, A's tree holds a0, a'1,
// b0 and 大0. With 8 it holds 11, which killedExchangeLosesNothing checks.
void TestExchange::makeSource(const QString& path, int bigPhotos) {
    QVERIFY(testsupport::copyTemplateLibrary(path));
    db::Connection library;
    openConnection(library, path, false);
    m_ids.clear();
    // The root's parent is 0, so albumPaths paths begin with its name.
    m_ids["root"] = addAlbum(library, QStringLiteral("数码相册"), 0, QStringLiteral("根"));
    m_ids["A"] = addAlbum(library, kTopName, m_ids["root"], kTopRemark);
    m_ids["B"] = addAlbum(library, QStringLiteral("B级"), m_ids["A"], QStringLiteral("b"));
    m_ids["C"] = addAlbum(library, QStringLiteral("C级"), m_ids["A"]);
    m_ids["D"] = addAlbum(library, QStringLiteral("D级"), m_ids["B"], QStringLiteral("d'"));
    // X is the empty album that the imports target.
    m_ids["X"] = addAlbum(library, QStringLiteral("导入目标"), m_ids["root"]);
    addPhoto(library, m_ids["A"], m_small[0], QStringLiteral("a0.png"), true);
    addPhoto(library, m_ids["A"], m_small[1], QStringLiteral("a'1.png"));
    addPhoto(library, m_ids["B"], m_small[2], QStringLiteral("b0.png"));
    // i % 2 makes every odd-numbered large photo a modified one.
    for (int i = 0; i < bigPhotos; ++i) addPhoto(library, m_ids["D"], m_big[i], QStringLiteral("大%1.png").arg(i), i % 2);
    addPhoto(library, m_ids["root"], m_small[3], QStringLiteral("r0.png"));
    // A null album id puts the photo in the bin, so it belongs to no exported tree.
    addPhoto(library, QVariant(), m_small[4], QStringLiteral("bin.png"));
}

// Opened read-write, like the program's library, and its album list loaded for the tree.
void TestExchange::openLibrary(const QString& path) {
    m_library.emplace();
    openConnection(m_library->AdoConn(), path, false);
    m_library->ReloadAlbums();
}

// The main window's tree and builder over the open library, as the main window wires them.
void TestExchange::makeWindow() {
    // The tree and builder are children of this widget, so resetting m_window deletes them.
    m_window = std::make_unique<QWidget>();
    m_tree = new QTreeWidget(m_window.get());
    m_maker = new TTreeMaker(m_window.get());
    // Binds the builder to the tree and to the library's ADOQuery1, as the main window does.
    testsupport::bindAlbumTree(*m_maker, m_tree, &m_library->ADOQuery1());
    // Builds the tree from the albums whose parent is 0.
    m_maker->BuildTree(QStringLiteral("0"));
}

// Rebuilding reloads the albums before the tree, so the tree shows rows the command has just
// added.
exchange::ExchangeCommands TestExchange::commands() {
    exchange::ExchangeCommands::Context context;
    context.library = &*m_library;
    context.tree = m_tree;
    context.treeMaker = m_maker;
    context.parent = m_window.get();
    // Each call is counted; tests check that a failed or export-only command never rebuilds.
    context.rebuildTree = [this] {
        ++m_rebuilds;
        m_library->ReloadAlbums();
        m_maker->BuildTree(QStringLiteral("0"));
    };
    return exchange::ExchangeCommands(context);
}

// Tests that need an album selected call this before the command.
void TestExchange::select(const QString& caption) {
    QTreeWidgetItem* node = testsupport::findNode(m_tree, caption);
    QVERIFY2(node, qPrintable(caption));
    albums::selectTreeNode(m_tree, node);
}

// An empty answer marks the reply as not accepted, which cancels a file or folder dialog. Any
// other text is returned as the chosen name, with the given button.
void TestExchange::answerDialogs(const QString& answer, QMessageBox::StandardButton button) {
    ui::dialogs::setResponder([this, answer, button](const ui::dialogs::Request& request) {
        m_requests << request;
        ui::dialogs::Answer reply;
        reply.button = button;
        reply.text = answer;
        reply.accepted = !answer.isEmpty();
        return reply;
    });
}

// ---- export and import --------------------------------------------------------------------

void TestExchange::exportWritesPackage_data() {
    // Whether sub-albums and photos are exported, and the album paths and photo names the package
    // must then hold.
    QTest::addColumn<bool>("subAlbums");
    QTest::addColumn<bool>("photos");
    QTest::addColumn<QStringList>("albums");
    QTest::addColumn<QStringList>("photoNames");
    const QString a = kTopName;
    // Paths start at A, because A becomes the package's only top album.
    const QStringList tree{a, a + "/B级", a + "/B级/D级", a + "/C级"};
    QTest::newRow("tree with photos") << true << true << tree << QStringList{"a'1.png", "a0.png", "b0.png", "大0.png"};
    QTest::newRow("tree only") << true << false << tree << QStringList();
    // Without sub-albums only A and its own two photos are written.
    QTest::newRow("one album with photos") << false << true << QStringList{a} << QStringList{"a'1.png", "a0.png"};
}

// Exports A from a fresh source library and reads the package back with SQL.
void TestExchange::exportWritesPackage() {
    QFETCH(bool, subAlbums);
    QFETCH(bool, photos);
    QFETCH(QStringList, albums);
    QFETCH(QStringList, photoNames);
    makeSource(m_libraryPath);
    const QByteArray libraryBefore = fileBytes(m_libraryPath);
    const QString package = m_dir.filePath(QStringLiteral("lib/out/包.pmd"));
    // The package goes into its own folder, so the file list there shows any work file left
    // behind.
    QDir().mkpath(QFileInfo(package).absolutePath());

    // Fields in the order package, template, album id, photos, sub-albums, as this test's
    // variables show.
    exchange::ExportRequest request{package, model(), m_ids["A"], photos, subAlbums};
    QList<QList<int>> steps;
    int outerMax = -1;
    exchange::Outcome outcome;
    {
        db::Connection library;
        openConnection(library, m_libraryPath, false);
        // The first callback receives the outer step count and the second each step as (outer,
        // inner max, inner). With 4 albums the max is 4, and the last step starts with 4.
        outcome = exchange::exportPackage(library, request,
                                          {[&](int max) { outerMax = max; },
                                           [&](int o, int im, int i) { steps.append({o, im, i}); }});
    }
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // Only the package is in its folder: no journal or temporary file is left.
    QCOMPARE(filesIn(QFileInfo(package).absolutePath()), QStringList{QStringLiteral("包.pmd")});
    QCOMPARE(fileBytes(m_libraryPath), libraryBefore);  // the library is only read
    QVERIFY(integrityOk(package));
    QCOMPARE(outerMax, albums.size());
    // The outer counter reaches the album count on the last step.
    QCOMPARE(steps.last().first(), albums.size());

    db::Connection result;
    // The package is opened read-only.
    openConnection(result, package, true);
    // The package must hold exactly the expected album paths.
    QCOMPARE(sortedValues(albumPaths(result)), albums);
    // The package must hold one top album, with A's name and remark unchanged.
    db::Cursor top(result, QStringLiteral("select name, remark from Album where parent_id=0"));
    QVERIFY(top.next());
    QCOMPARE(top.text(0), kTopName);
    QCOMPARE(top.text(1), kTopRemark);
    QVERIFY(!top.next());
    // The template's own rows stay: the tips in parameter.
    db::Connection templ;
    // The template is opened read-only. Its parameter row count must equal the package's, so
    // export keeps rows it does not itself write.
    openConnection(templ, model(), true);
    db::Cursor tips(templ, QStringLiteral("select count(*) from parameter"));
    db::Cursor copied(result, QStringLiteral("select count(*) from parameter"));
    QVERIFY(tips.next() && copied.next());
    QCOMPARE(copied.integer(0), tips.integer(0));

    const PhotoRows rows = photoRows(package);
    QVERIFY(rows.bytesMatchSources);
    QStringList names;
    // Section 1 of a photo row is pic_name.
    for (const QString& row : rows.rows) names << row.section(u'|', 1, 1);
    names.sort();
    QCOMPARE(names, photoNames);
    // Texts, dates and sizes come along as they were.
    const PhotoRows source = photoRows(m_libraryPath, QStringLiteral("数码相册/"));
    for (const QString& row : rows.rows) QVERIFY2(source.rows.contains(row), qPrintable(row));
}

// Exports A's whole tree, then imports the same package twice under X.
void TestExchange::importMirrorsTreeWithNewIds() {
    makeSource(m_libraryPath);
    const QString package = m_dir.filePath(QStringLiteral("lib/包.pmd"));
    db::Connection library;
    openConnection(library, m_libraryPath, false);
    QVERIFY(exchange::exportPackage(library, {package, model(), m_ids["A"], true, true}).ok);
    const QMap<qint64, QString> before = albumPaths(library);
    const PhotoRows photosBefore = photoRows(m_libraryPath);
    const QByteArray packageBytes = fileBytes(package);

    // A second import of the same package must not clash with the ids the first one made.
    for (int run = 0; run < 2; ++run) {
        const exchange::Outcome outcome = exchange::importPackage(library, package, m_ids["X"], true);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // Four albums and four photos each time.
        QCOMPARE(outcome.albums, 4);
        QCOMPARE(outcome.photos, 4);
    }
    QCOMPARE(fileBytes(package), packageBytes);  // read only

    // Two copies of the tree under X, with ids of their own; the albums that were there stay.
    const QMap<qint64, QString> after = albumPaths(library);
    // Two imports of four albums each.
    QCOMPARE(after.size(), before.size() + 8);
    // Albums that were there keep their ids and paths.
    for (auto it = before.cbegin(); it != before.cend(); ++it) QCOMPARE(after.value(it.key()), it.value());
    QStringList added;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key())) added << it.value();
    added.sort();
    const QString x = QStringLiteral("数码相册/导入目标/") + kTopName;
    const QStringList once{x, x + "/B级", x + "/B级/D级", x + "/C级"};
    QStringList twice;
    // Each path must appear twice, once per import.
    for (const QString& path : once) twice << path << path;
    QCOMPARE(added, twice);

    // Every photo of the exported tree twice more, bytes, texts, dates and size unchanged.
    const PhotoRows photosAfter = photoRows(m_libraryPath);
    QVERIFY(photosAfter.bytesMatchSources);
    const QString root = QStringLiteral("数码相册/");
    QStringList expected = photosBefore.rows;
    // Only rows under A were exported. Each gets the target folder inserted after the root name
    // and is expected twice. Example: "数码相册/A/B级|b0.png|…" adds "数码相册/导入目标/A/B级|b0.png|…" two
    // times.
    for (const QString& row : photosBefore.rows) {
        if (!row.startsWith(root + kTopName)) continue;
        const QString copy = root + QStringLiteral("导入目标/") + row.mid(root.size());
        expected << copy << copy;
    }
    expected.sort();
    QCOMPARE(photosAfter.rows, expected);
}

// The source has no large photos here, since only the package's albums matter.
void TestExchange::importRemapsAnyRowOrder() {
    makeSource(m_libraryPath, 0);
    // A package made by hand: children before their parents in row order, two top albums, an
    // album whose parent is not in the package, a two-album cycle with a child, a self-parent.
    const QString package = m_dir.filePath(QStringLiteral("lib/手工.pmd"));
    QVERIFY(testsupport::copyTemplateLibrary(package));
    {
        db::Connection p;
        openConnection(p, package, false);
        // Clears the template's albums, so only the hand-made rows below are in the package.
        p.execute(QStringLiteral("delete from Album"));
        // The expected result is as follows. 30, whose parent 99 is absent, the cycle pair 40/41
        // and the self-parent 43 all land directly under the target. 42 stays under 40, and 2, 3
        // and 4 keep their chains under 6 and 7.
        p.execute(QStringLiteral(
            "insert into Album(id,name,parent_id,remark) values (2,'二的子',7,''),(3,'孙',4,''),(4,'子',6,''),"
            "(6,'顶一',0,'r1'),(7,'顶二',0,''),(30,'孤儿',99,''),(40,'环甲',41,''),(41,'环乙',40,''),"
            "(42,'环下',40,''),(43,'自环',43,'')"));
        // A photo in album 3 must follow 3 to its new id.
        addPhoto(p, 3, m_small[5], QStringLiteral("孙的照片.png"));
        // A photo with album id 0 belongs to no imported album.
        addPhoto(p, 0, m_small[0], QStringLiteral("回收站.png"));
    }
    db::Connection library;
    openConnection(library, m_libraryPath, false);
    const QMap<qint64, QString> before = albumPaths(library);
    QVERIFY(exchange::importPackage(library, package, m_ids["X"], true).ok);

    QStringList added;
    const QMap<qint64, QString> after = albumPaths(library);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key())) added << it.value().mid(QStringLiteral("数码相册/导入目标/").size());
    added.sort();
    QCOMPARE(added, QStringList({"孤儿", "环乙", "环甲", "环甲/环下", "自环", "顶一", "顶一/子", "顶一/子/孙",
                                 "顶二", "顶二/二的子"}));
    QStringList photos;
    for (const QString& row : photoRows(m_libraryPath, QStringLiteral("数码相册/导入目标/")).rows)
        if (row.contains(QStringLiteral("孙的照片")) || row.contains(QStringLiteral("回收站"))) photos << row.section(u'|', 0, 1);
    // Only the photo of album 3 arrives, under its remapped path.
    QCOMPARE(photos, QStringList{QStringLiteral("顶一/子/孙|孙的照片.png")});  // not the package's bin
}

// Three names for the open library: its own path, a symlink to it, and a path through sub/..
void TestExchange::exportNeverTargetsOpenLibrary() {
    makeSource(m_libraryPath);
    const QByteArray before = fileBytes(m_libraryPath);
    const QString link = m_dir.filePath(QStringLiteral("lib/link.pmd"));
    QVERIFY(QFile::link(m_libraryPath, link));
    const QString other = m_dir.filePath(QStringLiteral("lib/sub/../PicData.pmd"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("lib/sub")));
    db::Connection library;
    openConnection(library, m_libraryPath, false);
    // Each name must be refused with the same message, before anything is written.
    for (const QString& target : {m_libraryPath, link, other}) {
        const exchange::Outcome outcome = exchange::exportPackage(library, {target, model(), m_ids["A"], true, true});
        QVERIFY2(!outcome.ok, qPrintable(target));
        QCOMPARE(outcome.error, QStringLiteral("不能导出到当前打开的照片库，请选择其他文件名。"));
    }
    // The library's bytes are unchanged after all three refusals.
    QCOMPARE(fileBytes(m_libraryPath), before);

    // The window refuses it before closing, through a second name as well.
    TFrmAlbum_Exp window;
    // Tells the export window which file is the open library.
    window.setOpenLibrary(m_libraryPath);
    answerDialogs(link);
    // The file button asks the responder, which returns the symlink.
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
    QCOMPARE(window.packagePath(), link);
    window.show();
    // OK with the symlink must keep the window open and show the refusal message.
    window.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QVERIFY(window.isVisible());
    QCOMPARE(m_requests.last().text, QStringLiteral("不能导出到当前打开的照片库，请重新设置导出的相册库文件名！"));
    // The first request is the file dialog, with the .pmd filter.
    QCOMPARE(m_requests[0].text, QStringLiteral("请输入导出的相册库文件名"));
    QCOMPARE(m_requests[0].filter, QStringLiteral("相册库文件 (*.pmd)"));
}

// The target already holds another library with an album and a photo.
void TestExchange::exportReplacesAnotherLibrary() {
    makeSource(m_libraryPath);
    const QString existing = m_dir.filePath(QStringLiteral("lib/别的.pmd"));
    QVERIFY(testsupport::copyTemplateLibrary(existing));
    {
        db::Connection other;
        openConnection(other, existing, false);
        const qint64 id = addAlbum(other, QStringLiteral("别的相册"), 0);
        addPhoto(other, id, m_small[5], QStringLiteral("别的.png"));
    }
    db::Connection library;
    openConnection(library, m_libraryPath, false);
    QVERIFY(exchange::exportPackage(library, {existing, model(), m_ids["B"], true, true}).ok);
    db::Connection result;
    openConnection(result, existing, true);
    // After the export the target holds only B's tree; the earlier album is gone.
    QCOMPARE(sortedValues(albumPaths(result)), QStringList({"B级", "B级/D级"}));
    QStringList names;
    for (const QString& row : photoRows(existing).rows) names << row.section(u'|', 1, 1);
    names.sort();
    // Only B's and D's photos are in the target; the earlier photo is gone.
    QCOMPARE(names, QStringList({"b0.png", "大0.png"}));
}

// Every damaged or missing file expects the same message prefix. Only the open library itself has
// its own message.
void TestExchange::importRefusesBadPackages_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    const QString damaged = QStringLiteral("所选文件不是完好的照片库：");
    for (const char* kind : {"truncated 10%", "truncated 50%", "truncated 90%"}) QTest::newRow(kind) << kind << damaged;
    QTest::newRow("not a database") << "text" << damaged;
    QTest::newRow("no such file") << "missing" << damaged;
    QTest::newRow("the open library") << "self" << QStringLiteral("不能导入当前打开的照片库本身，请选择其他相册库文件。");
}

void TestExchange::importRefusesBadPackages() {
    QFETCH(QString, kind);
    QFETCH(QString, error);
    // Three large photos make the package big enough that each cut leaves part of a database.
    makeSource(m_libraryPath, 3);
    QString package = m_dir.filePath(QStringLiteral("lib/坏.pmd"));
    {
        db::Connection library;
        openConnection(library, m_libraryPath, false);
        QVERIFY(exchange::exportPackage(library, {package, model(), m_ids["A"], true, true}).ok);
    }
    if (kind.startsWith(u"truncated")) {
        // Example: "truncated 10%" gives section "10%", chopped to "10", so the file is cut to 10
        // of every 100 bytes.
        const int percent = kind.section(u' ', 1).chopped(1).toInt();
        QVERIFY(QFile::resize(package, QFileInfo(package).size() * percent / 100));
    } else if (kind == u"text") {
        QVERIFY(writeBytes(package, QByteArray("这不是照片库\n").repeated(1000)));
    } else if (kind == u"missing") {
        QFile::remove(package);
    } else {
        package = m_dir.filePath(QStringLiteral("lib/self.pmd"));
        QVERIFY(QFile::link(m_libraryPath, package));
    }
    // Taken before the library is opened by the command, to check that nothing changed.
    const QByteArray before = fileBytes(m_libraryPath);

    // Through the command: the failure notice, nothing imported, the tree not rebuilt.
    openLibrary(m_libraryPath);
    makeWindow();
    select(QStringLiteral("导入目标"));
    answerDialogs(package);
    // Runs when the import window goes modal. It picks the file, then presses OK. A window still
    // open after OK is rejected, so the command returns.
    testsupport::whenModal<TFrmAlbum_Imp>([](TFrmAlbum_Imp* window) {
        window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        // The window itself refuses the open library and stays open; close it then.
        window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        if (window->isVisible()) window->reject();
    });
    // N89Click is the import command.
    commands().N89Click();
    // No progress window is left open after the refusal.
    QVERIFY(!ui::dualProgressWindow());
    QCOMPARE(m_rebuilds, 0);
    if (kind == u"self") {
        QCOMPARE(m_requests.last().text, QStringLiteral("不能导入当前打开的照片库本身，请选择其他相册库文件！"));
        QVERIFY(noticeTexts().isEmpty());
        // The import itself refuses it as well.
        QCOMPARE(exchange::importPackage(m_library->AdoConn(), package, m_ids["X"], true).error, error);
    } else {
        QCOMPARE(noticeTexts().size(), 1);
        const QString failed = QStringLiteral("导入相册失败！照片库未作任何改动，没有导入任何数据。");
        // The notice must start with the failure text followed by the data row's error.
        QVERIFY2(noticeTexts()[0].startsWith(failed + error), qPrintable(noticeTexts()[0]));
    }
    // The window and then the library are closed before the file is read back.
    m_window.reset();
    m_library.reset();
    QCOMPARE(fileBytes(m_libraryPath), before);
}

// ---- the commands ---------------------------------------------------------------------------

void TestExchange::exportCommand() {
    makeSource(m_libraryPath);
    openLibrary(m_libraryPath);
    makeWindow();
    const QString package = m_dir.filePath(QStringLiteral("lib/命令.pmd"));

    // No album selected.
    commands().N90Click();
    QCOMPARE(noticeTexts(), QStringList{QStringLiteral("请选择相册后再编辑相册的属性！")});

    // Cancelled: nothing written. OK without a file: the message, and the window stays.
    ui::clearNoticeHistory();
    select(QStringLiteral("B级"));
    // The empty answer cancels the file dialog, so OK finds no package name.
    answerDialogs(QString());
    QString title, label;
    bool stayedOpen = false;
    testsupport::whenModal<TFrmAlbum_Exp>([&](TFrmAlbum_Exp* window) {
        title = window->windowTitle();
        label = window->findChild<QLabel*>(QStringLiteral("Label3"))->text();
        // OK without a name shows the message and must leave the window open. BitBtn2 then closes
        // it.
        window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        stayedOpen = window->isVisible();
        window->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    });
    commands().N90Click();
    QVERIFY(stayedOpen);
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].text, QStringLiteral("请设置导出的相册库文件名，否则系统无法导出！"));
    QCOMPARE(m_requests[0].icon, QMessageBox::Information);
    QCOMPARE(title, QStringLiteral("导出相册【B级】"));
    QCOMPARE(label, QStringLiteral("您将导出相册〖B级〗及其包含的照片"));
    // The window's label text was also posted as a notice.
    QCOMPARE(noticeTexts(), QStringList{label});
    QVERIFY(!QFileInfo::exists(package));

    // The check boxes that are not choices are shown fixed, not silently ignored.
    TFrmAlbum_Exp probe;
    // CheckBox3 is fixed checked and CheckBox4 fixed unchecked; neither can be changed.
    QVERIFY(probe.findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isChecked());
    QVERIFY(!probe.findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isEnabled());
    QVERIFY(!probe.findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->isChecked());
    QVERIFY(!probe.findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->isEnabled());

    // Without the template: the notice, and no file.
    const auto answerExport = [](bool photos) {
        testsupport::whenModal<TFrmAlbum_Exp>([photos](TFrmAlbum_Exp* window) {
            window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            window->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(photos);
            window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        });
    };
    ui::clearNoticeHistory();
    answerDialogs(package);
    // The photos folder has no Model.dll, so the export stops with the error notice. The directory
    // is restored right after.
    ui::paths::setProgramDir(m_dir.filePath(QStringLiteral("photos")));
    answerExport(true);
    commands().N90Click();
    ui::paths::setProgramDir(m_buildDir);
    QCOMPARE(noticeTexts().last(), QStringLiteral("程序所在目录下无法找到Model.dll文件，请重新安装软件！"));
    QCOMPARE(ui::noticeHistory().last().kind, int(ui::NoticeError));
    QVERIFY(!QFileInfo::exists(package));

    // The export: the package, the progress window closed, the library and tree unchanged.
    ui::clearNoticeHistory();
    const QByteArray before = fileBytes(m_libraryPath);
    // Exported without photos, which the empty photo rows below confirm.
    answerExport(false);
    commands().N90Click();
    // Only the album label notice; success adds no notice.
    QCOMPARE(noticeTexts().size(), 1);  // the album notice; success is not announced
    QVERIFY(!ui::dualProgressWindow());
    QCOMPARE(m_rebuilds, 0);
    QCOMPARE(fileBytes(m_libraryPath), before);
    db::Connection result;
    openConnection(result, package, true);
    QCOMPARE(sortedValues(albumPaths(result)), QStringList({"B级", "B级/D级"}));
    QVERIFY(photoRows(package).rows.isEmpty());
}

void TestExchange::importCommand() {
    makeSource(m_libraryPath);
    const QString package = m_dir.filePath(QStringLiteral("lib/包.pmd"));
    {
        db::Connection library;
        openConnection(library, m_libraryPath, false);
        // The package holds B and D and their photos.
        QVERIFY(exchange::exportPackage(library, {package, model(), m_ids["B"], true, true}).ok);
    }
    openLibrary(m_libraryPath);
    makeWindow();
    // Without a selected album the import command only posts the notice.
    commands().N89Click();
    QCOMPARE(noticeTexts(), QStringList{QStringLiteral("请选择相册后再编辑相册的属性！")});

    select(QStringLiteral("导入目标"));
    answerDialogs(package);
    QString title;
    testsupport::whenModal<TFrmAlbum_Imp>([&title](TFrmAlbum_Imp* window) {
        title = window->windowTitle();
        window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        // Photos off: the import must bring the albums only.
        window->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    commands().N89Click();
    QCOMPARE(title, QStringLiteral("向相册【导入目标】导入备份的相册数据"));
    QCOMPARE(m_requests[0].text, QStringLiteral("请选择要导入的照片库文件"));
    // A successful import rebuilds the tree exactly once.
    QCOMPARE(m_rebuilds, 1);
    QVERIFY(!ui::dualProgressWindow());
    // The rebuilt tree shows the imported albums under the target; no photos came along.
    QTreeWidgetItem* target = testsupport::findNode(m_tree, QStringLiteral("导入目标"));
    QVERIFY(target);
    QCOMPARE(target->childCount(), 1);
    QCOMPARE(target->child(0)->text(0), QStringLiteral("B级"));
    QCOMPARE(target->child(0)->child(0)->text(0), QStringLiteral("D级"));
    QString id;
    // The node id comes back as text and is used directly in the query.
    m_maker->GetNodeId(target->child(0), id);
    db::Cursor count(m_library->AdoConn(), QStringLiteral("select count(*) from picture where album_id=") + id);
    QVERIFY(count.next());
    QCOMPARE(count.integer(0), 0);
}

// ---- export to a folder ---------------------------------------------------------------------

void TestExchange::folderExport_data() {
    // Exports the top album alone or with its sub-albums as subfolders.
    QTest::addColumn<bool>("subAlbums");
    QTest::newRow("album only") << false;
    QTest::newRow("with sub-albums") << true;
}

// The photo names exercise a name clash, path characters, a missing extension and a name made of
// dots. The bin photo must not be written.
void TestExchange::folderExport() {
    QFETCH(bool, subAlbums);
    QVERIFY(testsupport::copyTemplateLibrary(m_libraryPath));
    db::Connection library;
    openConnection(library, m_libraryPath, false);
    const qint64 top = addAlbum(library, QStringLiteral("旅行"), 0);
    // The colon and slash in the album name become underscores in its folder name.
    const qint64 child = addAlbum(library, QStringLiteral("海/边:1"), top);
    const qint64 grandchild = addAlbum(library, QStringLiteral("沙滩"), child);
    addPhoto(library, top, m_small[0], QStringLiteral("a.png"));
    addPhoto(library, top, m_small[1], QStringLiteral("a.png"));
    addPhoto(library, top, m_small[2], QStringLiteral("b/c*d?.png"));
    addPhoto(library, top, m_small[3], QStringLiteral("没有扩展名"));  // takes the stored file's extension
    addPhoto(library, top, m_big[0], QStringLiteral("..."));
    addPhoto(library, child, m_small[4], QStringLiteral("a.png"));
    addPhoto(library, grandchild, m_small[5], QStringLiteral("沙.png"));
    addPhoto(library, QVariant(), m_small[5], QStringLiteral("回收站.png"));

    // A file already there keeps its bytes; the clash takes a numbered name.
    const QString folder = m_dir.filePath(QStringLiteral("lib/导出"));
    QDir().mkpath(folder);
    // A file already named a.png is in the folder before the export.
    QVERIFY(writeBytes(folder + QStringLiteral("/a.png"), "earlier file"));
    const exchange::FolderOutcome outcome = exchange::exportToFolder(library, top, folder, subAlbums);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));

    // Both a.png photos avoid the earlier file, taking (2) and (3). "b/c*d?.png" has each such
    // character replaced by "_". The dotted name falls back to the numbered name expected here,
    // 照片5.png, for the album's fifth photo.
    QMap<QString, QString> expected{{"a (2).png", m_small[0]},
                                    {"a (3).png", m_small[1]},
                                    {"b_c_d_.png", m_small[2]},
                                    {"没有扩展名.png", m_small[3]},
                                    {"照片5.png", m_big[0]}};
    if (subAlbums) {
        expected.insert("海_边_1/a.png", m_small[4]);
        expected.insert("海_边_1/沙滩/沙.png", m_small[5]);
    }
    QStringList written;
    // Files the export reports, relative to the folder.
    for (const QString& file : outcome.files) written << QDir(folder).relativeFilePath(file);
    written.sort();
    QStringList names = expected.keys();
    names.sort();
    QCOMPARE(written, names);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(fileBytes(folder + u'/' + it.key()) == fileBytes(it.value()), qPrintable(it.key()));
    // The earlier file keeps its bytes.
    QCOMPARE(fileBytes(folder + QStringLiteral("/a.png")), QByteArray("earlier file"));
    // Five photos plus the earlier file; any work file would raise the count.
    QCOMPARE(filesIn(folder).size(), 6);  // the five photos and the earlier file, no work files
    // The subfolder exists only when sub-albums were exported.
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/海_边_1")), subAlbums);
}

// N103Click is the export-to-folder command.
void TestExchange::folderCommand() {
    makeSource(m_libraryPath);
    openLibrary(m_libraryPath);
    makeWindow();
    const QString folder = m_dir.filePath(QStringLiteral("lib/文件夹"));
    QDir().mkpath(folder);
    select(QStringLiteral("B级"));
    // The responder gives the folder and answers Yes to the sub-album question.
    answerDialogs(folder, QMessageBox::Yes);
    commands().N103Click();
    // The folder request and the sub-album question, in that order.
    QCOMPARE(m_requests.size(), 2);
    QCOMPARE(m_requests[0].kind, ui::dialogs::Kind::Folder);
    QCOMPARE(m_requests[1].text, QStringLiteral("是否同时导出相册【B级】的所有下级相册？（每个下级相册导出为一个子文件夹）"));
    // B holds b0 and D holds 大0, hence two photos.
    QCOMPARE(noticeTexts(), QStringList{QStringLiteral("导出到文件夹成功！共导出2张照片到：") + folder});
    QCOMPARE(fileBytes(folder + QStringLiteral("/b0.png")), fileBytes(m_small[2]));
    // D's photo lands in a subfolder named after D.
    QCOMPARE(fileBytes(folder + QStringLiteral("/D级/大0.png")), fileBytes(m_big[0]));
    QVERIFY(!ui::dualProgressWindow());
}

// ---- faults ---------------------------------------------------------------------------------

void TestExchange::killedExchangeLosesNothing_data() {
    // Each operation runs in the exchange_child program, which this test kills.
    QTest::addColumn<QString>("operation");
    QTest::newRow("export") << "export";
    QTest::newRow("import") << "import";
}

void TestExchange::killedExchangeLosesNothing() {
    QFETCH(QString, operation);
    const QString original = m_dir.filePath(QStringLiteral("lib/original.pmd"));
    // With 8 large photos the exchange runs long enough to be killed part way.
    makeSource(original, 8);
    const QString package = m_dir.filePath(QStringLiteral("lib/out/包.pmd"));
    const QString readyPackage = m_dir.filePath(QStringLiteral("lib/ready.pmd"));
    {
        db::Connection library;
        openConnection(library, original, false);
        // A whole package for the import rounds, exported once beforehand.
        QVERIFY(exchange::exportPackage(library, {readyPackage, model(), m_ids["A"], true, true}).ok);
    }
    const QByteArray originalBytes = fileBytes(original);
    const PhotoRows originalRows = photoRows(original);
    const PhotoRows packageRows = photoRows(readyPackage);
    // A's tree holds a0, a'1, b0 and the 8 large photos.
    QVERIFY(packageRows.rows.size() == 11);

    // Kills after growing delays, the last one after the operation has ended.
    for (int delay : {0, 1, 2, 3, 5, 8, 12, 18, 27, 40, 60, 90, 10000}) {
        const QString at = operation + QStringLiteral(" killed after %1 ms").arg(delay);
        // Each round starts from a fresh copy of the original library and an empty package folder.
        QFile::remove(m_libraryPath);
        QDir(QFileInfo(package).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(package).absolutePath());
        QVERIFY(QFile::copy(original, m_libraryPath));
        QStringList args{operation, m_libraryPath};
        // Arguments in the order exchange_child expects for each operation.
        if (operation == u"export") args << package << model() << QString::number(m_ids["A"]);
        else args << readyPackage << QString::number(m_ids["X"]);

        QProcess child;
        child.start(QStringLiteral(EXCHANGE_CHILD), args);
        QVERIFY(child.waitForStarted());
        // True only if the child ended within the delay.
        const bool finished = child.waitForFinished(delay);
        if (!finished) {
            // SIGKILL gives the child no chance to clean up.
            child.kill();  // SIGKILL
            child.waitForFinished();
        } else {
            // A child that finished must have succeeded.
            QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        }

        // Opening read-write rolls back any journal left by the kill before the check.
        QVERIFY2(integrityOk(m_libraryPath), qPrintable(at));
        const PhotoRows rows = photoRows(m_libraryPath);
        // The stored bytes of every photo still match their files.
        QVERIFY2(rows.bytesMatchSources, qPrintable(at));
        if (operation == u"export") {
            // The library is only read; the package's name holds nothing or a whole package.
            QVERIFY2(fileBytes(m_libraryPath) == originalBytes, qPrintable(at));
            // Whatever is at the package name must be a whole package with all of A's photos.
            if (QFileInfo::exists(package)) {
                QVERIFY2(integrityOk(package), qPrintable(at));
                QVERIFY2(photoRows(package).rows == packageRows.rows, qPrintable(at));
            }
            // After the full run the package must exist.
            if (delay == 10000) QVERIFY(QFileInfo::exists(package));
        } else {
            // Nothing or everything imported.
            const bool nothing = rows.rows == originalRows.rows;
            // Either the library's photos are unchanged, or all 11 package photos were added.
            QVERIFY2(nothing || rows.rows.size() == originalRows.rows.size() + packageRows.rows.size(), qPrintable(at));
            // The completed run must have imported.
            if (delay == 10000) QVERIFY(!nothing);
        }
    }
}

void TestExchange::fullDiskLosesNothing_data() {
    QTest::addColumn<QString>("operation");
    // The folder case exports files rather than a package.
    for (const char* op : {"export", "import", "folder"}) QTest::newRow(op) << QString::fromLatin1(op);
}

void TestExchange::fullDiskLosesNothing() {
    QFETCH(QString, operation);
    // Mounts an 8 MB tmpfs for this test.
    testsupport::SmallDisk disk(QStringLiteral("8m"));
    if (!disk.mounted()) QSKIP("mounting a tmpfs is not permitted here: the full-disk case needs root");

    // About 14 MB of photos: more than the small disk takes. For the import the library lies on
    // the small disk and the package elsewhere; otherwise the library lies elsewhere.
    const QString source = m_dir.filePath(QStringLiteral("lib/source.pmd"));
    // Ten large photos, about 14 MB, more than the small disk holds.
    makeSource(source, 10);
    // Only the export writes its package onto the small disk.
    const QString package = operation == u"export" ? disk.path() + QStringLiteral("/包.pmd")
                                                   : m_dir.filePath(QStringLiteral("lib/包.pmd"));
    // For the import, the package is made from the big source elsewhere. The library lies on the
    // small disk with one large photo, so the import's writes fill the disk.
    if (operation == u"import") {
        db::Connection library;
        openConnection(library, source, false);
        QVERIFY(exchange::exportPackage(library, {package, model(), m_ids["A"], true, true}).ok);
        m_libraryPath = disk.path() + QStringLiteral("/PicData.pmd");
        makeSource(m_libraryPath, 1);
    } else {
        // For the export and the folder case the library lies off the small disk, holding all ten
        // large photos.
        QVERIFY(QFile::copy(source, m_libraryPath));
    }
    if (operation == u"export") {
        // An earlier package under the name stays whole when the new one cannot be written.
        QVERIFY(testsupport::copyTemplateLibrary(package));
    }
    const QByteArray libraryBefore = fileBytes(m_libraryPath);
    const QByteArray packageBefore = fileBytes(package);
    // Files on the disk before the command; the export must leave exactly these.
    const QStringList diskFiles = filesIn(disk.path());

    openLibrary(m_libraryPath);
    makeWindow();
    if (operation == u"folder") {
        // D holds the ten large photos.
        select(QStringLiteral("D级"));
        answerDialogs(disk.path());
        commands().N103Click();
        QCOMPARE(noticeTexts().size(), 1);
        // One notice reporting the error and how many photos were exported.
        QVERIFY2(noticeTexts()[0].startsWith(QStringLiteral("导出到文件夹时出现错误！已导出")), qPrintable(noticeTexts()[0]));
        // The files that are there are whole photos, and no work file is left.
        const QStringList written = filesIn(disk.path());
        // Some photos fit before the disk filled, but not all ten.
        QVERIFY(!written.isEmpty() && written.size() < 10);
        for (const QString& name : written) {
            QVERIFY2(name.startsWith(QStringLiteral("大")) && name.endsWith(QStringLiteral(".png")), qPrintable(name));
            // Example: "大7.png" loses its first character and the ".png", leaving 7, so it is
            // compared with m_big[7].
            const int index = name.mid(1).chopped(4).toInt();
            QVERIFY2(fileBytes(disk.path() + u'/' + name) == fileBytes(m_big[index]), qPrintable(name));
        }
    } else if (operation == u"export") {
        select(kTopName);
        answerDialogs(package);
        testsupport::whenModal<TFrmAlbum_Exp>([](TFrmAlbum_Exp* window) {
            window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        });
        commands().N90Click();
        // The album label notice and then the failure notice.
        QCOMPARE(noticeTexts().size(), 2);
        QVERIFY2(noticeTexts()[1].startsWith(QStringLiteral("导出相册失败！没有生成相册库文件。")), qPrintable(noticeTexts()[1]));
        QCOMPARE(fileBytes(package), packageBefore);
        // No new file, work file or partial package stays on the disk.
        QCOMPARE(filesIn(disk.path()), diskFiles);
    } else {
        select(QStringLiteral("导入目标"));
        answerDialogs(package);
        testsupport::whenModal<TFrmAlbum_Imp>([](TFrmAlbum_Imp* window) {
            window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        });
        commands().N89Click();
        QCOMPARE(noticeTexts().size(), 1);
        QVERIFY2(noticeTexts()[0].startsWith(QStringLiteral("导入相册失败！照片库未作任何改动，没有导入任何数据。")),
                 qPrintable(noticeTexts()[0]));
        // A failed import does not rebuild the tree.
        QCOMPARE(m_rebuilds, 0);
    }
    QVERIFY(!ui::dualProgressWindow());
    // The library is closed before its integrity and bytes are checked.
    m_window.reset();
    m_library.reset();
    QVERIFY(integrityOk(m_libraryPath));
    QCOMPARE(fileBytes(m_libraryPath), libraryBefore);
}

QTEST_MAIN(TestExchange)
#include "test_exchange.moc"
