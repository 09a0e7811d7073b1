#pragma once

// Whole-image effects of the viewer's quick edits, as plain functions.
//
//   QImage g = image::greyed(photo);        // 24-bit colour only
//   QImage e = image::edgesIsef(photo);     // Shen-Castan edge map, 24-bit colour only
//   QImage m = image::mirrored(photo, true);
//
// "24-bit colour" is the engine's pixel-format kind (PixelFormat.h): other kinds come back
// unchanged, and the caller decides whether that still counts as an edit.

#include <QImage>

namespace image {

// Grey version of a 24-bit colour image (luma 0.299 R + 0.587 G + 0.114 B), kept in the
// same format; any other image is returned as it is.
QImage greyed(const QImage& source);

// Parameters of the ISEF (Shen-Castan) edge detector.
struct EdgeParams {
    double ratio = 0.99;      // fraction of gradient pixels below the high threshold
    double smoothing = 0.9;   // ISEF smoothing factor b, in (0, 1)
    int window = 7;           // size of the adaptive-gradient window (odd)
    int thinning = 0;         // extra thinning passes on the edge map
    bool hysteresis = true;   // follow edges down to the low threshold
};

// Edge map of a 24-bit colour image: black edges on white, in the source's format; any other
// image is returned as it is.
QImage edgesIsef(const QImage& source, const EdgeParams& params = {});

// Mirror image: left-right when `horizontal`, top-bottom otherwise.
QImage mirrored(const QImage& source, bool horizontal);

}  // namespace image
