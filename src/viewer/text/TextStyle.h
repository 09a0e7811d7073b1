#pragma once

#include <QColor>
#include <QFont>

// The look of one text box on the text layer, and the defaults new boxes receive.
namespace viewer::text {

// Positions of the shape list, in its order.
enum class CurveShape { None = 0, Circle, Wave, Vertical, Reversed, Arc };

struct TextStyle {
    QColor color = Qt::black;
    QFont font;  // pixel size is the text height
    QColor background = Qt::white;
    Qt::BrushStyle backgroundStyle = Qt::NoBrush;
    int borderWidth = 1;  // drawn in the text colour around a filled background
    Qt::Alignment alignment = Qt::AlignHCenter;
    bool softShadow = false;
    int transparency = 255;  // 255 opaque, 0 invisible
    CurveShape curve = CurveShape::None;
    bool curveBackward = false;  // runs the curve the other way round
    int startAngle = 0;          // degrees the circle's start is turned clockwise
    int charRotation = -1;       // -1: each character follows the curve; else degrees
    bool singleFont = true;

    // Whether the box needs drawing through an off-screen layer (shadow or partial opacity).
    bool composited() const { return softShadow || transparency < 255; }
};

}  // namespace viewer::text
