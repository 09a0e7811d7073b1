#pragma once

#include <QGraphicsObject>

#include "viewer/text/TextStyle.h"

class QGraphicsTextItem;

namespace viewer::text {

class InlineEditor;

// One text box floating above the photo. Selected, it shows four corner handles that resize
// it and a middle handle that moves it (the whole box moves it too); a double click opens
// the in-place editor, which closes when it loses the focus or on Esc.
class TextBoxItem final : public QGraphicsObject {
    Q_OBJECT
public:
    // rect in scene (photo pixel) coordinates.
    TextBoxItem(const QRectF& rect, const TextStyle& style);

    QRectF sceneRectOfBox() const;
    void setSceneRectOfBox(const QRectF& rect);
    QString text() const { return m_text; }
    void setText(const QString& text);
    const TextStyle& style() const { return m_style; }
    void setStyle(const TextStyle& style);

    void startEditing();
    void finishEditing();
    bool isEditing() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void editingFinished();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    enum Handle { NoHandle, TopLeft, TopRight, BottomLeft, BottomRight, Middle };
    double handleSize() const;
    Handle handleAt(const QPointF& itemPos) const;
    void syncEditor();

    QSizeF m_size;
    QString m_text;
    TextStyle m_style;
    InlineEditor* m_editor = nullptr;
    bool m_closing = false;
    Handle m_dragging = NoHandle;
    QRectF m_pressRect;
    QPointF m_pressScene;
};

}  // namespace viewer::text
