/*
 * Builds a font dialog from an embedded QFontDialog with its own buttons removed, plus a combo box
 * of 16 named colours, each with a swatch icon and its QColor as item data. OK and Cancel close
 * the outer dialog. The font accessors pass straight through to the embedded dialog, while colours
 * are limited to the list, so setColor chooses the nearest entry.
 */
#include "viewer/text/TextFontDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace viewer::text {
namespace {

struct NamedColor {
    const char* name;
    QRgb rgb;
};
constexpr NamedColor kBasicColors[] = {
    {"黑色", 0x000000},   {"栗色", 0x800000},   {"绿色", 0x008000},   {"橄榄色", 0x808000},
    {"深蓝色", 0x000080}, {"紫色", 0x800080},   {"凫蓝色", 0x008080}, {"灰色", 0x808080},
    {"银色", 0xC0C0C0},   {"红色", 0xFF0000},   {"酸橙色", 0x00FF00}, {"黄色", 0xFFFF00},
    {"蓝色", 0x0000FF},   {"紫红色", 0xFF00FF}, {"水绿色", 0x00FFFF}, {"白色", 0xFFFFFF},
};

}  // namespace

TextFontDialog::TextFontDialog(QWidget* parent)
    : QDialog(parent), m_fonts(new QFontDialog(this)), m_colors(new QComboBox(this)) {
    setObjectName(QStringLiteral("FontDialog1"));
    setWindowTitle(QStringLiteral("字体"));
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // As a plain widget, the QFontDialog is laid out inside this dialog instead of opening its own
    // window.
    m_fonts->setWindowFlags(Qt::Widget);
    m_colors->setObjectName(QStringLiteral("colorBox"));
    for (const NamedColor& c : kBasicColors) {
        QPixmap swatch(16, 12);
        swatch.fill(QColor(c.rgb));
        // The QColor stored as item data is what color() reads back.
        m_colors->addItem(QIcon(swatch), QString::fromUtf8(c.name), QColor(c.rgb));
    }

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("颜色(&C)："), this));
    colorRow->addWidget(m_colors);
    colorRow->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

QFont TextFontDialog::currentFont() const { return m_fonts->currentFont(); }

void TextFontDialog::setCurrentFont(const QFont& font) { m_fonts->setCurrentFont(font); }

QColor TextFontDialog::color() const { return m_colors->currentData().value<QColor>(); }

void TextFontDialog::setColor(const QColor& color) {
    // The nearest entry is chosen by the summed RGB differences, ignoring alpha; with a strict
    // comparison, ties keep the earlier entry. For example, (130,0,0) is 2 from 栗色 (128,0,0) and
    // 130 from 黑色, so 栗色 is chosen.
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < m_colors->count(); ++i) {
        const QColor c = m_colors->itemData(i).value<QColor>();
        const int d = std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                      std::abs(c.blue() - color.blue());
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    m_colors->setCurrentIndex(best);
}

}  // namespace viewer::text
