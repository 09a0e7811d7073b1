/*
 * Builds the album export window from controls at fixed pixel positions and checks its choices
 * before OK closes it. The browse button fills the read-only path field through a save dialog. OK
 * refuses an empty path, and it refuses the library given to setOpenLibrary, which must be set
 * before the window runs for that check to apply. The command reads packagePath, withPhotos and
 * withSubAlbums only after the window is accepted.
 */
#include "exchange/TFrmAlbum_Exp.h"

#include <algorithm>

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "store/FileSafety.h"
#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"

TFrmAlbum_Exp::TFrmAlbum_Exp(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("TFrmAlbum_Exp"));
    setWindowTitle(QStringLiteral("导出相册"));
    // Every control below is placed at absolute coordinates, so the window keeps this one size
    // rather than laying its controls out again.
    setFixedSize(452, 262);

    Label2 = ui::label(this, QStringLiteral("导出相册（您可以在其他照片库中导入）"), 16, 14, "Label2");
    Label3 = ui::label(this, QStringLiteral("您将导出“相册”中的所有数据"), 16, 38, "Label3");
    Label1 = ui::label(this, QStringLiteral("设置导出相册库："), 16, 68, "Label1");
    EdtPicDb = ui::lineEdit(this, "EdtPicDb", {16, 88, 390, 21});
    // In this file only SpeedButton1Click sets the path, so it is either empty or a name the
    // dialog returned.
    EdtPicDb->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(QStringLiteral("请设置导出的相册库文件"));
    SpeedButton1->setGeometry(410, 87, 24, 23);

    CheckBox1 = ui::checkBox(this, QStringLiteral("导出相册中的照片数据（不复选，则只导出相应的相册树）"), "CheckBox1");
    CheckBox2 = ui::checkBox(this, QStringLiteral("导出该相册所有下级相册"), "CheckBox2");
    CheckBox3 = ui::checkBox(this, QStringLiteral("导出的相册数据可直接打开操作"), "CheckBox3");
    CheckBox4 = ui::checkBox(this, QStringLiteral("导出后删除当前相册库中的相应相册数据（请慎重，无法恢复）"), "CheckBox4");
    // The boxes are stacked 24 pixels apart at tops 120, 144, 168 and 192, so the last one ends at
    // 212, above the buttons at 222.
    int top = 120;
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) {
        box->setGeometry(16, top, 420, 20);
        top += 24;
    }
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    CheckBox3->setChecked(true);
    // Shown ticked but disabled, so withPhotos and withSubAlbums are the only choices the command
    // reads.
    CheckBox3->setEnabled(false);
    CheckBox3->setToolTip(QStringLiteral("导出的相册库总是一个完整的照片库，可以直接打开"));
    CheckBox4->setEnabled(false);
    CheckBox4->setToolTip(QStringLiteral("导出不会删除当前照片库中的任何数据；确认导出的相册库完好后，可以再删除相应相册"));

    BitBtn1 = ui::button(this, QStringLiteral("确定(&O)"), "BitBtn1", {262, 222, 80, 26});
    BitBtn2 = ui::button(this, QStringLiteral("取消(&C)"), "BitBtn2", {354, 222, 80, 26});

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmAlbum_Exp::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmAlbum_Exp::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmAlbum_Exp::reject);
}

void TFrmAlbum_Exp::setAlbumText(const QString& text) {
    Label3->setText(text);
    Label3->setToolTip(text);  // a long album name is cut at the window's edge
    Label3->adjustSize();
    // The label is at most as wide as the window minus its left margin on both sides; at x 16 in a
    // 452 pixel window that is 420.
    Label3->resize(std::min(Label3->width(), width() - 2 * Label3->x()), Label3->height());
}

QString TFrmAlbum_Exp::packagePath() const { return EdtPicDb->text().trimmed(); }
bool TFrmAlbum_Exp::withPhotos() const { return CheckBox1->isChecked(); }
bool TFrmAlbum_Exp::withSubAlbums() const { return CheckBox2->isChecked(); }

void TFrmAlbum_Exp::SpeedButton1Click() {
    QString chosen = ui::dialogs::saveFile(this, QStringLiteral("请输入导出的相册库文件名"), QString(),
                                           QStringLiteral("相册库文件 (*.pmd)"));
    if (chosen.isEmpty()) return;
    // Only a name without an extension gets ".pmd" added, so "a.jpg" is kept as typed while
    // "album" becomes "album.pmd".
    if (QFileInfo(chosen).suffix().isEmpty()) {
        // The default extension; a file the dialog did not ask about is asked about here.
        chosen += QStringLiteral(".pmd");
        if (QFileInfo::exists(chosen) &&
            !ui::dialogs::askYesNo(this, QStringLiteral("文件“") + chosen + QStringLiteral("”已存在，是否替换？")))
            return;
    }
    // A cancelled dialog or a declined replacement returns before this, so the previous path
    // stays.
    EdtPicDb->setText(chosen);
}

void TFrmAlbum_Exp::BitBtn1Click() {
    if (packagePath().isEmpty()) {
        ui::dialogs::inform(this, QStringLiteral("请设置导出的相册库文件名，否则系统无法导出！"));
        return;
    }
    // With no open library set, the check is skipped. The paths are compared through
    // store::sameFile rather than as strings.
    if (!m_openLibrary.isEmpty() && store::sameFile(packagePath(), m_openLibrary)) {
        ui::dialogs::warn(this, QStringLiteral("不能导出到当前打开的照片库，请重新设置导出的相册库文件名！"));
        return;
    }
    accept();
}
