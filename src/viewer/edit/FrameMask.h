#pragma once

// Frames as masks laid over a photo, as plain functions.
//
//   QStringList names = edit::frameFileNames(folder);              // the .JPG / .BMP files
//   QImage out  = edit::framed(photo, frame, {});                   // the frame laid over
//   QImage mask = edit::preparedFrame(frame, photo.size(), {});     // the mask alone
//
// A frame picture is stretched over the whole photo with the FastLinear filter (a tent of
// radius 1 at every scale, that is bilinear interpolation) and covers it by the brightness of
// its red channel: 255 covers fully with the frame's own colour, 0 leaves the photo visible.
// A frame whose stretched top left pixel is pure black is inverted first, so that a frame
// drawn black on white gives a white border. The analysis turns the frame first and always
// inverts it.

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

// The frame turned, stretched to size and inverted as the rules say: the mask framed() lays
// over a photo of that size. 32-bit.
QImage preparedFrame(const QImage& frame, QSize size, const FrameOptions& options);

// The photo with the frame laid over it, flattened onto white (no alpha left). The frame is
// stretched and blended in one pass over the photo's rows, on all cores. Null when either
// image is null.
QImage framed(const QImage& photo, const QImage& frame, const FrameOptions& options);

}  // namespace viewer::edit
