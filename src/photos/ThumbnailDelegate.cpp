/*
 * Paints the cells of a thumbnail view. The image is scaled down, never up, to fit a fixed box and
 * is centred in it. Below it the caption is wrapped onto a coloured band. Selected cells get a
 * frame. Size hint and caption area both take their height from captionHeight, which measures the
 * tallest possible caption, so every cell is the same size whatever its text. The tool tip joins
 * the caption with the item's tool-tip text.
 */
#include "photos/ThumbnailDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

#include "photos/ThumbnailModel.h"

namespace photos {

namespace {

// Applied on the left, top and right, so a cell is 120 + 12 = 132 px wide.
constexpr int kPadding = 6;   // between the frame and the image box

// Room for the tallest caption: two lines, Chinese and letters with descenders mixed.
int captionHeight(const QFont& font) {
    // Wrapped at the same width and line limit as real captions, the repeated text fills every
    // allowed line. The measured height is therefore the most any caption can need; 4 px are added
    // as margin.
    const QString tallest = QStringLiteral("相册Agjy").repeated(40);
    return wrapCaption(tallest, font, ThumbnailDelegate::kImageBox.width() - 4,
                       ThumbnailDelegate::kCaptionLines)
               .height() +
           4;
}

}  // namespace

ThumbnailDelegate::ThumbnailDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

CaptionLines ThumbnailDelegate::captionLines(const QStyleOptionViewItem& option,
                                             const QModelIndex& index) {
    // Uses the same width minus 4 as captionHeight, so the drawn lines fit the height that was
    // reserved.
    return wrapCaption(index.data(Qt::DisplayRole).toString(), option.font,
                       kImageBox.width() - 4, kCaptionLines);
}

QRect ThumbnailDelegate::captionRect(const QStyleOptionViewItem& option) {
    const QRect& cell = option.rect;
    // Starts 2 px below the image box and is 2 px shorter than captionHeight. The band therefore
    // ends 6 px above the cell's bottom, matching the padding at the top.
    return {cell.left() + kPadding, cell.top() + kPadding + kImageBox.height() + 2,
            kImageBox.width(), captionHeight(option.font) - 2};
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {kImageBox.width() + 2 * kPadding,
            kImageBox.height() + 2 * kPadding + captionHeight(option.font)};
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    const QRect cell = option.rect;
    const QRect box(cell.left() + kPadding, cell.top() + kPadding, kImageBox.width(),
                    kImageBox.height());

    const QPixmap image = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!image.isNull()) {
        // boundedTo keeps small images at their own size. Example: a 240×90 image is bounded to
        // 120×90 and scales to 120×45, then is drawn 22 px below the box's top.
        const QSize shown = image.size().scaled(box.size().boundedTo(image.size()),
                                                Qt::KeepAspectRatio);
        const QRect target(box.left() + (box.width() - shown.width()) / 2,
                           box.top() + (box.height() - shown.height()) / 2, shown.width(),
                           shown.height());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(target, image);
    } else {
        // Not made yet, or the file is no image: an empty box.
        painter->setPen(QColor(200, 200, 200));
        // The 1 px inset keeps the outline's right and bottom edges inside the box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
    }

    const QRect caption = captionRect(option);
    painter->fillRect(caption, captionBackground());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    // Lines are joined with newlines, and AlignCenter centres each one in the band.
    painter->drawText(caption, Qt::AlignCenter, captionLines(option, index).lines.join(u'\n'));

    if (option.state & QStyle::State_Selected) {
        QPen pen(selectionColour(), kFrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        const int half = kFrameWidth / 2;
        // The pen is centred on the path, so the inset of half (1 with integer division) plus 1
        // keeps the whole 3 px frame inside the cell.
        painter->drawRect(cell.adjusted(half + 1, half + 1, -half - 1, -half - 1));
    }
    painter->restore();
}

bool ThumbnailDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only tool-tip events are handled here; anything else goes to the base class.
    if (event && view && index.isValid() && event->type() == QEvent::ToolTip) {
        QString tip = index.data(Qt::DisplayRole).toString();
        const QString info = index.data(Qt::ToolTipRole).toString();
        if (!info.isEmpty()) tip += u'\n' + info;
        // Passing the cell's rectangle hides the tip once the mouse leaves that cell.
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace photos
