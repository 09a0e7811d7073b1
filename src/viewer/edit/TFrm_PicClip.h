#pragma once

#include <QString>

#include "ui/TFrmBase.h"

class QAction;
class QToolButton;

namespace viewer::edit {
class ClipCanvas;
}

// The crop dialog ("照片剪裁", opens maximised): a free-form, elliptical or rectangular
// selection drawn on the photo of PhotoFile, "剪 裁" lifting it into a movable piece, and
// "应用(&S)" writing that piece as the new picture into PhotoFile (in the format its
// extension names) and closing with OK.
//
// The piece can be moved and resized with its corner handles. The piece written is the
// selection's bounding box, at the size the handles gave it; outside the selection's shape it is
// transparent, or white in formats without transparency. "应用(&S)" with a selection drawn but
// not yet lifted lifts it first; with neither it asks for a selection and stays open. A photo
// that cannot be read leaves the area empty and "应用(&S)" says so; a failed write is told and
// leaves the file as it was. "关闭(&C)" closes with Cancel and writes nothing.
class TFrm_PicClip final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrm_PicClip(QWidget* parent = nullptr);

    QString PhotoFile;

    viewer::edit::ClipCanvas* ImageEnVect1 = nullptr;
    QToolButton* ClipType = nullptr;   // "剪裁类型"
    QAction* ActFreeClip = nullptr;    // "任意剪裁"
    QAction* ActEllipseClip = nullptr; // "椭圆形剪裁"
    QAction* ActRectClip = nullptr;    // "矩形剪裁"
    QAction* ActZoomIn = nullptr;      // " 放大照片 "
    QAction* ActZoomOut = nullptr;     // "缩小照片"
    QAction* ActCut = nullptr;         // "剪 裁"
    QAction* ActApply = nullptr;       // "应用(&S)"
    QAction* ActClose = nullptr;       // "关闭(&C)"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply();

    bool m_loaded = false;
};
