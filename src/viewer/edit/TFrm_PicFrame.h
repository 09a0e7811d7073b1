#pragma once

#include <QImage>
#include <QString>

#include "ui/TFrmBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace image {
class ImageView;
}

// The frame dialog ("照片相框"): lays one of the frame pictures of the program's "PicFrame"
// folder over the photo of PhotoFile, and on OK writes the framed photo (or, without a frame,
// the photo as loaded) into PhotoFile in the format its extension names.
//
// Choosing a frame in ComboBox1 applies it; "分析处理" applies it with the analysis: the frame
// is turned by Degrees when "旋转" is checked (it starts checked) and always inverted. Each
// application starts again from the photo as loaded, so a second frame replaces the first.
// The whole photo is framed, so OK writes exactly what the preview shows.
// A photo that cannot be read leaves the preview empty, and OK then says so and writes
// nothing; a frame that is missing or not an image is told and the preview keeps what it
// showed; a failed write is told and leaves the file as it was.
class TFrm_PicFrame final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrm_PicFrame(QWidget* parent = nullptr);

    QString PhotoFile;

    // The folder the frames are listed from: the program's folder + "PicFrame/".
    static QString frameFolder();
    // The picture shown now (the photo, framed or not); null when the photo could not be read.
    QImage framedImage() const { return m_result; }

    image::ImageView* ImageEnView1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CBRot = nullptr;
    QLineEdit* Degrees = nullptr;   // the spin box's text field
    QSpinBox* UpDown1 = nullptr;
    QPushButton* BtnSet = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyFrame(bool analysis);
    void progress(int value);
    void BtnOKClick();

    QImage m_photo;    // the photo as loaded
    QImage m_result;   // what the preview shows
    bool m_loaded = false;
};
