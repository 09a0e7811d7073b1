/*
 * A fixed-size dialog for choosing new pixel dimensions and a resampling filter. The caller sets
 * the original width and height before showing it. Each show that is not spontaneous writes them
 * into the size label and both edits, and resets the filter to the first entry. While the aspect
 * box is ticked, typing in one edit rewrites the other from the original ratio, and m_updating
 * keeps that rewrite from setting off the reverse one. After acceptance newWidth, newHeight and
 * filterIndex give the choice, with text that is no whole number read as 0.
 */
#include "viewer/TFrm_Resize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>

#include "ui/FormWidgets.h"

namespace {

// The filter names in the engine's order: a name's position is its number.
const char* const kFilters[] = {"None",    "Triangle",   "Hermite",  "Bell",
                                "BSpline", "Lanczos3",   "Mitchell", "Nearest",
                                "Linear",  "FastLinear", "Bilinear", "Bicubic"};

}  // namespace

TFrm_Resize::TFrm_Resize(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("TFrm_Resize"));
    setWindowTitle(QStringLiteral("调整照片大小"));
    setFixedSize(300, 262);

    ui::label(this, QStringLiteral("当前尺寸："), 16, 14);
    lbSize = ui::label(this, QString(), 88, 14, "lbSize");
    lbSize->resize(200, lbSize->height());

    auto* sizeGroup = new QGroupBox(QStringLiteral(" 新尺寸： "), this);
    sizeGroup->setGeometry(12, 38, 276, 112);
    ui::label(sizeGroup, QStringLiteral("宽度（像素）："), 16, 26);
    Edit1 = ui::lineEdit(sizeGroup, "Edit1", {124, 22, 132, 20});
    ui::label(sizeGroup, QStringLiteral("高度（像素）："), 16, 54);
    Edit2 = ui::lineEdit(sizeGroup, "Edit2", {124, 50, 132, 20});
    CheckBox1 = ui::checkBox(sizeGroup, QStringLiteral("保持照片纵横比"), "CheckBox1");
    CheckBox1->move(16, 80);
    CheckBox1->adjustSize();
    CheckBox1->setChecked(true);

    // Only digits and the decimal point can be typed (or pasted); Enter and Backspace are not
    // characters of the text and still work.
    const QRegularExpression sizeChars(QStringLiteral("[0-9.]*"));
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->setValidator(new QRegularExpressionValidator(sizeChars, edit));
        // The edits start at 0 until showEvent fills in the original size.
        edit->setText(QStringLiteral("0"));
    }

    auto* settingsGroup = new QGroupBox(QStringLiteral(" 设置： "), this);
    settingsGroup->setGeometry(12, 158, 276, 56);
    ui::label(settingsGroup, QStringLiteral("重新取样过滤器："), 16, 26);
    ComboBox1 = new QComboBox(settingsGroup);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(124, 22, 132, 22);
    // The names are added in table order, so the combo's index is the filter number that
    // filterIndex answers.
    for (const char* name : kFilters) ComboBox1->addItem(QLatin1String(name));

    BtnOK = ui::button(this, QStringLiteral("确定(&O)"), "BtnOK", {120, 226, 80, 26});
    BtnCancel = ui::button(this, QStringLiteral("取消(&C)"), "BtnCancel", {208, 226, 80, 26});

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, CheckBox1);
    setTabOrder(CheckBox1, ComboBox1);
    setTabOrder(ComboBox1, BtnOK);
    setTabOrder(BtnOK, BtnCancel);

    connect(Edit1, &QLineEdit::textChanged, this, &TFrm_Resize::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TFrm_Resize::Edit2Change);
    connect(BtnOK, &QPushButton::clicked, this, &TFrm_Resize::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrm_Resize::reject);
}

void TFrm_Resize::setOrigWidth(int width) { m_origWidth = width; }

void TFrm_Resize::setOrigHeight(int height) { m_origHeight = height; }

int TFrm_Resize::newWidth() const { return sizeValue(Edit1->text()); }

int TFrm_Resize::newHeight() const { return sizeValue(Edit2->text()); }

int TFrm_Resize::filterIndex() const { return ComboBox1->currentIndex(); }

int TFrm_Resize::sizeValue(const QString& text) {
    bool ok = false;
    // The validator lets a decimal point through, but toInt rejects "12.5", empty text and a value
    // beyond int, and each of those gives 0.
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

qint64 TFrm_Resize::scaledSide(qint64 value, qint64 numerator, qint64 denominator) {
    // The sign is worked out separately and the arithmetic is done on magnitudes, so the rounding
    // below is the same for either sign.
    const bool negative = ((value < 0) != (numerator < 0)) != (denominator < 0);
    // |value| and |numerator| are at most 2^31 here, so the product fits.
    const quint64 product =
        quint64(value < 0 ? -value : value) * quint64(numerator < 0 ? -numerator : numerator);
    // The denominator must not be 0; follow never passes one.
    const quint64 divisor = quint64(denominator < 0 ? -denominator : denominator);
    // Rounds to nearest, halves to even: 5×3/2 = 7.5 gives 8, 3×3/2 = 4.5 gives 4, and 7×1/3
    // leaves remainder 1, twice 2 < 3, so 2.
    quint64 quotient = product / divisor;
    const quint64 twice = (product % divisor) * 2;
    if (twice > divisor || (twice == divisor && (quotient & 1u))) ++quotient;
    return negative ? -qint64(quotient) : qint64(quotient);
}

void TFrm_Resize::showEvent(QShowEvent* event) {
    TFrmBase::showEvent(event);
    if (event->spontaneous()) return;  // brought back from the task bar: keep what was typed
    lbSize->setText(QStringLiteral("宽 ") + QString::number(m_origWidth) +
                    QStringLiteral(" 像素 高 ") + QString::number(m_origHeight) +
                    QStringLiteral(" 像素"));
    lbSize->adjustSize();
    // Filling both edits under m_updating keeps each setText from rewriting the other edit through
    // follow.
    m_updating = true;
    Edit1->setText(QString::number(m_origWidth));
    Edit2->setText(QString::number(m_origHeight));
    m_updating = false;
    ComboBox1->setCurrentIndex(0);
    Edit1->setFocus();
}

// Edit1 holds the width, so the height follows as width × origHeight / origWidth: 800 typed for a
// 1600×1200 photo gives 600.
void TFrm_Resize::Edit1Change() { follow(Edit1, Edit2, m_origHeight, m_origWidth); }

void TFrm_Resize::Edit2Change() { follow(Edit2, Edit1, m_origWidth, m_origHeight); }

// Rewrites target from source when the aspect ratio is kept. An original side of 0 (an empty
// picture) has no ratio: the other edit is then left alone.
void TFrm_Resize::follow(QLineEdit* source, QLineEdit* target, int numerator, int denominator) {
    // Nothing is rewritten with the box cleared, during a rewrite already under way (so the
    // target's own change signal does not feed back), or with a zero original side.
    if (!CheckBox1->isChecked() || m_updating || denominator == 0) return;
    m_updating = true;
    // Source text that is no whole number scales from 0, so the other edit then shows 0.
    target->setText(QString::number(scaledSide(sizeValue(source->text()), numerator, denominator)));
    m_updating = false;
}
