#pragma once

// Photo names under icons and thumbnails: broken into lines that fit the cell's width, as file
// managers show them, so that a name is read whole rather than cut after a few letters.

#include <QStringList>

class QFont;

namespace photos {

struct CaptionLines {
    QStringList lines;
    QList<int> heights;   // of each line, with the fallback fonts its characters take
    bool elided = false;  // the last line ends in "…" because the name needs more lines
    int height() const;   // of all lines
};

// `text` drawn in `font` in lines no wider than `width` pixels, broken after a blank where it
// can and anywhere in a word (a file name) where it must, blanks at the breaks left out; at
// most `maxLines` lines, the last one shortened with an ellipsis when the text goes on. An
// empty text gives no line.
CaptionLines wrapCaption(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace photos
