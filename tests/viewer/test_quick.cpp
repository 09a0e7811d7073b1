// The quick image commands on a preview, the wallpaper (bitmap, desktop store and a real
// gsettings on its keyfile back end), printing to a PDF file checked on its rendered page, and
// the resize dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/PhotoBrowser.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/desktop/DesktopWallpaper.h"
#include "platform/image/Codecs.h"
#include "platform/image/FileFormat.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageView.h"
#include "store/PhotoLibrary.h"
#include "support/AlbumTree.h"
#include "support/TestLibrary.h"
#include "support/TestPictures.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/Utils.h"
#include "viewer/PhotoPrinting.h"
#include "viewer/QuickCommands.h"
#include "viewer/TFrm_Resize.h"
#include "viewer/Wallpaper.h"
#include "viewer/WallpaperStore.h"

namespace {

using testsupport::orientedPhoto;

// Colour the shared test photo uses for its top rows; a check finding it on an edge of a turned or
// printed image shows where the photo's top went.
const QRgb kTop = testsupport::kOrientedTop;    // the top rows of the test photo
const QRgb kBody = testsupport::kOrientedBody;  // the rest
// The green is chosen to differ from both photo colours, so corners left bare after a free-angle
// turn can be told apart from the photo.
const QColor kBackground(0, 200, 0);            // the preview's background, for uncovered corners

// Compares red, green and blue separately and ignores alpha; each channel may differ by up to the
// tolerance, so JPEG noise or PDF rendering does not break the match.
bool near(QRgb a, QRgb b, int tolerance = 40) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The centre of the pixels near `colour`; (-1, -1) when there are none.
QPointF centreOf(const QImage& image, QRgb colour) {
    // Sums the coordinates of matching pixels; dividing by the count gives the mean position, so a
    // band of kTop across the top rows of an 80x40 photo centres near y 1 or 2, well above the
    // middle.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), colour, 30)) {
                sx += x;
                sy += y;
                ++n;
            }
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

// Bounding box of the pixels that are not white.
QRect inkBox(const QImage& image) {
    // A default QRect is null, and uniting it with a one-pixel rect yields that pixel, so the box
    // grows from the first ink found; an all-white page returns a null rect.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixel(x, y), qRgb(255, 255, 255), 20)) box |= QRect(x, y, 1, 1);
    return box;
}

// exitCode starts at -1 so a result that was never filled in reads as a failure.
struct ToolResult {
    int exitCode = -1;
    QString output;
};

// Waits at most 60 seconds; a crashed process reports -1 instead of its exit code, and only
// standard output is kept, trimmed of the trailing newline.
ToolResult runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

// gsettings prints values in GVariant text form, so a string comes back in single quotes, such as
// 'centered'; callers compare against quoted() text for that reason.
QString gsettingsGet(const QString& key) {
    return runTool(QStringLiteral("gsettings"),
                   {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"), key})
        .output;
}

QString quoted(const QString& text) { return u'\'' + text + u'\''; }

// An unreadable or missing file gives an empty array, which the callers treat as a failed read.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Drives the quick commands through viewer::quickCommand by tag and checks each effect on the
// outside world: the preview's pixels, the bitmap file, the desktop store, gsettings values and a
// PDF rendered back to pixels. Dialogs never appear, because a responder records each request and
// answers from the m_input* and m_questionAnswer fields, which init() resets before every test.
class TestQuick final : public QObject {
    Q_OBJECT

private:
    // Serves as the program's home and as TMPDIR, so bitmaps, PDFs and libraries written during
    // the tests stay inside it.
    QTemporaryDir m_home;
    // Becomes XDG_CONFIG_HOME, so the gsettings keyfile back end writes under
    // glib-2.0/settings/keyfile here and not in the user's real configuration.
    QTemporaryDir m_config;
    std::unique_ptr<image::ImageView> m_preview;
    // High resolution keeps the photo's rendering fine enough for the ±2 pixel size checks after
    // pdftoppm renders the page at 96 dpi.
    QPrinter m_printer{QPrinter::HighResolution};
    // Every dialog request made since init(), in order; tests read kind, title, text and icon from
    // it.
    QList<ui::dialogs::Request> m_requests;
    QString m_inputAnswer;  // what the input box returns
    // False makes the input box report a cancel, whatever text is in m_inputAnswer.
    bool m_inputAccepted = true;
    QMessageBox::StandardButton m_questionAnswer = QMessageBox::Yes;
    // Captured once, before any test changes the settings; the restore tests expect these exact
    // strings back.
    QString m_defaultUri;  // the desktop's own settings before any change
    QString m_defaultOptions;

    QString pdfPath() const { return m_home.filePath(QStringLiteral("print.pdf")); }

    // Only message boxes with the Warning icon count; the print question uses the Information icon
    // and is therefore left out.
    QStringList warnings() const {
        QStringList texts;
        for (const ui::dialogs::Request& r : m_requests)
            if (r.kind == ui::dialogs::Kind::MessageBox && r.icon == QMessageBox::Warning)
                texts << r.text;
        return texts;
    }

    // Returns whether the tag is a quick command at all; the preview is also passed as the parent
    // widget for any dialog.
    bool run(int tag) { return viewer::quickCommand(tag, *m_preview, m_printer, m_preview.get()); }

    // The first page of the PDF rendered at 96 dpi.
    QImage renderedPage() {
        // pdftoppm with -singlefile writes exactly prefix.png, so removing it first means a failed
        // render cannot leave an earlier page to be loaded.
        const QString prefix = m_home.filePath(QStringLiteral("page"));
        QFile::remove(prefix + QStringLiteral(".png"));
        const ToolResult r =
            runTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                     QStringLiteral("-singlefile"), pdfPath(), prefix});
        // A non-zero exit gives a null image, which then fails the size comparison in the caller.
        if (r.exitCode != 0) return {};
        return QImage(prefix + QStringLiteral(".png"));
    }

private slots:
    void initTestCase() {
        // Every environment variable is set before codecs load or gsettings first runs, because
        // both read their settings from the environment.
        QVERIFY(m_home.isValid() && m_config.isValid());
        qputenv("FOTARIX_HOME", QFile::encodeName(m_home.path()));
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("tmp")));
        qputenv("TMPDIR", QFile::encodeName(m_home.filePath(QStringLiteral("tmp"))));
        // The keyfile back end makes gsettings store values in a plain file, so the tests can read
        // and reset them without a running desktop session.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // Makes the wallpaper code pick its GNOME adapter; the tests that change this variable set
        // it back to GNOME afterwards.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        image::installCodecs();
        // Read before any test writes, so these are the schema defaults or whatever the keyfile
        // held at start.
        m_defaultUri = gsettingsGet(QStringLiteral("picture-uri"));
        m_defaultOptions = gsettingsGet(QStringLiteral("picture-options"));
    }

    void init() {
        m_requests.clear();
        m_inputAnswer.clear();
        m_inputAccepted = true;
        m_questionAnswer = QMessageBox::Yes;
        ui::clearNoticeHistory();
        // Input boxes get the prepared text and acceptance, message boxes offering Yes get
        // m_questionAnswer, and any other request gets a default Answer.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_requests << r;
            ui::dialogs::Answer a;
            if (r.kind == ui::dialogs::Kind::InputText) {
                a.accepted = m_inputAccepted;
                a.text = m_inputAnswer;
            } else if (r.buttons & QMessageBox::Yes) {
                a.button = m_questionAnswer;
            }
            return a;
        });
        // A fresh 300x200 preview each time, so a turn made in one test cannot carry into the
        // next.
        m_preview = std::make_unique<image::ImageView>();
        m_preview->setBackground(kBackground);
        m_preview->resize(300, 200);
        m_preview->setImage(orientedPhoto());
        // Resets the printer to an A4 PDF at pdfPath(); the old PDF is removed so that "no file"
        // checks mean this test printed nothing.
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(pdfPath());
        m_printer.setPageSize(QPageSize(QPageSize::A4));
        QFile::remove(pdfPath());
    }

    void cleanup() {
        // Removes the responder, whose lambda captures this, before the preview it answers for is
        // destroyed.
        ui::dialogs::setResponder({});
        m_preview.reset();
    }

    // ---- rotations ------------------------------------------------------------------------

    void quarterAndHalfTurns_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QSize>("size");
        // The default test photo is 80x40; quarter turns swap that to 40x80, while both half-turn
        // tags keep the size and put the top at the bottom.
        QTest::addColumn<QString>("redSide");  // where the photo's top edge ends up
        QTest::newRow("209 clockwise") << 209 << QSize(40, 80) << "right";
        QTest::newRow("210 anticlockwise") << 210 << QSize(40, 80) << "left";
        QTest::newRow("211 half turn") << 211 << QSize(80, 40) << "bottom";
        QTest::newRow("212 half turn") << 212 << QSize(80, 40) << "bottom";
    }
    // The kTop centre must lie more than a quarter of the side beyond the middle; for 209 on 40x80
    // that means x above 20 + 10 = 30.
    void quarterAndHalfTurns() {
        QFETCH(int, tag);
        QFETCH(QSize, size);
        QFETCH(QString, redSide);
        QVERIFY(run(tag));
        const QImage turned = m_preview->image();
        QCOMPARE(turned.size(), size);
        const QPointF red = centreOf(turned, kTop);
        const QPointF middle(size.width() / 2.0, size.height() / 2.0);
        if (redSide == u"right") QVERIFY(red.x() > middle.x() + size.width() / 4.0);
        if (redSide == u"left") QVERIFY(red.x() >= 0 && red.x() < middle.x() - size.width() / 4.0);
        if (redSide == u"bottom") QVERIFY(red.y() > middle.y() + size.height() / 4.0);
        // Fixed turns run without a question or a warning.
        QVERIFY(m_requests.isEmpty());  // no question, no message
    }

    void anyAngle_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // Positive angles turn anticlockwise: "45" is expected to move the top edge towards the
        // upper left.
        QTest::addColumn<int>("turn");  // 1 anticlockwise, -1 clockwise, 0 unchanged
        QTest::addColumn<bool>("warned");
        QTest::newRow("45 anticlockwise") << "45" << true << 1 << false;
        QTest::newRow("-45 clockwise") << "-45" << true << -1 << false;
        QTest::newRow("letters") << "abc" << true << 0 << true;
        // "1e999" overflows to infinity; like "abc" it draws the invalid-angle warning, while
        // empty text and a cancel change nothing silently.
        QTest::newRow("infinite") << "1e999" << true << 0 << true;
        QTest::newRow("empty") << "" << true << 0 << false;
        QTest::newRow("cancelled") << "45" << false << 0 << false;
    }
    void anyAngle() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(int, turn);
        QFETCH(bool, warned);
        m_inputAnswer = typed;
        m_inputAccepted = accepted;
        const QImage before = m_preview->image();
        // Tag 213 asks for the angle with an empty prompt and an empty initial value before it
        // turns anything.
        QVERIFY(run(213));
        QCOMPARE(m_requests.first().kind, ui::dialogs::Kind::InputText);
        QCOMPARE(m_requests.first().title, QStringLiteral("请输入要旋转的角度"));
        QCOMPARE(m_requests.first().text, QString());
        QCOMPARE(m_requests.first().initial, QString());
        QCOMPARE(warnings(), warned
                                 ? QStringList{QStringLiteral("您输入的旋转角度无效，请输入数字！")}
                                 : QStringList());
        const QImage after = m_preview->image();
        if (turn == 0) {
            // A rejected, empty or cancelled input leaves the image equal pixel for pixel.
            QCOMPARE(after, before);
            return;
        }
        // A larger canvas whose corners show the background; the top edge turned towards the
        // upper left (anticlockwise) or the upper right (clockwise).
        QVERIFY(after.width() > before.width() && after.height() > before.height());
        // Turning by 45 degrees needs a larger canvas to hold the rotated rectangle, and its
        // corners are filled with the preview's background.
        QVERIFY(near(after.pixel(0, 0), kBackground.rgb(), 10));
        QVERIFY(near(after.pixel(after.width() - 1, after.height() - 1), kBackground.rgb(), 10));
        const QPointF red = centreOf(after, kTop);
        QVERIFY(red.y() < after.height() / 2.0);
        // The top band stays in the upper half; anticlockwise puts its centre at least 5 pixels
        // left of the middle, clockwise at least 5 right.
        if (turn > 0)
            QVERIFY(red.x() < after.width() / 2.0 - 5);
        else
            QVERIFY(red.x() > after.width() / 2.0 + 5);
    }

    // Nothing to turn: the whole photo cannot be decoded, or nothing is shown.
    void commandsRefuseWithoutThePhoto_data() {
        QTest::addColumn<int>("tag");
        QTest::newRow("rotate") << 209;
        QTest::newRow("wallpaper") << 204;
        QTest::newRow("print") << 203;
    }
    void commandsRefuseWithoutThePhoto() {
        QFETCH(int, tag);
        QFile::remove(viewer::wallpaperBitmapPath());
        const QString storeBefore = viewer::readDesktopValue(QStringLiteral("TileWallpaper"));
        // Shows a 40x20 reduced image that stands for an 80x40 photo; the loader fails with an
        // error text, so a command needing the full photo has nothing to work on.
        m_preview->setReducedImage(orientedPhoto(40, 20), QSize(80, 40), {}, [](QString* error) {
            *error = QStringLiteral("照片文件已损坏");
            return QImage();
        });
        // run() still returns true: the tag is a quick command even when it refuses to act.
        QVERIFY(run(tag));
        QCOMPARE(warnings().size(), 1);
        QVERIFY(warnings().first().contains(QStringLiteral("照片文件已损坏")));
        // The reported width stays 80 and no bitmap, PDF or store change appears, so the failed
        // load left everything unchanged.
        QCOMPARE(m_preview->imageWidth(), 80);
        QVERIFY(!QFile::exists(viewer::wallpaperBitmapPath()));
        QVERIFY(!QFile::exists(pdfPath()));
        QCOMPARE(viewer::readDesktopValue(QStringLiteral("TileWallpaper")), storeBefore);

        m_requests.clear();
        // With nothing shown at all, each command again produces exactly one warning and no
        // output.
        m_preview->clear();
        QVERIFY(run(tag));
        QCOMPARE(warnings().size(), 1);
        QVERIFY(!QFile::exists(pdfPath()));
    }

    void otherTagsAreNotQuickCommands() {
        // Tags around the quick-command range are not claimed and open no dialog.
        for (int tag : {0, 202, 208, 214}) QVERIFY(!run(tag));
        QVERIFY(m_requests.isEmpty());
    }

    // ---- printing -------------------------------------------------------------------------

    // The page shows the photo centred at its physical size: pixels / its resolution.
    void printsCentredAtPhysicalSize_data() {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("dotsPerMetre");
        QTest::addColumn<QSize>("onPage");  // at 96 dpi
        // 3780 dots per metre is 96 dpi, so pixels map one to one; 600x300 at 11811 (300 dpi) is
        // 2x1 inches, which is again 192x96 at 96 dpi; 100x150 at 1890 (48 dpi) doubles to
        // 200x300.
        QTest::newRow("96 dpi") << QSize(192, 96) << 3780 << QSize(192, 96);
        QTest::newRow("300 dpi") << QSize(600, 300) << 11811 << QSize(192, 96);
        QTest::newRow("48 dpi") << QSize(100, 150) << 1890 << QSize(200, 300);
    }
    void printsCentredAtPhysicalSize() {
        QFETCH(QSize, pixels);
        QFETCH(int, dotsPerMetre);
        QFETCH(QSize, onPage);
        QImage photo = orientedPhoto(pixels.width(), pixels.height());
        photo.setDotsPerMeterX(dotsPerMetre);
        photo.setDotsPerMeterY(dotsPerMetre);
        // printPhoto reports success as an empty error string.
        QCOMPARE(viewer::printPhoto(m_printer, photo), QString());
        const QImage page = renderedPage();
        // A4 is 210x297 mm; at 96 dpi that is about 793.7x1122.5, which the renderer rounds to
        // 794x1123.
        QCOMPARE(page.size(), QSize(794, 1123));  // A4 at 96 dpi
        const QRect box = inkBox(page);
        // For the 192x96 rows the centred box starts at ((794 - 192) / 2, (1123 - 96) / 2) = (301,
        // 513).
        const QRect expected(QPoint((794 - onPage.width()) / 2, (1123 - onPage.height()) / 2),
                             onPage);
        QVERIFY2(std::abs(box.left() - expected.left()) <= 2 &&
                     std::abs(box.top() - expected.top()) <= 2 &&
                     std::abs(box.width() - expected.width()) <= 2 &&
                     std::abs(box.height() - expected.height()) <= 2,
                 qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
        // Sampling 2 pixels inside the top and bottom edges shows the photo printed upright: top
        // colour above, body colour below.
        QVERIFY(near(page.pixel(box.center().x(), box.top() + 2), kTop));
        QVERIFY(near(page.pixel(box.center().x(), box.bottom() - 2), kBody));
    }

    // A file's own resolution reaches the print; a file that names none prints at 96 dpi.
    void fileResolutionReachesThePrint_data() {
        QTest::addColumn<QString>("name");
        // An empty writer saves through image::saveImage; otherwise Qt's own writer for that
        // format stores the resolution in the file.
        QTest::addColumn<QByteArray>("writer");  // empty: the program's own encoder
        QTest::addColumn<int>("dotsPerMetre");   // written into the file; 0 none
        QTest::addColumn<QSize>("onPage");
        QTest::newRow("JPEG without resolution")
            << "plain.jpg" << QByteArray() << 0 << QSize(192, 96);
        QTest::newRow("JPEG at 192 dpi")
            << "dense.jpg" << QByteArray("jpeg") << 7559 << QSize(96, 48);
        QTest::newRow("PNG at 192 dpi")
            << "dense.png" << QByteArray("png") << 7559 << QSize(96, 48);
        QTest::newRow("TIFF at 48 dpi")
            << "sparse.tif" << QByteArray("tiff") << 1890 << QSize(384, 192);
    }
    void fileResolutionReachesThePrint() {
        QFETCH(QString, name);
        QFETCH(QByteArray, writer);
        QFETCH(int, dotsPerMetre);
        QFETCH(QSize, onPage);
        const QString path = m_home.filePath(name);
        QImage photo = orientedPhoto(192, 96);
        if (dotsPerMetre) {
            photo.setDotsPerMeterX(dotsPerMetre);
            photo.setDotsPerMeterY(dotsPerMetre);
        }
        if (writer.isEmpty())
            QVERIFY(image::saveImage(photo, path).ok());
        else
            QVERIFY(photo.save(path, writer.constData()));
        // The image printed is the one loadImage decoded, so the resolution has to survive saving,
        // the file itself and decoding.
        const image::LoadResult loaded = image::loadImage(path);
        QVERIFY(loaded.ok());
        QCOMPARE(viewer::printPhoto(m_printer, loaded.document.image), QString());
        const QRect box = inkBox(renderedPage());
        QVERIFY2(std::abs(box.width() - onPage.width()) <= 2 &&
                     std::abs(box.height() - onPage.height()) <= 2,
                 qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
    }

    // Tag 203 asks first; No prints nothing. Yes prints the preview as it is shown, turned.
    void printCommandAsksAndPrintsThePreview() {
        // Answering No must stop the command after its one question and before any PDF is written.
        m_questionAnswer = QMessageBox::No;
        QVERIFY(run(203));
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests.first().title, QStringLiteral("提示信息"));
        QCOMPARE(m_requests.first().text, QStringLiteral("您真的要打印当前照片吗？"));
        QCOMPARE(m_requests.first().icon, QMessageBox::Information);
        QCOMPARE(m_requests.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(!QFile::exists(pdfPath()));

        m_questionAnswer = QMessageBox::Yes;
        QImage photo = orientedPhoto(192, 96);
        // At 96 dpi the page box equals the pixel size, which makes the effect of the turn easy to
        // read.
        photo.setDotsPerMeterX(3780);
        photo.setDotsPerMeterY(3780);
        m_preview->setImage(photo);
        // After the clockwise turn the print is 96 wide and 192 high, with the top colour along
        // the right edge: the preview is printed as shown, not as decoded from its file.
        QVERIFY(run(209));
        QVERIFY(run(203));
        const QImage page = renderedPage();
        const QRect box = inkBox(page);
        QVERIFY(std::abs(box.width() - 96) <= 2 && std::abs(box.height() - 192) <= 2);
        QVERIFY(near(page.pixel(box.right() - 2, box.center().y()), kTop));
        QVERIFY(near(page.pixel(box.left() + 2, box.center().y()), kBody));
    }

    void printingNothingIsRefused() {
        // A null image yields a non-empty error and no PDF is created.
        QVERIFY(!viewer::printPhoto(m_printer, QImage()).isEmpty());
        QVERIFY(!QFile::exists(pdfPath()));
    }

    // ---- wallpaper ------------------------------------------------------------------------

    void wallpaperOnGnome_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("options");
        // Each wallpaper tag maps to a TileWallpaper code in the desktop store and a GNOME
        // picture-options value: 204 is 0 and centered, 205 is 1 and wallpaper, 206 is 2 and
        // stretched.
        QTest::newRow("centre") << 204 << "0"
                                << "centered";
        QTest::newRow("tile") << 205 << "1"
                              << "wallpaper";
        QTest::newRow("stretch") << 206 << "2"
                                 << "stretched";
    }
    void wallpaperOnGnome() {
        QFETCH(int, tag);
        QFETCH(QString, code);
        QFETCH(QString, options);
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            QSKIP("gsettings is not installed (scripts/deps.sh installs libglib2.0-bin)");
        // A PNG-decoded photo still makes a BMP file.
        const QString png = m_home.filePath(QStringLiteral("photo.png"));
        // The photo goes through a PNG file first, so the test shows the bitmap is written as BMP
        // whatever the source format was.
        QVERIFY(image::saveImage(orientedPhoto(), png).ok());
        m_preview->setImage(image::loadImage(png).document.image);

        QVERIFY(run(tag));
        // The failure message shows the first notice, if any, so the reason the desktop was not
        // changed is visible.
        QVERIFY2(ui::noticeHistory().isEmpty(),
                 qPrintable(ui::noticeHistory().isEmpty() ? QString()
                                                          : ui::noticeHistory().first().text));
        // The bitmap lives under a fixed name in the system directory, and wallpaperBitmapPath()
        // must agree with it.
        const QString bitmap = ui::GetSystemDir() + QStringLiteral("/Fotarix.bmp");
        QCOMPARE(viewer::wallpaperBitmapPath(), bitmap);
        QCOMPARE(image::detectFormat(bitmap), image::FileFormat::Bmp);
        QFile file(bitmap);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("BM"));
        // BMP is lossless, so after conversion to RGB32 the file must equal the test photo
        // exactly.
        QCOMPARE(QImage(bitmap).convertToFormat(QImage::Format_RGB32), orientedPhoto());

        QCOMPARE(viewer::readDesktopValue(QStringLiteral("Wallpaper")), bitmap);
        QCOMPARE(viewer::readDesktopValue(QStringLiteral("TileWallpaper")), code);
        // gsettings holds a fully encoded file URI; the light and dark picture keys both get it.
        const QString uri = quoted(QUrl::fromLocalFile(bitmap).toString(QUrl::FullyEncoded));
        QCOMPARE(gsettingsGet(QStringLiteral("picture-uri")), uri);
        QCOMPARE(gsettingsGet(QStringLiteral("picture-uri-dark")), uri);
        QCOMPARE(gsettingsGet(QStringLiteral("picture-options")), quoted(options));
        // The keyfile's existence shows gsettings wrote to the temporary configuration.
        QVERIFY(QFile::exists(m_config.filePath(QStringLiteral("glib-2.0/settings/keyfile"))));
    }

    // Restore: "Wallpaper" written empty, "TileWallpaper" "2", the desktop's own default back,
    // and the bitmap left where it is.
    void restoreOnGnome() {
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            QSKIP("gsettings is not installed (scripts/deps.sh installs libglib2.0-bin)");
        // Sets a wallpaper first so that the later return to defaults is a real change.
        QVERIFY(run(205));
        QVERIFY(gsettingsGet(QStringLiteral("picture-uri")) != m_defaultUri);
        // Tag 207 restores; the store then holds an empty Wallpaper line and TileWallpaper "2",
        // and no notice is raised.
        QVERIFY(run(207));
        QVERIFY(ui::noticeHistory().isEmpty());
        QFile store(viewer::desktopRegistryFile());
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(store.readAll());
        QVERIFY(text.contains(QStringLiteral("\nWallpaper=\n")));
        QCOMPARE(viewer::readDesktopValue(QStringLiteral("TileWallpaper")), QStringLiteral("2"));
        QCOMPARE(gsettingsGet(QStringLiteral("picture-uri")), m_defaultUri);
        QCOMPARE(gsettingsGet(QStringLiteral("picture-options")), m_defaultOptions);
        QFile keyfile(m_config.filePath(QStringLiteral("glib-2.0/settings/keyfile")));
        QVERIFY(keyfile.open(QIODevice::ReadOnly));
        // The key is removed from the keyfile, not rewritten with the default value, so the
        // desktop falls back to its schema default.
        QVERIFY(!keyfile.readAll().contains("picture-uri"));
        // Restoring leaves the bitmap file on disk.
        QVERIFY(QFile::exists(viewer::wallpaperBitmapPath()));
    }

    // After a quarter turn the wallpaper is the turned picture.
    void wallpaperUsesTheTurnedPreview() {
        // A clockwise turn of the 80x40 photo gives 40x80; at mid-height the right column holds
        // the top colour and the left column the body.
        QVERIFY(run(209));
        QVERIFY(run(204));
        const QImage bitmap(viewer::wallpaperBitmapPath());
        QCOMPARE(bitmap.size(), QSize(40, 80));
        QVERIFY(near(bitmap.pixel(39, 40), kTop));
        QVERIFY(near(bitmap.pixel(0, 40), kBody));
    }

    // A desktop without an adapter: the store is written all the same and a notice says the
    // desktop could not be changed; the desktop's own settings are untouched.
    void unknownDesktopIsTold() {
        // This test does not skip without gsettings: both reads then return empty text and still
        // compare equal.
        const QString uriBefore = gsettingsGet(QStringLiteral("picture-uri"));
        qputenv("XDG_CURRENT_DESKTOP", "Sway");
        QVERIFY(run(206));
        // Set back at once so the checks below and any later test see the GNOME adapter.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        QCOMPARE(viewer::readDesktopValue(QStringLiteral("Wallpaper")),
                 viewer::wallpaperBitmapPath());
        QCOMPARE(viewer::readDesktopValue(QStringLiteral("TileWallpaper")), QStringLiteral("2"));
        // The failure comes as a notice naming the unsupported desktop; it is not a warning
        // dialog, and the store was still written.
        QCOMPARE(ui::noticeHistory().size(), 1);
        QCOMPARE(ui::noticeHistory().first().text,
                 QStringLiteral("桌面墙纸未能更改：不支持当前的桌面环境“Sway”。"));
        QCOMPARE(gsettingsGet(QStringLiteral("picture-uri")), uriBefore);
    }

    // XDG_CURRENT_DESKTOP is a list; its first name with an adapter chooses it.
    void desktopNamesChooseTheAdapter_data() {
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<QString>("adapter");  // empty: none applies
        QTest::addColumn<QString>("errorPart");
        // Names are tried left to right; "ubuntu" has no adapter, so GNOME is chosen, while in
        // "Budgie:GNOME" the first name already has its own adapter.
        QTest::newRow("Ubuntu") << QByteArray("ubuntu:GNOME") << "GNOME"
                                << "";
        QTest::newRow("Budgie") << QByteArray("Budgie:GNOME") << "BUDGIE"
                                << "";
        QTest::newRow("lower case") << QByteArray("gnome") << "GNOME"
                                    << "";
        QTest::newRow("unknown") << QByteArray("Sway") << ""
                                 << "“Sway”";
        // With the variable unset, the error names XDG_CURRENT_DESKTOP itself, so the user learns
        // what is missing.
        QTest::newRow("unset") << QByteArray() << ""
                               << "XDG_CURRENT_DESKTOP";
    }
    void desktopNamesChooseTheAdapter() {
        QFETCH(QByteArray, names);
        QFETCH(QString, adapter);
        QFETCH(QString, errorPart);
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            QSKIP("gsettings is not installed (scripts/deps.sh installs libglib2.0-bin)");
        if (names.isEmpty())
            qunsetenv("XDG_CURRENT_DESKTOP");
        else
            qputenv("XDG_CURRENT_DESKTOP", names);
        const QString picture = m_home.filePath(QStringLiteral("chosen.bmp"));
        // Calls the desktop layer directly, bypassing the bitmap and the store; the file does not
        // need to exist for the settings to be written.
        const desktop::WallpaperOutcome outcome =
            desktop::applyWallpaper(picture, desktop::WallpaperStyle::Tiled);
        // Restored before any assertion can return early, so a failing row cannot leave the next
        // one with the wrong desktop.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        QCOMPARE(outcome.desktop, adapter);
        QCOMPARE(outcome.applied, !adapter.isEmpty());
        if (adapter.isEmpty()) {
            QVERIFY2(outcome.error.contains(errorPart), qPrintable(outcome.error));
            QVERIFY(gsettingsGet(QStringLiteral("picture-uri")) !=
                    quoted(QUrl::fromLocalFile(picture).toString()));
            return;
        }
        QCOMPARE(outcome.error, QString());
        QCOMPARE(gsettingsGet(QStringLiteral("picture-uri")),
                 quoted(QUrl::fromLocalFile(picture).toString()));
        // Tiled maps to GNOME's 'wallpaper' option.
        QCOMPARE(gsettingsGet(QStringLiteral("picture-options")), QStringLiteral("'wallpaper'"));
        // An empty path counts as a restore: it succeeds and brings picture-uri back to the
        // default captured at start.
        QVERIFY(desktop::applyWallpaper(QString(), desktop::WallpaperStyle::Stretched).applied);
        QCOMPARE(gsettingsGet(QStringLiteral("picture-uri")), m_defaultUri);
    }

    // A bitmap that cannot be written stops the command before any setting changes.
    void unwritableBitmapTouchesNoSetting() {
        // A first successful run makes sure the store file exists, so its bytes can be compared
        // afterwards.
        QVERIFY(run(204));
        const QString storeBefore = QString::fromUtf8([] {
            QFile f(viewer::desktopRegistryFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        QFile::remove(viewer::wallpaperBitmapPath());
        // A directory where the bitmap should go makes writing the BMP fail.
        QVERIFY(QDir().mkpath(viewer::wallpaperBitmapPath()));  // a folder in its place
        const QString optionsBefore = gsettingsGet(QStringLiteral("picture-options"));
        QVERIFY(run(205));
        // Removed before the checks, so a failing assertion cannot leave the folder in place for
        // later tests.
        QDir(viewer::wallpaperBitmapPath()).removeRecursively();
        QCOMPARE(warnings().size(), 1);
        // The warning names the bitmap path, and neither the store nor the desktop options have
        // changed, which shows the failed write stopped the command first.
        QVERIFY(warnings().first().contains(viewer::wallpaperBitmapPath()));
        QFile store(viewer::desktopRegistryFile());
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(store.readAll()), storeBefore);
        QCOMPARE(gsettingsGet(QStringLiteral("picture-options")), optionsBefore);
    }

    // ---- on the main window's preview -----------------------------------------------------

    // A turn of the preview is what the wallpaper takes, while the photo's file and the library
    // stay as they were; showing another photo and coming back shows the photo unturned.
    void previewTurnLastsUntilAnotherPhotoIsShown() {
        const QString library = m_home.filePath(QStringLiteral("turns.pmd"));
        QVERIFY(testsupport::makeEmptyLibrary(library));
        store::PhotoLibrary photos;
        // The connection string is the read-write prefix followed by the library file's path.
        photos.AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + library);
        photos.AdoConn().open();
        photos.ExecuteSql(
            QStringLiteral("insert into Album(id,name,parent_id,remark) values(1,'旅行',0,'')"));
        for (const auto& [name, size] : {std::pair{QStringLiteral("a"), QSize(1200, 600)},
                                         std::pair{QStringLiteral("b"), QSize(300, 300)}}) {
            const QString file = m_home.filePath(name + QStringLiteral(".jpg"));
            QVERIFY(image::saveImage(orientedPhoto(size.width(), size.height()), file).ok());
            db::Query add(&photos.AdoConn());
            // A select that matches no rows still opens with the picture columns, which append()
            // and post() need to add one record.
            add.setSql(QStringLiteral("select * from picture where 1<>1"));
            add.open();
            add.append();
            add.setInteger(QStringLiteral("album_id"), 1);
            add.setText(QStringLiteral("pic_name"), name);
            add.setText(QStringLiteral("file_name"), file);
            add.setText(QStringLiteral("remark"), QString());
            // The picture's bytes are stored in the library as well as in the named file, so the
            // test below can check both stay the same.
            add.loadBlobFromFile(QStringLiteral("pic_content"), file);
            add.post();
        }
        photos.ReloadAlbums();

        QWidget window;
        window.resize(500, 600);
        auto* layout = new QVBoxLayout(&window);
        auto* tree = new QTreeWidget;
        auto* listHost = new QWidget;
        auto* previewHost = new QWidget;
        auto* infoHost = new QWidget;
        // Each host gets a layout before the browser is built, so it has one to place its list,
        // preview and info widgets into.
        for (QWidget* host : {listHost, previewHost, infoHost}) new QVBoxLayout(host);
        auto* status = new QStatusBar;
        for (QWidget* w : {static_cast<QWidget*>(tree), listHost, previewHost, infoHost,
                           static_cast<QWidget*>(status)})
            layout->addWidget(w);
        auto* maker = new TTreeMaker(&window);
        testsupport::bindAlbumTree(*maker, tree, &photos.ADOQuery1());
        maker->BuildTree(QStringLiteral("0"));
        photos::PhotoBrowser browser(
            {&photos, maker, tree, listHost, previewHost, infoHost, status}, &window);
        window.show();
        // Waiting until the window is exposed gives the preview a real size before photos are
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidgetItem* album = tree->topLevelItem(0);
        albums::selectTreeNode(tree, album);
        // Selecting the album node alone is not enough; TreeChange fills the list with the album's
        // two pictures.
        browser.TreeChange(album);
        QCOMPARE(browser.rowCount(), 2);
        auto show = [&browser](int row) {
            browser.selectRow(row);
            browser.ListView1Click();
        };
        show(0);
        image::ImageView& preview = *browser.ImageEn1();
        QCOMPARE(preview.imageWidth(), 1200);
        // Snapshots of the library file and of the row's temporary file, taken before the turn,
        // show later whether anything wrote the turn back.
        const QByteArray libraryBefore = bytesOf(library);
        const QString tempFile = browser.rowTempFile(0);
        const QByteArray tempBefore = bytesOf(tempFile);
        QVERIFY(!tempBefore.isEmpty());

        // The main window is passed as the parent widget; the preview is the one the browser owns.
        QVERIFY(viewer::quickCommand(209, preview, m_printer, &window));
        QVERIFY(viewer::quickCommand(204, preview, m_printer, &window));
        QVERIFY(warnings().isEmpty());
        const QImage wallpaper(viewer::wallpaperBitmapPath());
        // The 1200x600 photo turned clockwise gives a 600x1200 wallpaper, with its top at the
        // right edge (x 590) and its body at the left edge (x 10).
        QCOMPARE(wallpaper.size(), QSize(600, 1200));
        QVERIFY(near(wallpaper.pixel(590, 600), kTop));
        QVERIFY(near(wallpaper.pixel(10, 600), kBody));
        // Unchanged bytes mean the turn lived only in the preview's image.
        QCOMPARE(bytesOf(library), libraryBefore);
        QCOMPARE(bytesOf(tempFile), tempBefore);

        // Showing the other photo and coming back reloads the first one from its source, unturned
        // at 1200x600 with its top colour near the top.
        show(1);
        show(0);
        QCOMPARE(preview.imageWidth(), 1200);
        QCOMPARE(preview.imageHeight(), 600);
        const QImage shown = preview.image();
        QVERIFY(near(shown.pixel(600, 10), kTop));
        QVERIFY(near(shown.pixel(600, 590), kBody));
    }

    // ---- the resize dialog ----------------------------------------------------------------

    void resizeDialogShowsTheSize() {
        TFrm_Resize dialog;
        dialog.setOrigWidth(1600);
        dialog.setOrigHeight(1200);
        // Index 5 is set before show(); finding index 0 afterwards shows that opening the dialog
        // resets the filter choice.
        dialog.ComboBox1->setCurrentIndex(5);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("调整照片大小"));
        // The edits start at the original size, and the aspect check box starts checked.
        QCOMPARE(dialog.lbSize->text(), QStringLiteral("宽 1600 像素 高 1200 像素"));
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("1600"));
        QCOMPARE(dialog.Edit2->text(), QStringLiteral("1200"));
        QVERIFY(dialog.CheckBox1->isChecked());
        QCOMPARE(dialog.ComboBox1->currentIndex(), 0);
        QStringList names;
        for (int i = 0; i < dialog.ComboBox1->count(); ++i) names << dialog.ComboBox1->itemText(i);
        QCOMPARE(names, QStringList({"None", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3",
                                     "Mitchell", "Nearest", "Linear", "FastLinear", "Bilinear",
                                     "Bicubic"}));
    }

    // Typing into one edit with the ratio kept rewrites the other.
    void resizeKeepsTheAspect_data() {
        QTest::addColumn<int>("origWidth");
        QTest::addColumn<int>("origHeight");
        QTest::addColumn<bool>("intoWidth");  // typed into Edit1, else Edit2
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::newRow("800 wide") << 1600 << 1200 << true << "800"
                                  << "800"
                                  << "600";
        QTest::newRow("1000 high") << 1600 << 1200 << false << "1000"
                                   << "1333"
                                   << "1000";
        // The other side is origHeight × typed / origWidth, rounded half to even: 2 × 5 / 4 = 2.5
        // gives 2, and 2 × 3 / 4 = 1.5 also gives 2.
        QTest::newRow("half rounds down to even") << 4 << 2 << true << "5"
                                                  << "5"
                                                  << "2";
        QTest::newRow("half rounds up to even") << 4 << 2 << true << "3"
                                                << "3"
                                                << "2";
        // 2 × 1 / 4 = 0.5 rounds to the even 0.
        QTest::newRow("half of one is 0") << 4 << 2 << true << "1"
                                          << "1"
                                          << "0";
        QTest::newRow("above half rounds up") << 3 << 2 << true << "2"
                                              << "2"
                                              << "1";
        // Non-digits are removed as they are typed, so "8a0b0" leaves "800" and the height becomes
        // 1200 × 800 / 1600 = 600.
        QTest::newRow("letters are dropped") << 1600 << 1200 << true << "8a0b0"
                                             << "800"
                                             << "600";
        // The dot stays in the width edit, but the text then counts as 0 for the scaling, so the
        // height reads "0".
        QTest::newRow("decimal point counts as 0") << 1600 << 1200 << true << "800.5"
                                                   << "800.5"
                                                   << "0";
        // 100000 × 2000000 / 1 = 200000000000 is computed in 64 bits and shown in full, although
        // it does not fit an int.
        QTest::newRow("product beyond 32 bits") << 1 << 100000 << true << "2000000"
                                                << "2000000"
                                                << "200000000000";
        // With an original width of 0 no ratio can be formed, and the height keeps its text.
        QTest::newRow("width 0 leaves the height") << 0 << 100 << true << "50"
                                                   << "50"
                                                   << "100";
        // With an original height of 0 the scaled width works out to 0.
        QTest::newRow("height 0 gives width 0") << 0 << 100 << false << "30"
                                                << "0"
                                                << "30";
    }
    void resizeKeepsTheAspect() {
        QFETCH(int, origWidth);
        QFETCH(int, origHeight);
        QFETCH(bool, intoWidth);
        QFETCH(QString, typed);
        QFETCH(QString, width);
        QFETCH(QString, height);
        TFrm_Resize dialog;
        dialog.setOrigWidth(origWidth);
        dialog.setOrigHeight(origHeight);
        dialog.show();
        QLineEdit* edit = intoWidth ? dialog.Edit1 : dialog.Edit2;
        // Selecting everything first makes the typed text replace the value instead of joining it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QCOMPARE(dialog.Edit1->text(), width);
        QCOMPARE(dialog.Edit2->text(), height);
        // What the viewer reads: whole numbers in the 32-bit range, else 0.
        QCOMPARE(dialog.newWidth(), TFrm_Resize::sizeValue(width));
        // A height counts only when it is a whole number that fits an int and is positive:
        // "200000000000" and "800.5" both fail toInt(), so newHeight() must not be positive for
        // those rows.
        const bool ok = height.toInt() > 0 && !height.contains(u'.');
        QCOMPARE(dialog.newHeight() > 0, ok);
    }

    void resizeWithoutAspectIsFree() {
        TFrm_Resize dialog;
        dialog.setOrigWidth(1600);
        dialog.setOrigHeight(1200);
        dialog.show();
        // With the ratio off, each edit keeps exactly what was typed into it.
        dialog.CheckBox1->setChecked(false);
        dialog.Edit1->selectAll();
        QTest::keyClicks(dialog.Edit1, QStringLiteral("640"));
        dialog.Edit2->selectAll();
        QTest::keyClicks(dialog.Edit2, QStringLiteral("100"));
        QCOMPARE(dialog.newWidth(), 640);
        QCOMPARE(dialog.newHeight(), 100);
    }

    void roundingHalvesToEven_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("numerator");
        QTest::addColumn<qint64>("denominator");
        QTest::addColumn<qint64>("expected");
        // Exact halves go to the even neighbour, on both sides of zero: 0.5 gives 0, 1.5 and 2.5
        // give 2, -2.5 gives -2 and -1.5 gives -2.
        QTest::newRow("0.5") << qint64(1) << qint64(1) << qint64(2) << qint64(0);
        QTest::newRow("1.5") << qint64(3) << qint64(1) << qint64(2) << qint64(2);
        QTest::newRow("2.5") << qint64(5) << qint64(1) << qint64(2) << qint64(2);
        QTest::newRow("-2.5") << qint64(-5) << qint64(1) << qint64(2) << qint64(-2);
        QTest::newRow("-1.5") << qint64(-3) << qint64(1) << qint64(2) << qint64(-2);
        // 1000 × 1600 / 1200 = 1333.33, which rounds down to 1333.
        QTest::newRow("1333.33") << qint64(1000) << qint64(1600) << qint64(1200) << qint64(1333);
        // (2^31 - 1)^2 = 4611686014132420609 still fits below 2^63, so the largest int sides
        // multiply without overflow.
        QTest::newRow("largest") << qint64(2147483647) << qint64(2147483647) << qint64(1)
                                 << qint64(4611686014132420609);
    }
    void roundingHalvesToEven() {
        QFETCH(qint64, value);
        QFETCH(qint64, numerator);
        QFETCH(qint64, denominator);
        QFETCH(qint64, expected);
        // scaledSide takes the value, numerator and denominator separately, so the multiplication
        // happens before the division.
        QCOMPARE(TFrm_Resize::scaledSide(value, numerator, denominator), expected);
    }
};

// Creates the application object the widgets need and runs every private slot as a test, each data
// row in turn.
QTEST_MAIN(TestQuick)
#include "test_quick.moc"
