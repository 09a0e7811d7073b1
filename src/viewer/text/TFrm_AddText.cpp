/*
 * Builds the add-text dialog around a TextLayer: a toolbar to place, select and delete text boxes,
 * zoom, apply and close, and a side panel of style settings. Every style control feeds
 * ComboBox1Change, which writes the whole panel into the layer's defaults for new boxes and into
 * each selected box, so the panel decides the style. The font dialog sets font and colour first,
 * and then the panel is applied again. Each show the program causes reloads PhotoFile into the
 * layer. Apply burns the placed texts into the photo, saves over PhotoFile and sets ApplyResult to
 * "YES", which runAddTextDialog turns into its result. Coming back from another window resets the
 * default text height and the placing mode.
 */
#include "viewer/text/TFrm_AddText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/image/ImageIo.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "viewer/text/TextBoxItem.h"
#include "viewer/text/TextFontDialog.h"
#include "viewer/text/TextLayer.h"
#include "viewer/text/TextPainting.h"

using viewer::text::CurveShape;
using viewer::text::TextBoxItem;
using viewer::text::TextLayer;
using viewer::text::TextStyle;

namespace {

// This is the pixel height new text starts with. resetPlacing restores it.
constexpr int kDefaultTextHeight = 35;  // pixels

// The background style list in its order, and the brush each entry stands for.
struct BrushEntry {
    // Each row of the background style box maps by index to one entry of kBrushes, so adding an
    // entry adds a row.
    const char* name;
    Qt::BrushStyle style;
};
constexpr BrushEntry kBrushes[] = {
    {"Solid", Qt::SolidPattern},     {"Clear", Qt::NoBrush},
    {"BDiagonal", Qt::BDiagPattern}, {"FDiagonal", Qt::FDiagPattern},
    {"Cross", Qt::CrossPattern},     {"DiagCross", Qt::DiagCrossPattern},
    {"Horizontal", Qt::HorPattern},  {"Vertical", Qt::VerPattern},
};
// This is the index of "Clear" in kBrushes. It must move with that entry if the list is reordered.
constexpr int kClearBrush = 1;

// This hint is shown in the status bar and as the layer's tool tip while at least one box is
// selected.
const char* const kHintSelected =
    "可通过文字框周边的四个控制点改变文字框大小，拖动文字框中间的控制点来移动文字框的位置，双击可编"
    "辑文字框";

// addWidget gives each button a toolbar action. The constructor uses those actions to hide the
// undo and redo entries.
QToolButton* toolButton(QToolBar* bar, const QString& text, const char* name) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

QSpinBox* spin(QWidget* parent, const char* name, int min, int max, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QFont defaultTextFont() {
    // The font is given a list of families, so the next family is used when an earlier one is
    // missing. The height is set in pixels because the layer measures text in photo pixels.
    QFont f(QStringLiteral("SimSun"));
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Zen Hei")});
    f.setPixelSize(kDefaultTextHeight);
    return f;
}

}  // namespace

// The layer, toolbar, status bar and both dialogs are made before the body runs, so buildSettings
// and the connects can use them.
TFrm_AddText::TFrm_AddText(QWidget* parent)
    : TFrmBase(parent),
      ImageEnVect1(new TextLayer(this)),
      ToolBar1(new QToolBar(this)),
      StatusBar1(new QStatusBar(this)),
      ColorDialog1(new QColorDialog(this)),
      FontDialog1(new viewer::text::TextFontDialog(this)) {
    setObjectName(QStringLiteral("TFrm_AddText"));
    setWindowTitle(QStringLiteral("为照片添加文字"));
    setWindowState(windowState() | Qt::WindowMaximized);
    setSizeGripEnabled(true);
    resize(1000, 700);

    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolButton1 = toolButton(ToolBar1, QStringLiteral(" 添加文字框 "), "ToolButton1");
    ToolButton2 = toolButton(ToolBar1, QStringLiteral("选择文字框"), "ToolButton2");
    ToolButton13 = toolButton(ToolBar1, QStringLiteral("删除文字框"), "ToolButton13");
    ToolBar1->addSeparator();
    ToolButton9 = toolButton(ToolBar1, QStringLiteral("放大照片"), "ToolButton9");
    ToolButton11 = toolButton(ToolBar1, QStringLiteral("缩小照片"), "ToolButton11");
    ToolButtonUndo = toolButton(ToolBar1, QStringLiteral("撤消(&U)"), "ToolButtonUndo");
    ToolButtonRedo = toolButton(ToolBar1, QStringLiteral("重做(&R)"), "ToolButtonRedo");
    ToolBar1->addSeparator();
    ToolButton7 = toolButton(ToolBar1, QStringLiteral("应用(&S)"), "ToolButton7");
    tbClose = toolButton(ToolBar1, QStringLiteral("关闭(&C)"), "tbClose");
    // The layer keeps no undo of its own: both entries exist but stay hidden.
    for (QAction* a : ToolBar1->actions()) {
        QWidget* w = ToolBar1->widgetForAction(a);
        if (w == ToolButtonUndo || w == ToolButtonRedo) a->setVisible(false);
    }
    // The two mode buttons are not in a group. ToolButton1Click and ToolButton2Click keep them
    // exclusive by hand, and placing mode starts checked.
    ToolButton1->setCheckable(true);
    ToolButton2->setCheckable(true);
    ToolButton1->setChecked(true);

    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);

    auto* panel = new QWidget(this);
    panel->setFixedWidth(230);
    // buildSettings must run before the connects below, because they use the panel's widgets.
    buildSettings(panel);

    auto* middle = new QHBoxLayout;
    middle->addWidget(ImageEnVect1, 1);
    middle->addWidget(panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(middle, 1);
    layout->addWidget(StatusBar1);

    // The default font is set before any box exists, so the first placed box uses it.
    ImageEnVect1->defaults().font = defaultTextFont();

    connect(ToolButton1, &QToolButton::clicked, this, &TFrm_AddText::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TFrm_AddText::ToolButton2Click);
    connect(ToolButton13, &QToolButton::clicked, this, &TFrm_AddText::ToolButton13Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TFrm_AddText::ToolButton9Click);
    connect(ToolButton11, &QToolButton::clicked, this, &TFrm_AddText::ToolButton11Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TFrm_AddText::ToolButton7Click);
    connect(tbClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrm_AddText::SpeedButton1Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFrm_AddText::ComboBox1Change);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TFrm_AddText::ComboBox1Change);
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, &TFrm_AddText::ComboBox1Change);
    // toggled also fires when the box is set from code, not only when it is clicked.
    connect(CheckBox1, &QCheckBox::toggled, this, &TFrm_AddText::ComboBox1Change);
    connect(CheckBox2, &QCheckBox::toggled, this, &TFrm_AddText::ComboBox1Change);
    connect(Edit2, &QSpinBox::valueChanged, this, &TFrm_AddText::ComboBox1Change);
    connect(Edit3, &QSpinBox::valueChanged, this, &TFrm_AddText::ComboBox1Change);
    connect(TrackBar1, &QSlider::valueChanged, this, &TFrm_AddText::TrackBar1Change);
    connect(TrackBar2, &QSlider::valueChanged, this, &TFrm_AddText::TrackBar2Change);
    connect(ImageEnVect1, &TextLayer::selectionChanged, this, &TFrm_AddText::onSelectionChanged);
}

TFrm_AddText::~TFrm_AddText() = default;

void TFrm_AddText::buildSettings(QWidget* panel) {
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("文字颜色："), panel), row, 0);
    Panel2 = new QFrame(panel);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    grid->addWidget(Panel2, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("背景颜色："), panel), row, 0);
    Panel3 = new QFrame(panel);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    grid->addWidget(Panel3, row++, 1);
    // QFrame has no click signal, so eventFilter watches the swatches' mouse releases.
    for (QFrame* swatch : {Panel2, Panel3}) {
        swatch->setFrameShape(QFrame::Panel);
        swatch->setFrameShadow(QFrame::Sunken);
        swatch->setFixedHeight(22);
        swatch->setAutoFillBackground(true);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setToolTip(QStringLiteral("双击可自定义颜色"));
        swatch->installEventFilter(this);
    }
    setSwatch(Panel2, m_textColor);
    setSwatch(Panel3, m_backColor);

    SpeedButton1 = new QToolButton(panel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("字体..."));
    grid->addWidget(new QLabel(QStringLiteral("文字字体："), panel), row, 0);
    grid->addWidget(SpeedButton1, row++, 1);

    ComboBox3 = new QComboBox(panel);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    for (const BrushEntry& b : kBrushes) ComboBox3->addItem(QLatin1String(b.name));
    // The background starts as Clear, so new boxes have no fill.
    ComboBox3->setCurrentIndex(kClearBrush);
    grid->addWidget(new QLabel(QStringLiteral("背景样式："), panel), row, 0);
    grid->addWidget(ComboBox3, row++, 1);

    Edit2 = spin(panel, "Edit2", 1, 100, 1);
    grid->addWidget(new QLabel(QStringLiteral("边框宽度："), panel), row, 0);
    grid->addWidget(Edit2, row++, 1);

    ComboBox2 = new QComboBox(panel);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("居左"), QStringLiteral("居中"), QStringLiteral("居右")});
    ComboBox2->setCurrentIndex(1);
    grid->addWidget(new QLabel(QStringLiteral("对齐方式："), panel), row, 0);
    grid->addWidget(ComboBox2, row++, 1);

    CheckBox1 = new QCheckBox(QStringLiteral("是否有显示阴影（3D渲染）"), panel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(CheckBox1, row++, 0, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("设置文字框的透明度"), panel), row, 0);
    // Label2 mirrors TrackBar1. It starts at 255 because the slider's setValue below runs before
    // the connect and so does not update the label.
    Label2 = new QLabel(QStringLiteral("255"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(Label2, row++, 1);
    TrackBar1 = new QSlider(Qt::Horizontal, panel);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 255);
    TrackBar1->setValue(255);
    grid->addWidget(TrackBar1, row++, 0, 1, 2);

    auto* art = new QGroupBox(QStringLiteral(" 艺术字效果（不支持汉字） "), panel);
    auto* artGrid = new QGridLayout(art);
    ComboBox1 = new QComboBox(art);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("无"), QStringLiteral("环型显示"),
                         QStringLiteral("波浪型显示"), QStringLiteral("垂直显示"),
                         QStringLiteral("水平翻转显示"), QStringLiteral("弓型显示")});
    artGrid->addWidget(new QLabel(QStringLiteral("类型："), art), 0, 0);
    artGrid->addWidget(ComboBox1, 0, 1);
    CheckBox2 = new QCheckBox(QStringLiteral("向前"), art);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->hide();
    Edit1 = spin(art, "Edit1", -365, 365, 0);
    Edit1->hide();
    // -1 is the lowest value, and the label beside it calls -1 the automatic rotation. The value
    // goes into charRotation unchanged.
    Edit3 = spin(art, "Edit3", -1, 365, -1);
    artGrid->addWidget(new QLabel(QStringLiteral("旋转："), art), 1, 0);
    artGrid->addWidget(Edit3, 1, 1);
    artGrid->addWidget(new QLabel(QStringLiteral("(-1 默认自动)"), art), 2, 1);
    grid->addWidget(art, row++, 0, 1, 2);

    auto* zoomGroup = new QGroupBox(QStringLiteral(" 缩放比例 "), panel);
    auto* zoomRow = new QHBoxLayout(zoomGroup);
    TrackBar2 = new QSlider(Qt::Horizontal, zoomGroup);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    // Zoom is in percent, from 1 to 1000, starting at 100.
    TrackBar2->setRange(1, 1000);
    TrackBar2->setValue(100);
    TrackBar2->setTickInterval(100);
    TrackBar2->setTickPosition(QSlider::TicksBelow);
    LbZoom = new QLabel(QStringLiteral("100%"), zoomGroup);
    LbZoom->setObjectName(QStringLiteral("LbZoom"));
    LbZoom->setMinimumWidth(44);
    zoomRow->addWidget(TrackBar2, 1);
    zoomRow->addWidget(LbZoom);
    grid->addWidget(zoomGroup, row++, 0, 1, 2);

    auto* outer = new QVBoxLayout(panel);
    outer->addLayout(grid);
    outer->addStretch();
}

// The colour shows because autoFillBackground, set in buildSettings, paints the Window role.
void TFrm_AddText::setSwatch(QFrame* swatch, const QColor& color) {
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, color);
    swatch->setPalette(pal);
}

void TFrm_AddText::showEvent(QShowEvent* event) {
    TFrmBase::showEvent(event);
    // Unlike the edit dialogs, this one reloads on every show the program causes. That replaces
    // the layer's photo and keeps the load error for the warning in ToolButton7Click.
    if (event->spontaneous()) return;
    const image::LoadResult loaded = image::loadImage(PhotoFile, {.readMetadata = false});
    m_loadError = loaded.error;
    ImageEnVect1->setPhoto(loaded.document.image);
    if (!loaded.ok()) StatusBar1->showMessage(loaded.error);
    // The panel settings are pushed into the defaults before any box is placed.
    ComboBox1Change();
    resetPlacing();
}

void TFrm_AddText::resetPlacing() {
    ImageEnVect1->defaults().font.setPixelSize(kDefaultTextHeight);
    // The tool buttons follow, so that they never show a mode the mouse is not in.
    ToolButton1Click();
}

void TFrm_AddText::changeEvent(QEvent* event) {
    // Coming back from another window of the desktop; our own colour and font dialogs do not
    // count, so a chosen text height stays.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_ownDialogOpen &&
        isVisible())
        resetPlacing();
    TFrmBase::changeEvent(event);
}

bool TFrm_AddText::eventFilter(QObject* watched, QEvent* event) {
    // A left-button release on a swatch opens its colour dialog and consumes the event. Other
    // events go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Panel2) {
            Panel2Click();
            return true;
        }
        if (watched == Panel3) {
            Panel3Click();
            return true;
        }
    }
    return TFrmBase::eventFilter(watched, event);
}

bool TFrm_AddText::FormKeyPress(QKeyEvent* event) {
    // Returning false leaves the key to the box being edited, so Delete removes a character there,
    // not the box.
    if (ImageEnVect1->editingBox()) return false;  // the in-place editor takes every key
    // Delete in a number field edits the number.
    const bool inField =
        qobject_cast<QAbstractSpinBox*>(focusWidget()) || qobject_cast<QLineEdit*>(focusWidget());
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && !inField) {
        ToolButton13Click();
        return true;
    }
    return TFrmBase::FormKeyPress(event);
}

// Maps the panel onto a style and leaves its font alone, so a font chosen in the font dialog
// survives. An index of -1 is clamped to 0. For example, background row 1 gives Qt::NoBrush, and
// alignment row 2 gives AlignRight.
void TFrm_AddText::applySettings(TextStyle& s) const {
    s.curve = CurveShape(std::max(0, ComboBox1->currentIndex()));
    s.curveBackward = false;
    s.startAngle = Edit1->value();
    s.charRotation = Edit3->value();
    s.background = m_backColor;
    s.backgroundStyle = kBrushes[std::max(0, ComboBox3->currentIndex())].style;
    s.borderWidth = Edit2->value();
    static constexpr Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    s.alignment = aligns[std::clamp(ComboBox2->currentIndex(), 0, 2)];
    s.softShadow = CheckBox1->isChecked();
    s.transparency = TrackBar1->value();
    s.singleFont = true;
    // The swatch colour is set last, so it overrides the colour the font dialog chose.
    s.color = m_textColor;
}

void TFrm_AddText::ComboBox1Change() {
    applySettings(ImageEnVect1->defaults());
    const auto selected = ImageEnVect1->selectedBoxes();
    for (TextBoxItem* box : selected) {
        // Each box is restyled through a copy of its own style, so fields the panel does not set,
        // such as the font, are kept.
        TextStyle s = box->style();
        applySettings(s);
        box->setStyle(s);
    }
}

bool TFrm_AddText::pickColor(QColor& color) {
    ColorDialog1->setCurrentColor(color);
    // The flag is raised around exec so that regaining activation afterwards is not taken for a
    // return from another window. The colour changes only when the dialog is accepted.
    m_ownDialogOpen = true;
    const bool ok = ColorDialog1->exec() == QDialog::Accepted;
    m_ownDialogOpen = false;
    if (ok) color = ColorDialog1->currentColor();
    return ok;
}

void TFrm_AddText::Panel2Click() {
    if (!pickColor(m_textColor)) return;
    setSwatch(Panel2, m_textColor);
    ComboBox1Change();
}

void TFrm_AddText::Panel3Click() {
    if (!pickColor(m_backColor)) return;
    setSwatch(Panel3, m_backColor);
    ComboBox1Change();
}

void TFrm_AddText::SpeedButton1Click() {
    QFont start = ImageEnVect1->defaults().font;
    // The font dialog speaks in points; the layer measures text in photo pixels (96 per inch).
    start.setPointSizeF(start.pixelSize() * 72.0 / 96.0);
    FontDialog1->setCurrentFont(start);
    FontDialog1->setColor(ImageEnVect1->defaults().color);
    m_ownDialogOpen = true;
    const bool ok = FontDialog1->exec() == QDialog::Accepted;
    m_ownDialogOpen = false;
    if (!ok) return;
    QFont chosen = FontDialog1->currentFont();
    // A font sized in pixels reports a point size of -1, so it is kept as chosen. The rounded
    // result is at least 1 px.
    if (chosen.pointSizeF() > 0)
        chosen.setPixelSize(std::max(1, qRound(chosen.pointSizeF() * 96.0 / 72.0)));
    const QColor fontColor = FontDialog1->color();
    auto setFont = [&](TextStyle& s) {
        s.font = chosen;
        s.color = fontColor;  // replaced by the text colour swatch just below
    };
    setFont(ImageEnVect1->defaults());
    const auto selected = ImageEnVect1->selectedBoxes();
    for (TextBoxItem* box : selected) {
        TextStyle s = box->style();
        setFont(s);
        box->setStyle(s);
    }
    // The panel is applied again, so the text colour swatch replaces the colour chosen in the font
    // dialog.
    ComboBox1Change();
}

void TFrm_AddText::TrackBar1Change() {
    ComboBox1Change();
    // The label shows the opacity as a number from 0 to 255.
    Label2->setText(QString::number(TrackBar1->value()));
}

void TFrm_AddText::TrackBar2Change() {
    ImageEnVect1->setZoom(TrackBar2->value());
    LbZoom->setText(QString::number(TrackBar2->value()) + QLatin1Char('%'));
}

// Also called from resetPlacing. Setting both buttons by hand keeps them in step with the layer's
// mode.
void TFrm_AddText::ToolButton1Click() {
    ImageEnVect1->setMode(TextLayer::Mode::Placing);
    ToolButton1->setChecked(true);
    ToolButton2->setChecked(false);
}

void TFrm_AddText::ToolButton2Click() {
    ImageEnVect1->setMode(TextLayer::Mode::Selecting);
    ToolButton2->setChecked(true);
    ToolButton1->setChecked(false);
}

// Zoom steps are 10 percentage points in either direction.
void TFrm_AddText::ToolButton9Click() { ImageEnVect1->setZoom(ImageEnVect1->zoom() + 10); }

void TFrm_AddText::ToolButton11Click() { ImageEnVect1->setZoom(ImageEnVect1->zoom() - 10); }

void TFrm_AddText::ToolButton13Click() {
    // An open in-place edit is finished first, so the box being edited is deleted along with the
    // others.
    ImageEnVect1->finishEditing();
    ImageEnVect1->deleteSelected();
}

void TFrm_AddText::onSelectionChanged() {
    const bool any = !ImageEnVect1->selectedBoxes().isEmpty();
    // With nothing selected the hint is empty, which clears both the tool tip and the status bar.
    const QString hint = any ? QString::fromUtf8(kHintSelected) : QString();
    ImageEnVect1->setToolTip(hint);
    StatusBar1->showMessage(hint);
}

void TFrm_AddText::ToolButton7Click() {
    // Pending events are handled before the in-place edit is finished and the texts are read.
    QCoreApplication::processEvents();
    ImageEnVect1->finishEditing();
    // An unreadable photo file is never overwritten with an empty picture carrying the text.
    if (ImageEnVect1->photo().isNull()) {
        ui::dialogs::warn(
            this, QStringLiteral("照片文件无法读取，文字没有写入照片。\n%1").arg(m_loadError));
        return;
    }
    const QImage burnt = viewer::text::burnIn(ImageEnVect1->photo(), ImageEnVect1->placedTexts());
    // The burnt picture is written over PhotoFile.
    const image::ImageStatus saved = image::saveImage(burnt, PhotoFile);
    if (!saved.ok()) {
        // The boxes stay on the layer, so the person can try again.
        ui::dialogs::warn(
            this, QStringLiteral("文字没有写入照片文件，照片保持原样。\n%1").arg(saved.error));
        return;
    }
    // After a successful save, the boxes are removed and the layer shows the burnt photo. Texts
    // added afterwards go on top and are not burnt twice. The dialog stays open.
    ImageEnVect1->clearBoxes();
    ImageEnVect1->setPhoto(burnt);
    ui::ShowNotice(QStringLiteral("为照片添加文字成功，但未更新到照片库！"), ui::NoticeInfo);
    // ApplyResult stays "YES" once any apply has succeeded, even if a later apply fails.
    ApplyResult = QStringLiteral("YES");
}

namespace viewer::text {

bool runAddTextDialog(QWidget* parent, const QString& photoFile) {
    TFrm_AddText dialog(parent);
    dialog.PhotoFile = photoFile;
    // The result is true when at least one apply succeeded, whichever button closed the dialog.
    dialog.exec();  // the modal result means nothing here
    return dialog.ApplyResult == QLatin1String("YES");
}

}  // namespace viewer::text
