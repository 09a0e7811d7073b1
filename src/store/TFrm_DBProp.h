#pragma once

#include <QString>

#include "ui/TFrmBase.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace store {
class PhotoLibrary;
}

// The library's properties: where it is, its size and times, and how many albums and photos
// it holds (photos in the recycle bin included). Filled when shown.
class TFrm_DBProp final : public TFrmBase {
    Q_OBJECT
public:
    TFrm_DBProp(store::PhotoLibrary& library, const QString& path, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    store::PhotoLibrary& m_library;
    QString m_path;
    QTabWidget* PageControl1 = nullptr;
    QLabel* lbDbPath = nullptr;
    QLabel* lbDbMax = nullptr;
    QLabel* lbCreateDate = nullptr;
    QLabel* lbModifyDate = nullptr;
    QLabel* lbVisitDate = nullptr;
    QLabel* lbAlbum_Num = nullptr;
    QLabel* lbPic_Num = nullptr;
    QPushButton* BitBtn1 = nullptr;
};
