/*
 * Builds the album import window at fixed pixel positions and checks its choice before OK closes
 * it. The browse button fills the read-only path field through an open dialog. OK refuses an empty
 * path, and it refuses the library given to setOpenLibrary, so a library is never imported into
 * itself. The command reads packagePath and withPhotos only after accept.
 */
#include "exchange/TFrmAlbum_Imp.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "store/FileSafety.h"
#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"

TFrmAlbum_Imp::TFrmAlbum_Imp(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("TFrmAlbum_Imp"));
    setWindowTitle(QStringLiteral("导入相册"));
    // The controls are placed at absolute coordinates, so the size is fixed to match them.
    setFixedSize(452, 222);

    Label2 = ui::label(this, QStringLiteral("导入相册（把导出的照片库中导入）"), 16, 14, "Label2");
    Label1 = ui::label(this, QStringLiteral("请选择相册库："), 16, 44, "Label1");
    EdtPicDb = ui::lineEdit(this, "EdtPicDb", {16, 64, 390, 21});
    // Only SpeedButton1Click writes the path, so it holds a name from the open dialog or nothing.
    EdtPicDb->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(QStringLiteral("请选择导入的相册库文件"));
    SpeedButton1->setGeometry(410, 63, 24, 23);

    CheckBox1 = ui::checkBox(this, QStringLiteral("导入相册中的照片数据（不复选，则只导出相应的相册树）"), "CheckBox1");
    CheckBox1->setGeometry(16, 98, 420, 20);
    CheckBox1->setChecked(true);
    CheckBox3 = ui::checkBox(this, QStringLiteral("立即重建照片索引"), "CheckBox3");
    CheckBox3->setGeometry(16, 122, 420, 20);
    CheckBox3->setChecked(true);
    // Ticked and disabled; no accessor reads it, so it has no effect on the import.
    CheckBox3->setEnabled(false);
    CheckBox3->setToolTip(QStringLiteral("导入完成后总是立即重建相册导航树"));
    Label3 = ui::label(this, QStringLiteral("注意：导入后的相册数据将作为当前相册的子相册"), 16, 152, "Label3");

    BitBtn1 = ui::button(this, QStringLiteral("确定(&O)"), "BitBtn1", {262, 182, 80, 26});
    BitBtn2 = ui::button(this, QStringLiteral("取消(&C)"), "BitBtn2", {354, 182, 80, 26});

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmAlbum_Imp::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmAlbum_Imp::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmAlbum_Imp::reject);
}

QString TFrmAlbum_Imp::packagePath() const { return EdtPicDb->text().trimmed(); }
bool TFrmAlbum_Imp::withPhotos() const { return CheckBox1->isChecked(); }

void TFrmAlbum_Imp::SpeedButton1Click() {
    const QString chosen = ui::dialogs::openFile(this, QStringLiteral("请选择要导入的照片库文件"), QString(),
                                                 QStringLiteral("相册库文件 (*.pmd)"));
    // A cancelled dialog returns an empty name and leaves the earlier path in place.
    if (!chosen.isEmpty()) EdtPicDb->setText(chosen);
}

void TFrmAlbum_Imp::BitBtn1Click() {
    if (packagePath().isEmpty()) {
        ui::dialogs::inform(this, QStringLiteral("请选择要导入的相册库文件名，否则系统无法进行导入操作！"));
        return;
    }
    // An empty m_openLibrary means none was set, and then any package is accepted.
    if (!m_openLibrary.isEmpty() && store::sameFile(packagePath(), m_openLibrary)) {
        ui::dialogs::warn(this, QStringLiteral("不能导入当前打开的照片库本身，请选择其他相册库文件！"));
        return;
    }
    accept();
}
