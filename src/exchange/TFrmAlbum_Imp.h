#pragma once

#include <QString>

#include "ui/TFrmBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The window that collects an album import: the package file and whether its photos come too.
// The command reads the choices after OK and runs the import. The tree is always rebuilt
// after an import, so CheckBox3 is shown ticked and fixed.
class TFrmAlbum_Imp final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmAlbum_Imp(QWidget* parent = nullptr);

    // The library that is open: refused as the package.
    void setOpenLibrary(const QString& path) { m_openLibrary = path; }

    QString packagePath() const;  // EdtPicDb, blanks around it removed
    bool withPhotos() const;      // CheckBox1

private:
    void SpeedButton1Click();
    void BitBtn1Click();

    QString m_openLibrary;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EdtPicDb = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};
