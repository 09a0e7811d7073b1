#pragma once

#include <QtGlobal>

#include "ui/TFrmBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;

// The resize dialog ("调整照片大小"): the new width and height in pixels, optionally keeping the
// photo's aspect ratio, and the resampling filter. It only collects the values; the viewer
// resamples its own image from them.
//
//   TFrm_Resize dlg(this);
//   dlg.setOrigWidth(image.width());
//   dlg.setOrigHeight(image.height());
//   if (dlg.exec() == QDialog::Accepted && dlg.newWidth() > 0 && dlg.newHeight() > 0)
//       resample(image, dlg.newWidth(), dlg.newHeight(), dlg.ComboBox1->currentIndex());
//
// Only digits and the decimal point can be typed into the size edits; a text holding a decimal
// point (or anything else that is not a whole number in the 32-bit range) counts as 0. With
// "保持照片纵横比" checked, a change of one edit rewrites the other: value × the other original
// side ÷ this original side, rounded to the nearest integer with halves to even, computed in
// 64 bits. When the original side to divide by is 0, the other edit is left as it is.
class TFrm_Resize final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrm_Resize(QWidget* parent = nullptr);

    void setOrigWidth(int width);
    void setOrigHeight(int height);
    int OrigWidth() const { return m_origWidth; }
    int OrigHeight() const { return m_origHeight; }

    // The values of Edit1 and Edit2 as the viewer reads them (0 when not a whole number).
    int newWidth() const;
    int newHeight() const;
    // The chosen filter's number (ComboBox1's position, 0 None ... 11 Bicubic).
    int filterIndex() const;

    // The value of a size text: a whole number, else 0.
    static int sizeValue(const QString& text);
    // value × numerator ÷ denominator rounded to the nearest integer, halves to even;
    // denominator must not be 0.
    static qint64 scaledSide(qint64 value, qint64 numerator, qint64 denominator);

    // Components, named as the form names them.
    QLabel* lbSize = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Edit1Change();
    void Edit2Change();
    void follow(QLineEdit* source, QLineEdit* target, int numerator, int denominator);

    int m_origWidth = 0;
    int m_origHeight = 0;
    bool m_updating = false;  // set while one edit is rewritten from the other
};
