// The text dialog on real image files: placing, styling, deleting and zooming text boxes,
// burning them into the photo file (twice), closing without applying, each curve shape's
// layout checked on the pixels, and unreadable files and a full disk.
#include <sys/mount.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "support/ModalDialogs.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "viewer/text/TFrm_AddText.h"
#include "viewer/text/TextBoxItem.h"
#include "viewer/text/TextFontDialog.h"
#include "viewer/text/TextLayer.h"
#include "viewer/text/TextPainting.h"

using viewer::text::CurveShape;
using viewer::text::TextBoxItem;
using viewer::text::TextStyle;

namespace {

// Every successful apply must record this exact text as an information notice.
const QString kApplied = QStringLiteral("为照片添加文字成功，但未更新到照片库！");

QByteArray readAll(const QString& path) {
    QFile f(path);
    // An unreadable or missing file reads as an empty array, so comparing two such reads succeeds.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a white image; saveImage chooses the format. Returns an empty path if saving fails, which
// the caller then passes on as is.
QString writePhoto(const QString& dir, const QString& name, QSize size = {400, 300}) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QString path = dir + QLatin1Char('/') + name;
    if (!image::saveImage(img, path).ok()) return {};
    return path;
}

// A plain average of the three channels, not a luminance weighting. For example, (200,0,0) gives
// 66.
int grey(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }

// Pixels darker than the threshold inside area: their bounding box and their centre of mass.
struct Ink {
    // Starts as a null rectangle and grows by union with each dark pixel found.
    QRect bounds;
    QPointF centroid;
    int count = 0;
};
// A null area means the whole image, and any area is first clipped to the image. For example, dark
// pixels at (10,5) and (12,7) give bounds from x 10 to 12 and y 5 to 7, a centroid of (11,6) and a
// count of 2.
Ink inkIn(const QImage& img, QRect area = {}, int threshold = 128) {
    if (area.isNull()) area = img.rect();
    area &= img.rect();
    Ink ink;
    double sx = 0, sy = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (grey(img.pixel(x, y)) < threshold) {
                ink.bounds |= QRect(x, y, 1, 1);
                sx += x;
                sy += y;
                ++ink.count;
            }
    // When no pixel is dark, the centroid stays at (0,0), so callers check the count before
    // relying on it.
    if (ink.count) ink.centroid = QPointF(sx / ink.count, sy / ink.count);
    return ink;
}

TextStyle plainStyle() {
    TextStyle s;
    // Two families are listed so that both Latin and CJK texts have a font to draw with.
    s.font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    s.font.setPixelSize(30);
    return s;
}

QImage whiteImage(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A left-button drag on the layer between two scene points.
void drag(viewer::text::TextLayer* layer, QPointF fromScene, QPointF toScene) {
    QWidget* vp = layer->viewport();
    const QPoint from = layer->mapFromScene(fromScene), to = layer->mapFromScene(toScene);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // Four move events bring the pointer to the end point: when i is 4 the offset equals to - from
    // exactly.
    for (int i = 1; i <= 4; ++i) {
        // The division truncates. From (0,0) to (10,6), step 1 lands at (2,1) and step 2 at (5,3).
        const QPoint at = from + (to - from) * i / 4;
        // The move carries LeftButton in its buttons state, so the layer treats it as a drag and
        // not as a hover.
        QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
}

// A dialog on path, shown and active as the viewer shows it (without its modal loop).
struct OpenDialog {
    TFrm_AddText dlg;
    // The photo path is set before the dialog is shown and activated. No exec() loop runs, so the
    // tests drive the dialog directly. If the wait fails, QVERIFY records a failure and returns
    // only from this constructor.
    explicit OpenDialog(const QString& path) {
        dlg.PhotoFile = path;
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
    }
    viewer::text::TextLayer* layer() { return dlg.ImageEnVect1; }
};

using StyleChange = std::function<void(TFrm_AddText&)>;
using StyleCheck = std::function<bool(const TextStyle&)>;

}  // namespace

// Registering the metatypes lets the std::function aliases serve as QTest data columns.
Q_DECLARE_METATYPE(StyleChange)
Q_DECLARE_METATYPE(StyleCheck)

class TestAddText final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { image::installCodecs(); }
    void init() {
        // Notice history and collected warnings are cleared before each test, so every count the
        // test checks starts at zero.
        ui::clearNoticeHistory();
        m_warnings.clear();
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_warnings << r.text;
            return ui::dialogs::Answer{};
        });
    }
    void cleanup() { ui::dialogs::setResponder({}); }

    void placingByDragTypingAndClosingLeavesFileUnchanged();
    void applyTwiceWritesBothTexts_data();
    void applyTwiceWritesBothTexts();
    void settingsReachSelectedBoxesAndDefaults_data();
    void settingsReachSelectedBoxesAndDefaults();
    void transparencyChangesSelectedBoxAndDefaults();
    void colourSwatchesThroughColourDialog();
    void fontColourGivesWayToTextColour();
    void deleteKeySharedWithEditor();
    void selectingMovesResizesAndEdits();
    void zoomBarAndButtons();
    void curveShapesLayOutText_data();
    void curveShapesLayOutText();
    void backgroundBorderTransparencyAndShadow();
    void unreadablePhotoIsNotOverwritten();
    void fullDiskLeavesPhotoAndBoxes();

private:
    // One directory serves every test in the class. Each test uses its own file name, while data
    // rows that share a name overwrite the same file.
    QTemporaryDir m_dir;
    QStringList m_warnings;
};

void TestAddText::placingByDragTypingAndClosingLeavesFileUnchanged() {
    const QString path = writePhoto(m_dir.path(), QStringLiteral("close.png"));
    const QByteArray before = readAll(path);
    OpenDialog o(path);
    // A freshly shown dialog starts in placing mode, with ToolButton1 checked and a default text
    // size of 35 pixels.
    QVERIFY(o.dlg.ToolButton1->isChecked());
    QVERIFY(!o.dlg.ToolButton2->isChecked());
    QCOMPARE(o.layer()->mode(), viewer::text::TextLayer::Mode::Placing);
    QCOMPARE(o.layer()->defaults().font.pixelSize(), 35);

    QWidget* vp = o.layer()->viewport();
    const QPoint from = o.layer()->mapFromScene(QPointF(20, 30));
    const QPoint to = o.layer()->mapFromScene(QPointF(220, 100));
    // Only a single move event sits between press and release.
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);

    QCOMPARE(o.layer()->boxes().size(), 1);
    TextBoxItem* box = o.layer()->boxes().first();
    QVERIFY(box->isEditing());
    QCOMPARE(o.layer()->selectedBoxes(), QList<TextBoxItem*>{box});
    // The box spans from the press point to the release point: (20,30) to (220,100) gives a 200 x
    // 70 rectangle at (20,30).
    QCOMPARE(box->sceneRectOfBox().toRect(),
             QRect(QPoint(20, 30), QPoint(220, 100)).adjusted(0, 0, -1, -1));
    QTest::keyClicks(o.layer(), QStringLiteral("Hi"));
    // Keystrokes go to the box being edited, and finishEditing commits them to text().
    o.layer()->finishEditing();
    QCOMPARE(box->text(), QStringLiteral("Hi"));

    o.dlg.tbClose->click();
    // Closing gives Rejected, and ApplyResult stays empty because nothing was applied.
    QCOMPARE(o.dlg.result(), int(QDialog::Rejected));
    QVERIFY(o.dlg.ApplyResult.isEmpty());
    QCOMPARE(readAll(path), before);
    QVERIFY(ui::noticeHistory().isEmpty());
}

void TestAddText::applyTwiceWritesBothTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // Each row gives the leading bytes the file must still start with after two applies, so the
    // photo is rewritten in its own format.
    QTest::newRow("png") << QStringLiteral("twice.png") << QByteArray("\x89PNG");
    QTest::newRow("jpeg") << QStringLiteral("twice.jpg") << QByteArray("\xFF\xD8\xFF");
}

void TestAddText::applyTwiceWritesBothTexts() {
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const QString path = writePhoto(m_dir.path(), name);
    OpenDialog o(path);
    // The two rectangles do not overlap, and both fit inside the 400 x 300 photo.
    const QRect left(10, 100, 150, 60), right(240, 100, 150, 60);

    o.layer()->addBox(left, QStringLiteral("WWW"));
    o.dlg.ToolButton7->click();
    QCOMPARE(o.dlg.ApplyResult, QStringLiteral("YES"));
    // Applying removes the burned boxes from the layer. The second apply therefore draws only the
    // new box, yet the first text must survive because it is now in the file.
    QVERIFY(o.layer()->boxes().isEmpty());
    QImage file = image::loadImage(path).document.image;
    QVERIFY(inkIn(file, left).count > 50);
    QCOMPARE(inkIn(file, right).count, 0);

    o.layer()->addBox(right, QStringLiteral("MMM"));
    o.dlg.ToolButton7->click();
    QVERIFY(readAll(path).startsWith(magic));
    file = image::loadImage(path).document.image;
    QVERIFY(inkIn(file, left).count > 50);
    QVERIFY(inkIn(file, right).count > 50);
    // Nothing outside the two boxes.
    QCOMPARE(inkIn(file, QRect(0, 0, 400, 95)).count, 0);
    QCOMPARE(inkIn(file, QRect(0, 170, 400, 130)).count, 0);

    // Each apply records one information notice.
    QCOMPARE(ui::noticeHistory().size(), 2);
    for (const ui::NoticeRecord& n : ui::noticeHistory()) {
        QCOMPARE(n.text, kApplied);
        QCOMPARE(n.kind, int(ui::NoticeInfo));
    }
    // Unlike the modal result of other dialogs, applying leaves this dialog open.
    QVERIFY(o.dlg.isVisible());  // the dialog stays open after applying
    QVERIFY(m_warnings.isEmpty());
}

// Each settings control, changed with one box selected, reaches that box and the defaults.
void TestAddText::settingsReachSelectedBoxesAndDefaults_data() {
    QTest::addColumn<StyleChange>("change");
    QTest::addColumn<StyleCheck>("changed");
    using Change = StyleChange;
    using Check = StyleCheck;
    // The combo indexes map as used here: ComboBox1 index 2 is Wave and index 5 is Arc. ComboBox2
    // index 2 is right alignment. ComboBox3 index 5 is a diagonal cross pattern and index 0 is a
    // solid one.
    QTest::newRow("shape wave") << Change([](TFrm_AddText& d) {
        d.ComboBox1->setCurrentIndex(2);
    }) << Check([](const TextStyle& s) { return s.curve == CurveShape::Wave; });
    QTest::newRow("shape arc") << Change([](TFrm_AddText& d) {
        d.ComboBox1->setCurrentIndex(5);
    }) << Check([](const TextStyle& s) { return s.curve == CurveShape::Arc; });
    QTest::newRow("align right") << Change([](TFrm_AddText& d) {
        d.ComboBox2->setCurrentIndex(2);
    }) << Check([](const TextStyle& s) { return s.alignment == Qt::AlignRight; });
    QTest::newRow("brush diag cross")
        << Change([](TFrm_AddText& d) { d.ComboBox3->setCurrentIndex(5); })
        << Check([](const TextStyle& s) { return s.backgroundStyle == Qt::DiagCrossPattern; });
    QTest::newRow("brush solid") << Change([](TFrm_AddText& d) {
        d.ComboBox3->setCurrentIndex(0);
    }) << Check([](const TextStyle& s) { return s.backgroundStyle == Qt::SolidPattern; });
    QTest::newRow("shadow") << Change([](TFrm_AddText& d) {
        // Turning on the shadow must also make the style report composited().
        d.CheckBox1->setChecked(true);
    }) << Check([](const TextStyle& s) { return s.softShadow && s.composited(); });
    QTest::newRow("border 4") << Change([](TFrm_AddText& d) { d.Edit2->setValue(4); })
                              << Check([](const TextStyle& s) { return s.borderWidth == 4; });
    QTest::newRow("rotation 30") << Change([](TFrm_AddText& d) { d.Edit3->setValue(30); })
                                 << Check([](const TextStyle& s) { return s.charRotation == 30; });
}

void TestAddText::settingsReachSelectedBoxesAndDefaults() {
    QFETCH(StyleChange, change);
    QFETCH(StyleCheck, changed);
    OpenDialog o(writePhoto(m_dir.path(), QStringLiteral("settings.png")));
    TextBoxItem* selected = o.layer()->addBox(QRectF(10, 10, 100, 50), QStringLiteral("a"));
    TextBoxItem* other = o.layer()->addBox(QRectF(10, 100, 100, 50), QStringLiteral("b"));
    // The predicate must fail before the change. Otherwise a default that already had the target
    // value would pass without testing anything.
    QVERIFY(!changed(selected->style()));
    QVERIFY(!changed(o.layer()->defaults()));
    selected->setSelected(true);
    change(o.dlg);
    QVERIFY(changed(selected->style()));
    QVERIFY(changed(o.layer()->defaults()));
    // The unselected box keeps its style.
    QVERIFY(!changed(other->style()));
    // A box placed now starts with the changed defaults.
    QVERIFY(changed(o.layer()->addBox(QRectF(200, 10, 100, 50))->style()));
}

void TestAddText::transparencyChangesSelectedBoxAndDefaults() {
    OpenDialog o(writePhoto(m_dir.path(), QStringLiteral("alpha.png")));
    TextBoxItem* box = o.layer()->addBox(QRectF(10, 10, 100, 50), QStringLiteral("a"));
    box->setSelected(true);
    // With a box selected, the slider changes the box, the defaults and the label.
    o.dlg.TrackBar1->setValue(128);
    QCOMPARE(box->style().transparency, 128);
    QCOMPARE(o.layer()->defaults().transparency, 128);
    QCOMPARE(o.dlg.Label2->text(), QStringLiteral("128"));

    box->setSelected(false);
    o.dlg.TrackBar1->setValue(200);
    // With nothing selected, only the defaults follow the slider; the box keeps 128.
    QCOMPARE(box->style().transparency, 128);
    QCOMPARE(o.layer()->defaults().transparency, 200);
    QCOMPARE(o.dlg.Label2->text(), QStringLiteral("200"));
    QCOMPARE(o.layer()->selectedBoxes().size(), 0);
}

void TestAddText::colourSwatchesThroughColourDialog() {
    OpenDialog o(writePhoto(m_dir.path(), QStringLiteral("colours.png")));
    TextBoxItem* box = o.layer()->addBox(QRectF(10, 10, 100, 50), QStringLiteral("a"));
    box->setSelected(true);
    testsupport::whenModal<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(0, 0, 255));
        d->accept();
    });
    // Clicking Panel2 opens the colour dialog for the text colour. The accepted blue reaches the
    // dialog, the selected box and the defaults.
    QTest::mouseClick(o.dlg.Panel2, Qt::LeftButton);
    QCOMPARE(o.dlg.textColor(), QColor(0, 0, 255));
    QCOMPARE(box->style().color, QColor(0, 0, 255));
    QCOMPARE(o.layer()->defaults().color, QColor(0, 0, 255));

    // A cancelled pick changes nothing.
    testsupport::whenModal<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(0, 255, 0));
        d->reject();
    });
    // Panel3 opens the picker for the background. After a rejected pick, the background stays
    // white.
    QTest::mouseClick(o.dlg.Panel3, Qt::LeftButton);
    QCOMPARE(o.dlg.backgroundColor(), QColor(Qt::white));
    QCOMPARE(box->style().background, QColor(Qt::white));
}

void TestAddText::fontColourGivesWayToTextColour() {
    const QString path = writePhoto(m_dir.path(), QStringLiteral("font.png"));
    OpenDialog o(path);
    testsupport::whenModal<viewer::text::TextFontDialog>([](viewer::text::TextFontDialog* d) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(36);
        f.setBold(true);
        d->setCurrentFont(f);
        d->setColor(Qt::red);
        QCOMPARE(d->color(), QColor(Qt::red));
        d->accept();
    });
    // The font chosen in the dialog sets the defaults, but the red picked there is not used for
    // the text.
    o.dlg.SpeedButton1->click();
    // 36 points at 96 dots per inch is 36 × 96 / 72 = 48 pixels.
    QCOMPARE(o.layer()->defaults().font.pixelSize(), 48);  // 36 pt at 96 dpi
    QVERIFY(o.layer()->defaults().font.bold());
    QCOMPARE(o.layer()->defaults().color, QColor(Qt::black));

    const QRect area(20, 20, 300, 100);
    o.layer()->addBox(area, QStringLiteral("WWWW"));
    o.dlg.ToolButton7->click();
    const QImage file = image::loadImage(path).document.image;
    QVERIFY(inkIn(file, area).count > 200);
    // Every pixel of the text is a shade of grey: no red came through.
    int redness = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = file.pixel(x, y);
            // For white, black and any grey, red minus green is 0. A red tint makes it positive,
            // and a tolerance of 2 is allowed.
            redness = std::max(redness, qRed(c) - qGreen(c));
        }
    QVERIFY2(redness <= 2, qPrintable(QString::number(redness)));
}

void TestAddText::deleteKeySharedWithEditor() {
    OpenDialog o(writePhoto(m_dir.path(), QStringLiteral("delete.png")));
    // The third argument leaves the new box in editing, as the check below confirms.
    TextBoxItem* edited = o.layer()->addBox(QRectF(10, 10, 200, 60), QStringLiteral("abc"), true);
    edited->setSelected(true);
    TextBoxItem* other = o.layer()->addBox(QRectF(10, 100, 200, 60), QStringLiteral("x"));
    QVERIFY(edited->isEditing());
    // While editing, Delete and Enter are the editor's: Home + Delete removes the first letter.
    QTest::keyClick(o.layer(), Qt::Key_Home);
    QTest::keyClick(o.layer(), Qt::Key_Delete);
    QTest::keyClick(o.layer(), Qt::Key_Return);
    QCOMPARE(o.layer()->boxes().size(), 2);
    QVERIFY(edited->isEditing());
    o.layer()->finishEditing();
    QCOMPARE(edited->text(), QStringLiteral("\nbc"));

    // Delete in the border width field edits the field.
    o.dlg.Edit2->setFocus();
    o.dlg.Edit2->selectAll();
    QTest::keyClick(o.dlg.Edit2, Qt::Key_Delete);
    QCOMPARE(o.layer()->boxes().size(), 2);

    // Not editing: Delete removes the selected boxes only.
    o.layer()->setFocus();
    // Editing has finished, so Delete removes the selected box and leaves the unselected one.
    QTest::keyClick(o.layer(), Qt::Key_Delete);
    QCOMPARE(o.layer()->boxes(), QList<TextBoxItem*>{other});
    other->setSelected(true);
    // ToolButton13 removes the selected boxes just as the Delete key does.
    o.dlg.ToolButton13->click();
    QVERIFY(o.layer()->boxes().isEmpty());
}

void TestAddText::selectingMovesResizesAndEdits() {
    OpenDialog o(writePhoto(m_dir.path(), QStringLiteral("handles.png")));
    TextBoxItem* box = o.layer()->addBox(QRectF(50, 50, 100, 60), QStringLiteral("move"));
    // The two tool buttons act as one choice: checking ToolButton2 unchecks ToolButton1 and
    // switches the layer to selecting.
    o.dlg.ToolButton2->click();
    QVERIFY(o.dlg.ToolButton2->isChecked());
    QVERIFY(!o.dlg.ToolButton1->isChecked());
    QCOMPARE(o.layer()->mode(), viewer::text::TextLayer::Mode::Selecting);

    // A click selects; the hint tells how the handles work.
    QTest::mouseClick(o.layer()->viewport(), Qt::LeftButton, {},
                      o.layer()->mapFromScene(QPointF(70, 70)));
    QCOMPARE(o.layer()->selectedBoxes(), QList<TextBoxItem*>{box});
    QVERIFY(o.layer()->toolTip().startsWith(
        QStringLiteral("可通过文字框周边的四个控制点改变文字框大小")));

    // (150,110) is the bottom-right corner. Moving it by (+50,+30) grows the box to 150 x 90 and
    // leaves the top-left corner in place.
    drag(o.layer(), QPointF(150, 110), QPointF(200, 140));  // the bottom-right handle
    QCOMPARE(box->sceneRectOfBox(), QRectF(50, 50, 150, 90));
    // (125,95) is the centre of (50,50,150,90). Dragging it by (+20,+10) moves the whole box and
    // keeps its size.
    drag(o.layer(), QPointF(125, 95), QPointF(145, 105));  // the middle handle
    QCOMPARE(box->sceneRectOfBox(), QRectF(70, 60, 150, 90));
    // Moving the top-left corner by (+20,+10) keeps the bottom-right corner at (220,150), so the
    // box shrinks to 130 x 80.
    drag(o.layer(), QPointF(70, 60), QPointF(90, 70));  // the top-left handle
    QCOMPARE(box->sceneRectOfBox(), QRectF(90, 70, 130, 80));
    QCOMPARE(o.layer()->boxes().size(), 1);  // selecting never places a box

    // Point (110,130) lies inside (90,70,130,80). The double click starts editing, and End then
    // appends "d" to "move".
    QTest::mouseDClick(o.layer()->viewport(), Qt::LeftButton, {},
                       o.layer()->mapFromScene(QPointF(110, 130)));
    QVERIFY(box->isEditing());
    QTest::keyClick(o.layer(), Qt::Key_End);
    QTest::keyClicks(o.layer(), QStringLiteral("d"));
    // Escape ends the edit and keeps the typed text.
    QTest::keyClick(o.layer(), Qt::Key_Escape);
    QVERIFY(!box->isEditing());
    QVERIFY(o.dlg.isVisible());  // Esc closed the editor, not the dialog
    QCOMPARE(box->text(), QStringLiteral("moved"));

    // Placing again: a drag over the box makes a second one.
    o.dlg.ToolButton1->click();
    // In placing mode, a drag that starts over an existing box makes a new box instead of moving
    // the old one.
    drag(o.layer(), QPointF(100, 80), QPointF(200, 120));
    QCOMPARE(o.layer()->boxes().size(), 2);

    // Back from another window of the desktop: placing again at the default text height,
    // with the tool buttons showing it.
    o.dlg.ToolButton2->click();
    // The defaults are changed after the switch to selecting, so the check after reactivation
    // shows that both are reset.
    o.layer()->defaults().font.setPixelSize(60);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    o.dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&o.dlg));
    // When the dialog is activated again from another window, it returns to placing mode and
    // resets the default text size to 35 pixels.
    QCOMPARE(o.layer()->mode(), viewer::text::TextLayer::Mode::Placing);
    QCOMPARE(o.layer()->defaults().font.pixelSize(), 35);
    QVERIFY(o.dlg.ToolButton1->isChecked());
    QVERIFY(!o.dlg.ToolButton2->isChecked());
}

void TestAddText::zoomBarAndButtons() {
    OpenDialog o(writePhoto(m_dir.path(), QStringLiteral("zoom.png")));
    o.dlg.TrackBar2->setValue(250);
    // The zoom is a percentage: 250 gives a horizontal scale of 2.5 in the view transform.
    QCOMPARE(o.layer()->zoom(), 250);
    QCOMPARE(o.layer()->transform().m11(), 2.5);
    QCOMPARE(o.dlg.LbZoom->text(), QStringLiteral("250%"));
    o.dlg.ToolButton9->click();
    // ToolButton9 steps the zoom by 10 but updates neither the track bar nor the label.
    QCOMPARE(o.layer()->zoom(), 260);
    QCOMPARE(o.dlg.TrackBar2->value(), 250);
    QCOMPARE(o.dlg.LbZoom->text(), QStringLiteral("250%"));
    o.dlg.TrackBar2->setValue(5);
    // With the zoom at 5, a step down would give -5, so the zoom stays at 5.
    o.dlg.ToolButton11->click();  // 5 - 10 is refused
    QCOMPARE(o.layer()->zoom(), 5);
    QCOMPARE(o.layer()->transform().m11(), 0.05);
}

void TestAddText::curveShapesLayOutText_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("box");
    // Each text puts a heavy W before light dots, so the ink's centroid leans toward the W and
    // shows which way the text reads. The int values are cast to CurveShape.
    QTest::newRow("none") << 0 << QStringLiteral("W....") << QRect(20, 20, 360, 160);
    QTest::newRow("circle") << 1 << QStringLiteral("ABCDEFGHIJKLMNOPQRST")
                            << QRect(50, 0, 300, 300);
    QTest::newRow("circle chinese")
        << 1 << QStringLiteral("汉字环绕显示测试汉字环绕") << QRect(50, 0, 300, 300);
    QTest::newRow("wave") << 2 << QStringLiteral("WAVEWAVEWAVEWAVE") << QRect(0, 50, 400, 200);
    QTest::newRow("wave chinese") << 2 << QStringLiteral("波浪文字波浪文字")
                                  << QRect(0, 50, 400, 200);
    QTest::newRow("vertical") << 3 << QStringLiteral("W.....") << QRect(150, 0, 100, 300);
    QTest::newRow("reversed") << 4 << QStringLiteral("W.....") << QRect(0, 100, 400, 100);
    QTest::newRow("arc") << 5 << QStringLiteral("ABCDEFGHIJKLMN") << QRect(0, 50, 400, 200);
}

void TestAddText::curveShapesLayOutText() {
    QFETCH(int, shape);
    QFETCH(QString, text);
    QFETCH(QRect, box);
    TextStyle style = plainStyle();
    style.curve = CurveShape(shape);
    // A single box is burned onto a white 400 x 300 image, and the checks below read only its
    // pixels.
    const QImage out = viewer::text::burnIn(whiteImage({400, 300}), {{box, text, style}});
    const Ink ink = inkIn(out);
    QVERIFY(ink.count > 100);
    // Whatever the shape, the text must stay inside its box.
    QVERIFY2(box.contains(ink.bounds), qPrintable(QStringLiteral("ink outside the box")));
    const QPointF mid = QRectF(ink.bounds).center();
    switch (CurveShape(shape)) {
        case CurveShape::None:
            // One line at the top, centred, reading left to right: the heavy W is on the left.
            QVERIFY(ink.bounds.top() < box.top() + 12);
            QVERIFY(std::abs(mid.x() - box.center().x()) < 4);
            QVERIFY(ink.centroid.x() < mid.x() - 10);
            break;
        case CurveShape::Circle: {
            // Round the whole box, nothing in the middle.
            QVERIFY(ink.bounds.width() > box.width() * 0.85 &&
                    ink.bounds.height() > box.height() * 0.85);
            // The box (50,0,300,300) has its centre at (200,150). A 120 x 120 square there must
            // stay empty, while each 150 x 150 quadrant holds more than 20 dark pixels.
            const QPoint c = box.center();
            QCOMPARE(inkIn(out, QRect(c.x() - 60, c.y() - 60, 120, 120)).count, 0);
            for (const QRect& quadrant :
                 {QRect(box.left(), box.top(), 150, 150), QRect(c.x(), box.top(), 150, 150),
                  QRect(box.left(), c.y(), 150, 150), QRect(c.x(), c.y(), 150, 150)})
                QVERIFY(inkIn(out, quadrant).count > 20);
            break;
        }
        case CurveShape::Wave: {
            // One period across the box: up in the first quarter, down in the third.
            QVERIFY(ink.bounds.width() > box.width() * 0.85);
            // In the box (0,50,400,200), the first window covers x 50 to 149 and the third covers
            // x 250 to 349. Their centroids must lie above y 120 and below y 180.
            const Ink first = inkIn(
                out, QRect(box.left() + box.width() / 8, box.top(), box.width() / 4, box.height()));
            const Ink third = inkIn(out, QRect(box.left() + box.width() * 5 / 8, box.top(),
                                               box.width() / 4, box.height()));
            QVERIFY(first.count > 20 && third.count > 20);
            QVERIFY(first.centroid.y() < box.center().y() - 30);
            QVERIFY(third.centroid.y() > box.center().y() + 30);
            break;
        }
        case CurveShape::Vertical:
            // A column reading upwards: the heavy W at the bottom.
            QVERIFY(ink.bounds.height() > 3 * ink.bounds.width());
            // The centroid lying more than 10 pixels below the middle puts the W at the bottom.
            QVERIFY(ink.centroid.y() > mid.y() + 10);
            break;
        case CurveShape::Reversed:
            // One line reading right to left: the heavy W on the right.
            QVERIFY(ink.bounds.width() > 3 * ink.bounds.height());
            QVERIFY(ink.centroid.x() > mid.x() + 10);
            break;
        case CurveShape::Arc: {
            // A bow: the middle of the text high, its ends low.
            const Ink centre = inkIn(out, QRect(180, box.top(), 40, box.height()));
            const Ink leftEnd = inkIn(out, QRect(ink.bounds.left(), box.top(), 40, box.height()));
            const Ink rightEnd =
                inkIn(out, QRect(ink.bounds.right() - 40, box.top(), 41, box.height()));
            QVERIFY(centre.centroid.y() < box.top() + 40);
            QVERIFY(leftEnd.centroid.y() > box.center().y() + 20);
            QVERIFY(rightEnd.centroid.y() > box.center().y() + 20);
            break;
        }
    }
}

// Background, border and transparency against pixels computed here; the shadow against the
// same box drawn without it.
void TestAddText::backgroundBorderTransparencyAndShadow() {
    // The box covers x 100 to 179 and y 100 to 139, with its centre row at y 119. The text is
    // empty, so only the background and the border are drawn.
    const QRect box(100, 100, 80, 40);
    TextStyle s = plainStyle();
    s.background = QColor(200, 0, 0);
    s.backgroundStyle = Qt::SolidPattern;
    s.borderWidth = 3;
    s.color = Qt::black;
    QImage out = viewer::text::burnIn(whiteImage({300, 250}), {{box, QString(), s}});
    // A 3-pixel black border covers left+1 and right-1. Left+4, top+4 is already inside it and
    // shows the background.
    QCOMPARE(out.pixel(box.left() + 1, box.center().y()), qRgb(0, 0, 0));  // border
    QCOMPARE(out.pixel(box.right() - 1, box.center().y()), qRgb(0, 0, 0));
    QCOMPARE(out.pixel(box.left() + 4, box.top() + 4), qRgb(200, 0, 0));  // background
    QCOMPARE(out.pixel(box.left() - 1, box.top()), qRgb(255, 255, 255));  // outside
    QCOMPARE(out.pixel(box.right() + 1, box.bottom()), qRgb(255, 255, 255));

    // Half transparent: the box blends with the white under it, 128/255 of the way.
    s.transparency = 128;
    out = viewer::text::burnIn(whiteImage({300, 250}), {{box, QString(), s}});
    // blend(200) = qRound(100.39 + 127.0) = 227 and blend(0) = 127. So the inner pixel should be
    // about (227,127,...) and the black border about 127 grey.
    const auto blend = [](int fg) { return qRound(fg * 128 / 255.0 + 255 * (1 - 128 / 255.0)); };
    const QRgb inner = out.pixel(box.left() + 10, box.top() + 10);
    QVERIFY(std::abs(qRed(inner) - blend(200)) <= 2 && std::abs(qGreen(inner) - blend(0)) <= 2);
    const QRgb edge = out.pixel(box.left() + 1, box.center().y());
    QVERIFY(std::abs(qGreen(edge) - blend(0)) <= 2 && std::abs(qRed(edge) - blend(0)) <= 2);

    // A pattern brush leaves the photo showing between its lines.
    s.transparency = 255;
    s.backgroundStyle = Qt::CrossPattern;
    out = viewer::text::burnIn(whiteImage({300, 250}), {{box, QString(), s}});
    // Shrinking the box by 4 skips the border. A cross pattern must leave more white than red,
    // with more than 50 red pixels.
    const QRect inside = box.adjusted(4, 4, -4, -4);
    int red = 0, white = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            (out.pixel(x, y) == qRgb(255, 255, 255) ? white : red) += 1;
    QVERIFY(red > 50 && white > red);

    // The soft shadow: grey below and to the right of the text, where the plain text has none.
    TextStyle t = plainStyle();
    const QRect textBox(20, 20, 200, 60);
    const QImage plain =
        viewer::text::burnIn(whiteImage({300, 250}), {{textBox, QStringLiteral("WWW"), t}});
    t.softShadow = true;
    const QImage shadowed =
        viewer::text::burnIn(whiteImage({300, 250}), {{textBox, QStringLiteral("WWW"), t}});
    int shadowPixels = 0;
    // A shadow pixel is one that is white in the plain drawing but darker than grey 235 with the
    // shadow on.
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 300; ++x)
            if (plain.pixel(x, y) == qRgb(255, 255, 255) && grey(shadowed.pixel(x, y)) < 235)
                ++shadowPixels;
    QVERIFY(shadowPixels > 100);
    // The shadow pulls the ink's centroid downward.
    QVERIFY(inkIn(shadowed).centroid.y() > inkIn(plain).centroid.y());
}

void TestAddText::unreadablePhotoIsNotOverwritten() {
    // A text file with a .jpg name cannot be decoded, so the layer has no photo.
    const QString path = m_dir.path() + QStringLiteral("/broken.jpg");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a picture at all");
    }
    const QByteArray before = readAll(path);
    OpenDialog o(path);
    QVERIFY(o.layer()->photo().isNull());
    o.layer()->addBox(QRectF(10, 10, 100, 50), QStringLiteral("x"));
    o.dlg.ToolButton7->click();
    QCOMPARE(readAll(path), before);
    QVERIFY(o.dlg.ApplyResult.isEmpty());
    QVERIFY(ui::noticeHistory().isEmpty());
    // Instead of a notice, exactly one warning is shown, and it contains the expected phrase.
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY(m_warnings.first().contains(QStringLiteral("无法读取")));
}

void TestAddText::fullDiskLeavesPhotoAndBoxes() {
    QTemporaryDir mountDir;
    // Mounting a 1 MB tmpfs needs privileges. Without them the test is skipped.
    if (::mount("tmpfs", QFile::encodeName(mountDir.path()).constData(), "tmpfs", 0, "size=1m") !=
        0)
        QSKIP("mounting a small tmpfs is not permitted here");
    // The guard detaches the mount when it goes out of scope, including when a failed QVERIFY
    // returns early.
    struct Unmount {
        QString dir;
        ~Unmount() { ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH); }
    } unmount{mountDir.path()};

    // A noisy photo (large as PNG) that fits, then the disk filled to the last few bytes.
    QImage noisy(300, 200, QImage::Format_RGB32);
    // A fixed seed makes the noise the same on every run. seed >> 8 keeps 24 bits as the pixel
    // colour, and noise keeps the PNG large.
    quint32 seed = 1;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noisy.setPixel(x, y, seed >> 8);
        }
    const QString path = mountDir.path() + QStringLiteral("/photo.png");
    QVERIFY(image::saveImage(noisy, path).ok());
    {
        QFile filler(mountDir.path() + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'x');
        // Writes 4 KB chunks until a write or flush falls short, which leaves the filesystem with
        // no room for a rewritten photo.
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
    }
    const QByteArray before = readAll(path);

    OpenDialog o(path);
    o.layer()->addBox(QRectF(10, 10, 200, 60), QStringLiteral("full"));
    o.dlg.ToolButton7->click();
    // The failed write leaves the original bytes unchanged, and no apply result or notice is
    // recorded.
    QCOMPARE(readAll(path), before);
    QVERIFY(o.dlg.ApplyResult.isEmpty());
    QVERIFY(ui::noticeHistory().isEmpty());
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY(m_warnings.first().contains(QStringLiteral("照片保持原样")));
    // The box stays on the layer so the user can apply again.
    QCOMPARE(o.layer()->boxes().size(), 1);  // still there for another try
}

QTEST_MAIN(TestAddText)
#include "test_addtext.moc"
