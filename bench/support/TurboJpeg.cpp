/*
 * Wraps libjpeg-turbo's compress and decompress calls as a yardstick for benchmarks. encodeJpeg
 * turns a 32-bit QImage into baseline JPEG bytes. turboDecodeFile reads a whole file, decodes it
 * at a DCT scale of eighths/8 into a buffer that is thrown away, and returns the scaled size.
 */
#include "support/TurboJpeg.h"

#include <turbojpeg.h>

#include <vector>

#include <QFile>
#include <QImage>
#include <QString>

namespace bench {

QByteArray encodeJpeg(const QImage& image, int quality, Chroma chroma) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // TJPF_BGRX reads each 32-bit pixel as bytes B, G, R and one ignored byte, which is how
    // Format_RGB32 lies in memory on little-endian machines; the stride is passed as bytesPerLine.
    tjCompress2(tj, image.constBits(), image.width(), static_cast<int>(image.bytesPerLine()),
                image.height(), TJPF_BGRX, &out, &size,
                chroma == Chroma::Half ? TJSAMP_422 : TJSAMP_420, quality, 0);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

QSize turboDecodeFile(const QString& path, int eighths) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray data = file.readAll();
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, ss = 0, cs = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    tjDecompressHeader3(tj, bytes, static_cast<unsigned long>(data.size()), &w, &h, &ss, &cs);
    // The scaled size rounds up; for example, a width of 6001 at eighths 1 gives (6001 + 7) / 8 =
    // 751.
    const int sw = (w * eighths + 7) / 8, sh = (h * eighths + 7) / 8;
    std::vector<unsigned char> out(size_t(sw) * size_t(sh) * 4);
    tjDecompress2(tj, bytes, static_cast<unsigned long>(data.size()), out.data(), sw, sw * 4, sh,
                  TJPF_BGRX, 0);
    tjDestroy(tj);
    return {sw, sh};
}

}  // namespace bench
