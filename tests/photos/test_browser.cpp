// The photo browser on a real library file with real image files: listing albums in both
// orders, the preview with its temporary files, information rows and status texts, the
// preview tools, the view commands, thumbnails, and photos whose bytes are no image.
#include <exiv2/exiv2.hpp>

#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/CaptionLayout.h"
#include "photos/IconItemDelegate.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoListModel.h"
#include "photos/PhotoListView.h"
#include "photos/PreviewDecode.h"
#include "photos/ScanSourceDialog.h"
#include "photos/ThumbnailDelegate.h"
#include "photos/ThumbnailModel.h"
#include "photos/ThumbnailView.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/image/ImageView.h"
#include "store/PhotoLibrary.h"
#include "support/AlbumTree.h"
#include "support/SilentSaned.h"
#include "support/TestFiles.h"
#include "support/TestLibrary.h"
#include "support/TreeNodes.h"
#include "ui/Notice.h"
#include "ui/Utils.h"
#include "ui/WaitWindows.h"

namespace {

using testsupport::fileBytes;

// The captions the information panel is expected to list, in this order, for every photo shown.
// Tests compare row captions against this list and count rows by its size. b.jpg has one row more,
// whose name and value are both its IPTC caption.
const QStringList kInfoCaptions = {
    "相机厂家", "相机型号", "固件版本", "拍摄时间", "修改时间", "曝光模式", "快门速度",
    "曝光补偿", "最大光圈", "光圈系数", "感光度ISO", "焦距",     "闪光灯",   "白平衡",
    "光源",     "测光方式", "照片高度", "照片宽度", "色彩空间", "用户注释", "照片描述"};

// Encodes image in memory into the given format, so fixtures can be stored as blobs without a
// file. A failed encode ends the whole run through qFatal instead of returning empty bytes, which
// would look like the deliberately empty photo.
QByteArray encoded(const QImage& image, const char* format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) qFatal("cannot encode a %s fixture", format);
    return bytes;
}

// Gives a w by h image of one colour. The format parameter lets the Colours album get grey pixel
// formats; RGB32 is the default.
QImage solid(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// A picture whose top-left quarter is red and the rest blue: rotations can be told apart.
QImage marked(int w, int h) {
    QImage image = solid(w, h, Qt::blue);
    // The loops cover x below w/2 and y below h/2. For 40 x 30 the red block is x 0 to 19 and y 0
    // to 14, so after a turn the corner pixels show which way the image went.
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Camera data the way a camera writes it, through Exiv2 on the file.
void writeCameraData(const QString& path, const QByteArray& exifThumbnail = {}) {
    // Opens the JPEG already saved on disk and reads its existing metadata first. The tags set
    // below are added to that metadata and saved by writeMetadata at the end.
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    file->readMetadata();
    Exiv2::ExifData& exif = file->exifData();
    exif["Exif.Image.Make"] = "TestMaker";
    exif["Exif.Image.Model"] = "Model X";
    exif["Exif.Image.DateTime"] = "2021:05:07 10:11:12";
    exif["Exif.Image.ImageDescription"] = "a test photo";
    exif["Exif.Photo.DateTimeOriginal"] = "2021:05:06 07:08:09";
    // ExposureProgram 2, MeteringMode 5 and ColorSpace 1 are expected back in the panel as those
    // plain numbers, and Flash 1 as the flash-used text.
    exif["Exif.Photo.ExposureProgram"] = uint16_t(2);
    // 1/250 is expected in the panel as 0.004 and 56/10 as 5.6, each in the system's decimal
    // notation (see number()).
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
    exif["Exif.Photo.Flash"] = uint16_t(1);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(35, 1);
    exif["Exif.Photo.MeteringMode"] = uint16_t(5);
    exif["Exif.Photo.ColorSpace"] = uint16_t(1);
    // The leading charset=Ascii is Exiv2's notation for the comment's encoding. The panel is
    // expected to show only the text after it, hello camera.
    exif["Exif.Photo.UserComment"] = "charset=Ascii hello camera";
    // A thumbnail is embedded only when bytes are passed. camera.jpg therefore has camera data but
    // no thumbnail of its own, and withthumb.jpg has both.
    if (!exifThumbnail.isEmpty()) {
        Exiv2::ExifThumb thumb(exif);
        thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(exifThumbnail.constData()),
                               static_cast<long>(exifThumbnail.size()));
    }
    // The IPTC caption is expected as an extra last row of the information panel, with this text
    // as both its name and its value.
    file->iptcData()["Iptc.Application2.Caption"] = "iptc caption";
    file->writeMetadata();
}

// Counts regular files only, so before-and-after counts of the temporary folder ignore any
// subfolders.
int filesIn(const QString& dir) {
    return static_cast<int>(QDir(dir).entryList(QDir::Files).size());
}

// Replaces the dot with the system locale's decimal point. For example, 5.6 becomes 5,6 under a
// locale that writes a comma, which matches how the panel formats fractional values.
QString number(const char* text) {
    return QString::fromLatin1(text).replace(u'.', QLocale::system().decimalPoint());
}

}  // namespace

// Each test slot gets a fresh window from init over one library that initTestCase fills once. Of
// the tests shown, only photoDeletedMeanwhile changes the library's rows itself.
class TestBrowser final : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    // Folder for the source files that blobs are loaded from. It ends in a slash, so file names
    // can be appended directly.
    QString m_fixtures;
    // Shared by all tests. Its connection is opened in initTestCase and closed by nothing shown,
    // so backgroundWorkStops can expect at least one open handle to the file.
    store::PhotoLibrary m_library;
    // Because this is keyed by name, every fixture photo has a distinct name. Tests compare
    // written temporary files against these bytes.
    QHash<QString, QByteArray> m_bytes;   // photo name -> stored bytes

    // A host like the main window: tree on the left, list above preview, info below tree.
    std::unique_ptr<QWidget> m_window;
    // These point into m_window's children. They are valid only between init and cleanup, where
    // the window is deleted with all of them.
    QTreeWidget* m_tree = nullptr;
    TTreeMaker* m_maker = nullptr;
    QStatusBar* m_status = nullptr;
    photos::PhotoBrowser* m_browser = nullptr;

    // Inserts an album under parent and returns the new row's id from the connection. initTestCase
    // passes 0 for the top album and that album's id for the others.
    qint64 addAlbum(const QString& name, qint64 parent) {
        m_library.AdoConn().execute(
            QStringLiteral("insert into Album(name,parent_id,remark) values('%1',%2,'')")
                .arg(name)
                .arg(parent));
        return m_library.AdoConn().lastInsertId();
    }

    // Adds a photo the way the photo commands do: an empty result, a new row, the blob
    // loaded from a file.
    qint64 addPhoto(qint64 album, const QString& name, const QString& remark,
                    const QByteArray& bytes, const QString& sourceName = {}) {
        // The file name is prefixed with the number of photos added so far. The first photo's
        // source is 0-c.jpg and the third's 2-a.png, which keeps source files apart across albums.
        const QString source = m_fixtures + QString::number(m_bytes.size()) + u'-' + name;
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write a fixture");
        file.write(bytes);
        file.close();
        // A condition that no row meets gives an empty result that still has the picture table's
        // columns. One new row is inserted into it and posted.
        db::Query& q = m_library.temp(QStringLiteral("select * from picture where 1<>1"));
        q.open();
        q.insert();
        q.setInteger(QStringLiteral("album_id"), album);
        q.setText(QStringLiteral("pic_name"), name);
        q.setText(QStringLiteral("create_date"), QStringLiteral("2024-01-02 03:04:05"));
        // Without a given source name, a Windows-style path ending in the photo's own name is
        // stored. The sourceExtensions cases show such a path yields the name's extension.
        q.setText(QStringLiteral("file_name"),
                  sourceName.isEmpty() ? QStringLiteral("C:\\pictures\\") + name : sourceName);
        q.setText(QStringLiteral("remark"), remark);
        // The blob is read back from the file just written, so stored bytes equal bytes exactly,
        // including the empty one.
        q.loadBlobFromFile(QStringLiteral("pic_content"), source);
        q.post();
        q.close();
        // Recorded after the post, so m_bytes.size() numbers the next fixture file.
        m_bytes.insert(name, bytes);
        // Read after post and close, this gives the new picture row's id (not used by
        // initTestCase).
        return m_library.AdoConn().lastInsertId();
    }

    QTreeWidgetItem* node(const QString& caption) const {
        return testsupport::findNode(m_tree, caption);
    }

    // Selects the album as the user's keyboard would: the tree's hook runs TreeChange.
    void openAlbum(const QString& caption) {
        QTreeWidgetItem* n = node(caption);
        QVERIFY2(n, qPrintable(caption));
        // Setting the current item fires the handler that init installed, which calls TreeChange.
        // The check below confirms the tree reports the same node as selected.
        m_tree->setCurrentItem(n);
        QCOMPARE(albums::selectedNode(m_tree), n);
    }

    // Panels are numbered from 0. In the checks below, 0 holds the album total, 1 the bit depth, 2
    // the size and colour name, 4 the zoom, and 5 the shown photo's name followed by its temporary
    // file.
    QString status(int panel) const { return m_browser->statusPanel(panel)->text(); }
    photos::PhotoListView* list() const { return m_browser->ListView1(); }
    image::ImageView* preview() const { return m_browser->ImageEn1(); }

    // Captions in row order, as the list shows them in whichever order it was loaded.
    QStringList listCaptions() const {
        QStringList captions;
        for (int r = 0; r < list()->rowCount(); ++r) captions << list()->caption(r);
        return captions;
    }

    // Reads the information panel as name-value pairs. Every row is expected to have an item in
    // both columns.
    QList<QPair<QString, QString>> infoRows() const {
        QList<QPair<QString, QString>> rows;
        const QTableWidget* info = m_browser->lvInfo();
        for (int r = 0; r < info->rowCount(); ++r)
            rows.append({info->item(r, 0)->text(), info->item(r, 1)->text()});
        return rows;
    }

    // Returns <missing> when no row has the caption. A missing row then fails a comparison with an
    // empty value instead of matching it.
    QString infoValue(const QString& caption) const {
        for (const auto& row : infoRows())
            if (row.first == caption) return row.second;
        return QStringLiteral("<missing>");
    }

    // Selects the row and then calls the click handler, which shows the photo, fills the
    // information panel and sets the status texts.
    void showRow(int row) {
        list()->selectRow(row);
        m_browser->ListView1Click();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_base.isValid());
        for (const char* sub : {"home", "tmp", "fixtures"}) QDir(m_base.path()).mkpath(sub);
        // Both variables are set before the browser or the temporary-folder helper is first used,
        // so the home and every temporary file land under m_base. The check below confirms the
        // temporary folder follows TMPDIR.
        qputenv("FOTARIX_HOME", QFile::encodeName(m_base.filePath("home")));
        qputenv("TMPDIR", QFile::encodeName(m_base.filePath("tmp")));
        m_fixtures = m_base.filePath("fixtures") + u'/';
        QVERIFY(ui::GetAppTempDir().startsWith(m_base.filePath("tmp")));

        // The library file is created empty in the new home and opened read-write through the
        // connection string prefix.
        const QString path = m_base.filePath("home/PicData.pmd");
        QVERIFY(testsupport::makeEmptyLibrary(path));
        m_library.AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + path);
        m_library.AdoConn().open();

        // The top album, with parent 0. The other albums hang below it, and the tree in each test
        // is built from it.
        const qint64 root = addAlbum(QStringLiteral("数码相册"), 0);
        // Names and remarks chosen so that name order and remark order differ.
        const QString exifJpeg = m_fixtures + "camera.jpg";
        QFile::remove(exifJpeg);
        QVERIFY(marked(64, 48).save(exifJpeg, "JPEG", 95));
        writeCameraData(exifJpeg);
        // By name the order is a.png, b.jpg, c.jpg. By remark, a.png and c.jpg (remark 1) come in
        // either order before b.jpg (remark 2).
        addPhoto(root, QStringLiteral("c.jpg"), QStringLiteral("1"),
                 encoded(solid(50, 40, Qt::green), "JPEG"));
        // b.jpg takes the camera data written into camera.jpg. It is the only photo in this album
        // with camera or IPTC values.
        addPhoto(root, QStringLiteral("b.jpg"), QStringLiteral("2"), fileBytes(exifJpeg));
        // a.png is 40 x 30 with the red quarter. It is first in name order, so it is shown when
        // the album opens; previewTools and informationRowsWithoutCameraData rely on that.
        addPhoto(root, QStringLiteral("a.png"), QStringLiteral("1"),
                 encoded(marked(40, 30), "PNG"));
        // An album with no photos, used to check that loading nothing keeps the preview.
        addAlbum(QStringLiteral("空相册"), root);

        const qint64 colours = addAlbum(QStringLiteral("Colours"), root);
        // One photo per pixel format, each with a different width from 33 to 37. Rows 0 to 4 in
        // name order match colourNames_data's rows.
        QImage mono(33, 20, QImage::Format_Mono);
        // A mono image is filled with colour index 1 of its table.
        mono.fill(1);
        QImage palette(34, 20, QImage::Format_Indexed8);
        QList<QRgb> table;
        // A full 256-entry table keeps the image an 8-bit palette image. The fill with index 7
        // uses one colour from it.
        for (int i = 0; i < 256; ++i) table << qRgb(i, 255 - i, i / 2);
        palette.setColorTable(table);
        palette.fill(7);
        addPhoto(colours, "1-mono.png", "", encoded(mono, "PNG"));
        addPhoto(colours, "2-palette.png", "", encoded(palette, "PNG"));
        addPhoto(colours, "3-grey8.png", "", encoded(solid(35, 20, Qt::gray, QImage::Format_Grayscale8), "PNG"));
        addPhoto(colours, "4-grey16.png", "", encoded(solid(36, 20, Qt::gray, QImage::Format_Grayscale16), "PNG"));
        addPhoto(colours, "5-rgb.png", "", encoded(solid(37, 20, Qt::yellow), "PNG"));

        const qint64 bad = addAlbum(QStringLiteral("Bad"), root);
        // In name order this album holds a valid 200 x 150 JPEG, plain text, the first half of the
        // same JPEG, zero bytes, and a second valid copy. photoDeletedMeanwhile deletes the last
        // from the table.
        const QByteArray jpeg = encoded(marked(200, 150), "JPEG");
        addPhoto(bad, "1-good.jpg", "", jpeg);
        addPhoto(bad, "2-text.jpg", "", QByteArray("this is a letter, not a picture\n"));
        addPhoto(bad, "3-truncated.jpg", "", jpeg.left(jpeg.size() / 2));
        addPhoto(bad, "4-empty.jpg", "", QByteArray());
        addPhoto(bad, "5-gone.jpg", "", jpeg);

        // Photos with and without an embedded thumbnail of another colour than the photo.
        const qint64 thumbs = addAlbum(QStringLiteral("Thumbs"), root);
        // A blue 640 x 480 photo whose embedded thumbnail is red. A red thumbnail in the view
        // shows the embedded one was used instead of a decode of the photo.
        const QString withThumb = m_fixtures + "withthumb.jpg";
        QFile::remove(withThumb);
        QVERIFY(solid(640, 480, Qt::blue).save(withThumb, "JPEG", 90));
        writeCameraData(withThumb, encoded(solid(160, 120, Qt::red), "JPEG"));
        addPhoto(thumbs, "embedded.jpg", "has a thumbnail", fileBytes(withThumb));
        addPhoto(thumbs, "plain.jpg", "no thumbnail", encoded(solid(640, 480, Qt::green), "JPEG"));
        // Bytes that are no image, to give one empty thumbnail box among real ones.
        addPhoto(thumbs, "text.jpg", "", QByteArray("no picture"));
        // Runs once, after every album and photo row exists and before any test builds the tree
        // from the library.
        m_library.ReloadAlbums();
    }

    // Builds a window like the main one for every test. The tree sits on the left above the
    // information host, the list host sits on the right above the preview host, and the status bar
    // runs along the bottom.
    void init() {
        ui::clearNoticeHistory();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        auto* column = new QVBoxLayout(m_window.get());
        auto* row = new QHBoxLayout;
        column->addLayout(row, 1);
        auto* left = new QVBoxLayout;
        m_tree = new QTreeWidget(m_window.get());
        m_tree->setObjectName(QStringLiteral("Tree"));
        m_tree->setHeaderHidden(true);
        left->addWidget(m_tree, 1);
        auto* infoHost = new QWidget(m_window.get());
        // A fixed height keeps the tree's share of the left column the same in every test.
        infoHost->setFixedHeight(220);
        new QVBoxLayout(infoHost);
        left->addWidget(infoHost);
        row->addLayout(left);
        auto* right = new QVBoxLayout;
        auto* listHost = new QWidget(m_window.get());
        new QVBoxLayout(listHost);
        auto* previewHost = new QWidget(m_window.get());
        new QVBoxLayout(previewHost);
        right->addWidget(listHost, 1);
        // The preview gets twice the list's stretch.
        right->addWidget(previewHost, 2);
        row->addLayout(right, 1);
        m_status = new QStatusBar(m_window.get());
        column->addWidget(m_status);

        m_maker = new TTreeMaker(m_window.get());
        // The tree is bound to the library's ADOQuery1, the same query ReloadAlbums was run for in
        // initTestCase.
        testsupport::bindAlbumTree(*m_maker, m_tree, &m_library.ADOQuery1());
        m_maker->setShowFindTreeMenu(false);

        photos::PhotoBrowser::Context context;
        context.library = &m_library;
        context.treeMaker = m_maker;
        context.tree = m_tree;
        context.listHost = listHost;
        context.previewHost = previewHost;
        context.infoHost = infoHost;
        context.statusBar = m_status;
        m_browser = new photos::PhotoBrowser(context, m_window.get());
        // Forwards every current-node change of the tree to TreeChange. This is how openAlbum and
        // the mouse click in mouseClickOnTreeLoadsThatAlbum load an album.
        albums::setTreeChangedHandler(m_tree, [this](QTreeWidget*, QTreeWidgetItem* n) {
            m_browser->TreeChange(n);
        });
        m_maker->BuildTree(QStringLiteral("0"));
        m_window->show();
        // Later tests measure cell sizes, click at positions and grab pixels, all of which need
        // the window shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Deleting the window also deletes the browser, tree, maker and hosts, whose pointers must not
    // be used again before the next init. The temporary files are then removed, so file counts
    // start fresh.
    void cleanup() {
        m_window.reset();
        ui::DeleteTempFiles();
    }

    // DisplayMode 1 is the list and 2 the thumbnails, and SortOrder 1 is by name and 2 by remark,
    // as the view command tests below show.
    void widgetsAndStartState() {
        QCOMPARE(m_browser->DisplayMode(), QStringLiteral("1"));
        QCOMPARE(m_browser->SortOrder(), QStringLiteral("1"));
        QCOMPARE(m_window->findChild<photos::PhotoListView*>("ListView1"), list());
        QVERIFY(m_window->findChild<photos::ThumbnailView*>("ImageEnMView1")->isHidden());
        QVERIFY(m_window->findChild<image::ImageView*>("ImageEn1"));
        QVERIFY(m_window->findChild<QProgressBar*>("ProgressBar1")->isHidden());
        QCOMPARE(m_window->findChild<QLabel*>("LabelListTitle")->text(), QStringLiteral("  照片列表"));

        // The report has six columns, and only the name and remark stay visible. The date, id and
        // temporary-file columns are hidden.
        const QTableView* report = list()->reportView();
        const QStringList headers = {"照片名称", "拍照日期", "修改日期", "照片说明", "id", "tempfileName"};
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(report->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        QCOMPARE(report->columnWidth(0), 300);
        QCOMPARE(report->columnWidth(3), 480);
        for (int c : {1, 2, 4, 5}) QVERIFY(report->isColumnHidden(c));
        QCOMPARE(report->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(report->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(report->showGrid());

        const auto* info = m_window->findChild<QTableWidget*>("lvInfo");
        QVERIFY(info);
        QCOMPARE(info->horizontalHeaderItem(0)->text(), QStringLiteral("属性名称"));
        QCOMPARE(info->horizontalHeaderItem(1)->text(), QStringLiteral("属性值"));
        QCOMPARE(info->columnWidth(0), 70);
        QCOMPARE(info->columnWidth(1), 125);

        // Panel 3 is marked -1 and its width is not checked. Panel 5 is checked separately below,
        // since it only has to be at least 50 wide.
        const int widths[] = {250, 70, 135, -1, 80};
        for (int p = 0; p < 5; ++p) {
            auto* panel = m_status->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(p));
            QVERIFY(panel);
            if (widths[p] > 0) QCOMPARE(panel->width(), widths[p]);
        }
        QVERIFY(m_status->findChild<QLabel*>("StatusPanel5")->width() >= 50);
    }

    void albumListsInBothOrders() {
        openAlbum(QStringLiteral("数码相册"));
        QCOMPARE(listCaptions(), QStringList({"a.png", "b.jpg", "c.jpg"}));
        // Loading an album selects and shows its first row.
        QCOMPARE(list()->selectedRow(), 0);
        QCOMPARE(status(0), QStringLiteral("  相册〖数码相册〗中总共包含 3 张照片"));
        // The sub-items: dates, remark, id; the temporary file only for the row shown.
        QCOMPARE(list()->subItem(1, 0), QStringLiteral("2024-01-02 03:04:05"));
        // In row 1 (b.jpg) the sub-items are the create date, an empty field, the remark 2 and,
        // checked only by count, the id.
        QCOMPARE(list()->subItem(1, 1), QString());
        QCOMPARE(list()->subItem(1, 2), QStringLiteral("2"));
        // Rows not shown have four sub-items. The shown row 0 has a fifth, its temporary file
        // name.
        QCOMPARE(list()->subItemCount(1), 4);
        QCOMPARE(list()->subItemCount(0), 5);

        // 302 sorts by remark and returns true as handled. SortOrder becomes 2.
        QVERIFY(m_browser->viewCommand(302));
        QCOMPARE(m_browser->SortOrder(), QStringLiteral("2"));
        // By remark; rows with equal remarks come as the database returns them.
        const QStringList byRemark = listCaptions();
        // Only b.jpg's place is fixed, since a.png and c.jpg share remark 1.
        QCOMPARE(byRemark.size(), 3);
        QCOMPARE(byRemark.last(), QStringLiteral("b.jpg"));
        QVERIFY(byRemark.contains("a.png") && byRemark.contains("c.jpg"));
        QCOMPARE(list()->subItem(0, 2), QStringLiteral("1"));
        QCOMPARE(list()->subItem(1, 2), QStringLiteral("1"));
        // After a reload nothing is selected. Selecting the first row happens only on opening an
        // album.
        QCOMPARE(list()->selectedRow(), -1);   // a reload selects nothing
        // 301 goes back to name order.
        QVERIFY(m_browser->viewCommand(301));
        QCOMPARE(listCaptions(), QStringList({"a.png", "b.jpg", "c.jpg"}));

        // Row colours of the report style alternate from the first row.
        const QAbstractItemModel* model = list()->reportView()->model();
        // Row 0 and row 1 take different colours, and row 1's colour is checked on column 3, so
        // the colour fills the whole row.
        QCOMPARE(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(239, 255, 251));
        QCOMPARE(model->index(1, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 251, 236));
    }

    void mouseClickOnTreeLoadsThatAlbum() {
        openAlbum(QStringLiteral("数码相册"));
        // Expanding makes Colours visible, so visualItemRect gives a real point to click on the
        // viewport as a user would.
        m_tree->expandAll();
        QTreeWidgetItem* colours = node(QStringLiteral("Colours"));
        const QPoint at = m_tree->visualItemRect(colours).center();
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(albums::selectedNode(m_tree), colours);
        // Colours has five photos, loaded by the click alone through the tree's handler.
        QCOMPARE(list()->rowCount(), 5);
        QCOMPARE(status(0), QStringLiteral("  相册〖Colours〗中总共包含 5 张照片"));
    }

    void emptyAlbumLeavesPreview() {
        openAlbum(QStringLiteral("数码相册"));
        // a.png is showing. Its image and panel 5's text must survive opening the empty album.
        const QImage before = preview()->image();
        QVERIFY(!before.isNull());
        const QString status5 = status(5);
        openAlbum(QStringLiteral("空相册"));
        QCOMPARE(list()->rowCount(), 0);
        QCOMPARE(list()->selectedRow(), -1);
        QCOMPARE(status(0), QStringLiteral("  相册〖空相册〗中总共包含 0 张照片"));
        // With no rows nothing is shown in place of the old preview, and the temporary-file text
        // of panel 5 stays as it was.
        QCOMPARE(preview()->image(), before);
        QCOMPARE(status(5), status5);
        // With no album selected the loaders change nothing.
        m_tree->clearSelection();
        // With neither a selection nor a current item, the loaders find no album and leave panel 0
        // as it was.
        m_tree->setCurrentItem(nullptr);
        m_browser->LoadPhotoList();
        QCOMPARE(status(0), QStringLiteral("  相册〖空相册〗中总共包含 0 张照片"));
        // No check follows this call; the test only needs it to return.
        m_browser->TreeChange(nullptr);
    }

    // The loaders let pending events run; a selection made then wins over the load under way.
    void selectionDuringALoad_data() {
        // Each row names the loader that is running when the queued selection arrives.
        QTest::addColumn<QString>("entry");
        QTest::newRow("TreeChange") << "TreeChange";
        QTest::newRow("LoadPhotoList") << "LoadPhotoList";
        QTest::newRow("LoadPhotoThumbnails") << "LoadPhotoThumbnails";
    }

    void selectionDuringALoad() {
        QFETCH(QString, entry);
        openAlbum(QStringLiteral("数码相册"));
        // LoadPhotoThumbnails needs thumbnail mode, so only that case switches to it first and
        // waits for that first load to end.
        if (entry == u"LoadPhotoThumbnails") QVERIFY(m_browser->viewCommand(312));
        QTRY_VERIFY(!m_browser->thumbnailsLoading());
        // The zero-delay shot is queued and runs only when events are processed. That happens
        // during the loader's event pumping, while it is still busy with 数码相册.
        QTimer::singleShot(0, m_tree, [this] { m_tree->setCurrentItem(node(QStringLiteral("Colours"))); });
        // Each loader starts on 数码相册, and the queued change to Colours must decide the final
        // state.
        if (entry == u"TreeChange") m_browser->TreeChange(node(QStringLiteral("数码相册")));
        else if (entry == u"LoadPhotoList") m_browser->LoadPhotoList();
        else m_browser->LoadPhotoThumbnails();
        // The tree, panel 0 and the rows must all be Colours, with no mix of the two albums.
        QCOMPARE(albums::selectedNode(m_tree), node(QStringLiteral("Colours")));
        QCOMPARE(status(0), QStringLiteral("  相册〖Colours〗中总共包含 5 张照片"));
        if (entry == u"LoadPhotoThumbnails") {
            QTRY_VERIFY(!m_browser->thumbnailsLoading());
            QCOMPARE(m_browser->ImageEnMView1()->count(), 5);
            QCOMPARE(m_browser->ImageEnMView1()->caption(0), QStringLiteral("1-mono.png"));
        } else {
            QCOMPARE(listCaptions().size(), 5);
            QCOMPARE(listCaptions().first(), QStringLiteral("1-mono.png"));
            QVERIFY(status(5).startsWith(QStringLiteral(" 1-mono.png ")));
        }
        // The progress bar is hidden again once the interrupted load has given way.
        QVERIFY(m_browser->ProgressBar1()->isHidden());
    }

    void priorAndNextStopAtTheEnds() {
        openAlbum(QStringLiteral("数码相册"));
        const QString first = status(5);
        // a.png is the first shown, so panel 5 starts with its name framed by spaces.
        QVERIFY(first.startsWith(QStringLiteral(" a.png ")));
        // At row 0, Prior keeps the selection and leaves panel 5 unchanged.
        m_browser->tbPriorClick();
        QCOMPARE(list()->selectedRow(), 0);
        QCOMPARE(status(5), first);
        m_browser->tbNextClick();
        QCOMPARE(list()->selectedRow(), 1);
        QVERIFY(status(5).startsWith(QStringLiteral(" b.jpg ")));
        // From row 1 the first Next reaches row 2, the last. The second Next keeps it there.
        m_browser->tbNextClick();
        m_browser->tbNextClick();
        QCOMPARE(list()->selectedRow(), 2);
        QVERIFY(status(5).startsWith(QStringLiteral(" c.jpg ")));
        m_browser->tbPriorClick();
        QCOMPARE(list()->selectedRow(), 1);
        // Without a selection neither moves.
        list()->selectRow(-1);
        // With no row selected, neither button selects one.
        m_browser->tbNextClick();
        m_browser->tbPriorClick();
        QCOMPARE(list()->selectedRow(), -1);
    }

    void sameRowWritesItsBlobOnce() {
        openAlbum(QStringLiteral("数码相册"));
        // Temporary files are written under the app's folder, which initTestCase pointed into
        // m_base.
        const QString temp = ui::GetAppTempDir();
        // The shown row's temporary file holds the stored bytes. Its extension comes from the
        // stored source name, C:\pictures\a.png here.
        const QString file = list()->rowTempFile(0);
        QVERIFY(file.startsWith(temp));
        QVERIFY(file.endsWith(QStringLiteral(".png")));
        QCOMPARE(fileBytes(file), m_bytes.value("a.png"));
        // Panel 5 reads a space, the name, a space, then the file path.
        QCOMPARE(status(5), QStringLiteral(" a.png ") + file);
        const int files = filesIn(temp);
        // Clicking the same row again reuses the row's file and writes no new one.
        m_browser->ListView1Click();
        QCOMPARE(list()->rowTempFile(0), file);
        QCOMPARE(filesIn(temp), files);

        // Once the files are gone, the next click writes a new file with a different name and
        // shows the photo from it.
        ui::DeleteTempFiles();
        m_browser->ListView1Click();
        const QString again = list()->rowTempFile(0);
        QVERIFY(again != file);
        QCOMPARE(fileBytes(again), m_bytes.value("a.png"));
        QCOMPARE(status(5), QStringLiteral(" a.png ") + again);
        QVERIFY(!preview()->isEmpty());
    }

    void informationRowsOfCameraJpeg() {
        openAlbum(QStringLiteral("数码相册"));
        // Row 1 is b.jpg, the only photo here with camera data.
        showRow(1);   // b.jpg
        const auto rows = infoRows();
        // The 21 captions plus one row for the IPTC caption.
        QCOMPARE(rows.size(), kInfoCaptions.size() + 1);
        for (int i = 0; i < kInfoCaptions.size(); ++i) QCOMPARE(rows[i].first, kInfoCaptions[i]);
        QCOMPARE(infoValue("相机厂家"), QStringLiteral("TestMaker"));
        QCOMPARE(infoValue("相机型号"), QStringLiteral("Model X"));
        QCOMPARE(infoValue("拍摄时间"), QStringLiteral("2021:05:06 07:08:09"));
        QCOMPARE(infoValue("修改时间"), QStringLiteral("2021:05:07 10:11:12"));
        QCOMPARE(infoValue("曝光模式"), QStringLiteral("2"));
        // 1/250 = 0.004, and 56/10 = 5.6 below, each in the system's decimal notation.
        QCOMPARE(infoValue("快门速度"), number("0.004"));
        QCOMPARE(infoValue("光圈系数"), number("5.6"));
        QCOMPARE(infoValue("焦距"), QStringLiteral("35"));
        // Flash value 1 gives the flash-used text.
        QCOMPARE(infoValue("闪光灯"), QStringLiteral("使用"));
        QCOMPARE(infoValue("测光方式"), QStringLiteral("5"));
        // The size rows come from the decoded picture, which is the 64 x 48 image saved as
        // camera.jpg.
        QCOMPARE(infoValue("照片高度"), QStringLiteral("48"));
        QCOMPARE(infoValue("照片宽度"), QStringLiteral("64"));
        QCOMPARE(infoValue("色彩空间"), QStringLiteral("1"));
        // The charset marker is dropped from the user comment.
        QCOMPARE(infoValue("用户注释"), QStringLiteral("hello camera"));
        QCOMPARE(infoValue("照片描述"), QStringLiteral("a test photo"));
        QCOMPARE(rows.last(), qMakePair(QStringLiteral("iptc caption"), QStringLiteral("iptc caption")));
        // Panel 1 gives the bit depth and panel 2 the size with the browser's colour name.
        QCOMPARE(status(1), QStringLiteral("24Bit"));
        QCOMPARE(status(2), QStringLiteral("64×48 真彩色32位"));

        // Row colours of the information panel.
        const QTableWidget* info = m_browser->lvInfo();
        // Alternating colours: row 0 and row 1 differ, and the colour is set on both columns.
        QCOMPARE(info->item(0, 0)->background().color(), QColor(244, 252, 227));
        QCOMPARE(info->item(1, 1)->background().color(), QColor(254, 255, 243));
    }

    void informationRowsWithoutCameraData() {
        // a.png has no EXIF or IPTC data, so no extra row appears.
        openAlbum(QStringLiteral("数码相册"));   // a.png is shown first
        const auto rows = infoRows();
        QCOMPARE(rows.size(), kInfoCaptions.size());
        const QStringList texts = {"相机厂家", "相机型号", "固件版本", "拍摄时间", "修改时间", "用户注释", "照片描述"};
        const QStringList numbers = {"曝光模式", "快门速度", "曝光补偿", "最大光圈", "光圈系数", "感光度ISO",
                                     "焦距", "白平衡", "光源", "测光方式", "色彩空间"};
        // Text rows are empty, number rows show 0 and flash shows the not-used text. The size
        // still comes from the picture itself.
        for (const QString& caption : texts) QCOMPARE(infoValue(caption), QString());
        for (const QString& caption : numbers) QCOMPARE(infoValue(caption), QStringLiteral("0"));
        QCOMPARE(infoValue("闪光灯"), QStringLiteral("未使用"));
        QCOMPARE(infoValue("照片高度"), QStringLiteral("30"));
        QCOMPARE(infoValue("照片宽度"), QStringLiteral("40"));
    }

    void colourNames_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("size");
        // Rows index the Colours album in name order, 1-mono.png to 5-rgb.png. The expected texts
        // are the browser's own names for each depth.
        QTest::newRow("1-bit") << 0 << "1Bit" << "33×20 16色";
        QTest::newRow("8-bit palette") << 1 << "8Bit" << "34×20 256色";
        QTest::newRow("8-bit grey") << 2 << "8Bit" << "35×20 256色";
        QTest::newRow("16-bit grey") << 3 << "16Bit" << "36×20 增强色16位";
        QTest::newRow("24-bit") << 4 << "24Bit" << "37×20 真彩色32位";
    }

    void colourNames() {
        QFETCH(int, row);
        QFETCH(QString, bits);
        QFETCH(QString, size);
        openAlbum(QStringLiteral("Colours"));
        showRow(row);
        QCOMPARE(status(1), bits);
        QCOMPARE(status(2), size);
    }

    void previewTools() {
        openAlbum(QStringLiteral("数码相册"));   // a.png, 40 x 30, red top-left quarter
        // a.png is 40 x 30, so it is 40 wide before any turn.
        QCOMPARE(preview()->imageWidth(), 40);
        // ToolButton4 sets the zoom to 100%. ToolButton1 then raises it by 10, and ToolButton2
        // lowers it by 10.
        m_browser->ToolButton4Click();
        QCOMPARE(preview()->zoom(), 100.0);
        QCOMPARE(status(4), QStringLiteral("100%"));
        m_browser->ToolButton1Click();
        QCOMPARE(status(4), QStringLiteral("110%"));
        // From 110%, two steps down give 90%.
        m_browser->ToolButton2Click();
        m_browser->ToolButton2Click();
        QCOMPARE(status(4), QStringLiteral("90%"));
        // From 90%, eight steps reach 10%. The remaining four would reach 0 or below and are
        // refused, so the zoom stays 10%.
        for (int i = 0; i < 12; ++i) m_browser->ToolButton2Click();
        QCOMPARE(status(4), QStringLiteral("10%"));   // 0 and below are refused
        // Fitting a 40 x 30 image into the preview enlarges it beyond 100%. Panel 4 still shows
        // the last stepped zoom.
        m_browser->ToolButton8Click();
        QVERIFY(preview()->zoom() > 100.0);   // a small image fitted grows
        QCOMPARE(status(4), QStringLiteral("10%"));

        // Turning clockwise swaps the size to 30 x 40 and moves the red block to the top right, so
        // pixel (29, 0) is red.
        m_browser->ToolButton13Click();   // clockwise: the red quarter goes top right
        QCOMPARE(preview()->imageWidth(), 30);
        QCOMPARE(preview()->imageHeight(), 40);
        QImage turned = preview()->image();
        QCOMPARE(QColor(turned.pixel(29, 0)), QColor(Qt::red));
        QCOMPARE(QColor(turned.pixel(0, 39)), QColor(Qt::blue));
        // Two counter-clockwise turns after one clockwise turn leave one counter-clockwise turn
        // from the start, so red ends bottom left at (0, 39).
        m_browser->ToolButton15Click();
        m_browser->ToolButton15Click();   // counter-clockwise twice: red goes bottom left
        turned = preview()->image();
        QCOMPARE(QColor(turned.pixel(0, 39)), QColor(Qt::red));
        QCOMPARE(QColor(turned.pixel(29, 0)), QColor(Qt::blue));
        // Turns leave the zoom panel unchanged.
        QCOMPARE(status(4), QStringLiteral("10%"));
    }

    // The preview decodes a large photo once, at the size it shows it: the decoder's fit of
    // the limit has the shown pixels (rounded) in both directions, exactly where it can.
    void decodeLimitCoversTheShownSize_data() {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<double>("scale");
        // For example, 6000 x 4000 at 1003/6000 is shown at 1003 x 668.67, so the target is 1003 x
        // 669, and the decoded size must lie within 1003 to 1005 by 669 to 671.
        QTest::newRow("camera landscape") << QSize(6000, 4000) << 1003.0 / 6000;
        QTest::newRow("camera portrait") << QSize(4000, 6000) << 985.0 / 4000;
        QTest::newRow("panorama") << QSize(12000, 1000) << 0.083;
        QTest::newRow("odd sizes") << QSize(4321, 2879) << 0.2371;
        QTest::newRow("tall strip") << QSize(300, 9000) << 0.5;
    }

    void decodeLimitCoversTheShownSize() {
        QFETCH(QSize, full);
        QFETCH(double, scale);
        // The shown size can be fractional. It is rounded only for the target the decode must
        // reach.
        const QSizeF shown(full.width() * scale, full.height() * scale);
        const QSize target(qRound(shown.width()), qRound(shown.height()));
        // decodeLimitFor gives the box a decoder fits the picture into. An empty size means decode
        // at full size.
        const QSize limit = photos::decodeLimitFor(full, shown);
        QVERIFY(!limit.isEmpty());
        // This scales the picture into the limit the way a decoder's fit would, keeping the aspect
        // ratio.
        const QSize decoded = full.scaled(limit, Qt::KeepAspectRatio);
        QVERIFY(decoded.width() >= target.width() && decoded.height() >= target.height());
        // At most two pixels more than the target in each direction, so the decode is not much
        // larger than what is shown.
        QVERIFY(decoded.width() <= target.width() + 2 && decoded.height() <= target.height() + 2);
        // Shown at its own size or larger: decoded whole.
        QVERIFY(photos::decodeLimitFor(full, QSizeF(full)).isEmpty());
        // Shown at its own size or larger, the limit is empty and the picture is decoded whole.
        QVERIFY(photos::decodeLimitFor(full, QSizeF(full) * 1.5).isEmpty());
    }

    void sourceExtensions_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension");
        // The extension keeps its case and its dot, and both separator kinds split the path.
        QTest::newRow("windows path") << "C:\\Photos\\a.JPG" << ".JPG";
        QTest::newRow("unix path") << "/home/u/b.png" << ".png";
        // A dot in a folder name does not count when the last part has none.
        QTest::newRow("dotted folder") << "C:\\my.photos\\scan" << "";
        QTest::newRow("no folder") << "c.tif" << ".tif";
        QTest::newRow("empty") << "" << "";
        // The last part after the forward slashes is evil, which has no dot, so the .jpg earlier
        // in the path is not used.
        QTest::newRow("no escape") << "C:\\x\\a.jpg/../../evil" << "";
    }

    void sourceExtensions() {
        QFETCH(QString, fileName);
        QFETCH(QString, extension);
        QCOMPARE(photos::sourceExtension(fileName), extension);
    }

    void viewCommands_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("style");
        // Tags 308 to 311 pick a list style. viewCommand returns true when it handles a tag.
        QTest::newRow("308 large icons") << 308 << int(photos::PhotoListView::ViewStyle::Icon);
        QTest::newRow("309 small icons") << 309 << int(photos::PhotoListView::ViewStyle::SmallIcon);
        QTest::newRow("310 list") << 310 << int(photos::PhotoListView::ViewStyle::List);
        QTest::newRow("311 report") << 311 << int(photos::PhotoListView::ViewStyle::Report);
    }

    void viewCommands() {
        QFETCH(int, tag);
        QFETCH(int, style);
        openAlbum(QStringLiteral("数码相册"));
        // The spy is made before 312, so it records the switch into thumbnails and the switch
        // back.
        QSignalSpy commands(m_browser, &photos::PhotoBrowser::photoCommandsVisibleChanged);
        QVERIFY(m_browser->viewCommand(312));
        QCOMPARE(m_browser->DisplayMode(), QStringLiteral("2"));
        // Any style tag also leaves thumbnail mode: DisplayMode returns to 1 and the list shows
        // again.
        QVERIFY(m_browser->viewCommand(tag));
        QCOMPARE(int(list()->viewStyle()), style);
        QCOMPARE(m_browser->DisplayMode(), QStringLiteral("1"));
        QVERIFY(list()->isVisible());
        QVERIFY(m_browser->ImageEnMView1()->isHidden());
        // Photo commands are hidden on entering thumbnail mode (false) and shown again on leaving
        // it (true).
        QCOMPARE(commands.size(), 2);
        QCOMPARE(commands.at(0).at(0).toBool(), false);
        QCOMPARE(commands.at(1).at(0).toBool(), true);
        QCOMPARE(listCaptions(), QStringList({"a.png", "b.jpg", "c.jpg"}));
        QCOMPARE(list()->currentView()->isVisible(), true);
        // Row colours belong to the report style only.
        const QVariant background = list()->model()->index(0, 0).data(Qt::BackgroundRole);
        // Only the report style, tag 311, gives rows a background colour.
        QCOMPARE(background.isValid(), tag == 311);
        // 313 is not a view command, so viewCommand returns false.
        QVERIFY(!m_browser->viewCommand(313));
    }

    // The icon styles show every name whole: as wide as the name in the small icon and list
    // styles, wrapped below the icon in up to three lines in the large icon style (an ellipsis
    // only beyond those), with the whole name as tool tip. Thumbnail captions wrap to two lines.
    void iconStylesShowWholeNames() {
        // A short name in Chinese characters, a medium name with underscores, and a 128-character
        // name (4 + 120 + 4) that cannot fit in three lines.
        const QStringList names = {QStringLiteral("花.jpg"), QStringLiteral("dji_aerial_0001_pano.jpg"),
                                   QStringLiteral("DSC_") + QString(120, u'x') + QStringLiteral(".jpg")};
        // Indexes into names, and into the first three rows, which repeat names in this order.
        enum { Short, Long, VeryLong };
        // Rows enough for the list style to fill several columns.
        photos::PhotoListView view;
        // Only 120 pixels high, so a few rows fill a column and the list style lays out several
        // columns.
        view.resize(640, 120);
        std::vector<photos::PhotoRow> rows;
        // Twelve rows cycle the three names, so each name appears four times at different places.
        for (int i = 0; i < 12; ++i) rows.push_back({names[i % 3], {}});
        view.model()->setRows(std::move(rows));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* icons = view.iconView();
        const QFontMetrics metrics(icons->font());
        const auto cellOf = [&](int row) { return icons->visualRect(view.model()->index(row, 0)); };

        // In both styles, each cell must be at least as wide as its caption plus the icon, and no
        // two cells may overlap.
        for (const auto style : {photos::PhotoListView::ViewStyle::SmallIcon,
                                 photos::PhotoListView::ViewStyle::List}) {
            view.setViewStyle(style);
            for (int row = 0; row < view.rowCount(); ++row) {
                const QString what = QString::number(int(style)) + u' ' + QString::number(row);
                QVERIFY2(cellOf(row).width() >=
                             metrics.horizontalAdvance(view.caption(row)) + icons->iconSize().width(),
                         qPrintable(what));
                for (int other = row + 1; other < view.rowCount(); ++other)
                    QVERIFY2(!cellOf(row).intersects(cellOf(other)), qPrintable(what));
            }
        }

        // In the large icon style the delegate wraps captions. The test asks it directly for the
        // lines it would draw.
        view.setViewStyle(photos::PhotoListView::ViewStyle::Icon);
        auto* delegate = qobject_cast<photos::IconItemDelegate*>(icons->itemDelegate());
        QVERIFY(delegate);
        QList<photos::CaptionLines> laid;
        for (int row = Short; row <= VeryLong; ++row) {
            // The option is filled as the view would fill it for painting: font, metrics, icon
            // size and the cell's rectangle.
            QStyleOptionViewItem option;
            option.font = icons->font();
            option.fontMetrics = metrics;
            option.decorationSize = icons->iconSize();
            option.rect = cellOf(row);
            const QModelIndex index = view.model()->index(row, 0);
            const photos::CaptionLines lines = delegate->captionLines(option, index);
            const QRect text = delegate->textRect(option, index);
            // The text area lies inside the cell, is exactly as tall as the laid-out lines, and no
            // line is wider than the area.
            QVERIFY(option.rect.contains(text));  // no line is cut off by the cell
            QCOMPARE(option.rect.width(), icons->gridSize().width());
            QCOMPARE(text.height(), lines.height());
            QCOMPARE(lines.heights.size(), lines.lines.size());
            QVERIFY(lines.lines.size() <= photos::IconItemDelegate::kMaxLines);
            for (const QString& line : lines.lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= text.width(), qPrintable(line));
            laid << lines;
        }
        // The short name fits one line. The long name wraps onto several lines that join back to
        // the whole name without a lost character.
        QCOMPARE(laid[Short].lines, QStringList{names[Short]});
        QVERIFY(laid[Long].lines.size() > 1);
        QCOMPARE(laid[Long].lines.join(QString()), names[Long]);
        QVERIFY(!laid[Short].elided && !laid[Long].elided);
        // The very long name uses all kMaxLines lines and ends in an ellipsis. Its first two lines
        // are the start of the name.
        QVERIFY(laid[VeryLong].elided);
        QCOMPARE(laid[VeryLong].lines.size(), photos::IconItemDelegate::kMaxLines);
        QVERIFY(laid[VeryLong].lines.last().endsWith(u'…'));
        QVERIFY(names[VeryLong].startsWith(laid[VeryLong].lines[0] + laid[VeryLong].lines[1]));
        // Cells grow with the number of caption lines, so the wrapped name's cell is taller.
        QVERIFY(cellOf(Long).height() > cellOf(Short).height());

        const QPoint at = cellOf(VeryLong).center();
        // A tool tip event sent to the viewport at the cell's centre must show the whole very long
        // name.
        QHelpEvent help(QEvent::ToolTip, at, icons->viewport()->mapToGlobal(at));
        QApplication::sendEvent(icons->viewport(), &help);
        QCOMPARE(QToolTip::text(), names[VeryLong]);
        QToolTip::hideText();

        // A standalone thumbnail view with one item per name. The items have no file or image,
        // only a caption and the info text 说明.
        photos::ThumbnailView thumbs;
        thumbs.resize(640, 480);
        std::vector<photos::ThumbnailModel::Item> items;
        for (const QString& name : names) items.push_back({QString(), name, QStringLiteral("说明"), {}, {}});
        thumbs.thumbnails()->append(std::move(items));
        thumbs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&thumbs));
        const QFontMetrics thumbMetrics(thumbs.font());
        QList<photos::CaptionLines> captions;
        for (int row = Short; row <= VeryLong; ++row) {
            QStyleOptionViewItem option;
            option.font = thumbs.font();
            option.fontMetrics = thumbMetrics;
            option.rect = thumbs.visualRect(thumbs.thumbnails()->index(row, 0));
            // captionRect is the caption's area inside a cell. It must hold the laid-out lines
            // within the cell, for every cell of the same size.
            const QRect area = photos::ThumbnailDelegate::captionRect(option);
            captions << photos::ThumbnailDelegate::captionLines(option, thumbs.thumbnails()->index(row, 0));
            QVERIFY(option.rect.contains(area));
            QVERIFY(area.height() >= captions.last().height());
            for (const QString& line : captions.last().lines)
                QVERIFY2(thumbMetrics.horizontalAdvance(line) <= area.width(), qPrintable(line));
            QCOMPARE(option.rect.size(), thumbs.visualRect(thumbs.thumbnails()->index(0, 0)).size());
        }
        QCOMPARE(captions[Short].lines, QStringList{names[Short]});
        QCOMPARE(captions[Long].lines.join(QString()), names[Long]);
        QVERIFY(!captions[Long].elided);
        // The very long name is cut to kCaptionLines lines and marked elided.
        QCOMPARE(captions[VeryLong].lines.size(), photos::ThumbnailDelegate::kCaptionLines);
        QVERIFY(captions[VeryLong].elided);
        const QPoint thumbAt = thumbs.visualRect(thumbs.thumbnails()->index(VeryLong, 0)).center();
        QHelpEvent thumbHelp(QEvent::ToolTip, thumbAt, thumbs.viewport()->mapToGlobal(thumbAt));
        QApplication::sendEvent(thumbs.viewport(), &thumbHelp);
        // The thumbnail's tool tip is the whole name, a line break and the info text.
        QCOMPARE(QToolTip::text(), names[VeryLong] + QStringLiteral("\n说明"));
        QToolTip::hideText();
    }

    // Looking for scanners runs behind the wait window while the window goes on handling events:
    // the network backend waits for a server that this thread plays (it hangs up once a timer
    // of this thread has ticked), so the list can only come when this thread kept running.
    void scannerSearchKeepsTheWindowResponding() {
        testsupport::SilentSaned saned;
        if (!saned.valid()) QSKIP("SANE's network port 6566 is in use on this machine");
        saned.hangUpAfter(30);
        QTemporaryDir config;
        // The written configuration points SANE at that server, and SANE_CONFIG_DIR makes the
        // search read it.
        QVERIFY(testsupport::SilentSaned::writeConfig(config.path()));
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));

        // Counts how often a timer of this thread runs during the search.
        int ticks = 0;
        bool tickedBehindWaitWindow = false;
        QTimer ticker;
        // A zero interval fires on every pass of the event loop. It fires only if findDevices
        // keeps this thread's loop running.
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&] {
            // The first tick records whether the wait window was already up.
            if (ticks++ == 0) tickedBehindWaitWindow = ui::waitWindow() != nullptr;
        });
        ticker.start();
        bool servedWhileSearching = false;
        // The server's requests arrive on its descriptor. The handler serves them from this
        // thread's event loop.
        QSocketNotifier incoming(saned.fd(), QSocketNotifier::Read);
        connect(&incoming, &QSocketNotifier::activated, this, [&] {
            // Before the first tick the request is left unread, so the notifier fires again later.
            if (ticks == 0) return;  // asked again on the next pass of the loop
            servedWhileSearching = ui::waitWindow() != nullptr;
            // Hanging up ends the network wait, so the search can finish and return its list.
            saned.hangUp();
        });

        QList<scan::DeviceInfo> devices;
        QString error;
        // Returns false with a message in error on failure.
        QVERIFY2(ScanSourceDialog::findDevices(devices, error), qPrintable(error));
        QVERIFY(tickedBehindWaitWindow);
        QVERIFY(servedWhileSearching);
        QStringList names;
        for (const scan::DeviceInfo& d : devices) names << d.name;
        // The expected device name must be among those found.
        QVERIFY2(names.contains(QStringLiteral("test:0")), qPrintable(names.join(u',')));
        // After the search the wait window is gone and no override cursor is left behind.
        QVERIFY(ui::waitWindow() == nullptr);
        QVERIFY(!QApplication::overrideCursor());
    }

    void listRowsClickDoubleClickAndDrag() {
        openAlbum(QStringLiteral("数码相册"));
        QSignalSpy doubled(m_browser, &photos::PhotoBrowser::photoDoubleClicked);
        QTableView* report = list()->reportView();
        // The centre of row 2's first cell in the report view.
        const QPoint at = report->visualRect(report->model()->index(2, 0)).center();
        // A real click selects row 2 and shows c.jpg.
        QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(list()->selectedRow(), 2);
        QVERIFY(status(5).startsWith(QStringLiteral(" c.jpg ")));
        // The double click emits photoDoubleClicked once, with the row number 2.
        QTest::mouseDClick(report->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(doubled.size(), 1);
        QCOMPARE(doubled.at(0).at(0).toInt(), 2);

        // Drag data for row 2 carries the photo's id both under the model's own MIME type and as
        // plain text.
        std::unique_ptr<QMimeData> mime(list()->model()->mimeData({list()->model()->index(2, 0)}));
        QVERIFY(mime);
        QCOMPARE(QString::fromUtf8(mime->data(photos::PhotoListModel::kPhotoIdMime)), list()->rowId(2));
        QCOMPARE(mime->text(), list()->rowId(2));
        QVERIFY(report->dragEnabled());
    }

    void thumbnailModeAndBack() {
        // Thumbs has three photos: one with an embedded thumbnail, one plain, and one that is no
        // image.
        openAlbum(QStringLiteral("Thumbs"));
        QCOMPARE(list()->rowCount(), 3);
        QSignalSpy finished(m_browser, &photos::PhotoBrowser::thumbnailsFinished);
        // Entering thumbnail mode hides the list and adds a notice of kind 1 with the mode's
        // warning text.
        QVERIFY(m_browser->viewCommand(312));
        QVERIFY(list()->isHidden());
        photos::ThumbnailView* thumbs = m_browser->ImageEnMView1();
        QVERIFY(thumbs->isVisible());
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("在缩略图模式下不能对照片进行操作！"));
        QCOMPARE(ui::noticeHistory().last().kind, 1);
        QCOMPARE(status(0), QStringLiteral("  相册〖Thumbs〗中总共包含 3 张照片"));
        // Thumbnails load in the background. The test waits up to 20 seconds for the one finished
        // signal.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QVERIFY(!m_browser->thumbnailsLoading());
        QVERIFY(m_browser->ProgressBar1()->isHidden());

        // One thumbnail per photo in the rows' own order, made from its bytes without a file.
        QCOMPARE(thumbs->count(), 3);
        // Thumbnails keep the rows' order. Each has no image file, because it was made from the
        // stored bytes.
        const QStringList names = {"embedded.jpg", "plain.jpg", "text.jpg"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(thumbs->caption(i), names[i]);
            QVERIFY(thumbs->imageFile(i).isEmpty());
        }
        // The photo's remark becomes the thumbnail's info text and its tool tip.
        QCOMPARE(thumbs->infoText(0), QStringLiteral("has a thumbnail"));
        QCOMPARE(thumbs->model()->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("no thumbnail"));
        // The camera's own thumbnail (red) stands for the photo (blue); the other is decoded.
        const QImage embedded = thumbs->model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
        // Sampled at (10, 10): the first thumbnail is red (embedded) and the second green (decoded
        // from the photo).
        const QImage decoded = thumbs->model()->index(1, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
        QVERIFY(!embedded.isNull() && !decoded.isNull());
        // The embedded thumbnail is at most 120 x 90.
        QVERIFY(embedded.width() <= 120 && embedded.height() <= 90);
        QVERIFY(qRed(embedded.pixel(10, 10)) > 200 && qBlue(embedded.pixel(10, 10)) < 60);
        QVERIFY(qGreen(decoded.pixel(10, 10)) > 100 && qRed(decoded.pixel(10, 10)) < 60);
        // The photo that is no image gets a thumbnail without an image.
        QVERIFY(!thumbs->hasImage(2));   // no picture: an empty box, no crash

        // A tree change in thumbnail mode empties the list and leaves the preview.
        const QString status5 = status(5);
        // In thumbnail mode a tree change leaves the list empty and panel 5 as it was, and the
        // thumbnails reload for the new album.
        openAlbum(QStringLiteral("数码相册"));
        QCOMPARE(list()->rowCount(), 0);
        QCOMPARE(status(5), status5);
        QTRY_COMPARE(thumbs->count(), 3);
        QTRY_VERIFY(!m_browser->thumbnailsLoading());

        // 311 returns to the report view, and the list is loaded again in name order.
        QVERIFY(m_browser->viewCommand(311));
        QVERIFY(thumbs->isHidden());
        QVERIFY(list()->isVisible());
        QCOMPARE(listCaptions(), QStringList({"a.png", "b.jpg", "c.jpg"}));
    }

    // Stopping the background work: nothing is written into the temporary directory after
    // it, and no worker keeps the library file open once a load has ended.
    void backgroundWorkStops() {
        // Links in /proc/self/fd point at resolved paths, so the library path is made canonical
        // before comparing.
        const QString library = QFileInfo(m_library.path()).canonicalFilePath();
        // Counts this process's open descriptors whose link target is the library file. This
        // depends on Linux's /proc.
        const auto openHandles = [&library] {
            int n = 0;
            QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files);
            while (fds.hasNext())
                if (QFileInfo(fds.next()).symLinkTarget() == library) ++n;
            return n;
        };
        const int before = openHandles();
        // The test's own open connection gives at least one.
        QVERIFY(before >= 1);
        openAlbum(QStringLiteral("Thumbs"));
        QVERIFY(m_browser->viewCommand(312));
        QTRY_VERIFY(!m_browser->thumbnailsLoading());
        // After a completed thumbnail load, no more handles are open than before.
        QCOMPARE(openHandles(), before);

        // Running 312 again starts a new load, which finishBackgroundWork then stops at once.
        QVERIFY(m_browser->viewCommand(312));   // again, stopped at once this time
        m_browser->finishBackgroundWork();
        QVERIFY(!m_browser->thumbnailsLoading());
        QVERIFY(m_browser->ProgressBar1()->isHidden());
        ui::DeleteTempFiles();
        // The 200 ms wait gives any late writer time. The temporary folder must still be empty
        // afterwards, and the handle count back to the start.
        QTest::qWait(200);
        QCOMPARE(filesIn(ui::GetAppTempDir()), 0);
        QCOMPARE(openHandles(), before);
    }

    void thumbnailDrawing() {
        openAlbum(QStringLiteral("Thumbs"));
        QVERIFY(m_browser->viewCommand(312));
        QTRY_VERIFY(!m_browser->thumbnailsLoading());
        photos::ThumbnailView* thumbs = m_browser->ImageEnMView1();
        // Selecting the second thumbnail frames its cell in red.
        thumbs->setCurrentIndex(thumbs->model()->index(1, 0));
        // A grab of the viewport is read pixel by pixel, with coordinates relative to the viewport
        // as visualRect gives them.
        const QImage shot = thumbs->viewport()->grab().toImage();
        const QRect cell = thumbs->visualRect(thumbs->model()->index(1, 0));
        // The selected cell is framed in red; the caption sits on its colour under the image.
        QCOMPARE(QColor(shot.pixel(cell.left() + 2, cell.center().y())), QColor(Qt::red));
        const QRect other = thumbs->visualRect(thumbs->model()->index(0, 0));
        // The y where the test expects the caption band of the unselected first cell to begin.
        const int captionTop = other.top() + 6 + 90 + 3;
        // Two pixels into the caption band, which is expected in this fixed colour.
        QCOMPARE(QColor(shot.pixel(other.left() + 8, captionTop + 2)), QColor(208, 239, 239));
        // The unselected cell has no red frame at the same offset.
        QVERIFY(QColor(shot.pixel(other.left() + 2, other.center().y())) != QColor(Qt::red));
    }

    void photosThatAreNoImage_data() {
        QTest::addColumn<int>("row");
        // Rows of the Bad album: 1 is text, 2 a half JPEG, 3 zero bytes.
        QTest::newRow("text bytes") << 1;
        QTest::newRow("truncated JPEG") << 2;
        QTest::newRow("zero bytes") << 3;
    }

    void photosThatAreNoImage() {
        QFETCH(int, row);
        openAlbum(QStringLiteral("Bad"));
        // Opening the album shows row 0, the valid JPEG.
        QVERIFY(!preview()->isEmpty());   // the good photo
        // Earlier notices are cleared, so the count below is this row's alone.
        ui::clearNoticeHistory();
        showRow(row);
        // The preview is left empty instead of keeping the previous photo.
        QVERIFY(preview()->isEmpty());
        // The temporary file is still written with the stored bytes, even when there are none, and
        // panel 5 names it.
        const QString file = list()->rowTempFile(row);
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(fileBytes(file), m_bytes.value(list()->caption(row)));
        QCOMPARE(status(5), u' ' + list()->caption(row) + u' ' + file);
        // Without a picture, the depth and size panels are emptied.
        QCOMPARE(status(1), QString());
        QCOMPARE(status(2), QString());
        // The panel describes the empty preview: every row there, no values.
        QCOMPARE(infoRows().size(), kInfoCaptions.size());
        // Every caption row is present without values, and the size shows 0.
        QCOMPARE(infoValue("相机厂家"), QString());
        QCOMPARE(infoValue("照片宽度"), QStringLiteral("0"));
        // One notice of kind 0 reports the failed decode.
        QCOMPARE(ui::noticeHistory().size(), 1);
        QCOMPARE(ui::noticeHistory().first().kind, 0);
        // The tools act on the empty preview without harm, and a good photo shows again.
        m_browser->ToolButton13Click();
        // Turning, zooming and fitting an empty preview must not fail. The valid row shows again
        // afterwards at its 200 x 150 size.
        m_browser->ToolButton1Click();
        m_browser->ToolButton8Click();
        showRow(0);
        QCOMPARE(preview()->imageWidth(), 200);
        QCOMPARE(status(2), QStringLiteral("200×150 真彩色32位"));
    }

    void photoDeletedMeanwhile() {
        openAlbum(QStringLiteral("Bad"));
        const auto rowsBefore = infoRows();
        const QImage before = preview()->image();
        const QString bits = status(1), size = status(2);
        // Row 4 is 5-gone.jpg. Its table row is deleted while the list still holds it.
        const int gone = 4;
        m_library.AdoConn().execute(QStringLiteral("delete from picture where id=") + list()->rowId(gone));
        const int files = filesIn(ui::GetAppTempDir());
        showRow(gone);
        // The preview, information rows and panels 1 and 2 keep the previous photo.
        QCOMPARE(preview()->image(), before);
        QCOMPARE(infoRows(), rowsBefore);
        QCOMPARE(status(1), bits);
        QCOMPARE(status(2), size);
        // Panel 5 gets the name but no file, and no temporary file is written.
        QCOMPARE(status(5), QStringLiteral(" 5-gone.jpg "));
        // The row gains no fifth sub-item, because it has no temporary file.
        QCOMPARE(list()->subItemCount(gone), 4);
        QCOMPARE(filesIn(ui::GetAppTempDir()), files);
    }

    void thumbnailsOfPhotosThatAreNoImage() {
        // Photos whose bytes are no image get an empty box; the others their thumbnail.
        openAlbum(QStringLiteral("Bad"));
        // The captions are read before switching, because thumbnail mode hides the list.
        const QStringList captions = listCaptions();
        QVERIFY(m_browser->viewCommand(312));
        QTRY_VERIFY(!m_browser->thumbnailsLoading());
        photos::ThumbnailView* thumbs = m_browser->ImageEnMView1();
        QCOMPARE(thumbs->count(), captions.size());
        for (int i = 0; i < thumbs->count(); ++i) {
            // Only the two valid JPEGs get an image. The text, truncated and empty photos get
            // empty boxes.
            const bool picture = thumbs->caption(i) == u"1-good.jpg" || thumbs->caption(i) == u"5-gone.jpg";
            QCOMPARE(thumbs->hasImage(i), picture);
        }
    }
};

// The macro runs the private slots in declaration order, with initTestCase first and init and
// cleanup around each test.
QTEST_MAIN(TestBrowser)
#include "test_browser.moc"
