/*
 * Shows a photo in a graphics scene whose coordinates are the photo's pixels, and lets the user
 * lift a piece out of it. In a drawing mode a left-button drag builds an outline (a free-form
 * path, an ellipse or a rectangle), drawn dashed above everything else. cut() takes the pixels
 * under that outline with lifted() into a PieceItem placed at the outline's lifted rectangle, then
 * turns to selecting objects so the piece can be moved and resized at once. result() gives the
 * piece at its current size in the scene, resampled when that size differs. The zoom is a
 * percentage set as the view's whole transform, fitted to the window the first time it is shown.
 */
#include "viewer/edit/ClipCanvas.h"

#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QMouseEvent>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/image/Resample.h"
#include "viewer/edit/ClipShape.h"

namespace viewer::edit {

namespace {

// A lifted piece: moved by dragging it, resized by dragging one of the corner handles shown
// while it is selected (the opposite corner stays put).
class PieceItem final : public QGraphicsPixmapItem {
public:
    explicit PieceItem(const QPixmap& pixmap) : QGraphicsPixmapItem(pixmap) {
        // Selection is what shows the corner handles; moving without a handle is left to the base
        // class.
        setFlags(ItemIsMovable | ItemIsSelectable);
        setTransformationMode(Qt::SmoothTransformation);
    }

    // The piece's rectangle in the scene (photo pixels).
    QRectF sceneBox() const { return mapRectToScene(box()); }

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
        QGraphicsPixmapItem::paint(painter, option, widget);
        if (!isSelected()) return;
        painter->save();
        painter->setPen(QPen(Qt::black, 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box());
        painter->setPen(QPen(Qt::black, 0));
        painter->setBrush(Qt::white);
        // The handles are sized with the painter's world transform, so they stay 9 screen pixels
        // whatever the zoom or the piece's scale.
        for (const QPointF& c : corners()) painter->drawRect(handleAt(c, painter->worldTransform()));
        painter->restore();
    }

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        m_grabbed = -1;
        if (isSelected()) {
            // Maps item coordinates to the first view's viewport, the same scale the handles are
            // painted with; with no view the identity is used.
            const QTransform device = scene()->views().isEmpty()
                                          ? QTransform()
                                          : deviceTransform(scene()->views().first()->viewportTransform());
            const auto c = corners();
            // No break, so when handles overlap on a very small piece, the last corner that
            // contains the press wins.
            for (int i = 0; i < 4; ++i)
                if (handleAt(c[i], device).contains(event->pos())) m_grabbed = i;
        }
        if (m_grabbed < 0) {
            QGraphicsPixmapItem::mousePressEvent(event);
            return;
        }
        // Example: grabbing the top left (0) fixes the bottom right (3).
        m_fixed = mapToScene(corners()[3 - m_grabbed]);
        // Keeps the corner from jumping onto the mouse by the distance the press landed inside its
        // handle.
        m_grabOffset = mapToScene(corners()[m_grabbed]) - event->scenePos();
        event->accept();
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
        if (m_grabbed < 0) {
            QGraphicsPixmapItem::mouseMoveEvent(event);
            return;
        }
        // Normalized, so dragging past the fixed corner rearranges the box instead of giving it a
        // negative size.
        const QRectF box = QRectF(m_fixed, event->scenePos() + m_grabOffset).normalized();
        const QSizeF size = pixmap().deviceIndependentSize();
        // A box under 2 scene pixels on either side is ignored, and the last size stays.
        if (box.width() < 2 || box.height() < 2) return;
        prepareGeometryChange();
        // The scale is taken against the pixmap's own size and replaces any earlier transform, so
        // resizes do not compound.
        setTransform(QTransform::fromScale(box.width() / size.width(), box.height() / size.height()));
        setPos(box.topLeft());
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        // The end of a handle drag is not passed on, so the base class does not treat it as the
        // end of a move.
        if (m_grabbed < 0) QGraphicsPixmapItem::mouseReleaseEvent(event);
        m_grabbed = -1;
    }

private:
    // Top left, top right, bottom left, bottom right: index 3 - i is the opposite corner.
    // The pixels' rectangle (the bounding rectangle of a smoothly drawn pixmap is wider).
    QRectF box() const { return QRectF(offset(), pixmap().deviceIndependentSize()); }

    std::array<QPointF, 4> corners() const {
        const QRectF r = box();
        return {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
    }

    // A handle of 9 screen pixels around corner c, in item coordinates.
    static QRectF handleAt(const QPointF& c, const QTransform& toDevice) {
        // Kept away from zero so the division below cannot blow up when the view's scale
        // collapses.
        const double sx = std::max(1e-6, std::abs(toDevice.m11()));
        const double sy = std::max(1e-6, std::abs(toDevice.m22()));
        // Example: at 200% zoom sx is 2, so the handle is 4.5 item units wide, which is 9 screen
        // pixels.
        return QRectF(c.x() - 4.5 / sx, c.y() - 4.5 / sy, 9 / sx, 9 / sy);
    }

    int m_grabbed = -1;
    QPointF m_fixed;        // the corner opposite the one dragged, in the scene
    QPointF m_grabOffset;   // from the mouse to the dragged corner
};

}  // namespace

ClipCanvas::ClipCanvas(QWidget* parent) : QGraphicsView(parent) {
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(Qt::white);
    setAlignment(Qt::AlignCenter);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    // The photo item stays empty until setPhoto(); the outline lies above the piece (z 1) and the
    // photo (z 0).
    m_photoItem = scene()->addPixmap({});
    QPen dashes(Qt::black, 0, Qt::DashLine);
    m_outline = scene()->addPath({}, dashes);
    m_outline->setZValue(2);
}

void ClipCanvas::setPhoto(const QImage& photo) {
    m_photo = photo;
    m_photoItem->setPixmap(QPixmap::fromImage(photo));
    // The scene rectangle starts at the origin with the photo's size, so scene points are photo
    // pixels.
    scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(photo.size())));
    m_fitted = false;
    // A visible canvas is fitted at once; a null event tells resizeEvent to skip the base class.
    if (isVisible()) resizeEvent(nullptr);
}

void ClipCanvas::setMode(Mode mode) {
    m_mode = mode;
    // Changing mode drops any drag in progress.
    m_dragging = false;
    setDragMode(mode == Mode::SelectObjects ? QGraphicsView::RubberBandDrag
                                            : QGraphicsView::NoDrag);
    setCursor(drawing() ? Qt::CrossCursor : Qt::ArrowCursor);
}

bool ClipCanvas::drawing() const {
    return m_mode == Mode::FreeForm || m_mode == Mode::Ellipse || m_mode == Mode::Rectangle;
}

void ClipCanvas::mousePressEvent(QMouseEvent* event) {
    // Other buttons, other modes or no photo go to the base view, which moves and selects the
    // piece.
    if (!drawing() || event->button() != Qt::LeftButton || m_photo.isNull()) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_anchor = mapToScene(event->position().toPoint());
    m_shape = QPainterPath();
    // Only the free form keeps adding to one path; ellipse and rectangle are rebuilt from the
    // anchor on each move.
    if (m_mode == Mode::FreeForm) m_shape.moveTo(m_anchor);
    m_outline->setPath(m_shape);
}

void ClipCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    updateShape(mapToScene(event->position().toPoint()));
}

void ClipCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    updateShape(mapToScene(event->position().toPoint()));
    m_dragging = false;
    if (m_mode == Mode::FreeForm) m_shape.closeSubpath();
    // A shape whose lifted rectangle is empty is dropped, so cut() has no shape to lift.
    if (liftedRect(m_shape, m_photo.size()).isEmpty()) m_shape = QPainterPath();
    m_outline->setPath(m_shape);
}

void ClipCanvas::updateShape(const QPointF& to) {
    if (m_mode == Mode::FreeForm) {
        m_shape.lineTo(to);
    } else {
        m_shape = QPainterPath();
        const QRectF box = QRectF(m_anchor, to).normalized();
        if (m_mode == Mode::Ellipse) m_shape.addEllipse(box);
        else m_shape.addRect(box);
    }
    m_outline->setPath(m_shape);
}

bool ClipCanvas::cut() {
    const QImage piece = lifted(m_photo, m_shape);
    // Nothing lifted: false, and the outline is kept.
    if (piece.isNull()) return false;
    m_piece = piece;
    auto* item = new PieceItem(QPixmap::fromImage(piece));
    scene()->addItem(item);
    m_pieceItem = item;
    // Placed at the top left of liftedRect for the same shape and photo size.
    m_pieceItem->setPos(liftedRect(m_shape, m_photo.size()).topLeft());
    m_pieceItem->setZValue(1);
    m_shape = QPainterPath();
    m_outline->setPath(m_shape);
    // Drawing ends here; the rubber band and the selected piece's handles take over.
    setMode(Mode::SelectObjects);
    scene()->clearSelection();
    m_pieceItem->setSelected(true);
    viewport()->update();
    return true;
}

QImage ClipCanvas::result() const {
    if (!m_pieceItem || m_piece.isNull()) return {};
    const QSizeF box = static_cast<const PieceItem*>(m_pieceItem)->sceneBox().size();
    // Rounded and at least 1 pixel; example: a 100x50 piece dragged to 150.4x75.6 gives 150x76,
    // resampled bicubic.
    const QSize size(std::max(1, int(std::lround(box.width()))), std::max(1, int(std::lround(box.height()))));
    if (size == m_piece.size()) return m_piece;
    return image::resampled(m_piece, size, image::ResampleFilter::Bicubic);
}

QRectF ClipCanvas::pieceBox() const {
    return m_pieceItem ? static_cast<const PieceItem*>(m_pieceItem)->sceneBox() : QRectF();
}

void ClipCanvas::zoomBy(double delta) {
    // The zoom never falls below 10%; example: at 15, a delta of -10 is ignored.
    if (m_zoom + delta < 10.0) return;
    m_zoom += delta;
    applyZoom();
}

void ClipCanvas::applyZoom() {
    // An absolute scale: the percentage replaces the whole transform instead of adding to it.
    setTransform(QTransform::fromScale(m_zoom / 100.0, m_zoom / 100.0));
}

void ClipCanvas::resizeEvent(QResizeEvent* event) {
    if (event) QGraphicsView::resizeEvent(event);
    // Fitted into the window once; later the zoom buttons decide.
    if (m_fitted || m_photo.isNull() || viewport()->width() < 2) return;
    m_fitted = true;
    // A 4-pixel margin; example: a 804x604 viewport and a 1600x1200 photo give min(0.5, 0.5), so
    // 50%. Photos smaller than the area are enlarged as well.
    const double fit = std::min(double(viewport()->width() - 4) / m_photo.width(),
                                double(viewport()->height() - 4) / m_photo.height());
    m_zoom = fit * 100.0;
    applyZoom();
}

}  // namespace viewer::edit
