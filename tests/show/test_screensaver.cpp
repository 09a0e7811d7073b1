// The screen-saver maker and the screen-saver program on real files: installing into the
// system folder, the settings dialog's options and registration, choosing and storing
// pictures (order, exact bytes, a rewrite that fails keeps what was stored), the stored
// music, and the program showing a library's pictures, in process and as its own process.
#include <QApplication>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QTreeWidget>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/image/Codecs.h"
#include "platform/media/MusicPlayer.h"
#include "screensaver/ScrArguments.h"
#include "screensaver/ScrData.h"
#include "screensaver/ScrWindow.h"
#include "show/MusicListPage.h"
#include "show/MusicRows.h"
#include "show/ScreenSaverInstall.h"
#include "show/ScreenSaverLibrary.h"
#include "show/TFrm_SelectPic.h"
#include "show/TFrm_SetScr.h"
#include "show/XScreenSaverRegistration.h"
#include "store/PhotoLibrary.h"
#include "support/ModalDialogs.h"
#include "support/TestLibrary.h"
#include "support/WavFile.h"
#include "ui/AppPaths.h"
#include "ui/DesktopRegistry.h"
#include "ui/Dialogs.h"

using show::PictureEntry;
using show::PictureOrigin;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one; every comparison against non-empty bytes still tells the two apart from the expected
// content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates any earlier content and reports success only when the file opened and every byte was
// written, so a short write counts as failure.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// PNG bytes of a picture of one colour, with a mark so that two pictures never match.
QByteArray pngOf(QColor colour, int mark) {
    // A 32 by 24 image filled with the colour; the mark then sets one pixel in the top row to
    // (1,2,3), for example mark 3 sets pixel (3,0), so pictures with different marks give
    // different PNG bytes even in the same colour.
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(colour);
    img.setPixel(mark % 32, 0, qRgb(1, 2, 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Every launch the settings dialog asks for while recordLaunch is installed, as "program
// arguments" text; it is emptied before each test.
QStringList launched;
// Joins the program and its arguments with single spaces, for example "/x/FotarixScr.scr" and
// {"/S"} become "/x/FotarixScr.scr /S", and answers true so the dialog treats the start as
// successful without any process being created.
bool recordLaunch(const QString& program, const QStringList& arguments) {
    launched << program + u' ' + arguments.join(u' ');
    return true;
}

}  // namespace

// Each test slot runs between init and cleanup, which give it a fresh temporary directory, a
// program folder inside it, and a dialog responder that records every message and file request
// instead of showing it.
class TestScreenSaver final : public QObject {
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;
    // The program folder the code under test is pointed at; it lies inside the temporary directory
    // and exists only once makeProgramDir creates it.
    QString m_programDir;
    // Each dialog request made since init, in order, so a test can check how many messages
    // appeared and their text, title and icon.
    QList<ui::dialogs::Request> m_asked;
    // What the responder hands back for every request; tests fill its files list before an action
    // that asks for files to choose.
    ui::dialogs::Answer m_answer;

    // Valid only between init and cleanup, because m_dir is deleted and set to null in cleanup.
    QString file(const QString& name) const { return m_dir->filePath(name); }

    // The program folder a release holds: the screen saver and the template.
    void makeProgramDir(bool withProgram, bool withTemplate) {
        // The folder must exist before the copies below, since QFile::copy does not create missing
        // folders.
        QDir().mkpath(m_programDir);
        // The program comes from the build directory named by the environment; a failed QVERIFY
        // here records the failure and returns only from this helper.
        if (withProgram)
            QVERIFY(QFile::copy(qEnvironmentVariable("FOTARIX_BUILD_DIR") + "/FotarixScr.scr",
                                m_programDir + "/FotarixScr.scr"));
        // The template library is stored under the name the install looks for in the program
        // folder.
        if (withTemplate) QVERIFY(testsupport::copyTemplateLibrary(m_programDir + "/Model.dll"));
    }

    // The installed screen-saver library, opened as the dialog opens it.
    void openScr(store::PhotoLibrary& scr, const QString& path) {
        // The connection string is the read-write prefix followed directly by the file path; the
        // same form is used by every helper that opens a library here.
        scr.AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
        scr.AdoConn().open();
    }

    // "scr_type|title|remark|file_name" of every row, in row order, with the bytes' size.
    static QStringList rows(const QString& path) {
        // A connection of its own, closed when it goes out of scope, so the rows read do not
        // depend on any library object a test is holding open.
        db::Connection conn;
        conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
        conn.open();
        db::Query q(&conn);
        // Ordering by id gives insertion order; in the expected strings type 2 marks a picture row
        // and type 1 a music row, and an empty remark shows as two adjacent bars.
        q.setSql(QStringLiteral("select * from ScrFiles order by id"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.asText("scr_type") + u'|' + q.asText("title") + u'|' + q.asText("remark") + u'|' +
                       q.asText("file_name");
        return out;
    }

    // The first entry whose caption equals the title wins; its stored bytes are extracted to a
    // file and read back, and an empty array means no entry had that title.
    static QByteArray storedBytes(const QString& path, const QString& title) {
        store::PhotoLibrary scr;
        scr.AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
        scr.AdoConn().open();
        for (const PictureEntry& e : show::readPictures(scr))
            if (e.caption == title) return readAll(show::extractScrFile(scr, e.id));
        return {};
    }

    // A fresh screen-saver library with ScrFiles and the pictures given as title -> bytes.
    QString scrLibrary(const QList<QPair<QString, QByteArray>>& pictures) {
        // Always the same file in the temporary directory, so a second call in one test adds to
        // the library already there instead of copying a new template.
        const QString path = file("scr.pmd");
        if (!QFile::exists(path)) {
            // An empty path is returned when the template cannot be copied, which makes the
            // caller's later steps fail instead of silently using some other file.
            if (!testsupport::copyTemplateLibrary(path)) return {};
        }
        store::PhotoLibrary scr;
        openScr(scr, path);
        // The table is created first so that the rewrite below has somewhere to store the
        // pictures.
        show::ensureScrFiles(scr);
        QList<PictureEntry> entries;
        // Each picture's bytes go to "<title>.png" in the temporary directory, and the entry
        // points at that file with id "0" and Folder origin, so the stored row's file name is that
        // path.
        for (const auto& [title, bytes] : pictures) {
            const QString source = file(title + ".png");
            writeAll(source, bytes);
            entries.append({title, QString(), source, "0", source, PictureOrigin::Folder});
        }
        // No photo library is given because every entry here takes its bytes from a file on disk.
        show::rewritePictures(scr, entries, nullptr);
        return path;
    }

    // The built program copied into a folder of its own with the library beside it.
    QString installProgramWith(const QString& library) {
        // A fixed folder name; QFile::copy does not overwrite, so a second call in the same test
        // finds the files present and returns an empty path.
        const QString folder = file("installed");
        QDir().mkpath(folder);
        const QString program = folder + "/FotarixScr.scr";
        if (!QFile::copy(qEnvironmentVariable("FOTARIX_BUILD_DIR") + "/FotarixScr.scr", program) ||
            !QFile::copy(library, folder + "/PicData.pmd"))
            return {};
        return program;
    }

    // The library is closed again when scr leaves scope, so the option is on disk before any later
    // reader opens the file.
    void setOption(const QString& path, const char* key, const QString& value) {
        store::PhotoLibrary scr;
        openScr(scr, path);
        scr.WriteParameter(QString::fromUtf8(key), value);
    }

private slots:
    // Runs once before all test slots, so every image load and save below can use the installed
    // codecs.
    void initTestCase() { image::installCodecs(); }

    void init() {
        // A new directory per test; the home is pointed at a folder inside it, so anything
        // installed into the home lands in the temporary directory and no test sees another's
        // files.
        m_dir = new QTemporaryDir;
        qputenv("FOTARIX_HOME", m_dir->filePath("home").toUtf8());
        m_programDir = m_dir->filePath("program");
        ui::paths::setProgramDir(m_programDir);
        m_asked.clear();
        m_answer = ui::dialogs::Answer();
        // Every message or file request is recorded and answered with m_answer at the moment of
        // the call, so a test may change m_answer between actions.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_asked << r;
            return m_answer;
        });
        // The recorded launches live outside the fixture, so they are emptied here by hand.
        launched.clear();
    }
    void cleanup() {
        // The hooks are reset before the directory goes, so nothing set by one test points into a
        // folder that no longer exists.
        ui::dialogs::setResponder({});
        show::TFrm_SetScr::setLauncher(nullptr);
        ui::paths::setProgramDir(QString());
        // Deleting the QTemporaryDir removes the folder and everything the test wrote in it.
        delete m_dir;
        m_dir = nullptr;
    }

    // ---- installing -------------------------------------------------------------------

    void installCopiesOnceAndNeverReplaces() {
        makeProgramDir(true, true);
        // The first install copies the program and the library from the program folder into the
        // system folder under the temporary home.
        QCOMPARE(show::installScreenSaver(), show::InstallResult::Ready);
        const QString program = show::screenSaverProgram();
        const QString library = show::screenSaverLibraryFile();
        QCOMPARE(readAll(program), readAll(m_programDir + "/FotarixScr.scr"));
        // The copy must keep the program runnable and the library writable, since the dialog later
        // stores settings and pictures in it.
        QVERIFY(QFileInfo(program).isExecutable());
        QCOMPARE(readAll(library), readAll(m_programDir + "/Model.dll"));
        QVERIFY(QFileInfo(library).isWritable());

        // A second use copies nothing: what the system folder holds stays.
        QVERIFY(writeAll(program, "installed program"));
        QVERIFY(writeAll(library, "installed library"));
        QCOMPARE(show::installScreenSaver(), show::InstallResult::Ready);
        QCOMPARE(readAll(program), QByteArray("installed program"));
        QCOMPARE(readAll(library), QByteArray("installed library"));
    }

    void installFallsBackToProgramFolderLibrary() {
        // The program is present but the template is not, so the only library the install can use
        // is the PicData.pmd written next.
        makeProgramDir(true, false);
        QVERIFY(testsupport::copyTemplateLibrary(m_programDir + "/PicData.pmd"));
        {
            store::PhotoLibrary marked;
            openScr(marked, m_programDir + "/PicData.pmd");
            marked.WriteParameter("marker", "from PicData.pmd");
        }
        QCOMPARE(show::installScreenSaver(), show::InstallResult::Ready);
        store::PhotoLibrary scr;
        openScr(scr, show::screenSaverLibraryFile());
        // Reading the marker back proves that the installed library is the copy of PicData.pmd.
        QCOMPARE(scr.ReadParameter("marker"), QStringLiteral("from PicData.pmd"));
    }

    void makerRefusesWithoutProgram() {
        makeProgramDir(false, true);
        // The watchdog records any modal dialog that opens; an empty list afterwards means the
        // maker stopped before showing its settings.
        testsupport::ModalWatchdog watchdog;
        show::runScreenSaverMaker(nullptr, nullptr);
        QCOMPARE(watchdog.opened(), QStringList());  // the dialog did not open
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].text, QStringLiteral("当前目录不存在晴窗影册屏幕保护程序，请重新安装！"));
        QCOMPARE(m_asked[0].title, QStringLiteral("提示信息"));
        QCOMPARE(m_asked[0].icon, QMessageBox::Warning);
        // The refusal happens before anything is installed, so no library file appears in the
        // system folder.
        QVERIFY(!QFile::exists(show::screenSaverLibraryFile()));
    }

    // A library that is not a database: a clear message, the dialog stays shut and the file
    // keeps its bytes.
    void makerOnDamagedLibrary() {
        makeProgramDir(true, true);
        // The library folder is created by hand so that the damaged file can sit exactly where the
        // maker looks for it.
        QDir().mkpath(QFileInfo(show::screenSaverLibraryFile()).path());
        QVERIFY(writeAll(show::screenSaverLibraryFile(), QByteArray(5000, 'x')));
        testsupport::ModalWatchdog watchdog;
        show::runScreenSaverMaker(nullptr, nullptr);
        QCOMPARE(watchdog.opened(), QStringList());
        QCOMPARE(m_asked.size(), 1);
        // Only the icon and a non-empty text are checked, so the wording of the database error may
        // change freely.
        QCOMPARE(m_asked[0].icon, QMessageBox::Critical);
        QVERIFY(!m_asked[0].text.isEmpty());
        // The maker must not repair, replace or truncate the file it could not open.
        QCOMPARE(readAll(show::screenSaverLibraryFile()), QByteArray(5000, 'x'));
    }

    // ---- the settings dialog ----------------------------------------------------------

    void dialogShowsDefaultsAndCreatesTable() {
        // A bare template without ScrFiles, so opening the dialog must create the table itself.
        const QString path = file("scr.pmd");
        QVERIFY(testsupport::copyTemplateLibrary(path));
        // FormShow is what loads the options and the lists; the constructor alone is not relied on
        // for that.
        show::TFrm_SetScr dialog(nullptr, path);
        dialog.FormShow();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("晴窗影册屏幕保护设置"));
        // With no stored options the interval shows 3 and both CheckBox1 and CheckBox3 start
        // checked.
        QCOMPARE(dialog.findChild<QLineEdit*>("EdtTime")->text(), QStringLiteral("3"));
        QVERIFY(dialog.findChild<QCheckBox*>("CheckBox1")->isChecked());
        QVERIFY(dialog.findChild<QCheckBox*>("CheckBox3")->isChecked());
        QVERIFY(rows(path).isEmpty());  // the table exists now, and is empty

        // The interval box cannot be cleared.
        QCheckBox* always = dialog.findChild<QCheckBox*>("CheckBox2");
        // Clicking an already checked box leaves it checked.
        always->click();
        QVERIFY(always->isChecked());
    }

    // The middle row shows that only the exact text "False" unchecks a box: lowercase "false" and
    // an empty value both leave it checked.
    void dialogReadsOptions_data() {
        QTest::addColumn<QString>("random");
        QTest::addColumn<QString>("loop");
        QTest::addColumn<bool>("randomChecked");
        QTest::addColumn<bool>("loopChecked");
        QTest::newRow("False") << "False" << "False" << false << false;
        QTest::newRow("only exactly False clears") << "false" << "" << true << true;
        QTest::newRow("True") << "True" << "True" << true << true;
    }
    void dialogReadsOptions() {
        QFETCH(QString, random);
        QFETCH(QString, loop);
        // A library with ScrFiles but no pictures; the options below are written into it before
        // the dialog reads them.
        const QString path = scrLibrary({});
        setOption(path, show::kRandomEffectsKey, random);
        setOption(path, show::kLoopMusicKey, loop);
        // A stored interval of 7 must replace the default of 3 in the edit box.
        setOption(path, show::kIntervalKey, "7");
        show::TFrm_SetScr dialog(nullptr, path);
        dialog.FormShow();
        QCOMPARE(dialog.findChild<QLineEdit*>("EdtTime")->text(), QStringLiteral("7"));
        QFETCH(bool, randomChecked);
        QFETCH(bool, loopChecked);
        QCOMPARE(dialog.findChild<QCheckBox*>("CheckBox1")->isChecked(), randomChecked);
        QCOMPARE(dialog.findChild<QCheckBox*>("CheckBox3")->isChecked(), loopChecked);
    }

    void saveStoresOptionsAndRegisters() {
        const QString path = scrLibrary({});
        // The person's own screen-saver list, which must survive.
        const QString config = QDir::homePath() + "/.xscreensaver";
        // The existing content and whether the file existed are kept so the home can be put back
        // exactly as it was found.
        const QByteArray before = readAll(config);
        const bool hadConfig = QFile::exists(config);
        // The programs value spans several lines with backslash continuations, holding two entries
        // that must both survive the registration.
        QVERIFY(writeAll(config, "timeout:\t0:10:00\nprograms:\t\t\t\t\\\n  \"Qix\" qix -root \\n\\\n  maze -root \\n\n"));

        show::TFrm_SetScr dialog(nullptr, path);
        dialog.FormShow();
        // An interval of only spaces is saved as the default 3, as the check on the stored
        // parameter below shows.
        dialog.findChild<QLineEdit*>("EdtTime")->setText("   ");
        dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(false);
        dialog.BtnSaveClick();
        const QString after = QString::fromUtf8(readAll(config));
        // Restored before any comparison, because a failing QCOMPARE returns from the slot and
        // would skip a later restore.
        if (hadConfig) writeAll(config, before); else QFile::remove(config);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        store::PhotoLibrary scr;
        openScr(scr, path);
        QCOMPARE(scr.ReadParameter(show::kIntervalKey), QStringLiteral("3"));
        QCOMPARE(scr.ReadParameter(show::kRandomEffectsKey), QStringLiteral("False"));
        QCOMPARE(scr.ReadParameter(show::kLoopMusicKey), QStringLiteral("True"));
        // Saving also records the installed program under the SCRNSAVE.EXE desktop value.
        QCOMPARE(ui::readDesktopValue("SCRNSAVE.EXE"), show::screenSaverProgram());
        // The program is added to the programs list with -root while the earlier Qix and maze
        // entries stay.
        QVERIFY(after.contains(show::screenSaverProgram() + " -root"));
        QVERIFY(after.contains("\"Qix\" qix -root") && after.contains("maze -root"));
        // With a settings file present the save shows no message at all.
        QVERIFY(m_asked.isEmpty());
    }

    void saveWithoutDaemonTellsHowToRun() {
        const QString path = scrLibrary({});
        const QString config = QDir::homePath() + "/.xscreensaver";
        // The case needs a home with no settings file; running on one that has it would test
        // something else.
        if (QFile::exists(config)) QSKIP("the test home has an XScreenSaver settings file");
        show::TFrm_SetScr dialog(nullptr, path);
        dialog.FormShow();
        // With no settings file there is nothing to register with, so the save instead tells how
        // to start the program by hand with /S and creates no file.
        dialog.BtnSaveClick();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked[0].text.contains(show::screenSaverProgram() + " /S"));
        QVERIFY(!QFile::exists(config));
    }

    // Four shapes of settings file; in each, the listed lines must still be present after the
    // entry is added.
    void xscreensaverEntryAddedOnce_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("list over lines") << "mode: random\nprograms:\t\\\n  qix -root \\n\\\n  maze -root \\n\n"
                                         << QStringList{"mode: random", "  qix -root \\n\\", "  maze -root \\n"};
        QTest::newRow("value on the header line") << "programs: maze -root\nlock: False\n"
                                                  << QStringList{"  maze -root", "lock: False"};
        QTest::newRow("empty list") << "programs:\nlock: False\n" << QStringList{"lock: False"};
        QTest::newRow("no list") << "lock: False\n" << QStringList{"lock: False"};
    }
    void xscreensaverEntryAddedOnce() {
        QFETCH(QString, before);
        QFETCH(QStringList, kept);
        const QString config = file("xss");
        QVERIFY(writeAll(config, before.toUtf8()));
        // The first call adds the entry and the second finds it and changes nothing, which leaves
        // exactly one occurrence.
        QCOMPARE(show::registerWithXScreenSaver("/p/FotarixScr.scr", config), show::XssResult::Added);
        QCOMPARE(show::registerWithXScreenSaver("/p/FotarixScr.scr", config), show::XssResult::AlreadyPresent);
        const QString after = QString::fromUtf8(readAll(config));
        QCOMPARE(after.count("/p/FotarixScr.scr -root"), 1);
        const QStringList lines = after.split(u'\n');
        for (const QString& line : kept) QVERIFY2(lines.contains(line), qPrintable(line + " lost in:\n" + after));
        // The entry belongs to the programs value: the header line goes on to it.
        const int header = int(lines.indexOf(QRegularExpression("^programs:.*")));
        QVERIFY(header >= 0);
        // The header ends in a backslash so the following line, which holds the new entry, counts
        // as part of the programs value.
        QVERIFY(lines[header].endsWith(u'\\'));
        QVERIFY(lines[header + 1].contains("/p/FotarixScr.scr -root"));
        // A settings file that does not exist is reported as NoConfig.
        QCOMPARE(show::registerWithXScreenSaver("/p/x.scr", file("none")), show::XssResult::NoConfig);
    }

    void previewStartsProgramWithS() {
        const QString path = scrLibrary({});
        // The launcher is replaced so the preview button records what it would start instead of
        // starting a process; cleanup puts it back.
        show::TFrm_SetScr::setLauncher(&recordLaunch);
        show::TFrm_SetScr dialog(nullptr, path);
        dialog.FormShow();
        // The button is found by its object name exactly as spelled.
        dialog.findChild<QPushButton*>("BtnPrivew")->click();
        QCOMPARE(launched, QStringList{show::screenSaverProgram() + " /S"});
    }

    // ---- choosing pictures -------------------------------------------------------------

    void selectionCancelChangesNothing() {
        // Two pictures are stored first so that a change to either of them would show in the rows.
        const QString path = scrLibrary({{"a", pngOf(Qt::red, 1)}, {"b", pngOf(Qt::green, 2)}});
        const QStringList before = rows(path);
        show::TFrm_SetScr dialog(nullptr, path);
        dialog.FormShow();
        // The callback runs once the selection dialog goes modal: it selects the first picture,
        // deletes it from the choice and then cancels.
        testsupport::whenModal<show::TFrm_SelectPic>([](show::TFrm_SelectPic* select) {
            select->findChild<QTreeWidget*>("ListView2")->setCurrentItem(
                select->findChild<QTreeWidget*>("ListView2")->topLevelItem(0));
            select->BtnDelClick();
            select->reject();
        });
        // After the cancel both the stored rows and the dialog's list still hold the two pictures,
        // so the deletion was never applied.
        dialog.sbAddPicClick();
        QCOMPARE(rows(path), before);
        QCOMPARE(dialog.findChild<QTreeWidget*>("ListView2")->topLevelItemCount(), 2);
    }

    void selectionConfirmRewritesInChosenOrder() {
        const QByteArray a = pngOf(Qt::red, 1), b = pngOf(Qt::green, 2);
        const QString path = scrLibrary({{"a", a}, {"b", b}});
        const QString folderPicture = file("folder pic.jpg");
        // Extra bytes follow the PNG data; the stored picture must equal the whole file including
        // them, which shows the file is stored unchanged.
        QVERIFY(writeAll(folderPicture, pngOf(Qt::blue, 3) + QByteArray("tail bytes kept")));
        // sbAddClick inside the selection dialog asks for files, and the responder answers with
        // this one.
        m_answer.files = {folderPicture};
        show::TFrm_SetScr dialog(nullptr, path);
        dialog.FormShow();
        testsupport::whenModal<show::TFrm_SelectPic>([](show::TFrm_SelectPic* select) {
            QList<PictureEntry> chosen = select->chosen();
            // The swap puts b before a, and sbAddClick then appends the folder picture after them.
            std::swap(chosen[0], chosen[1]);  // b before a, then the folder's picture
            select->setChosen(chosen);
            select->sbAddClick();
            select->accept();
        });
        dialog.sbAddPicClick();
        // The new picture's title is its file name without extension, and its remark and file name
        // are both the full path, while the two stored pictures keep an empty remark.
        QCOMPARE(rows(path), (QStringList{"2|b||" + file("b.png"), "2|a||" + file("a.png"),
                                          "2|folder pic|" + folderPicture + u'|' + folderPicture}));
        QCOMPARE(storedBytes(path, "a"), a);
        QCOMPARE(storedBytes(path, "b"), b);
        QCOMPARE(storedBytes(path, "folder pic"), readAll(folderPicture));
        // The dialog's own list is refreshed to the new order as well.
        QCOMPARE(dialog.findChild<QTreeWidget*>("ListView2")->topLevelItem(2)->text(0), QStringLiteral("folder pic"));

        // Emptied and confirmed: no picture remains.
        testsupport::whenModal<show::TFrm_SelectPic>([](show::TFrm_SelectPic* select) {
            // An empty choice that is confirmed deletes every stored picture.
            select->setChosen({});
            select->accept();
        });
        dialog.sbAddPicClick();
        QCOMPARE(rows(path), QStringList());
        QCOMPARE(dialog.findChild<QTreeWidget*>("ListView2")->topLevelItemCount(), 0);
    }

    // A photo of the open library chosen without being shown takes its bytes from the photo's
    // row, not from a stored picture that happens to have the same id.
    void photoNeverShownTakesLibraryBytes() {
        const QByteArray stored = pngOf(Qt::red, 1);
        const QString path = scrLibrary({{"stored", stored}});
        const QString photosPath = file("photos.pmd");
        QVERIFY(testsupport::copyTemplateLibrary(photosPath));
        store::PhotoLibrary photos;
        openScr(photos, photosPath);
        // One album with id 1 and parent 0, so the tree below lists a single album.
        photos.ExecuteSql("insert into Album(id,name,parent_id) values(1,'假期',0)");
        const QByteArray photoBytes = pngOf(Qt::yellow, 9);
        const QString photoFile = file("photo.png");
        QVERIFY(writeAll(photoFile, photoBytes));
        // The condition matches no row; the query is opened only to have the table's columns for
        // appending a new row.
        db::Query& q = photos.temp("select * from picture where 1<>1");
        q.open();
        q.append();
        q.setText("pic_name", "海边");
        q.setText("remark", "夏天");
        q.setText("file_name", "D:/photos/sea.png");
        q.setInteger("album_id", 1);
        // The photo's bytes are loaded into the row, and the source file is deleted afterwards, so
        // they can only come from the library.
        q.loadBlobFromFile("pic_content", photoFile);
        q.post();
        q.close();
        QFile::remove(photoFile);

        store::PhotoLibrary scr;
        openScr(scr, path);
        QList<PictureEntry> entries = show::readPictures(scr);
        // The selection dialog gets both the photo library to browse and the screen-saver library
        // that holds the stored picture.
        show::TFrm_SelectPic select(&photos, scr);
        select.setChosen(entries);
        QTreeWidget* tree = select.findChild<QTreeWidget*>("TreeView1");
        QCOMPARE(tree->topLevelItemCount(), 1);
        // Selecting the album fills the photo list on the right with its one photo.
        tree->setCurrentItem(tree->topLevelItem(0));  // lists the album and previews its first photo
        QTreeWidget* photoList = select.findChild<QTreeWidget*>("ListView1");
        QCOMPARE(photoList->topLevelItemCount(), 1);
        QTreeWidgetItem* listed = photoList->topLevelItem(0);
        listed->setText(4, QString());  // as if never shown in the preview
        // Adding every listed photo appends the photo after the stored picture already chosen.
        select.BtnAllAddClick();
        entries = select.chosen();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[1].id, entries[0].id);  // the same id, in different tables
        // The photo library is passed here so that the entry from it can read its bytes from the
        // photo row.
        show::rewritePictures(scr, entries, &photos);
        // The photo keeps its name, remark and original file name, stored after the picture that
        // was already there.
        QCOMPARE(rows(path), (QStringList{"2|stored||" + file("stored.png"), "2|海边|夏天|D:/photos/sea.png"}));
        QCOMPARE(storedBytes(path, "海边"), photoBytes);
        QCOMPARE(storedBytes(path, "stored"), stored);
    }

    void selectionWarnsWithoutChosenPhoto() {
        const QString path = scrLibrary({});
        store::PhotoLibrary scr;
        openScr(scr, path);
        // No photo library is given and nothing is selected, so adding has no photo to take.
        show::TFrm_SelectPic select(nullptr, scr);
        select.BtnAddClick();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].text, QStringLiteral("请在左侧照片列表中选择您要添加的照片文件！"));
        // After the warning the choice stays empty.
        QVERIFY(select.chosen().isEmpty());
    }

    // The rewrite deletes and appends in one transaction: a failure half-way (here the
    // engine refusing the second row) keeps every picture stored before, and so does an
    // entry whose bytes cannot be found.
    void failedRewriteKeepsStoredPictures() {
        const QString path = scrLibrary({{"a", pngOf(Qt::red, 1)}, {"b", pngOf(Qt::green, 2)}});
        const QStringList before = rows(path);
        store::PhotoLibrary scr;
        openScr(scr, path);
        // The trigger makes the engine abort any insert whose title is 'boom', so the rewrite
        // fails after deleting the old rows and appending "ok".
        scr.ExecuteSql("create trigger refuse before insert on ScrFiles when new.title = 'boom' "
                       "begin select raise(abort, 'refused'); end");
        const QString ok = file("ok.png"), boom = file("boom.png");
        QVERIFY(writeAll(ok, pngOf(Qt::white, 4)));
        QVERIFY(writeAll(boom, pngOf(Qt::black, 5)));
        // "ok" comes first so that at least one insert has succeeded when "boom" is refused.
        QList<PictureEntry> failing{{"ok", "", ok, "0", ok, PictureOrigin::Folder},
                                    {"boom", "", boom, "0", boom, PictureOrigin::Folder}};
        // The refusal reaches the caller as a DbError.
        QVERIFY_THROWS_EXCEPTION(db::DbError, show::rewritePictures(scr, failing, nullptr));
        // A Stored entry with id 999 and no file path has no bytes to copy, and the rewrite
        // reports that as a DbError too.
        QList<PictureEntry> missing{{"gone", "", "", "999", "", PictureOrigin::Stored}};
        QVERIFY_THROWS_EXCEPTION(db::DbError, show::rewritePictures(scr, missing, nullptr));
        // The library is closed so that the rows and bytes below are read from disk through fresh
        // connections.
        scr.AdoConn().close();
        QCOMPARE(rows(path), before);
        QCOMPARE(storedBytes(path, "a"), pngOf(Qt::red, 1));
    }

    // A rewrite killed at any moment leaves a sound library holding either every picture of
    // before or every picture of after, never a mixture and never none.
    void killedRewriteKeepsOldOrNew() {
        const QString path = scrLibrary({{"a", pngOf(Qt::red, 1)}, {"b", pngOf(Qt::green, 2)}});
        QList<PictureEntry> entries;
        // Thirty files of 400 KiB each, 12,288,000 bytes in total, make the rewrite long enough
        // for the kills below to land at different points in it.
        for (int i = 0; i < 30; ++i) {
            const QString f = file(QStringLiteral("big%1.bin").arg(i));
            // File i is filled with one letter, 'A' + i % 26, so file 7 holds only 'H' and can be
            // checked after the rewrite.
            QVERIFY(writeAll(f, QByteArray(400 * 1024, char('A' + i % 26))));
            entries.append({QStringLiteral("n%1").arg(i), "", f, "0", f, PictureOrigin::Folder});
        }
        QStringList after;
        // The rows a completed rewrite would leave, in the same format rows returns.
        for (const PictureEntry& e : entries) after << "2|" + e.caption + "||" + e.fileName;
        QStringList before = rows(path);
        // Each round starts from the state the previous round left, which is why before is
        // replaced at the end of the loop.
        for (int delayMs : {0, 3, 10, 30, 80, 200}) {
            // The rewrite runs in a forked child so that it can be killed mid-way without ending
            // the test process.
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                try {
                    store::PhotoLibrary scr;
                    openScr(scr, path);
                    QList<PictureEntry> copy = entries;
                    show::rewritePictures(scr, copy, nullptr);
                } catch (...) {
                }
                // _exit ends the child without running static destructors or exit handlers, so the
                // child never runs the test framework's shutdown.
                _exit(0);
            }
            QThread::msleep(delayMs);
            // SIGKILL cannot be caught, so the child gets no chance to finish or roll back its
            // transaction itself.
            kill(child, SIGKILL);
            int status = 0;
            // Waiting reaps the child, so it has fully stopped before the library is read.
            waitpid(child, &status, 0);

            const QStringList now = rows(path);  // opening rolls back what the child left
            QVERIFY2(now == before || now == after, qPrintable(QStringLiteral("after %1 ms: %2 rows").arg(delayMs).arg(now.size())));
            db::Connection conn;
            conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
            conn.open();
            db::Query check(&conn);
            // The integrity check returns a single value, "ok", when the file is sound; it is read
            // through the first column's name.
            check.setSql("PRAGMA integrity_check");
            check.open();
            QCOMPARE(check.value(check.columnNames().value(0)).toString(), QStringLiteral("ok"));
            // A completed rewrite must hold the new bytes, for example n7 as 400 KiB of 'H';
            // otherwise the old picture a must still be intact.
            if (now == after)
                QCOMPARE(storedBytes(path, "n7"), QByteArray(400 * 1024, char('A' + 7)));
            else
                QCOMPARE(storedBytes(path, "a"), pngOf(Qt::red, 1));
            before = now;
        }
    }

    // ---- music --------------------------------------------------------------------------

    void storedMusicPlaysAfterSourceIsDeleted() {
        const QString path = scrLibrary({});
        const QString song = file("song.wav");
        // A two-second tone written as a WAV file.
        QVERIFY(testsupport::writeToneWav(song, 2.0));
        const QByteArray bytes = readAll(song);
        show::TFrm_SetScr dialog(nullptr, path);
        dialog.FormShow();
        auto* page = dialog.findChild<show::MusicListPage*>();
        m_answer.files = {song};
        // The responder answers the page's file request with the song, which is then stored in the
        // library.
        page->sbAddClick();
        // The source is deleted before anything plays, so only the stored copy can be heard.
        QFile::remove(song);
        // Music rows have type 1, and the title is the file name without extension.
        QCOMPARE(rows(path), QStringList{"1|song||" + song});

        QTreeWidget* list = page->findChild<QTreeWidget*>("ListView1");
        // The list has four columns; playing fills the fourth with the path of the extracted copy.
        QCOMPARE(list->columnCount(), 4);
        list->setCurrentItem(list->topLevelItem(0));
        page->sbPlayClick();
        const QString extracted = list->topLevelItem(0)->text(3);
        QCOMPARE(readAll(extracted), bytes);
        // Playback starts asynchronously, so the mode is polled until it reports Playing.
        QTRY_COMPARE(page->player()->mode(), media::MusicPlayer::Mode::Playing);
        QPushButton* pause = page->findChild<QPushButton*>("sbPasue");
        // The pause button is found by its object name as spelled, and its text switches between
        // the two labels as playback pauses.
        pause->click();
        QCOMPARE(pause->text(), QStringLiteral("继续"));
        page->sbStopClick();
        // Stopping resets the button to its pause label.
        QCOMPARE(pause->text(), QStringLiteral("暂停"));
        dialog.close();
        // Closing the dialog also closes the player.
        QCOMPARE(page->player()->isOpen(), false);
    }

    // ---- the screen-saver program -----------------------------------------------------------

    void arguments_data() {
        using M = scr::ScrArguments::Mode;
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("env");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qulonglong>("window");
        // The switches accept either case, a preview id either as the next argument or after a
        // colon, and -window-id in hex; with -root the id comes from the environment, for example
        // "0x400001" gives window 4194305.
        QTest::newRow("/S") << QStringList{"/S"} << "" << int(M::Show) << 0ull;
        QTest::newRow("/s lower") << QStringList{"/s"} << "" << int(M::Show) << 0ull;
        QTest::newRow("/P id") << QStringList{"/P", "1234"} << "" << int(M::Preview) << 1234ull;
        QTest::newRow("/P:id") << QStringList{"/p:77"} << "" << int(M::Preview) << 77ull;
        QTest::newRow("/P without id") << QStringList{"/P"} << "" << int(M::Invalid) << 0ull;
        QTest::newRow("/P bad id") << QStringList{"/P", "abc"} << "" << int(M::Invalid) << 0ull;
        QTest::newRow("/C") << QStringList{"/C"} << "" << int(M::Configure) << 0ull;
        // With no arguments at all the program opens its settings.
        QTest::newRow("none") << QStringList{} << "" << int(M::Configure) << 0ull;
        QTest::newRow("-root") << QStringList{"-root"} << "" << int(M::Show) << 0ull;
        QTest::newRow("-window-id hex") << QStringList{"-window-id", "0x2a00007"} << "" << int(M::Show) << 0x2a00007ull;
        QTest::newRow("env window") << QStringList{"-root"} << "0x400001" << int(M::Show) << 0x400001ull;
    }
    void arguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, env);
        const scr::ScrArguments a = scr::parseArguments(args, env);
        QFETCH(int, mode);
        QFETCH(qulonglong, window);
        QCOMPARE(int(a.mode), mode);
        QCOMPARE(qulonglong(a.window), window);
    }

    void intervalText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms");
        // The text is seconds, multiplied by 1000: "2.5" gives 2500 and " 4 " gives 4000, while
        // empty, zero, non-numeric and out-of-range text fall back to 3000.
        QTest::newRow("5") << "5" << 5000;
        QTest::newRow("2.5") << "2.5" << 2500;
        QTest::newRow("empty") << "" << 3000;
        QTest::newRow("zero") << "0" << 3000;
        QTest::newRow("words") << "abc" << 3000;
        QTest::newRow("huge") << "1e300" << 3000;
        QTest::newRow("spaces") << " 4 " << 4000;
    }
    void intervalText() {
        QFETCH(QString, text);
        QFETCH(int, ms);
        QCOMPARE(scr::intervalFromText(text), ms);
    }

    // Pictures in row order, a row that is not an image skipped, the first again after the
    // last; a key ends the show.
    void windowShowsPicturesInOrder() {
        // The second row holds bytes that are not an image, at row index 1.
        const QString path = scrLibrary({{"one", pngOf(Qt::red, 1)}, {"bad", QByteArray("not an image")},
                                         {"two", pngOf(Qt::green, 2)}, {"three", pngOf(Qt::blue, 3)}});
        // An interval of one second, read back as 1000 ms, so four pictures appear within a few
        // seconds.
        setOption(path, show::kIntervalKey, "1");
        scr::ScrData data;
        QVERIFY(data.open(path));
        QCOMPARE(data.intervalMs(), 1000);
        scr::ScrWindow window(data, false);
        window.resize(320, 240);
        window.show();
        // The spy is attached before start so the very first picture is counted.
        QSignalSpy shown(&window, &scr::ScrWindow::pictureShown);
        window.start();
        // At one picture a second, four signals need about three seconds; the 8-second limit
        // leaves room for a slow run.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 4, 8000);
        QList<int> order;
        for (const auto& args : shown) order << args[0].toInt();
        // Signals carry row positions: 1 is skipped as no image, and after row 3 the show wraps to
        // row 0.
        QCOMPARE(order, (QList<int>{0, 2, 3, 0}));
        // What is on screen after the transition is the first picture, red.
        QTRY_COMPARE(window.grab().toImage().pixel(160, 120), qRgb(255, 0, 0));
        QTest::keyClick(&window, Qt::Key_Space);
        QVERIFY(!window.isVisible());
        // Ending on a key also stops the interval timer, so no picture is shown after the window
        // hides.
        QVERIFY(!window.intervalTimer()->isActive());
    }

    void windowEndsOnMouseMoveBeyondTolerance() {
        const QString path = scrLibrary({{"one", pngOf(Qt::red, 1)}});
        scr::ScrData data;
        QVERIFY(data.open(path));
        scr::ScrWindow window(data, false);
        window.resize(200, 200);
        window.show();
        window.start();
        // The first move sets a reference point; a drift of two pixels each way leaves the show
        // running, while twenty pixels from it ends it.
        QTest::mouseMove(&window, {100, 100});
        QTest::mouseMove(&window, {102, 102});
        QVERIFY(window.isVisible());  // a few pixels of drift
        QTest::mouseMove(&window, {120, 100});
        QVERIFY(!window.isVisible());
    }

    void emptyOrDamagedLibraryShowsMessage_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("no pictures") << 0;
        // Kind 0 has the table but no pictures, kind 1 is a template without the table, kind 2 is
        // junk bytes, and kind 3 leaves scr.pmd never created.
        QTest::newRow("no ScrFiles") << 1;
        QTest::newRow("not a database") << 2;
        QTest::newRow("missing") << 3;
    }
    void emptyOrDamagedLibraryShowsMessage() {
        QFETCH(int, kind);
        QString path = file("scr.pmd");
        if (kind == 0) path = scrLibrary({});
        if (kind == 1) QVERIFY(testsupport::copyTemplateLibrary(path));
        if (kind == 2) QVERIFY(writeAll(path, QByteArray(3000, 'z')));
        scr::ScrData data;
        // Opening succeeds for the two real databases, kinds 0 and 1, and fails for the other two.
        QCOMPARE(data.open(path), kind < 2);
        scr::ScrWindow window(data, false);
        window.resize(300, 200);
        window.show();
        window.start();
        // Every kind still shows a window with a message instead of closing.
        QVERIFY(!window.message().isEmpty());
        const QImage shot = window.grab().toImage();
        // The corner stays black, and any pixel brighter than mid-grey in rows 80 to 119 counts as
        // the message's text.
        QCOMPARE(shot.pixel(5, 5), qRgb(0, 0, 0));
        bool text = false;  // some white of the message near the centre row
        for (int x = 0; x < shot.width() && !text; ++x)
            for (int y = 80; y < 120 && !text; ++y) text = qGray(shot.pixel(x, y)) > 128;
        QVERIFY(text);
        // A damaged file is left with its original bytes.
        if (kind == 2) QCOMPARE(readAll(path), QByteArray(3000, 'z'));
    }

    // Stored music plays from the temporary folder, in row order; a file that cannot be
    // played is told on screen and the show goes on; without loop the music ends.
    void windowPlaysStoredMusic() {
        const QString path = scrLibrary({{"one", pngOf(Qt::red, 1)}});
        // Looping off, so playback must stop after the last stored track.
        setOption(path, show::kLoopMusicKey, "False");
        const QString noise = file("noise.mp3"), tone = file("tone.wav");
        QByteArray bytes(20000, '\0');
        // The noise file holds filler bytes under an .mp3 name, which the player is expected to
        // reject, as the notice check below shows.
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 0xE0);
        QVERIFY(writeAll(noise, bytes));
        QVERIFY(testsupport::writeToneWav(tone, 0.5));
        {
            store::PhotoLibrary scr;
            openScr(scr, path);
            // The tone is stored before the noise, so rows play the tone first and then reach the
            // noise.
            show::addMusicFiles(scr.AdoTemp(), {tone, noise}, true);
        }
        QFile::remove(tone);  // the stored bytes play, not the source
        scr::ScrData data;
        QVERIFY(data.open(path));
        scr::ScrWindow window(data, false);
        window.resize(200, 150);
        window.show();
        window.start();
        // The track playing is the extracted copy of the stored tone, found by its file name.
        QTRY_VERIFY_WITH_TIMEOUT(window.playingTrack().endsWith("/tone.wav"), 10000);
        // The notice names the file that could not be played, and the current track is printed if
        // the wait times out.
        QTRY_VERIFY2_WITH_TIMEOUT(window.musicNotice().contains("noise.mp3"), qPrintable(window.playingTrack()), 30000);
        // Once the last track is done nothing plays, and it stays that way over the next 300 ms.
        QCOMPARE(window.playingTrack(), QString());  // no loop: silence after the last
        QTest::qWait(300);
        QCOMPARE(window.playingTrack(), QString());
        // The end of the music does not end the show.
        QVERIFY(window.isVisible());
    }

    // "/P": the program draws into another program's window (here the test's), filling it.
    // Needs a window system that hands out window ids (the xcb run of this test).
    void previewDrawsIntoGivenWindow() {
        if (QGuiApplication::platformName() != u"xcb") QSKIP("window ids need X11 (run under xvfb-run with xcb)");
        const QString program = installProgramWith(scrLibrary({{"one", pngOf(Qt::green, 1)}}));
        QWidget host;
        // A native window is forced so winId is a real window-system id the child process can draw
        // into.
        host.setAttribute(Qt::WA_NativeWindow);
        host.resize(160, 120);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QProcess process;
        // The host's id is passed in decimal after /P, as a separate argument.
        process.start(program, {"/P", QString::number(host.winId())});
        QVERIFY(process.waitForStarted());
        // Both helpers grab the host window from the screen, so they see what the other process
        // drew, not the widget's own painting.
        auto centre = [&host] {
            return QGuiApplication::primaryScreen()->grabWindow(host.winId()).toImage().pixel(80, 60);
        };
        auto corner = [&host] {
            return QGuiApplication::primaryScreen()->grabWindow(host.winId()).toImage().pixel(155, 115);
        };
        // Polled for up to ten seconds while the program starts and draws the green picture.
        QTRY_COMPARE_WITH_TIMEOUT(centre(), qRgb(0, 255, 0), 10000);
        QCOMPARE(corner(), qRgb(0, 0, 0));  // the picture sits centred on black, filling the host
        // The preview keeps running until killed.
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished();
    }

    // The program on a library with nothing to show, or none at all, keeps running on its
    // black screen; a window id that is not a number is refused at once.
    void programWithoutPictures_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("empty library") << 0;
        QTest::newRow("no library") << 1;
        QTest::newRow("damaged library") << 2;
    }
    void programWithoutPictures() {
        QFETCH(int, kind);
        QString program = installProgramWith(scrLibrary({}));
        const QString library = QFileInfo(program).path() + "/PicData.pmd";
        // Kind 1 removes the library beside the program, and kind 2 replaces it with 4096 junk
        // bytes.
        if (kind == 1) QVERIFY(QFile::remove(library));
        if (kind == 2) QVERIFY(writeAll(library, QByteArray(4096, 'q')));
        QProcess process;
        process.start(program, {"/S"});
        QVERIFY(process.waitForStarted());
        // The wait fails when the program is still running after 1.5 seconds, which is what is
        // expected here.
        QVERIFY(!process.waitForFinished(1500));  // still showing after a second and a half
        process.kill();
        process.waitForFinished();
        // The program leaves a damaged library with its original bytes.
        if (kind == 2) QCOMPARE(readAll(library), QByteArray(4096, 'q'));

        QProcess refused;
        // A window id that is not a number makes the program exit at once with code 2.
        refused.start(program, {"/P", "not-a-window"});
        QVERIFY(refused.waitForFinished(10000));
        QCOMPARE(refused.exitCode(), 2);
    }

    // "/C" opens the settings on the library beside the program (which makes its table).
    void programConfigureOpensSettings() {
        // A template without ScrFiles, so the table can only appear if the settings the program
        // opens create it.
        QVERIFY(testsupport::copyTemplateLibrary(file("template.pmd")));
        const QString program = installProgramWith(file("template.pmd"));
        QProcess process;
        process.start(program, {"/C"});
        QVERIFY(process.waitForStarted());
        auto hasTable = [this] {
            db::Connection conn;
            // Read-only, and any open failure counts as "not yet", so polling continues while the
            // program is still setting up the file.
            conn.setConnectionString(QString::fromLatin1(db::kReadOnlyConnection) + file("installed/PicData.pmd"));
            try {
                conn.open();
                return conn.tableNames().contains("ScrFiles", Qt::CaseInsensitive);
            } catch (const db::DbError&) {
                return false;
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasTable(), 10000);
        // The settings dialog waits for input, so the program is still running and has to be
        // killed.
        QCOMPARE(process.state(), QProcess::Running);  // the dialog waits for the person
        process.kill();
        process.waitForFinished();
    }

    // The program itself, started as the maker's preview starts it, on a library of three
    // pictures: it shows them in row order. Without a library beside it (the package's bin folder) it shows the one the maker
    // installed in the home's system folder.
    void programShowsLibraryBesideIt_data() {
        QTest::addColumn<bool>("beside");
        QTest::newRow("beside the program") << true;
        QTest::newRow("in the system folder") << false;
    }
    void programShowsLibraryBesideIt() {
        QFETCH(bool, beside);
        const QString path = scrLibrary({{"一", pngOf(Qt::red, 1)}, {"二", pngOf(Qt::green, 2)}, {"三", pngOf(Qt::blue, 3)}});
        setOption(path, show::kIntervalKey, "1");
        const QString program = installProgramWith(path);
        // In the system-folder row the library is moved away from the program, so the only library
        // left for it is the one in the home's system folder.
        if (!beside) QVERIFY(QFile::rename(QFileInfo(program).path() + "/PicData.pmd", show::screenSaverLibraryFile()));
        const QString trace = file("trace.txt");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program is given a trace file, in which it writes one "shown <index> <title>" line
        // for each picture it shows.
        env.insert("FOTARIX_SCR_TRACE", trace);
        process.setProcessEnvironment(env);
        process.start(program, {"/S"});
        QVERIFY(process.waitForStarted());
        // Four lines cover the three pictures and the wrap back to the first at a one-second
        // interval.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(trace).count('\n') >= 4, 10000);
        process.kill();
        process.waitForFinished();
        // Only the first four lines are compared, since more may have been written before the
        // kill.
        const QStringList lines = QString::fromUtf8(readAll(trace)).split(u'\n').mid(0, 4);
        QCOMPARE(lines, (QStringList{"shown 0 一", "shown 1 二", "shown 2 三", "shown 0 一"}));
    }
};

// Creates the application and runs every private slot in declaration order, with init and cleanup
// around each one.
QTEST_MAIN(TestScreenSaver)
#include "test_screensaver.moc"
