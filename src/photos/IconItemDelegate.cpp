/*
 * Draws photo list items either in the style's own way or, with m_iconAbove set, as an icon
 * centred at the top of the cell with its name wrapped below it. cellSize, sizeHint, textRect and
 * paint all take the text width from textWidth and the margins from kMargin and kIconGap, so the
 * size a cell is given and the area it is painted in agree. helpEvent shows the whole name as a
 * tool tip whichever drawing is used.
 */
#include "photos/IconItemDelegate.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace photos {
namespace {

constexpr int kMargin = 4;   // around the icon and the text in a cell
constexpr int kIconGap = 4;  // between the icon and the first line

// The text area of a large icon cell: three icon widths, as the usual file managers give.
int textWidth(const QSize& iconSize) { return std::max(3 * iconSize.width(), 72); }

QString nameOf(const QModelIndex& index) { return index.data(Qt::DisplayRole).toString(); }

}  // namespace

IconItemDelegate::IconItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize IconItemDelegate::cellSize(const QSize& iconSize, const QFont& font) {
    // The tallest name: as many lines as allowed, Chinese and letters with descenders mixed.
    const QString tallest = QStringLiteral("相册Agjy").repeated(40);
    const int text = wrapCaption(tallest, font, textWidth(iconSize), kMaxLines).height();
    // For 48 by 48 icons the cell is 144 + 8 = 152 wide and 8 + 48 + 4 tall, plus three lines of
    // text.
    return {textWidth(iconSize) + 2 * kMargin, 2 * kMargin + iconSize.height() + kIconGap + text};
}

CaptionLines IconItemDelegate::captionLines(const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    return wrapCaption(nameOf(index), option.font, textWidth(option.decorationSize), kMaxLines);
}

QRect IconItemDelegate::textRect(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QRect& cell = option.rect;
    const int width = textWidth(option.decorationSize);
    // The text area is centred in the cell: a 152 pixel cell with a 144 pixel text width starts 4
    // pixels in.
    return {cell.left() + (cell.width() - width) / 2,
            cell.top() + kMargin + option.decorationSize.height() + kIconGap, width,
            std::max(captionLines(option, index).height(), option.fontMetrics.lineSpacing())};
}

QSize IconItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    if (!m_iconAbove) return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    // initStyleOption fills in decorationSize, font and fontMetrics for this index before anything
    // is measured from them.
    initStyleOption(&opt, index);
    // The height follows this name's own lines, so a one-line name gives a shorter cell than
    // cellSize.
    const int text = std::max(captionLines(opt, index).height(), opt.fontMetrics.lineSpacing());
    return {textWidth(opt.decorationSize) + 2 * kMargin,
            2 * kMargin + opt.decorationSize.height() + kIconGap + text};
}

void IconItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (!m_iconAbove) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->save();
    const QRect& cell = opt.rect;
    const bool selected = opt.state & QStyle::State_Selected;
    // The icon is centred horizontally and sits kMargin below the top of the cell, as textRect
    // assumes when placing the text below it.
    const QRect icon(cell.left() + (cell.width() - opt.decorationSize.width()) / 2,
                     cell.top() + kMargin, opt.decorationSize.width(),
                     opt.decorationSize.height());
    opt.icon.paint(painter, icon, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);

    const CaptionLines caption = captionLines(opt, index);
    const QRect text = textRect(opt, index);
    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // The highlight is widened by 2 pixels on each side, so the selection colour does not touch
    // the glyphs.
    if (selected) painter->fillRect(text.adjusted(-2, 0, 2, 0), opt.palette.brush(group, QPalette::Highlight));
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    int top = text.top();
    for (int i = 0; i < caption.lines.size(); ++i) {
        // value(i) answers 0 for a missing height, so a line without a height takes no room.
        const int height = caption.heights.value(i);
        painter->drawText(QRect(text.left(), top, text.width(), height),
                          Qt::AlignHCenter | Qt::AlignVCenter, caption.lines[i]);
        top += height;
    }
    if (opt.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(opt.palette.color(group, QPalette::Text), 1, Qt::DotLine));
        // The focus frame follows the text area, one pixel inside the highlight on the right and
        // bottom.
        painter->drawRect(text.adjusted(-2, 0, 1, -1));
    }
    painter->restore();
}

bool IconItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event && view && index.isValid() && event->type() == QEvent::ToolTip) {
        // Passing option.rect hides the tip once the pointer leaves this cell.
        QToolTip::showText(event->globalPos(), nameOf(index), view->viewport(), option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace photos
