// Library maintenance on real library files: backup, restore, new library, optimise, repair
// and properties through the commands and their windows, with the results read back with SQL
// and the photos compared byte for byte with the files they came from. Fault cases kill a
// helper process in the middle of each operation, fill a small tmpfs, and damage files.
#include <functional>
#include <optional>


#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDate>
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
#include <QThread>
#include <QToolButton>

#include "platform/db/Backup.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "store/Maintenance.h"
#include "store/MaintenanceCommands.h"
#include "store/PhotoLibrary.h"
#include "store/TFrmPicDb_New.h"
#include "store/TFrm_DBManage.h"
#include "store/TFrm_DBProp.h"
#include "support/ModalDialogs.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"
#include "support/TestLibrary.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"

namespace {

using testsupport::fileBytes;
using testsupport::noisePhoto;
using testsupport::openConnection;
using testsupport::writeBytes;

// The failure notices of the four operations. Tests compare only the start of a notice, since the
// rest of the text carries the reason.
const QString kBackupFailed = QStringLiteral("备份照片库时出现错误！");
const QString kRestoreFailed = QStringLiteral("恢复照片库时出现错误！");
const QString kOptimiseFailed = QStringLiteral("优化照片库失败！照片库未作任何改动。");
const QString kRepairFailed = QStringLiteral("修复照片库失败！照片库未作任何改动。");

// The rows of a library as text, photos by their bytes' digest, for comparing two files.
QStringList dumpRows(const QString& path) {
    // Static, so one scratch file is reused across calls and test functions. Each blob is written
    // there and hashed, so a dump keeps digests rather than photo bytes. Album and parameter rows
    // have 4 fields and picture rows have 6, the count repairRecoversReadableRows uses to tell
    // them apart.
    static QTemporaryDir scratchDir;
    const QString scratch = scratchDir.filePath(QStringLiteral("blob"));
    db::Connection connection;
    openConnection(connection, path);
    db::Query query(&connection);
    QStringList rows;
    const auto dump = [&](const QString& sql) {
        query.setSql(sql);
        query.open();
        for (query.first(); !query.eof(); query.next()) {
            QStringList fields;
            for (const QString& column : query.columnNames()) {
                // pic_content is the only column that holds photo bytes; every other column is
                // compared as text.
                if (column != u"pic_content") {
                    fields << query.asText(column);
                    continue;
                }
                // Each photo's blob replaces the previous one in the scratch file before it is
                // hashed.
                query.saveBlobToFile(column, scratch);
                fields << QString::fromLatin1(
                    QCryptographicHash::hash(fileBytes(scratch), QCryptographicHash::Sha256).toHex());
            }
            rows << fields.join(u'|');
        }
        query.close();
    };
    dump(QStringLiteral("select id, name, parent_id, remark from Album order by id"));
    dump(QStringLiteral("select id, album_id, pic_name, file_name, remark, pic_content from picture order by id"));
    dump(QStringLiteral("select id, domain_no, pvalue, meaning from parameter order by id"));
    return rows;
}

// A file that can't be opened or checked counts as damaged (false) instead of failing the test
// with an exception; otherwise the result is true only when checkDatabase reports nothing.
bool integrityOk(const QString& path) {
    try {
        db::Connection connection;
        openConnection(connection, path);
        return db::checkDatabase(connection, true).isEmpty();
    } catch (const db::DbError&) {
        return false;
    }
}

// Every photo of the library against the file it was added from: id -> true when identical.
QMap<qint64, bool> photosAgainstSources(const QString& path, const QString& scratch) {
    db::Connection connection;
    openConnection(connection, path);
    db::Query query(&connection);
    query.setSql(QStringLiteral("select * from picture order by id"));
    query.open();
    QMap<qint64, bool> result;
    for (query.first(); !query.eof(); query.next()) {
        // Each blob is written to scratch and compared with the bytes of the file named in its
        // file_name column. Keys are ids, so a photo lost from the library shows up as a missing
        // key, not as false.
        query.saveBlobToFile(QStringLiteral("pic_content"), scratch);
        result.insert(query.asInteger(QStringLiteral("id")),
                      fileBytes(scratch) == fileBytes(query.asText(QStringLiteral("file_name"))));
    }
    return result;
}

// The texts of every notice shown since init last cleared the history.
QStringList noticeTexts() {
    QStringList texts;
    for (const ui::NoticeRecord& record : ui::noticeHistory()) texts << record.text;
    return texts;
}

}  // namespace

// Tests build library files under m_dir/lib and drive each operation through MaintenanceCommands.
// A responder answers the dialogs and whenModal answers the windows, and the files are checked
// only after the library is closed.
class TestMaintenance final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void backupReplacesTodaysBackup();
    void backupCancelledWarns();
    void restore_data();
    void restore();
    void restoreRefusesDamagedFiles_data();
    void restoreRefusesDamagedFiles();
    void newLibrary_data();
    void newLibrary();
    void newLibraryNeedsAName();
    void optimiseCompactsAndReconnects();
    void repairRecoversReadableRows_data();
    void repairRecoversReadableRows();
    void killedOperationLosesNothing_data();
    void killedOperationLosesNothing();
    void fullDiskChangesNothing_data();
    void fullDiskChangesNothing();
    void properties();

private:
    // A library at path: a small album tree, photos in albums and in the recycle bin, a password.
    void makeLibrary(const QString& path, int photos);
    void openLibrary(const QString& path);
    store::MaintenanceCommands commands();
    // Answers file pickers with `answer` and message boxes with `button`, recording both.
    void answerDialogs(const QString& answer, QMessageBox::StandardButton button = QMessageBox::Yes);

    // Lives for the whole test run and holds the photos, the libraries under lib and the program
    // home.
    QTemporaryDir m_dir;
    // The program's home, handed over through FOTARIX_HOME; the optimise work file PicDataTmp.pmd
    // is expected there.
    QString m_home;
    // 24 source photos; makeLibrary takes photo i from entry i % 24.
    QStringList m_photoFiles;
    // Optional, so reset() closes the library before its file is compared, dumped or replaced.
    std::optional<store::PhotoLibrary> m_library;
    // Set by init to lib/<test function>.pmd; newLibrary and repairRecoversReadableRows rely on
    // that name.
    QString m_libraryPath;
    // Every file picker and message box the commands raised, in order, as recorded by the
    // responder.
    QList<ui::dialogs::Request> m_requests;
    // These three record what the commands asked of the context callbacks: libraries to open next,
    // restarts, and album reloads.
    QStringList m_nextLibraries;
    int m_restarts = 0;
    int m_reloads = 0;
};

void TestMaintenance::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The program folder is the build folder, the same place the tests take the template Model.dll
    // from.
    ui::paths::setProgramDir(qEnvironmentVariable("FOTARIX_BUILD_DIR"));
    m_home = m_dir.filePath(QStringLiteral("home"));
    // fullDiskChangesNothing points this variable at the small disk for the length of one command
    // and then puts it back.
    qputenv("FOTARIX_HOME", m_home.toUtf8());
    QDir().mkpath(m_dir.filePath(QStringLiteral("photos")));
    // Small photos that sit in a table page, and large ones spread over several pages.
    for (int i = 0; i < 24; ++i)
        m_photoFiles << noisePhoto(m_dir.filePath(QStringLiteral("photos/p%1.png").arg(i)), i % 3 ? 220 : 40,
                                  quint32(i + 1));
}

void TestMaintenance::init() {
    // The recorders are reset and lib and home are emptied and made again, so no file or notice
    // from an earlier test function is visible. For example, the test restore works on
    // lib/restore.pmd.
    ui::clearNoticeHistory();
    m_requests.clear();
    m_nextLibraries.clear();
    m_restarts = 0;
    m_reloads = 0;
    m_libraryPath = m_dir.filePath(QStringLiteral("lib/%1.pmd").arg(QString::fromLatin1(QTest::currentTestFunction())));
    QDir(m_dir.filePath(QStringLiteral("lib"))).removeRecursively();
    QDir().mkpath(m_dir.filePath(QStringLiteral("lib")));
    QDir(m_home).removeRecursively();
    QDir().mkpath(m_home);
}

void TestMaintenance::cleanup() {
    // Resetting closes the library; the empty responder removes the dialog answers before the next
    // test.
    m_library.reset();
    ui::dialogs::setResponder({});
}

void TestMaintenance::makeLibrary(const QString& path, int photos) {
    // Albums 1 to 4: 数码相册 at the root, 旅行 and 家人 under it, and 海边 under 旅行. The remark "it''s"
    // stores a single quote.
    QVERIFY(testsupport::copyTemplateLibrary(path));
    store::PhotoLibrary library;
    openConnection(library.AdoConn(), path, false);
    library.ExecuteSql(QStringLiteral("insert into Album(name,parent_id,remark) values('数码相册',0,'根'),"
                                      "('旅行',1,'it''s'),('家人',1,''),('海边',2,'夏天')"));
    for (int i = 0; i < photos; ++i) {
        // The where 1<>1 clause opens an empty result that still has the table's columns, just for
        // inserting one row. The query is opened again for each photo.
        db::Query& q = library.temp(QStringLiteral("select * from picture where 1<>1"));
        q.open();
        q.insert();
        // Every fifth photo lies in the recycle bin, as NULL or as 0.
        if (i % 10 == 4) q.setNull(QStringLiteral("album_id"));
        else q.setInteger(QStringLiteral("album_id"), i % 10 == 9 ? 0 : 1 + i % 4);
        q.setText(QStringLiteral("pic_name"), QStringLiteral("照片%1.png").arg(i));
        q.setText(QStringLiteral("file_name"), m_photoFiles[i % m_photoFiles.size()]);
        q.setText(QStringLiteral("remark"), QStringLiteral("说明%1").arg(i));
        // The blob comes from the same file as file_name, which is what photosAgainstSources
        // compares it with.
        q.loadBlobFromFile(QStringLiteral("pic_content"), m_photoFiles[i % m_photoFiles.size()]);
        q.post();
        q.close();
    }
    library.WriteParameter(QStringLiteral("password"), QStringLiteral("0A1B2C"));
}

void TestMaintenance::openLibrary(const QString& path) {
    m_library.emplace();
    openConnection(m_library->AdoConn(), path, false);
    // Fills ADOQuery1 with the albums, as the running program would before any command.
    m_library->ReloadAlbums();
}

store::MaintenanceCommands TestMaintenance::commands() {
    store::MaintenanceCommands::Context context;
    // Dereferences m_library, so commands() must come after openLibrary. The callbacks record
    // calls instead of restarting anything, except that reloadAlbums also really reloads, so the
    // album query follows the file after optimise.
    context.library = &*m_library;
    context.libraryPath = m_libraryPath;
    context.reloadAlbums = [this] {
        ++m_reloads;
        m_library->ReloadAlbums();
    };
    context.setNextLibrary = [this](const QString& path) { m_nextLibraries << path; };
    context.restart = [this] { ++m_restarts; };
    return store::MaintenanceCommands(context);
}

void TestMaintenance::answerDialogs(const QString& answer, QMessageBox::StandardButton button) {
    ui::dialogs::setResponder([this, answer, button](const ui::dialogs::Request& request) {
        m_requests << request;
        ui::dialogs::Answer reply;
        reply.button = button;
        reply.text = answer;
        // An empty answer counts as a rejected dialog, which is how a test declines a picker or
        // name input.
        reply.accepted = !answer.isEmpty();
        return reply;
    });
}

// Answers the next backup/restore window by its browse button (through the dialog answers)
// and OK, or by Cancel.
static void answerManageWindow(bool ok) {
    // Waits for the next TFrm_DBManage window. SpeedButton1 opens the picker that answerDialogs
    // answers, then OK is clicked.
    testsupport::whenModal<TFrm_DBManage>([ok](TFrm_DBManage* window) {
        if (!ok) {
            window->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
            return;
        }
        window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        window->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
        // If OK left the window open, reject() closes it so the command can go on and the test
        // doesn't hang.
        if (window->isVisible()) window->reject();  // nothing chosen: OK does nothing
    });
}

// ---- backup ---------------------------------------------------------------------------------

void TestMaintenance::backupReplacesTodaysBackup() {
    makeLibrary(m_libraryPath, 12);
    const QString folder = m_dir.filePath(QStringLiteral("lib/backups"));
    QDir().mkpath(folder);
    // The template copied under today's backup name stands as an earlier backup of the same day,
    // which the backup must replace.
    const QString target = folder + u'/' + store::backupFileName(QDate::currentDate());
    QVERIFY(QFile::copy(QString::fromUtf8(qgetenv("FOTARIX_BUILD_DIR")) + QStringLiteral("/Model.dll"), target));
    // The name is PicDataBak, then the date as yyyyMMdd, then .pmd.
    QCOMPARE(store::backupFileName(QDate(2009, 3, 7)), QStringLiteral("PicDataBak20090307.pmd"));

    openLibrary(m_libraryPath);
    // A change not yet in any earlier copy: the backup is taken from the open library.
    m_library->WriteParameter(QStringLiteral("备份测试"), QStringLiteral("新值"));
    answerDialogs(folder);
    answerManageWindow(true);
    commands().N114Click();

    QCOMPARE(noticeTexts(), QStringList{QStringLiteral("备份照片库成功！备份文件为：") + target +
                                        QStringLiteral("，请妥善保管！")});
    // Success comes as a notice, not a message box, so the folder picker is the only request.
    QCOMPARE(m_requests.size(), 1);  // the folder picker
    QCOMPARE(m_requests[0].text, QStringLiteral("请设置照片库备份文件保存路径"));
    QVERIFY(m_library->connected());
    m_library.reset();
    QCOMPARE(dumpRows(target), dumpRows(m_libraryPath));
    QVERIFY(integrityOk(target));
    // Hidden files are listed too, so a leftover temporary file beside the backup would fail the
    // check.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{target.section(u'/', -1)});
}

void TestMaintenance::backupCancelledWarns() {
    makeLibrary(m_libraryPath, 2);
    openLibrary(m_libraryPath);
    answerDialogs(QString());
    answerManageWindow(false);
    commands().N114Click();
    // The picker was declined and the window cancelled; the only request is the warning, and no
    // backup notice appears.
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].text, QStringLiteral("请选择备份文件的保存路径，否则无法备份照片库！"));
    QCOMPARE(m_requests[0].title, QStringLiteral("提示信息"));
    QCOMPARE(m_requests[0].icon, QMessageBox::Warning);
    QVERIFY(noticeTexts().isEmpty());
}

// ---- restore --------------------------------------------------------------------------------

void TestMaintenance::restore_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<bool>("replaced");
    // The library is replaced only when the question gets Yes and a file is chosen in the window.
    QTest::newRow("restored, then restart") << QMessageBox::Yes << true << true;
    QTest::newRow("No to the question") << QMessageBox::No << true << false;
    QTest::newRow("window cancelled") << QMessageBox::Yes << false << false;
}

void TestMaintenance::restore() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, chooseFile);
    QFETCH(bool, replaced);
    const QString backup = m_dir.filePath(QStringLiteral("lib/PicDataBak20090101.pmd"));
    makeLibrary(backup, 5);
    makeLibrary(m_libraryPath, 9);
    const QByteArray before = fileBytes(m_libraryPath);
    openLibrary(m_libraryPath);
    answerDialogs(backup, answer);
    // The window appears only after Yes, so none is queued in the No row.
    if (answer == QMessageBox::Yes) answerManageWindow(chooseFile);
    commands().N115Click();

    // value(0) gives an empty request if nothing was asked, so the compare fails instead of
    // reading past the list; the overwrite question comes first in every row.
    QCOMPARE(m_requests.value(0).text,
             QStringLiteral("恢复照片库后，将会覆盖当前照片库，是否继续？（该操作无法还原，请慎重操作！！！）"));
    QCOMPARE(m_requests.value(0).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(m_restarts, replaced ? 1 : 0);
    if (replaced) {
        QCOMPARE(noticeTexts(), QStringList{QStringLiteral("恢复照片库成功！系统将退出并重新打开！")});
        QCOMPARE(dumpRows(m_libraryPath), dumpRows(backup));
        QVERIFY(integrityOk(m_libraryPath));
        // Only the backup and the library remain in lib: the restore left no extra file.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("lib"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
        return;
    }
    QVERIFY(noticeTexts().isEmpty());
    if (!chooseFile) {
        // The question is request 0 and the warning about the unchosen file is request 1.
        QCOMPARE(m_requests.size(), 2);  // the question, the warning
        QCOMPARE(m_requests[1].text, QStringLiteral("请选择要恢复照片库文件，否则无法恢复照片库！"));
        QCOMPARE(m_requests[1].icon, QMessageBox::Warning);
    }
    m_library.reset();
    // Compared after reset, so the library is closed; its bytes must be exactly those from before
    // the command.
    QCOMPARE(fileBytes(m_libraryPath), before);
}

void TestMaintenance::restoreRefusesDamagedFiles_data() {
    QTest::addColumn<QString>("damage");
    // Three rows cut a valid 12-photo library short, one is a text file, and one is a database
    // with an unrelated table.
    QTest::newRow("truncated at 10%") << "10";
    QTest::newRow("truncated at 50%") << "50";
    QTest::newRow("truncated at 90%") << "90";
    QTest::newRow("not a database") << "text";
    QTest::newRow("a database without the library's tables") << "other";
}

void TestMaintenance::restoreRefusesDamagedFiles() {
    QFETCH(QString, damage);
    const QString source = m_dir.filePath(QStringLiteral("lib/chosen.pmd"));
    if (damage == u"text") {
        QVERIFY(writeBytes(source, QByteArray("这不是照片库。\n").repeated(4000)));
    } else if (damage == u"other") {
        db::Connection other;
        // Opening the QFile for writing creates the empty file before the connection opens it.
        QFile(source).open(QIODevice::WriteOnly);
        openConnection(other, source, false);
        other.execute(QStringLiteral("create table notes(id integer primary key, text)"));
    } else {
        makeLibrary(source, 12);
        const QByteArray whole = fileBytes(source);
        // Keeps the first damage percent of the bytes: a 1,000,000-byte file at "50" keeps
        // 500,000.
        QVERIFY(writeBytes(source, whole.left(whole.size() * damage.toInt() / 100)));
    }
    makeLibrary(m_libraryPath, 3);
    const QByteArray before = fileBytes(m_libraryPath);
    openLibrary(m_libraryPath);
    answerDialogs(source);
    answerManageWindow(true);
    commands().N115Click();

    QCOMPARE(noticeTexts().size(), 1);
    QVERIFY2(noticeTexts()[0].startsWith(kRestoreFailed + QStringLiteral("所选文件不是完好的照片库：")),
             qPrintable(noticeTexts()[0]));
    QCOMPARE(m_restarts, 0);
    QVERIFY(m_library->connected());
    m_library.reset();
    QCOMPARE(fileBytes(m_libraryPath), before);
    // Only the chosen file and the library are in lib: the refused restore left nothing behind.
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("lib"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// ---- new library ----------------------------------------------------------------------------

void TestMaintenance::newLibrary_data() {
    QTest::addColumn<bool>("fromCurrent");
    QTest::addColumn<bool>("openAtOnce");
    QTest::addColumn<bool>("ontoOpenLibrary");
    // ontoOpenLibrary makes the target the open library's own file.
    QTest::newRow("from the current library, opened at once") << true << true << false;
    QTest::newRow("from the template, not opened") << false << false << false;
    QTest::newRow("from the template onto the open library") << false << false << true;
    QTest::newRow("from the current library onto itself") << true << false << true;
}

void TestMaintenance::newLibrary() {
    QFETCH(bool, fromCurrent);
    QFETCH(bool, openAtOnce);
    QFETCH(bool, ontoOpenLibrary);
    makeLibrary(m_libraryPath, 8);
    const QByteArray before = fileBytes(m_libraryPath);
    openLibrary(m_libraryPath);
    // The open library reached by another path: the same file all the same.
    const QString target = ontoOpenLibrary ? m_dir.filePath(QStringLiteral("lib/../lib/./newLibrary.pmd"))
                                           : m_dir.filePath(QStringLiteral("lib/新照片库.pmd"));
    answerDialogs(target);
    testsupport::whenModal<TFrmPicDb_New>([fromCurrent, openAtOnce](TFrmPicDb_New* window) {
        // CheckBox2 copies the current library instead of the template, and CheckBox3 opens the
        // new one at once. SpeedButton1 takes the name from the picker answer, and BitBtn1
        // confirms.
        window->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(fromCurrent);
        window->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->setChecked(openAtOnce);
        window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    commands().N82Click();
    QCOMPARE(m_requests.value(0).text, QStringLiteral("请输入新的照片库文件名"));

    if (ontoOpenLibrary) {
        QCOMPARE(m_requests.size(), 2);
        // The warning differs by source: one text when copying the current library and another
        // when copying the template. The open file must stay byte for byte as it was.
        QCOMPARE(m_requests[1].text, fromCurrent ? QStringLiteral("新建数码照片库失败！具体原因未知。")
                                                 : QStringLiteral("新建数码照片库失败！可能是因为您的程序已被破坏！"));
        QCOMPARE(m_requests[1].icon, QMessageBox::Warning);
        QCOMPARE(m_restarts, 0);
        m_library.reset();
        QCOMPARE(fileBytes(m_libraryPath), before);
        return;
    }
    QCOMPARE(m_requests.size(), 1);
    QVERIFY(integrityOk(target));
    // Opening at once names the new file as the next library and restarts, with no notice;
    // otherwise a notice tells the user to open it.
    if (openAtOnce) {
        QVERIFY(noticeTexts().isEmpty());
        QCOMPARE(m_nextLibraries, QStringList{target});
        QCOMPARE(m_restarts, 1);
    } else {
        QCOMPARE(noticeTexts(), QStringList{QStringLiteral("新建数码照片库成功！请通过打开照片库来使用新建照片库！")});
        QVERIFY(m_nextLibraries.isEmpty());
        QCOMPARE(m_restarts, 0);
    }
    m_library.reset();
    if (fromCurrent) {
        // Same albums, photos and password.
        QCOMPARE(dumpRows(target), dumpRows(m_libraryPath));
    } else {
        // A library made from the template holds the same rows as the template itself.
        QCOMPARE(dumpRows(target),
                 dumpRows(QString::fromUtf8(qgetenv("FOTARIX_BUILD_DIR")) + QStringLiteral("/Model.dll")));
    }
}

void TestMaintenance::newLibraryNeedsAName() {
    makeLibrary(m_libraryPath, 1);
    openLibrary(m_libraryPath);
    answerDialogs(QString());
    bool stayedOpen = false;
    testsupport::whenModal<TFrmPicDb_New>([&stayedOpen](TFrmPicDb_New* window) {
        // Without a name, BitBtn1 shows the information box and leaves the window open; BitBtn2
        // then closes it.
        window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        stayedOpen = window->isVisible();
        window->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    });
    commands().N82Click();
    QVERIFY(stayedOpen);
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].text, QStringLiteral("请设置照片文件名，否则系统无法新建立照片库！"));
    QCOMPARE(m_requests[0].icon, QMessageBox::Information);
    // Only the original library is in lib: no new file was made.
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("lib"))).entryList(QDir::Files).size(), 1);
}

// ---- optimise and repair --------------------------------------------------------------------

void TestMaintenance::optimiseCompactsAndReconnects() {
    makeLibrary(m_libraryPath, 20);
    openLibrary(m_libraryPath);
    // Deleting ids 7 to 20 leaves 6 of 20 photos, so the compacted file should end up less than
    // half its size.
    m_library->ExecuteSql(QStringLiteral("delete from picture where id > 6"));
    m_library->ReloadAlbums();
    const QStringList rows = [&] {
        // The reference rows are dumped with the library's connection closed; it is then reopened
        // and reloaded for the command.
        m_library->AdoConn().close();
        QStringList r = dumpRows(m_libraryPath);
        m_library->AdoConn().open();
        m_library->ReloadAlbums();
        return r;
    }();
    const qint64 sizeBefore = QFileInfo(m_libraryPath).size();
    commands().N117Click();

    QCOMPARE(noticeTexts(), QStringList{QStringLiteral("优化照片库成功！")});
    QVERIFY(QFileInfo(m_libraryPath).size() < sizeBefore / 2);
    QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/PicDataTmp.pmd")));
    // The connection and the album query are open again on the new file.
    QVERIFY(m_library->connected());
    // The command reloads the albums once through the context, after which ADOQuery1 holds the 4
    // albums on the new file.
    QCOMPARE(m_reloads, 1);
    QCOMPARE(m_library->ADOQuery1().recordCount(), 4);
    m_library.reset();
    QVERIFY(integrityOk(m_libraryPath));
    QCOMPARE(dumpRows(m_libraryPath), rows);
}

void TestMaintenance::repairRecoversReadableRows_data() {
    QTest::addColumn<QString>("pageType");
    QTest::newRow("a page of the photo table") << "leaf";
    QTest::newRow("the first page of a photo's overflow") << "overflow";
}

void TestMaintenance::repairRecoversReadableRows() {
    QFETCH(QString, pageType);
    makeLibrary(m_libraryPath, 60);
    const QStringList rowsBefore = dumpRows(m_libraryPath);

    // The page to damage, found through the engine's page statistics.
    qint64 page = 0, pageSize = 0;
    {
        db::Connection connection;
        openConnection(connection, m_libraryPath);
        db::Query query(&connection);
        // SQLite's dbstat table lists the picture table's pages by type. For overflow, a path
        // ending in +000000 picks the first page of a photo's overflow chain.
        query.setSql(QStringLiteral("select pageno from dbstat where name='picture' and pagetype='%1'%2 order by pageno")
                         .arg(pageType, pageType == u"overflow" ? QStringLiteral(" and path like '%+000000'") : QString()));
        query.open();
        QVERIFY(query.recordCount() >= 3);
        // At least three pages are found and the middle one is taken, so the damage falls among
        // rows that have rows after it.
        query.setRecNo(query.recordCount() / 2);
        page = query.asInteger(QStringLiteral("pageno"));
        query.setSql(QStringLiteral("pragma page_size"));
        query.open();
        pageSize = query.asInteger(query.columnNames().first());
    }
    {
        QFile file(m_libraryPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Page numbers start at 1, so page 5 with 4096-byte pages begins at byte 16384; the whole
        // page is overwritten with zeros.
        QVERIFY(file.seek((page - 1) * pageSize));
        QCOMPARE(file.write(QByteArray(int(pageSize), '\0')), pageSize);
    }
    const QByteArray damaged = fileBytes(m_libraryPath);
    QVERIFY(!integrityOk(m_libraryPath));

    openLibrary(m_libraryPath);
    commands().N37Click();
    m_library.reset();

    QCOMPARE(noticeTexts().size(), 1);
    const QString notice = noticeTexts()[0];
    QVERIFY2(notice.startsWith(QStringLiteral("修复照片库成功！原照片库已保留为：")), qPrintable(notice));
    // The kept copy's path is the text between "保留为：" and the next "。" of the notice.
    const QString kept = notice.section(QStringLiteral("保留为："), 1).section(u'。', 0, 0);
    QVERIFY(kept.startsWith(m_dir.filePath(QStringLiteral("lib/repairRecoversReadableRows_修复前_"))));
    QCOMPARE(fileBytes(kept), damaged);
    QVERIFY(integrityOk(m_libraryPath));

    // Albums and parameters untouched by the damage are all there; every photo that came back
    // has its bytes; only a run of neighbouring rows is missing, and rows after it came back.
    const QStringList rowsAfter = dumpRows(m_libraryPath);
    // Keeps the rows with the given number of '|'-separated fields; 4 picks albums and parameters
    // and leaves out the 6-field photo rows.
    const auto only = [](const QStringList& rows, int fields) {
        QStringList out;
        for (const QString& row : rows)
            if (row.count(u'|') + 1 == fields) out << row;
        return out;
    };
    QCOMPARE(only(rowsAfter, 4), only(rowsBefore, 4));  // albums and parameters
    const QMap<qint64, bool> photos = photosAgainstSources(m_libraryPath, m_dir.filePath(QStringLiteral("scratch")));
    for (auto it = photos.cbegin(); it != photos.cend(); ++it) QVERIFY2(it.value(), qPrintable(QString::number(it.key())));
    QList<qint64> missing;
    for (qint64 id = 1; id <= 60; ++id)
        if (!photos.contains(id)) missing << id;
    QVERIFY(!missing.isEmpty());
    QVERIFY2(missing.size() < 20, qPrintable(QString::number(missing.size())));
    // The lost ids form one run, for example 21 to 27 gives 27 - 21 + 1 = 7 = size. Photo 60
    // coming back shows that rows after the damage were recovered.
    QCOMPARE(missing.last() - missing.first() + 1, missing.size());
    QVERIFY(photos.contains(60));
    // Zeroing the first overflow page of one photo may cost only that photo.
    if (pageType == u"overflow") QCOMPARE(missing.size(), 1);
}

// ---- crashes and full disks -----------------------------------------------------------------

void TestMaintenance::killedOperationLosesNothing_data() {
    QTest::addColumn<QString>("operation");
    // One row for each mode of maintenance_child.
    for (const char* op : {"backup", "restore", "optimise", "repair"}) QTest::newRow(op) << QString::fromLatin1(op);
}

void TestMaintenance::killedOperationLosesNothing() {
    QFETCH(QString, operation);
    const QString original = m_dir.filePath(QStringLiteral("lib/original.pmd"));
    const QString other = m_dir.filePath(QStringLiteral("lib/other.pmd"));
    makeLibrary(original, 48);
    makeLibrary(other, 7);
    const QStringList originalRows = dumpRows(original);
    const QStringList otherRows = dumpRows(other);
    const QString folder = m_dir.filePath(QStringLiteral("lib/backups"));
    const QString backup = folder + u'/' + store::backupFileName(QDate::currentDate());
    const QString work = m_home + QStringLiteral("/PicDataTmp.pmd");
    const QString model = QString::fromUtf8(qgetenv("FOTARIX_BUILD_DIR")) + QStringLiteral("/Model.dll");

    // Kills after growing delays, the last one after the operation has ended.
    for (int delay : {0, 1, 2, 4, 7, 11, 16, 24, 35, 50, 75, 110, 160, 240, 5000}) {
        QFile::remove(m_libraryPath);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(original, m_libraryPath));
        // The backup folder starts each round with a copy of other under today's name, standing as
        // an earlier backup of the same day.
        QVERIFY(QFile::copy(other, backup));  // an earlier backup of the same day
        QStringList args{operation};
        // The arguments follow maintenance_child's usage; a repair gets the template Model.dll and
        // a work file in the home.
        if (operation == u"backup") args << m_libraryPath << folder;
        else if (operation == u"restore") args << other << m_libraryPath;
        else if (operation == u"optimise") args << m_libraryPath << work;
        else args << m_libraryPath << model << work;

        QProcess child;
        child.start(QStringLiteral(MAINTENANCE_CHILD), args);
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        // When the child ends within the delay it must have succeeded (exit code 0); otherwise it
        // is killed and reaped before the files are checked.
        if (!child.waitForFinished(delay)) {
            child.kill();  // SIGKILL
            child.waitForFinished();
        } else {
            QCOMPARE(child.exitCode(), 0);
        }
        const QString at = operation + QStringLiteral(" killed after %1 ms").arg(delay);

        // The library passes the check and holds either its old rows or, after a restore,
        // the restored ones; every photo is byte-identical with its source.
        QVERIFY2(integrityOk(m_libraryPath), qPrintable(at));
        const QStringList rows = dumpRows(m_libraryPath);
        QVERIFY2(rows == originalRows || (operation == u"restore" && rows == otherRows), qPrintable(at));
        const QMap<qint64, bool> photos = photosAgainstSources(m_libraryPath, m_dir.filePath(QStringLiteral("scratch")));
        QVERIFY2(!photos.values().contains(false), qPrintable(at));
        // The backup's name holds the earlier backup or a complete new one.
        QVERIFY2(integrityOk(backup), qPrintable(at));
        const QStringList backupRows = dumpRows(backup);
        QVERIFY2(backupRows == otherRows || (operation == u"backup" && backupRows == originalRows), qPrintable(at));
        // A kept original of a repair is whole.
        for (const QString& name : QDir(m_dir.filePath(QStringLiteral("lib"))).entryList({QStringLiteral("*修复前*")}))
            QVERIFY2(dumpRows(m_dir.filePath(QStringLiteral("lib/")) + name) == originalRows, qPrintable(at));
        // Only after the last delay must the work file be gone and the restore or backup show its
        // new rows.
        if (delay == 5000) {
            QVERIFY(!QFileInfo::exists(work));
            if (operation == u"restore") QCOMPARE(rows, otherRows);
            if (operation == u"backup") QCOMPARE(backupRows, originalRows);
        }
        for (const QString& name : QDir(m_dir.filePath(QStringLiteral("lib"))).entryList({QStringLiteral("*修复前*")}))
            QFile::remove(m_dir.filePath(QStringLiteral("lib/")) + name);
    }
}

void TestMaintenance::fullDiskChangesNothing_data() {
    QTest::addColumn<QString>("operation");
    for (const char* op : {"backup", "restore", "optimise", "repair"}) QTest::newRow(op) << QString::fromLatin1(op);
}

void TestMaintenance::fullDiskChangesNothing() {
    QFETCH(QString, operation);
    // An 8 MB tmpfs for backup and restore, and 2 MB where only the work file goes there.
    testsupport::SmallDisk disk(operation == u"backup" || operation == u"restore" ? QStringLiteral("8m") : QStringLiteral("2m"));
    if (!disk.mounted()) QSKIP("mounting a tmpfs is not permitted here: the full-disk case needs root");

    // The library (about 5 MB) on the small disk for a restore; elsewhere the disk holds the
    // backup folder, or the program's home with the work file.
    if (operation == u"restore") m_libraryPath = disk.path() + QStringLiteral("/PicData.pmd");
    makeLibrary(m_libraryPath, 48);
    // 4 << 20 is 4,194,304 bytes, so the library must be larger than 4 MiB.
    QVERIFY(QFileInfo(m_libraryPath).size() > 4 << 20);
    const QString other = m_dir.filePath(QStringLiteral("lib/other.pmd"));
    makeLibrary(other, 40);
    const QString backup = disk.path() + u'/' + store::backupFileName(QDate::currentDate());
    if (operation == u"backup") {
        QVERIFY(testsupport::copyTemplateLibrary(backup));
        // The old backup plus a 3 MiB (3 << 20) filler leave too little room for a new backup of
        // the library.
        QVERIFY(writeBytes(disk.path() + QStringLiteral("/filler"), QByteArray(3 << 20, 'x')));
    }
    const QByteArray oldBackup = fileBytes(backup);
    const QByteArray before = fileBytes(m_libraryPath);
    const QStringList diskFiles = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot);
    const QByteArray home = qgetenv("FOTARIX_HOME");
    if (operation == u"optimise" || operation == u"repair") qputenv("FOTARIX_HOME", disk.path().toUtf8());

    openLibrary(m_libraryPath);
    answerDialogs(operation == u"backup" ? disk.path() : other);
    if (operation == u"backup" || operation == u"restore") answerManageWindow(true);
    store::MaintenanceCommands run = commands();
    if (operation == u"backup") run.N114Click();
    else if (operation == u"restore") run.N115Click();
    else if (operation == u"optimise") run.N117Click();
    else run.N37Click();
    qputenv("FOTARIX_HOME", home);

    const QString expected = operation == u"backup"    ? kBackupFailed
                             : operation == u"restore" ? kRestoreFailed
                             : operation == u"optimise" ? kOptimiseFailed
                                                        : kRepairFailed;
    // Exactly one notice, beginning with the failure text of the operation; no restart, and the
    // library still connected.
    QCOMPARE(noticeTexts().size(), 1);
    QVERIFY2(noticeTexts()[0].startsWith(expected), qPrintable(noticeTexts()[0]));
    QCOMPARE(m_restarts, 0);
    QVERIFY(m_library->connected());
    m_library.reset();
    // The library and any earlier backup keep their bytes, the disk lists the same entries as
    // before, and no pre-repair copy sits beside the library.
    QCOMPARE(fileBytes(m_libraryPath), before);
    QCOMPARE(fileBytes(backup), oldBackup);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot).join(u','),
             diskFiles.join(u','));
    QCOMPARE(QDir(QFileInfo(m_libraryPath).absolutePath()).entryList({QStringLiteral("*修复前*")}), QStringList());
}

// ---- properties -----------------------------------------------------------------------------

void TestMaintenance::properties() {
    makeLibrary(m_libraryPath, 10);  // two of them in the recycle bin
    // The file starts smaller and is grown to 12345678 bytes.
    QVERIFY(QFileInfo(m_libraryPath).size() < 12345678);
    QVERIFY(QFile::resize(m_libraryPath, 12345678));
    openLibrary(m_libraryPath);
    QString base, counts;
    QStringList dates;
    testsupport::whenModal<TFrm_DBProp>([&](TFrm_DBProp* window) {
        const auto text = [window](const char* name) { return window->findChild<QLabel*>(QLatin1String(name))->text(); };
        base = text("lbDbPath") + u'|' + text("lbDbMax");
        counts = text("lbAlbum_Num") + u'|' + text("lbPic_Num");
        dates = QStringList{text("lbCreateDate"), text("lbModifyDate"), text("lbVisitDate")};
        window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    commands().showProperties();
    // "12,345KB" is 12345678 / 1000 with the remainder dropped, shown with a thousands separator.
    QCOMPARE(base, m_libraryPath + QStringLiteral("|12,345KB"));
    // Four albums and all 10 photos, the 2 in the recycle bin included.
    QCOMPARE(counts, QStringLiteral("共有相册 4 个|共有照片 10 张"));
    for (const QString& date : dates) QVERIFY(date.contains(QString::number(QDate::currentDate().year())));
    // Where the file system keeps no birth time, the label says that another time stands in.
    const bool noted = dates[0].contains(QStringLiteral("状态更改时间"));
    QCOMPARE(noted, !QFileInfo(m_libraryPath).birthTime().isValid());
}

// A full QApplication, since the tests show windows.
QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
