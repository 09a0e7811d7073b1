/*
 * Builds the colour dialog: two previews, a contrast bar, a brightness bar that drives the three
 * channel offset bars, channel check boxes, and OK and Cancel. On the first show the program
 * causes, it loads a reduced copy of the photo. It shows that copy unchanged above and adjusted
 * below. Every change of the contrast or offset bars recomputes the lower preview from the copy
 * through colorAdjusted. Brightness is not part of the adjustment: it only moves the offset bars,
 * and m_moving holds back the redraws in between so one change costs one redraw. OK reloads the
 * full-size photo, applies the same adjustment and writes it.
 */
#include "viewer/edit/TFrm_PicColor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/image/ImageView.h"
#include "ui/FormWidgets.h"
#include "viewer/edit/ColorAdjust.h"
#include "viewer/edit/EditedPhoto.h"

namespace edit = viewer::edit;

namespace {

// Makes a horizontal bar starting at 0. Every bar here has a range that includes 0: contrast runs
// 0..100 with a tick every 10, and brightness and the offsets run -255..255 with a tick every 16.
QSlider* trackBar(QWidget* parent, const char* name, int min, int max, int tick) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(min, max);
    bar->setValue(0);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(tick);
    bar->setMinimumWidth(200);
    return bar;
}

image::ImageView* preview(QWidget* parent, const char* name) {
    auto* view = new image::ImageView(parent);
    view->setObjectName(QLatin1String(name));
    view->setBackground(Qt::white);
    view->setMinimumSize(300, 200);
    edit::keepFitted(view);
    return view;
}

}  // namespace

TFrm_PicColor::TFrm_PicColor(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("TFrm_PicColor"));
    setWindowTitle(QStringLiteral("色阶与颜色调整"));

    // ImageEnView2 goes on top as the unchanged "调整前", and ImageEnView1 goes below it as "调整后".
    ImageEnView2 = preview(this, "ImageEnView2");
    ImageEnView1 = preview(this, "ImageEnView1");
    auto* previews = new QVBoxLayout;
    previews->addWidget(new QLabel(QStringLiteral("调整前"), this));
    previews->addWidget(ImageEnView2, 1);
    previews->addWidget(new QLabel(QStringLiteral("调整后"), this));
    previews->addWidget(ImageEnView1, 1);

    auto* contrastGroup = new QGroupBox(QStringLiteral(" 对比度 "), this);
    TrackBar1 = trackBar(contrastGroup, "TrackBar1", 0, 100, 10);
    (new QVBoxLayout(contrastGroup))->addWidget(TrackBar1);

    auto* brightnessGroup = new QGroupBox(QStringLiteral(" 亮度 "), this);
    TrackBar6 = trackBar(brightnessGroup, "TrackBar6", -255, 255, 16);
    (new QVBoxLayout(brightnessGroup))->addWidget(TrackBar6);

    auto* offsetGroup = new QGroupBox(QStringLiteral(" 通道偏移 "), this);
    TrackBar2 = trackBar(offsetGroup, "TrackBar2", -255, 255, 16);
    TrackBar3 = trackBar(offsetGroup, "TrackBar3", -255, 255, 16);
    TrackBar4 = trackBar(offsetGroup, "TrackBar4", -255, 255, 16);
    auto* offsets = new QGridLayout(offsetGroup);
    offsets->addWidget(new QLabel(QStringLiteral("红"), offsetGroup), 0, 0);
    offsets->addWidget(TrackBar2, 0, 1);
    offsets->addWidget(new QLabel(QStringLiteral("绿"), offsetGroup), 1, 0);
    offsets->addWidget(TrackBar3, 1, 1);
    offsets->addWidget(new QLabel(QStringLiteral("蓝"), offsetGroup), 2, 0);
    offsets->addWidget(TrackBar4, 2, 1);

    auto* channelGroup = new QGroupBox(QStringLiteral(" 通道控制 "), this);
    CheckBox1 = ui::checkBox(channelGroup, QStringLiteral("红色"), "CheckBox1");
    CheckBox2 = ui::checkBox(channelGroup, QStringLiteral("绿色"), "CheckBox2");
    CheckBox3 = ui::checkBox(channelGroup, QStringLiteral("蓝色"), "CheckBox3");
    auto* channels = new QHBoxLayout(channelGroup);
    // All channels start checked, so each offset bar starts enabled at 0.
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3}) {
        box->setChecked(true);
        channels->addWidget(box);
    }

    BtnSave = ui::button(this, QStringLiteral("确定(&O)"), "BtnSave");
    BtnCancel = ui::button(this, QStringLiteral("取消(&C)"), "BtnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);

    auto* controls = new QVBoxLayout;
    controls->addWidget(contrastGroup);
    controls->addWidget(brightnessGroup);
    controls->addWidget(offsetGroup);
    controls->addWidget(channelGroup);
    controls->addStretch();
    controls->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(previews, 1);
    layout->addLayout(controls);
    resize(760, 560);

    // Only contrast and the three offsets redraw directly. Brightness goes through
    // TrackBar6Change, which moves the offset bars first.
    for (QSlider* bar : {TrackBar1, TrackBar2, TrackBar3, TrackBar4})
        connect(bar, &QSlider::valueChanged, this, &TFrm_PicColor::showAdjusted);
    connect(TrackBar6, &QSlider::valueChanged, this, &TFrm_PicColor::TrackBar6Change);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { channelBoxClick(CheckBox1, TrackBar2); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { channelBoxClick(CheckBox2, TrackBar3); });
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { channelBoxClick(CheckBox3, TrackBar4); });
    connect(BtnSave, &QPushButton::clicked, this, &TFrm_PicColor::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_PicColor::showEvent(QShowEvent* event) {
    TFrmBase::showEvent(event);
    if (m_loaded || event->spontaneous()) return;
    m_loaded = true;
    m_preview = edit::loadPreview(PhotoFile);
    edit::showFitted(ImageEnView2, m_preview);
    // m_loaded is already true here; without that, showAdjusted would return before drawing the
    // first lower preview.
    showAdjusted();
}

// The order is contrast, red, green, blue. For example, contrast 20 with brightness 40 and all
// boxes checked gives {20, 40, 40, 40}.
edit::ColorAdjustment TFrm_PicColor::adjustment() const {
    return {TrackBar1->value(), TrackBar2->value(), TrackBar3->value(), TrackBar4->value()};
}

void TFrm_PicColor::showAdjusted() {
    // Nothing is drawn before the preview copy is loaded. Nothing is drawn while a handler is
    // still moving several bars; that handler calls this once at its end instead.
    if (!m_loaded || m_moving) return;
    edit::showFitted(ImageEnView1, edit::colorAdjusted(m_preview, adjustment()));
}

// Copies the brightness value onto each checked channel's offset bar, and unchecked channels stay
// at -255. For example, brightness 64 with green unchecked sets red and blue to 64 and leaves
// green at -255. Each setValue would call showAdjusted, so m_moving makes the single redraw happen
// at the end.
void TFrm_PicColor::TrackBar6Change() {
    m_moving = true;
    const int brightness = TrackBar6->value();
    if (CheckBox1->isChecked()) TrackBar2->setValue(brightness);
    if (CheckBox2->isChecked()) TrackBar3->setValue(brightness);
    if (CheckBox3->isChecked()) TrackBar4->setValue(brightness);
    m_moving = false;
    showAdjusted();
}

// Checking a box enables its bar and resets it to 0, which also drops any brightness copied onto
// it earlier. Clearing a box disables the bar and pins it at -255.
void TFrm_PicColor::channelBoxClick(QCheckBox* box, QSlider* bar) {
    m_moving = true;
    bar->setEnabled(box->isChecked());
    bar->setValue(box->isChecked() ? 0 : -255);
    m_moving = false;
    showAdjusted();
}

void TFrm_PicColor::BtnSaveClick() {
    // The full-size photo is read again here, because the previews only hold a reduced copy. A
    // null result ends the save without writing anything.
    const QImage full = edit::loadFull(this, PhotoFile);
    if (full.isNull()) return;
    // The adjustment the bars show is applied to the full-size pixels. The dialog accepts only
    // when the write succeeds.
    if (edit::writeResult(this, edit::colorAdjusted(full, adjustment()), PhotoFile)) accept();
}
