#include "viewer/edit/ClipCanvas.h"

#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPen>

#include <algorithm>

#include "viewer/edit/ClipShape.h"

namespace viewer::edit {

ClipCanvas::ClipCanvas(QWidget* parent) : QGraphicsView(parent) {
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(Qt::white);
    setAlignment(Qt::AlignCenter);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    m_photoItem = scene()->addPixmap({});
    QPen dashes(Qt::black, 0, Qt::DashLine);
    m_outline = scene()->addPath({}, dashes);
    m_outline->setZValue(2);
}

void ClipCanvas::setPhoto(const QImage& photo) {
    m_photo = photo;
    m_photoItem->setPixmap(QPixmap::fromImage(photo));
    scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(photo.size())));
    m_fitted = false;
    if (isVisible()) resizeEvent(nullptr);
}

void ClipCanvas::setMode(Mode mode) {
    m_mode = mode;
    m_dragging = false;
    setDragMode(mode == Mode::SelectObjects ? QGraphicsView::RubberBandDrag
                                            : QGraphicsView::NoDrag);
    setCursor(drawing() ? Qt::CrossCursor : Qt::ArrowCursor);
}

bool ClipCanvas::drawing() const {
    return m_mode == Mode::FreeForm || m_mode == Mode::Ellipse || m_mode == Mode::Rectangle;
}

void ClipCanvas::mousePressEvent(QMouseEvent* event) {
    if (!drawing() || event->button() != Qt::LeftButton || m_photo.isNull()) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_anchor = mapToScene(event->position().toPoint());
    m_shape = QPainterPath();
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
    if (piece.isNull()) return false;
    m_piece = piece;
    m_pieceItem = scene()->addPixmap(QPixmap::fromImage(piece));
    m_pieceItem->setPos(liftedRect(m_shape, m_photo.size()).topLeft());
    m_pieceItem->setZValue(1);
    m_pieceItem->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    m_shape = QPainterPath();
    m_outline->setPath(m_shape);
    setMode(Mode::SelectObjects);
    scene()->clearSelection();
    m_pieceItem->setSelected(true);
    viewport()->update();
    return true;
}

void ClipCanvas::zoomBy(double delta) {
    if (m_zoom + delta < 10.0) return;
    m_zoom += delta;
    applyZoom();
}

void ClipCanvas::applyZoom() {
    setTransform(QTransform::fromScale(m_zoom / 100.0, m_zoom / 100.0));
}

void ClipCanvas::resizeEvent(QResizeEvent* event) {
    if (event) QGraphicsView::resizeEvent(event);
    // Fitted into the window once; later the zoom buttons decide.
    if (m_fitted || m_photo.isNull() || viewport()->width() < 2) return;
    m_fitted = true;
    const double fit = std::min(double(viewport()->width() - 4) / m_photo.width(),
                                double(viewport()->height() - 4) / m_photo.height());
    m_zoom = fit * 100.0;
    applyZoom();
}

}  // namespace viewer::edit
