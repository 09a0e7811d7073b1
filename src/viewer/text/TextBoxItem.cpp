/*
 * Implements one text box as a selectable, movable scene item, plus a hidden-when-idle child text
 * item that edits it in place. The box's top-left is the item's pos() and its size is m_size, so
 * everything is drawn in item coordinates from (0,0). setSceneRectOfBox is the single path that
 * changes both, and it keeps the editor's font, colour, width and alignment in step through
 * syncEditor. A press on a corner handle records the starting rect and scene point, each move
 * rebuilds the rect from them, and the release ends the resize; any other press goes to the base
 * class, which selects and moves. startEditing shows the editor, and finishEditing copies its text
 * back and emits editingFinished.
 */
#include "viewer/text/TextBoxItem.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <functional>

#include "viewer/text/TextPainting.h"

namespace viewer::text {

// The in-place editor: plain text in the box's font and colour, closing on focus loss or Esc.
class InlineEditor final : public QGraphicsTextItem {
public:
    // done is what ends an edit; TextBoxItem passes a call to its own finishEditing.
    InlineEditor(QGraphicsItem* parent, std::function<void()> done)
        : QGraphicsTextItem(parent), m_done(std::move(done)) {
        setTextInteractionFlags(Qt::TextEditorInteraction);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        // The base handling runs first so the editor has dropped the focus before the owner reads
        // its text and hides it.
        QGraphicsTextItem::focusOutEvent(event);
        if (m_done) m_done();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Esc is accepted and not passed on, so the editor never sees it; the edit ends through
        // the same callback as focus loss.
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            if (m_done) m_done();
            return;
        }
        QGraphicsTextItem::keyPressEvent(event);
    }

private:
    std::function<void()> m_done;
};

namespace {
constexpr double kHandlePixels = 8;  // on the screen, whatever the zoom
constexpr double kMinSide = 4;       // photo pixels
}  // namespace

TextBoxItem::TextBoxItem(const QRectF& rect, const TextStyle& style)
    : m_size(rect.size()), m_style(style) {
    setPos(rect.topLeft());
    setFlags(ItemIsSelectable | ItemIsMovable | ItemIsFocusable);
    setAcceptHoverEvents(true);
}

QRectF TextBoxItem::sceneRectOfBox() const { return QRectF(pos(), m_size); }

void TextBoxItem::setSceneRectOfBox(const QRectF& rect) {
    // boundingRect depends on m_size, so the scene must be told before the size changes or it
    // keeps stale paint and hit areas.
    prepareGeometryChange();
    setPos(rect.topLeft());
    m_size = rect.size();
    syncEditor();
}

void TextBoxItem::setText(const QString& text) {
    m_text = text;
    update();
}

void TextBoxItem::setStyle(const TextStyle& style) {
    m_style = style;
    syncEditor();
    update();
}

bool TextBoxItem::isEditing() const { return m_editor && m_editor->isVisible(); }

void TextBoxItem::startEditing() {
    // The editor is created on the first edit and then kept as a child item, hidden between edits;
    // being a child, it is deleted with the box.
    if (!m_editor) m_editor = new InlineEditor(this, [this] { finishEditing(); });
    m_editor->setPlainText(m_text);
    syncEditor();
    m_editor->show();
    m_editor->setFocus(Qt::MouseFocusReason);
    // The cursor is put at the end, so typing continues the existing text.
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    m_editor->setTextCursor(cursor);
    update();
}

void TextBoxItem::finishEditing() {
    // clearFocus below fires focusOutEvent, which calls back here while the editor is still
    // visible; m_closing makes that nested call return at once.
    if (!isEditing() || m_closing) return;
    m_closing = true;
    m_text = m_editor->toPlainText();
    m_editor->clearFocus();
    m_editor->hide();
    m_closing = false;
    update();
    emit editingFinished();
}

void TextBoxItem::syncEditor() {
    if (!m_editor) return;
    m_editor->setFont(m_style.font);
    m_editor->setDefaultTextColor(m_style.color);
    // A negative text width turns wrapping off, so the width is kept at least 1 and the editor
    // wraps at the box edge.
    m_editor->setTextWidth(std::max(m_size.width(), 1.0));
    QTextOption option = m_editor->document()->defaultTextOption();
    option.setAlignment(m_style.alignment & Qt::AlignHorizontal_Mask);
    m_editor->document()->setDefaultTextOption(option);
}

double TextBoxItem::handleSize() const {
    const QList<QGraphicsView*> views = scene() ? scene()->views() : QList<QGraphicsView*>{};
    // m11 is the horizontal scale of the first view. At zoom 2 the handle is 8 / 2 = 4 scene
    // units, still 8 screen pixels. A zero or negative scale falls back to 1.
    const double zoom = views.isEmpty() ? 1.0 : views.first()->transform().m11();
    return kHandlePixels / (zoom > 0 ? zoom : 1.0);
}

TextBoxItem::Handle TextBoxItem::handleAt(const QPointF& p) const {
    // Only selected boxes have handles, so pressing on an unselected box can never start a resize.
    if (!isSelected()) return NoHandle;
    const double h = handleSize();
    // The hit zone is a square of side 2h around each point, twice the drawn handle. Corners are
    // tested before the centre, so on a tiny box where they overlap, a corner wins.
    const auto near = [&](QPointF c) {
        return std::abs(p.x() - c.x()) <= h && std::abs(p.y() - c.y()) <= h;
    };
    const QRectF r(QPointF(0, 0), m_size);
    if (near(r.topLeft())) return TopLeft;
    if (near(r.topRight())) return TopRight;
    if (near(r.bottomLeft())) return BottomLeft;
    if (near(r.bottomRight())) return BottomRight;
    if (near(r.center())) return Middle;
    return NoHandle;
}

QRectF TextBoxItem::boundingRect() const {
    // Room for the handles and for a soft shadow around the box.
    const double extra = std::max(handleSize(), 12.0);
    return QRectF(QPointF(0, 0), m_size).adjusted(-extra, -extra, extra, extra);
}

void TextBoxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF r(QPointF(0, 0), m_size);
    // While the editor is open it draws the text itself, so the box draws only its background.
    paintTextBox(*painter, r, isEditing() ? QString() : m_text, m_style);

    // The box outline while it is edited or selected, drawn one screen pixel wide.
    if (isEditing() || isSelected()) {
        QPen pen(QColor(0, 120, 215), 0, Qt::DashLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
    }
    if (isSelected()) {
        const double h = handleSize() / 2;
        painter->setPen(QPen(Qt::black, 0));
        painter->setBrush(Qt::white);
        // Each handle is a square of side handleSize centred on its point.
        for (QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()})
            painter->drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
    }
}

void TextBoxItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    m_dragging = handleAt(event->pos());
    // Middle is treated like no handle: it falls through to the base class, which moves the whole
    // item.
    if (m_dragging != NoHandle && m_dragging != Middle) {
        m_pressRect = sceneRectOfBox();
        m_pressScene = event->scenePos();
        event->accept();
        return;
    }
    m_dragging = NoHandle;
    QGraphicsObject::mousePressEvent(event);  // selects, and moves on drag
}

void TextBoxItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (m_dragging == NoHandle) {
        QGraphicsObject::mouseMoveEvent(event);
        return;
    }
    // The offset is taken from the press point and applied to the rect saved at press time, so
    // successive moves do not accumulate error.
    const QPointF d = event->scenePos() - m_pressScene;
    QRectF r = m_pressRect;
    switch (m_dragging) {
        case TopLeft:
            r.setTopLeft(r.topLeft() + d);
            break;
        case TopRight:
            r.setTopRight(r.topRight() + d);
            break;
        case BottomLeft:
            r.setBottomLeft(r.bottomLeft() + d);
            break;
        case BottomRight:
            r.setBottomRight(r.bottomRight() + d);
            break;
        default:
            break;
    }
    // Normalizing lets a corner cross the opposite one. Pressing on (10,10 50×30) and dragging
    // top-left by (60,0) gives left 70 and right 60, which normalizes to x 60, width 10; a side
    // under 4 is then raised to 4.
    r = r.normalized();
    r.setWidth(std::max(r.width(), kMinSide));
    r.setHeight(std::max(r.height(), kMinSide));
    setSceneRectOfBox(r);
}

void TextBoxItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    // The release is swallowed, so the base class does not treat the end of a resize as the end of
    // a move.
    if (m_dragging != NoHandle) {
        m_dragging = NoHandle;
        event->accept();
        return;
    }
    QGraphicsObject::mouseReleaseEvent(event);
}

void TextBoxItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    event->accept();
    startEditing();
}

void TextBoxItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    // The cursor shows which drag a press at this point would start.
    switch (handleAt(event->pos())) {
        case TopLeft:
        case BottomRight:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case TopRight:
        case BottomLeft:
            setCursor(Qt::SizeBDiagCursor);
            break;
        case Middle:
            setCursor(Qt::SizeAllCursor);
            break;
        case NoHandle:
            setCursor(Qt::ArrowCursor);
            break;
    }
    QGraphicsObject::hoverMoveEvent(event);
}

}  // namespace viewer::text
