/*
 * Builds the rotate dialog: a preview, an angle spin box from -359 to 359, and OK and Cancel. The
 * angle is always read from the spin box's text field, so the preview follows typing as well as
 * the arrows. Both the field's and the spin box's text signals go to Edit1Change, which redraws
 * only when the parsed angle differs from m_shownAngle. On the first show the program causes, a
 * reduced copy is loaded and shown. OK loads the full photo, turns it by the same angle with white
 * fill and writes it.
 */
#include "viewer/edit/TFrm_Rotate.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/image/ImageProcessing.h"
#include "platform/image/ImageView.h"
#include "ui/FormWidgets.h"
#include "viewer/edit/EditedPhoto.h"

namespace edit = viewer::edit;

TFrm_Rotate::TFrm_Rotate(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("TFrm_Rotate"));
    setWindowTitle(QStringLiteral("照片翻转"));
    setSizeGripEnabled(true);
    resize(560, 480);

    ImageEnView1 = new image::ImageView(this);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    ImageEnView1->setBackground(Qt::white);
    ImageEnView1->setMinimumSize(240, 180);
    edit::keepFitted(ImageEnView1);

    auto* group = new QGroupBox(QStringLiteral("翻转参数"), this);
    UpDown1 = new QSpinBox(group);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(-359, 359);
    UpDown1->setSingleStep(1);
    UpDown1->setValue(0);
    UpDown1->setMinimumWidth(90);
    // The spin box's own text field is the angle field: typing, pasting and the arrows all
    // change its text.
    Edit1 = UpDown1->findChild<QLineEdit*>();
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* groupRow = new QHBoxLayout(group);
    groupRow->addWidget(new QLabel(QStringLiteral("旋转角度："), group));
    groupRow->addWidget(UpDown1);
    groupRow->addWidget(new QLabel(QStringLiteral("度（正数为逆时针）"), group));
    groupRow->addStretch();

    BtnOK = ui::button(this, QStringLiteral("确 定(&O)"), "BtnOK");
    BtnCancel = ui::button(this, QStringLiteral("取 消(&C)"), "BtnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImageEnView1, 1);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // The spin box sets its field's text with the field's signals blocked, so its arrows are
    // heard through the spin box and typing through the field.
    connect(Edit1, &QLineEdit::textChanged, this, &TFrm_Rotate::Edit1Change);
    // One change can arrive on both signals. The m_shownAngle check in Edit1Change drops the
    // repeat, so the preview is turned only once.
    connect(UpDown1, &QSpinBox::textChanged, this, &TFrm_Rotate::Edit1Change);
    connect(BtnOK, &QPushButton::clicked, this, &TFrm_Rotate::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_Rotate::showEvent(QShowEvent* event) {
    TFrmBase::showEvent(event);
    if (m_loaded || event->spontaneous()) return;
    m_loaded = true;
    m_preview = edit::loadPreview(PhotoFile);
    // -1000 lies outside the spin box's range, so the forced call below always draws, even at
    // angle 0.
    m_shownAngle = -1000;
    Edit1Change();
}

int TFrm_Rotate::angle() const {
    bool ok = false;
    // For example, " 45 " gives 45. An empty field, or a lone "-" while typing, gives 0, so the
    // preview shows the photo unturned.
    const int value = Edit1->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

void TFrm_Rotate::Edit1Change() {
    const int degrees = angle();
    // Before the first show there is no preview to turn. An angle equal to the one already shown
    // needs no redraw.
    if (!m_loaded || degrees == m_shownAngle) return;
    m_shownAngle = degrees;
    // Angle 0, or a photo that could not be read, shows the copy as it is without rotating it.
    edit::showFitted(ImageEnView1, degrees == 0 || m_preview.isNull()
                                       ? m_preview
                                       : image::rotated(m_preview, degrees, Qt::white));
}

void TFrm_Rotate::BtnOKClick() {
    const QImage full = edit::loadFull(this, PhotoFile);
    if (full.isNull()) return;
    const int degrees = angle();
    // At angle 0 the full photo is written back with its pixels unchanged.
    const QImage result = degrees == 0 ? full : image::rotated(full, degrees, Qt::white);
    if (edit::writeResult(this, result, PhotoFile)) accept();
}
