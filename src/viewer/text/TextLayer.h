#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QList>

#include "viewer/text/TextStyle.h"

class QGraphicsPixmapItem;

namespace viewer::text {

class TextBoxItem;
struct PlacedText;

// The layer of text boxes over the photo: the photo at the bottom of a scene whose units are
// the photo's pixels, the boxes above it. In placing mode a drag on the photo makes a box
// with the default style and opens its editor; in selecting mode boxes are selected, moved
// and resized.
class TextLayer final : public QGraphicsView {
    Q_OBJECT
public:
    enum class Mode { Placing, Selecting };

    explicit TextLayer(QWidget* parent = nullptr);
    ~TextLayer() override;

    void setPhoto(const QImage& photo);
    const QImage& photo() const { return m_photo; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    // Zoom in percent; values not above 0 are refused.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);

    TextStyle& defaults() { return m_defaults; }

    // A box with the default style; its editor opens when edit is true.
    TextBoxItem* addBox(const QRectF& rect, const QString& text = {}, bool edit = false);
    QList<TextBoxItem*> boxes() const;
    // Selected boxes in the order they were selected.
    QList<TextBoxItem*> selectedBoxes() const;
    TextBoxItem* editingBox() const;
    void finishEditing();
    // Removes the selected boxes one by one until none is selected.
    void deleteSelected();
    void clearBoxes();

    // Every box as it would be burnt into the photo.
    QList<PlacedText> placedTexts() const;

signals:
    void selectionChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onSceneSelectionChanged();

    QGraphicsScene* m_scene;
    QGraphicsPixmapItem* m_photoItem;
    QImage m_photo;
    Mode m_mode = Mode::Placing;
    int m_zoom = 100;
    TextStyle m_defaults;
    QList<TextBoxItem*> m_selectionOrder;
    bool m_placing = false;
    QPointF m_placeStart;
    QGraphicsRectItem* m_rubber = nullptr;
};

}  // namespace viewer::text
