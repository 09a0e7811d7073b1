/*
 * Builds the new-library window by hand with fixed geometry: a header band, a read-only name field
 * with a browse button, four option boxes, and OK and Cancel. The name reaches the field only
 * through SpeedButton1Click, which adds the default extension and asks about replacing a file.
 * BitBtn1Click accepts only when a name is set. After exec returns, the caller reads target,
 * fromCurrent and openWhenDone.
 */
#include "store/TFrmPicDb_New.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"

namespace {

// The band across the top of a maintenance window: a title in blue and a picture at the right.
void headerBand(QWidget* form, const QString& title, QStyle::StandardPixmap picture) {
    auto* band = new QWidget(form);
    band->setObjectName(QStringLiteral("PanelHeader"));
    // The band takes the form's width at the moment of the call, so the form's size must be fixed
    // before headerBand runs, as the constructor does.
    band->setGeometry(0, 0, form->width(), 63);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    band->setPalette(palette);
    QLabel* caption = ui::label(band, title, 20, 22);
    QFont font = caption->font();
    font.setBold(true);
    font.setPixelSize(14);
    caption->setFont(font);
    caption->setStyleSheet(QStringLiteral("color: #0000ff"));
    // adjustSize runs after the bold 14-pixel font is set, so the label grows to fit the larger
    // text.
    caption->adjustSize();
    auto* image = new QLabel(band);
    image->setPixmap(form->style()->standardIcon(picture).pixmap(40, 40));
    // The picture is 40 pixels square, 20 pixels from the right edge and 11 from the top, which
    // centres it in the 63-pixel band; in the 404-wide window it spans x 344 to 384.
    image->setGeometry(form->width() - 60, 11, 40, 40);
    ui::horizontalRule(form, {0, 63, form->width(), 2});
}

}  // namespace

TFrmPicDb_New::TFrmPicDb_New(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("TFrmPicDb_New"));
    setWindowTitle(QStringLiteral("新建数码照片库"));
    setFixedSize(404, 268);
    headerBand(this, QStringLiteral("新建照片库"), QStyle::SP_DriveHDIcon);

    ui::label(this, QStringLiteral("照片库名称："), 24, 86);
    EdtPicDb = ui::lineEdit(this, "EdtPicDb", {104, 83, 257, 20});
    // The field is read-only, so the name enters only through the browse button, which also adds
    // the extension and asks before replacing a file.
    EdtPicDb->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setGeometry(363, 82, 24, 22);

    const auto box = [this](const QString& text, const char* name, int y, bool ticked) {
        QCheckBox* check = ui::checkBox(this, text, name);
        check->setGeometry(104, y, 290, 20);
        check->setChecked(ticked);
        return check;
    };
    // By default a fresh library is made from the template and opened once it is made.
    CheckBox1 = box(QStringLiteral("生成初始化参数"), "CheckBox1", 114, true);
    CheckBox4 = box(QStringLiteral("建立照片快速索引"), "CheckBox4", 136, true);
    CheckBox2 = box(QStringLiteral("以当前照片库为基准，生成新的照片库"), "CheckBox2", 158, false);
    CheckBox3 = box(QStringLiteral("新建成功后，立即打开该照片库"), "CheckBox3", 180, true);
    // A library is always made whole, with its parameters and its index: the two boxes
    // cannot be cleared.
    CheckBox1->setEnabled(false);
    CheckBox4->setEnabled(false);

    ui::horizontalRule(this, {8, 212, 388, 2});
    BitBtn1 = ui::button(this, QStringLiteral("确定(&O)"), "BitBtn1", {216, 228, 80, 26});
    BitBtn2 = ui::button(this, QStringLiteral("取消(&C)"), "BitBtn2", {306, 228, 80, 26});

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmPicDb_New::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmPicDb_New::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmPicDb_New::reject);
}

QString TFrmPicDb_New::target() const { return EdtPicDb->text().trimmed(); }
bool TFrmPicDb_New::fromCurrent() const { return CheckBox2->isChecked(); }
bool TFrmPicDb_New::openWhenDone() const { return CheckBox3->isChecked(); }

void TFrmPicDb_New::SpeedButton1Click() {
    QString chosen = ui::dialogs::saveFile(this, QStringLiteral("请输入新的照片库文件名"), QString(),
                                           QStringLiteral("照片库文件 (*.pmd)"));
    if (chosen.isEmpty()) return;
    // A name with any suffix is kept as given: "trip" becomes "trip.pmd", while "trip.db" stays as
    // it is.
    if (QFileInfo(chosen).suffix().isEmpty()) {
        // The default extension; a file the dialog did not ask about is asked about here.
        chosen += QStringLiteral(".pmd");
        if (QFileInfo::exists(chosen) &&
            !ui::dialogs::askYesNoDestructive(
                this, QStringLiteral("文件“") + chosen + QStringLiteral("”已存在，是否替换？")))
            return;
    }
    EdtPicDb->setText(chosen);
}

void TFrmPicDb_New::BitBtn1Click() {
    // The name stays empty until the browse button sets one; the window then stays open.
    if (target().isEmpty()) {
        ui::dialogs::inform(this, QStringLiteral("请设置照片文件名，否则系统无法新建立照片库！"));
        return;
    }
    accept();
}
