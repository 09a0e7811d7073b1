#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace store {
class PhotoLibrary;
}

namespace show {

class MusicListPage;

// The screen saver's settings: its pictures with the interval and the random effects on the
// first page, its music with the loop option on the second. Pictures and music are stored in
// the screen-saver library as soon as they change; the options only on Save, which also
// registers the screen saver. Without a photo library (the screen saver's own "/C") pictures
// come from folders only.
class TFrm_SetScr final : public QDialog {
    Q_OBJECT
public:
    TFrm_SetScr(store::PhotoLibrary* photos, const QString& libraryFile, QWidget* parent = nullptr);
    ~TFrm_SetScr() override;

    // Opens the screen-saver library and fills both pages. Raises db::DbError when the
    // library cannot be opened or read; the dialog must then not be shown.
    void FormShow();

    void sbAddPicClick();
    void BtnSaveClick();
    void BtnPrivewClick();

    // Where the preview's program is started; tests replace it. Answers whether it started.
    using Launcher = bool (*)(const QString& program, const QStringList& arguments);
    static void setLauncher(Launcher launcher);

private:
    void fillPictureList();
    void showError(const QString& message);
    void closeEvent(QCloseEvent* event) override;

    store::PhotoLibrary* m_photos;
    QString m_libraryFile;
    std::unique_ptr<store::PhotoLibrary> m_scr;  // ADOConnScr and its query AdoScr
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* EdtTime = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QPushButton* sbAddPic = nullptr;
    QTreeWidget* ListView2 = nullptr;
    MusicListPage* m_music = nullptr;
    QPushButton* BtnPrivew = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnCancel = nullptr;
};

}  // namespace show
