#pragma once

// Drawing text boxes: the same code paints them on the layer while the person edits and
// burns them into the photo's pixels.
//
//   viewer::text::paintTextBox(painter, rect, "文字", style);
//   QImage out = viewer::text::burnIn(photo, {{rect, "文字", style}});

#include <QList>
#include <QRectF>
#include <QString>

#include "viewer/text/TextStyle.h"

class QImage;
class QPainter;

namespace viewer::text {

struct PlacedText {
    QRectF rect;  // in photo pixels
    QString text;
    TextStyle style;
};

// Paints the box's background, border and text into rect of the painter's coordinates.
// Curved shapes lay the text out one character (grapheme) at a time along the curve, so
// Chinese and other scripts without separate glyph shapes work as well as Latin text.
// Soft shadow and transparency composite the whole box at once, so the text does not show
// its own background through it.
void paintTextBox(QPainter& painter, const QRectF& rect, const QString& text,
                  const TextStyle& style);

// The photo with the boxes drawn into it with antialiasing. Formats the painter cannot draw
// on directly come back as 32-bit RGB (ARGB when the photo has alpha).
QImage burnIn(const QImage& photo, const QList<PlacedText>& boxes);

}  // namespace viewer::text
