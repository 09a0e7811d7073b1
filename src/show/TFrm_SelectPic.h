#pragma once

#include <QDialog>
#include <QList>

#include "show/ScreenSaverLibrary.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TTreeMaker;

namespace store {
class PhotoLibrary;
}

namespace show {

// Choosing the screen saver's pictures: the albums of the open photo library and their
// photos on the left, the chosen list on the right, pictures from folders added straight to
// it. The dialog only collects the list; the caller stores it. Without a photo library (the
// screen saver's own options) the album side stays empty.
class TFrm_SelectPic final : public QDialog {
    Q_OBJECT
public:
    TFrm_SelectPic(store::PhotoLibrary* photos, store::PhotoLibrary& scr, QWidget* parent = nullptr);
    ~TFrm_SelectPic() override;

    void setChosen(const QList<PictureEntry>& entries);
    QList<PictureEntry> chosen() const;

    // Entries as list items: caption, remark, file_name, id, extracted file; origin as data.
    static QTreeWidgetItem* itemOf(const PictureEntry& entry);
    static PictureEntry entryOf(const QTreeWidgetItem* item);
    static void setupPictureList(QTreeWidget* list, const QString& secondCaption);

    void TreeView1Change();
    void ListView1Click();
    void ListView2Click();
    void BtnAddClick();
    void BtnAllAddClick();
    void BtnDelClick();
    void sbAddClick();

private:
    void FormCreate();
    void showPicture(QTreeWidgetItem* item, QLabel* view);

    store::PhotoLibrary* m_photos;
    store::PhotoLibrary& m_scr;
    TTreeMaker* m_treeMaker = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QLabel* ImageEn1 = nullptr;
    QLabel* ImageEn2 = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnAllAdd = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* sbDel = nullptr;
    QPushButton* sbAdd = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnCancel = nullptr;
};

}  // namespace show
