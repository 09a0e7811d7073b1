#pragma once

// Frames as masks laid over a photo, as plain functions.
//
//   QStringList names = edit::frameFileNames(folder);          // the .JPG / .BMP files
//   QImage mask = edit::preparedFrame(frame, photo.size(), {}); // stretched, maybe inverted
//   QImage out  = edit::framed(photo, mask);
//
// A frame picture covers the photo by the brightness of its red channel: 255 covers fully
// with the frame's own colour, 0 leaves the photo visible. A frame drawn black on white (its
// top left pixel pure black) is inverted first, so that it gives a white border.

#include <QImage>
#include <QStringList>

class QSize;

namespace viewer::edit {

// Names of the files in folder whose extension is .JPG or .BMP in any case, sorted by name;
// sub-folders are skipped. Empty when the folder is missing.
QStringList frameFileNames(const QString& folder);

struct FrameOptions {
    bool analysis = false;   // "分析处理": turn the frame, then always invert it
    bool rotate = true;      // whether the analysis turns the frame
    int degrees = 90;        // the turn, positive anticlockwise
};

// The frame turned (analysis with rotate), stretched to size with the FastLinear filter and
// inverted as the rules say; 32-bit.
QImage preparedFrame(const QImage& frame, QSize size, const FrameOptions& options);

// The photo with the prepared frame blended over it by the frame's red channel, flattened
// onto white (no alpha left). mask must have the photo's size.
QImage framed(const QImage& photo, const QImage& mask);

}  // namespace viewer::edit
