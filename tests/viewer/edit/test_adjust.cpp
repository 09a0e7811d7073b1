// The editing dialogs on real image files, offscreen: rotate, colour, frame and crop. Each
// result is read back from the file the dialog wrote and compared with a picture computed in
// the test by its own route.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include <sys/mount.h>

#include "platform/image/Codecs.h"
#include "platform/image/FileFormat.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageProcessing.h"
#include "platform/image/ImageView.h"
#include "support/TestPictures.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "viewer/edit/ClipCanvas.h"
#include "viewer/edit/FrameMask.h"
#include "viewer/edit/TFrm_PicClip.h"
#include "viewer/edit/TFrm_PicColor.h"
#include "viewer/edit/TFrm_PicFrame.h"
#include "viewer/edit/TFrm_Rotate.h"

namespace {

using testsupport::orientedPhoto;  // 80 x 40 unless told otherwise

// These are the two colours of orientedPhoto. The tests expect kRed along its top edge and kBlue
// in its body, so a probe that finds red shows which side the top edge was turned to.
const QRgb kRed = testsupport::kOrientedTop;
const QRgb kBlue = testsupport::kOrientedBody;

// A smooth chart whose every pixel tells where it came from.
QImage chart(int width, int height) {
    // Red follows x and green follows y, each wrapping at 256, and blue is fixed at 128. A pixel
    // read from a cropped or moved copy therefore names its source: (80, 60) gives qRgb(80, 60,
    // 128).
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return image;
}

// Compares each channel's absolute difference against one tolerance and ignores alpha. It is used
// where JPEG or resampling shifts values slightly; for example, tolerance 40 accepts a red of 215
// against 255.
bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Returns an empty array when the file cannot be opened. Tests compare the bytes before and after
// to prove a dialog left the file untouched.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Loads with metadata reading off and keeps only the pixels. The load status is not inspected
// here, so a failed load shows up only through the caller's comparisons.
QImage readBack(const QString& path) {
    return image::loadImage(path, {.readMetadata = false}).document.image;
}

// A frame picture: colour where `covered` is true, `field` elsewhere.
QImage framePicture(QSize size, QRgb ink, QRgb field, const std::function<bool(int, int)>& covered) {
    // Format_RGB32 keeps every pixel opaque, so these pictures compare directly with read-back
    // images converted to RGB32.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, covered(x, y) ? ink : field);
    return image;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

}  // namespace

// Each slot gets a fresh temporary folder and an empty message list from init(), so dialogs write
// files and raise warnings without touching real files or opening boxes. cleanup() clears the
// global responder and program folder so one test's state cannot leak into the next.
class TestAdjust final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Every request a dialog makes through ui::dialogs is recorded here instead of being shown;
    // tests count the entries to check that exactly one warning, or none, was given.
    QList<ui::dialogs::Request> m_messages;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // A failed save is only logged, not fatal; the path is returned either way, so the test fails
    // later at its own checks.
    QString writePhoto(const QString& name, const QImage& image) {
        const QString file = path(name);
        const image::ImageStatus s = image::saveImage(image, file);
        if (!s.ok()) qWarning() << s.error;
        return file;
    }

    // Returns an empty string when nothing was told, so contains() checks fail instead of touching
    // an empty list.
    QString lastMessage() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }

    // The frame folder of the program, pointed at a folder of the test.
    QString useFrameFolder() {
        // The program folder is given with a trailing slash and the frames live in its PicFrame
        // subfolder. The returned path also ends in a slash, so callers can append a file name
        // directly.
        const QString program = path(QStringLiteral("program/"));
        QDir().mkpath(program + QStringLiteral("PicFrame"));
        ui::paths::setProgramDir(program);
        return program + QStringLiteral("PicFrame/");
    }

    // Drags the left button over the canvas through scene points.
    static void drag(viewer::edit::ClipCanvas* canvas, const QList<QPointF>& points) {
        // Events go to the viewport, and scene points are mapped into its coordinates, so the drag
        // follows photo pixels at any zoom or scroll. Every listed point becomes one move with the
        // button held, not just the ends.
        QWidget* port = canvas->viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, canvas->mapFromScene(points.first()));
        for (qsizetype i = 1; i < points.size(); ++i)
            QTest::mouseMove(port, canvas->mapFromScene(points[i]));
        QTest::mouseRelease(port, Qt::LeftButton, {}, canvas->mapFromScene(points.last()));
    }

private slots:
    // Codecs are installed once for the whole run, before any slot saves or loads a photo.
    void initTestCase() { image::installCodecs(); }

    void init() {
        // A new temporary directory per test lets file names such as p.png repeat across tests;
        // QVERIFY stops the test if the directory could not be created.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_messages.clear();
        // The responder records each request and returns a default Answer, so no modal box blocks
        // the run.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_messages << r;
            return ui::dialogs::Answer{};
        });
    }

    void cleanup() {
        // Both global hooks are reset, since one captures this object and the other points into
        // m_dir, before the temporary directory and its files are deleted.
        ui::dialogs::setResponder({});
        ui::paths::setProgramDir({});
        m_dir.reset();
    }

    // ---- rotate ----

    void rotatePreviewTurnsTheLoadedPhotoByTheFieldsAngle() {
        const QImage photo = orientedPhoto();
        TFrm_Rotate dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("a.png"), photo);
        dlg.show();
        // The photo is converted to the preview's own format, so only pixel values are compared
        // and not the storage format.
        QCOMPARE(dlg.ImageEnView1->image(), photo.convertToFormat(dlg.ImageEnView1->image().format()));

        // 0 -> 90 in one step (pasted): a quarter turn anticlockwise, the top edge on the left.
        dlg.Edit1->setText(QStringLiteral("90"));
        // The preview follows the text as it changes, with no button pressed. A 90 degree turn
        // swaps 80 x 40 to 40 x 80, and column 3 lies where the top edge went.
        QImage shown = dlg.ImageEnView1->image();
        QCOMPARE(shown.size(), QSize(40, 80));
        QVERIFY(near(shown.pixel(3, 40), kRed, 40));
        QVERIFY(near(shown.pixel(36, 40), kBlue, 40));

        // 0 -> 3 by the spin button: a 3 degree turn of the loaded photo, not 1 + 2 + 3.
        dlg.Edit1->setText(QStringLiteral("0"));
        for (int i = 0; i < 3; ++i) dlg.UpDown1->stepUp();
        QCOMPARE(dlg.Edit1->text(), QStringLiteral("3"));
        // The three steps would add up to 1 + 2 + 3 = 6 degrees if each turn were applied to the
        // already turned preview. rotatedSize differs for 3 and 6 degrees, so the size check tells
        // the two apart.
        shown = dlg.ImageEnView1->image();
        QCOMPARE(shown.size(), image::rotatedSize(photo.size(), 3));
        QVERIFY(shown.size() != image::rotatedSize(photo.size(), 6));
        // Uncovered corners are white.
        QCOMPARE(shown.pixel(0, shown.height() - 1), kWhite);

        // A field that is not a number counts as 0; the spin button stays within -359..359.
        dlg.Edit1->setText(QStringLiteral("-"));
        QCOMPARE(dlg.angle(), 0);
        QCOMPARE(dlg.ImageEnView1->image().size(), photo.size());
        // From 359 one more step leaves the angle at 359, which checks the upper bound instead of
        // a wrap to -359 or 0.
        dlg.UpDown1->setValue(359);
        dlg.UpDown1->stepUp();
        QCOMPARE(dlg.angle(), 359);
    }

    // JPEG gets a tolerance of 40 because lossy compression shifts colours; PNG and BMP must come
    // back exact.
    void rotateOkWritesTheFileInItsOwnFormat_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("png") << QStringLiteral("p.png") << 0;
        QTest::newRow("bmp") << QStringLiteral("p.bmp") << 0;
        QTest::newRow("jpeg") << QStringLiteral("p.jpg") << 40;
    }
    void rotateOkWritesTheFileInItsOwnFormat() {
        QFETCH(QString, name);
        QFETCH(int, tolerance);
        TFrm_Rotate dlg;
        dlg.PhotoFile = writePhoto(name, orientedPhoto());
        dlg.show();
        dlg.Edit1->setText(QStringLiteral("-90"));   // clockwise: the top edge on the right
        dlg.BtnOK->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // detectFormat reads the written file, so this checks that the content format matches the
        // extension and not merely the name.
        QCOMPARE(image::detectFormat(dlg.PhotoFile), image::formatFromExtension(name));
        const QImage saved = readBack(dlg.PhotoFile);
        QCOMPARE(saved.size(), QSize(40, 80));
        // After -90 the 40 x 80 result has the former top edge on the right, so x 37 is red and x
        // 3 is blue.
        QVERIFY(near(saved.pixel(37, 40), kRed, tolerance));
        QVERIFY(near(saved.pixel(3, 40), kBlue, tolerance));
        QVERIFY(m_messages.isEmpty());
    }

    void rotateCancelLeavesTheFileAsItWas() {
        TFrm_Rotate dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("c.jpg"), orientedPhoto());
        // The bytes are taken before show(), so any write by loading or by Cancel would show up as
        // a difference.
        const QByteArray before = bytesOf(dlg.PhotoFile);
        dlg.show();
        dlg.Edit1->setText(QStringLiteral("45"));
        dlg.BtnCancel->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(bytesOf(dlg.PhotoFile), before);
    }

    // ---- colour ----

    void colourChannelBoxesAndBrightnessMoveTheBars() {
        TFrm_PicColor dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("c.png"), orientedPhoto());
        dlg.show();
        // Pixel (40, 30) lies in the photo's blue body, so its red starts at kBlue's red.
        QCOMPARE(qRed(dlg.ImageEnView1->image().pixel(40, 30)), qRed(kBlue));

        dlg.CheckBox1->click();   // "红色" cleared
        // Clearing the box disables its bar and drives it to -255, and every pixel of the lower
        // preview then has red 0.
        QVERIFY(!dlg.TrackBar2->isEnabled());
        QCOMPARE(dlg.TrackBar2->value(), -255);
        const QImage after = dlg.ImageEnView1->image();
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) QCOMPARE(qRed(after.pixel(x, y)), 0);
        // The upper preview keeps the photo as loaded.
        QCOMPARE(dlg.ImageEnView2->image().pixel(5, 5), kRed);

        // Brightness moves only the bars of checked channels.
        dlg.TrackBar6->setValue(48);
        QCOMPARE(dlg.TrackBar2->value(), -255);
        QCOMPARE(dlg.TrackBar3->value(), 48);
        QCOMPARE(dlg.TrackBar4->value(), 48);
        // The exact +48 comparison holds only while kBlue's green plus 48 stays at or below 255.
        QCOMPARE(qGreen(dlg.ImageEnView1->image().pixel(40, 30)), qGreen(kBlue) + 48);

        dlg.CheckBox1->click();   // checked again: enabled at 0
        QVERIFY(dlg.TrackBar2->isEnabled());
        QCOMPARE(dlg.TrackBar2->value(), 0);
        // Back at 0, red returns to the loaded value. This shows the bars are applied to the
        // loaded photo, not to the zeroed preview.
        QCOMPARE(qRed(dlg.ImageEnView1->image().pixel(40, 30)), qRed(kBlue));
    }

    void colourOkWritesTheAdjustedPixels() {
        // Each row has one colour, so every column of a row must give the same result and the
        // hand-worked values below hold at any x.
        QImage photo(4, 2, QImage::Format_RGB32);
        photo.fill(qRgb(100, 150, 200));
        for (int x = 0; x < 4; ++x) photo.setPixel(x, 1, qRgb(20, 240, 128));
        TFrm_PicColor dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("adj.png"), photo);
        dlg.show();
        dlg.TrackBar1->setValue(50);   // contrast: twice the distance from 128
        dlg.TrackBar2->setValue(40);   // red + 40
        dlg.CheckBox3->click();        // blue gone
        const QRgb shownTop = dlg.ImageEnView1->image().pixel(0, 0);
        dlg.BtnSave->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const QImage saved = readBack(dlg.PhotoFile);
        // Worked by hand: red 100+40=140 -> 128+2*12=152; green 150 -> 172; blue 0 -> 0.
        QCOMPARE(saved.pixel(2, 0), qRgb(152, 172, 0));
        // red 20+40=60 -> 128-2*68 < 0 -> 0; green 240 -> 352 -> 255; blue 0.
        QCOMPARE(saved.pixel(2, 1), qRgb(0, 255, 0));
        // What "调整后" showed is what was written.
        QCOMPARE(shownTop, saved.pixel(0, 0));
    }

    // ---- frames ----

    void frameListHoldsJpgAndBmpFilesOnly() {
        const QString folder = useFrameFolder();
        for (const char* name : {"a.jpg", "b.BMP", "c.png", "e.Jpg"})
            QVERIFY(image::saveImage(chart(8, 8), folder + QLatin1String(name)).ok());
        // A directory named d.jpg matches the extension filter, so the list must also skip
        // directories.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("d.jpg")));
        TFrm_PicFrame dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("f.png"), chart(20, 10));
        dlg.show();
        QStringList listed;
        for (int i = 0; i < dlg.ComboBox1->count(); ++i) listed << dlg.ComboBox1->itemText(i);
        // Extension matching ignores case (b.BMP, e.Jpg), .png files are left out, and the names
        // come in the order a, b, e.
        QCOMPARE(listed, QStringList({"a.jpg", "b.BMP", "e.Jpg"}));
        // Nothing is selected after loading, so no frame is applied until one is picked.
        QCOMPARE(dlg.ComboBox1->currentIndex(), -1);

        // Without the folder the list is empty.
        QVERIFY(QDir(folder).removeRecursively());
        // A second dialog is shown after the removal so the folder is listed again while it is
        // missing; it reuses the photo already written.
        TFrm_PicFrame bare;
        bare.PhotoFile = dlg.PhotoFile;
        bare.show();
        QCOMPARE(bare.ComboBox1->count(), 0);
    }

    // Two rows pick the frame directly and differ only in the frame's colours. The other two go
    // through BtnSet, with CBRot on or off.
    void frameChoicesAndTheAnalysis_data() {
        QTest::addColumn<bool>("blackOnWhite");   // the frame file's drawing
        QTest::addColumn<int>("analysis");        // 0 none, 1 with "旋转", 2 without
        QTest::addColumn<QString>("expected");    // where the photo stays visible
        QTest::newRow("white on black: used as drawn") << false << 0 << "inside";
        QTest::newRow("black on white: inverted, white border") << true << 0 << "inside";
        QTest::newRow("analysis turns 90 and inverts") << false << 1 << "bottom";
        QTest::newRow("analysis without 旋转 only inverts") << false << 2 << "left";
    }
    void frameChoicesAndTheAnalysis() {
        QFETCH(bool, blackOnWhite);
        QFETCH(int, analysis);
        QFETCH(QString, expected);
        const QString folder = useFrameFolder();
        const QSize size(48, 48);
        // A left strip and the border, drawn as the row says.
        const auto inBorder = [](int x, int y) { return x < 6 || y < 4 || x >= 44 || y >= 44; };
        const auto inLeft = [](int x, int) { return x < 8; };
        // Plain rows draw the border in one of two colourings. Analysis rows always draw a white
        // left strip on black, so their outcome depends only on the analysis.
        if (analysis == 0)
            QVERIFY(image::saveImage(blackOnWhite ? framePicture(size, kBlack, kWhite, inBorder)
                                                  : framePicture(size, kWhite, kBlack, inBorder),
                                     folder + QStringLiteral("f.bmp")).ok());
        else
            QVERIFY(image::saveImage(framePicture(size, kWhite, kBlack, inLeft),
                                     folder + QStringLiteral("f.bmp")).ok());
        // A uniform blue photo makes the result two-coloured: blue where the photo shows through
        // and white where the frame covers it.
        QImage photo(size, QImage::Format_RGB32);
        photo.fill(kBlue);
        TFrm_PicFrame dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("p.png"), photo);
        dlg.show();
        if (analysis == 0) {
            dlg.ComboBox1->setCurrentIndex(0);
        } else {
            const QSignalBlocker quiet(dlg.ComboBox1);   // chosen without applying
            dlg.ComboBox1->setCurrentIndex(0);
            // Without CBRot, the white strip x < 8 is inverted into a showing strip, so the photo
            // stays visible in columns 0..7. With CBRot the strip is also turned, so it shows in
            // rows 40..47.
            dlg.CBRot->setChecked(analysis == 1);
            dlg.BtnSet->click();
        }
        QVERIFY(m_messages.isEmpty());
        // ProgressBar1 must be hidden again once applying has finished.
        QVERIFY(dlg.ProgressBar1->isHidden());
        // Reference: blue where the photo stays visible, white elsewhere.
        std::function<bool(int, int)> visible;
        // Exactly one of these matches each row. Covered parts must come out pure white whatever
        // colour the frame file drew.
        if (expected == "inside") visible = [&](int x, int y) { return !inBorder(x, y); };
        if (expected == "bottom") visible = [](int, int y) { return y >= 40; };
        if (expected == "left") visible = [&](int x, int y) { return inLeft(x, y); };
        const QImage reference = framePicture(size, kBlue, kWhite, visible);
        QCOMPARE(dlg.framedImage(), reference);
        dlg.BtnOK->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The file is converted to RGB32 before comparing, so its stored format does not matter,
        // only its pixels.
        QCOMPARE(readBack(dlg.PhotoFile).convertToFormat(QImage::Format_RGB32), reference);
    }

    void frameSecondChoiceReplacesTheFirst() {
        const QString folder = useFrameFolder();
        const QSize size(40, 30);
        // Both frames are the photo's own size, a left strip and a top strip, so no scaling is
        // involved and the result shows which frame was applied.
        QVERIFY(image::saveImage(framePicture(size, kWhite, kBlack, [](int x, int) { return x < 8; }),
                                 folder + QStringLiteral("1left.bmp")).ok());
        QVERIFY(image::saveImage(framePicture(size, kWhite, kBlack, [](int, int y) { return y < 5; }),
                                 folder + QStringLiteral("2top.bmp")).ok());
        QImage photo(size, QImage::Format_RGB32);
        photo.fill(kBlue);
        TFrm_PicFrame dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("p.bmp"), photo);
        dlg.show();
        dlg.ComboBox1->setCurrentIndex(0);
        dlg.ComboBox1->setCurrentIndex(1);
        // Only the top 5 rows are white, so the left strip from the first choice must be gone.
        // Each choice is applied to the loaded photo, not to the previous result.
        QCOMPARE(dlg.framedImage(), framePicture(size, kWhite, kBlue, [](int, int y) { return y < 5; }));
    }

    void frameIsStretchedOverThePhoto() {
        const QString folder = useFrameFolder();
        // A 400 x 300 frame with a white border 20 wide at the sides and 15 at top and bottom.
        QVERIFY(image::saveImage(framePicture({400, 300}, kWhite, kBlack,
                                              [](int x, int y) {
                                                  return x < 20 || x >= 380 || y < 15 || y >= 285;
                                              }),
                                 folder + QStringLiteral("wide.bmp")).ok());
        QImage photo(1024, 768, QImage::Format_RGB32);
        photo.fill(kBlue);
        TFrm_PicFrame dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("big.png"), photo);
        dlg.show();
        dlg.ComboBox1->setCurrentIndex(0);
        const QImage out = dlg.framedImage();
        // The result keeps the photo's size, so the frame is scaled to the photo, not the photo to
        // the frame; 1024 / 400 and 768 / 300 both give 2.56.
        QCOMPARE(out.size(), QSize(1024, 768));
        // Stretched by 2.56 both ways: the border is 51.2 wide at the sides, 38.4 at the top.
        const struct { int x, y; QRgb colour; } probes[] = {
            {49, 400, kWhite}, {54, 400, kBlue}, {1024 - 50, 400, kWhite}, {1024 - 55, 400, kBlue},
            {512, 36, kWhite}, {512, 41, kBlue}, {512, 768 - 37, kWhite}, {512, 768 - 42, kBlue},
            {512, 384, kBlue}};
        // The probes sit 2 to 3 pixels either side of each scaled edge, such as 49 and 54 around
        // 51.2, clear of the blend from smooth scaling.
        for (const auto& p : probes) QVERIFY2(near(out.pixel(p.x, p.y), p.colour, 2),
                                              qPrintable(QStringLiteral("%1,%2").arg(p.x).arg(p.y)));
    }

    void frameOkWithoutAFrameRewritesThePhoto() {
        // The frame folder is set but empty, so no frame can be chosen.
        useFrameFolder();
        const QImage photo = chart(30, 20);
        TFrm_PicFrame dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("same.bmp"), photo);
        dlg.show();
        QFile(dlg.PhotoFile).resize(0);   // rewriting must bring the photo back
        dlg.BtnOK->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Equality with the original chart shows the dialog rewrote the photo it loaded at show(),
        // not the now empty file.
        QCOMPARE(readBack(dlg.PhotoFile).convertToFormat(QImage::Format_RGB32), photo);
    }

    void frameMissingOrUnreadableIsTold() {
        const QString folder = useFrameFolder();
        QVERIFY(image::saveImage(framePicture({20, 20}, kWhite, kBlack, [](int x, int) { return x < 4; }),
                                 folder + QStringLiteral("gone.bmp")).ok());
        // junk.jpg passes the extension filter and is listed, but its content does not decode.
        QFile junk(folder + QStringLiteral("junk.jpg"));
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a picture") > 0);
        junk.close();
        QImage photo(20, 20, QImage::Format_RGB32);
        photo.fill(kBlue);
        TFrm_PicFrame dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("p.png"), photo);
        dlg.show();

        // "分析处理" with no frame chosen, then a frame that vanished after the listing.
        dlg.BtnSet->click();
        // The file is removed after show(), so it stays in the list but no longer exists when
        // chosen.
        QVERIFY(QFile::remove(folder + QStringLiteral("gone.bmp")));
        dlg.ComboBox1->setCurrentIndex(dlg.ComboBox1->findText(QStringLiteral("gone.bmp")));
        // Both cases give the same warning, and its text embeds the frame folder path.
        QCOMPARE(m_messages.size(), 2);
        for (const auto& m : m_messages) {
            QCOMPARE(m.title, QStringLiteral("提示信息"));
            QCOMPARE(m.icon, QMessageBox::Warning);
            QCOMPARE(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(m.text, QStringLiteral("应用系统相框目录下") + folder + QStringLiteral("不存在当前相框！"));
        }
        // A frame file that is not a picture: told, and the preview keeps the photo.
        dlg.ComboBox1->setCurrentIndex(dlg.ComboBox1->findText(QStringLiteral("junk.jpg")));
        QCOMPARE(m_messages.size(), 3);
        QVERIFY(lastMessage().contains(QStringLiteral("junk.jpg")));
        // After a failed frame the preview equals the plain photo, so the failure leaves no
        // partial frame behind.
        QCOMPARE(dlg.framedImage(), photo);
        QVERIFY(dlg.ProgressBar1->isHidden());
    }

    void shippedFramesFollowTheMaskRules() {
        // The folder comes from an environment variable. If the variable is unset, the path starts
        // at the root and the size check fails, printing the folder it tried.
        const QString folder = qEnvironmentVariable("FOTARIX_BUILD_DIR") + QStringLiteral("/PicFrame/");
        const QStringList names = viewer::edit::frameFileNames(folder);
        QVERIFY2(names.size() >= 8, qPrintable(folder));
        const QSize size(400, 300);
        for (const QString& name : names) {
            const image::LoadResult frame = image::loadImage(folder + name);
            QVERIFY2(frame.ok(), qPrintable(name));
            // In the prepared 400 x 300 mask, a low red means the photo shows through and a high
            // red means covered. The middle is sampled every 5 pixels over x 120..275 and y
            // 100..195.
            const QImage mask = viewer::edit::preparedFrame(frame.document.image, size, {});
            // The middle shows the photo; the corner is covered.
            for (int y = 100; y < 200; y += 5)
                for (int x = 120; x < 280; x += 5)
                    QVERIFY2(qRed(mask.pixel(x, y)) < 8, qPrintable(name));
            QVERIFY2(qRed(mask.pixel(1, 1)) > 200, qPrintable(name));
        }
    }

    // ---- crop ----

    void cropAppliesTheSelectionsBoundingBox_data() {
        // Each shape is tried in a format with alpha and one without, because the area outside the
        // shape is written transparent or white.
        QTest::addColumn<int>("shape");   // 0 free-form, 1 ellipse, 2 rectangle
        QTest::addColumn<QString>("name");
        for (const char* ext : {"png", "bmp"}) {
            QTest::addRow("free-form %s", ext) << 0 << QStringLiteral("c.") + QLatin1String(ext);
            QTest::addRow("ellipse %s", ext) << 1 << QStringLiteral("c.") + QLatin1String(ext);
            QTest::addRow("rectangle %s", ext) << 2 << QStringLiteral("c.") + QLatin1String(ext);
        }
    }
    void cropAppliesTheSelectionsBoundingBox() {
        QFETCH(int, shape);
        QFETCH(QString, name);
        const QImage photo = chart(200, 150);
        TFrm_PicClip dlg;
        dlg.PhotoFile = writePhoto(name, photo);
        dlg.show();
        // Waits until the window is exposed, so mapping and viewport mouse events act on a
        // laid-out view.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* canvas = dlg.ImageEnVect1;
        // zoomBy takes a difference, so adding 100 minus the current zoom brings the zoom to 100.
        canvas->zoomBy(100 - canvas->zoom());   // one screen pixel per photo pixel
        QAction* modes[] = {dlg.ActFreeClip, dlg.ActEllipseClip, dlg.ActRectClip};
        modes[shape]->trigger();
        // The shape the test means, in photo pixels: inside(x, y) on pixel centres.
        std::function<bool(double, double)> inside;
        if (shape == 0) {
            // The outline passes (120,30) and (80,90) and closes at its start. Its bounding box is
            // 40..120 by 30..90, the same 80 x 60 as the two-corner drags below.
            drag(canvas, {{40, 30}, {80, 30}, {120, 30}, {80, 90}, {40, 30}});
            inside = [](double x, double y) {   // triangle (40,30) (120,30) (80,90)
                return y >= 30 && y <= 30 + 1.5 * (x - 40) && y <= 30 + 1.5 * (120 - x);
            };
        } else {
            // Pressing at (40,30) and releasing at (120,90) gives both the ellipse and the
            // rectangle an 80 x 60 box centred at (80,60), which matches the radii 40 and 30
            // below.
            drag(canvas, {{40, 30}, {90, 60}, {120, 90}});
            if (shape == 1)
                inside = [](double x, double y) {
                    return std::pow((x - 80) / 40, 2) + std::pow((y - 60) / 30, 2) <= 1;
                };
            else
                inside = [](double x, double y) { return x >= 40 && x <= 120 && y >= 30 && y <= 90; };
        }
        // After ActCut the canvas must be back in object selection with the selection cleared;
        // ActApply then writes the lifted piece.
        dlg.ActCut->trigger();
        QCOMPARE(canvas->mode(), viewer::edit::ClipCanvas::Mode::SelectObjects);
        QVERIFY(canvas->selection().isEmpty());
        dlg.ActApply->trigger();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        const QImage saved = readBack(dlg.PhotoFile);
        // The size may differ from 80 x 60 by one pixel, depending on how the box edges are
        // rounded.
        QVERIFY(std::abs(saved.width() - 80) <= 1 && std::abs(saved.height() - 60) <= 1);
        const bool alpha = name.endsWith(QLatin1String("png"));
        // Away from the outline (2 pixels), every pixel is the photo's inside and transparent
        // (PNG) or white (BMP) outside.
        int checkedInside = 0;
        for (int y = 0; y < saved.height(); ++y)
            for (int x = 0; x < saved.width(); ++x) {
                // Saved pixel (x, y) maps back to photo pixel (40 + x, 30 + y), and its centre is
                // tested against the intended shape.
                const double px = 40 + x + 0.5, py = 30 + y + 0.5;
                bool all = true, any = false;
                // Nine points up to 2 pixels away decide whether a pixel is clearly in (all in),
                // clearly out (none in) or near the outline, where nothing is checked.
                for (double dy : {-2.0, 0.0, 2.0})
                    for (double dx : {-2.0, 0.0, 2.0}) {
                        const bool in = inside(px + dx, py + dy);
                        all = all && in;
                        any = any || in;
                    }
                const QRgb got = saved.pixel(x, y);
                if (all) {
                    ++checkedInside;
                    // Alpha must be fully opaque, and the colour is compared without alpha so it
                    // matches the chart exactly.
                    QVERIFY2(qAlpha(got) == 255 && (got & 0xffffff) == (photo.pixel(40 + x, 30 + y) & 0xffffff),
                             qPrintable(QStringLiteral("inside %1,%2").arg(x).arg(y)));
                } else if (!any) {
                    QVERIFY2(alpha ? qAlpha(got) == 0 : got == kWhite,
                             qPrintable(QStringLiteral("outside %1,%2").arg(x).arg(y)));
                }
            }
        // Keeps the check from passing with nothing tested: the triangle, the smallest shape,
        // covers 80 * 60 / 2 = 2400 pixels, so well over 1000 must qualify.
        QVERIFY(checkedInside > 1000);
    }

    void cropPieceMovesAndResizesWithItsHandles() {
        const QImage photo = chart(200, 150);
        TFrm_PicClip dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("r.png"), photo);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* canvas = dlg.ImageEnVect1;
        canvas->zoomBy(100 - canvas->zoom());
        dlg.ActRectClip->trigger();
        drag(canvas, {{40, 30}, {120, 90}});
        dlg.ActCut->trigger();
        const QRectF lifted = canvas->pieceBox();
        QCOMPARE(lifted.size(), QSizeF(80, 60));

        // Pressing at (80,60), inside the piece, and releasing at (100,70) moves it by (20,10)
        // without changing its size.
        drag(canvas, {{80, 60}, {90, 65}, {100, 70}});   // the body moves it
        QCOMPARE(canvas->pieceBox(), lifted.translated(20, 10));
        // Pressing 2 pixels inside the bottom-right corner grabs the handle there. Dragging by 40
        // x 30 grows 80 x 60 to 120 x 90 while the top-left stays put.
        const QPointF corner = canvas->pieceBox().bottomRight() - QPointF(2, 2);
        drag(canvas, {corner, corner + QPointF(20, 15), corner + QPointF(40, 30)});   // a handle resizes it
        QVERIFY(std::abs(canvas->pieceBox().width() - 120) <= 1);
        QVERIFY(std::abs(canvas->pieceBox().height() - 90) <= 1);
        QCOMPARE(canvas->pieceBox().topLeft(), lifted.topLeft() + QPointF(20, 10));

        dlg.ActApply->trigger();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const QImage saved = readBack(dlg.PhotoFile);
        QVERIFY(std::abs(saved.width() - 120) <= 1 && std::abs(saved.height() - 90) <= 1);
        // Stretched by 1.5 both ways: the pixel at (60, 45) shows the photo's (40 + 40, 30 + 30).
        QVERIFY(near(saved.pixel(60, 45), photo.pixel(80, 60), 3));
        // Saved (15, 75) divided by 1.5 is (10, 50) in the piece, which is photo pixel (50, 80).
        QVERIFY(near(saved.pixel(15, 75), photo.pixel(50, 80), 3));
    }

    void cropWithoutSelectionOrCloseWritesNothing() {
        TFrm_PicClip dlg;
        dlg.PhotoFile = writePhoto(QStringLiteral("keep.png"), chart(60, 40));
        const QByteArray before = bytesOf(dlg.PhotoFile);
        dlg.show();
        const double zoom = dlg.ImageEnVect1->zoom();
        dlg.ActZoomIn->trigger();
        // Each zoom step is 10, so one step in and two out end 10 below the start.
        QCOMPARE(dlg.ImageEnVect1->zoom(), zoom + 10);
        dlg.ActZoomOut->trigger();
        dlg.ActZoomOut->trigger();
        QCOMPARE(dlg.ImageEnVect1->zoom(), zoom - 10);
        dlg.ActApply->trigger();
        // Apply with no selection gives one warning and leaves the dialog open; only ActClose ends
        // it, as rejected.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(dlg.isVisible());
        dlg.ActClose->trigger();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(bytesOf(dlg.PhotoFile), before);
    }

    // ---- bad input shared by the dialogs ----

    void unreadablePhotoIsToldAndNeverOverwritten_data() {
        QTest::addColumn<int>("dialog");   // 0 rotate, 1 colour, 2 frame, 3 crop
        QTest::newRow("rotate") << 0;
        QTest::newRow("colour") << 1;
        QTest::newRow("frame") << 2;
        QTest::newRow("crop") << 3;
    }
    void unreadablePhotoIsToldAndNeverOverwritten() {
        QFETCH(int, dialog);
        useFrameFolder();
        const QString file = path(QStringLiteral("broken.jpg"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // These 36 bytes do not form a readable picture. They are written in a scope so the
            // file is closed before the dialog reads it.
            f.write(QByteArray("\xff\xd8\xff\xe0 this is not the rest of a JPEG", 36));
        }
        const QByteArray before = bytesOf(file);
        // The dialog is owned through the base class. ok captures the raw pointer, which stays
        // valid while dlg lives, so each branch can press its own accept control.
        std::unique_ptr<QDialog> dlg;
        std::function<void()> ok;
        QList<image::ImageView*> previews;
        if (dialog == 0) {
            auto* d = new TFrm_Rotate;
            d->PhotoFile = file;
            previews = {d->ImageEnView1};
            ok = [d] { d->BtnOK->click(); };
            dlg.reset(d);
        } else if (dialog == 1) {
            auto* d = new TFrm_PicColor;
            d->PhotoFile = file;
            previews = {d->ImageEnView1, d->ImageEnView2};
            ok = [d] { d->BtnSave->click(); };
            dlg.reset(d);
        } else if (dialog == 2) {
            auto* d = new TFrm_PicFrame;
            d->PhotoFile = file;
            previews = {d->ImageEnView1};
            ok = [d] { d->BtnOK->click(); };
            dlg.reset(d);
        } else {
            auto* d = new TFrm_PicClip;
            d->PhotoFile = file;
            ok = [d] { d->ActApply->trigger(); };
            dlg.reset(d);
        }
        dlg->show();
        // Each listed preview stays empty with the broken file; the crop dialog has no preview in
        // the list.
        for (image::ImageView* v : previews) QVERIFY(v->isEmpty());
        ok();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(lastMessage().contains(QStringLiteral("无法读取")));
        // A result other than accepted, with the file byte-identical, shows the failed accept
        // wrote nothing.
        QVERIFY(dlg->result() != QDialog::Accepted);
        QCOMPARE(bytesOf(file), before);
    }

    void fullDiskIsToldAndLeavesTheFile() {
        const QString mountPoint = path(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mountPoint));
        // Mounting needs privileges, so the test skips when mount fails; the 1 MiB tmpfs makes
        // running out of space quick.
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("mounting a small tmpfs is not permitted here");
        // MNT_DETACH unmounts lazily, so the guard succeeds even if a file there is still open.
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
        // Noise does not compress: the photo takes most of the disk, the rest is filled.
        QImage noise(300, 300, QImage::Format_RGB32);
        // A fixed seed makes the noise, and so the file size, the same on every run.
        std::mt19937 rng(7);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) noise.setPixel(x, y, rng() & 0xffffff);
        const QString file = mountPoint + QStringLiteral("/noise.png");
        QVERIFY(image::saveImage(noise, file).ok());
        {
            QFile filler(mountPoint + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // Writes 4096-byte blocks until a write or flush falls short, leaving the disk full
            // before the dialog saves.
            while (filler.write(block) == block.size() && filler.flush()) {}
        }
        const QByteArray before = bytesOf(file);
        TFrm_Rotate dlg;
        dlg.PhotoFile = file;
        dlg.show();
        dlg.Edit1->setText(QStringLiteral("90"));
        // The turned photo cannot fit in the remaining space. The dialog must warn once and keep
        // the old bytes, so it must not truncate the original before the new data is written.
        dlg.BtnOK->click();
        QVERIFY(dlg.result() != QDialog::Accepted);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(lastMessage().contains(QStringLiteral("未能保存")));
        QCOMPARE(bytesOf(file), before);
    }
};

// QTEST_MAIN creates the application object and runs every private slot, with init and cleanup
// around each test.
QTEST_MAIN(TestAdjust)
#include "test_adjust.moc"
