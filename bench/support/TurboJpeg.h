#pragma once

// libjpeg-turbo on its own, as the yardstick the program's decoding is measured against.
//
//   const QByteArray jpeg = bench::encodeJpeg(photo, 90);
//   const QSize shown = bench::turboDecodeFile(path, 2);   // at 2/8

#include <QByteArray>
#include <QSize>

class QImage;
class QString;

namespace bench {

enum class Chroma { Half, Quarter };  // 4:2:2 or 4:2:0 subsampling

// `image` (Format_RGB32) as a baseline JPEG.
QByteArray encodeJpeg(const QImage& image, int quality, Chroma chroma = Chroma::Half);

// Reads the file and decodes it at eighths/8 into an RGBX buffer; answers the decoded size.
QSize turboDecodeFile(const QString& path, int eighths);

}  // namespace bench
