#pragma once

#include <QImage>
#include <QString>

#include "ui/TFrmBase.h"

class QCheckBox;
class QPushButton;
class QSlider;

namespace image {
class ImageView;
}

namespace viewer::edit {
struct ColorAdjustment;
}

// The colour dialog ("色阶与颜色调整"): contrast, brightness and red, green and blue offsets,
// shown live on the lower preview "调整后" beside the unchanged photo "调整前". OK applies
// the adjustment seen in "调整后" to the full-size photo's pixels and writes that into
// PhotoFile in the format its extension names.
//
// Brightness moves every channel bar whose check box is checked; clearing a channel's box
// disables its bar at -255 (the channel vanishes), checking it again enables it at 0. The
// previews work on a reduced copy. A photo that cannot be read leaves both previews empty, and
// OK then says so and writes nothing; a failed write is told and leaves the file as it was.
class TFrm_PicColor final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrm_PicColor(QWidget* parent = nullptr);

    QString PhotoFile;

    // The adjustment the bars stand for now.
    viewer::edit::ColorAdjustment adjustment() const;

    image::ImageView* ImageEnView2 = nullptr;   // "调整前"
    image::ImageView* ImageEnView1 = nullptr;   // "调整后"
    QSlider* TrackBar1 = nullptr;               // contrast 0..100
    QSlider* TrackBar6 = nullptr;               // brightness -255..255
    QSlider* TrackBar2 = nullptr;               // red offset
    QSlider* TrackBar3 = nullptr;               // green offset
    QSlider* TrackBar4 = nullptr;               // blue offset
    QCheckBox* CheckBox1 = nullptr;             // "红色"
    QCheckBox* CheckBox2 = nullptr;             // "绿色"
    QCheckBox* CheckBox3 = nullptr;             // "蓝色"
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showAdjusted();
    void TrackBar6Change();
    void channelBoxClick(QCheckBox* box, QSlider* bar);
    void BtnSaveClick();

    QImage m_preview;   // the loaded photo, reduced for the previews
    bool m_loaded = false;
    bool m_moving = false;   // set while one handler moves several bars
};
