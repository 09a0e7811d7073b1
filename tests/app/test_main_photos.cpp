// The main window with photos in its library: locating a found photo, the recycle bin's refresh
// of the list, and a photo dragged from the real list onto another album.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "albums/AlbumCommands.h"
#include "albums/TreeHooks.h"
#include "app/TFrm_Main.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoListModel.h"
#include "photos/PhotoListView.h"
#include "photos/PhotoSearchModel.h"
#include "photos/TFrm_Search.h"
#include "photos/ThumbnailView.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "support/ModalDialogs.h"
#include "support/ProgramFolder.h"
#include "support/TreeNodes.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"

class TestMainPhotos final : public QObject {
    Q_OBJECT

    QTemporaryDir* m_root = nullptr;
    // Valid only between init and cleanup, because m_root is null outside that span and each test
    // gets a new temporary folder.
    QString library() const { return m_root->filePath("home/PicData.pmd"); }

    // Opens a new read-write connection for every call and returns the first column of the first
    // row as text. If no row comes back it returns an empty QString, so tests compare ids and
    // counts as strings.
    QString sql1(const QString& sql) {
        db::Connection conn;
        conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + library());
        conn.open();
        db::Query q(&conn);
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QString() : q.asText(q.columnNames().value(0));
    }

    // Finds an album in the window's tree by its caption through testsupport::findNode.
    QTreeWidgetItem* node(TFrm_Main& w, const QString& caption) {
        return testsupport::findNode(w.tree(), caption);
    }

private slots:
    // The order matters here. The program folder must exist first. The responder is installed
    // next, so any message box raised while the first window builds the library is answered Ok
    // without blocking. Rows are inserted only after that scoped window has created the library
    // and its root album.
    void init() {
        m_root = new QTemporaryDir;
        QVERIFY(testsupport::setUpProgramFolder(m_root->path()));
        ui::dialogs::setResponder([](const ui::dialogs::Request&) {
            ui::dialogs::Answer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        { TFrm_Main first; }  // creates the library with its root album

        // Two albums below the root and three photos.
        db::Connection conn;
        conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + library());
        conn.open();
        // Both albums take parent_id 1, the root album. The photo rows below use album 2 for "旅行",
        // which is where the tests later find two photos. The parameter row stores 'False' for
        // "每日一帖" before any test window opens.
        conn.execute("insert into Album(name,parent_id,remark) values('旅行',1,'');"
                     "insert into Album(name,parent_id,remark) values('家庭',1,'');"
                     "insert into parameter(parent_id,pvalue,domain_no,meaning) values(0,'False','每日一帖','')");
        // This one solid 64x48 image, saved as p.jpg, is both the file name and the blob content
        // of all three photos.
        QImage image(64, 48, QImage::Format_RGB32);
        const QString jpeg = m_root->filePath("p.jpg");
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(jpeg));
        db::Query q(&conn);
        // The condition "1<>1" opens an empty result that still has the picture table's columns,
        // so append, set and post can insert rows through it.
        q.setSql("select * from picture where 1<>1");
        q.open();
        // "旧照.jpg" gets album_id 0. That is where the recycle-bin test finds it and restores it
        // from.
        const struct { int album; const char* name; } photos[] = {{2, "海边.jpg"}, {2, "山顶.jpg"}, {0, "旧照.jpg"}};
        for (const auto& p : photos) {
            q.append();
            q.setInteger("album_id", p.album);
            q.setText("pic_name", QString::fromUtf8(p.name));
            q.setText("file_name", jpeg);
            q.loadBlobFromFile("pic_content", jpeg);
            q.post();
        }
    }
    // The responder is cleared before the temporary folder is deleted, and the library goes with
    // the folder, so no state carries into the next test.
    void cleanup() {
        ui::dialogs::setResponder({});
        delete m_root;
        m_root = nullptr;
    }

    // Action N107 opens the search dialog modally, so trigger() does not return until it closes.
    // The dialog is therefore driven from a zero-delay timer that runs inside that modal loop.
    void searchLocatesAlbumAndPhoto() {
        TFrm_Main w;
        QVERIFY(!w.terminated());
        QTimer::singleShot(0, this, [] {
            auto* search = qobject_cast<photos::TFrm_Search*>(QApplication::activeModalWidget());
            QVERIFY(search);
            search->EdtValue->insert("山顶");  // as typed through an input method
            // Of the three photos, only "山顶.jpg" matches the typed text.
            QCOMPARE(search->model()->rowCount(), 1);
            search->DBGridEh1->selectRow(0);
            // Locate moves the main window's selection to the photo's album and row. Closing the
            // dialog ends the modal loop so trigger() returns.
            search->BtnLocate->click();
            search->close();
        });
        w.findChild<QAction*>("N107")->trigger();
        QCOMPARE(albums::selectedNode(w.tree())->text(0), QString("旅行"));
        const int row = w.browser()->selectedRow();
        QVERIFY(row >= 0);
        QCOMPARE(w.browser()->ListView1()->caption(row), QString("山顶.jpg"));
        // Selecting the located photo must also write the temporary file the preview shows.
        QVERIFY(QFile::exists(w.browser()->rowTempFile(row)));  // shown in the preview
    }

    // This checks that restoring from the recycle bin refreshes the list of the album already on
    // show, and not only the database.
    void recycleBinRefreshesTheList() {
        TFrm_Main w;
        QTreeWidgetItem* family = node(w, "家庭");
        albums::selectTreeNode(w.tree(), family);
        // TreeChange is called explicitly after the selection to load the album's list. "家庭"
        // starts with no photos.
        w.browser()->TreeChange(family);
        QCOMPARE(w.browser()->rowCount(), 0);
        // Restoring the bin's photo into "家庭" through the real picker.
        testsupport::whenModal("photos::TFrm_RecycleBin", [](QWidget* bin) {
            testsupport::answerAlbumPicker("家庭");
            auto* list = bin->findChild<QAbstractItemView*>("ListView1");
            list->setCurrentIndex(list->model()->index(0, 0));
            bin->findChild<QPushButton*>("BtnResume")->click();
            bin->close();
        });
        // N122 opens the bin. After it closes, the list shows one row without the album being
        // selected again.
        w.findChild<QAction*>("N122")->trigger();
        QCOMPARE(w.browser()->rowCount(), 1);
        QCOMPARE(sql1("select album_id from picture where pic_name='旧照.jpg'"), sql1("select id from Album where name='家庭'"));
    }

    // The responder is replaced so the open-files request returns the same file twice. Two photos
    // are added, both with the same content.
    void addPhotosFromTheMenu() {
        TFrm_Main w;
        QTreeWidgetItem* family = node(w, "家庭");
        albums::selectTreeNode(w.tree(), family);
        w.browser()->TreeChange(family);
        const QString source = m_root->filePath("p.jpg");
        ui::dialogs::setResponder([source](const ui::dialogs::Request& r) {
            ui::dialogs::Answer a;
            a.button = QMessageBox::Ok;
            if (r.kind == ui::dialogs::Kind::OpenFiles) a.files = {source, source};
            return a;
        });
        w.findChild<QAction*>("N80")->trigger();
        QCOMPARE(w.browser()->rowCount(), 2);
        const QString album = sql1("select id from Album where name='家庭'");
        QCOMPARE(sql1("select count(id) from picture where album_id=" + album), QString("2"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file bytes go into the query as a hex blob literal x'...'. Both photos are counted
        // only if the stored content equals the file byte for byte.
        QCOMPARE(sql1("select count(id) from picture where album_id=" + album + " and pic_content=x'" +
                      QString::fromLatin1(bytes.toHex()) + "'"),
                 QString("2"));
    }

    // The drag data comes from the list model's own mimeData, so the drop uses the exact format
    // the list produces. The window must be shown and exposed, because visualItemRect needs a
    // laid-out tree.
    void photoDraggedFromTheListMovesToTheAlbum() {
        TFrm_Main w;
        QTreeWidgetItem* travel = node(w, "旅行");
        albums::selectTreeNode(w.tree(), travel);
        w.browser()->TreeChange(travel);
        QCOMPARE(w.browser()->rowCount(), 2);
        // The drag data the real list produces for its first row.
        auto* view = w.browser()->ListView1();
        QMimeData* mime = view->model()->mimeData({view->model()->index(0, 0)});
        QVERIFY(mime->hasFormat(albums::kPhotoIdMimeType));
        // The dragged photo's id travels as UTF-8 text under kPhotoIdMimeType. It is kept so the
        // row can be checked after the move.
        const QString movedId = QString::fromUtf8(mime->data(albums::kPhotoIdMimeType));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* viewport = w.tree()->viewport();
        const QPoint target = w.tree()->visualItemRect(node(w, "家庭")).center();
        // The drag-enter event is sent before the drop so the tree's viewport can accept the drag.
        // Both events aim at the centre of the "家庭" item.
        QDragEnterEvent enter(target, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(target, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        // QTRY_COMPARE retries while processing events, so it also passes if the move finishes a
        // few event-loop turns after the drop.
        QTRY_COMPARE(sql1("select album_id from picture where id=" + movedId),
                     sql1("select id from Album where name='家庭'"));
        QTRY_COMPARE(w.browser()->rowCount(), 1);  // the moved photo left the list
        // QAbstractItemModel::mimeData hands its result to the caller, so the test deletes it once
        // both events have used it.
        delete mime;
    }

    // Thumbnail mode hides the photo-management submenu and the photo tool button, nothing
    // else; the commands that take the hidden list's row refuse instead of acting on a photo
    // other than the framed thumbnail.
    void thumbnailModeHidesPhotoManagementOnly() {
        TFrm_Main w;
        QTreeWidgetItem* travel = node(w, "旅行");
        albums::selectTreeNode(w.tree(), travel);
        w.browser()->TreeChange(travel);
        // After an album loads, its first row is selected. The thumbnail check below relies on
        // that.
        QCOMPARE(w.browser()->selectedRow(), 0);
        auto* photoMenu = w.findChild<QMenu*>("N5");
        QVERIFY(photoMenu);
        QCOMPARE(photoMenu->title(), QString("照片管理"));
        // This confirms that N131, one of the commands tried later, is the third entry of the
        // photo-management menu.
        QCOMPARE(photoMenu->actions().value(2)->objectName(), QString("N131"));

        // N99 switches to thumbnail mode, which the window reports as DisplayMode "2".
        w.findChild<QAction*>("N99")->trigger();
        QCOMPARE(w.DisplayMode(), QString("2"));
        QVERIFY(!photoMenu->menuAction()->isVisible());
        QVERIFY(!w.findChild<QAction*>("tbPrictureAction")->isVisible());
        // Every action listed here must stay visible in thumbnail mode. The message names the
        // first one that is hidden.
        for (const char* shown : {"N38", "N35", "N36", "N75", "N62", "N79", "N72", "N122"})
            QVERIFY2(w.findChild<QAction*>(shown)->isVisible(), shown);
        const QMenu* edit = w.findChild<QMenu*>("N3");
        QCOMPARE(edit->title(), QString("操作(&E)"));
        QVERIFY(edit->menuAction()->isVisible());

        // The second thumbnail framed; the hidden list still has its first row selected.
        auto* thumbs = w.browser()->ImageEnMView1();
        QCOMPARE(thumbs->count(), 2);
        // The second thumbnail is framed while the hidden list keeps row 0. A command that used
        // the list's row would act on the other photo.
        thumbs->setCurrentIndex(thumbs->model()->index(1, 0));
        QList<ui::dialogs::Request> asked;
        // Each request is recorded and answered Yes, so any confirmation would let a command go
        // ahead. The test expects no requests at all.
        ui::dialogs::setResponder([&asked](const ui::dialogs::Request& r) {
            asked << r;
            ui::dialogs::Answer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        // The watchdog collects the modal windows opened until stop(). opened() must be empty
        // afterwards.
        testsupport::ModalWatchdog watchdog;
        ui::clearNoticeHistory();
        // Each of the three commands must show the same notice instead of acting. That makes
        // exactly three notice records.
        for (const char* command : {"N131", "N81", "N62"}) w.findChild<QAction*>(command)->trigger();
        watchdog.stop();
        QVERIFY2(asked.isEmpty(), qPrintable(asked.value(0).text));
        QCOMPARE(watchdog.opened(), QStringList());
        // Both photos are still in "旅行", so none of the commands deleted or moved one.
        QCOMPARE(sql1("select count(id) from picture where album_id=" +
                      sql1("select id from Album where name='旅行'")),
                 QString("2"));
        QCOMPARE(ui::noticeHistory().size(), 3);
        for (const ui::NoticeRecord& n : ui::noticeHistory())
            QCOMPARE(n.text, QString("在缩略图模式下不能对照片进行操作！"));

        // N97 leaves thumbnail mode, and the hidden menu and tool button come back.
        w.findChild<QAction*>("N97")->trigger();
        QVERIFY(photoMenu->menuAction()->isVisible());
        QVERIFY(w.findChild<QAction*>("tbPrictureAction")->isVisible());
    }
};

QTEST_MAIN(TestMainPhotos)
#include "test_main_photos.moc"
