#pragma once

#include <QDialog>

class QComboBox;
class QFontDialog;

namespace viewer::text {

// The font dialog of the text dialog: face, style, size and effects as in the toolkit's font
// dialog, plus the font's colour from the sixteen basic colours.
class TextFontDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TextFontDialog(QWidget* parent = nullptr);

    QFont currentFont() const;
    void setCurrentFont(const QFont& font);
    QColor color() const;
    // Picks the basic colour nearest to color.
    void setColor(const QColor& color);

private:
    QFontDialog* m_fonts;
    QComboBox* m_colors;
};

}  // namespace viewer::text
