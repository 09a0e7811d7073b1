#pragma once

#include <QImage>
#include <QString>

#include "ui/TFrmBase.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace image {
class ImageView;
}

// The rotate dialog ("照片翻转"): turns the photo of PhotoFile by the angle of Edit1 (positive
// anticlockwise, white corners, the canvas grows) with a live preview, and on OK writes the
// turned photo into PhotoFile in the format its extension names.
//
//   TFrm_Rotate dlg(this);
//   dlg.PhotoFile = tempFile;
//   if (dlg.exec() == QDialog::Accepted) reload(tempFile);   // the file was rewritten
//
// The preview always shows the loaded photo turned by the field's angle, so successive
// changes never add up; OK turns the full-size photo by that same angle. The preview works on
// a reduced copy. A photo that cannot be read leaves the preview empty, and OK then says so
// and writes nothing; a failed write is told and leaves the file as it was.
class TFrm_Rotate final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrm_Rotate(QWidget* parent = nullptr);

    QString PhotoFile;

    // The field's angle: its trimmed integer value, 0 when it is not a whole number.
    int angle() const;

    image::ImageView* ImageEnView1 = nullptr;
    QLineEdit* Edit1 = nullptr;     // the spin box's text field
    QSpinBox* UpDown1 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Edit1Change();
    void BtnOKClick();

    QImage m_preview;   // the loaded photo, reduced for the preview
    int m_shownAngle = 0;   // the angle the preview shows
    bool m_loaded = false;
};
