// The viewer's editing-dialog commands on a real library: each dialog works on the photo's
// temporary file; on OK the viewer shows the rewritten file at the zoom it had, without a
// transition, and enables saving; on cancel nothing changes.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/PhotoBrowser.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageView.h"
#include "store/PhotoLibrary.h"
#include "support/AlbumTree.h"
#include "support/ModalDialogs.h"
#include "support/TestLibrary.h"
#include "support/TestPictures.h"
#include "ui/Dialogs.h"
#include "viewer/TFrm_View.h"
#include "viewer/ViewerContext.h"
#include "viewer/edit/ClipCanvas.h"
#include "viewer/edit/TFrm_PicClip.h"
#include "viewer/edit/TFrm_PicColor.h"
#include "viewer/edit/TFrm_PicFrame.h"
#include "viewer/edit/TFrm_Rotate.h"
#include "viewer/text/TFrm_AddText.h"
#include "viewer/text/TextLayer.h"

namespace {

const QRgb kRed = testsupport::kOrientedTop;
const QRgb kBlue = testsupport::kOrientedBody;

// 300 x 200, the top quarter red: where the red is tells how it was turned.
QImage orientedPhoto() { return testsupport::orientedPhoto(300, 200); }

// Compares red, green and blue separately and ignores alpha: two colours match when each channel
// differs by at most 12. For example, qRgb(250,5,5) is near qRgb(255,0,0) because every difference
// is 5.
bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
           std::abs(qBlue(a) - qBlue(b)) <= 12;
}

}  // namespace

// Each test gets a fresh temporary directory, library, window, album tree and browser, built in
// init() and torn down in cleanup().
class TestEditCommands final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The browser and tree maker keep raw pointers into this library. For that reason, cleanup()
    // resets them before it resets the library.
    std::unique_ptr<store::PhotoLibrary> m_lib;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TTreeMaker> m_maker;
    std::unique_ptr<photos::PhotoBrowser> m_browser;
    // The tree is owned by m_window as its Qt parent, so it is destroyed when m_window is reset,
    // not through this pointer.
    QTreeWidget* m_tree = nullptr;
    // The responder installed in init() appends every dialog request raised during a test here.
    // Tests that expect silence check that the list is empty.
    QList<ui::dialogs::Request> m_messages;

    // A library with the album "旅行" holding one PNG photo, shown in a main-window stand-in.
    void makeLibrary() {
        const QString libPath = m_dir->filePath(QStringLiteral("lib.pmd"));
        QVERIFY(testsupport::makeEmptyLibrary(libPath));
        m_lib = std::make_unique<store::PhotoLibrary>();
        // The connection string is the read-write prefix with the library file path appended
        // directly to it.
        m_lib->AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + libPath);
        m_lib->AdoConn().open();
        // Album 1 is a root album (parent 0) and album 2, "旅行", sits beneath it. Only album 2
        // receives the photo.
        m_lib->ExecuteSql(QStringLiteral(
            "insert into Album(id,name,parent_id,remark) values(1,'数码相册',0,'');"
            "insert into Album(id,name,parent_id,remark) values(2,'旅行',1,'')"));
        const QString source = m_dir->filePath(QStringLiteral("source.png"));
        QVERIFY(image::saveImage(orientedPhoto(), source).ok());
        db::Query add(&m_lib->AdoConn());
        // The condition 1<>1 never holds, so the query opens an empty result set that still has
        // the picture table's columns, ready for append().
        add.setSql(QStringLiteral("select * from picture where 1<>1"));
        add.open();
        add.append();
        add.setInteger(QStringLiteral("album_id"), 2);
        add.setText(QStringLiteral("pic_name"), QStringLiteral("海边"));
        // file_name is stored as text only; this test never creates a file at that path.
        add.setText(QStringLiteral("file_name"), QStringLiteral("D:\\照片\\a.png"));
        add.setText(QStringLiteral("remark"), QString());
        add.setText(QStringLiteral("create_date"), QStringLiteral("2008-05-01 10:00:00"));
        add.setText(QStringLiteral("modify_date"), QStringLiteral("2008-06-02 11:30:00"));
        // The PNG written just above is loaded into the pic_content column as the photo's bytes.
        add.loadBlobFromFile(QStringLiteral("pic_content"), source);
        add.post();
        // The albums are reloaded after the inserts, so the tree built below is read from the new
        // rows.
        m_lib->ReloadAlbums();

        m_window = std::make_unique<QWidget>();
        m_tree = new QTreeWidget(m_window.get());
        auto* listHost = new QWidget(m_window.get());
        auto* previewHost = new QWidget(m_window.get());
        auto* infoHost = new QWidget(m_window.get());
        auto* status = new QStatusBar(m_window.get());
        previewHost->resize(300, 200);
        m_maker = std::make_unique<TTreeMaker>(m_window.get());
        testsupport::bindAlbumTree(*m_maker, m_tree, &m_lib->ADOQuery1());
        // The tree is built from parent id "0", the parent_id given to the root album above.
        m_maker->BuildTree(QStringLiteral("0"));
        m_browser = std::make_unique<photos::PhotoBrowser>(photos::PhotoBrowser::Context{
            m_lib.get(), m_maker.get(), m_tree, listHost, previewHost, infoHost, status});
        m_window->show();
        // A recursive search is needed because "旅行" is a child node, not a top-level item.
        const auto found = m_tree->findItems(QStringLiteral("旅行"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        albums::selectTreeNode(m_tree, found.first());
        // Selecting the node does not load it by itself. TreeChange fills the browser with the
        // album's photos, and selectRow(0) picks the only one. openViewer relies on that
        // selection.
        m_browser->TreeChange(found.first());
        m_browser->selectRow(0);
    }

    // The viewer opens whichever photo is selected in the browser, so makeLibrary must already
    // have selected row 0.
    std::unique_ptr<viewer::TFrm_View> openViewer() {
        auto view = std::make_unique<viewer::TFrm_View>(
            viewer::ViewerContext{m_lib.get(), m_browser.get(), m_tree, m_window.get(), {}});
        view->resize(800, 600);
        view->openSelectedPhoto();
        view->show();
        return view;
    }

    static bool saveEnabled(viewer::TFrm_View& v) {
        // The button is looked up by object name and dereferenced without a check, so a button
        // with another name crashes the test.
        return v.findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled();
    }

private slots:
    void initTestCase() { image::installCodecs(); }

    void init() {
        // Each test gets a fresh directory. TMPDIR points at its tmp subfolder, so the temporary
        // files the viewer creates are placed inside it and deleted along with it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("tmp"))));
        qputenv("TMPDIR", m_dir->filePath(QStringLiteral("tmp")).toUtf8());
        qputenv("FOTARIX_HOME", m_dir->filePath(QStringLiteral("home")).toUtf8());
        m_messages.clear();
        // Every dialog request is recorded and answered with a default-constructed Answer, so no
        // message box waits for a click.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_messages << r;
            return ui::dialogs::Answer{};
        });
        makeLibrary();
    }

    // Objects are reset in reverse order of dependency: browser, maker, window (with its child
    // widgets), library, and the directory last.
    void cleanup() {
        ui::dialogs::setResponder({});
        m_browser.reset();
        m_maker.reset();
        m_window.reset();
        m_lib.reset();
        m_dir.reset();
    }

    void acceptedDialogReloadsTheFileKeepingTheZoom() {
        auto v = openViewer();
        image::ImageView* area = v->ImageEn1();
        // The zoom is set before the edit so the test can check afterwards that reloading the
        // rewritten file kept it at 37.
        QVERIFY(area->setZoom(37));
        // If the stored effect is still the same after the edit, no new transition was started by
        // the reload.
        const int effect = v->lastTransitionEffect();
        // The handler is registered before run(), because run() blocks inside the dialog's modal
        // loop until the handler clicks OK.
        testsupport::whenModal<TFrm_Rotate>([](TFrm_Rotate* d) {
            d->Edit1->setText(QStringLiteral("90"));
            d->BtnOK->click();
        });
        v->run(QStringLiteral("ActRotate"));
        // Turning 300 x 200 by 90 degrees swaps the sides to 200 x 300.
        QCOMPARE(area->imageWidth(), 200);
        QCOMPARE(area->imageHeight(), 300);
        // After an anticlockwise turn, the red top quarter lies along the left edge, so column 10
        // at mid-height must be red.
        QVERIFY(near(area->image().pixel(10, 150), kRed));   // turned anticlockwise
        QCOMPARE(area->zoom(), 37.0);
        QVERIFY(!v->transitionRunning());
        QCOMPARE(v->lastTransitionEffect(), effect);
        QVERIFY(saveEnabled(*v));
        // An edit made through a dialog adds no undo step.
        QVERIFY(!v->canUndo());
        QVERIFY(m_messages.isEmpty());
    }

    void frameOkWithoutAFrameMarksThePhotoModified() {
        auto v = openViewer();
        // Both images are converted to RGB32, so only the pixels are compared and not the storage
        // format of the reloaded image.
        const QImage before = v->ImageEn1()->image().convertToFormat(QImage::Format_RGB32);
        testsupport::whenModal<TFrm_PicFrame>([](TFrm_PicFrame* d) { d->BtnOK->click(); });
        v->run(QStringLiteral("ActPicFrame"));
        QVERIFY(saveEnabled(*v));
        // Saving is enabled even though no pixel changed.
        QCOMPARE(v->ImageEn1()->image().convertToFormat(QImage::Format_RGB32), before);
    }

    void cancelledDialogChangesNothing() {
        auto v = openViewer();
        const QImage before = v->ImageEn1()->image();
        testsupport::whenModal<TFrm_PicColor>([](TFrm_PicColor* d) {
            // The checkbox is toggled before cancelling, so a change left over from the dialog's
            // own controls would also fail the test.
            d->CheckBox1->click();
            d->BtnCancel->click();
        });
        v->run(QStringLiteral("N27Click"));
        QCOMPARE(v->ImageEn1()->image(), before);
        QVERIFY(!saveEnabled(*v));
    }

    // A quick edit shown but not in the temporary file yet is what the dialog starts from.
    void dialogStartsFromTheEditsShown() {
        auto v = openViewer();
        // The red quarter, rows 0 to 49, moves to rows 150 to 199. Point (150,190) therefore turns
        // red.
        v->run(QStringLiteral("N76Click"));   // mirrored top-bottom: the red at the bottom
        QVERIFY(near(v->ImageEn1()->image().pixel(150, 190), kRed));
        QImage seen;
        testsupport::whenModal<TFrm_Rotate>([&seen](TFrm_Rotate* d) {
            // The image is captured inside the dialog before OK, so it shows what the dialog
            // loaded from the temporary file.
            seen = d->ImageEnView1->image();
            d->BtnOK->click();
        });
        v->run(QStringLiteral("ActRotate"));
        QVERIFY(!seen.isNull());
        QVERIFY(near(seen.pixel(150, 190), kRed));
        // After OK and the reload, the red is still at the bottom, so the mirroring was kept in
        // the rewritten file.
        QVERIFY(near(v->ImageEn1()->image().pixel(150, 190), kRed));
        QVERIFY(saveEnabled(*v));
    }

    void cropEntryIsShownAndAppliesThePiece() {
        auto v = openViewer();
        QAction* entry = v->findChild<QAction*>(QStringLiteral("N30"));
        QVERIFY(entry);
        QVERIFY(entry->isVisible());
        testsupport::whenModal<TFrm_PicClip>([](TFrm_PicClip* d) {
            // In rectangle mode, dragging from scene (100,20) to (200,80) marks a 100 x 60 piece.
            // ActApply then applies that piece.
            d->ActRectClip->trigger();
            auto* canvas = d->ImageEnVect1;
            QWidget* port = canvas->viewport();
            QTest::mousePress(port, Qt::LeftButton, {}, canvas->mapFromScene(QPointF(100, 20)));
            QTest::mouseMove(port, canvas->mapFromScene(QPointF(200, 80)));
            QTest::mouseRelease(port, Qt::LeftButton, {}, canvas->mapFromScene(QPointF(200, 80)));
            d->ActApply->trigger();
        });
        v->run(QStringLiteral("ActResize"));
        image::ImageView* area = v->ImageEn1();
        // A 2-pixel tolerance allows for the rectangle's edges landing one pixel off after mapping
        // scene points to the viewport.
        QVERIFY(std::abs(area->imageWidth() - 100) <= 2 && std::abs(area->imageHeight() - 60) <= 2);
        // The piece covers rows 20 to 80 of the photo. Red ends at row 49, so the piece's top rows
        // are red and its bottom rows are blue.
        QVERIFY(near(area->image().pixel(5, 5), kRed));
        QVERIFY(near(area->image().pixel(5, area->imageHeight() - 5), kBlue));
        QVERIFY(saveEnabled(*v));
    }

    // The text dialog accepts by applying, not by its modal result: closed without applying,
    // the file keeps its bytes and the viewer neither reloads nor enables saving.
    void textClosedWithoutApplyingChangesNothing() {
        auto v = openViewer();
        const QImage before = v->ImageEn1()->image();
        QByteArray fileBefore, fileAfter;
        QString file;
        testsupport::whenModal<TFrm_AddText>([&](TFrm_AddText* d) {
            // PhotoFile is the temporary file the dialog works on. Its bytes are read before any
            // box is added, to compare afterwards.
            file = d->PhotoFile;
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) fileBefore = f.readAll();
            d->ImageEnVect1->addBox(QRectF(20, 60, 260, 80), QStringLiteral("WWW"));
            // The dialog is closed without ToolButton7 ever being clicked.
            d->tbClose->click();
        });
        v->run(QStringLiteral("ActAddText"));
        QVERIFY(!file.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), fileBefore);
        QCOMPARE(v->ImageEn1()->image(), before);
        QVERIFY(!saveEnabled(*v));
    }

    void appliedTextIsReloadedKeepingTheZoom() {
        auto v = openViewer();
        image::ImageView* area = v->ImageEn1();
        QVERIFY(area->setZoom(37));
        const int effect = v->lastTransitionEffect();
        testsupport::whenModal<TFrm_AddText>([](TFrm_AddText* d) {
            d->ImageEnVect1->addBox(QRectF(20, 60, 260, 80), QStringLiteral("WWW"));
            // ToolButton7 applies the boxes to the file. Closing afterwards still counts as an
            // accepted edit.
            d->ToolButton7->click();
            d->tbClose->click();   // closing after applying still counts as accepted
        });
        v->run(QStringLiteral("ActAddText"));
        int black = 0;
        const QImage shown = area->image();
        // Counts pixels darker than grey 40 inside the box (20,60) to (279,139). More than 100
        // such pixels means the text was burned into the photo.
        for (int y = 60; y < 140; ++y)
            for (int x = 20; x < 280; ++x) black += qGray(shown.pixel(x, y)) < 40;
        QVERIFY(black > 100);
        // Pixel (5,5) lies outside the text box, so it keeps the photo's red.
        QVERIFY(near(shown.pixel(5, 5), kRed));
        QCOMPARE(area->zoom(), 37.0);
        QVERIFY(!v->transitionRunning());
        QCOMPARE(v->lastTransitionEffect(), effect);
        QVERIFY(saveEnabled(*v));
        QVERIFY(m_messages.isEmpty());
    }
};

QTEST_MAIN(TestEditCommands)
#include "test_edit_commands.moc"
