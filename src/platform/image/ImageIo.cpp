/*
 * Loads images from a path or from bytes, and saves them, choosing a decoder or encoder for each
 * file format. Loading reads the whole file and refuses anything over 1 GiB. It then takes the
 * format from the first 256 bytes, or from the name's extension when those bytes say nothing. The
 * decode goes to the JPEG, JPEG 2000, Magick or Qt reader, and the result is shrunk to the
 * requested maximum size. The document then gets the original size, the file's pixel format, a
 * resolution and, if asked, camera data. Saving flattens alpha where the format drops it, encodes
 * into memory, checks the bytes against the requested format, and only then writes the file.
 */
#include "platform/image/ImageIo.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

#include "platform/image/Codecs.h"
#include "platform/image/codecs/Decoded.h"
#include "platform/image/codecs/ExifReader.h"
#include "platform/image/codecs/GifEncoder.h"
#include "platform/image/codecs/HeaderProbe.h"
#include "platform/image/codecs/Jpeg2000Codec.h"
#include "platform/image/codecs/JpegCodec.h"
#include "platform/image/codecs/MagickCodec.h"

namespace image {

namespace {

using detail::Decoded;

// Files larger than this are refused rather than read into memory whole.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Qt image-plugin name for each format Qt reads and writes here. A null result makes encode refuse
// the format unless an earlier case took it.
const char* qtFormatName(FileFormat format) {
    switch (format) {
    case FileFormat::Png: return "png";
    case FileFormat::Bmp: return "bmp";
    case FileFormat::Gif: return "gif";
    case FileFormat::Tiff: return "tiff";
    case FileFormat::Ico: return "ico";
    case FileFormat::Cur: return "cur";
    case FileFormat::Pbm: return "pbm";
    case FileFormat::Pgm: return "pgm";
    case FileFormat::Ppm: return "ppm";
    case FileFormat::Wbmp: return "wbmp";
    default: return nullptr;
    }
}

// A non-null name sends decode to the Magick codec instead of Qt.
const char* magickName(FileFormat format) {
    switch (format) {
    case FileFormat::Pcx: return "PCX";
    case FileFormat::Tga: return "TGA";
    case FileFormat::Wmf: return "WMF";
    case FileFormat::Fax: return "FAX";
    default: return nullptr;
    }
}

// Decodes at full size; decode scales afterwards. An icon or cursor may hold several images:
// iconChoice picks the entry and its pixel format. A GIF's pixel format comes from its own header.
Decoded decodeWithQt(const QByteArray& data, FileFormat format) {
    Decoded result;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format));
    // The file's orientation is not applied here; the bitmap stays as stored.
    reader.setAutoTransform(false);
    reader.setAllocationLimit(1024);   // MB: large scans are photos too
    if (format == FileFormat::Ico || format == FileFormat::Cur) {
        const detail::IconChoice icon = detail::iconChoice(data);
        if (icon.index > 0)
            reader.jumpToImage(icon.index);
        result.format = icon.format;
    } else if (format == FileFormat::Gif) {
        result.format = detail::gifPixelFormat(data);
    }
    // Truncated BMP data, or a GIF whose first image is cut short, is refused before reading, with
    // an error naming the format.
    if ((format == FileFormat::Bmp && !detail::bmpComplete(data))
        || (format == FileFormat::Gif && !detail::gifFirstImageComplete(data))) {
        result.error = QStringLiteral("%1 文件不完整（数据被截断）").arg(formatName(format));
        return result;
    }
    // The header's declared format is read before read(). It names the pixel format unless the
    // icon or GIF branch already set one, and the decoded image's format is used when Qt declares
    // none.
    const QImage::Format declared = reader.imageFormat();
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = QStringLiteral("%1 解码失败（%2）").arg(formatName(format), reader.errorString());
        return result;
    }
    if (result.format.kind == PixelKind::None)
        result.format = detail::pixelFormatOfQtFormat(declared == QImage::Format_Invalid ? image.format() : declared);
    result.fullSize = image.size();
    result.image = image;
    return result;
}

// PCX and TGA pixel formats are read from their headers, and FAX is always one bit. Anything else
// that reaches here (WMF) counts as 24-bit colour.
PixelFormat magickPixelFormat(FileFormat format, const QByteArray& data) {
    switch (format) {
    case FileFormat::Pcx: return detail::pcxPixelFormat(data);
    case FileFormat::Tga: return detail::tgaPixelFormat(data);
    case FileFormat::Fax: return pixelFormatFor(PixelKind::OneBit);
    default: return pixelFormatFor(PixelKind::Rgb24);   // metafiles are drawn in colour
    }
}

// The JPEG and JPEG 2000 decoders take maxSize themselves and return at once. Every other reader
// decodes at full size, and the image is then scaled to fittedSize(fullSize, maxSize), while
// fullSize keeps the file's own size.
Decoded decode(FileFormat format, const QByteArray& data, const QSize& maxSize, bool fast) {
    Decoded result;
    switch (format) {
    case FileFormat::Jpeg:
        return detail::decodeJpeg(data, maxSize, fast);
    case FileFormat::Jp2:
    case FileFormat::J2k:
        return detail::decodeJpeg2000(data, format == FileFormat::J2k, maxSize);
    case FileFormat::Emf:
        result.error = QStringLiteral("本系统没有 EMF 增强型图元文件的解码器");
        return result;
    case FileFormat::Unknown:
        result.error = QStringLiteral("无法识别的图像格式");
        return result;
    default:
        break;
    }
    if (const char* magick = magickName(format)) {
        result = detail::decodeWithMagick(data, magick);
        if (result.error.isEmpty())
            result.format = magickPixelFormat(format, data);
    } else {
        result = decodeWithQt(data, format);
    }
    if (result.error.isEmpty())
        result.image = detail::scaledTo(result.image, detail::fittedSize(result.fullSize, maxSize));
    return result;
}

// The density a JPEG's JFIF header names, in dots per metre; an empty size when it names none
// (units 0 give only the pixels' aspect).
QSize jfifDotsPerMetre(const QByteArray& data) {
    // Walks the segments after the FF D8 start marker. Each one is FF, a marker byte, then a
    // big-endian length that counts itself, so the next segment starts 2 + length bytes on. The
    // APP0 JFIF segment holds units at +11 and x and y densities at +12 and +14. For example,
    // units 1 (per inch) with 300 gives 300 / 0.0254 = 11811; units 2 (per cm) with 118 gives
    // 11800.
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return {};
    qsizetype at = 2;
    while (at + 4 <= n && p[at] == 0xFF) {
        const uchar marker = p[at + 1];
        if (marker == 0xDA || marker == 0xD9) break;   // the image data: no more headers
        const int length = (p[at + 2] << 8) | p[at + 3];
        if (length < 2 || at + 2 + length > n) break;
        // The five-byte compare includes the NUL after "JFIF". A length of at least 16 guarantees
        // both density fields lie inside the segment.
        if (marker == 0xE0 && length >= 16 && std::memcmp(p + at + 4, "JFIF", 5) == 0) {
            const int units = p[at + 11];
            const int x = (p[at + 12] << 8) | p[at + 13];
            const int y = (p[at + 14] << 8) | p[at + 15];
            if (x <= 0 || y <= 0) return {};
            if (units == 1) return {qRound(x / 0.0254), qRound(y / 0.0254)};
            if (units == 2) return {x * 100, y * 100};
            return {};
        }
        at += 2 + length;
    }
    return {};
}

// Gives the image the resolution its file names, else 96 dpi. The JPEG decoders set none, and
// the other decoders leave the toolkit's default (the screen's) when the file has none.
void setFileResolution(QImage& image, FileFormat format, const QByteArray& data) {
    // 96 / 0.0254 = 3779.5, so 3780 dots per metre is 96 dpi.
    constexpr int k96Dpi = 3780;
    QSize dpm;
    if (format == FileFormat::Jpeg) {
        dpm = jfifDotsPerMetre(data);
    } else {
        // A fresh image carries the toolkit's default resolution. If the decoded one differs, the
        // file named its own, so it is kept; otherwise dpm stays empty and 96 dpi is set.
        const QImage unset(1, 1, QImage::Format_RGB32);
        if (image.dotsPerMeterX() != unset.dotsPerMeterX() || image.dotsPerMeterY() != unset.dotsPerMeterY())
            return;
    }
    image.setDotsPerMeterX(dpm.isEmpty() ? k96Dpi : dpm.width());
    image.setDotsPerMeterY(dpm.isEmpty() ? k96Dpi : dpm.height());
}

LoadResult loadData(const QByteArray& data, const QString& nameHint, const LoadOptions& options) {
    const bool fast = options.fast;
    installCodecs();
    LoadResult result;
    if (data.isEmpty()) {
        result.error = QStringLiteral("图像文件是空的");
        return result;
    }
    // Content wins over the name. The name is used only when the first 256 bytes match no known
    // signature.
    const FileFormat byContent = formatFromContent(data.left(256));
    const FileFormat byName = formatFromExtension(QFileInfo(nameHint).fileName());
    FileFormat format = byContent != FileFormat::Unknown ? byContent : byName;
    Decoded decoded = decode(format, data, options.maxSize, fast);
    // Signatures of some formats (PCX, icons) are weak: a file that fails as what its first
    // bytes suggest is given one more chance as what its name says.
    if (!decoded.error.isEmpty() && byContent != FileFormat::Unknown && byName != FileFormat::Unknown
        && byName != byContent) {
        Decoded second = decode(byName, data, options.maxSize, fast);
        if (second.error.isEmpty()) {
            decoded = second;
            format = byName;
        }
    }
    // A decode that reports no error but gives a null image still counts as a failure.
    if (!decoded.error.isEmpty() || decoded.image.isNull()) {
        result.error = decoded.error.isEmpty() ? QStringLiteral("图像解码失败") : decoded.error;
        return result;
    }
    result.document.fileFormat = format;
    result.document.image = decoded.image;
    setFileResolution(result.document.image, format, data);
    result.document.originalSize = decoded.fullSize;
    result.document.pixelFormat = decoded.format;
    if (options.readMetadata)
        result.document.camera = detail::readCameraData(data);
    return result;
}

// error must not be null. An empty readable file returns empty bytes with no error, and loadData
// then reports it as empty.
QByteArray readWholeFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开图像文件“%1”（%2）").arg(path, file.errorString());
        return {};
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxFileBytes) {
        *error = QStringLiteral("图像文件“%1”过大").arg(path);
        return {};
    }
    QByteArray data = file.readAll();
    if (data.isEmpty() && file.error() != QFile::NoError)
        *error = QStringLiteral("无法读取图像文件“%1”（%2）").arg(path, file.errorString());
    return data;
}

// path is stored only on success. Failures get the file name put in front of the decoder's
// message.
LoadResult loadFile(const QString& path, const LoadOptions& options) {
    QString error;
    const QByteArray data = readWholeFile(path, &error);
    if (!error.isEmpty())
        return {{}, error};
    LoadResult result = loadData(data, path, options);
    if (result.ok())
        result.document.path = path;
    else
        result.error = QStringLiteral("“%1”：%2").arg(QFileInfo(path).fileName(), result.error);
    return result;
}

// Formats without an alpha channel get transparent parts on white, as they are shown.
QImage flattened(const QImage& image) {
    // Paints the image over white RGB32, so half-transparent pixels blend with white instead of
    // losing their alpha.
    if (!image.hasAlphaChannel())
        return image;
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    painter.end();
    return out;
}

// The formats listed here are given the source with its alpha. Every other format is flattened
// first.
bool keepsAlpha(FileFormat format) {
    switch (format) {
    case FileFormat::Png:
    case FileFormat::Tiff:
    case FileFormat::Ico:
    case FileFormat::Cur:
    case FileFormat::Gif:
    case FileFormat::Tga:
    case FileFormat::Jp2:
    case FileFormat::J2k:
        return true;
    default:
        return false;
    }
}

// The toolkit writes cursors as icons (directory type 1). A cursor's directory has type 2
// and keeps the hot spot where an icon keeps planes and bit count; the hot spot is the
// top-left corner.
void markAsCursor(QByteArray& bytes) {
    // Header layout: type at byte 2, a little-endian entry count at bytes 4 and 5, then 16-byte
    // entries from byte 6. Bytes 4 to 7 of each entry become zero, which puts the hot spot at (0,
    // 0). The loop stops at the first entry that would run past the buffer, and nothing changes
    // unless the type byte is 1.
    if (bytes.size() < 6 || bytes[2] != 1)
        return;
    bytes[2] = 2;
    const int count = quint8(bytes[4]) | (quint8(bytes[5]) << 8);
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i)
        bytes.replace(6 + 16 * i + 4, 4, QByteArray(4, '\0'));
}

// Oversized icons are scaled to fit while keeping their aspect, for example 1024x512 to 256x128. A
// cursor is written as an icon and then relabelled.
QByteArray encodeWithQt(const QImage& image, FileFormat format, QString* error) {
    QImage toWrite = image;
    if (format == FileFormat::Ico || format == FileFormat::Cur) {
        // Icon directories hold at most 256 pixels a side.
        if (toWrite.width() > 256 || toWrite.height() > 256)
            toWrite = toWrite.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtFormatName(format));
    if (format == FileFormat::Tiff)
        writer.setCompression(1);   // LZW
    if (!writer.write(toWrite)) {
        *error = QStringLiteral("%1 编码失败（%2）").arg(formatName(format), writer.errorString());
        return {};
    }
    if (format == FileFormat::Cur)
        markAsCursor(bytes);
    return bytes;
}

// Alpha is flattened before the switch, so every encoder below gets an image that suits its
// format.
QByteArray encode(const QImage& source, FileFormat format, const SaveOptions& options, QString* error) {
    const QImage image = keepsAlpha(format) ? source : flattened(source);
    switch (format) {
    case FileFormat::Jpeg:
        return detail::encodeJpeg(image, options.jpegQuality, error);
    case FileFormat::Gif:
        return detail::encodeGif(image, error);
    case FileFormat::Jp2:
    case FileFormat::J2k:
        return detail::encodeJpeg2000(image, format == FileFormat::J2k, error);
    case FileFormat::Pcx:
    case FileFormat::Tga:
        return detail::encodeWithMagick(image, magickName(format), error);
    case FileFormat::Fax:
        return encodeWithQt(image, FileFormat::Tiff, error);   // fax files are TIFF here
    default:
        break;
    }
    if (qtFormatName(format))
        return encodeWithQt(image, format, error);
    *error = QStringLiteral("不能保存为 %1 格式").arg(formatName(format));
    return {};
}

// Checks that the bytes an encoder produced are of the format asked for.
bool wroteFormat(const QByteArray& bytes, FileFormat format) {
    switch (format) {
    case FileFormat::Tga:
        return detail::plausibleTga(bytes);
    case FileFormat::Fax:
        return formatFromContent(bytes.left(256)) == FileFormat::Tiff;
    case FileFormat::Wbmp:
        return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0;
    case FileFormat::Ppm:
    case FileFormat::Pgm:
    case FileFormat::Pbm: {
        const FileFormat written = formatFromContent(bytes.left(256));
        return written == FileFormat::Ppm || written == FileFormat::Pgm || written == FileFormat::Pbm;
    }
    default:
        return formatFromContent(bytes.left(256)) == format;
    }
}

}  // namespace

LoadResult loadImage(const QString& path, const LoadOptions& options) {
    return loadFile(path, options);
}

LoadResult loadImageData(const QByteArray& data, const QString& nameHint, const LoadOptions& options) {
    return loadData(data, nameHint, options);
}

// A reduced decode for the screen. The two flags after maxSize are false.
LoadResult decodeForDisplay(const QString& path, QSize maxSize) {
    return loadFile(path, LoadOptions{maxSize, false, false});
}

CameraData readCameraData(const QString& path) {
    installCodecs();
    return detail::readCameraDataFile(path);
}

// The format comes only from the extension of the file name; the image is not inspected.
ImageStatus saveImage(const QImage& image, const QString& path, const SaveOptions& options) {
    const FileFormat format = formatFromExtension(QFileInfo(path).fileName());
    if (format == FileFormat::Unknown)
        return {QStringLiteral("无法从文件名“%1”确定要保存的图像格式").arg(QFileInfo(path).fileName())};
    return saveImageAs(image, path, format, options);
}

// The order is fixed: refuse a null image or an unwritable format, encode into memory, check the
// output, then write. Nothing touches the disk until the bytes are known to be good.
ImageStatus saveImageAs(const QImage& image, const QString& path, FileFormat format,
                        const SaveOptions& options) {
    installCodecs();
    if (image.isNull())
        return {QStringLiteral("没有可保存的图像")};
    if (!canWrite(format))
        return {QStringLiteral("不能保存为 %1 格式").arg(formatName(format))};
    QString error;
    const QByteArray bytes = encode(image, format, options, &error);
    // Empty bytes mean the encoder failed. A generic message is used when it gave no text.
    if (bytes.isEmpty())
        return {error.isEmpty() ? QStringLiteral("%1 编码失败").arg(formatName(format)) : error};
    if (!wroteFormat(bytes, format))
        return {QStringLiteral("%1 编码器没有写出 %1 数据").arg(formatName(format))};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {QStringLiteral("无法写入“%1”（%2）").arg(path, file.errorString())};
    // QSaveFile replaces the target only when commit succeeds, so a short write or a failed commit
    // leaves any existing file unchanged.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return {QStringLiteral("无法写入“%1”（%2）").arg(path, file.errorString())};
    return {};
}

// WMF, GIF and TIFF depend on what installCodecs reports: metafile support and the LZW decoders.
// EMF and Unknown are never readable.
bool canRead(FileFormat format) {
    switch (format) {
    case FileFormat::Unknown:
    case FileFormat::Emf:
        return false;
    case FileFormat::Wmf:
        return installCodecs().metafiles;
    case FileFormat::Gif:
        return installCodecs().gifLzwRead;
    case FileFormat::Tiff:
        return installCodecs().tiffLzwRead;
    default:
        return true;
    }
}

// TIFF and FAX are both written as LZW-compressed TIFF, so they need the LZW encoder.
bool canWrite(FileFormat format) {
    switch (format) {
    case FileFormat::Unknown:
    case FileFormat::Wmf:
    case FileFormat::Emf:
        return false;
    case FileFormat::Tiff:
    case FileFormat::Fax:
        return installCodecs().tiffLzwWrite;
    default:
        return true;
    }
}

}  // namespace image
