#pragma once

#include <QString>

#include "ui/TFrmBase.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The new-library window: collects the new library's file name and how it is to be made.
// Ends with OK only when a name was chosen; the caller makes the library.
class TFrmPicDb_New final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmPicDb_New(QWidget* parent = nullptr);

    QString target() const;         // the chosen file, blanks around it removed
    bool fromCurrent() const;       // "以当前照片库为基准，生成新的照片库"
    bool openWhenDone() const;      // "新建成功后，立即打开该照片库"

private:
    void SpeedButton1Click();
    void BitBtn1Click();

    QLineEdit* EdtPicDb = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};
