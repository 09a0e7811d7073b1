#pragma once

// Draws the photo list's rows in the icon styles. In the large icon style a cell is as wide as
// the icon size allows for a text area, the icon on top and the name below it in up to three
// lines (an ellipsis only beyond those); every cell of the grid has that width, and a cell is
// as tall as its name needs. In the other icon styles rows are drawn as the style draws them,
// each as wide as its own name. Every style shows the whole name as the row's tool tip.

#include <QStyledItemDelegate>

#include "photos/CaptionLayout.h"

namespace photos {

class IconItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 3;

    explicit IconItemDelegate(QObject* parent = nullptr);

    // Large icons (true): icon above a wrapped name; otherwise the style's own drawing.
    void setIconAbove(bool on) { m_iconAbove = on; }
    bool iconAbove() const { return m_iconAbove; }

    // The grid cell of the large icon style for an icon size and the list's font: room for
    // the icon and the most lines a name may take.
    static QSize cellSize(const QSize& iconSize, const QFont& font);
    // The name of `index` as it is laid out in a cell whose option is `option`.
    CaptionLines captionLines(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Where those lines are drawn inside option.rect.
    QRect textRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    bool m_iconAbove = false;
};

}  // namespace photos
