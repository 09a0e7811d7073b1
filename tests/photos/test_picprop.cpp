// Tests of the photo properties dialog: the basic page from real image files of several
// formats and colour depths, the information rows page, and the preparation from the photo
// list (selection, notices, temporary files) over a real library.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QtEndian>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/InfoTable.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoListView.h"
#include "photos/TFrm_PicProp.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "platform/image/InfoRows.h"
#include "store/PhotoLibrary.h"
#include "support/AlbumTree.h"
#include "support/TestLibrary.h"
#include "ui/Notice.h"
#include "ui/TMsgForm.h"
#include "ui/Utils.h"

namespace {

// An EXIF block (APP1) with Make and Model in IFD0, little-endian.
QByteArray exifSegment(const QByteArray& make, const QByteArray& model)
{
    // Starts the little-endian TIFF header; the two lambdas append each number in that byte order,
    // so every offset below is counted from the first byte of this array.
    QByteArray tiff("II*\0", 4);
    auto put16 = [&tiff](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        tiff.append(b, 2);
    };
    auto put32 = [&tiff](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        tiff.append(b, 4);
    };
    // Offset of IFD0: the eight-byte header is followed directly by the directory.
    put32(8);
    // String data starts after the directory: 8 header bytes + 2 for the entry count + two 12-byte
    // entries + 4 for the next-IFD offset = 38.
    const quint32 data = 8 + 2 + 2 * 12 + 4;
    // Each entry is tag, type 2 (ASCII), count including the terminating NUL, then the offset of
    // the text. The model text sits right after the make text and its NUL, e.g. at 38 + 8 for
    // "FotoCam".
    put16(2);
    put16(271), put16(2), put32(make.size() + 1), put32(data);
    put16(272), put16(2), put32(model.size() + 1), put32(data + make.size() + 1);
    // A next-IFD offset of zero ends the directory chain after IFD0.
    put32(0);
    tiff += make + '\0' + model + '\0';
    // The APP1 body is the "Exif" identifier with its two NULs, then the TIFF block.
    QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    char len[2];
    // The big-endian segment length counts the two length bytes and the body, but not the FF E1
    // marker.
    qToBigEndian(quint16(body.size() + 2), len);
    segment.append(len, 2);
    return segment + body;
}

// A gradient image, so encoders get varied pixels: red grows along x, green along y, blue fixed at
// 128.
QImage sampleImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return img;
}

// Writes the bytes as the whole file; a file that cannot be opened is reported through QVERIFY2
// with its path.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// Encodes in memory, so callers know the exact stored bytes, which the size text is checked
// against. On failure it warns and returns what was written, possibly empty.
QByteArray encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(img))
        qWarning("cannot encode %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// What the main window hands over for a file: its name and what the preview loaded.
TFrm_PicProp::Input inputFor(const QString& name, const QString& path)
{
    // Builds the same Input the dialog gets in the program: the name as given, the path as its
    // temporary file, and size, pixel kind and information rows from one load.
    const image::LoadResult loaded = image::loadImage(path);
    if (!loaded.ok())
        qWarning("cannot load %s: %s", qPrintable(path), qPrintable(loaded.error));
    TFrm_PicProp::Input input;
    input.picName = name;
    input.tempFile = path;
    input.imageSize = loaded.document.originalSize;
    input.pixelKind = loaded.document.pixelFormat.kind;
    input.infoRows = image::informationRows(loaded.document);
    return input;
}

// The size text of the basic page, by its rule: whole thousands of bytes with a thousands
// comma, and "1KB" for anything under a thousand bytes.
QString kbText(qint64 bytes)
{
    // Anything below a thousand bytes reads "1KB", even zero; 999 gives "1KB", 5000 gives "5KB".
    if (bytes < 1000)
        return QStringLiteral("1KB");
    // Decimal thousands, not 1024: 1234567 bytes gives kb = 1234, which takes the second branch
    // and reads "1,234KB", the remainder padded to three digits (1005 gives "1,005KB").
    const qint64 kb = bytes / 1000;
    return kb < 1000 ? QString::number(kb) + QStringLiteral("KB")
                     : QStringLiteral("%1,%2KB").arg(kb / 1000).arg(kb % 1000, 3, 10, QLatin1Char('0'));
}

// Whether a shown date-time text names exactly `expected`, whatever the order of the date's
// parts, whether the month is a number or a name and whether the clock has 12 or 24 hours:
// the date's numbers are the year (four or two digits), the month and the day, and the time
// is the same to the second.
bool showsDateTime(const QString& text, const QDateTime& expected)
{
    // The AM/PM marker may come before the clock, as Chinese texts put it, or after, as English
    // ones do; only one of the two groups is expected to match.
    static const QRegularExpression clock(
        QStringLiteral("(上午|下午|AM|PM|am|pm)?\\s*(\\d{1,2}):(\\d{2}):(\\d{2})\\s*(上午|下午|AM|PM|am|pm)?"));
    const QRegularExpressionMatch time = clock.match(text);
    if (!time.hasMatch())
        return false;
    // Joins both marker captures; at most one is non-empty for a real text.
    const QString marker = time.captured(1) + time.captured(5);
    int hour = time.captured(2).toInt();
    if (!marker.isEmpty()) {
        // A 12-hour clock only knows hours 1 to 12, so anything else with a marker cannot match.
        if (hour < 1 || hour > 12)
            return false;
        const bool afternoon = marker == u"下午" || marker.compare(u"PM", Qt::CaseInsensitive) == 0;
        // hour % 12 maps 12 AM to 0 and 12 PM to 12; "下午2:22:08" becomes 14:22:08.
        hour = hour % 12 + (afternoon ? 12 : 0);
    }
    // Compares to the second, so milliseconds in the expected value are ignored.
    const QTime want = expected.time();
    if (QTime(hour, time.captured(3).toInt(), time.captured(4).toInt())
        != QTime(want.hour(), want.minute(), want.second()))
        return false;

    // An English month name stands for its number.
    QString datePart = text.left(time.capturedStart());
    // For each month the long name is replaced before the short one, so "January" becomes " 1 "
    // and is not cut to "uary" by replacing "Jan" first. Names are taken from the C locale, so
    // only English names are turned into numbers.
    for (int month = 12; month >= 1; --month)
        for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat})
            datePart.replace(QLocale::c().monthName(month, format), QStringLiteral(" %1 ").arg(month));
    // Every run of digits before the clock, whatever separates them.
    QList<int> numbers;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (const auto& m : digits.globalMatch(datePart)) numbers << m.captured().toInt();
    const QDate date = expected.date();
    // The shown numbers are compared as a sorted multiset with year, month and day, once with the
    // four-digit year and once with the two-digit one. "2009/5/3" gives {3, 5, 2009}, which
    // matches regardless of order. Extra or missing numbers fail.
    for (const int year : {date.year(), date.year() % 100}) {
        QList<int> wanted{year, date.month(), date.day()};
        QList<int> shown = numbers;
        std::sort(wanted.begin(), wanted.end());
        std::sort(shown.begin(), shown.end());
        if (shown == wanted)
            return true;
    }
    return false;
}

// Looks a label up by object name. A missing label yields a placeholder naming it, so a compare
// fails with a readable message instead of dereferencing null.
QString valueOf(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

}  // namespace

class TestPicProp final : public QObject {
    Q_OBJECT

private:
    // One scratch directory for the whole run; every image, the library and the temporary folder
    // live inside it.
    QTemporaryDir m_dir;
    QString m_tmp;

    // Absolute path of a name inside the scratch directory.
    QString file(const QString& name) const { return m_dir.path() + u'/' + name; }

private slots:
    // The environment variables are set before any dialog or library code runs, so temporary photo
    // files land under m_tmp, which collectFromPhotoList checks with startsWith. Codecs are
    // installed before the first image load.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tmp = file(QStringLiteral("tmp"));
        QDir().mkpath(m_tmp);
        qputenv("TMPDIR", m_tmp.toUtf8());
        qputenv("FOTARIX_HOME", file(QStringLiteral("home")).toUtf8());
        image::installCodecs();
    }

    // Runs after every test function: frees the message forms and empties the notice history, so
    // notice counts in a later test start from zero.
    void cleanup()
    {
        TMsgForm::freeAll();
        ui::clearNoticeHistory();
    }

    // Checks the dialog's fixed layout: equal minimum and maximum size means it cannot be resized,
    // and the information table is read-only and selects whole rows.
    void layout()
    {
        const QString path = file(QStringLiteral("layout.png"));
        QVERIFY(sampleImage(20, 10).save(path));
        TFrm_PicProp dialog(inputFor(QStringLiteral("小图"), path));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("照片的属性信息"));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QVERIFY(pages);
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), QStringLiteral(" 基本属性 "));
        QCOMPARE(pages->tabText(1), QStringLiteral(" 扩展信息 "));
        auto* info = dialog.findChild<QTableWidget*>(QStringLiteral("lvInfo"));
        QVERIFY(info);
        QCOMPARE(info->horizontalHeaderItem(0)->text(), QStringLiteral("属性名称"));
        QCOMPARE(info->horizontalHeaderItem(1)->text(), QStringLiteral("属性值"));
        QCOMPARE(info->columnWidth(0), 200);
        QCOMPARE(info->columnWidth(1), 215);
        QCOMPARE(info->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(info->showGrid());
        QCOMPARE(info->selectionBehavior(), QAbstractItemView::SelectRows);
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("BtnOK"));
        QCOMPARE(ok->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(valueOf(&dialog, "Label9"), QStringLiteral("照片的属性信息"));
    }

    // exec() blocks in its own event loop, so the key press is queued with a zero timer and is
    // delivered once that loop runs; Return must accept the dialog.
    void enterCloses()
    {
        const QString path = file(QStringLiteral("enter.png"));
        QVERIFY(sampleImage(8, 8).save(path));
        TFrm_PicProp dialog(inputFor(QStringLiteral("x"), path));
        QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Return); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }

    // Each row gives the file name, the pixels, the encoder, and the extension and colour text
    // expected on the basic page. "f.Bmp" checks that the extension is shown upper-case.
    void basicPage_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("colour");

        const QImage rgb = sampleImage(64, 48);
        QImage grey = rgb.convertToFormat(QImage::Format_Grayscale8);
        QImage grey16 = rgb.convertToFormat(QImage::Format_Grayscale16);
        QImage mono = rgb.convertToFormat(QImage::Format_Mono);
        QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("jpeg") << "a.jpg" << rgb << QByteArray("jpeg") << "JPG" << "真彩色32位";
        QTest::newRow("png rgb") << "b.png" << rgb << QByteArray("png") << "PNG" << "真彩色32位";
        QTest::newRow("png grey") << "c.png" << grey << QByteArray("png") << "PNG" << "256色";
        QTest::newRow("png 16-bit grey")
            << "d.png" << grey16 << QByteArray("png") << "PNG" << "增强色16位";
        QTest::newRow("bmp 1-bit") << "e.bmp" << mono << QByteArray("bmp") << "BMP" << "16色";
        QTest::newRow("bmp palette") << "f.Bmp" << indexed << QByteArray("bmp") << "BMP" << "256色";
        QTest::newRow("gif") << "g.gif" << indexed << QByteArray("gif") << "GIF" << "256色";
    }

    // The bytes kept here are exactly what is on disk, because the size label is compared with
    // kbText of their count.
    void basicPage()
    {
        QFETCH(QString, fileName);
        QFETCH(QImage, image);
        QFETCH(QByteArray, format);
        QFETCH(QString, ext);
        QFETCH(QString, colour);
        const QString path = file(fileName);
        QByteArray bytes;
        // The GIF row goes through the image engine and reads the file back to learn its stored
        // bytes; the other formats are encoded in memory first and then written.
        if (format == "gif") {
            // Qt reads GIF only; the image engine writes it.
            QVERIFY(image::saveImage(image, path).ok());
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            bytes = written.readAll();
        } else {
            bytes = encode(image, format.constData());
            QVERIFY(!bytes.isEmpty());
            writeBytes(path, bytes);
        }
        TFrm_PicProp dialog(inputFor(QStringLiteral("海边日落"), path));
        QCOMPARE(valueOf(&dialog, "lbPicName"), QStringLiteral("海边日落"));
        QCOMPARE(valueOf(&dialog, "lbFbl"), QStringLiteral("64（宽） ×48（高）"));
        QCOMPARE(valueOf(&dialog, "LbExt"), ext);
        QCOMPARE(valueOf(&dialog, "LbColor"), colour);
        QCOMPARE(valueOf(&dialog, "lbDbMax"), kbText(bytes.size()));
    }

    // The size is that of the stored bytes, trailing data included.
    void sizeText()
    {
        const QString path = file(QStringLiteral("big.png"));
        QByteArray bytes = encode(sampleImage(32, 32), "png");
        bytes.append(QByteArray(1234567 - bytes.size(), '\0'));
        writeBytes(path, bytes);
        TFrm_PicProp dialog(inputFor(QStringLiteral("大"), path));
        QCOMPARE(valueOf(&dialog, "lbDbMax"), QStringLiteral("1,234KB"));
    }

    // The Input is built before the times are changed, and the dialog is built after the file is
    // closed. The shown times therefore come from the file when the dialog is constructed, not
    // from the Input.
    void fileTimes()
    {
        const QString path = file(QStringLiteral("times.jpg"));
        writeBytes(path, encode(sampleImage(30, 20), "jpeg"));
        const TFrm_PicProp::Input input = inputFor(QStringLiteral("t"), path);
        const QDateTime written(QDate(2009, 5, 3), QTime(14, 22, 8));
        const QDateTime visited(QDate(2010, 1, 2), QTime(3, 4, 6));
        {
            // The scope closes the file before the dialog reads its times.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
            QVERIFY(f.setFileTime(visited, QFileDevice::FileAccessTime));
        }
        TFrm_PicProp dialog(input);
        const QString modified = valueOf(&dialog, "lbModifyDate");
        QVERIFY2(showsDateTime(modified, written), qPrintable(modified));
        const QString access = valueOf(&dialog, "lbVisitDate");
        QVERIFY2(showsDateTime(access, visited), qPrintable(access));
        // Created when the file was written (or, where no creation time is kept, at the last
        // write). File times are shown in steps of two seconds.
        const QString created = valueOf(&dialog, "lbCreateDate");
        // The creation time is checked against the file's birth time, one second either side
        // because of the two-second steps, or equal to the modified text where no birth time is
        // kept.
        const QDateTime born = QFileInfo(path).birthTime();
        QVERIFY2(showsDateTime(created, born) || showsDateTime(created, born.addSecs(-1))
                     || showsDateTime(created, born.addSecs(1)) || created == modified,
                 qPrintable(created));
        // No time zone in the long time text.
        QVERIFY2(!modified.contains(written.timeZoneAbbreviation()), qPrintable(modified));

        // A C (or any other non-Chinese) locale still shows the dates in Chinese.
        const QLocale saved;
        // The default locale only needs to hold while the dialog is constructed, since the texts
        // are formatted then. The fixed format pads the hour to two digits but not the month or
        // the day.
        QLocale::setDefault(QLocale::c());
        TFrm_PicProp underC(input);
        QLocale::setDefault(saved);
        QCOMPARE(valueOf(&underC, "lbModifyDate"), QStringLiteral("2009/5/3 14:22:08"));
        QCOMPARE(valueOf(&underC, "lbVisitDate"), QStringLiteral("2010/1/2 03:04:06"));
    }

    // The narrow information panel cuts long values; hovering over a cell shows it whole.
    void infoValuesReadableOnHover()
    {
        // The table has no parent, so the unique_ptr deletes it at the end of the test.
        QTableWidget* table = photos::createInfoTable(nullptr, 70, 125, true);
        std::unique_ptr<QTableWidget> owner(table);
        const QString make = QStringLiteral("NIKON CORPORATION (Nikon Imaging Japan Inc.)");
        photos::fillInfoTable(table, {{QStringLiteral("相机厂家"), make}});
        table->resize(200, 120);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        QTableWidgetItem* value = table->item(0, 1);
        // Confirms the value really is wider than its column; otherwise the tooltip check would
        // not show the cut case.
        QVERIFY(table->fontMetrics().horizontalAdvance(make) > table->columnWidth(1));
        const QPoint at = table->visualItemRect(value).center();
        // A synthetic tooltip help event at the cell's centre, sent to the viewport where item
        // views handle it, stands in for a real hover.
        QHelpEvent hover(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &hover);
        QCOMPARE(QToolTip::text(), make);
        QToolTip::hideText();
    }

    // A temporary file that went away: no size and no dates, rather than invented ones.
    void missingFile()
    {
        const QString path = file(QStringLiteral("gone.png"));
        QVERIFY(sampleImage(12, 9).save(path));
        const TFrm_PicProp::Input input = inputFor(QStringLiteral("没了"), path);
        QVERIFY(QFile::remove(path));
        TFrm_PicProp dialog(input);
        QCOMPARE(valueOf(&dialog, "lbDbMax"), QString());
        QCOMPARE(valueOf(&dialog, "lbCreateDate"), QString());
        QCOMPARE(valueOf(&dialog, "lbModifyDate"), QString());
        QCOMPARE(valueOf(&dialog, "lbVisitDate"), QString());
        QCOMPARE(valueOf(&dialog, "LbExt"), QStringLiteral("PNG"));
        QCOMPARE(valueOf(&dialog, "lbFbl"), QStringLiteral("12（宽） ×9（高）"));
    }

    // A PNG has no camera data, yet all 21 rows are present. Text rows are empty, number rows read
    // "0", and the flash row reads "未使用". Row 16 is the height (30) and row 17 the width (40).
    void pngHasEmptyCameraRows()
    {
        const QString path = file(QStringLiteral("plain.png"));
        QVERIFY(sampleImage(40, 30).save(path));
        TFrm_PicProp dialog(inputFor(QStringLiteral("p"), path));
        auto* info = dialog.findChild<QTableWidget*>(QStringLiteral("lvInfo"));
        QCOMPARE(info->rowCount(), 21);
        auto row = [info](int r) { return info->item(r, 1)->text(); };
        QCOMPARE(info->item(0, 0)->text(), QStringLiteral("相机厂家"));
        QCOMPARE(row(0), QString());   // make
        QCOMPARE(row(1), QString());   // model
        QCOMPARE(row(5), QStringLiteral("0"));   // exposure program
        QCOMPARE(row(6), QStringLiteral("0"));   // shutter speed
        QCOMPARE(info->item(12, 0)->text(), QStringLiteral("闪光灯"));
        QCOMPARE(row(12), QStringLiteral("未使用"));
        QCOMPARE(info->item(16, 0)->text(), QStringLiteral("照片高度"));
        QCOMPARE(row(16), QStringLiteral("30"));
        QCOMPARE(row(17), QStringLiteral("40"));
        QCOMPARE(row(19), QString());  // user comment
        QCOMPARE(row(20), QString());  // description
        // Without the row colours of the main window's panel.
        QCOMPARE(info->item(0, 0)->background().style(), Qt::NoBrush);
    }

    void jpegCameraRows()
    {
        // The EXIF segment goes in at offset 2, right after the two-byte start-of-image marker,
        // where readers expect APP segments.
        QByteArray jpeg = encode(sampleImage(50, 40), "jpeg");
        jpeg.insert(2, exifSegment("FotoCam", "FX-1 Pro"));
        const QString path = file(QStringLiteral("camera.jpg"));
        writeBytes(path, jpeg);
        const TFrm_PicProp::Input input = inputFor(QStringLiteral("相机"), path);
        TFrm_PicProp dialog(input);
        auto* info = dialog.findChild<QTableWidget*>(QStringLiteral("lvInfo"));
        // Only the maker and the model are recorded; the numbers the file lacks show 0.
        const QList<QPair<QString, QString>> expected = {
            {"相机厂家", "FotoCam"}, {"相机型号", "FX-1 Pro"}, {"固件版本", ""},
            {"拍摄时间", ""},        {"修改时间", ""},         {"曝光模式", "0"},
            {"快门速度", "0"},       {"曝光补偿", "0"},        {"最大光圈", "0"},
            {"光圈系数", "0"},       {"感光度ISO", "0"},       {"焦距", "0"},
            {"闪光灯", "未使用"},    {"白平衡", "0"},          {"光源", "0"},
            {"测光方式", "0"},       {"照片高度", "40"},       {"照片宽度", "50"},
            {"色彩空间", "0"},       {"用户注释", ""},         {"照片描述", ""},
        };
        // The dialog must show every row in this fixed order, with names and values exactly as
        // listed.
        QCOMPARE(info->rowCount(), expected.size());
        for (int r = 0; r < info->rowCount(); ++r) {
            QCOMPARE(info->item(r, 0)->text(), expected.at(r).first);
            QCOMPARE(info->item(r, 1)->text(), expected.at(r).second);
        }
    }

    // ---- preparation from the photo list -------------------------------------------------

    void collectFromPhotoList()
    {
        // A real library with the root album, an album of two photos and an empty one.
        const QString libPath = file(QStringLiteral("lib.pmd"));
        // An empty file is created first; the connection string is the read-write prefix followed
        // by the path, and the schema script then creates the tables.
        writeBytes(libPath, {});
        store::PhotoLibrary lib;
        lib.AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + libPath);
        lib.AdoConn().open();
        const QString schema = testsupport::schemaSql();
        QVERIFY(!schema.isEmpty());
        lib.ExecuteSql(schema);
        // Album 1 is the root under parent 0, matching BuildTree("0") below; albums 2 and 3 are
        // its children.
        lib.ExecuteSql(QStringLiteral(
            "insert into Album(id,name,parent_id,remark) values(1,'数码相册',0,'');"
            "insert into Album(id,name,parent_id,remark) values(2,'旅行',1,'');"
            "insert into Album(id,name,parent_id,remark) values(3,'空相册',1,'')"));
        const QString wide = file(QStringLiteral("src_wide.png"));
        const QString tall = file(QStringLiteral("src_tall.jpg"));
        QVERIFY(sampleImage(80, 20).save(wide));
        writeBytes(tall, encode(sampleImage(16, 60), "jpeg"));
        {
            db::Query add(&lib.AdoConn());
            // A query that returns no rows still carries the picture columns, so rows can be
            // appended and posted through it.
            add.setSql(QStringLiteral("select * from picture where 1<>1"));
            add.open();
            const struct {
                const char* name;
                QString source;
                const char* storedName;
            } photosToAdd[] = {{"A 宽", wide, "D:\\照片\\宽.png"}, {"B 高", tall, "D:\\照片\\高.JPG"}};
            for (const auto& p : photosToAdd) {
                add.append();
                add.setInteger(QStringLiteral("album_id"), 2);
                add.setText(QStringLiteral("pic_name"), QString::fromUtf8(p.name));
                add.setText(QStringLiteral("file_name"), QString::fromUtf8(p.storedName));
                add.setText(QStringLiteral("remark"), QString());
                // The photo content is the source file's bytes, so the size of the tall photo
                // equals that of its source.
                add.loadBlobFromFile(QStringLiteral("pic_content"), p.source);
                add.post();
            }
        }
        lib.ReloadAlbums();

        // A minimal host window: the browser gets the library, the tree builder, the tree and
        // empty host widgets for the list, preview and info panel, plus a status bar.
        QWidget window;
        auto* tree = new QTreeWidget(&window);
        auto* listHost = new QWidget(&window);
        auto* previewHost = new QWidget(&window);
        auto* infoHost = new QWidget(&window);
        auto* status = new QStatusBar(&window);
        previewHost->resize(400, 300);
        TTreeMaker maker(&window);
        testsupport::bindAlbumTree(maker, tree, &lib.ADOQuery1());
        maker.BuildTree(QStringLiteral("0"));
        photos::PhotoBrowser browser({&lib, &maker, tree, listHost, previewHost, infoHost, status});
        window.show();

        // Finds an album node by its exact caption at any depth, or null.
        auto node = [tree](const QString& caption) {
            const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? nullptr : found.first();
        };
        QVERIFY(node(QStringLiteral("旅行")));

        // No album selected.
        QVERIFY(!TFrm_PicProp::collect(browser, tree));
        // Nothing is selected, so collect gives nothing and posts one information notice; the
        // count is 1 because cleanup emptied the history.
        QCOMPARE(ui::noticeHistory().size(), 1);
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("请选择相册后再进行操作！"));
        QCOMPARE(ui::noticeHistory().last().kind, int(ui::NoticeInfo));

        // An album without photos.
        albums::selectTreeNode(tree, node(QStringLiteral("空相册")));
        browser.TreeChange(node(QStringLiteral("空相册")));
        QVERIFY(!TFrm_PicProp::collect(browser, tree));
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("相册【空相册】中现在还没有照片！"));

        // Photos, none selected: the first is selected and shown first.
        albums::selectTreeNode(tree, node(QStringLiteral("旅行")));
        browser.TreeChange(node(QStringLiteral("旅行")));
        QCOMPARE(browser.rowCount(), 2);
        // With no row selected, collect selects the first row and returns its photo, written to a
        // temporary file.
        browser.selectRow(-1);
        auto first = TFrm_PicProp::collect(browser, tree);
        QVERIFY(first);
        QCOMPARE(browser.selectedRow(), 0);
        QCOMPARE(first->picName, QStringLiteral("A 宽"));
        QVERIFY(QFile::exists(first->tempFile));
        QVERIFY(first->tempFile.startsWith(m_tmp));
        QVERIFY(first->tempFile.endsWith(QStringLiteral(".png")));
        QCOMPARE(first->imageSize, QSize(80, 20));
        QCOMPARE(first->pixelKind, image::PixelKind::Rgb24);
        QCOMPARE(first->infoRows.size(), 21);
        {
            TFrm_PicProp dialog(*first);
            QCOMPARE(valueOf(&dialog, "LbExt"), QStringLiteral("PNG"));
            QCOMPARE(valueOf(&dialog, "lbFbl"), QStringLiteral("80（宽） ×20（高）"));
        }

        // A selected row not shown yet: it is shown (and written) first.
        browser.selectRow(1);
        // Row 1 has no temporary file yet, so collect has to write it out before returning.
        QVERIFY(browser.rowTempFile(1).isEmpty());
        auto second = TFrm_PicProp::collect(browser, tree);
        QVERIFY(second);
        QCOMPARE(second->picName, QStringLiteral("B 高"));
        QVERIFY(QFile::exists(second->tempFile));
        QVERIFY(second->tempFile.endsWith(QStringLiteral(".JPG")));
        QCOMPARE(second->imageSize, QSize(16, 60));
        {
            TFrm_PicProp dialog(*second);
            QCOMPARE(valueOf(&dialog, "LbExt"), QStringLiteral("JPG"));
            // The size text is based on the source file's size, because the stored bytes are the
            // source's bytes.
            QCOMPARE(valueOf(&dialog, "lbDbMax"), kbText(QFileInfo(tall).size()));
        }

        // The temporary folder was emptied: the photo is written out again.
        QVERIFY(QFile::remove(second->tempFile));
        auto again = TFrm_PicProp::collect(browser, tree);
        QVERIFY(again);
        QVERIFY(again->tempFile != second->tempFile);
        QVERIFY(QFile::exists(again->tempFile));
        QCOMPARE(browser.rowTempFile(1), again->tempFile);

        // In thumbnail mode an album's photos go to the thumbnails only: the list is empty and
        // the album reads as having no photos.
        browser.thumbnailModeSwitch();
        browser.TreeChange(node(QStringLiteral("旅行")));
        QCOMPARE(browser.rowCount(), 0);
        QVERIFY(!TFrm_PicProp::collect(browser, tree));
        QCOMPARE(ui::noticeHistory().last().text, QStringLiteral("相册【旅行】中现在还没有照片！"));
        // Waits up to 20 seconds for thumbnail loading to end before the browser, tree and library
        // go out of scope.
        QTRY_VERIFY_WITH_TIMEOUT(!browser.thumbnailsLoading(), 20000);
    }
};

// Creates the QApplication that the widgets need and runs every private slot. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPicProp)
#include "test_picprop.moc"
