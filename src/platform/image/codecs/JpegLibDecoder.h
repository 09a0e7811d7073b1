#pragma once

// JPEG through libjpeg's own API, for the files TurboJPEG's header call refuses because it
// cannot name their chroma subsampling (asymmetric sampling factors, a subsampled luma,
// RGB-coded files with one subsampled channel). libjpeg decodes every layout it can read.

#include <QByteArray>

#include "platform/image/codecs/Decoded.h"

namespace image::detail {

// Decodes as decodeJpeg does (same DCT scaling, same `fast` meaning, same handling of
// warnings and of files cut short). fullSize stays invalid when the header cannot be read.
Decoded decodeJpegWithLibjpeg(const QByteArray& data, const QSize& maxSize, bool fast);

}  // namespace image::detail
