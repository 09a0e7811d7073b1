/*
 * A dialog for editing a photo's name and description beside a fixed-size preview. The caller
 * fills it with setPhotoName, setDescription and loadPicture, runs it, and after acceptance reads
 * the trimmed name and description. Save accepts only when the trimmed name is non-empty; Cancel
 * rejects.
 */
#include "photos/TFrmPic_Edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/image/ImageIo.h"
#include "platform/image/ImageView.h"
#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"

namespace {
// The same size fixes the preview widget and is given to decodeForDisplay as the area the picture
// is decoded for.
constexpr QSize kPictureArea(233, 214);
}

TFrmPic_Edit::TFrmPic_Edit(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmPic_Edit"));
    setWindowTitle(QStringLiteral("照片说明"));
    setSizeGripEnabled(true);
    resize(534, 355);

    m_picture = new image::ImageView(this);
    m_picture->setObjectName(QStringLiteral("ImageEnView1"));
    // Fixed, so resizing the dialog only grows the text fields beside it.
    m_picture->setFixedSize(kPictureArea);

    auto* nameLabel = new QLabel(QStringLiteral("照片名称："), this);
    m_name = ui::lineEdit(this, "Edit1");
    nameLabel->setBuddy(m_name);
    auto* descriptionLabel = new QLabel(QStringLiteral("照片说明："), this);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("Memo1"));
    descriptionLabel->setBuddy(m_description);

    m_save = ui::button(this, QStringLiteral("确定(&O)"), "BtnSave");
    m_close = ui::button(this, QStringLiteral("取消(&C)"), "BtnClose");
    connect(m_save, &QPushButton::clicked, this, &TFrmPic_Edit::BtnSaveClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QVBoxLayout;
    fields->addWidget(nameLabel);
    fields->addWidget(m_name);
    fields->addWidget(descriptionLabel);
    fields->addWidget(m_description, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_picture, 0, Qt::AlignTop);
    top->addLayout(fields, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // The name is what people come to change: it has the focus, the picture comes last.
    setTabOrder(m_name, m_description);
    setTabOrder(m_description, m_save);
    setTabOrder(m_save, m_close);
    setTabOrder(m_close, m_picture);
    m_name->setFocus();
}

void TFrmPic_Edit::setPhotoName(const QString& name) { m_name->setText(name); }

void TFrmPic_Edit::setDescription(const QString& description) {
    m_description->setPlainText(description);
}

void TFrmPic_Edit::loadPicture(const QString& path) {
    // Cleared first, so a blank path or a failed decode leaves an empty preview rather than the
    // previous picture.
    m_picture->clear();
    // A path of only spaces counts as no picture.
    if (path.trimmed().isEmpty()) return;
    const image::LoadResult loaded = image::decodeForDisplay(path, kPictureArea);
    // A decode failure is silent: the dialog still opens, just without a picture.
    if (!loaded.ok()) return;
    m_picture->setDocument(loaded.document);
    m_picture->fit();
}

// Trimmed, so a name of only spaces reads as empty and is refused by BtnSaveClick.
QString TFrmPic_Edit::photoName() const { return m_name->text().trimmed(); }

QString TFrmPic_Edit::description() const { return m_description->toPlainText().trimmed(); }

void TFrmPic_Edit::BtnSaveClick() {
    // On an empty name the dialog stays open after the notice, so the user can type one and press
    // Save again.
    if (photoName().isEmpty()) {
        ui::dialogs::inform(this, QStringLiteral("请填写照片名称，便于以后进行查找！"));
        return;
    }
    accept();
}
