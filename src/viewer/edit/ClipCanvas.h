#pragma once

// The crop dialog's drawing area: the photo at a zoom, a selection drawn with the mouse
// (free-form, ellipse or rectangle), and the pieces lifted out of it, which can be moved.
// Scene coordinates are the photo's pixel coordinates.

#include <QGraphicsView>
#include <QImage>
#include <QPainterPath>

class QGraphicsPathItem;
class QGraphicsPixmapItem;

namespace viewer::edit {

class ClipCanvas final : public QGraphicsView {
public:
    enum class Mode { None, FreeForm, Ellipse, Rectangle, SelectObjects };

    explicit ClipCanvas(QWidget* parent = nullptr);

    void setPhoto(const QImage& photo);
    const QImage& photo() const { return m_photo; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    // The selection drawn last, in photo pixels; empty when there is none.
    QPainterPath selection() const { return m_shape; }
    // Copies the selected region into a new movable piece (transparent outside the shape),
    // removes the selection and turns to selecting objects; false when nothing is selected.
    bool cut();
    // The last piece lifted (null before the first cut).
    QImage piece() const { return m_piece; }
    // The last piece at the size it is shown now (resized with its handles); null before.
    QImage result() const;
    // Where the last piece lies now, in photo pixels; empty before the first cut.
    QRectF pieceBox() const;

    double zoom() const { return m_zoom; }
    // Changes the zoom by delta percent; zooms below 10 % are refused.
    void zoomBy(double delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool drawing() const;
    void updateShape(const QPointF& to);
    void applyZoom();

    QImage m_photo;
    QGraphicsPixmapItem* m_photoItem = nullptr;
    QGraphicsPathItem* m_outline = nullptr;
    QGraphicsPixmapItem* m_pieceItem = nullptr;
    QImage m_piece;
    QPainterPath m_shape;
    QPointF m_anchor;
    bool m_dragging = false;
    bool m_fitted = false;
    Mode m_mode = Mode::None;
    double m_zoom = 100.0;
};

}  // namespace viewer::edit
