// The main window's command entries: menus, tool bars, pop-up menus and the commands that
// belong to the window itself.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include "app/TFrm_Main.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/HelpWindow.h"
#include "ui/Notice.h"
#include "ui/Shell.h"

// One main window is built in initTestCase and shared by every test function, which QtTest runs in
// the order declared, so a test that changes the window's state (a view toggle, a shown window)
// must leave it as the later tests expect.
class TestCommands final : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Owned here: created after the hooks are installed and deleted in cleanupTestCase.
    TFrm_Main* m_main = nullptr;
    // Every question the window asks through the dialog layer is recorded here instead of being
    // shown; init empties it before each test.
    QList<ui::dialogs::Request> m_asked;
    // Button handed back to every question; tests that must decline set No and later restore Yes.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    // Addresses the window passed to the desktop; the hook records them and reports success, so no
    // browser is started.
    QList<QUrl> m_opened;

    QAction* action(const char* name) { return m_main->findChild<QAction*>(QLatin1String(name)); }
    // Returns each entry's caption, "-" for a separator, with "*" appended when the entry is
    // hidden; for example, a hidden separator gives "-*" and a visible "关于" gives "关于".
    QStringList captions(const QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text()) + (a->isVisible() ? "" : "*");
        return out;
    }

private slots:
    // Builds a private program folder from the build output (library template and help page),
    // points the home and temporary folders into the temporary root, and installs the hooks before
    // the window exists so questions asked during construction are caught too.
    void initTestCase() {
        const QString program = m_root.filePath("program/");
        QDir().mkpath(program);
        // QFile::copy does not overwrite an existing target, so this relies on the fresh temporary
        // root.
        QVERIFY(QFile::copy(qEnvironmentVariable("FOTARIX_BUILD_DIR") + "/Model.dll",
                            program + "Model.dll"));
        QVERIFY(QFile::copy(qEnvironmentVariable("FOTARIX_BUILD_DIR") + "/help.html",
                            program + "help.html"));
        ui::paths::setProgramDir(program);
        qputenv("FOTARIX_HOME", m_root.filePath("home").toUtf8());
        // emptyTemporaryFolder later derives the program's temporary folder from this variable.
        qputenv("TMPDIR", m_root.filePath("tmp").toUtf8());
        QDir().mkpath(m_root.filePath("tmp"));
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_asked << r;
            ui::dialogs::Answer a;
            a.button = m_answer;
            return a;
        });
        ui::shell::setOpenHook([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        // terminated() reports a start that gave up; every later test dereferences m_main, so this
        // check guards them all.
        m_main = new TFrm_Main;
        QVERIFY(!m_main->terminated());
        m_main->library().WriteParameter("每日一帖", "False");  // no tips window when shown
    }
    void cleanupTestCase() {
        // The last test leaves No as the answer; resetting first means any question asked while
        // the window is deleted is answered Yes.
        m_answer = QMessageBox::Yes;
        delete m_main;
        ui::dialogs::setResponder({});
        ui::shell::setOpenHook({});
    }
    void init() {
        m_asked.clear();
        m_opened.clear();
        // Notice history is cleared so a test can compare its size or first and last entries
        // without earlier tests' notices.
        ui::clearNoticeHistory();
    }

    void menuBar() {
        QStringList tops;
        for (QAction* a : m_main->menuBar()->actions()) tops << a->text();
        QCOMPARE(tops, QStringList({"文件(&F)", "操作(&E)", "查看(&V)", "工具(&O)", "视图(&W)", "帮助(&H)"}));
        // Index 4 is "视图(&W)" and index 5 is "帮助(&H)", following the order just compared.
        const QMenu* view = m_main->menuBar()->actions()[4]->menu();
        QCOMPARE(captions(view), QStringList({"显示导航树", "显示工具栏", "显示状态栏", "显示收藏夹*",
                                              "显示照片属性", "-", "显示照片列表", "显示照片预览"}));
        // Every non-separator view entry is checked, including the hidden favourites entry.
        for (QAction* a : view->actions())
            if (!a->isSeparator()) QVERIFY2(a->isChecked(), qPrintable(a->text()));
        const QMenu* help = m_main->menuBar()->actions()[5]->menu();
        QCOMPARE(captions(help), QStringList({"帮助主题", "技术支持", "每日一帖", "-*", "赞助我们*", "-", "关于"}));
    }

    // Each row gives an action's object name, caption, "Tag" property, visibility and checked
    // state.
    void entries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("checked");
        QTest::newRow("N118") << "N118" << "新建相册" << 101 << true << false;
        // A tag of 0 also matches an action with no "Tag" property, since toInt() of an invalid
        // QVariant yields 0.
        QTest::newRow("N105") << "N105" << "导出到文件夹" << 0 << true << false;
        QTest::newRow("N57") << "N57" << "获取照片" << 0 << true << false;
        QTest::newRow("N72") << "N72" << "清空临时文件" << 116 << true << false;
        QTest::newRow("N9") << "N9" << "退出(&X)" << 114 << true << false;
        QTest::newRow("N38") << "N38" << "照片另存为..." << 202 << true << false;
        QTest::newRow("L1") << "L1" << "拉伸(&L)" << 206 << true << false;
        QTest::newRow("N76") << "N76" << "任意角度旋转" << 213 << true << false;
        QTest::newRow("N46") << "N46" << "转换文件格式" << 0 << false << false;
        QTest::newRow("N85") << "N85" << "按照片名称排序" << 301 << true << true;
        QTest::newRow("N88") << "N88" << "按照片说明排序" << 302 << true << false;
        QTest::newRow("N97") << "N97" << "详细资料" << 311 << true << true;
        QTest::newRow("N99") << "N99" << "缩略图显示" << 312 << true << false;
        QTest::newRow("N101") << "N101" << "自动刷新" << 313 << true << true;
        QTest::newRow("N109") << "N109" << "照片目录输出" << 0 << false << false;
        QTest::newRow("N107") << "N107" << "查找照片" << 408 << true << false;
        QTest::newRow("N15") << "N15" << "参数设置" << 409 << true << false;
        // Hidden yet checked, matching the "显示收藏夹*" caption in the view menu.
        QTest::newRow("N140") << "N140" << "显示收藏夹" << 504 << false << true;
    }
    void entries() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, tag);
        QFETCH(bool, visible);
        QFETCH(bool, checked);
        QAction* a = m_main->findChild<QAction*>(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->property("Tag").toInt(), tag);
        QCOMPARE(a->isVisible(), visible);
        QCOMPARE(a->isChecked(), checked);
    }

    void hints() {
        QCOMPARE(action("N57")->toolTip(), QString("从摄像头或扫描仪获取照片..."));
        QCOMPARE(action("N37")->toolTip(), QString("在出现照片索引有问题时，可使用本功能尝试修改照片库"));
    }

    void popupMenus() {
        QCOMPARE(captions(m_main->findChild<QMenu*>("PopupMenu3")),
                 QStringList({"打印设置", "打印照片...", "-*", "打印相册目录*", "打印照片目录*", "-*",
                              "相册目录打印格式*", "照片目录打印格式*"}));
        const QStringList album = captions(m_main->findChild<QMenu*>("PopupMenu4"));
        // Only the first ten album entries are compared; anything after them is not checked.
        QCOMPARE(album.mid(0, 10), QStringList({"新建相册", "重命名相册", "相册属性", "-", "删除相册", "-",
                                                "导入相册", "导出相册", "-", "导出到文件夹"}));
        const QStringList photo = captions(m_main->findChild<QMenu*>("PopupMenu2"));
        // The photo menu is checked only at its ends and for its one hidden entry.
        QCOMPARE(photo.first(), QString("添加照片"));
        QCOMPARE(photo.last(), QString("编辑照片"));
        QVERIFY(photo.contains("转换文件格式*"));
    }

    // The menu column holds the object name of the button's attached menu, or an empty string when
    // no menu is attached.
    void toolButtons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("menu");
        QTest::newRow("tbAlbum") << "tbAlbum" << "相册管理" << "增加、修改、删除、查找相册" << 21 << "PopupMenu4";
        QTest::newRow("tbPricture") << "tbPricture" << "照片操作"
                                    << "增加、修改、删除、查找照片，并进行照片编辑操作" << 0 << "PopupMenu2";
        QTest::newRow("tbBrowser") << "tbBrowser" << "照片浏览" << "" << 0 << "N93";
        QTest::newRow("ToolButton18") << "ToolButton18" << "查找照片" << "查找照片" << 408 << "";
        QTest::newRow("ToolButton20") << "ToolButton20" << "打印输出" << "打印输出照片" << 0 << "PopupMenu3";
        QTest::newRow("tbExit") << "tbExit" << "退 出" << "退出晴窗影册" << 114 << "";
        QTest::newRow("ToolButton26") << "ToolButton26" << "" << "设置为墙纸" << 0 << "N36";
        QTest::newRow("ToolButton16") << "ToolButton16" << "" << "打印当前照片" << 203 << "";
    }
    void toolButtons() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(int, tag);
        QFETCH(QString, menu);
        auto* b = m_main->findChild<QToolButton*>(name);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolTip(), hint);
        QCOMPARE(b->property("Tag").toInt(), tag);
        // A button without a menu yields an empty QString, which matches the empty column value.
        QCOMPARE(b->menu() ? b->menu()->objectName() : QString(), menu);
        // Only the album button splits into a clickable part and a separate arrow that opens the
        // menu.
        if (name == "tbAlbum") QCOMPARE(b->popupMode(), QToolButton::MenuButtonPopup);
    }

    void hiddenToolButton() {
        // This button is hidden through the action named here rather than the button itself.
        QVERIFY(!m_main->findChild<QAction*>("ToolButton7Action")->isVisible());
    }

    void albumButtonDoesNothing() {
        // click() presses the main part, not the arrow, so the menu is not opened and no command
        // runs.
        m_main->findChild<QToolButton*>("tbAlbum")->click();
        QVERIFY(ui::noticeHistory().isEmpty());
        QVERIFY(m_asked.isEmpty());
    }

    void previewButtonsClickViewEntries() {
        // Each preview button toggles a view entry and its panel; every button is clicked twice so
        // the shared window ends with all panels shown again.
        m_main->findChild<QToolButton*>("ToolButton3")->click();
        QVERIFY(!action("N18")->isChecked());
        QVERIFY(m_main->findChild<QWidget*>("Panel5")->isHidden());
        m_main->findChild<QToolButton*>("ToolButton3")->click();
        QVERIFY(action("N18")->isChecked());
        m_main->findChild<QToolButton*>("ToolButton23")->click();
        QVERIFY(!action("N17")->isChecked());
        m_main->findChild<QToolButton*>("ToolButton23")->click();
        QVERIFY(!m_main->findChild<QWidget*>("Panel4")->isHidden());
    }

    // "清空临时文件" moves the files into the desktop's trash of the user's home, with the
    // trash's information files; when the trash cannot take them they stay, and it says so.
    void emptyTemporaryFolder_data() {
        QTest::addColumn<bool>("trashUsable");
        QTest::newRow("trash") << true;
        QTest::newRow("trash unusable") << false;
    }
    void emptyTemporaryFolder() {
        QFETCH(bool, trashUsable);
        // Saved so both can be put back; isNull tells an unset XDG_DATA_HOME from an empty one, so
        // an unset one stays unset.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
        QTemporaryDir home(m_root.filePath("home-XXXXXX"));
        qputenv("HOME", home.path().toUtf8());
        // With XDG_DATA_HOME unset, the freedesktop trash lies under HOME/.local/share/Trash,
        // which is what the assertions below look in.
        qunsetenv("XDG_DATA_HOME");
        const QString trash = home.filePath(".local/share/Trash");
        if (!trashUsable) {
            QDir().mkpath(home.filePath(".local/share"));
            // A plain file at the trash's path keeps a Trash folder from being made there.
            QVERIFY(QFile(trash).open(QIODevice::WriteOnly));  // a file where the trash belongs
        }
        const QString temp = qEnvironmentVariable("TMPDIR") + "/Fotarix/";
        QDir().mkpath(temp + "sub");
        QFile photo(temp + "{1}.jpg");
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.write("photo bytes");
        photo.close();

        // Declining first: the question is asked once, nothing moves and no notice appears.
        m_answer = QMessageBox::No;
        action("N72")->trigger();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked[0].text.endsWith("”中的所有文件移到回收站吗？"));
        QVERIFY(QFile::exists(temp + "{1}.jpg"));
        QVERIFY(ui::noticeHistory().isEmpty());

        m_answer = QMessageBox::Yes;
        action("N72")->trigger();
        // The environment is restored before any assertion, because a failing QVERIFY returns at
        // once and would leave HOME naming a folder deleted with this scope.
        qputenv("HOME", oldHome);
        if (!oldDataHome.isNull()) qputenv("XDG_DATA_HOME", oldDataHome);
        if (trashUsable) {
            QVERIFY(!QFile::exists(temp + "{1}.jpg"));
            QVERIFY(!QFile::exists(temp + "sub"));
            QFile trashed(trash + "/files/{1}.jpg");
            QVERIFY(trashed.open(QIODevice::ReadOnly));
            QCOMPARE(trashed.readAll(), QByteArray("photo bytes"));
            QVERIFY(QFileInfo(trash + "/files/sub").isDir());
            // The trash keeps one .trashinfo record per moved item, the subfolder included.
            QVERIFY(QFile::exists(trash + "/info/{1}.jpg.trashinfo"));
            QVERIFY(QFile::exists(trash + "/info/sub.trashinfo"));
            QCOMPARE(ui::noticeHistory().last().text, QString("清空临时文件成功！"));
        } else {
            QVERIFY(QFile::exists(temp + "{1}.jpg"));
            QVERIFY(QFileInfo(temp + "sub").isDir());
            QCOMPARE(ui::noticeHistory().last().text, QString("删除临时文件时出现错误！"));
            // The files left behind are removed by hand so the shared temporary folder is empty
            // for any later test.
            QFile::remove(temp + "{1}.jpg");
            QDir(temp + "sub").removeRecursively();
        }
        // Success and failure are both reported as information notices.
        QCOMPARE(ui::noticeHistory().last().kind, int(ui::NoticeInfo));
    }

    // The help opens in the program's own window, with no browser: its contents links move
    // within the page, its web link goes to the desktop.
    void helpShownInItsOwnWindow() {
        // The help window is created as a child of the main window, which is how findChild locates
        // it here and how the single-window check below counts it.
        action("N22")->trigger();
        auto* help = m_main->findChild<HelpWindow*>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(help->windowTitle(), QString("晴窗影册 帮助"));
        QTextBrowser* page = help->browser();
        QVERIFY(page->toPlainText().contains("照片回收站"));
        // A viewport smaller than the page is needed so following the anchor must scroll, making a
        // scroll bar value above zero a real check.
        page->resize(400, 200);
        QVERIFY(QTest::qWaitForWindowExposed(help));

        // Keyboard through the links: Tab to the third one ("照片回收站"), Enter follows it.
        page->setFocus();
        for (int i = 0; i < 3; ++i) QTest::keyClick(page, Qt::Key_Tab);
        QTest::keyClick(page, Qt::Key_Return);
        QCOMPARE(page->source().fragment(), QString("recycle"));
        QVERIFY(page->verticalScrollBar()->value() > 0);
        QVERIFY(m_opened.isEmpty());

        // Emitting anchorClicked acts as a click on an outside link: it must reach the open hook
        // while the page stays at the same fragment.
        emit page->anchorClicked(QUrl("http://www.fotarix.example/support/"));
        QCOMPARE(m_opened, QList<QUrl>{QUrl("http://www.fotarix.example/support/")});
        QCOMPARE(page->source().fragment(), QString("recycle"));

        // Asked again, the same window comes forward.
        action("N22")->trigger();
        QCOMPARE(m_main->findChildren<HelpWindow*>().size(), 1);
        help->close();
    }

    void helpFileMissing() {
        const QString help = ui::paths::programDir() + "help.html";
        // The file is renamed back before any comparison, so a failure cannot leave later tests
        // without the help page.
        QVERIFY(QFile::rename(help, help + ".away"));
        action("N22")->trigger();
        QVERIFY(QFile::rename(help + ".away", help));
        QCOMPARE(ui::noticeHistory().size(), 1);
        QCOMPARE(ui::noticeHistory()[0].text, "无法打开帮助文件“" + help + "”！");
    }

    void supportOpensThroughTheDesktop() {
        action("N23")->trigger();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened[0].toString(), ui::shell::makerSupportSite());
    }

    void aboutOpensModally() {
        QString title;
        // A zero-delay timer fires inside the modal dialog's own event loop, started by trigger();
        // it records the title and closes the dialog so trigger() returns, and with no modal
        // widget the title stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&title] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                title = w->windowTitle();
                w->close();
            }
        });
        action("N27")->trigger();
        QCOMPARE(title, QString("关于晴窗影册"));
    }

    void exitAsks() {
        m_main->show();
        // With No as the answer, the exit question is asked and the window must remain open.
        m_answer = QMessageBox::No;
        action("N9")->trigger();
        QCOMPARE(m_asked.last().text, QString("您是否要退出晴窗影册Fotarix？"));
        QVERIFY(m_main->isVisible());
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TestCommands.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
