#pragma once

// Draws one thumbnail cell: the image centred in its box, the caption below it on its
// caption colour in up to two lines (an ellipsis only beyond those), and a red frame three
// pixels wide around a selected cell. Every cell has room for two lines, so the cells form an
// even grid; the tool tip gives the whole caption and the information text.

#include <QColor>
#include <QSize>
#include <QStyledItemDelegate>

#include "photos/CaptionLayout.h"

namespace photos {

class ThumbnailDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The box a thumbnail image is fitted into.
    static constexpr QSize kImageBox{120, 90};
    static constexpr int kFrameWidth = 3;
    static constexpr int kCaptionLines = 2;

    explicit ThumbnailDelegate(QObject* parent = nullptr);

    static QColor captionBackground() { return {208, 239, 239}; }
    static QColor selectionColour() { return Qt::red; }

    // The caption of `index` as laid out below the image, and the area it is drawn in.
    static CaptionLines captionLines(const QStyleOptionViewItem& option, const QModelIndex& index);
    static QRect captionRect(const QStyleOptionViewItem& option);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace photos
