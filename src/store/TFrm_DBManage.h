#pragma once

#include <QString>

#include "ui/TFrmBase.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The window that collects the path for a backup (a folder) or a restore (a library file).
// The caller sets the mode and the captions before showing it and reads file() after OK.
class TFrm_DBManage final : public TFrmBase {
    Q_OBJECT
public:
    enum class Mode { Backup, Restore };

    explicit TFrm_DBManage(QWidget* parent = nullptr);

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void setGroupCaption(const QString& caption);
    QString file() const;  // the chosen path, blanks around it removed

private:
    void SpeedButton1Click();
    void BtnOKClick();

    Mode m_mode = Mode::Backup;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* EdtFile = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
};
