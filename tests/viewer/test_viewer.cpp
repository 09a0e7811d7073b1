// The viewer window on real library files, offscreen: opening and its notices, caption and
// status panels for each colour depth, navigation, zoom, full screen and Esc, quick edits on
// pixels with the one undo step, saving into the photo's row, and damaged or vanished input.

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <sys/mount.h>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoListView.h"
#include "photos/TFrm_PicProp.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/image/Codecs.h"
#include "platform/image/ImageView.h"
#include "store/PhotoLibrary.h"
#include "support/AlbumTree.h"
#include "support/ModalDialogs.h"
#include "support/TestFiles.h"
#include "support/TestLibrary.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/HelpWindow.h"
#include "ui/Notice.h"
#include "ui/TFrm_About.h"
#include "ui/TMsgForm.h"
#include "ui/Utils.h"
#include "viewer/DecodeAhead.h"
#include "viewer/SlideShow.h"
#include "viewer/TFrm_Resize.h"
#include "viewer/TFrm_View.h"
#include "viewer/ViewerContext.h"
#include "viewer/ViewerOpening.h"

namespace {

using testsupport::fileBytes;

// Exact colours that later checks compare pixel by pixel after turns, mirrors and resizes. Those
// checks use the PNG photo at row 1, because the JPEG at row 0 is lossy and would not keep these
// values exactly.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBack = qRgb(200, 200, 255);

// A colour chart whose top rows are red and whose left columns (below them) are green, so that
// every turn and mirror puts the two marks somewhere else.
QImage markedChart(int w, int h) {
    // For a 40 × 30 chart, rows 0-2 are red across all 40 columns, columns 0-2 of rows 3-29 are
    // green, and everything else is kBack. RGB32 keeps every pixel's value exactly as set.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kBack);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (y < 3) img.setPixel(x, y, kRed);
            else if (x < 3) img.setPixel(x, y, kGreen);
    return img;
}

// A three-entry colour table indexed by (x + y) % 3, so each row cycles red, blue, green shifted
// by one per row. For example, (1, 1) gets index 2. The status panels are expected to read "8Bit"
// and "256色" for it.
QImage palette8(int w, int h) {
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorCount(3);
    img.setColor(0, qRgb(255, 0, 0));
    img.setColor(1, qRgb(0, 0, 255));
    img.setColor(2, qRgb(10, 200, 30));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, uint((x + y) % 3));
    return img;
}

// The byte is written straight into the scan line. x * 7 + y stays below 256 for every size used
// here: 21 × 11 peaks at 20 * 7 + 10 = 150, and 33 × 17 at 32 * 7 + 16 = 240. No value wraps.
QImage grey8(int w, int h) {
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.scanLine(y)[x] = uchar(x * 7 + y);
    return img;
}

// A two-colour checkerboard of 4 × 4 squares. For example, (5, 2) gives (1 + 0) % 2 = 1, white.
QImage mono(int w, int h) {
    QImage img(w, h, QImage::Format_Mono);
    img.setColorCount(2);
    img.setColor(0, qRgb(0, 0, 0));
    img.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, uint((x / 4 + y / 4) % 2));
    return img;
}

// Each 16-bit sample is written through the scan line reinterpreted as quint16. x * 1000 + y peaks
// at 21 * 1000 + 11 = 21011 for 22 × 12, well inside the 16-bit range.
QImage grey16(int w, int h) {
    QImage img(w, h, QImage::Format_Grayscale16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) reinterpret_cast<quint16*>(img.scanLine(y))[x] = quint16(x * 1000 + y);
    return img;
}

// Encodes into memory through a QBuffer over the returned array. On failure only a warning is
// printed, and the caller receives whatever bytes were written, possibly none.
QByteArray encoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, format)) qWarning("cannot encode %s", format);
    return bytes;
}

// Both sides are converted to RGB32 first, so a decoded PNG and an image from the viewer compare
// equal whatever their stored formats. The size test short-circuits before any conversion.
bool sameRgb(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// One row to insert: name goes to pic_name, fileName to file_name, remark to remark, and bytes
// become the pic_content blob.
struct PhotoSpec {
    const char* name;
    const char* fileName;
    const char* remark;
    QByteArray bytes;
};

// A library file with the album "旅行" of photos, the empty album "空相册" and "坏照片" holding
// bytes that are no image; a main-window stand-in with the tree, the photo list and the preview.
class Host final {
public:
    // The libraries, tree, browser and window are built in this order. Album 1 is the root with 2,
    // 3 and 4 as its children. Every photo is posted before ReloadAlbums and BuildTree so that the
    // tree and the browser see them. The tree is built from parent id "0", the root's parent_id.
    explicit Host(const QString& folder) : m_folder(folder) {
        m_libPath = folder + QStringLiteral("/lib.pmd");
        QVERIFY(testsupport::makeEmptyLibrary(m_libPath));
        lib.AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + m_libPath);
        lib.AdoConn().open();
        lib.ExecuteSql(QStringLiteral(
            "insert into Album(id,name,parent_id,remark) values(1,'数码相册',0,'');"
            "insert into Album(id,name,parent_id,remark) values(2,'旅行',1,'');"
            "insert into Album(id,name,parent_id,remark) values(3,'空相册',1,'');"
            "insert into Album(id,name,parent_id,remark) values(4,'坏照片',1,'')"));
        // Each photo has a different width (64, 40, 20, 21, 24, 22), so a test can tell which one
        // is shown from imageWidth alone. Rows 0-5 of the album follow this order in the tests.
        const PhotoSpec photos[] = {
            {"A 彩色", "D:\\照片\\a.jpg", "海边", encoded(markedChart(64, 48), "JPEG")},
            {"B 彩色", "D:\\照片\\b.png", "", encoded(markedChart(40, 30), "PNG")},
            {"C 调色板", "D:\\照片\\c.png", "", encoded(palette8(20, 10), "PNG")},
            {"D 灰度", "D:\\照片\\d.png", "", encoded(grey8(21, 11), "PNG")},
            {"E 单色", "D:\\照片\\e.png", "", encoded(mono(24, 16), "PNG")},
            {"F 十六位", "D:\\照片\\f.png", "", encoded(grey16(22, 12), "PNG")},
        };
        for (const PhotoSpec& p : photos) addPhoto(2, p);
        // Album 4 gets one row whose blob is plain text, which no codec can decode.
        addPhoto(4, {"坏", "D:\\照片\\x.jpg", "", QByteArray("this is not a picture at all")});
        lib.ReloadAlbums();

        tree = new QTreeWidget(&window);
        auto* listHost = new QWidget(&window);
        auto* previewHost = new QWidget(&window);
        auto* infoHost = new QWidget(&window);
        auto* status = new QStatusBar(&window);
        previewHost->resize(300, 200);
        maker = std::make_unique<TTreeMaker>(&window);
        testsupport::bindAlbumTree(*maker, tree, &lib.ADOQuery1());
        maker->BuildTree(QStringLiteral("0"));
        browser = std::make_unique<photos::PhotoBrowser>(
            photos::PhotoBrowser::Context{&lib, maker.get(), tree, listHost, previewHost, infoHost, status});
        window.show();
    }

    // The last field is openSettings, left empty here. otherCommands fills in its own callback
    // before building a viewer.
    viewer::ViewerContext context() { return {&lib, browser.get(), tree, &window, {}}; }

    // Both steps are needed: selectTreeNode marks the node in the tree, while TreeChange makes the
    // browser load that album's photos. The QVERIFY ends the calling test if no node has exactly
    // this caption.
    void selectAlbum(const QString& caption) {
        const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        albums::selectTreeNode(tree, found.first());
        browser->TreeChange(found.first());
    }

    // A viewer opened on `row` of the album as the edit command opens it, not shown modally.
    std::unique_ptr<viewer::TFrm_View> viewerAt(int row) {
        // The row is selected before the viewer is built, because openSelectedPhoto reads the
        // browser's selection. AlbumName is always set to "旅行", even when another album is
        // selected. The fixed 800 × 600 size fixes the photo area that the zoom tests measure
        // against. UpdateCaptionAndStatus fills the title and panels before the test reads them.
        browser->selectRow(row);
        auto view = std::make_unique<viewer::TFrm_View>(context());
        view->AlbumName = QStringLiteral("旅行");
        view->resize(800, 600);
        view->openSelectedPhoto();
        view->UpdateCaptionAndStatus();
        return view;
    }

    // The SQL is built by concatenation; none of the names used contains a quote. A missing row
    // yields -1, which rowDeletedWhileOpen checks after its delete.
    qint64 idOf(const QString& name) {
        db::Query q(&lib.AdoConn());
        q.setSql(QStringLiteral("select id from picture where pic_name='") + name + u'\'');
        q.open();
        return q.isEmpty() ? -1 : q.asInteger(QStringLiteral("id"));
    }

    // Every column of the photo's row as text, pic_content as the hash of its bytes.
    QStringList rowDump(qint64 id) {
        db::Query q(&lib.AdoConn());
        q.setSql(QStringLiteral("select * from picture where id=") + QString::number(id));
        q.open();
        QStringList out;
        if (q.isEmpty()) return out;
        for (const QString& column : q.columnNames()) {
            if (column == u"pic_content") out << column + u'=' + QString::fromLatin1(QCryptographicHash::hash(blob(id), QCryptographicHash::Md5).toHex());
            else out << column + u'=' + q.asText(column);
        }
        return out;
    }

    // The blob goes out through saveBlobToFile into one fixed file in the test folder and is read
    // back. Each call overwrites that file. A missing row gives an empty array.
    QByteArray blob(qint64 id) {
        db::Query q(&lib.AdoConn());
        q.setSql(QStringLiteral("select * from picture where id=") + QString::number(id));
        q.open();
        if (q.isEmpty()) return {};
        const QString out = m_folder + QStringLiteral("/blob.bin");
        q.saveBlobToFile(QStringLiteral("pic_content"), out);
        return fileBytes(out);
    }

    // Returns one column as text, or an empty string when the row no longer exists.
    QString column(qint64 id, const char* name) {
        db::Query q(&lib.AdoConn());
        q.setSql(QStringLiteral("select * from picture where id=") + QString::number(id));
        q.open();
        return q.isEmpty() ? QString() : q.asText(QLatin1String(name));
    }

    // lib is declared before window and browser, so it is destroyed after them. The browser, which
    // holds &lib through its Context, is gone before the library it points to.
    store::PhotoLibrary lib;
    // window owns the tree and the three host widgets as their Qt parent. tree is only a
    // non-owning pointer into it.
    QWidget window;
    QTreeWidget* tree = nullptr;
    std::unique_ptr<TTreeMaker> maker;
    std::unique_ptr<photos::PhotoBrowser> browser;

private:
    // Every photo passes through the same file, truncated and rewritten each time, because the
    // blob is loaded from a file. The query with "where 1<>1" opens an empty result that still
    // carries the table's columns, so append and post add one new row. The fixed create and modify
    // dates let the save tests see modify_date change.
    void addPhoto(int album, const PhotoSpec& p) {
        const QString source = m_folder + QStringLiteral("/source");
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(p.bytes);
        f.close();
        db::Query add(&lib.AdoConn());
        add.setSql(QStringLiteral("select * from picture where 1<>1"));
        add.open();
        add.append();
        add.setInteger(QStringLiteral("album_id"), album);
        add.setText(QStringLiteral("pic_name"), QString::fromUtf8(p.name));
        add.setText(QStringLiteral("file_name"), QString::fromUtf8(p.fileName));
        add.setText(QStringLiteral("remark"), QString::fromUtf8(p.remark));
        add.setText(QStringLiteral("create_date"), QStringLiteral("2008-05-01 10:00:00"));
        add.setText(QStringLiteral("modify_date"), QStringLiteral("2008-06-02 11:30:00"));
        add.loadBlobFromFile(QStringLiteral("pic_content"), source);
        add.post();
    }

    QString m_folder;
    QString m_libPath;
};

// Panels 0-5 are read by index: the name, bits, an unused slot, size and colour depth, zoom, and
// remark with dates.
QString panel(viewer::TFrm_View& v, int i) { return v.statusPanel(i)->text(); }

// The viewer's own action lookup is tried first, then any QAction child with that object name.
// QVERIFY2 records a failure naming the action and returns from this helper only.
void trigger(viewer::TFrm_View& v, const char* name) {
    QAction* a = v.action(QLatin1String(name));
    if (!a) a = v.findChild<QAction*>(QLatin1String(name));
    QVERIFY2(a, name);
    a->trigger();
}

}  // namespace

class TestViewer final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Host> m_host;
    // Every request the dialog responder answered during the current test, in order.
    QList<ui::dialogs::Request> m_asked;
    // The path given back to save-file dialogs. An empty value makes the responder refuse such a
    // dialog.
    QString m_saveAnswer;

    // TMPDIR is pointed here in init, so the temporary files the browser writes land under this
    // folder. temporaryFileReused checks their paths against it.
    QString tmp() const { return m_dir->filePath(QStringLiteral("tmp")); }

    // Two photos of 1600 × 1200 in the album "空相册", larger than the photo area.
    void addBigPhotos() {
        db::Query add(&m_host->lib.AdoConn());
        add.setSql(QStringLiteral("select * from picture where 1<>1"));
        add.open();
        const QString source = m_dir->filePath(QStringLiteral("big.png"));
        QVERIFY(markedChart(1600, 1200).save(source));
        for (const char* name : {"A 大", "B 大"}) {
            add.append();
            add.setInteger(QStringLiteral("album_id"), 3);
            add.setText(QStringLiteral("pic_name"), QString::fromUtf8(name));
            add.setText(QStringLiteral("file_name"), QStringLiteral("big.png"));
            add.loadBlobFromFile(QStringLiteral("pic_content"), source);
            add.post();
        }
    }

private slots:
    // Codecs are installed once for the whole run, before any photo is decoded.
    void initTestCase() { image::installCodecs(); }

    // Each test gets a fresh folder, library and responder. The environment and the responder are
    // set before the Host is built so that anything it opens already sees them. The notice history
    // is cleared last so notices raised during setup do not count.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(tmp());
        qputenv("TMPDIR", tmp().toUtf8());
        qputenv("FOTARIX_HOME", m_dir->filePath(QStringLiteral("home")).toUtf8());
        m_asked.clear();
        m_saveAnswer.clear();
        // The responder presses Yes whenever Yes is offered, otherwise Ok, and hands back
        // m_saveAnswer as text. A save-file request counts as accepted only when that answer is
        // non-empty; every other kind is accepted.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_asked << r;
            ui::dialogs::Answer a;
            a.button = r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
            a.text = m_saveAnswer;
            a.accepted = r.kind != ui::dialogs::Kind::SaveFile || !m_saveAnswer.isEmpty();
            return a;
        });
        m_host = std::make_unique<Host>(m_dir->path());
        m_host->selectAlbum(QStringLiteral("旅行"));
        ui::clearNoticeHistory();
    }

    void cleanup() {
        // The Host goes first, while the responder still answers and before its folder is deleted
        // with m_dir. The library file is then closed before the folder holding it disappears.
        m_host.reset();
        ui::dialogs::setResponder({});
        TMsgForm::freeAll();
        ui::clearNoticeHistory();
        m_dir.reset();
    }

    // ---- opening ------------------------------------------------------------------------

    void openingNotices() {
        // The watchdog lists every modal window opened until stop(). It is expected to stay empty,
        // so both notices must come without a blocking dialog.
        Host& h = *m_host;
        testsupport::ModalWatchdog watchdog;
        // No album selected in the tree, no photo selected in the list.
        h.browser->selectRow(-1);
        {
            // Blocking the tree's signals lets the selection be cleared without its change
            // handlers running in response.
            const QSignalBlocker blocker(h.tree);
            h.tree->clearSelection();
        }
        // Exactly one notice is expected for the case where neither an album nor a photo is
        // selected.
        viewer::tbEditClick(h.context());
        QCOMPARE(ui::noticeHistory().size(), 1);
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("请选择相册后再进行操作！"));
        QCOMPARE(ui::noticeHistory().last().kind, int(ui::NoticeInfo));
        // An album without photos.
        h.selectAlbum(QStringLiteral("空相册"));
        viewer::tbEditClick(h.context());
        QCOMPARE(ui::noticeHistory().last().text,
                 QStringLiteral("相册【空相册】中现在还没有照片，无法进行编辑！"));
        QCOMPARE(ui::noticeHistory().last().kind, int(ui::NoticeInfo));
        watchdog.stop();
        QVERIFY2(watchdog.opened().isEmpty(), qPrintable(watchdog.opened().join(u',')));
        QVERIFY(h.window.isVisible());
    }

    // With no row selected the first photo opens; the main window is hidden while the viewer
    // runs and comes back with the photo the viewer left selected in its preview.
    void openingSelectsFirstAndRestoresMainWindow() {
        // With row -1 selected, tbEditClick opens the viewer modally. whenModal's callback runs
        // while it is open, so the main window's state and the title are captured there. N12Click
        // steps to the last photo before the viewer is closed.
        Host& h = *m_host;
        h.browser->selectRow(-1);
        bool hiddenWhileOpen = false;
        QString title;
        testsupport::whenModal<viewer::TFrm_View>([&](viewer::TFrm_View* v) {
            hiddenWhileOpen = h.window.isHidden();
            title = v->windowTitle();
            v->run(QStringLiteral("N12Click"));
            v->close();
        });
        viewer::tbEditClick(h.context());
        QVERIFY(hiddenWhileOpen);
        QCOMPARE(title, QStringLiteral("照片查看编辑 - [旅行] A 彩色"));
        QVERIFY(h.window.isVisible());
        // After the viewer closes, the browser's selection and preview follow the viewer's last
        // photo: the last row, whose image is 22 pixels wide.
        const int last = h.browser->rowCount() - 1;
        QCOMPARE(h.browser->selectedRow(), last);
        QCOMPARE(h.browser->ImageEn1()->imageWidth(), 22);   // the last photo, 22 × 12
        QVERIFY(!findChild<viewer::TFrm_View*>());
    }

    // ---- caption and status panels ------------------------------------------------------

    void captionAndStatus_data() {
        // Per colour depth, panel 1 and panel 3 give different texts. An RGB32 photo reads "24Bit"
        // in one and "真彩色32位" in the other. The palette and grey PNGs share "8Bit" and "256色", and
        // the 1-bit photo reads "16色".
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("size");
        QTest::newRow("jpeg") << 0 << "A 彩色" << "24Bit" << "64×48 真彩色32位";
        QTest::newRow("png colour") << 1 << "B 彩色" << "24Bit" << "40×30 真彩色32位";
        QTest::newRow("png palette") << 2 << "C 调色板" << "8Bit" << "20×10 256色";
        QTest::newRow("png grey") << 3 << "D 灰度" << "8Bit" << "21×11 256色";
        QTest::newRow("1-bit") << 4 << "E 单色" << "1Bit" << "24×16 16色";
        QTest::newRow("16-bit") << 5 << "F 十六位" << "16Bit" << "22×12 增强色16位";
    }

    // Panel 0 carries a leading space before the name, and panel 2 stays empty. Panel 5 joins the
    // remark (only row 0 has one) with the two date columns the photo list shows for that row.
    void captionAndStatus() {
        QFETCH(int, row);
        QFETCH(QString, caption);
        QFETCH(QString, bits);
        QFETCH(QString, size);
        auto v = m_host->viewerAt(row);
        QCOMPARE(v->windowTitle(), QStringLiteral("照片查看编辑 - [旅行] ") + caption);
        QCOMPARE(panel(*v, 0), u' ' + caption);
        QCOMPARE(panel(*v, 1), bits);
        QCOMPARE(panel(*v, 2), QString());
        QCOMPARE(panel(*v, 3), size);
        QCOMPARE(panel(*v, 4), QStringLiteral("100%"));
        const QString remark = row == 0 ? QStringLiteral("海边") : QString();
        QCOMPARE(panel(*v, 5), QStringLiteral(" 照片说明：") + remark +
                                   QStringLiteral(" 创建日期：") + m_host->browser->ListView1()->subItem(row, 0) +
                                   QStringLiteral(" 修改日期：") + m_host->browser->ListView1()->subItem(row, 1));
        QVERIFY(!m_host->browser->ListView1()->subItem(row, 1).isEmpty());
    }

    // Panels 0-4 have a fixed width (minimum equals maximum). Panel 5 only has a minimum, so it
    // takes the rest. Panels 1-4 are centred, while panel 0 has no horizontal centring.
    void layoutOfBarsAndMenus() {
        auto v = m_host->viewerAt(0);
        const int widths[] = {200, 80, 80, 150, 80};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(v->statusPanel(i)->minimumWidth(), widths[i]);
            QCOMPARE(v->statusPanel(i)->maximumWidth(), widths[i]);
        }
        QCOMPARE(v->statusPanel(5)->minimumWidth(), 50);
        for (int i = 1; i <= 4; ++i) QCOMPARE(v->statusPanel(i)->alignment(), Qt::AlignCenter);
        QCOMPARE(v->statusPanel(0)->alignment() & Qt::AlignHCenter, 0);

        // Separators become "-" and invisible actions get "(hidden)", so each whole menu, hidden
        // entries included, is checked as one string list.
        auto captions = [](const QList<QAction*>& actions) {
            QStringList out;
            for (QAction* a : actions) out << (a->isSeparator() ? QStringLiteral("-") : a->text()) + (a->isVisible() ? QString() : QStringLiteral("(hidden)"));
            return out;
        };
        QMenuBar* bar = v->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
        QVERIFY(bar);
        QCOMPARE(captions(bar->actions()), (QStringList{"文件(&F)", "查看(&V)", "编辑(&E)", "特效(R)", "工具(&T)", "帮助(&H)"}));
        QCOMPARE(captions(bar->actions()[1]->menu()->actions()),
                 (QStringList{"显示工具栏", "显示状态栏", "-", "第一张照片", "上一张照片", "下一张照片", "末一张照片", "-",
                              "放大照片", "缩小照片", "合适大小", "实际大小", "适应宽度", "适应高度", "-", "全屏幕显示"}));
        QCOMPARE(captions(bar->actions()[2]->menu()->actions()),
                 (QStringList{"撤消(&U)", "重做(&R)(hidden)", "-", "调整大小", "照片旋转", "照片翻转", "-", "色阶调整",
                              "颜色均衡(hidden)", "-(hidden)", "照片剪裁"}));
        QMenu* popup = v->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        QCOMPARE(captions(popup->actions()),
                 (QStringList{"幻灯放映", "设为墙纸", "-", "第一张", "上一张", "下一张", "最后一张", "-", "放大照片",
                              "缩小照片", "合适大小", "实际大小", "适应宽度", "适应高度", "-", "全屏幕显示"}));
        QCOMPARE(popup->actions().first()->shortcut(), QKeySequence(Qt::Key_Escape));

        // Reads the text of the tool button the toolbar made for each action, which is what the
        // toolbar actually shows.
        auto row = [&](const char* name) {
            QStringList out;
            for (QAction* a : v->findChild<QToolBar*>(QLatin1String(name))->actions()) {
                if (a->isSeparator()) { out << QStringLiteral("-"); continue; }
                auto* b = qobject_cast<QToolButton*>(v->findChild<QToolBar*>(QLatin1String(name))->widgetForAction(a));
                out << b->text() + (a->isVisible() ? QString() : QStringLiteral("(hidden)"));
            }
            return out;
        };
        QCOMPARE(row("ToolBar2"), (QStringList{" 上一张 ", "下一张", "-", "幻灯放映", "-", " 放大照片 ", "缩小照片", "实际大小"}));
        QCOMPARE(row("ToolBar2Row2"), (QStringList{"适应宽度", "合适大小", "-", "照片处理(hidden)", "撤消(&R)", "保存(&S)", "-", "关 闭"}));
        // Save and the toolbar's undo button start disabled; the edit tests expect an edit to
        // enable save.
        QVERIFY(!v->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled());
        QVERIFY(!v->findChild<QToolButton*>(QStringLiteral("ToolButton15"))->isEnabled());
        QCOMPARE(v->action(QStringLiteral("ActClose"))->shortcut(), QKeySequence(QStringLiteral("Alt+X")));
        QCOMPARE(v->action(QStringLiteral("ActPrior"))->shortcut(), QKeySequence(Qt::Key_Up));
        QCOMPARE(v->action(QStringLiteral("ActNext"))->shortcut(), QKeySequence(Qt::Key_Down));
        QCOMPARE(v->action(QStringLiteral("ActNextPic"))->shortcut(), QKeySequence(Qt::Key_Space));
        QCOMPARE(v->action(QStringLiteral("ActESC"))->shortcut(), QKeySequence(Qt::Key_Escape));
    }

    // ---- navigation and zoom ------------------------------------------------------------

    void navigation() {
        // The expected moves: Prior on the first row stays put with a notice, and Next on the last
        // row does the same. ActNextPic wraps from last to first. N12 and N11 jump to the last and
        // first rows. The final count shows that the wrap and N11 add no notice.
        Host& h = *m_host;
        auto v = h.viewerAt(0);
        const int last = h.browser->rowCount() - 1;
        trigger(*v, "ActPrior");
        QCOMPARE(h.browser->selectedRow(), 0);
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("当前已经是本相册的第一张"));
        trigger(*v, "ActNext");
        QCOMPARE(h.browser->selectedRow(), 1);
        QCOMPARE(panel(*v, 0), QStringLiteral(" B 彩色"));
        QCOMPARE(v->windowTitle(), QStringLiteral("照片查看编辑 - [旅行] B 彩色"));
        QCOMPARE(v->ImageEn1()->imageWidth(), 40);
        trigger(*v, "N12");
        QCOMPARE(h.browser->selectedRow(), last);
        const int notices = ui::noticeHistory().size();
        trigger(*v, "ActNext");
        QCOMPARE(h.browser->selectedRow(), last);
        QCOMPARE(ui::noticeHistory().size(), notices + 1);
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("当前已经是本相册的最后一张"));
        trigger(*v, "ActNextPic");   // wraps to the first
        QCOMPARE(h.browser->selectedRow(), 0);
        QCOMPARE(panel(*v, 0), QStringLiteral(" A 彩色"));
        trigger(*v, "ActNextPic");
        QCOMPARE(h.browser->selectedRow(), 1);
        trigger(*v, "N11");
        QCOMPARE(h.browser->selectedRow(), 0);
        QCOMPARE(ui::noticeHistory().size(), notices + 1);
    }

    // The keys of the navigation actions, pressed on the photo area.
    void navigationKeys() {
        // The window must be active for the shortcuts to fire on QTest key clicks, and the photo
        // area holds the focus. Space on the last row (reached through N12) wraps back to row 0.
        Host& h = *m_host;
        auto v = h.viewerAt(0);
        v->show();
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v.get()));
        v->ImageEn1()->setFocus();
        QTest::keyClick(v->ImageEn1(), Qt::Key_Down);
        QCOMPARE(h.browser->selectedRow(), 1);
        QTest::keyClick(v->ImageEn1(), Qt::Key_Up);
        QCOMPARE(h.browser->selectedRow(), 0);
        QTest::keyClick(v->ImageEn1(), Qt::Key_Up);
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("当前已经是本相册的第一张"));
        trigger(*v, "N12");
        QTest::keyClick(v->ImageEn1(), Qt::Key_Space);
        QCOMPARE(h.browser->selectedRow(), 0);
    }

    // The expected steps are 10 points per command: 100 → 110 in, 25 → 15 out. From 10, zooming
    // out would reach 0, so the zoom stays at 10. Panel 4 still reads "100%" then, because setZoom
    // called directly does not refresh the panel.
    void zoom() {
        auto v = m_host->viewerAt(0);
        image::ImageView* view = v->ImageEn1();
        trigger(*v, "ActZoomIn");
        QCOMPARE(view->zoom(), 110.0);
        QCOMPARE(panel(*v, 4), QStringLiteral("110%"));
        trigger(*v, "ActZoom100");
        QCOMPARE(panel(*v, 4), QStringLiteral("100%"));
        view->setZoom(10);
        trigger(*v, "ActZoomOut");   // 0 % is refused
        QCOMPARE(view->zoom(), 10.0);
        QCOMPARE(panel(*v, 4), QStringLiteral("100%"));
        view->setZoom(25);
        trigger(*v, "ActZoomOut");
        QCOMPARE(view->zoom(), 15.0);
        QCOMPARE(panel(*v, 4), QStringLiteral("15%"));
        // A notch of the wheel: 8 % more, shown in panel 4.
        view->setZoom(100);
        // An angle delta of 120 is one notch upward, sent to the viewport with no pixel delta. The
        // expected result is 100 → 108 %.
        QWheelEvent wheel(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(panel(*v, 4), QStringLiteral("108%"));
    }

    // T1 and B2 each toggle a bar: the first trigger hides it and clears the action's check, the
    // second shows it again.
    void toolAndStatusBarToggles() {
        auto v = m_host->viewerAt(0);
        v->show();
        QWidget* cool = v->findChild<QWidget*>(QStringLiteral("CoolBar1"));
        QStatusBar* status = v->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
        trigger(*v, "T1");
        QVERIFY(cool->isHidden());
        QVERIFY(!v->findChild<QAction*>(QStringLiteral("T1"))->isChecked());
        trigger(*v, "T1");
        QVERIFY(!cool->isHidden());
        trigger(*v, "B2");
        QVERIFY(status->isHidden());
        trigger(*v, "B2");
        QVERIFY(!status->isHidden());
    }

    // ---- full screen and Esc ------------------------------------------------------------

    void fullScreenAndEsc() {
        // Full screen is entered only after the window is exposed. The expected full-screen state
        // hides the menu bar, the tool area and the status bar and paints black. ActESC undoes all
        // of it and returns the background to grey 128. Since ViewMode is not "1", the viewer
        // stays open.
        auto v = m_host->viewerAt(0);
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.get()));
        QMenuBar* bar = v->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
        trigger(*v, "ActExitFull");
        QVERIFY(v->action(QStringLiteral("ActExitFull"))->isChecked());
        QVERIFY(v->isFullScreen());
        QVERIFY(bar->isHidden());
        QVERIFY(v->findChild<QWidget*>(QStringLiteral("CoolBar1"))->isHidden());
        QVERIFY(v->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->isHidden());
        QCOMPARE(v->ImageEn1()->background(), QColor(Qt::black));
        trigger(*v, "ActESC");
        QVERIFY(!v->action(QStringLiteral("ActExitFull"))->isChecked());
        QVERIFY(!v->isFullScreen());
        QVERIFY(!bar->isHidden());
        QCOMPARE(v->ImageEn1()->background(), QColor(128, 128, 128));
        QVERIFY(v->isVisible());   // not a slide show: the viewer stays
        trigger(*v, "ActESC");      // full screen off: nothing
        QVERIFY(v->isVisible());
    }

    // Esc reaches ActESC only when the photo area does not hold the focus; with ViewMode "1"
    // leaving full screen closes the viewer.
    void escKeyWithSlideShowMode() {
        // The show that Esc starts on the photo area keeps full screen.
        m_host->lib.WriteParameter(QStringLiteral("全屏幕幻灯"), QStringLiteral("True"));
        // The "全屏幕幻灯" parameter is written before the viewer is built. With the photo area
        // focused, Esc is expected to reach the pop-up menu's first action, ActAuto, instead of
        // ActESC. autoRuns counts those triggers.
        auto v = m_host->viewerAt(0);
        v->ViewMode = QStringLiteral("1");
        v->show();
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v.get()));
        trigger(*v, "ActExitFull");
        v->ImageEn1()->setFocus();
        int autoRuns = 0;
        connect(v->action(QStringLiteral("ActAuto")), &QAction::triggered, this, [&] { ++autoRuns; });
        QTest::keyClick(v->ImageEn1(), Qt::Key_Escape);
        QCOMPARE(autoRuns, 1);              // the pop-up menu's Esc: the slide show command
        QVERIFY(v->isFullScreen());
        QVERIFY(v->isVisible());
        // tbSave is enabled, given strong focus and its bar shown again (full screen hid it), so a
        // widget other than the photo area can take the focus. Esc there reaches ActESC, which
        // under ViewMode "1" closes the viewer rather than starting the show.
        auto* other = v->findChild<QToolButton*>(QStringLiteral("tbSave"));
        other->setEnabled(true);
        other->setFocusPolicy(Qt::StrongFocus);
        v->findChild<QWidget*>(QStringLiteral("CoolBar1"))->show();
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Escape);
        QCOMPARE(autoRuns, 1);
        QVERIFY(!v->action(QStringLiteral("ActExitFull"))->isChecked());
        QVERIFY(!v->isVisible());           // closed
    }

    // ---- temporary files ----------------------------------------------------------------

    // The second showing reads the photo's temporary file, not its blob; once the temporary
    // folder is emptied the blob is written out again under a fresh name.
    void temporaryFileReused() {
        // The temporary file for row 1 must sit under tmp() and end in ".png". Overwriting it with
        // a 33-wide grey image and stepping away and back shows 33, which proves the second
        // showing decodes the file, not the blob.
        Host& h = *m_host;
        auto v = h.viewerAt(1);
        const QString first = h.browser->rowTempFile(1);
        QVERIFY(QFile::exists(first));
        QVERIFY(first.startsWith(tmp()));
        QVERIFY(first.endsWith(QStringLiteral(".png")));
        // What is in the file is what is shown, whatever the library holds.
        QVERIFY(grey8(33, 17).save(first, "PNG"));
        trigger(*v, "ActNext");
        trigger(*v, "ActPrior");
        QCOMPARE(h.browser->rowTempFile(1), first);
        QCOMPARE(v->ImageEn1()->imageWidth(), 33);
        // After the folder is emptied, the same steps must write a file under a new name whose
        // bytes equal the stored blob, and the shown width returns to 40.
        ui::DeleteTempFiles();
        trigger(*v, "ActNext");
        trigger(*v, "ActPrior");
        const QString fresh = h.browser->rowTempFile(1);
        QVERIFY(fresh != first);
        QVERIFY(QFile::exists(fresh));
        QCOMPARE(v->ImageEn1()->imageWidth(), 40);
        QCOMPARE(fileBytes(fresh), h.blob(h.idOf(QStringLiteral("B 彩色"))));
    }

    // ---- quick edits and undo -----------------------------------------------------------

    void quickEditsOnPixels_data() {
        // Worked trace for the clockwise case. New (x′, y′) comes from old (y′, 29 − x′), so (29,
        // 20) reads old (20, 0), red, and (15, 1) reads old (1, 14), green. Anticlockwise takes
        // old (39 − y′, x′): (0, 20) reads (19, 0). A half turn takes old (39 − x′, 29 − y′).
        QTest::addColumn<QString>("command");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("red");     // a pixel of the red top band afterwards
        QTest::addColumn<QPoint>("green");   // a pixel of the green left band afterwards
        QTest::addColumn<bool>("undoable");
        // 40 × 30 chart: red rows 0-2, green columns 0-2 below them.
        QTest::newRow("clockwise") << "N68Click" << QSize(30, 40) << QPoint(29, 20) << QPoint(15, 1) << true;
        QTest::newRow("anticlockwise") << "N901Click" << QSize(30, 40) << QPoint(0, 20) << QPoint(15, 38) << true;
        QTest::newRow("half turn") << "N1801Click" << QSize(40, 30) << QPoint(20, 29) << QPoint(38, 15) << true;
        // The mirrors keep 40 × 30. Left-right reads old (39 − x′, y′): (38, 15) reads (1, 15),
        // green. Top-bottom reads old (x′, 29 − y′): (20, 28) reads (20, 1), red. Only the three
        // turns are expected to leave an undo step.
        QTest::newRow("mirror left-right") << "N75Click" << QSize(40, 30) << QPoint(20, 1) << QPoint(38, 15) << false;
        QTest::newRow("mirror top-bottom") << "N76Click" << QSize(40, 30) << QPoint(20, 28) << QPoint(1, 15) << false;
    }

    // Every quick edit on the RGB32 photo must enable save and report the new size with "真彩色32位"
    // in panel 3.
    void quickEditsOnPixels() {
        QFETCH(QString, command);
        QFETCH(QSize, size);
        QFETCH(QPoint, red);
        QFETCH(QPoint, green);
        QFETCH(bool, undoable);
        auto v = m_host->viewerAt(1);
        const QImage before = v->ImageEn1()->image();
        QCOMPARE(before.pixel(20, 1), kRed);
        v->run(command);
        const QImage after = v->ImageEn1()->image();
        QCOMPARE(after.size(), size);
        QCOMPARE(after.pixel(red), kRed);
        QCOMPARE(after.pixel(green), kGreen);
        QVERIFY(v->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled());
        QCOMPARE(v->canUndo(), undoable);
        QCOMPARE(panel(*v, 3), QString::number(size.width()) + u'×' + QString::number(size.height()) +
                                   QStringLiteral(" 真彩色32位"));
    }

    // After grey conversion, every checked pixel has equal channels. The red band and the
    // background must still map to different greys, so the grey is not a single flat value.
    void greyAndEdges() {
        auto v = m_host->viewerAt(1);
        v->run(QStringLiteral("N77Click"));
        const QImage grey = v->ImageEn1()->image();
        QCOMPARE(grey.size(), QSize(40, 30));
        for (QPoint p : {QPoint(20, 1), QPoint(1, 15), QPoint(20, 15)}) {
            const QRgb c = grey.pixel(p);
            QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c), qPrintable(QString::number(c, 16)));
        }
        QVERIFY(qRed(grey.pixel(20, 1)) != qRed(grey.pixel(20, 15)));
        QVERIFY(v->canUndo());

        // Assigning v destroys the previous viewer first. The edge filter is only required to
        // change the chart somehow, and to leave one undo step.
        v = m_host->viewerAt(1);
        v->run(QStringLiteral("N73Click"));
        const QImage edges = v->ImageEn1()->image();
        QCOMPARE(edges.size(), QSize(40, 30));
        QVERIFY(!sameRgb(edges, markedChart(40, 30)));
        QVERIFY(v->canUndo());

        // Grey and edges leave an 8-bit image as it is, and still count as an edit.
        for (const char* command : {"N77Click", "N73Click"}) {
            // Row 3 is the 8-bit grey photo. Each command is run on a freshly opened viewer, so
            // the two commands do not stack.
            v = m_host->viewerAt(3);
            const QImage before = v->ImageEn1()->image();
            v->run(QLatin1String(command));
            QCOMPARE(v->ImageEn1()->image(), before);
            QCOMPARE(panel(*v, 1), QStringLiteral("8Bit"));
            QVERIFY(v->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled());
        }
    }

    // The toolbar's undo button must be disabled before any edit. After U1 the image, panel 3 and
    // the disabled button are back to their opening state, while save stays enabled. Undo does not
    // clear the edited state.
    void undoAfterQuarterTurn() {
        auto v = m_host->viewerAt(1);
        const QImage before = v->ImageEn1()->image();
        auto* undoButton = v->findChild<QToolButton*>(QStringLiteral("ToolButton15"));
        QVERIFY(!undoButton->isEnabled());
        v->run(QStringLiteral("N68Click"));
        QCOMPARE(v->ImageEn1()->imageWidth(), 30);
        trigger(*v, "U1");   // 撤消(&U)
        QCOMPARE(v->ImageEn1()->image(), before);
        QCOMPARE(panel(*v, 3), QStringLiteral("40×30 真彩色32位"));
        QVERIFY(v->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled());
        QVERIFY(!undoButton->isEnabled());
        // The hidden redo brings the turn back; a second undo step does not exist.
        trigger(*v, "R3");
        QCOMPARE(v->ImageEn1()->imageWidth(), 30);
        trigger(*v, "U1");
        QCOMPARE(v->ImageEn1()->image(), before);
        trigger(*v, "U1");
        QCOMPARE(v->ImageEn1()->image(), before);
        // A mirror records nothing: undo then goes back past it to nothing at all.
        v->run(QStringLiteral("N75Click"));
        trigger(*v, "U1");
        QVERIFY(!sameRgb(v->ImageEn1()->image(), before));
    }

    // After stepping to photo A (64 × 48), U1 must not bring back B's turn.
    void undoDoesNotCrossPhotos() {
        auto v = m_host->viewerAt(1);
        v->run(QStringLiteral("N68Click"));
        trigger(*v, "ActPrior");
        const QImage shown = v->ImageEn1()->image();
        QCOMPARE(shown.size(), QSize(64, 48));
        trigger(*v, "U1");
        QCOMPARE(v->ImageEn1()->image(), shown);
        QCOMPARE(v->ImageEn1()->imageWidth(), 64);
    }

    // ---- saving -------------------------------------------------------------------------

    void saveWritesOnlyDateAndContent() {
        // The row is dumped before and after the save. Only modify_date and pic_content may
        // differ, and both must. Every other column has to match exactly. The rest of the row
        // checks the format and the displayed dates.
        Host& h = *m_host;
        const qint64 id = h.idOf(QStringLiteral("B 彩色"));
        const QStringList before = h.rowDump(id);
        auto v = h.viewerAt(1);
        const QString listDate = h.browser->ListView1()->subItem(1, 1);
        v->run(QStringLiteral("N68Click"));
        const QImage turned = v->ImageEn1()->image();
        trigger(*v, "N2");   // the File menu's 保存(&S)
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("对照片的修改已经更新到照片库！"));
        QVERIFY(!v->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled());
        const QStringList after = h.rowDump(id);
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            if (before[i].startsWith(QStringLiteral("modify_date=")) || before[i].startsWith(QStringLiteral("pic_content=")))
                QVERIFY2(before[i] != after[i], qPrintable(before[i]));
            else
                QCOMPARE(after[i], before[i]);
        }
        // "\x89PNG" is the PNG signature, so a PNG photo is stored as PNG. The stored picture must
        // match the turned image. The list's date cell and panel 5 keep showing the date from
        // before the save.
        const QByteArray stored = h.blob(id);
        QVERIFY(stored.startsWith("\x89PNG"));
        QImage decoded;
        QVERIFY(decoded.loadFromData(stored));
        QVERIFY(sameRgb(decoded, turned));
        QCOMPARE(h.browser->ListView1()->subItem(1, 1), listDate);
        QVERIFY(panel(*v, 5).endsWith(listDate));
        // A JPEG photo is stored as JPEG.
        trigger(*v, "ActPrior");
        v->run(QStringLiteral("N76Click"));
        v->run(QStringLiteral("tbSaveClick"));
        QVERIFY(h.blob(h.idOf(QStringLiteral("A 彩色"))).startsWith("\xFF\xD8"));
    }

    void closeWithoutSavingKeepsRow() {
        Host& h = *m_host;
        const qint64 id = h.idOf(QStringLiteral("B 彩色"));
        const QStringList before = h.rowDump(id);
        h.browser->selectRow(1);
        // Inside the modal run, two edits are made and the viewer is closed without saving.
        // Whatever question the close raises is answered by init's responder. The row's dump must
        // then equal its earlier one.
        testsupport::whenModal<viewer::TFrm_View>([](viewer::TFrm_View* v) {
            v->run(QStringLiteral("N68Click"));
            v->run(QStringLiteral("N77Click"));
            v->run(QStringLiteral("ActClose"));
        });
        viewer::tbEditClick(h.context());
        QCOMPARE(h.rowDump(id), before);
        QCOMPARE(h.browser->ImageEn1()->imageWidth(), 40);   // the preview shows the stored photo
    }

    void saveAsWritesJpeg() {
        Host& h = *m_host;
        auto v = h.viewerAt(1);
        const QStringList row = h.rowDump(h.idOf(QStringLiteral("B 彩色")));
        v->run(QStringLiteral("N68Click"));
        // A path ending in ".png" is given as the answer, yet the bytes must begin with the JPEG
        // marker. The offered name is the home folder, the photo's name and ".jpg". Save stays
        // enabled and the library row is untouched.
        m_saveAnswer = m_dir->filePath(QStringLiteral("copy.png"));
        trigger(*v, "N1");
        const auto asked = std::find_if(m_asked.cbegin(), m_asked.cend(),
                                        [](const auto& r) { return r.kind == ui::dialogs::Kind::SaveFile; });
        QVERIFY(asked != m_asked.cend());
        QCOMPARE(asked->initial, QDir::homePath() + QStringLiteral("/B 彩色.jpg"));
        const QByteArray bytes = fileBytes(m_saveAnswer);
        QVERIFY(bytes.startsWith("\xFF\xD8"));
        QCOMPARE(QImage::fromData(bytes).size(), QSize(30, 40));
        QVERIFY(v->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled());
        QCOMPARE(h.rowDump(h.idOf(QStringLiteral("B 彩色"))), row);
    }

    // The resize dialog starts from the shown size; OK with both sides resamples (one undo
    // step), OK with a side of 0 changes nothing but still counts as an edit, Cancel is no edit.
    void resizeThroughDialog() {
        auto v = m_host->viewerAt(1);
        auto* save = v->findChild<QToolButton*>(QStringLiteral("tbSave"));
        // The first dialog is cancelled, which must leave the width at 40 and save disabled.
        testsupport::whenModal<TFrm_Resize>([](TFrm_Resize* d) { d->BtnCancel->click(); });
        trigger(*v, "ActSize");
        QVERIFY(!save->isEnabled());
        QCOMPARE(v->ImageEn1()->imageWidth(), 40);

        QString title, height;
        int origWidth = 0;
        // 20 × 15 is half of 40 × 30. With nearest sampling, (10, 0) falls in the red rows and (0,
        // 10) in the green columns of the source, so exact colours survive.
        testsupport::whenModal<TFrm_Resize>([&](TFrm_Resize* d) {
            title = d->windowTitle();
            origWidth = d->OrigWidth();
            d->Edit1->setText(QStringLiteral("20"));
            d->Edit2->setText(QStringLiteral("15"));
            d->ComboBox1->setCurrentIndex(7);   // Nearest
            height = d->Edit2->text();
            d->BtnOK->click();
        });
        trigger(*v, "ActSize");
        QCOMPARE(title, QStringLiteral("调整照片大小"));
        QCOMPARE(origWidth, 40);
        QCOMPARE(v->ImageEn1()->image().size(), QSize(20, 15));
        QCOMPARE(v->ImageEn1()->image().pixel(10, 0), kRed);
        QCOMPARE(v->ImageEn1()->image().pixel(0, 10), kGreen);
        QCOMPARE(panel(*v, 3), QStringLiteral("20×15 真彩色32位"));
        QVERIFY(save->isEnabled());
        QVERIFY(v->canUndo());
        trigger(*v, "U1");
        QCOMPARE(v->ImageEn1()->imageWidth(), 40);

        v = m_host->viewerAt(1);
        save = v->findChild<QToolButton*>(QStringLiteral("tbSave"));
        // A width of 0 leaves the image at 40 wide and records no undo step, though save is
        // enabled.
        testsupport::whenModal<TFrm_Resize>([](TFrm_Resize* d) {
            d->Edit1->setText(QStringLiteral("0"));
            d->BtnOK->click();
        });
        trigger(*v, "ActSize");
        QCOMPARE(v->ImageEn1()->imageWidth(), 40);
        QVERIFY(save->isEnabled());
        QVERIFY(!v->canUndo());
    }

    // Properties describe the viewer's image, edits included.
    void propertiesOfEditedImage() {
        // The dialog is expected to report the turned size, width 30 and height 40, not the stored
        // one.
        auto v = m_host->viewerAt(1);
        v->run(QStringLiteral("N68Click"));
        QString size, name;
        testsupport::whenModal<TFrm_PicProp>([&](TFrm_PicProp* d) {
            size = d->findChild<QLabel*>(QStringLiteral("lbFbl"))->text();
            name = d->findChild<QLabel*>(QStringLiteral("lbPicName"))->text();
            d->close();
        });
        trigger(*v, "N6");
        QCOMPARE(size, QStringLiteral("30（宽） ×40（高）"));
        QVERIFY2(name.contains(QStringLiteral("B 彩色")), qPrintable(name));
    }

    // Printing asks first and prints the shown (edited) image; a PDF file stands for the printer.
    void printAfterQuestion() {
        auto v = m_host->viewerAt(1);
        v->run(QStringLiteral("N68Click"));
        const QString pdf = m_dir->filePath(QStringLiteral("page.pdf"));
        // The printer writes a PDF to a file, so the output can be checked on disk.
        v->printer().setOutputFormat(QPrinter::PdfFormat);
        v->printer().setOutputFileName(pdf);
        m_asked.clear();
        // Exactly one question is expected: Yes/No with the information icon. The responder
        // answers Yes, and a file starting with "%PDF" is then expected.
        trigger(*v, "N4");
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().title, QStringLiteral("提示信息"));
        QCOMPARE(m_asked.first().text, QStringLiteral("您真的要打印当前照片吗？"));
        QCOMPARE(m_asked.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m_asked.first().icon, QMessageBox::Information);
        QVERIFY(fileBytes(pdf).startsWith("%PDF"));
    }

    // ---- bad input ----------------------------------------------------------------------

    void photoThatIsNoImage() {
        Host& h = *m_host;
        // The notices are cleared after the album is selected, so only what opening the viewer
        // raises is counted.
        h.selectAlbum(QStringLiteral("坏照片"));
        ui::clearNoticeHistory();
        auto v = h.viewerAt(0);
        QVERIFY(v->ImageEn1()->isEmpty());
        QVERIFY(!ui::noticeHistory().isEmpty());
        QCOMPARE(ui::noticeHistory().last().kind, int(ui::NoticeError));
        QCOMPARE(panel(*v, 1), QString());
        // A turn and a save on an empty image must leave the stored text bytes untouched.
        v->run(QStringLiteral("N68Click"));
        v->run(QStringLiteral("tbSaveClick"));
        QCOMPARE(h.blob(h.idOf(QStringLiteral("坏"))), QByteArray("this is not a picture at all"));
    }

    // A row deleted while the viewer is open: stepping to it leaves the picture as it was, and
    // saving the shown photo after its own row went tells so and writes nothing.
    void rowDeletedWhileOpen() {
        Host& h = *m_host;
        auto v = h.viewerAt(0);
        // The row is deleted straight through SQL, so the browser still lists it at row 1.
        // Stepping there leaves photo A's 64 × 48 picture on screen.
        h.lib.ExecuteSql(QStringLiteral("delete from picture where pic_name='B 彩色'"));
        trigger(*v, "ActNext");
        QCOMPARE(h.browser->selectedRow(), 1);
        QCOMPARE(v->ImageEn1()->imageWidth(), 64);
        QVERIFY(v->ImageEn1()->image().size() == QSize(64, 48));
        trigger(*v, "ActPrior");
        const qint64 id = h.idOf(QStringLiteral("A 彩色"));
        // Photo A's own row is deleted next. Saving must raise exactly one message, keep save
        // enabled and leave no row named "A 彩色".
        h.lib.ExecuteSql(QStringLiteral("delete from picture where id=") + QString::number(id));
        v->run(QStringLiteral("N68Click"));
        m_asked.clear();
        v->run(QStringLiteral("tbSaveClick"));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().text, QStringLiteral("照片库中已经没有这张照片，无法保存！"));
        QVERIFY(v->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled());
        QCOMPARE(h.idOf(QStringLiteral("A 彩色")), qint64(-1));
    }

    // The temporary file removed while its photo is shown: edits and the save take the whole
    // photo from the library again.
    void temporaryFileRemovedWhileShown() {
        Host& h = *m_host;
        {
            // A photo larger than the area is shown from a reduced decode of its file.
            addBigPhotos();
            // In album 3, the big photo at row 1 is shown from a reduced decode. After its
            // temporary file is removed, the clockwise turn must yield the full 1200 × 1600. The
            // red rows 0-2 become columns 1197-1199, hence (1199, 800). The temporary file is
            // written again.
            h.selectAlbum(QStringLiteral("空相册"));
            auto big = h.viewerAt(0);
            trigger(*big, "ActNext");
            QVERIFY(QFile::remove(h.browser->rowTempFile(1)));
            big->run(QStringLiteral("N68Click"));
            QCOMPARE(big->ImageEn1()->image().size(), QSize(1200, 1600));
            QCOMPARE(big->ImageEn1()->image().pixel(1199, 800), kRed);
            QVERIFY(QFile::exists(h.browser->rowTempFile(1)));
            h.selectAlbum(QStringLiteral("旅行"));
        }
        auto v = h.viewerAt(1);
        // The same sequence is run on the small PNG, and the saved blob must be the 30 × 40 turn
        // with red in its last column.
        QVERIFY(QFile::remove(h.browser->rowTempFile(1)));
        v->run(QStringLiteral("N68Click"));
        QCOMPARE(v->ImageEn1()->imageWidth(), 30);
        v->run(QStringLiteral("tbSaveClick"));
        QImage stored;
        QVERIFY(stored.loadFromData(h.blob(h.idOf(QStringLiteral("B 彩色")))));
        QCOMPARE(stored.size(), QSize(30, 40));
        QCOMPARE(stored.pixel(29, 20), kRed);
    }

    void saveIntoReadOnlyLibrary() {
        Host& h = *m_host;
        const qint64 id = h.idOf(QStringLiteral("B 彩色"));
        const QStringList before = h.rowDump(id);
        const QString path = h.lib.path();
        auto v = h.viewerAt(1);
        v->run(QStringLiteral("N68Click"));
        // The connection is reopened read-only on the same file. The save must end in one message
        // with save still enabled and the row unchanged.
        h.lib.AdoConn().close();
        h.lib.AdoConn().setConnectionString(QString::fromLatin1(db::kReadOnlyConnection) + path);
        h.lib.AdoConn().open();
        m_asked.clear();
        v->run(QStringLiteral("tbSaveClick"));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().text, QStringLiteral("当前照片库是以只读方式打开的，不能进行修改！"));
        QVERIFY(v->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled());
        QCOMPARE(h.rowDump(id), before);
    }

    // The library on a small file system that is full: the engine's error is reported, the row
    // keeps its photo and the viewer goes on.
    void saveOnFullDisk() {
        const QString mountPoint = m_dir->filePath(QStringLiteral("small"));
        QDir().mkpath(mountPoint);
        // Mounting needs privileges the run may not have; the test is then skipped before anything
        // needs undoing.
        if (::mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0, "size=2m") != 0)
            QSKIP("mounting a small tmpfs is not permitted here");
        // The destructor detaches the mount when the function ends, including when a failed check
        // returns early.
        struct Unmount {
            QString point;
            ~Unmount() { ::umount2(point.toLocal8Bit().constData(), MNT_DETACH); }
        } unmount{mountPoint};
        Host& h = *m_host;
        const qint64 id = h.idOf(QStringLiteral("B 彩色"));
        const QString copy = mountPoint + QStringLiteral("/lib.pmd");
        const QString path = h.lib.path();
        // The library is copied onto the 2 MiB file system and reopened there, so its writes are
        // limited by that space.
        h.lib.AdoConn().close();
        QVERIFY(QFile::copy(path, copy));
        h.lib.AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + copy);
        h.lib.AdoConn().open();
        const QStringList before = h.rowDump(id);
        // Fill the file system, then ask for a save of a photo that needs new pages.
        {
            QFile filler(mountPoint + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'x');
            // 64 KiB blocks are written until a write comes up short, leaving no room on the file
            // system.
            while (filler.write(block) == block.size()) {}
        }
        // qRgb keeps the low 8 bits of each argument, so these products and XORs give busy, poorly
        // compressible pixels. A 400 × 400 image then needs more pages than the full disk can
        // give.
        QImage big(400, 400, QImage::Format_RGB32);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) big.setPixel(x, y, qRgb((x * 37) ^ y, (y * 91) ^ x, x * y));
        auto v = h.viewerAt(1);
        // The image is replaced directly and MarkModified is called so that tbSaveClick treats it
        // as an edit to store.
        v->ImageEn1()->setImage(big);
        v->MarkModified();
        m_asked.clear();
        v->run(QStringLiteral("tbSaveClick"));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().icon, QMessageBox::Critical);
        QVERIFY(v->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled());
        QFile::remove(mountPoint + QStringLiteral("/filler"));
        QCOMPARE(h.rowDump(id), before);
        // The connection on the copy is closed before the function ends and the mount is detached.
        h.lib.AdoConn().close();
    }

    // "自动适应窗口" = "True" shows every photo whole, shrinking only; otherwise the viewer opens
    // at 100 % and later photos wider than the area are fitted to its width.
    void openingZoomRule() {
        // Without the parameter, the first photo opens at 100 % even though it is wider than the
        // area. After ActNext the shown width must fit the area while being no narrower than the
        // area minus one vertical scroll bar and one pixel.
        Host& h = *m_host;
        addBigPhotos();
        h.selectAlbum(QStringLiteral("空相册"));
        QCOMPARE(h.browser->rowCount(), 2);
        auto v = h.viewerAt(0);
        image::ImageView* view = v->ImageEn1();
        QCOMPARE(view->zoom(), 100.0);
        trigger(*v, "ActNext");
        const double shownWidth = 1600 * view->zoom() / 100;
        const int areaWidth = view->maximumViewportSize().width();
        const int bar = view->verticalScrollBar()->sizeHint().width();
        QVERIFY2(shownWidth <= areaWidth && shownWidth >= areaWidth - bar - 1, qPrintable(QString::number(shownWidth)));

        // With "自动适应窗口" set, each opening must shrink below 100 %, fit both sides within half a
        // pixel and touch at least one side within a pixel. The photo reached by ActNextPic must
        // fit the height too.
        h.lib.WriteParameter(QStringLiteral("自动适应窗口"), QStringLiteral("True"));
        for (int row : {0, 1}) {
            v = h.viewerAt(row);
            view = v->ImageEn1();
            const QSize area = view->maximumViewportSize();
            QVERIFY2(view->zoom() < 100.0, qPrintable(QString::number(view->zoom())));
            QVERIFY(1600 * view->zoom() / 100 <= area.width() + 0.5);
            QVERIFY(1200 * view->zoom() / 100 <= area.height() + 0.5);
            QVERIFY(1600 * view->zoom() / 100 >= area.width() - 1 || 1200 * view->zoom() / 100 >= area.height() - 1);
            trigger(*v, "ActNextPic");
            QVERIFY(1200 * view->zoom() / 100 <= view->maximumViewportSize().height() + 0.5);
        }
        // Small photos stay at their own size.
        h.selectAlbum(QStringLiteral("旅行"));
        // The 40 × 30 photo fits 800 × 600, so it stays at 100 %.
        v = h.viewerAt(1);
        QCOMPARE(v->ImageEn1()->zoom(), 100.0);
    }

    // Options, about and help.
    void otherCommands() {
        Host& h = *m_host;
        QWidget* settingsParent = nullptr;
        viewer::ViewerContext context = h.context();
        // The callback records the parent it receives; O1 is expected to pass the viewer itself.
        context.openSettings = [&](QWidget* parent) { settingsParent = parent; };
        h.browser->selectRow(0);
        viewer::TFrm_View v(context);
        v.openSelectedPhoto();
        trigger(v, "O1");
        QCOMPARE(settingsParent, &v);

        bool aboutShown = false;
        testsupport::whenModal<TFrm_About>([&](TFrm_About* about) {
            aboutShown = true;
            about->close();
        });
        trigger(v, "N35");
        QVERIFY(aboutShown);

        const QString program = m_dir->filePath(QStringLiteral("program/"));
        QDir().mkpath(program);
        QFile page(program + QStringLiteral("help.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>帮助</body></html>");
        page.close();
        // The program folder is pointed at a folder holding help.html for the two N34 triggers and
        // reset afterwards. The second trigger must reuse the visible help window rather than add
        // another.
        ui::paths::setProgramDir(program);
        trigger(v, "N34");
        trigger(v, "N34");
        ui::paths::setProgramDir({});
        QCOMPARE(v.findChildren<HelpWindow*>().size(), 1);
        QVERIFY(v.findChild<HelpWindow*>()->isVisible());

        // "幻灯放映" ticks and starts the slide show, a second time clears and stops it.
        trigger(v, "ActAuto");
        QVERIFY(v.action(QStringLiteral("ActAuto"))->isChecked());
        QVERIFY(v.slideShow().running());
        trigger(v, "ActAuto");
        QVERIFY(!v.action(QStringLiteral("ActAuto"))->isChecked());
        QVERIFY(!v.slideShow().running());
    }

    // ---- decoding ahead -----------------------------------------------------------------

    void decodeAheadCache() {
        const QString a = m_dir->filePath(QStringLiteral("a.png")), b = m_dir->filePath(QStringLiteral("b.png")),
                      c = m_dir->filePath(QStringLiteral("c.png"));
        QVERIFY(markedChart(40, 30).save(a));
        QVERIFY(grey8(20, 10).save(b));
        QVERIFY(palette8(30, 30).save(c));
        // A key is a path plus a requested size. An empty size asks for the full picture, while kc
        // asks for 15 × 15 of the 30 × 30 palette image.
        const viewer::DecodeAhead::Key ka{a, {}}, kb{b, {}}, kc{c, QSize(15, 15)};
        {
            // The budget is 1 << 20 bytes, 1 MiB, ample for all three pictures.
            viewer::DecodeAhead ahead(1 << 20);
            ahead.want({ka, kb, kc});
            QTRY_COMPARE(ahead.held(), 3);
            // A hit counts only for a key that is held. The reduced result still reports the
            // original 30 × 30 and the palette kind.
            const image::LoadResult got = ahead.take(kc);
            QCOMPARE(ahead.hits(), 1);
            QCOMPARE(got.document.image.size(), QSize(15, 15));
            QCOMPARE(got.document.originalSize, QSize(30, 30));
            QCOMPARE(got.document.pixelFormat.kind, image::PixelKind::Palette8);
            // A new list drops what it no longer names: nothing stale is kept or handed out.
            ahead.want({kb});
            QCOMPARE(ahead.held(), 1);
            QCOMPARE(ahead.take(ka).document.image.size(), QSize(40, 30));
            QCOMPARE(ahead.hits(), 1);
            QCOMPARE(ahead.take(kb).document.image.size(), QSize(20, 10));
            QCOMPARE(ahead.hits(), 2);
            // A rewritten file is decoded again.
            QVERIFY(grey8(11, 7).save(b));
            // forget drops what is held for b, so the rewritten 11 × 7 file is decoded.
            ahead.forget(b);
            QCOMPARE(ahead.take(kb).document.image.size(), QSize(11, 7));
        }
        {
            // A file that cannot be read is not held: its error comes when it is shown.
            viewer::DecodeAhead ahead(1 << 20);
            const QString bad = m_dir->filePath(QStringLiteral("bad.png"));
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
            f.close();
            ahead.want({{bad, {}}, ka});
            QTRY_COMPARE(ahead.held(), 1);
            QVERIFY(!ahead.take({bad, {}}).ok());
            QCOMPARE(ahead.hits(), 0);
        }
        {
            // Room for the first picture only.
            viewer::DecodeAhead ahead(40 * 30 * 4);
            ahead.want({ka, kb});
            QTRY_COMPARE(ahead.held(), 1);
            QCOMPARE(ahead.take(kb).document.image.size(), QSize(11, 7));
            QCOMPARE(ahead.hits(), 0);
            QCOMPARE(ahead.take(ka).document.image.size(), QSize(40, 30));
            QCOMPARE(ahead.hits(), 1);
        }
    }

    // The viewer names the next two photos and the previous one; stepping on takes the next
    // from them, and a photo saved meanwhile shows as saved.
    void viewerDecodesNeighbours() {
        Host& h = *m_host;
        // From row 1 the held keys are rows 0, 2 and 3, whose temporary files must already exist.
        // Stepping to row 2 must be a hit.
        auto v = h.viewerAt(1);
        QTRY_COMPARE(v->decodeAhead().held(), 3);
        for (int row : {0, 2, 3}) QVERIFY(QFile::exists(h.browser->rowTempFile(row)));
        trigger(*v, "ActNext");
        QCOMPARE(v->decodeAhead().hits(), 1);
        QCOMPARE(panel(*v, 3), QStringLiteral("20×10 256色"));
        // After C is turned and saved, its stale decode must not be handed out: returning to it
        // shows 10 × 20, the saved turn.
        v->run(QStringLiteral("N68Click"));
        v->run(QStringLiteral("tbSaveClick"));
        QTRY_COMPARE(v->decodeAhead().held(), 3);
        trigger(*v, "ActNext");
        trigger(*v, "ActPrior");
        QCOMPARE(v->ImageEn1()->imageWidth(), 10);
        QCOMPARE(v->ImageEn1()->imageHeight(), 20);
    }

    // ---- transitions --------------------------------------------------------------------

    void transitionEffects() {
        Host& h = *m_host;
        // With no "随机使用切换效果" row in the library, the first step is expected to use effect 25, and
        // the transition is still running right after the trigger.
        auto v = h.viewerAt(0);
        v->show();
        trigger(*v, "ActNext");   // no "随机使用切换效果" row
        QCOMPARE(v->lastTransitionEffect(), 25);
        QVERIFY(v->transitionRunning());
        // A key during the transition ends it at once and is served.
        trigger(*v, "ActNext");
        QCOMPARE(h.browser->selectedRow(), 2);
        QTest::keyClick(v.get(), Qt::Key_A);
        QVERIFY(!v->transitionRunning());
        h.lib.WriteParameter(QStringLiteral("随机使用切换效果"), QStringLiteral("True"));
        QSet<int> seen;
        // With the random parameter set, 40 steps must each use an effect between 1 and 29, and
        // more than one distinct effect must appear.
        for (int i = 0; i < 40; ++i) {
            trigger(*v, "ActNextPic");
            const int effect = v->lastTransitionEffect();
            QVERIFY2(effect >= 1 && effect <= 29, qPrintable(QString::number(effect)));
            seen.insert(effect);
        }
        QVERIFY(seen.size() > 1);
    }
};

// QTEST_MAIN creates the QApplication that runs the slots. The moc include is required because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestViewer)
#include "test_viewer.moc"
