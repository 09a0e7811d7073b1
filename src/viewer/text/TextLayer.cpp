/*
 * Shows a photo in a QGraphicsScene whose units are the photo's pixels, with text boxes as scene
 * items above it, and turns left-button drags into new boxes while in placing mode. The scene owns
 * the photo item and every box. The order in which boxes were selected is kept apart in
 * m_selectionOrder, rebuilt from the scene's selectionChanged and passed on as this view's own
 * selectionChanged. A placing gesture runs press, move, release: press records the start and adds
 * a dashed rubber rectangle, move resizes it, and release removes it and adds a selected box in
 * editing with the default style.
 */
#include "viewer/text/TextLayer.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>

#include "viewer/text/TextBoxItem.h"
#include "viewer/text/TextPainting.h"

namespace viewer::text {
namespace {
// Measured on the screen; mouseReleaseEvent divides it by the zoom to get scene units, so the
// threshold feels the same at every zoom.
constexpr double kMinDragPixels = 6;    // a shorter drag is a click
// In scene units, that is photo pixels, placed with its top-left corner at the press point.
const QSizeF kClickBoxSize(240, 60);    // the box a click (without drag) makes
// Also the size setPhoto falls back to for a null image.
const QSize kEmptyLayerSize(640, 480);  // the scene when no photo could be read
}  // namespace

// The photo item is made without a parent; the scene owns it once it is added below.
TextLayer::TextLayer(QWidget* parent)
    : QGraphicsView(parent),
      m_scene(new QGraphicsScene(this)),
      m_photoItem(new QGraphicsPixmapItem) {
    setObjectName(QStringLiteral("ImageEnVect1"));
    setScene(m_scene);
    setBackgroundBrush(Qt::white);
    setAlignment(Qt::AlignCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // Boxes are added at the default z of 0, so the photo at -1 always stays beneath them.
    m_photoItem->setZValue(-1);
    m_photoItem->setTransformationMode(Qt::SmoothTransformation);
    m_scene->addItem(m_photoItem);
    // An explicit scene rect keeps the scrollable area at the photo's size instead of letting it
    // grow with items placed past the edge.
    m_scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(kEmptyLayerSize)));
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TextLayer::onSceneSelectionChanged);
}

TextLayer::~TextLayer() {
    // The scene announces its items' removal while it goes; nobody here listens any more.
    disconnect(m_scene, nullptr, this, nullptr);
    // Deleting the scene here, rather than leaving it to its QObject parent, removes the photo
    // item and every box while this view's members still exist; a deleted child also leaves its
    // parent's child list, so it is not deleted twice.
    delete m_scene;
}

// A null photo gives an empty pixmap and the 640×480 fallback scene, so the view still has an area
// to place boxes on.
void TextLayer::setPhoto(const QImage& photo) {
    m_photo = photo;
    m_photoItem->setPixmap(QPixmap::fromImage(photo));
    m_scene->setSceneRect(
        QRectF(QPointF(0, 0), photo.isNull() ? QSizeF(kEmptyLayerSize) : QSizeF(photo.size())));
}

void TextLayer::setMode(Mode mode) {
    m_mode = mode;
    // In placing mode the view's own drag is off, so the mouse handlers below own the whole drag.
    setDragMode(mode == Mode::Selecting ? QGraphicsView::RubberBandDrag : QGraphicsView::NoDrag);
    viewport()->setCursor(mode == Mode::Placing ? Qt::CrossCursor : Qt::ArrowCursor);
}

void TextLayer::setZoom(int percent) {
    // Refusing zero and negatives keeps m_zoom positive, which mouseReleaseEvent divides by.
    if (percent <= 0) return;
    m_zoom = percent;
    // 150 percent gives a scale of 1.5 on both axes; scene coordinates stay in photo pixels.
    setTransform(QTransform::fromScale(percent / 100.0, percent / 100.0));
}

TextBoxItem* TextLayer::addBox(const QRectF& rect, const QString& text, bool edit) {
    auto* box = new TextBoxItem(rect, m_defaults);
    box->setText(text);
    m_scene->addItem(box);
    if (edit) {
        // The view takes the keyboard focus before the editor starts, since a QGraphicsView passes
        // key events on to its scene only while it has focus.
        setFocus();
        box->startEditing();
    }
    return box;
}

QList<TextBoxItem*> TextLayer::boxes() const {
    QList<TextBoxItem*> out;
    // Ascending order lists the bottom-most item first; the photo item and any rubber rectangle
    // are skipped by the cast, so the result holds only boxes, bottom first.
    const auto items = m_scene->items(Qt::AscendingOrder);
    for (QGraphicsItem* item : items)
        if (auto* box = dynamic_cast<TextBoxItem*>(item)) out << box;
    return out;
}

QList<TextBoxItem*> TextLayer::selectedBoxes() const { return m_selectionOrder; }

// Returns the lowest box in stacking order whose isEditing is true, or nullptr when none is being
// edited.
TextBoxItem* TextLayer::editingBox() const {
    const auto all = boxes();
    const auto it =
        std::find_if(all.begin(), all.end(), [](TextBoxItem* b) { return b->isEditing(); });
    return it == all.end() ? nullptr : *it;
}

void TextLayer::finishEditing() {
    if (TextBoxItem* box = editingBox()) box->finishEditing();
}

void TextLayer::deleteSelected() {
    // removeItem fires the scene's selectionChanged, whose handler already drops the box from the
    // list; removeAll also covers the case where it did not, so the loop always ends.
    while (!m_selectionOrder.isEmpty()) {
        TextBoxItem* box = m_selectionOrder.first();
        m_scene->removeItem(box);  // updates the selection through selectionChanged
        m_selectionOrder.removeAll(box);
        // deleteLater keeps the object alive until the event loop runs, so pointers still held by
        // code on the current call stack stay valid.
        box->deleteLater();
    }
    emit selectionChanged();
}

void TextLayer::clearBoxes() {
    const auto all = boxes();
    // While the loop runs, the selection handler may put still-selected boxes back into the list;
    // once every box has left the scene none can be selected, so the list ends empty.
    m_selectionOrder.clear();
    for (TextBoxItem* box : all) {
        m_scene->removeItem(box);
        box->deleteLater();
    }
    emit selectionChanged();
}

QList<PlacedText> TextLayer::placedTexts() const {
    QList<PlacedText> out;
    const auto all = boxes();
    // Bottom-first order from boxes(), so a box painted later in burnIn covers the ones beneath
    // it, as on screen.
    for (const TextBoxItem* box : all)
        out.append({box->sceneRectOfBox(), box->text(), box->style()});
    return out;
}

// Keeps the old order for boxes that stay selected and appends newly selected boxes at the end.
// Select A, then B: [A, B]; deselect A: [B]; select C: [B, C].
void TextLayer::onSceneSelectionChanged() {
    const auto selected = m_scene->selectedItems();
    m_selectionOrder.erase(std::remove_if(m_selectionOrder.begin(), m_selectionOrder.end(),
                                          [&](TextBoxItem* b) { return !selected.contains(b); }),
                           m_selectionOrder.end());
    for (QGraphicsItem* item : selected)
        if (auto* box = dynamic_cast<TextBoxItem*>(item); box && !m_selectionOrder.contains(box))
            m_selectionOrder << box;
    emit selectionChanged();
}

void TextLayer::mousePressEvent(QMouseEvent* event) {
    if (m_mode != Mode::Placing || event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // Closes any open editor first, so that only the box made on release is in editing.
    finishEditing();
    m_placing = true;
    m_placeStart = mapToScene(event->position().toPoint());
    // A pen width of 0 is a cosmetic one-pixel line at every zoom.
    m_rubber = m_scene->addRect(QRectF(m_placeStart, m_placeStart),
                                QPen(QColor(0, 120, 215), 0, Qt::DashLine));
    event->accept();
}

void TextLayer::mouseMoveEvent(QMouseEvent* event) {
    if (!m_placing) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    // normalized() turns a drag up or to the left into a rectangle with positive width and height.
    m_rubber->setRect(QRectF(m_placeStart, mapToScene(event->position().toPoint())).normalized());
}

void TextLayer::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_placing) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    m_placing = false;
    delete m_rubber;
    m_rubber = nullptr;
    QRectF rect = QRectF(m_placeStart, mapToScene(event->position().toPoint())).normalized();
    // At zoom 100 a box needs 6 scene units on each side; at 200 it needs 3 and at 50 it needs 12,
    // that is 6 screen pixels in every case.
    const double minScene = kMinDragPixels * 100.0 / m_zoom;
    // Either side too short counts as a click, and the fixed 240×60 box is used in place of the
    // thin drag.
    if (rect.width() < minScene || rect.height() < minScene)
        rect = QRectF(m_placeStart, kClickBoxSize);
    // The new box is the selected one, so that the settings changed next restyle it.
    m_scene->clearSelection();
    TextBoxItem* box = addBox(rect, QString(), false);
    box->setSelected(true);
    setFocus();
    box->startEditing();
    event->accept();
}

}  // namespace viewer::text
