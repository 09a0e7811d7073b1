/*
 * Builds the frame dialog: a preview with a vertical progress bar beside it, a list of frames from
 * the PicFrame folder, a rotate check box with an angle spin box, and the analysis, OK and Cancel
 * buttons. On the first show the program causes, it loads the photo into m_photo and fills the
 * list without selecting anything, so no frame is applied until one is picked. Both picking a
 * frame and the analysis button go through applyFrame, which always frames m_photo afresh into
 * m_result. OK writes m_result.
 */
#include "viewer/edit/TFrm_PicFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/image/ImageIo.h"
#include "platform/image/ImageView.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"
#include "viewer/edit/EditedPhoto.h"
#include "viewer/edit/FrameMask.h"

namespace edit = viewer::edit;

TFrm_PicFrame::TFrm_PicFrame(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("TFrm_PicFrame"));
    setWindowTitle(QStringLiteral("照片相框"));

    ImageEnView1 = new image::ImageView(this);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    ImageEnView1->setBackground(Qt::white);
    ImageEnView1->setMinimumSize(480, 360);
    edit::keepFitted(ImageEnView1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setOrientation(Qt::Vertical);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedWidth(14);
    // The bar stays hidden except while applyFrame is working.
    ProgressBar1->hide();

    auto* hint = new QLabel(
        QStringLiteral("预览效果： 加相框后如果覆盖了照片，请点分析按钮，系统自动进行优化处理"), this);
    hint->setWordWrap(true);

    auto* group = new QGroupBox(QStringLiteral(" 选择相框 "), this);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(180);
    CBRot = ui::checkBox(group, QStringLiteral("旋转"), "CBRot");
    CBRot->setChecked(true);
    CBRot->setToolTip(QStringLiteral("分析处理时按右边的角度旋转相框"));
    UpDown1 = new QSpinBox(group);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(0, 360);
    UpDown1->setValue(90);
    // Degrees is the spin box's own text field. applyFrame reads its raw text, not the spin box
    // value.
    Degrees = UpDown1->findChild<QLineEdit*>();
    Degrees->setObjectName(QStringLiteral("Degrees"));
    auto* groupRow = new QHBoxLayout(group);
    groupRow->addWidget(ComboBox1, 1);
    groupRow->addWidget(CBRot);
    groupRow->addWidget(UpDown1);

    BtnSet = ui::button(this, QStringLiteral("分析处理"), "BtnSet");
    BtnOK = ui::button(this, QStringLiteral("确 定(&O)"), "BtnOK");
    BtnCancel = ui::button(this, QStringLiteral("取 消(&C)"), "BtnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(group, 1);
    buttons->addWidget(BtnSet);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(ImageEnView1, 1);
    top->addWidget(ProgressBar1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    resize(720, 600);

    // The index is -1 when nothing is selected. Only a real choice applies a frame, and it does so
    // without the analysis.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) applyFrame(false);
    });
    connect(BtnSet, &QPushButton::clicked, this, [this] { applyFrame(true); });
    connect(BtnOK, &QPushButton::clicked, this, &TFrm_PicFrame::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The trailing slash lets a file name from the list be appended directly.
QString TFrm_PicFrame::frameFolder() {
    return ui::paths::programDir() + QStringLiteral("PicFrame/");
}

void TFrm_PicFrame::showEvent(QShowEvent* event) {
    TFrmBase::showEvent(event);
    if (m_loaded || event->spontaneous()) return;
    m_loaded = true;
    if (!PhotoFile.isEmpty())
        m_photo = image::loadImage(PhotoFile, {.readMetadata = false}).document.image;
    // m_result starts as the plain photo, so OK with no frame applied writes the photo as loaded.
    m_result = m_photo;
    edit::showFitted(ImageEnView1, m_result);
    // Adding items to an empty combo box makes item 0 current, which would apply a frame at once.
    // With the signals blocked, setCurrentIndex(-1) then leaves nothing selected and nothing
    // applied.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->addItems(edit::frameFileNames(frameFolder()));
    ComboBox1->setCurrentIndex(-1);
}

// Processing events lets the bar repaint during the work. User input is left queued, so a click
// cannot start another framing halfway through.
void TFrm_PicFrame::progress(int value) {
    ProgressBar1->setValue(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrm_PicFrame::applyFrame(bool analysis) {
    const QString file = frameFolder() + ComboBox1->currentText();
    // The message names the folder being searched. With no frame chosen, file would be the folder
    // itself, which fails the isFile test anyway.
    if (ComboBox1->currentText().isEmpty() || !QFileInfo(file).isFile()) {
        ui::dialogs::message(this, QStringLiteral("提示信息"),
                             QStringLiteral("应用系统相框目录下") + frameFolder() +
                                 QStringLiteral("不存在当前相框！"),
                             QMessageBox::Warning);
        return;
    }
    // This check comes after the frame check, so a missing frame is still reported even when the
    // photo is unreadable.
    if (m_photo.isNull()) return;   // nothing to frame; OK will say why
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    progress(10);
    const image::LoadResult frame = image::loadImage(file, {.readMetadata = false});
    // A frame that cannot be read hides the bar again and leaves m_result and the preview as they
    // were.
    if (frame.document.isNull()) {
        ProgressBar1->hide();
        ui::dialogs::warn(this, QStringLiteral("相框“%1”无法读取，请选择其他相框。\n%2")
                                    .arg(ComboBox1->currentText(), frame.error));
        return;
    }
    progress(30);
    bool whole = false;
    // Text that is not a whole number falls back to 90. For example, an empty field gives 90,
    // while "0" gives 0.
    const int degrees = Degrees->text().trimmed().toInt(&whole);
    progress(60);
    // Framing always starts from m_photo, never from m_result, so a new frame replaces the
    // previous one instead of stacking on it.
    m_result = edit::framed(
        m_photo, frame.document.image,
        {.analysis = analysis, .rotate = CBRot->isChecked(), .degrees = whole ? degrees : 90});
    progress(80);
    edit::showFitted(ImageEnView1, m_result);
    progress(100);
    ProgressBar1->hide();
}

void TFrm_PicFrame::BtnOKClick() {
    // m_result is null only when the photo itself could not be read.
    if (m_result.isNull()) {
        edit::warnUnreadable(this, PhotoFile);
        return;
    }
    if (edit::writeResult(this, m_result, PhotoFile)) accept();
}
