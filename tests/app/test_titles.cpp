// Window titles as a real X11 desktop shows them: read back from the X server's window
// properties, on the xcb platform inside a virtual X server. Qt appends the application's
// display name to every title on such platforms (never on offscreen), so only this test sees it.
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/Application.h"
#include "ui/AppPaths.h"
#include "ui/TFrm_About.h"
#include "ui/TFrm_Tips.h"

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");  // xprop prints UTF-8 titles only under a UTF-8 locale
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The title the X server holds for a window: its _NET_WM_NAME, as a window manager reads it,
// and its WM_NAME for those that read only that one.
QStringList titlesOf(quint64 window) {
    const QString out = run("xprop", {"-id", QString::number(window), "_NET_WM_NAME", "WM_NAME"});
    QStringList titles;
    static const QRegularExpression line("^\\w+\\(\\w+\\) = \"(.*)\"$",
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();) titles << it.next().captured(1);
    return titles;
}

// The titles of the top-level windows of the display that carry one.
QStringList topLevelTitles() {
    const QString tree = run("xwininfo", {"-root", "-children"});
    QStringList titles;
    static const QRegularExpression child("^\\s+(0x[0-9a-f]+) \"", QRegularExpression::MultilineOption);
    for (auto it = child.globalMatch(tree); it.hasNext();) {
        const QStringList names = titlesOf(it.next().captured(1).toULongLong(nullptr, 16));
        if (!names.isEmpty()) titles << names.first();
    }
    return titles;
}

}  // namespace

class TestTitles final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs the xcb platform (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        if (run("xprop", {"-version"}).isEmpty()) QSKIP("xprop is not installed (package x11-utils)");
        app::setUpApplication();
    }

    // Windows of this process, made after the program's start-up settings.
    void dialogTitles() {
        QMessageBox box(QMessageBox::Information, "提示信息", "您是否要退出晴窗影册Fotarix？",
                        QMessageBox::Yes | QMessageBox::No);
        box.show();
        TFrm_About about;
        about.show();
        ui::paths::setProgramDir(qEnvironmentVariable("FOTARIX_BUILD_DIR") + "/");
        TFrm_Tips tips([] { return QString("True"); }, [](const QString&) {});
        tips.show();
        for (QWidget* w : std::initializer_list<QWidget*>{&box, &about, &tips})
            QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(titlesOf(box.winId()), QStringList({"提示信息", "提示信息"}));
        QCOMPARE(titlesOf(about.winId()), QStringList({"关于晴窗影册", "关于晴窗影册"}));
        QCOMPARE(titlesOf(tips.winId()), QStringList({"晴窗影册每日提示", "晴窗影册每日提示"}));
    }

    // The real program on a new library: its main window. (Without a window manager nothing
    // activates it, so the daily tips are checked in this process above.)
    void programTitles() {
        QTemporaryDir root;
        QDir().mkpath(root.filePath("home"));
        QDir().mkpath(root.filePath("tmp"));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FOTARIX_HOME", root.filePath("home"));
        env.insert("TMPDIR", root.filePath("tmp"));
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("FOTARIX_BUILD_DIR") + "/fotarix", {});
        QVERIFY(program.waitForStarted());
        auto mainWindowShown = [] {
            const QStringList titles = topLevelTitles();
            return std::any_of(titles.begin(), titles.end(),
                               [](const QString& t) { return t.startsWith("晴窗影册 Fotarix 2009"); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(mainWindowShown(), 30000);
        const QStringList titles = topLevelTitles();
        QVERIFY2(titles.contains("晴窗影册 Fotarix 2009"), qPrintable(titles.join(" | ")));
        for (const QString& title : titles) QVERIFY2(!title.contains("—"), qPrintable(title));
        program.kill();
        program.waitForFinished();
    }
};

QTEST_MAIN(TestTitles)
#include "test_titles.moc"
