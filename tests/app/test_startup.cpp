// Start-up of the real main window on real library files: finding or creating the library,
// read-only files, failures that end the program, the password, the root album, the tree and the
// view settings; and the view switches and the close question.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "app/AppSettings.h"
#include "app/FileAttributes.h"
#include "app/TFrm_Main.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/desktop/IniFile.h"
#include "store/Password.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"

namespace {

// The two failure texts that the tests expect. kInitFailed is expected as the warning dialog when
// no library can be created from the template. kOpenFailed is expected as a kind-2 notice when an
// existing file cannot be used as a library.
const QString kInitFailed = QStringLiteral("数码相册初始化失败，可能是因为您的程序被破坏！");
const QString kOpenFailed = QStringLiteral("相册数据库打开失败，您无法对照片库进行管理！");

// Opens its own read-write connection to the file and returns one string per result row, with the
// requested columns joined by '|'. For example, the root album read as name, parent_id, remark
// gives "数码相册|0|数码时代好伴侣". Because the connection is separate from the window's, this checks what
// is stored in the file.
QStringList rows(const QString& path, const QString& sql, const QStringList& columns) {
    db::Connection conn;
    conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
    conn.open();
    db::Query q(&conn);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (const QString& c : columns) values << q.asText(c);
        out << values.join(u'|');
    }
    return out;
}

// Prepares or alters a library file directly through a separate connection, usually before a
// TFrm_Main is built on it.
void execOn(const QString& path, const QString& sql) {
    db::Connection conn;
    conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
    conn.open();
    conn.execute(sql);
}

// QTreeWidgetItemIterator walks the tree depth-first, so a child's caption follows its parent's.
// For example, the root comes before "家庭".
QStringList treeCaptions(QTreeWidget* tree) {
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) out << (*it)->text(0);
    return out;
}

}  // namespace

// Each test builds a real TFrm_Main inside a fresh temporary home and program folder. Dialogs
// never show: they are recorded and answered from the fields below.
class TestStartup final : public QObject {
    Q_OBJECT

    QTemporaryDir* m_root = nullptr;
    // Both paths end in '/' because init passes "home/" and "program/" to filePath, so file names
    // can be appended directly.
    QString m_home;
    QString m_program;
    // m_asked collects every dialog request the window makes, in order. m_answer is the button
    // returned to each one, and tests change it between calls.
    QList<ui::dialogs::Request> m_asked;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

    QString home(const QString& name) const { return m_home + name; }
    QString ini() const { return home("fotarix.ini"); }
    QString defaultLibrary() const { return home("PicData.pmd"); }
    // Used only to print every notice text when a QVERIFY2 fails.
    QStringList noticeTexts() const {
        QStringList out;
        for (const ui::NoticeRecord& n : ui::noticeHistory()) out << n.text;
        return out;
    }
    // True only when a single recorded notice matches both the exact text and the kind number.
    bool noticed(const QString& text, int kind) const {
        for (const ui::NoticeRecord& n : ui::noticeHistory())
            if (n.text == text && n.kind == kind) return true;
        return false;
    }
    // Copies the program folder's template to path as a library. Owner write permission is added
    // so later execOn calls can change the copy.
    void makeLibrary(const QString& path) {
        QVERIFY(QFile::copy(m_program + "Model.dll", path));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    }

private slots:
    // Runs before every test function and every data row. It gives each one a new temporary root
    // with home/, program/ and tmp/ folders, a fresh template copied from FOTARIX_BUILD_DIR, and
    // empty notice and dialog records.
    void init() {
        m_root = new QTemporaryDir;
        m_home = m_root->filePath("home/");
        m_program = m_root->filePath("program/");
        QDir().mkpath(m_home);
        QDir().mkpath(m_program);
        QVERIFY(QFile::copy(qEnvironmentVariable("FOTARIX_BUILD_DIR") + "/Model.dll",
                            m_program + "Model.dll"));
        // FOTARIX_HOME and TMPDIR are set before any window exists, so the settings file, the
        // default library and temporary files all land inside the temporary root.
        qputenv("FOTARIX_HOME", m_home.toUtf8());
        qputenv("TMPDIR", m_root->filePath("tmp").toUtf8());
        QDir().mkpath(m_root->filePath("tmp"));
        ui::paths::setProgramDir(m_program);
        ui::clearNoticeHistory();
        m_asked.clear();
        m_answer = QMessageBox::Yes;
        // Every message box the window would show is appended to m_asked and answered with the
        // current m_answer, so no modal loop blocks the test.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_asked << r;
            ui::dialogs::Answer a;
            a.button = m_answer;
            return a;
        });
        // Empty hooks are set here and again in cleanup. This keeps readOnlyFile's lambdas, which
        // capture its locals by reference, from ever running after that test returns.
        app::setFileAttributeHooks({});
    }
    // The responder and hooks are reset before the temporary root is deleted, which removes every
    // file the test made.
    void cleanup() {
        ui::dialogs::setResponder({});
        app::setFileAttributeHooks({});
        delete m_root;
        m_root = nullptr;
    }

    // On a first start there is no ini and no library. The window notices the missing file with
    // kind 1, writes the default path under PicDb/picdbname, and creates the library from the
    // template with one root album. Display mode and sort order both start as "1".
    void firstStartCreatesTheLibrary() {
        TFrm_Main w;
        QVERIFY(!w.terminated());
        QVERIFY(noticed("照片库文件" + defaultLibrary() + "不存在，系统将新建一个空的照片库！", 1));
        QCOMPARE(desktop::iniRead(ini(), "PicDb", "picdbname"), defaultLibrary());
        QCOMPARE(w.PicDbPath(), defaultLibrary());
        QCOMPARE(rows(defaultLibrary(), "select * from Album", {"name", "parent_id", "remark"}),
                 QStringList{"数码相册|0|数码时代好伴侣"});
        QCOMPARE(treeCaptions(w.tree()), QStringList{"数码相册"});
        QCOMPARE(w.DisplayMode(), QString("1"));
        QCOMPARE(w.SortOrder(), QString("1"));
        QVERIFY(!w.library().readOnly());
        // The tables and columns of a library.
        QCOMPARE(w.library().AdoConn().tableNames(), QStringList({"Album", "parameter", "picture"}));
        const QStringList pictureColumns =
            rows(defaultLibrary(), "select name from pragma_table_info('picture')", {"name"});
        QCOMPARE(pictureColumns, QStringList({"id", "album_id", "pic_name", "pic_type", "create_date",
                                              "modify_date", "file_name", "file_size", "remark",
                                              "pic_content"}));
        QCOMPARE(rows(defaultLibrary(), "select name from pragma_table_info('parameter')", {"name"}),
                 QStringList({"id", "parent_id", "pvalue", "domain_no", "meaning"}));
        // A new library must already hold parameter rows in this domain.
        QVERIFY(!rows(defaultLibrary(), "select * from parameter where domain_no='提示词语'", {"pvalue"})
                     .isEmpty());
    }

    // In the album tree's popup menu, the find entry comes last after a separator, and creating an
    // album comes first.
    void treeCarriesTheFindEntry() {
        TFrm_Main w;
        auto* menu = w.findChild<QMenu*>("PopupMenu4");
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.last()->objectName(), QString("mniAutoFindTree"));
        QCOMPARE(actions.last()->text(), QString("查找(&F)"));
        QVERIFY(actions[actions.size() - 2]->isSeparator());
        QCOMPARE(actions.first()->text(), QString("新建相册"));
    }

    // The first window lives in its own scope, so it is destroyed before execOn writes to the
    // file. parent_id 1 ties the new album to the root made on that first start.
    void secondStartKeepsTheLibrary() {
        { TFrm_Main first; }
        execOn(defaultLibrary(), "insert into Album(name,parent_id,remark) values('家庭',1,'')");
        // Notices from the first start are dropped, so the isEmpty check covers only the second
        // start.
        ui::clearNoticeHistory();
        TFrm_Main w;
        QVERIFY(!w.terminated());
        QVERIFY(ui::noticeHistory().isEmpty());
        QCOMPARE(treeCaptions(w.tree()), QStringList({"数码相册", "家庭"}));
        QCOMPARE(rows(defaultLibrary(), "select count(id) as n from Album", {"n"}), QStringList{"2"});
    }

    // The ini points into a folder that does not exist. The window quietly uses the .pmd file
    // found in the home folder instead and writes that path back as the library path.
    void missingLibraryFoundInTheHomeFolder() {
        makeLibrary(home("Mine.pmd"));
        app::writeLibraryPath(m_root->filePath("gone/folder/Mine.pmd"));
        TFrm_Main w;
        QVERIFY(!w.terminated());
        QVERIFY(ui::noticeHistory().isEmpty());
        QCOMPARE(w.PicDbPath(), home("Mine.pmd"));
        QCOMPARE(app::readLibraryPath(), home("Mine.pmd"));
    }

    // In one row the attribute-clearing hook succeeds and the file becomes writable. In the other
    // it fails and the library stays read-only.
    void readOnlyFile_data() {
        QTest::addColumn<bool>("staysReadOnly");
        QTest::newRow("attribute given back") << false;
        QTest::newRow("read-only media") << true;
    }
    void readOnlyFile() {
        QFETCH(bool, staysReadOnly);
        makeLibrary(defaultLibrary());
        // The template's Album table starts empty, so the root is inserted beforehand. This way
        // the tree shows exactly that root whether or not the window can write.
        execOn(defaultLibrary(), "insert into Album(name,parent_id,remark) values('数码相册',0,'')");
        app::writeLibraryPath(defaultLibrary());
        // The first hook reports this flag. The second, the clearing attempt, turns it off only
        // when staysReadOnly is false. Either way the read-only notice is shown once.
        bool readOnly = true;
        app::setFileAttributeHooks({[&](const QString&) { return readOnly; },
                                    [&](const QString&) {
                                        if (!staysReadOnly) readOnly = false;
                                        return !staysReadOnly;
                                    }});
        TFrm_Main w;
        QVERIFY(!w.terminated());
        QVERIFY(noticed("当前数码相册数据文件“" + defaultLibrary() +
                            "”是以只读方式打开的，您可修改文件的属性，以便对照片库进行管理！",
                        1));
        QCOMPARE(w.library().readOnly(), staysReadOnly);
        QCOMPARE(treeCaptions(w.tree()), QStringList{"数码相册"});
        if (staysReadOnly) {
            // Writing commands refuse clearly and change nothing.
            m_asked.clear();
            // The file is read before and after the write command N42. Exactly one refusal dialog
            // is expected, and the bytes must match after seek(0).
            QFile library(defaultLibrary());
            QVERIFY(library.open(QIODevice::ReadOnly));
            const QByteArray before = library.readAll();
            w.ItemClick(w.findChild<QAction*>("N42"));
            QCOMPARE(m_asked.size(), 1);
            QCOMPARE(m_asked[0].text, QString("当前照片库是以只读方式打开的，不能进行修改！"));
            QVERIFY(library.seek(0));
            QVERIFY(library.readAll() == before);
        }
    }

    // Uses real permission bits instead of hooks: the owner and group may only read,
    // fileIsReadOnly reports it, and clearing the attribute makes the file writable again.
    void realPermissionBitIsReadOnly() {
        makeLibrary(defaultLibrary());
        QFile::setPermissions(defaultLibrary(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QVERIFY(app::fileIsReadOnly(defaultLibrary()));
        QVERIFY(app::clearReadOnlyAttribute(defaultLibrary()));
        QVERIFY(!app::fileIsReadOnly(defaultLibrary()));
    }

    // Without the template, start ends after one warning dialog with kInitFailed, and no library
    // file is created.
    void templateMissingEndsTheProgram() {
        QFile::remove(m_program + "Model.dll");
        TFrm_Main w;
        QVERIFY(w.terminated());
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].text, kInitFailed);
        QCOMPARE(m_asked[0].title, QString("提示信息"));
        QCOMPARE(m_asked[0].icon, QMessageBox::Warning);
        QVERIFY(!QFile::exists(defaultLibrary()));
    }

    // The home folder holds no .pmd to fall back on. The window announces a new library, the copy
    // into the missing folder fails, and start ends with kInitFailed without creating the file.
    void copyIntoMissingFolderEndsTheProgram() {
        const QString path = m_root->filePath("no/such/folder/Other.pmd");
        app::writeLibraryPath(path);
        TFrm_Main w;
        QVERIFY(w.terminated());
        QVERIFY(noticed("照片库文件" + path + "不存在，系统将新建一个空的照片库！", 1));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].text, kInitFailed);
        QVERIFY(!QFile::exists(path));
    }

    // Four kinds of existing file that must end the start with kOpenFailed and be left
    // byte-for-byte unchanged.
    void unusableFileEndsTheProgramAndStaysUntouched_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "text";
        QTest::newRow("truncated library") << "truncated";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("not a photo library") << "foreign";
    }
    void unusableFileEndsTheProgramAndStaysUntouched() {
        QFETCH(QString, kind);
        const QString path = defaultLibrary();
        if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("这不是照片库 not a library\n").repeated(5000));
        } else if (kind == "truncated") {
            makeLibrary(path);
            execOn(path, "insert into Album(name,parent_id,remark) values('a',0,'')");
            QFile f(path);
            QVERIFY(f.resize(65536));  // only the first page is left
        } else if (kind == "folder") {
            QDir().mkpath(path);
        } else {
            // Opening the empty file for writing creates it, and execOn then turns it into a
            // database with only the table other, so it has no library tables.
            QFile(path).open(QIODevice::WriteOnly);
            execOn(path, "create table other(x)");
        }
        // Contents are captured only for regular files. The folder row has nothing to compare.
        QByteArray before;
        if (QFileInfo(path).isFile()) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            before = f.readAll();
        }
        app::writeLibraryPath(path);
        TFrm_Main w;
        QVERIFY(w.terminated());
        QVERIFY2(noticed(kOpenFailed, 2), qPrintable(noticeTexts().join('\n')));
        if (QFileInfo(path).isFile()) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QCOMPARE(f.readAll(), before);
        }
    }

    // A library copied straight from the template has an empty Album table. The window adds the
    // root album with parent 0.
    void emptyAlbumTableGetsTheRootAlbum() {
        makeLibrary(defaultLibrary());
        app::writeLibraryPath(defaultLibrary());
        TFrm_Main w;
        QCOMPARE(rows(defaultLibrary(), "select * from Album", {"name", "parent_id"}),
                 QStringList{"数码相册|0"});
    }

    // This Album table lacks parent_id and there is no picture table. Opening succeeds, but
    // building the tree fails with a kind-1 notice, and start still goes on.
    void treeFailureIsReportedAndStartGoesOn() {
        const QString path = defaultLibrary();
        QFile(path).open(QIODevice::WriteOnly);
        execOn(path, "create table Album(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, remark TEXT);"
                     "create table parameter(id INTEGER PRIMARY KEY, parent_id INTEGER, pvalue TEXT,"
                     " domain_no TEXT, meaning TEXT)");
        execOn(path, "insert into Album(name,remark) values('x','')");
        app::writeLibraryPath(path);
        TFrm_Main w;
        QVERIFY(!w.terminated());
        QVERIFY(noticed("相册导航树创建失败！", 1));
    }

    // The login window is answered by a timer that types into the modal dialog.
    void password_data() {
        // Entries are typed into the login dialog in order, and opens says whether the window
        // survives. The spaced " secret " row expects success. "SECRET" counts as wrong, and three
        // wrong entries end the program.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << QStringList{"secret"} << true;
        QTest::newRow("two wrong then right") << QStringList{"a", "b", " secret "} << true;
        QTest::newRow("three wrong") << QStringList{"a", "b", "SECRET"} << false;
        QTest::newRow("cancelled") << QStringList{} << false;
    }
    void password() {
        QFETCH(QStringList, entries);
        QFETCH(bool, opens);
        makeLibrary(defaultLibrary());
        app::writeLibraryPath(defaultLibrary());
        {
            db::Connection conn;
            conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + defaultLibrary());
            conn.open();
            store::setPassword(conn, "secret");
        }
        // A zero-delay timer fires once the login dialog's modal loop runs inside the TFrm_Main
        // constructor. All entries are typed in this one call, stopping as soon as no modal widget
        // is left. With no entries, the close button is clicked instead.
        QTimer::singleShot(0, this, [entries] {
            auto* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto* edit = dialog->findChild<QLineEdit*>("edtPassword");
            for (const QString& entry : entries) {
                if (!QApplication::activeModalWidget()) return;
                edit->setText(entry);
                dialog->findChild<QPushButton*>("BtnOK")->click();
            }
            if (entries.isEmpty()) dialog->findChild<QPushButton*>("BtnCLose")->click();
        });
        TFrm_Main w;
        QCOMPARE(!w.terminated(), opens);
        if (opens) QCOMPARE(treeCaptions(w.tree()), QStringList{"数码相册"});
    }

    // Each row stores one view setting as false. hiddenPanel is the only widget expected hidden at
    // start. The rows for the list setting expect nothing hidden, whatever the case of the value.
    void viewSettingsAtStart_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("hiddenPanel");
        QTest::newRow("preview False") << "显示照片预览" << "False" << "Panel5";
        QTest::newRow("list false (lower case)") << "显示照片列表" << "false" << "";
        QTest::newRow("tree False") << "显示导航树" << "False" << "PanelTree";
        QTest::newRow("list FALSE") << "显示照片列表" << "FALSE" << "";
        QTest::newRow("status bar False") << "显示状态栏" << "False" << "StatusBar1";
    }
    void viewSettingsAtStart() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, hiddenPanel);
        app::WriteAppSetting(key, value);
        TFrm_Main w;
        // Every listed widget must be visible except the one named by hiddenPanel.
        for (const char* panel : {"PanelTree", "CoolBar1", "StatusBar1", "Panel4", "Panel5", "Panel7"}) {
            QWidget* widget = w.findChild<QWidget*>(panel);
            QVERIFY(widget);
            QCOMPARE(widget->isHidden(), hiddenPanel == panel);
        }
        // Panel4 fills the area only when the preview Panel5 is the hidden panel.
        QCOMPARE(w.panel4FillsArea(), hiddenPanel == "Panel5");
        // Picks the View action for the row's key, with N17 for the list. It must stay checked
        // exactly when no panel is hidden.
        const char* menu = key == "显示照片预览" ? "N18" : key == "显示导航树" ? "N16"
                           : key == "显示状态栏" ? "N21" : "N17";
        QCOMPARE(w.findChild<QAction*>(menu)->isChecked(), hiddenPanel.isEmpty());
    }

    // Tips are switched off so no modal dialog appears, and the window is shown at a fixed size so
    // layout heights are real. For example, after the preview returns at 1000x700, Panel4 is 228
    // high.
    void viewSwitches() {
        TFrm_Main w;
        w.library().WriteParameter("每日一帖", "False");
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* n18 = w.findChild<QAction*>("N18");
        auto* n17 = w.findChild<QAction*>("N17");
        n18->trigger();
        QVERIFY(w.findChild<QWidget*>("Panel5")->isHidden());
        QVERIFY(w.panel4FillsArea());
        QVERIFY(!n18->isChecked());
        QCOMPARE(app::ReadAppSetting("显示照片预览"), QString("False"));
        n18->trigger();
        QVERIFY(!w.findChild<QWidget*>("Panel5")->isHidden());
        QVERIFY(!w.panel4FillsArea());
        QCOMPARE(w.panel4Height(), 228);
        QCOMPARE(app::ReadAppSetting("显示照片预览"), QString("True"));

        // List hidden, preview hidden, list shown again: the list fills the area.
        n17->trigger();
        // Hiding the preview while the list is hidden, then showing the list, must still leave the
        // list filling the area.
        n18->trigger();
        n17->trigger();
        QVERIFY(!w.findChild<QWidget*>("Panel4")->isHidden());
        QVERIFY(w.panel4FillsArea());

        // The tree's close button is the View entry.
        w.findChild<QToolButton*>("sbCloseTree")->click();
        // Closing the tree with its own button unchecks N16 and stores the setting as "False".
        QVERIFY(w.findChild<QWidget*>("PanelTree")->isHidden());
        QVERIFY(!w.findChild<QAction*>("N16")->isChecked());
        QCOMPARE(app::ReadAppSetting("显示导航树"), QString("False"));
        // The properties close button likewise stores its own setting as "False".
        w.findChild<QToolButton*>("sbCloseProp")->click();
        QCOMPARE(app::ReadAppSetting("显示照片属性"), QString("False"));
    }

    // The tree's close button is pressed in the first window. The stored setting then hides the
    // tree in a second window at start.
    void hiddenTreeStaysHiddenAtNextStart() {
        {
            TFrm_Main w;
            w.findChild<QToolButton*>("sbCloseTree")->click();
        }
        TFrm_Main again;
        QVERIFY(again.findChild<QWidget*>("PanelTree")->isHidden());
    }

    // Leftover files, including a subfolder, are placed under TMPDIR/Fotarix/. Answering No
    // refuses the close and keeps them. Answering Yes closes the window and empties that folder.
    void closeAsksFirst() {
        TFrm_Main w;
        w.library().WriteParameter("每日一帖", "False");
        w.show();
        const QString leftover = qEnvironmentVariable("TMPDIR") + "/Fotarix/";
        QDir().mkpath(leftover + "sub");
        QFile(leftover + "{A}.jpg").open(QIODevice::WriteOnly);
        m_answer = QMessageBox::No;
        QVERIFY(!w.close());
        QCOMPARE(m_asked.last().text, QString("您是否要退出晴窗影册Fotarix？"));
        QVERIFY(QFile::exists(leftover + "{A}.jpg"));
        m_answer = QMessageBox::Yes;
        QVERIFY(w.close());
        QVERIFY(QDir(leftover).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // The daily tips come up once per run, at the first activation, unless switched off.
    void dailyTipsAtActivation() {
        // A 50 ms timer closes every modal widget and counts those carrying the tips title. Tips
        // appear once at the first show and TipsShown becomes "2". Hiding and showing again, then
        // waiting 200 ms, must not raise the count.
        TFrm_Main w;
        int shown = 0;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (modal->windowTitle() == "晴窗影册每日提示") ++shown;
                modal->close();
            }
        });
        closer.start(50);
        w.show();
        QTRY_COMPARE(shown, 1);
        QCOMPARE(w.TipsShown(), QString("2"));
        // Closing the tips window wrote the switch; another activation shows nothing more.
        QCOMPARE(w.library().ReadParameter("每日一帖"), QString("True"));
        w.hide();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::qWait(200);
        QCOMPARE(shown, 1);
    }

    // With the switch stored as "False", showing and activating the window opens no modal widget
    // and leaves TipsShown empty.
    void dailyTipsSwitchedOff() {
        TFrm_Main w;
        w.library().WriteParameter("每日一帖", "False");
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::qWait(100);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w.TipsShown(), QString());
    }

    // N10 answers with exactly one notice. N101 adds no notice, and its trigger leaves it
    // unchecked, so it starts checked.
    void commandsNotYetAvailableSaySo() {
        TFrm_Main w;
        ui::clearNoticeHistory();
        w.findChild<QAction*>("N10")->trigger();  // slide show
        QCOMPARE(ui::noticeHistory().size(), 1);
        w.findChild<QAction*>("N101")->trigger();  // "自动刷新": only its tick changes
        QCOMPARE(ui::noticeHistory().size(), 1);
        QVERIFY(!w.findChild<QAction*>("N101")->isChecked());
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot between init and cleanup. The moc
// include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
