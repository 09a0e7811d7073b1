/*
 * Builds the backup and restore path window with fixed geometry. The path field is read-only, so
 * the browse button is the only way to fill it. What browsing shows depends on the mode set before
 * exec: a file-open dialog for Restore and a folder chooser for Backup. OK closes the window only
 * when a path is present.
 */
#include "store/TFrm_DBManage.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"
#include "ui/Utils.h"

TFrm_DBManage::TFrm_DBManage(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("TFrm_DBManage"));
    setWindowTitle(QStringLiteral("备份恢复数据库"));
    setFixedSize(367, 171);

    GroupBox1 = new QGroupBox(QStringLiteral(" 请选择文件路径： "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 16, 335, 89);
    EdtFile = ui::lineEdit(GroupBox1, "EdtFile", {12, 40, 281, 20});
    EdtFile->setReadOnly(true);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setGeometry(296, 39, 24, 22);

    BtnOK = ui::button(this, QStringLiteral("确定(&S)"), "BtnOK", {180, 125, 80, 26});
    BtnCancel = ui::button(this, QStringLiteral("取消(&C)"), "BtnCancel", {270, 125, 80, 26});

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrm_DBManage::SpeedButton1Click);
    connect(BtnOK, &QPushButton::clicked, this, &TFrm_DBManage::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrm_DBManage::reject);
}

void TFrm_DBManage::setGroupCaption(const QString& caption) { GroupBox1->setTitle(caption); }

QString TFrm_DBManage::file() const { return EdtFile->text().trimmed(); }

void TFrm_DBManage::SpeedButton1Click() {
    if (m_mode == Mode::Restore) {
        const QString chosen = ui::dialogs::openFile(this, QStringLiteral("请选择要恢复的照片库文件"), QString(),
                                                     QStringLiteral("照片库文件 (*.pmd)"));
        if (!chosen.isEmpty()) EdtFile->setText(chosen);
        return;
    }
    // The current text is passed to BrowseForFolder as folder, and the field is updated only when
    // the call returns true.
    QString folder = EdtFile->text();
    if (ui::BrowseForFolder(QStringLiteral("请设置照片库备份文件保存路径"), QString(), folder))
        EdtFile->setText(folder);
}

void TFrm_DBManage::BtnOKClick() {
    // With no path the click does nothing: no message is shown and the window stays open.
    if (!file().isEmpty()) accept();
}
