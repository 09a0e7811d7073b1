#include "viewer/edit/FrameMask.h"

#include <QColor>
#include <QDir>
#include <QSize>

#include <algorithm>

#include "platform/image/ImageProcessing.h"
#include "platform/image/Resample.h"

namespace viewer::edit {

QStringList frameFileNames(const QString& folder) {
    QStringList names;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return names;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System,
                                                   QDir::Name)) {
        const QString ext = info.suffix().toUpper();
        if (ext == QLatin1String("JPG") || ext == QLatin1String("BMP")) names << info.fileName();
    }
    return names;
}

QImage preparedFrame(const QImage& frame, QSize size, const FrameOptions& options) {
    if (frame.isNull() || size.isEmpty()) return {};
    QImage mask = frame;
    if (options.analysis && options.rotate && options.degrees % 360 != 0)
        mask = image::rotated(mask, options.degrees, Qt::white, false);
    mask = image::resampled(mask, size, image::ResampleFilter::FastLinear)
               .convertToFormat(QImage::Format_RGB32);
    const QRgb corner = mask.pixel(0, 0);
    const bool blackCorner = qRed(corner) == 0 && qGreen(corner) == 0 && qBlue(corner) == 0;
    if (options.analysis || blackCorner) mask.invertPixels();
    return mask;
}

QImage framed(const QImage& photo, const QImage& mask) {
    if (photo.isNull() || mask.size() != photo.size()) return {};
    const bool alpha = photo.hasAlphaChannel();
    QImage out = photo.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QImage m = mask.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* frameLine = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QRgb p = line[x];
            if (alpha) {   // the photo's own transparency shows the white background
                const int a = qAlpha(p);
                p = qRgb((qRed(p) * a + 255 * (255 - a) + 127) / 255,
                         (qGreen(p) * a + 255 * (255 - a) + 127) / 255,
                         (qBlue(p) * a + 255 * (255 - a) + 127) / 255);
            }
            const QRgb f = frameLine[x];
            const int cover = qRed(f);
            const int keep = 255 - cover;
            line[x] = qRgb((qRed(f) * cover + qRed(p) * keep + 127) / 255,
                           (qGreen(f) * cover + qGreen(p) * keep + 127) / 255,
                           (qBlue(f) * cover + qBlue(p) * keep + 127) / 255);
        }
    }
    return alpha ? out.convertToFormat(QImage::Format_RGB32) : out;
}

}  // namespace viewer::edit
