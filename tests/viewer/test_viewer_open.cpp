// The viewer opened from each of the main window's edit entries: the list's double click, the
// "查看编辑" and "照片处理" tool buttons, the "照片处理" menu entry and the list's "编辑照片".

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QAbstractItemView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include "albums/TreeHooks.h"
#include "app/TFrm_Main.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoListView.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "support/ModalDialogs.h"
#include "support/ProgramFolder.h"
#include "support/TreeNodes.h"
#include "ui/Dialogs.h"
#include "viewer/TFrm_View.h"

using Entry = std::function<void(TFrm_Main&)>;
// Checks that every edit entry of the main window opens the viewer on the selected photo. Each
// test row sets up a temporary program folder and a library with the album "旅行" holding two
// photos. It then opens the main window, selects the second photo and fires one entry, held as an
// Entry callable. The modal viewer's title and the main window's visibility are checked while the
// viewer is open and after it closes.
Q_DECLARE_METATYPE(Entry)

class TestViewerOpen final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    // Only valid while m_root exists; init creates it and cleanup resets it.
    QString library() const { return m_root->filePath("home/PicData.pmd"); }

private slots:
    // Runs before each data row, so every entry starts from a fresh folder and library; the
    // responder answers every dialog request with a default Answer so none blocks.
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(testsupport::setUpProgramFolder(m_root->path()));
        ui::dialogs::setResponder([](const ui::dialogs::Request&) { return ui::dialogs::Answer{}; });
        { TFrm_Main first; }   // creates the library with its root album

        db::Connection conn;
        conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + library());
        conn.open();
        conn.execute("insert into Album(name,parent_id,remark) values('旅行',1,'');"
                     "insert into parameter(parent_id,pvalue,domain_no,meaning) values(0,'False','每日一帖','')");
        const QString jpeg = m_root->filePath("p.jpg");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(jpeg));
        db::Query q(&conn);
        // The condition matches no row, so the query opens empty but with the picture table's
        // columns, ready for append.
        q.setSql("select * from picture where 1<>1");
        q.open();
        // Both photos share one JPEG file; the checks below expect the list's row 1 to be 山顶.
        for (const char* name : {"海边", "山顶"}) {
            q.append();
            // Expected to be the id of the album inserted above, after the root album.
            q.setInteger("album_id", 2);
            q.setText("pic_name", QString::fromUtf8(name));
            q.setText("file_name", jpeg);
            q.loadBlobFromFile("pic_content", jpeg);
            q.post();
        }
    }

    // Clears the responder before the temporary tree is deleted, so later tests get no leftover
    // answers.
    void cleanup() {
        ui::dialogs::setResponder({});
        m_root.reset();
    }

    void opensFromEveryEntry_data() {
        QTest::addColumn<Entry>("entry");
        QTest::newRow("double click") << Entry([](TFrm_Main& w) {
            auto* view = w.browser()->ListView1()->currentView();
            // Targets row 1, the same row the test selects before running the entry.
            const QRect cell = view->visualRect(view->model()->index(1, 0));
            QVERIFY(cell.isValid());
            // What a person's double click delivers: press, release, double click, release.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
        });
        QTest::newRow("查看编辑") << Entry([](TFrm_Main& w) { w.findChild<QToolButton*>("tbEdit")->click(); });
        QTest::newRow("照片处理 button") << Entry([](TFrm_Main& w) {
            w.findChild<QToolButton*>("ToolButton24")->click();
        });
        QTest::newRow("照片处理 menu") << Entry([](TFrm_Main& w) { w.findChild<QAction*>("N79")->trigger(); });
        QTest::newRow("编辑照片 pop-up") << Entry([](TFrm_Main& w) {
            // Triggers only the pop-up actions whose text is 编辑照片.
            for (QAction* a : w.findChild<QMenu*>("PopupMenu2")->actions())
                if (a->text() == QStringLiteral("编辑照片")) a->trigger();
        });
    }

    void opensFromEveryEntry() {
        QFETCH(Entry, entry);
        TFrm_Main w;
        QVERIFY(!w.terminated());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTreeWidgetItem* album = testsupport::findNode(w.tree(), QStringLiteral("旅行"));
        QVERIFY(album);
        albums::selectTreeNode(w.tree(), album);
        // Loads the album's photos into the browser, giving the two rows checked next.
        w.browser()->TreeChange(album);
        QCOMPARE(w.browser()->rowCount(), 2);
        w.browser()->selectRow(1);
        w.browser()->ListView1Click();
        QString title;
        bool mainHidden = false;
        // Registered before the entry runs because the modal viewer would block it; the handler
        // records the title and the main window's state, then closes the viewer.
        testsupport::whenModal<viewer::TFrm_View>([&](viewer::TFrm_View* v) {
            title = v->windowTitle();
            mainHidden = w.isHidden();
            v->close();
        });
        entry(w);
        QCOMPARE(title, QStringLiteral("照片查看编辑 - [旅行] 山顶"));
        QVERIFY(mainHidden);
        // After the viewer closes, the main window is shown again.
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestViewerOpen)
#include "test_viewer_open.moc"
