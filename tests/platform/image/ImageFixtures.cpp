/*
 * Builds the small images and files the image tests use: pixel patterns as QImage, a Windows
 * metafile assembled byte by byte in little-endian order, JPEGs encoded directly through libjpeg
 * with chosen sampling factors, and EXIF/IPTC edits made in place with Exiv2. In metafile the
 * record body is built first, because the header's size field is computed from it and the
 * placeable prefix is checksummed before both are prepended. Each Exiv2 helper opens an existing
 * file, reads its metadata, edits it and writes it back. It returns an empty string on success or
 * the exception's text on failure. readFile and writeFile are the plain byte I/O the tests share.
 */
#include "ImageFixtures.h"

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

namespace fixtures {

namespace {

// Six colours indexed by stripes(); index 2 is pure blue, index 4 white.
const QRgb kStripeColours[] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255),
                               qRgb(255, 255, 0), qRgb(255, 255, 255), qRgb(20, 20, 20)};

// Writes the low 16 bits little-endian. The qint16 cast lets negative values pass, so -1 is
// written as FF FF, and values above 32767 simply wrap to their low 16 bits.
void put16(QByteArray& out, int value) {
    const auto v = quint16(qint16(value));
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// Low word first, then high word, which makes the four bytes little-endian as a whole: 0x00000007
// becomes 07 00 00 00.
void put32(QByteArray& out, quint32 v) {
    put16(out, int(v & 0xFFFF));
    put16(out, int(v >> 16));
}

// One metafile record: size in 16-bit words, function number, parameters.
QByteArray record(quint16 function, std::initializer_list<int> params) {
    // The size counts the two size words, the function word and one word per parameter, so a
    // record with n parameters is 6 + 2n bytes. For example, Rectangle with four parameters is 7
    // words, or 14 bytes.
    QByteArray r;
    put32(r, quint32(3 + params.size()));
    put16(r, function);
    for (int p : params)
        put16(r, p);
    return r;
}

// 14 bytes, which matches the 7 words written as its size: size (2 words), function, style, a
// 32-bit colour as 0x00BBGGRR and a trailing zero word.
QByteArray solidBrush(QRgb colour) {
    QByteArray r;
    put32(r, 7);
    put16(r, 0x02FC);   // CreateBrushIndirect
    put16(r, 0);        // BS_SOLID
    // Packs red into the low byte, green next and blue above them, so red (255, 0, 0) becomes
    // 0x000000FF.
    put32(r, quint32(qRed(colour)) | (quint32(qGreen(colour)) << 8) | (quint32(qBlue(colour)) << 16));
    put16(r, 0);
    return r;
}

// 16 bytes, which matches the 8 words of its size field. It is the largest record in the body, and
// that is why the header's "largest record" field says 8.
QByteArray nullPen() {
    QByteArray r;
    put32(r, 8);
    put16(r, 0x02FA);   // CreatePenIndirect
    put16(r, 5);        // PS_NULL
    put16(r, 0);
    put16(r, 0);
    put32(r, 0);
    return r;
}

}  // namespace

// Each colour index is ((x + y) / 5) % 6, which gives diagonal bands five pixels wide. For
// example, pixel (7, 4) gives 11 / 5 = 2, so it is blue.
QImage stripes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, kStripeColours[((x + y) / 5) % 6]);
    return image;
}

QImage stripesAs(int width, int height, QImage::Format format) {
    // Mono is drawn directly, not converted, so every pixel is exactly black or white: bands three
    // pixels wide alternate between colour-table index 0 (black) and 1 (white).
    if (format == QImage::Format_Mono) {
        QImage mono(width, height, QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mono.setPixel(x, y, uint(((x + y) / 3) % 2));
        return mono;
    }
    // Every other format is the six-colour stripe pattern, converted by Qt.
    return stripes(width, height).convertToFormat(format);
}

// Red runs 40 to 200 across, green 60 to 180 down, and blue 200 to 100 along the diagonal. Integer
// arithmetic reaches the end values exactly at the last column and row: with width 37, x = 36
// gives 40 + 160 * 36 / 36 = 200. std::max(1, ...) keeps a width or height of 1 from dividing by
// zero.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + 160 * x / std::max(1, width - 1), 60 + 120 * y / std::max(1, height - 1),
                                      200 - 100 * (x + y) / std::max(1, width + height - 2)));
    return image;
}

// Pixels are numbered in raster order and scaled onto 0..65535, so the first pixel is 0 and the
// last is 65535. In a 37x23 image (851 pixels), pixel 425 gets 425 * 65535 / 850 = 32767. The
// 64-bit arithmetic keeps index * 65535 from overflowing int once an image has more than about 32
// thousand pixels.
QImage grey16Ramp(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale16);
    const qint64 count = qint64(width) * height;
    for (int y = 0; y < height; ++y) {
        // Written through the scanline, because setPixel takes an 8-bit-per-channel QRgb and could
        // not carry the full 16-bit value.
        auto* line = reinterpret_cast<quint16*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = quint16((qint64(y) * width + x) * 65535 / std::max<qint64>(1, count - 1));
    }
    return image;
}

// The whole image is filled with `right` and then the left width / 2 columns are painted over.
// With an odd width, the extra middle column therefore stays `right`.
QImage halves(int width, int height, QColor left, QColor right) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    // The painter is still active at the return. The fill has already been done by then.
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    return image;
}

// The body order matters: each Create* record adds an object whose number is its position among
// the created objects (0, 1, 2), and each SelectObject names it by that number. The first
// Rectangle paints everything white, and the second paints the left width / 2 units red.
QByteArray metafile(int width, int height) {
    QByteArray body;
    body += record(0x020B, {0, 0});               // SetWindowOrg(y, x)
    body += record(0x020C, {height, width});      // SetWindowExt(y, x)
    body += nullPen();                            // object 0
    body += record(0x012D, {0});                  // SelectObject
    body += solidBrush(qRgb(255, 255, 255));      // object 1
    body += record(0x012D, {1});
    body += record(0x041B, {height, width, 0, 0});        // Rectangle(bottom, right, top, left)
    body += solidBrush(qRgb(255, 0, 0));          // object 2
    body += record(0x012D, {2});
    body += record(0x041B, {height, width / 2, 0, 0});
    body += record(0x0000, {});                   // end of file

    // The header is 18 bytes (nine words, as its second field states). Its size field counts the
    // header plus the body in words, and leaves out the placeable prefix.
    QByteArray header;
    put16(header, 1);                             // in memory
    put16(header, 9);                             // header words
    put16(header, 0x0300);
    // Every record is an even number of bytes, so the division by 2 is exact.
    put32(header, quint32((18 + body.size()) / 2));
    // Three objects are created in the body: the null pen and two brushes.
    put16(header, 3);                             // objects
    put32(header, 8);                             // largest record, words
    put16(header, 0);

    // The bounding box is (0, 0) to (width, height) in logical units, and with 72 units per inch
    // the tests expect it to render at width x height pixels.
    QByteArray placeable;
    put32(placeable, 0x9AC6CDD7u);
    put16(placeable, 0);
    put16(placeable, 0);
    put16(placeable, 0);
    put16(placeable, width);
    put16(placeable, height);
    put16(placeable, 72);                         // units per inch
    put32(placeable, 0);
    // The checksum XORs the ten little-endian words already written, which are exactly the 20
    // bytes before the checksum field.
    quint16 checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= quint16(quint8(placeable[i]) | (quint8(placeable[i + 1]) << 8));
    put16(placeable, checksum);
    return placeable + header + body;
}

QString writeCameraData(const QString& path, const ExifValues& v) {
    try {
        // Opens an existing image file. The file must already hold image data, and the tests
        // create it with the engine before calling this.
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.Image.Make"] = v.make.toStdString();
        exif["Exif.Image.Model"] = v.model.toStdString();
        exif["Exif.Image.DateTime"] = v.dateTime.toStdString();
        exif["Exif.Image.ImageDescription"] = v.imageDescription.toStdString();
        // White point holds two rationals, so it is parsed from text and added rather than
        // assigned through operator[].
        Exiv2::URationalValue whitePoint;
        whitePoint.read("313/1000 329/1000");
        exif.add(Exiv2::ExifKey("Exif.Image.WhitePoint"), &whitePoint);
        exif["Exif.Photo.DateTimeOriginal"] = v.dateTimeOriginal.toStdString();
        exif["Exif.Photo.ExposureProgram"] = uint16_t(v.exposureProgram);
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-2, 3);
        exif["Exif.Photo.MaxApertureValue"] = Exiv2::URational(3, 1);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(v.isoSpeed);
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        exif["Exif.Photo.Flash"] = uint16_t(v.flash);
        exif["Exif.Photo.LightSource"] = uint16_t(v.lightSource);
        exif["Exif.Photo.MeteringMode"] = uint16_t(v.meteringMode);
        exif["Exif.Photo.ColorSpace"] = uint16_t(v.colorSpace);
        // Flashpix version is stored with the undefined type as the four bytes of "0100", not as a
        // terminated string.
        Exiv2::DataValue flashpix(Exiv2::undefined);
        flashpix.read(reinterpret_cast<const Exiv2::byte*>("0100"), 4);
        exif.add(Exiv2::ExifKey("Exif.Photo.FlashpixVersion"), &flashpix);
        // The "charset=Unicode " prefix is Exiv2's comment syntax for choosing the encoding that
        // the user comment is stored in.
        exif["Exif.Photo.UserComment"] = "charset=Unicode " + v.userComment.toStdString();
        Exiv2::IptcData& iptc = image->iptcData();
        // The first IPTC string becomes the caption and every later string becomes a keyword.
        // Keywords use add(), because operator[] would overwrite a single entry instead of
        // repeating the tag.
        if (!v.iptc.isEmpty()) {
            iptc["Iptc.Envelope.CharacterSet"] = "\x1B%G";   // UTF-8
            iptc["Iptc.Application2.Caption"] = v.iptc.first().toStdString();
            for (qsizetype i = 1; i < v.iptc.size(); ++i) {
                Exiv2::StringValue keyword(v.iptc[i].toStdString());
                iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &keyword);
            }
        }
        // Nothing reaches the file until this call. An exception thrown earlier leaves the file
        // unchanged.
        image->writeMetadata();
        return {};
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

QString writeExifBytes(const QString& path, const char* key, const QByteArray& raw) {
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        // Assigning a std::string stores the bytes as given, with no conversion. This lets tests
        // plant text in encodings other than UTF-8.
        image->exifData()[key] = raw.toStdString();
        image->writeMetadata();
        return {};
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

QString writeExifThumbnail(const QString& path, const QImage& thumbnail) {
    // The thumbnail is encoded to JPEG in memory first. The inner scope ends the buffer and writer
    // before the bytes are used, and an encoding failure returns the writer's error without
    // touching the file.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        if (!writer.write(thumbnail))
            return writer.errorString();
    }
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        // When the file has no EXIF at all, a Make tag is written first, so the thumbnail is not
        // added to an empty block.
        if (exif.empty())
            exif["Exif.Image.Make"] = "FotoCam";
        Exiv2::ExifThumb thumb(exif);
        thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
        image->writeMetadata();
        return {};
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

QByteArray jpegWithSampling(const QImage& source, bool rgbCoded, const QList<QSize>& factors) {
    // RGB888 rows are three bytes per pixel with no padding inside a row, which matches
    // input_components = 3 and JCS_RGB. This lets scanlines be passed to libjpeg directly.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);   // a fixture error ends the test with libjpeg's text
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The order is required. Defaults depend on in_color_space, and jpeg_set_colorspace resets the
    // per-component settings, so the sampling factors can only be set after both calls.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, rgbCoded ? JCS_RGB : JCS_YCbCr);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // Only as many components as both sides have are changed. Extra QSizes are ignored and missing
    // ones keep libjpeg's defaults. For example, {{2, 2}, {1, 1}, {1, 1}} gives luma twice the
    // chroma resolution in both directions.
    for (int i = 0; i < cinfo.num_components && i < factors.size(); ++i) {
        cinfo.comp_info[i].h_samp_factor = factors[i].width();
        cinfo.comp_info[i].v_samp_factor = factors[i].height();
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const but the compressor only reads it, so the image's own
        // rows are passed without copying.
        auto* row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated `out` with malloc, so the bytes are copied into a QByteArray and the
    // buffer is released with std::free.
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened and an empty file both return an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Returns true only when the file opens and every byte is written. The file is truncated on
    // open, even if the write then fails.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace fixtures
