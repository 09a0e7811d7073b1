/*
 * Breaks a caption into width-limited lines with QTextLayout, recording each line's height. Once
 * the line limit is near, the rest of the text goes onto the final line, shortened by
 * QFontMetrics::elidedText when it does not fit.
 */
#include "photos/CaptionLayout.h"

#include <QFontMetrics>
#include <QtMath>
#include <QTextLayout>
#include <QTextOption>

namespace photos {

int CaptionLines::height() const {
    int sum = 0;
    for (const int h : heights) sum += h;
    return sum;
}

CaptionLines wrapCaption(const QString& text, const QFont& font, int width, int maxLines) {
    CaptionLines result;
    // Empty text, a width of zero or less, or no allowed lines gives no lines, zero height and
    // elided false.
    if (text.isEmpty() || width <= 0 || maxLines <= 0) return result;

    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int start = 0;
    while (start < text.size()) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        result.heights << qCeil(line.height());
        // With maxLines 3 this is true on the third line: it takes everything from start on
        // instead of the layout's own break.
        if (result.lines.size() == maxLines - 1) {
            // The last line allowed: the rest of the text, shortened when it does not fit.
            const QString rest = text.mid(start);
            // The height of this last line was already recorded from the layout line above, even
            // though its text is the elided rest.
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            result.elided = shown != rest;
            result.lines << shown;
            break;
        }
        // A line of zero length would leave start unchanged forever, so at least one character is
        // taken each time.
        const int length = line.textLength() > 0 ? line.textLength() : 1;
        // Trimming drops the blank the break fell on, so " b" after "a" is drawn as "b".
        result.lines << text.mid(start, length).trimmed();
        start += length;
    }
    layout.endLayout();
    return result;
}

}  // namespace photos
