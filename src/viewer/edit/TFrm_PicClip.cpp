/*
 * Builds the crop dialog around a ClipCanvas and sends its toolbar actions to that canvas. The
 * three shape actions share one QActionGroup, shown as the drop-down menu of ClipType, and each
 * one switches the canvas mode. Zoom and cut go straight to the canvas. The photo is loaded into
 * the canvas only once, on the first show the program itself causes, so PhotoFile must be set
 * before the dialog is shown. apply() lifts any pending selection, takes the canvas result and
 * writes it back to PhotoFile, and it accepts only when that write succeeds.
 */
#include "viewer/edit/TFrm_PicClip.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/image/ImageIo.h"
#include "ui/Dialogs.h"
#include "viewer/edit/ClipCanvas.h"
#include "viewer/edit/EditedPhoto.h"

namespace edit = viewer::edit;

namespace {

// The object name lets the action be found by name. When parent is a QActionGroup, the new action
// joins that group. A group is exclusive by default, so only one shape can stay checked.
QAction* namedAction(QObject* parent, const QString& text, const char* name) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

}  // namespace

TFrm_PicClip::TFrm_PicClip(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("TFrm_PicClip"));
    setWindowTitle(QStringLiteral("照片剪裁"));
    setWindowState(Qt::WindowMaximized);
    resize(900, 680);

    ImageEnVect1 = new edit::ClipCanvas(this);
    ImageEnVect1->setObjectName(QStringLiteral("ImageEnVect1"));

    auto* shapes = new QActionGroup(this);
    ActFreeClip = namedAction(shapes, QStringLiteral("任意剪裁"), "ActFreeClip");
    ActEllipseClip = namedAction(shapes, QStringLiteral("椭圆形剪裁"), "ActEllipseClip");
    ActRectClip = namedAction(shapes, QStringLiteral("矩形剪裁"), "ActRectClip");
    auto* shapeMenu = new QMenu(this);
    // Each shape is made checkable so the exclusive group shows the active mode. No shape starts
    // checked, so the canvas keeps whatever mode it starts in until one is picked.
    for (QAction* a : shapes->actions()) {
        a->setCheckable(true);
        shapeMenu->addAction(a);
    }
    ClipType = new QToolButton(this);
    ClipType->setObjectName(QStringLiteral("ClipType"));
    ClipType->setText(QStringLiteral("剪裁类型"));
    ClipType->setMenu(shapeMenu);
    // InstantPopup opens the shape menu on any press, and the button itself triggers nothing.
    ClipType->setPopupMode(QToolButton::InstantPopup);
    ClipType->setToolButtonStyle(Qt::ToolButtonTextOnly);

    ActZoomIn = namedAction(this, QStringLiteral(" 放大照片 "), "ActZoomIn");
    ActZoomOut = namedAction(this, QStringLiteral("缩小照片"), "ActZoomOut");
    ActCut = namedAction(this, QStringLiteral("剪 裁"), "ActCut");
    ActApply = namedAction(this, QStringLiteral("应用(&S)"), "ActApply");
    ActClose = namedAction(this, QStringLiteral("关闭(&C)"), "ActClose");
    ActCut->setToolTip(QStringLiteral("把选中的区域剪下，成为可以移动的一块"));
    ActApply->setToolTip(QStringLiteral("把剪下的一块作为新的照片"));

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(ClipType);
    bar->addSeparator();
    for (QAction* a : {ActZoomIn, ActZoomOut}) bar->addAction(a);
    bar->addSeparator();
    for (QAction* a : {ActCut, ActApply, ActClose}) bar->addAction(a);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(ImageEnVect1, 1);

    using Mode = edit::ClipCanvas::Mode;
    connect(ActFreeClip, &QAction::triggered, this, [this] { ImageEnVect1->setMode(Mode::FreeForm); });
    connect(ActEllipseClip, &QAction::triggered, this, [this] { ImageEnVect1->setMode(Mode::Ellipse); });
    connect(ActRectClip, &QAction::triggered, this, [this] { ImageEnVect1->setMode(Mode::Rectangle); });
    connect(ActZoomIn, &QAction::triggered, this, [this] { ImageEnVect1->zoomBy(10); });
    connect(ActZoomOut, &QAction::triggered, this, [this] { ImageEnVect1->zoomBy(-10); });
    connect(ActCut, &QAction::triggered, this, [this] { ImageEnVect1->cut(); });
    connect(ActApply, &QAction::triggered, this, &TFrm_PicClip::apply);
    connect(ActClose, &QAction::triggered, this, &QDialog::reject);
}

// Spontaneous shows come from the window system, for example when the window is restored. Those
// shows, and any show after the first, keep the canvas as it is. With an empty PhotoFile the
// canvas gets no photo, and apply() then reports the file as unreadable.
void TFrm_PicClip::showEvent(QShowEvent* event) {
    TFrmBase::showEvent(event);
    if (m_loaded || event->spontaneous()) return;
    m_loaded = true;
    if (!PhotoFile.isEmpty())
        ImageEnVect1->setPhoto(image::loadImage(PhotoFile, {.readMetadata = false}).document.image);
}

void TFrm_PicClip::apply() {
    // A null photo means the load failed or no file was given. The dialog warns and stays open.
    if (ImageEnVect1->photo().isNull()) {
        edit::warnUnreadable(this, PhotoFile);
        return;
    }
    // A selection that is drawn but not yet cut is cut here, so one press of apply is enough.
    if (!ImageEnVect1->selection().isEmpty()) ImageEnVect1->cut();
    const QImage piece = ImageEnVect1->result();
    // A null result means nothing was ever cut, even after the cut above.
    if (piece.isNull()) {
        ui::dialogs::warn(this, QStringLiteral("请先在“剪裁类型”中选择剪裁方式，在照片上选出要剪裁的区域。"));
        return;
    }
    // The dialog accepts only when the write succeeds. On failure it stays open with the canvas
    // unchanged.
    if (edit::writeResult(this, piece, PhotoFile)) accept();
}
