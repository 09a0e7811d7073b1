#pragma once

#include <QString>

#include "ui/TFrmBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The window that collects an album export: the package file, whether the photos and the
// sub-albums go too. The command reads the choices after OK and runs the export.
//
// The package is always a whole photo library that opens directly, so CheckBox3 is shown
// ticked and fixed. CheckBox4 (deleting the exported albums afterwards) is shown unticked and
// fixed: the export never deletes anything from the library.
class TFrmAlbum_Exp final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmAlbum_Exp(QWidget* parent = nullptr);

    // The library that is open: refused as the package file.
    void setOpenLibrary(const QString& path) { m_openLibrary = path; }
    void setAlbumText(const QString& text);  // Label3

    QString packagePath() const;  // EdtPicDb, blanks around it removed
    bool withPhotos() const;      // CheckBox1
    bool withSubAlbums() const;   // CheckBox2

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
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};
