// Where the program keeps a person's files: the home rule (XDG data folder, portable marker),
// files an earlier version left beside the program moved without loss, shipped files found
// in an installed layout, and a library named on the command line.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "app/AppSettings.h"
#include "app/Application.h"
#include "app/HomeMove.h"
#include "app/LibraryArgument.h"
#include "app/Restart.h"
#include "app/TFrm_Main.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/desktop/IniFile.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void execOn(const QString& path, const QString& sql) {
    db::Connection conn;
    conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
    conn.open();
    conn.execute(sql);
}

QStringList albumNames(const QString& path) {
    db::Connection conn;
    conn.setConnectionString(QString::fromLatin1(db::kReadOnlyConnection) + path);
    conn.open();
    db::Query q(&conn);
    q.setSql(QStringLiteral("select name from Album order by id"));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.asText(QStringLiteral("name"));
    return out;
}

// A small tmpfs over dir (another file system, a disk that can fill), unmounted when the
// object goes. Tests run as root on CI; elsewhere mounting is refused and they skip.
class SmallDisk final {
public:
    SmallDisk(const QString& dir, const QString& size) : m_dir(dir) {
        QDir().mkpath(dir);
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=") + size, QStringLiteral("tmpfs"), dir});
        m_mounted = mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    ~SmallDisk() {
        if (m_mounted) QProcess::execute(QStringLiteral("umount"), {m_dir});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }

private:
    QString m_dir;
    bool m_mounted = false;
};

QStringList treeCaptions(QTreeWidget* tree) {
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) out << (*it)->text(0);
    return out;
}

}  // namespace

class TestHome final : public QObject {
    Q_OBJECT

    QTemporaryDir* m_root = nullptr;
    QString m_program;  // the executable's folder: a build folder
    QString m_home;     // what $XDG_DATA_HOME/Fotarix is here
    const QByteArray m_tmpdir = qgetenv("TMPDIR");

    QString program(const QString& name) const { return m_program + name; }
    QString home(const QString& name) const { return m_home + name; }
    QString model() const { return program(QStringLiteral("Model.dll")); }

    // A library whose root album carries the given name.
    void makeLibrary(const QString& path, const QString& album) {
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(QFile::copy(model(), path));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        execOn(path, QStringLiteral("insert into Album(name,parent_id,remark) values('%1',0,'')").arg(album));
    }
    bool noticed(const QString& text) const {
        for (const ui::NoticeRecord& n : ui::noticeHistory())
            if (n.text == text) return true;
        return false;
    }
    QString notices() const {
        QStringList out;
        for (const ui::NoticeRecord& n : ui::noticeHistory()) out << n.text;
        return out.join(u'\n');
    }

private slots:
    void init() {
        m_root = new QTemporaryDir;
        m_program = m_root->filePath(QStringLiteral("build/"));
        m_home = m_root->filePath(QStringLiteral("data/Fotarix/"));
        QDir().mkpath(m_program);
        QVERIFY(QFile::copy(qEnvironmentVariable("FOTARIX_BUILD_DIR") + QStringLiteral("/Model.dll"), model()));
        qunsetenv("FOTARIX_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath(QStringLiteral("data"))));
        qputenv("TMPDIR", QFile::encodeName(m_root->filePath(QStringLiteral("tmp"))));
        QDir().mkpath(m_root->filePath(QStringLiteral("tmp")));
        ui::paths::setProgramDir(m_program);
        ui::clearNoticeHistory();
        ui::dialogs::setResponder([](const ui::dialogs::Request&) { return ui::dialogs::Answer{}; });
        app::setRunLibrary({});
    }
    void cleanup() {
        // The next temporary root is made where the first one was.
        if (m_tmpdir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_tmpdir);
        app::setRunLibrary({});
        ui::dialogs::setResponder({});
        ui::paths::setProgramDir({});
        delete m_root;
        m_root = nullptr;
    }

    // A first start keeps the library in the data folder unless the portable marker says the
    // program's own folder is the home; FOTARIX_HOME overrides both.
    void firstStartHome_data() {
        QTest::addColumn<bool>("marker");
        QTest::addColumn<QString>("homeEnv");
        QTest::addColumn<QString>("expected");  // relative to the temporary root
        QTest::newRow("build folder") << false << QString() << "data/Fotarix/";
        QTest::newRow("portable marker") << true << QString() << "build/";
        QTest::newRow("FOTARIX_HOME") << true << "chosen" << "chosen/";
    }
    void firstStartHome() {
        QFETCH(bool, marker);
        QFETCH(QString, homeEnv);
        QFETCH(QString, expected);
        if (marker) QVERIFY(writeFile(program(QLatin1String(ui::paths::kPortableMarker)), {}));
        if (!homeEnv.isEmpty()) qputenv("FOTARIX_HOME", QFile::encodeName(m_root->filePath(homeEnv)));
        const QString folder = m_root->filePath(expected);
        {
            TFrm_Main w;
            QVERIFY2(!w.terminated(), qPrintable(notices()));
            QCOMPARE(w.PicDbPath(), folder + QStringLiteral("PicData.pmd"));
        }
        QCOMPARE(desktop::iniRead(folder + QStringLiteral("fotarix.ini"), QStringLiteral("PicDb"),
                                  QStringLiteral("picdbname")),
                 folder + QStringLiteral("PicData.pmd"));
        QCOMPARE(albumNames(folder + QStringLiteral("PicData.pmd")), QStringList{QStringLiteral("数码相册")});
        if (expected != QLatin1String("build/")) {
            QVERIFY(!QFileInfo::exists(program(QStringLiteral("PicData.pmd"))));
            QVERIFY(!QFileInfo::exists(program(QStringLiteral("fotarix.ini"))));
        }
        qunsetenv("FOTARIX_HOME");
    }

    // The settings file and the library an earlier version kept in the build folder arrive in
    // the home with the same bytes and are used from there; the system folder is copied (the
    // desktop may still use a wallpaper in it).
    void earlierFilesMoveIntoTheHome() {
        const QString earlier = program(QStringLiteral("PicData.pmd"));
        makeLibrary(earlier, QStringLiteral("旅行"));
        QVERIFY(writeFile(program(QStringLiteral("system/sub/registry.ini")), "[Desktop]\nWallpaper=x\n"));
        desktop::iniWrite(program(QStringLiteral("fotarix.ini")), QStringLiteral("PicDb"),
                          QStringLiteral("picdbname"), earlier);
        desktop::iniWrite(program(QStringLiteral("fotarix.ini")), QStringLiteral("AppSetup"),
                          QStringLiteral("显示状态栏"), QStringLiteral("False"));

        TFrm_Main w;
        QVERIFY2(!w.terminated(), qPrintable(notices()));
        const QString moved = home(QStringLiteral("PicData.pmd"));
        QCOMPARE(w.PicDbPath(), moved);
        QVERIFY2(noticed(QStringLiteral("照片库“%1”已移到“%2”。").arg(earlier, moved)), qPrintable(notices()));
        QCOMPARE(treeCaptions(w.tree()), QStringList{QStringLiteral("旅行")});
        QCOMPARE(app::readLibraryPath(), moved);
        QCOMPARE(app::ReadAppSetting(QStringLiteral("显示状态栏")), QStringLiteral("False"));
        QCOMPARE(bytesOf(home(QStringLiteral("system/sub/registry.ini"))), QByteArray("[Desktop]\nWallpaper=x\n"));
        for (const char* gone : {"PicData.pmd", "fotarix.ini"})
            QVERIFY2(!QFileInfo::exists(program(QLatin1String(gone))), gone);
        QCOMPARE(bytesOf(program(QStringLiteral("system/sub/registry.ini"))), QByteArray("[Desktop]\nWallpaper=x\n"));
    }

    // A library with a hot journal moves together with it, byte for byte, whether the home is
    // on the same file system (linked) or on another (copied and compared).
    void libraryMovesWithItsJournal_data() {
        QTest::addColumn<bool>("otherDisk");
        QTest::newRow("same file system") << false;
        QTest::newRow("other file system") << true;
    }
    void libraryMovesWithItsJournal() {
        QFETCH(bool, otherDisk);
        std::unique_ptr<SmallDisk> disk;
        if (otherDisk) {
            disk = std::make_unique<SmallDisk>(m_root->filePath(QStringLiteral("data")), QStringLiteral("8m"));
            if (!disk->mounted()) QSKIP("mounting a tmpfs is not permitted here");
        }
        const QString earlier = program(QStringLiteral("PicData.pmd"));
        makeLibrary(earlier, QStringLiteral("旅行"));
        const QByteArray library = bytesOf(earlier);
        const QByteArray journal = QByteArray("journal of a write cut short").repeated(100);
        QVERIFY(writeFile(earlier + QStringLiteral("-journal"), journal));

        const QStringList told = app::moveEarlierHome();
        const QString moved = home(QStringLiteral("PicData.pmd"));
        QCOMPARE(told, QStringList{QStringLiteral("照片库“%1”已移到“%2”。").arg(earlier, moved)});
        QCOMPARE(bytesOf(moved), library);
        QCOMPARE(bytesOf(moved + QStringLiteral("-journal")), journal);
        QVERIFY(!QFileInfo::exists(earlier));
        QVERIFY(!QFileInfo::exists(earlier + QStringLiteral("-journal")));
        // No settings file came along: the moved library is the one the home's settings name.
        QCOMPARE(app::readLibraryPath(), moved);
    }

    // The home already has a library of that name: the earlier one gets a numbered name, the
    // home's settings keep naming their own library, and both keep their contents.
    void earlierLibraryBesideAnExistingHome() {
        const QString earlier = program(QStringLiteral("PicData.pmd"));
        makeLibrary(earlier, QStringLiteral("旧的"));
        makeLibrary(home(QStringLiteral("PicData.pmd")), QStringLiteral("新的"));
        desktop::iniWrite(home(QStringLiteral("fotarix.ini")), QStringLiteral("PicDb"),
                          QStringLiteral("picdbname"), home(QStringLiteral("PicData.pmd")));
        desktop::iniWrite(program(QStringLiteral("fotarix.ini")), QStringLiteral("PicDb"),
                          QStringLiteral("picdbname"), earlier);

        TFrm_Main w;
        QVERIFY2(!w.terminated(), qPrintable(notices()));
        const QString numbered = home(QStringLiteral("PicData-2.pmd"));
        QCOMPARE(w.PicDbPath(), home(QStringLiteral("PicData.pmd")));
        QVERIFY2(noticed(QStringLiteral("照片库“%1”已移到“%2”。").arg(earlier, numbered)), qPrintable(notices()));
        QCOMPARE(albumNames(home(QStringLiteral("PicData.pmd"))),
                 QStringList{QStringLiteral("新的")});
        QCOMPARE(albumNames(numbered), QStringList{QStringLiteral("旧的")});
        QVERIFY(!QFileInfo::exists(earlier));
    }

    // A library that does not fit into the home (another disk, full) stays where it is and
    // stays in use; the settings file that did fit names it.
    void libraryThatCannotMoveStaysInUse() {
        const QString earlier = program(QStringLiteral("PicData.pmd"));
        makeLibrary(earlier, QStringLiteral("旅行"));
        desktop::iniWrite(program(QStringLiteral("fotarix.ini")), QStringLiteral("PicDb"),
                          QStringLiteral("picdbname"), earlier);
        SmallDisk disk(m_root->filePath(QStringLiteral("data")), QStringLiteral("64k"));
        if (!disk.mounted()) QSKIP("mounting a tmpfs is not permitted here");

        {
            TFrm_Main w;
            QVERIFY2(!w.terminated(), qPrintable(notices()));
            QCOMPARE(w.PicDbPath(), earlier);
            QVERIFY2(noticed(QStringLiteral("照片库“%1”未能移到“%2”，仍在原处使用。").arg(earlier, m_home)),
                     qPrintable(notices()));
            QCOMPARE(treeCaptions(w.tree()), QStringList{QStringLiteral("旅行")});
        }
        QCOMPARE(app::readLibraryPath(), earlier);
        QVERIFY(!QFileInfo::exists(home(QStringLiteral("PicData.pmd"))));
        QVERIFY(!QFileInfo::exists(home(QStringLiteral("PicData.pmd.moving"))));
        QCOMPARE(albumNames(earlier), QStringList{QStringLiteral("旅行")});
    }

    // Shipped files: beside the executable when they are there, else in ../share/fotarix.
    void shippedFilesOfAnInstalledProgram() {
        const QString bin = m_root->filePath(QStringLiteral("usr/bin/"));
        const QString share = m_root->filePath(QStringLiteral("usr/share/fotarix/"));
        QDir().mkpath(bin);
        ui::paths::setProgramDir(bin);
        QCOMPARE(ui::paths::programDir(), bin);  // nothing installed anywhere: the program's folder
        QVERIFY(writeFile(share + QStringLiteral("Model.dll"), "template"));
        QCOMPARE(ui::paths::programDir(), share);
        QCOMPARE(ui::paths::homeDir(), m_home);
        QVERIFY(writeFile(bin + QStringLiteral("Model.dll"), "template"));
        QCOMPARE(ui::paths::programDir(), bin);
    }

    // Desktops match the windows to the launcher by its desktop entry; the window icon is the
    // application icon, from the theme or, in a build folder, from the sizes rendered there.
    void desktopIdentity() {
        ui::paths::setProgramDir(qEnvironmentVariable("FOTARIX_BUILD_DIR"));
        app::setUpApplication();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.fotarix.Fotarix"));
        const QList<QSize> sizes = QGuiApplication::windowIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(16, 16)));
        QVERIFY(sizes.contains(QSize(256, 256)));
    }

    // "fotarix PATH.pmd": the first argument that is not an option, made absolute.
    void libraryArgument_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{"fotarix"} << QString();
        QTest::newRow("options only") << QStringList{"fotarix", "-style", "--x"} << QString();
        QTest::newRow("absolute") << QStringList{"fotarix", "/a/b/../Mine.pmd"} << "/a/Mine.pmd";
        QTest::newRow("relative") << QStringList{"fotarix", "Mine.pmd"} << QDir::currentPath() + "/Mine.pmd";
        QTest::newRow("file address") << QStringList{"fotarix", "file:///a/%E7%85%A7.pmd"} << "/a/照.pmd";
        QTest::newRow("after an option") << QStringList{"fotarix", "--x", "/a/1.pmd", "/a/2.pmd"} << "/a/1.pmd";
    }
    void libraryArgument() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(app::libraryArgument(arguments), expected);
    }

    // The library named on the command line is opened for this run; the settings file keeps
    // naming its own library.
    void commandLineLibraryOpensForThisRun() {
        const QString mine = m_root->filePath(QStringLiteral("elsewhere/Mine.pmd"));
        makeLibrary(mine, QStringLiteral("旅行"));
        makeLibrary(home(QStringLiteral("PicData.pmd")), QStringLiteral("家庭"));
        app::writeLibraryPath(home(QStringLiteral("PicData.pmd")));
        app::setRunLibrary(mine);
        TFrm_Main w;
        QVERIFY2(!w.terminated(), qPrintable(notices()));
        QCOMPARE(w.PicDbPath(), mine);
        QCOMPARE(treeCaptions(w.tree()), QStringList{QStringLiteral("旅行")});
        QCOMPARE(app::readLibraryPath(), home(QStringLiteral("PicData.pmd")));
    }

    // A file that is not a library ends the start with the opening failure and is left as it
    // was; the settings file is not touched either.
    void commandLineFileThatIsNoLibrary() {
        const QString text = m_root->filePath(QStringLiteral("notes.pmd"));
        const QByteArray bytes = QByteArray("这不是照片库 not a library\n").repeated(2000);
        QVERIFY(writeFile(text, bytes));
        app::setRunLibrary(text);
        {
            TFrm_Main w;
            QVERIFY(w.terminated());
        }
        QVERIFY2(noticed(QStringLiteral("相册数据库打开失败，您无法对照片库进行管理！")), qPrintable(notices()));
        QCOMPARE(bytesOf(text), bytes);
        QVERIFY(!QFileInfo::exists(home(QStringLiteral("fotarix.ini"))));
    }

    // A missing file named on the command line is made from the template, as at a first start,
    // and a same-named library in the home is not taken instead.
    void commandLineFileMissing() {
        makeLibrary(home(QStringLiteral("New.pmd")), QStringLiteral("家庭"));
        const QString wanted = m_root->filePath(QStringLiteral("New.pmd"));
        app::setRunLibrary(wanted);
        TFrm_Main w;
        QVERIFY2(!w.terminated(), qPrintable(notices()));
        QVERIFY(noticed(QStringLiteral("照片库文件") + wanted + QStringLiteral("不存在，系统将新建一个空的照片库！")));
        QCOMPARE(w.PicDbPath(), wanted);
        QCOMPARE(albumNames(wanted), QStringList{QStringLiteral("数码相册")});
    }

    // Opening another library through the menu while a command-line library is open: the
    // settings file names the chosen one and the restart no longer carries the argument.
    void openLibraryAfterCommandLineLibrary() {
        const QString mine = m_root->filePath(QStringLiteral("elsewhere/Mine.pmd"));
        const QString chosen = m_root->filePath(QStringLiteral("elsewhere/Chosen.pmd"));
        makeLibrary(mine, QStringLiteral("旅行"));
        makeLibrary(chosen, QStringLiteral("家庭"));
        app::setRunLibrary(mine);
        int restarts = 0;
        app::setRestartHandler([&](const app::RestartRequest&) { ++restarts; });
        ui::dialogs::setResponder([&](const ui::dialogs::Request&) {
            ui::dialogs::Answer a;
            a.text = chosen;
            return a;
        });
        {
            TFrm_Main w;
            QVERIFY2(!w.terminated(), qPrintable(notices()));
            QAction* open = w.findChild<QAction*>(QStringLiteral("N86"));
            QVERIFY(open);
            open->trigger();
        }
        app::setRestartHandler({});
        QCOMPARE(restarts, 1);
        QCOMPARE(app::readLibraryPath(), chosen);
        QCOMPARE(app::runLibrary(), QString());
    }

    // A restart keeps the library argument, unless another library was opened through the
    // menu: then the settings file's library is the one to open.
    void restartArguments() {
        const QStringList arguments{"--x", "/a/Mine.pmd", "/a/Other.pmd"};
        app::setRunLibrary(QStringLiteral("/a/Mine.pmd"));
        QCOMPARE(app::restartArguments(arguments), arguments);
        app::forgetRunLibrary();
        QCOMPARE(app::runLibrary(), QString());
        QCOMPARE(app::restartArguments(arguments), QStringList({"--x", "/a/Other.pmd"}));
    }
};

QTEST_MAIN(TestHome)
#include "test_home.moc"
