// Every entry of the main window that carries a quick image command (menu, pop-up menus and
// the print tool button) reaches it and acts on the photo in the preview.
#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include "albums/TreeHooks.h"
#include "app/TFrm_Main.h"
#include "photos/PhotoBrowser.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/image/ImageView.h"
#include "support/ProgramFolder.h"
#include "support/TreeNodes.h"
#include "ui/Dialogs.h"
#include "viewer/Wallpaper.h"
#include "viewer/WallpaperStore.h"

namespace {

// Colour painted into the top 12 rows of the test photo, so that after a rotation or flip the test
// can find where that band ended up.
const QRgb kTop = qRgb(220, 30, 30);

// The entry named by an object name, or by its caption inside a pop-up menu ("PopupMenu2/拉伸(L)").
QAction* entry(TFrm_Main& w, const QString& where) {
    // A name without a slash is looked up as an object name among the window's children. With a
    // slash, the text before it names a QMenu and the rest must equal an action caption exactly,
    // mnemonic included. For "PopupMenu2/拉伸(L)" the menu is "PopupMenu2" and the caption is
    // "拉伸(L)".
    const int slash = where.indexOf(u'/');
    if (slash < 0) return w.findChild<QAction*>(where);
    auto* menu = w.findChild<QMenu*>(where.left(slash));
    if (!menu) return nullptr;
    const QString caption = where.mid(slash + 1);
    // Breadth-first walk through the menu and its submenus. The first caption match in that order
    // wins, and nullptr comes back when neither the menu nor the caption is found.
    QList<QMenu*> menus{menu};
    while (!menus.isEmpty()) {
        for (QAction* a : menus.takeFirst()->actions()) {
            if (a->text() == caption) return a;
            if (a->menu()) menus << a->menu();
        }
    }
    return nullptr;
}

// The thresholds are loose because the photo is stored as JPEG, which shifts colour values. The
// band colour (220,30,30) passes and the blue fill (30,60,220) fails.
bool isTop(QRgb c) { return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100; }

}  // namespace

class TestQuickMain final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    // Every dialog request the responder saw, in order.
    QList<ui::dialogs::Request> m_requests;

    // Path where the test expects the main window to create its library; init writes albums and a
    // photo straight into it.
    QString library() const { return m_root->filePath("home/PicData.pmd"); }

private slots:
    // Runs before each data row, so every row starts with a fresh folder, library and desktop
    // settings.
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(testsupport::setUpProgramFolder(m_root->path()));
        // The desktop is a GNOME one on a private keyfile, never the machine's own.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", m_root->filePath("config").toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        m_requests.clear();
        // Records each request and declines it, answering No where No is offered. The print
        // confirmation and the angle prompt are therefore seen but never carried out.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_requests << r;
            ui::dialogs::Answer a;
            if (r.buttons & QMessageBox::No) a.button = QMessageBox::No;
            a.accepted = false;
            return a;
        });
        { TFrm_Main first; }  // creates the library with its root album

        // A direct connection adds the album "旅行" under the root album (id 1) and a parameter row
        // holding 'False' for the domain 每日一帖.
        db::Connection conn;
        conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + library());
        conn.open();
        conn.execute(
            "insert into Album(name,parent_id,remark) values('旅行',1,'');"
            "insert into parameter(parent_id,pvalue,domain_no,meaning) "
            "values(0,'False','每日一帖','')");
        const QString jpeg = m_root->filePath("p.jpg");
        // A 64x48 blue photo whose rows 0 to 11 are in the kTop colour.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(qRgb(30, 60, 220));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 64; ++x) image.setPixel(x, y, kTop);
        QVERIFY(image.save(jpeg, nullptr, 100));
        // "where 1<>1" opens an empty result that still carries the picture table's columns, so
        // append adds one new row without fetching existing ones. album_id 2 is the id the test
        // expects "旅行" to receive.
        db::Query q(&conn);
        q.setSql("select * from picture where 1<>1");
        q.open();
        q.append();
        q.setInteger("album_id", 2);
        q.setText("pic_name", QStringLiteral("海边"));
        q.setText("file_name", jpeg);
        q.loadBlobFromFile("pic_content", jpeg);
        q.post();
        // Values a restore must replace.
        QVERIFY(viewer::writeDesktopValue("Wallpaper", "old.bmp"));
        QVERIFY(viewer::writeDesktopValue("TileWallpaper", "0"));
    }

    // The responder is cleared before the folder holding the library and keyfile is deleted.
    void cleanup() {
        ui::dialogs::setResponder({});
        m_root.reset();
    }

    // Each row names where the command lives and a tag that picks which checks run after it fires.
    void entriesReachTheirCommand_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("tag");
        const std::pair<const char*, int> entries[] = {
            {"N35", 203},
            {"ToolButton16", 203},
            {"PopupMenu2/打印照片", 203},
            {"PopupMenu3/打印照片...", 203},
            {"C1", 204},
            {"T1", 205},
            {"L1", 206},
            {"R1", 207},
            {"PopupMenu2/居中(&C)", 204},
            {"PopupMenu2/平铺(&T)", 205},
            {"PopupMenu2/拉伸(L)", 206},
            {"PopupMenu2/还原(&R)", 207},
            {"N904", 209},
            {"N901", 210},
            {"N1802", 211},
            {"N1801", 212},
            {"PopupMenu2/顺时针旋转90度", 209},
            {"PopupMenu2/逆时针旋转90度", 210},
            {"PopupMenu2/水平翻转180度", 211},
            {"PopupMenu2/垂直翻转180度", 212},
            {"N76", 213},
            {"PopupMenu2/任意角度旋转", 213},
        };
        for (const auto& [where, tag] : entries)
            QTest::newRow(where) << QString::fromUtf8(where) << tag;
    }
    // The photo is selected in the browser and shown in the preview before the entry fires; a
    // width of 64 confirms it loaded unrotated. The requests are then cleared so only the
    // command's own dialogs count.
    void entriesReachTheirCommand() {
        QFETCH(QString, where);
        QFETCH(int, tag);
        TFrm_Main w;
        QVERIFY(!w.terminated());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTreeWidgetItem* album = testsupport::findNode(w.tree(), QStringLiteral("旅行"));
        QVERIFY(album);
        albums::selectTreeNode(w.tree(), album);
        w.browser()->TreeChange(album);
        w.browser()->selectRow(0);
        w.browser()->ListView1Click();
        image::ImageView& preview = *w.browser()->ImageEn1();
        QCOMPARE(preview.imageWidth(), 64);
        m_requests.clear();

        // Tool buttons are tried first, because "ToolButton16" is a QToolButton rather than a
        // QAction.
        if (auto* button = w.findChild<QToolButton*>(where)) {
            button->click();
        } else {
            QAction* action = entry(w, where);
            QVERIFY2(action, qPrintable(where));
            action->trigger();
        }

        const QImage shown = preview.image();
        switch (tag) {
            case 203:
                // Exactly one dialog is expected, asking whether to print; the responder answered
                // No.
                QCOMPARE(m_requests.size(), 1);
                QCOMPARE(m_requests.first().text, QStringLiteral("您真的要打印当前照片吗？"));
                break;
            case 204:
            case 205:
            case 206:
                QCOMPARE(viewer::readDesktopValue("Wallpaper"), viewer::wallpaperBitmapPath());
                // TileWallpaper follows the tag: 204 gives "0", 205 gives "1", 206 gives "2". The
                // written bitmap keeps the photo's 64x48 size.
                QCOMPARE(viewer::readDesktopValue("TileWallpaper"), QString::number(tag - 204));
                QCOMPARE(QImage(viewer::wallpaperBitmapPath()).size(), QSize(64, 48));
                break;
            case 207:
                QCOMPARE(viewer::readDesktopValue("Wallpaper"), QString());
                QCOMPARE(viewer::readDesktopValue("TileWallpaper"), QStringLiteral("2"));
                break;
            case 209:
                // Rotating 64x48 gives 48x64. Clockwise moves the 12-row band to columns 36–47, so
                // x=44 lies inside it; counter-clockwise moves it to columns 0–11, where x=3 lies.
                QCOMPARE(shown.size(), QSize(48, 64));
                QVERIFY(isTop(shown.pixel(44, 32)));
                break;
            case 210:
                QCOMPARE(shown.size(), QSize(48, 64));
                QVERIFY(isTop(shown.pixel(3, 32)));
                break;
            case 211:
            case 212:
                QCOMPARE(shown.size(), QSize(64, 48));
                // For both flips the test expects the band at rows 36–47, checked at y=44.
                QVERIFY(isTop(shown.pixel(32, 44)));
                break;
            case 213:
                // The angle prompt appears once and is declined, so the image is left unchanged.
                QCOMPARE(m_requests.size(), 1);
                QCOMPARE(m_requests.first().title, QStringLiteral("请输入要旋转的角度"));
                break;
        }
        // Every other command must finish without opening any dialog.
        if (tag != 203 && tag != 213) QVERIFY(m_requests.isEmpty());
    }
};

QTEST_MAIN(TestQuickMain)
#include "test_quick_main.moc"
