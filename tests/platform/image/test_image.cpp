// Tests of the image engine without widgets: formats, detection, errors, pixel formats,
// camera data, thumbnails, processing.

#include <QFutureWatcher>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <cmath>

#include "ImageFixtures.h"
#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageProcessing.h"
#include "platform/image/InfoRows.h"
#include "platform/image/Thumbnails.h"

using namespace image;

// Registers the enums and QImage::Format so they can serve as QTest data columns and QFETCH types.
Q_DECLARE_METATYPE(image::FileFormat)
Q_DECLARE_METATYPE(image::PixelKind)
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// Mean absolute difference per channel between two images of the same size.
double meanDifference(const QImage& a, const QImage& b) {
    // Both images are brought to RGB32, so images in any pixel format are compared channel by
    // channel on red, green and blue only.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // The result is on the 0..255 scale: if every pixel is off by 30 in one channel only, the mean
    // is 30 / 3 = 10.
    return sum / (3.0 * x.width() * x.height());
}

bool samePixels(const QImage& a, const QImage& b) {
    // Converting both images to ARGB32 makes the comparison independent of pixel format, so an
    // Indexed8 image equals its RGB32 copy when colours and alpha agree.
    return a.size() == b.size()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// What `djpeg` (libjpeg's own decoder) makes of a file, with extra options such as "-scale".
QImage djpeg(const QString& file, const QStringList& options = {}) {
    QProcess process;
    // djpeg writes PPM to standard output, and that output is read back with Qt's PPM reader.
    process.start(QStringLiteral("djpeg"), options + QStringList{QStringLiteral("-ppm"), file});
    // waitForFinished uses Qt's default timeout. A timeout, a missing program or a non-zero exit
    // returns a null image, which the callers' checks reject.
    if (!process.waitForFinished() || process.exitCode() != 0) {
        qWarning() << "djpeg failed:" << process.errorString() << process.readAllStandardError();
        return {};
    }
    return QImage::fromData(process.readAllStandardOutput(), "PPM");
}

QString localNumber(const QString& text) {
    QString out = text;
    // Every '.' becomes the system locale's decimal point, so the expected texts match numbers
    // formatted for the current locale.
    return out.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// Returns the first row with that caption. An absent row gives "<missing>", which is different
// from an empty value, so tests can tell a missing row from a blank one.
QString valueOf(const QList<InfoRow>& rows, const QString& caption) {
    for (const InfoRow& row : rows)
        if (row.caption == caption)
            return row.value;
    return QStringLiteral("<missing>");
}

}  // namespace

class TestImage final : public QObject {
    Q_OBJECT

private:
    // All fixture files are written under this one temporary directory, and it is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A JPEG of `size` saved by the engine, optionally with camera data.
    QString makeJpeg(const QString& name, const QImage& content) {
        const QString file = path(name);
        // The engine picks the format from the name's extension. A failed save is only reported as
        // a warning, and the later checks then fail on the missing or unreadable file.
        const ImageStatus saved = saveImage(content, file);
        if (!saved.ok())
            qWarning() << saved.error;
        return file;
    }

private slots:
    void initTestCase() {
        // Codecs are installed once before any test runs. Every format test below depends on it.
        QVERIFY(m_dir.isValid());
        installCodecs();
    }

    void installCodecsIsIdempotentAndComplete() {
        const CodecReport& first = installCodecs();
        const CodecReport& second = installCodecs();
        // Comparing the two addresses shows that a second call returns the same report object
        // instead of building a new one.
        QCOMPARE(&first, &second);
        QVERIFY(first.gifLzwRead);
        QVERIFY(first.gifLzwWrite);
        QVERIFY(first.tiffLzwRead);
        QVERIFY(first.tiffLzwWrite);
        QVERIFY(first.jpeg2000);
        QVERIFY(first.metafiles);
        // `missing` is joined into the failure message, so a failed run names the codecs that were
        // not found.
        QVERIFY2(first.missing.isEmpty(), qPrintable(first.missing.join(", ")));
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QImage::Format>("sourceFormat");
        QTest::addColumn<FileFormat>("written");   // what the content must say
        // `exact` is false only for the JPEG rows. It decides both which source pattern is used
        // and how the loaded pixels are compared.
        QTest::addColumn<bool>("exact");

        const auto colour = QImage::Format_RGB32;
        QTest::newRow("jpg") << "jpg" << colour << FileFormat::Jpeg << false;
        QTest::newRow("jpeg") << "jpeg" << colour << FileFormat::Jpeg << false;
        QTest::newRow("jpe grey") << "jpe" << QImage::Format_Grayscale8 << FileFormat::Jpeg << false;
        QTest::newRow("png") << "png" << colour << FileFormat::Png << true;
        QTest::newRow("png alpha") << "png" << QImage::Format_ARGB32 << FileFormat::Png << true;
        QTest::newRow("bmp") << "bmp" << colour << FileFormat::Bmp << true;
        QTest::newRow("dib") << "dib" << QImage::Format_Indexed8 << FileFormat::Bmp << true;
        QTest::newRow("rle") << "rle" << colour << FileFormat::Bmp << true;
        QTest::newRow("gif") << "gif" << colour << FileFormat::Gif << true;
        QTest::newRow("gif mono") << "gif" << QImage::Format_Mono << FileFormat::Gif << true;
        QTest::newRow("tif") << "tif" << colour << FileFormat::Tiff << true;
        QTest::newRow("tiff grey16") << "tiff" << QImage::Format_Grayscale16 << FileFormat::Tiff << true;
        QTest::newRow("fax") << "fax" << QImage::Format_Mono << FileFormat::Tiff << true;
        QTest::newRow("pcx") << "pcx" << colour << FileFormat::Pcx << true;
        QTest::newRow("pcx palette") << "pcx" << QImage::Format_Indexed8 << FileFormat::Pcx << true;
        QTest::newRow("ico") << "ico" << QImage::Format_ARGB32 << FileFormat::Ico << true;
        QTest::newRow("cur") << "cur" << QImage::Format_ARGB32 << FileFormat::Cur << true;
        QTest::newRow("tga") << "tga" << colour << FileFormat::Tga << true;
        QTest::newRow("tga alpha") << "tga" << QImage::Format_ARGB32 << FileFormat::Tga << true;
        QTest::newRow("vda") << "vda" << colour << FileFormat::Tga << true;
        QTest::newRow("ppm") << "ppm" << colour << FileFormat::Ppm << true;
        QTest::newRow("pxm") << "pxm" << colour << FileFormat::Ppm << true;
        QTest::newRow("pgm") << "pgm" << QImage::Format_Grayscale8 << FileFormat::Pgm << true;
        QTest::newRow("pbm") << "pbm" << QImage::Format_Mono << FileFormat::Pbm << true;
        QTest::newRow("wbmp") << "wbmp" << QImage::Format_Mono << FileFormat::Wbmp << true;
        QTest::newRow("jp2") << "jp2" << colour << FileFormat::Jp2 << true;
        QTest::newRow("jp2 alpha") << "jp2" << QImage::Format_ARGB32 << FileFormat::Jp2 << true;
        QTest::newRow("jp2 grey16") << "jp2" << QImage::Format_Grayscale16 << FileFormat::Jp2 << true;
        QTest::newRow("j2k") << "j2k" << colour << FileFormat::J2k << true;
        QTest::newRow("jpc") << "jpc" << QImage::Format_Grayscale8 << FileFormat::J2k << true;
        QTest::newRow("j2c") << "j2c" << colour << FileFormat::J2k << true;
    }

    void roundTrip() {
        QFETCH(QString, extension);
        QFETCH(QImage::Format, sourceFormat);
        QFETCH(FileFormat, written);
        QFETCH(bool, exact);

        // Sixteen-bit rows use the grey ramp, lossy rows use the smooth gradient, and exact rows
        // use stripes in the requested format.
        QImage source;
        if (sourceFormat == QImage::Format_Grayscale16) {
            source = fixtures::grey16Ramp(37, 23);
        } else if (!exact) {
            source = fixtures::gradient(37, 23).convertToFormat(sourceFormat);
        } else {
            source = fixtures::stripesAs(37, 23, sourceFormat);
            // The transparent band covers rows 0 to 7, so formats that keep alpha must return
            // alpha 0 there as well as the colours.
            if (sourceFormat == QImage::Format_ARGB32) {
                for (int y = 0; y < 8; ++y)   // a fully transparent band
                    for (int x = 0; x < source.width(); ++x)
                        source.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
        // Only %1 is filled and the %2 stays literal. The next line keeps everything up to the
        // last '.' and appends the extension, so the row "jpe grey" saves to round-jpe_grey.jpe.
        const QString file = path(QStringLiteral("round-%1.%2").arg(QTest::currentDataTag()).replace(' ', '_'));
        const QString target = file.left(file.lastIndexOf('.') + 1) + extension;
        const ImageStatus saved = saveImage(source, target);
        QVERIFY2(saved.ok(), qPrintable(saved.error));

        const QByteArray bytes = fixtures::readFile(target);
        QVERIFY(!bytes.isEmpty());
        // TGA and WBMP are left out of the content-only check, and a TGA test below notes that TGA
        // has no signature. detectFormat, which also sees the file name, must still name them.
        if (written != FileFormat::Tga && written != FileFormat::Wbmp)
            QCOMPARE(formatFromContent(bytes.left(256)), written);
        QCOMPARE(detectFormat(target), written);

        const LoadResult loaded = loadImage(target);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.document.fileFormat, written);
        QCOMPARE(loaded.document.image.size(), source.size());
        QCOMPARE(loaded.document.originalSize, source.size());
        QCOMPARE(loaded.document.path, target);
        // The grey ramp is compared as full 16-bit values. Other exact rows compare 8-bit colours
        // and alpha, and lossy rows may differ on average by up to 12 per channel.
        if (sourceFormat == QImage::Format_Grayscale16 && written != FileFormat::Jpeg) {
            QCOMPARE(loaded.document.image.convertToFormat(QImage::Format_Grayscale16), source);
        } else if (exact) {
            QVERIFY(samePixels(loaded.document.image, source));
        } else {
            QVERIFY(meanDifference(loaded.document.image, source) < 12.0);
        }
    }

    void pixelFormatOfFile_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QImage::Format>("sourceFormat");
        QTest::addColumn<PixelKind>("kind");
        QTest::addColumn<int>("bits");

        QTest::newRow("png 1-bit") << "png" << QImage::Format_Mono << PixelKind::OneBit << 1;
        QTest::newRow("png palette") << "png" << QImage::Format_Indexed8 << PixelKind::Palette8 << 8;
        QTest::newRow("png grey") << "png" << QImage::Format_Grayscale8 << PixelKind::Grey8 << 8;
        QTest::newRow("png grey16") << "png" << QImage::Format_Grayscale16 << PixelKind::Grey16 << 16;
        QTest::newRow("png colour") << "png" << QImage::Format_RGB32 << PixelKind::Rgb24 << 24;
        // An alpha channel does not change the reported kind: a PNG with alpha is still expected
        // as Rgb24 with 24 bits.
        QTest::newRow("png alpha") << "png" << QImage::Format_ARGB32 << PixelKind::Rgb24 << 24;
        // Sixteen bits per colour channel has no named kind and is expected as Other with 48 bits.
        QTest::newRow("png 16-bit colour") << "png" << QImage::Format_RGBX64 << PixelKind::Other << 48;
        QTest::newRow("bmp 1-bit") << "bmp" << QImage::Format_Mono << PixelKind::OneBit << 1;
        QTest::newRow("bmp palette") << "bmp" << QImage::Format_Indexed8 << PixelKind::Palette8 << 8;
        QTest::newRow("bmp colour") << "bmp" << QImage::Format_RGB32 << PixelKind::Rgb24 << 24;
        QTest::newRow("tiff 1-bit") << "tif" << QImage::Format_Mono << PixelKind::OneBit << 1;
        QTest::newRow("tiff grey") << "tif" << QImage::Format_Grayscale8 << PixelKind::Grey8 << 8;
        QTest::newRow("tiff grey16") << "tif" << QImage::Format_Grayscale16 << PixelKind::Grey16 << 16;
        QTest::newRow("gif 1-bit") << "gif" << QImage::Format_Mono << PixelKind::OneBit << 1;
        QTest::newRow("gif palette") << "gif" << QImage::Format_Indexed8 << PixelKind::Palette8 << 8;
        QTest::newRow("jpeg grey") << "jpg" << QImage::Format_Grayscale8 << PixelKind::Grey8 << 8;
        QTest::newRow("jpeg colour") << "jpg" << QImage::Format_RGB32 << PixelKind::Rgb24 << 24;
        QTest::newRow("pcx 1-bit") << "pcx" << QImage::Format_Mono << PixelKind::OneBit << 1;
        QTest::newRow("pcx palette") << "pcx" << QImage::Format_Indexed8 << PixelKind::Palette8 << 8;
        QTest::newRow("pcx colour") << "pcx" << QImage::Format_RGB32 << PixelKind::Rgb24 << 24;
        QTest::newRow("tga grey") << "tga" << QImage::Format_Grayscale8 << PixelKind::Grey8 << 8;
        QTest::newRow("tga colour") << "tga" << QImage::Format_RGB32 << PixelKind::Rgb24 << 24;
        QTest::newRow("jp2 grey") << "jp2" << QImage::Format_Grayscale8 << PixelKind::Grey8 << 8;
        QTest::newRow("jp2 grey16") << "jp2" << QImage::Format_Grayscale16 << PixelKind::Grey16 << 16;
        QTest::newRow("jp2 colour") << "jp2" << QImage::Format_RGB32 << PixelKind::Rgb24 << 24;
        QTest::newRow("pbm") << "pbm" << QImage::Format_Mono << PixelKind::OneBit << 1;
        QTest::newRow("pgm") << "pgm" << QImage::Format_Grayscale8 << PixelKind::Grey8 << 8;
        QTest::newRow("ppm") << "ppm" << QImage::Format_RGB32 << PixelKind::Rgb24 << 24;
        QTest::newRow("wbmp") << "wbmp" << QImage::Format_Mono << PixelKind::OneBit << 1;
    }

    void pixelFormatOfFile() {
        QFETCH(QString, extension);
        QFETCH(QImage::Format, sourceFormat);
        QFETCH(PixelKind, kind);
        QFETCH(int, bits);

        const QImage source = sourceFormat == QImage::Format_Grayscale16 ? fixtures::grey16Ramp(20, 10)
                                                                          : fixtures::stripesAs(20, 10, sourceFormat);
        // Here both placeholders are filled, and spaces in the tag become underscores: "png 1-bit"
        // saves to kind-png_1-bit.png.
        const QString file = path(QStringLiteral("kind-%1.%2").arg(QString(QTest::currentDataTag()).replace(' ', '_'), extension));
        const ImageStatus saved = saveImage(source, file);
        QVERIFY2(saved.ok(), qPrintable(saved.error));
        const LoadResult loaded = loadImage(file);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.document.pixelFormat.kind, kind);
        QCOMPARE(loaded.document.pixelFormat.bitsPerPixel, bits);
    }

    void colourNames_data() {
        QTest::addColumn<PixelKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bits");
        // The expected names are the engine's Chinese colour-depth captions. Other and None have
        // no name, but they still report 32 and 0 bits.
        QTest::newRow("1-bit") << PixelKind::OneBit << "16色" << 1;
        QTest::newRow("palette") << PixelKind::Palette8 << "256色" << 8;
        QTest::newRow("grey") << PixelKind::Grey8 << "256色" << 8;
        QTest::newRow("grey16") << PixelKind::Grey16 << "增强色16位" << 16;
        QTest::newRow("colour") << PixelKind::Rgb24 << "真彩色32位" << 24;
        QTest::newRow("float") << PixelKind::Other << "" << 32;
        QTest::newRow("none") << PixelKind::None << "" << 0;
    }

    void colourNames() {
        QFETCH(PixelKind, kind);
        QFETCH(QString, name);
        QFETCH(int, bits);
        QCOMPARE(colourName(kind), name);
        QCOMPARE(pixelFormatFor(kind).bitsPerPixel, bits);
    }

    void contentDecidesBeforeExtension() {
        const QImage source = fixtures::stripes(30, 20);
        const QString pngAsJpg = path("really-png.jpg");
        // saveImageAs writes PNG bytes under a .jpg name, so loading must report PNG from the
        // content.
        QVERIFY(saveImageAs(source, pngAsJpg, FileFormat::Png).ok());
        LoadResult loaded = loadImage(pngAsJpg);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.document.fileFormat, FileFormat::Png);
        QVERIFY(samePixels(loaded.document.image, source));

        // A TGA carries no signature: its name tells, even under a misleading neighbour name.
        const QString tga = path("plain.tga");
        QVERIFY(saveImage(source, tga).ok());
        QCOMPARE(detectFormat(tga), FileFormat::Tga);

        // The same bytes named .bmp: the content (JPEG) wins.
        const QString jpegAsBmp = path("export.bmp");
        QVERIFY(saveImageAs(source, jpegAsBmp, FileFormat::Jpeg).ok());
        // The .bmp file must really start with the JPEG marker bytes, so the check that follows
        // tests detection and not the saver.
        QVERIFY(fixtures::readFile(jpegAsBmp).startsWith("\xFF\xD8\xFF"));
        loaded = loadImage(jpegAsBmp);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.document.fileFormat, FileFormat::Jpeg);
    }

    void extensionTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileFormat>("format");
        // Extension lookup ignores case.
        QTest::newRow("upper case") << "A.JPG" << FileFormat::Jpeg;
        QTest::newRow("jpe") << "a.jpe" << FileFormat::Jpeg;
        QTest::newRow("g3f") << "dir/a.g3f" << FileFormat::Fax;
        QTest::newRow("targa") << "a.targa" << FileFormat::Tga;
        QTest::newRow("icb") << "a.icb" << FileFormat::Tga;
        QTest::newRow("vst") << "a.vst" << FileFormat::Tga;
        QTest::newRow("pix") << "a.pix" << FileFormat::Tga;
        QTest::newRow("pxm") << "a.pxm" << FileFormat::Ppm;
        QTest::newRow("emf") << "a.emf" << FileFormat::Emf;
        // A name with no dot is treated as the suffix itself.
        QTest::newRow("bare suffix") << "wbmp" << FileFormat::Wbmp;
        // The dot sits in a folder name, not in the file name, so no extension is found.
        QTest::newRow("dot in folder only") << "a.jpg/photo" << FileFormat::Unknown;
        QTest::newRow("unknown") << "a.xyz" << FileFormat::Unknown;
    }

    void extensionTable() {
        QFETCH(QString, name);
        QFETCH(FileFormat, format);
        QCOMPARE(formatFromExtension(name), format);
    }

    void badInputIsAnError_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");

        // Whole files are saved by the engine first, and the rows below cut or corrupt them. Each
        // file lives only long enough to be read into memory.
        QByteArray jpeg;
        {
            const QString full = path("whole.jpg");
            QVERIFY(saveImage(fixtures::stripes(200, 150), full).ok());
            jpeg = fixtures::readFile(full);
        }
        // A layout only libjpeg's own API reads: its errors come through that decoder.
        const QByteArray subsampledLuma =
            fixtures::jpegWithSampling(fixtures::stripes(200, 150), false, {{1, 1}, {2, 2}, {2, 2}});
        QByteArray png;
        {
            const QString full = path("whole.png");
            QVERIFY(saveImage(fixtures::grey16Ramp(200, 150), full).ok());
            png = fixtures::readFile(full);
        }
        QByteArray jp2;
        {
            const QString full = path("whole.jp2");
            QVERIFY(saveImage(fixtures::stripes(200, 150), full).ok());
            jp2 = fixtures::readFile(full);
        }
        // A fixed byte pattern with values 0..250 that repeats identically on every run.
        QByteArray garbage(4000, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919 + 13) % 251);

        QHash<QString, QByteArray> whole;
        // These four formats use the gradient, so their files are large enough to be cut at
        // different points.
        for (const QString ext : {"bmp", "gif", "pcx", "tga"}) {
            const QString full = path("whole." + ext);
            QVERIFY(saveImage(fixtures::gradient(120, 90), full).ok());
            whole[ext] = fixtures::readFile(full);
        }
        QTest::newRow("zero bytes") << "empty.jpg" << QByteArray();
        QTest::newRow("garbage named png") << "noise.png" << garbage;
        QTest::newRow("garbage named tga") << "noise.tga" << garbage;
        QTest::newRow("garbage named pcx") << "noise.pcx" << garbage;
        QTest::newRow("garbage, no extension") << "noise" << garbage;
        QTest::newRow("text named gif") << "note.gif" << QByteArray("just some text\n");
        QTest::newRow("jpeg cut in half") << "cut.jpg" << jpeg.left(jpeg.size() / 2);
        QTest::newRow("jpeg header only") << "head.jpg" << jpeg.left(200);
        QTest::newRow("jpeg signature then noise") << "sig.jpg" << (QByteArray("\xFF\xD8\xFF\xE0", 4) + garbage);
        QTest::newRow("unusual layout cut in half") << "cut-luma.jpg" << subsampledLuma.left(subsampledLuma.size() / 2);
        // The first 700 bytes are kept and everything after them is zeroed, so the length stays
        // the same as the whole file's.
        QTest::newRow("unusual layout, data zeroed")
            << "zero-luma.jpg" << subsampledLuma.left(700) + QByteArray(subsampledLuma.size() - 700, '\0');
        QTest::newRow("png cut in half") << "cut.png" << png.left(png.size() / 2);
        QTest::newRow("bmp cut short") << "cut.bmp" << whole["bmp"].chopped(100);
        // The GIF keeps three quarters of its bytes, and the BMP loses only its last 100 bytes.
        QTest::newRow("gif cut short") << "cut.gif" << whole["gif"].left(whole["gif"].size() * 3 / 4);
        QTest::newRow("pcx cut in half") << "cut.pcx" << whole["pcx"].left(whole["pcx"].size() / 2);
        QTest::newRow("tga cut in half") << "cut.tga" << whole["tga"].left(whole["tga"].size() / 2);
        QTest::newRow("jp2 cut in half") << "cut.jp2" << jp2.left(jp2.size() / 2);
        // The first 40 bytes hold the 22-byte placeable prefix, the 18-byte header and nothing of
        // the drawing.
        QTest::newRow("metafile header only") << "head.wmf" << fixtures::metafile(50, 40).left(40);
        // An 88-byte block with 1 in the first byte and " EMF" at offset 40, and zeros everywhere
        // else. The row expects loading to fail.
        QByteArray emf(88, '\0');
        emf[0] = 1;
        emf.replace(40, 4, " EMF");
        QTest::newRow("emf") << "vector.emf" << emf;
    }

    void badInputIsAnError() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString file = path(name);
        QVERIFY(fixtures::writeFile(file, bytes));
        const LoadResult loaded = loadImage(file);
        // A failed load must carry a non-blank error and an empty document: a null image and no
        // path. Thumbnailing the same file must also fail.
        QVERIFY(!loaded.ok());
        QVERIFY(!loaded.error.trimmed().isEmpty());
        QVERIFY(loaded.document.image.isNull());
        QVERIFY(loaded.document.path.isEmpty());
        QVERIFY(!makeThumbnail(file, {64, 64}).ok());
    }

    void missingFileIsAnError() {
        const LoadResult loaded = loadImage(path("does-not-exist.png"));
        QVERIFY(!loaded.ok());
        // The error text must name the file that was asked for.
        QVERIFY(loaded.error.contains("does-not-exist.png"));
    }

    void metafileIsDrawn() {
        const QString file = path("drawing.wmf");
        // 120 x 80 units at 72 units per inch gives a 120 x 80 pixel image. The red half covers x
        // < 60, so (20, 40) is red and (100, 40) is white.
        QVERIFY(fixtures::writeFile(file, fixtures::metafile(120, 80)));
        const LoadResult loaded = loadImage(file);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.document.fileFormat, FileFormat::Wmf);
        QCOMPARE(loaded.document.image.size(), QSize(120, 80));
        QCOMPARE(loaded.document.pixelFormat.kind, PixelKind::Rgb24);
        const QImage img = loaded.document.image;
        QCOMPARE(QColor(img.pixel(20, 40)), QColor(255, 0, 0));
        QCOMPARE(QColor(img.pixel(100, 40)), QColor(255, 255, 255));
        // Metafiles can be read but not written: saving to either metafile extension must fail.
        QVERIFY(!saveImage(img, path("out.wmf")).ok());
        QVERIFY(!saveImage(img, path("out.emf")).ok());
    }

    void displayDecodeIsReduced_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QSize>("limit");
        QTest::addColumn<QSize>("expected");
        // The source is 800x600 (4:3). A 200x200 box fits 200x150, which is a quarter of each
        // side.
        QTest::newRow("jpeg quarter") << "jpg" << QSize(200, 200) << QSize(200, 150);
        // Width limits first: 333 * 600 / 800 = 249.75, which is expected as 249.
        QTest::newRow("jpeg odd ratio") << "jpg" << QSize(333, 1000) << QSize(333, 249);
        // A box larger than the image leaves it at its own size, and isReduced is then false.
        QTest::newRow("jpeg not enlarged") << "jpg" << QSize(2000, 2000) << QSize(800, 600);
        QTest::newRow("jp2 levels") << "jp2" << QSize(100, 100) << QSize(100, 75);
        QTest::newRow("png scaled") << "png" << QSize(400, 400) << QSize(400, 300);
    }

    void displayDecodeIsReduced() {
        QFETCH(QString, extension);
        QFETCH(QSize, limit);
        QFETCH(QSize, expected);
        const QImage source = fixtures::halves(800, 600, Qt::red, Qt::blue);
        const QString file = path("display." + extension);
        QVERIFY(saveImage(source, file).ok());
        const LoadResult shown = decodeForDisplay(file, limit);
        QVERIFY2(shown.ok(), qPrintable(shown.error));
        QCOMPARE(shown.document.image.size(), expected);
        QCOMPARE(shown.document.originalSize, QSize(800, 600));
        // isReduced must be true exactly when the shown size differs from the file's size.
        QCOMPARE(shown.document.isReduced(), expected != QSize(800, 600));
        QVERIFY(!shown.document.camera.hasExif);
        // The information rows give the file's size, not the reduced bitmap's.
        const QList<InfoRow> rows = informationRows(shown.document);
        QCOMPARE(valueOf(rows, "照片宽度"), QStringLiteral("800"));
        QCOMPARE(valueOf(rows, "照片高度"), QStringLiteral("600"));
        // The reduced bitmap is checked against Qt's smooth scaling of the source, with an average
        // per-channel difference under 10.
        const QImage reference = source.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(meanDifference(shown.document.image, reference) < 10.0);
    }

    // Every JPEG layout libjpeg decodes loads, shows and thumbnails with libjpeg's pixels,
    // including the ones TurboJPEG's header call cannot name.
    void jpegLayoutsDecodeAsLibjpegDoes_data() {
        QTest::addColumn<bool>("rgbCoded");
        QTest::addColumn<QList<QSize>>("factors");
        QTest::newRow("4:2:0") << false << QList<QSize>{{2, 2}, {1, 1}, {1, 1}};
        QTest::newRow("4:4:4 rgb") << true << QList<QSize>{{1, 1}, {1, 1}, {1, 1}};
        QTest::newRow("asymmetric chroma") << false << QList<QSize>{{2, 2}, {2, 1}, {1, 2}};
        QTest::newRow("three to one") << false << QList<QSize>{{3, 1}, {1, 1}, {1, 1}};
        QTest::newRow("subsampled luma") << false << QList<QSize>{{1, 1}, {2, 2}, {2, 2}};
        QTest::newRow("rgb, blue subsampled") << true << QList<QSize>{{2, 2}, {2, 2}, {1, 1}};
        QTest::newRow("rgb, green subsampled") << true << QList<QSize>{{2, 1}, {1, 1}, {2, 1}};
    }

    void jpegLayoutsDecodeAsLibjpegDoes() {
        QFETCH(bool, rgbCoded);
        QFETCH(QList<QSize>, factors);
        // Smooth colour on the left, sharp edges on the right; sizes that leave partial MCUs.
        QImage content = fixtures::gradient(100, 60);
        {
            QPainter painter(&content);
            painter.drawImage(50, 0, fixtures::stripes(50, 60));
        }
        const QString file = path(QStringLiteral("layout-%1.jpg").arg(QTest::currentDataTag()));
        // The file is written straight through libjpeg with the row's sampling factors, not saved
        // by the engine.
        QVERIFY(fixtures::writeFile(file, fixtures::jpegWithSampling(content, rgbCoded, factors)));

        const LoadResult full = loadImage(file);
        QVERIFY2(full.ok(), qPrintable(full.error));
        QCOMPARE(full.document.originalSize, QSize(100, 60));
        QCOMPARE(full.document.pixelFormat.kind, PixelKind::Rgb24);
        const QImage reference = djpeg(file);
        QVERIFY(!reference.isNull());
        // A full load must equal djpeg's output pixel for pixel.
        QVERIFY(samePixels(full.document.image, reference));

        const LoadResult shown = decodeForDisplay(file, QSize(50, 30));
        QVERIFY2(shown.ok(), qPrintable(shown.error));
        QCOMPARE(shown.document.originalSize, QSize(100, 60));
        // Display decoding into a 50x30 box must match djpeg's 1/2 scaled decode exactly.
        QVERIFY(samePixels(shown.document.image, djpeg(file, {"-scale", "1/2"})));

        const Thumbnail thumb = makeThumbnail(file, QSize(25, 15));
        QVERIFY2(thumb.ok(), qPrintable(thumb.error));
        // A 25x15 thumbnail must match djpeg at 1/4 scale with the fast DCT and no fancy
        // upsampling, so it must decode with those same settings.
        QVERIFY(samePixels(thumb.image, djpeg(file, {"-scale", "1/4", "-dct", "fast", "-nosmooth"})));
    }

    void cameraDataReadBack() {
        const QString file = makeJpeg("camera.jpg", fixtures::stripes(64, 48));
        const fixtures::ExifValues values;
        // The default ExifValues are written, and the checks below compare against the same
        // object.
        const QString written = fixtures::writeCameraData(file, values);
        QVERIFY2(written.isEmpty(), qPrintable(written));

        const LoadResult loaded = loadImage(file);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        const CameraData& c = loaded.document.camera;
        QVERIFY(c.hasExif);
        QCOMPARE(c.make, values.make);
        QCOMPARE(c.model, values.model);
        QCOMPARE(c.flashpixVersion, QStringLiteral("0100"));
        QCOMPARE(c.dateTimeOriginal, values.dateTimeOriginal);
        QCOMPARE(c.dateTime, values.dateTime);
        QCOMPARE(c.exposureProgram, 2);
        // The fixed rationals come back as doubles: 1/250 is 0.004 and 56/10 is 5.6.
        QCOMPARE(c.exposureTime, 0.004);
        QCOMPARE(c.exposureBias, -2.0 / 3.0);
        QCOMPARE(c.maxAperture, 3.0);
        QCOMPARE(c.fNumber, 5.6);
        QCOMPARE(c.isoSpeed, 400);
        QCOMPARE(c.focalLength, 50.0);
        QCOMPARE(c.flash, 1);
        // The white point was written as two rationals, and the value read back is expected to be
        // the second one, 329/1000.
        QCOMPARE(c.whitePoint, 0.329);
        QCOMPARE(c.lightSource, 4);
        QCOMPARE(c.meteringMode, 5);
        QCOMPARE(c.colorSpace, 1);
        QCOMPARE(c.userComment, values.userComment);
        QCOMPARE(c.imageDescription, values.imageDescription);
        QVERIFY2(c.iptc.contains(values.iptc[0]) && c.iptc.contains(values.iptc[1])
                     && c.iptc.contains(values.iptc[2]), qPrintable(c.iptc.join("|")));

        // Reading the camera data alone must agree with the copy attached to a full load.
        const CameraData alone = readCameraData(file);
        QCOMPARE(alone.make, c.make);
        QCOMPARE(alone.iptc, c.iptc);

        const QList<InfoRow> rows = informationRows(loaded.document);
        // There are 21 fixed rows, in this order. Height comes before width, and fractional
        // numbers are written with the locale's decimal point. A flash value of 1 shows as used.
        const QList<InfoRow> fixed = {
            {"相机厂家", "FotoCam"},
            {"相机型号", "FC-100"},
            {"固件版本", "0100"},
            {"拍摄时间", "2008:07:01 10:20:30"},
            {"修改时间", "2009:01:02 03:04:05"},
            {"曝光模式", "2"},
            {"快门速度", localNumber("0.004")},
            {"曝光补偿", localNumber("-0.666666666666667")},
            {"最大光圈", "3"},
            {"光圈系数", localNumber("5.6")},
            {"感光度ISO", "400"},
            {"焦距", "50"},
            {"闪光灯", "使用"},
            {"白平衡", localNumber("0.329")},
            {"光源", "4"},
            {"测光方式", "5"},
            {"照片高度", "48"},
            {"照片宽度", "64"},
            {"色彩空间", "1"},
            {"用户注释", "北京的冬天"},
            {"照片描述", "Lake view"},
        };
        QCOMPARE(rows.mid(0, fixed.size()), fixed);
        // The only rows after the fixed ones are one per IPTC string. In each, the caption and the
        // value are both the string itself.
        QCOMPARE(rows.size(), fixed.size() + c.iptc.size());
        for (qsizetype i = 0; i < c.iptc.size(); ++i)
            QCOMPARE(rows[fixed.size() + i], (InfoRow{c.iptc[i], c.iptc[i]}));
    }

    void legacyChineseTextIsDecoded() {
        const QString file = makeJpeg("gbk.jpg", fixtures::stripes(16, 16));
        // "西湖" in the Chinese Windows code page, as older software wrote it.
        const QByteArray gbk("\xCE\xF7\xBA\xFE");
        QVERIFY(fixtures::writeExifBytes(file, "Exif.Image.ImageDescription", gbk).isEmpty());
        // A second tag in the same file holds UTF-8 bytes. Each tag is decoded on its own, so the
        // legacy-encoded tag and the UTF-8 tag must both read correctly.
        QVERIFY(fixtures::writeExifBytes(file, "Exif.Image.Make", "Caf\xC3\xA9").isEmpty());
        const CameraData c = readCameraData(file);
        QCOMPARE(c.imageDescription, QStringLiteral("西湖"));
        QCOMPARE(c.make, QStringLiteral("Café"));
    }

    void cameraDataIsResetByTheNextLoad() {
        const QString withExif = makeJpeg("with-exif.jpg", fixtures::stripes(40, 30));
        QVERIFY(fixtures::writeCameraData(withExif).isEmpty());
        const QString without = path("without.png");
        QVERIFY(saveImage(fixtures::stripes(50, 20), without).ok());

        // The EXIF load comes first, so any camera data left over from it would show up in the
        // PNG's document.
        QVERIFY(loadImage(withExif).document.camera.hasExif);
        const LoadResult plain = loadImage(without);
        QVERIFY(plain.ok());
        const CameraData& c = plain.document.camera;
        QVERIFY(!c.hasExif);
        QVERIFY(c.make.isEmpty() && c.model.isEmpty() && c.userComment.isEmpty() && c.iptc.isEmpty());
        const QList<InfoRow> rows = informationRows(plain.document);
        // A file without EXIF still produces all 21 fixed rows and no IPTC rows. Text rows are
        // empty, numbers are "0" and the flash shows as not used.
        QCOMPARE(rows.size(), 21);
        for (const char* text : {"相机厂家", "相机型号", "固件版本", "拍摄时间", "修改时间", "用户注释", "照片描述"})
            QCOMPARE(valueOf(rows, text), QString());
        for (const char* number : {"曝光模式", "快门速度", "曝光补偿", "最大光圈", "光圈系数", "感光度ISO", "焦距",
                                   "白平衡", "光源", "测光方式", "色彩空间"})
            QCOMPARE(valueOf(rows, number), QStringLiteral("0"));
        QCOMPARE(valueOf(rows, "闪光灯"), QStringLiteral("未使用"));
        QCOMPARE(valueOf(rows, "照片宽度"), QStringLiteral("50"));
        QCOMPARE(valueOf(rows, "照片高度"), QStringLiteral("20"));
    }

    void flashRow_data() {
        QTest::addColumn<int>("flash");
        QTest::addColumn<QString>("shown");
        // The expected texts follow bit 0 of the value: 1 and 25 are odd and show used, while 16
        // and 24 are even and show not used.
        QTest::newRow("none") << 0 << "未使用";
        QTest::newRow("fired") << 1 << "使用";
        QTest::newRow("off, did not fire") << 16 << "未使用";
        QTest::newRow("auto, did not fire") << 24 << "未使用";
        QTest::newRow("auto, fired") << 25 << "使用";
    }

    void flashRow() {
        QFETCH(int, flash);
        QFETCH(QString, shown);
        CameraData c;
        c.flash = flash;
        // The row builder that takes a CameraData and a size is used directly, with no file
        // involved.
        QCOMPARE(valueOf(informationRows(c, QSize(1, 1)), "闪光灯"), shown);
    }

    void numberFormat_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("small") << 0.004 << "0.004";
        QTest::newRow("fraction") << 5.6 << "5.6";
        // Whole numbers are shown without a decimal point.
        QTest::newRow("whole") << 1250.0 << "1250";
        QTest::newRow("negative") << -1.5 << "-1.5";
        // Very small values switch to exponent form with a capital E and no padding.
        QTest::newRow("tiny") << 0.00001 << "1E-5";
    }

    void numberFormat() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatInfoNumber(value), localNumber(text));
    }

    void thumbnailPrefersEmbeddedExif() {
        // The photo is entirely red and the embedded thumbnail entirely blue, so the centre
        // pixel's colour shows which source was used.
        const QString file = makeJpeg("thumbed.jpg", fixtures::halves(1600, 1200, Qt::red, Qt::red));
        QImage small(160, 120, QImage::Format_RGB32);
        small.fill(Qt::blue);
        const QString written = fixtures::writeExifThumbnail(file, small);
        QVERIFY2(written.isEmpty(), qPrintable(written));

        // The 160x120 embedded image fills a 160 box, so it is used as it is.
        const Thumbnail fromExif = makeThumbnail(file, {160, 160});
        QVERIFY2(fromExif.ok(), qPrintable(fromExif.error));
        QVERIFY(fromExif.fromExif);
        QCOMPARE(fromExif.image.size(), QSize(160, 120));
        QVERIFY(qBlue(fromExif.image.pixel(80, 60)) > 200 && qRed(fromExif.image.pixel(80, 60)) < 60);

        // Too small for the box asked for: the photo itself is decoded.
        const Thumbnail decoded = makeThumbnail(file, {400, 400});
        QVERIFY(decoded.ok());
        QVERIFY(!decoded.fromExif);
        QCOMPARE(decoded.image.size(), QSize(400, 300));
        QVERIFY(qRed(decoded.image.pixel(200, 150)) > 200 && qBlue(decoded.image.pixel(200, 150)) < 60);

        const QString plain = makeJpeg("plain.jpg", fixtures::stripes(300, 100));
        const Thumbnail noExif = makeThumbnail(plain, {120, 120});
        QVERIFY(noExif.ok());
        QVERIFY(!noExif.fromExif);
        // With no EXIF thumbnail, 300x100 fits a 120 box as 120x40.
        QCOMPARE(noExif.image.size(), QSize(120, 40));
    }

    void thumbnailsOnAllCores() {
        QStringList paths;
        const QStringList extensions = {"jpg", "png", "pcx", "tga", "gif", "tif", "jp2", "bmp"};
        // Sixteen files cycle through the eight extensions, so each format appears twice (JPEG at
        // i = 0 and 8). All are wider than tall, so a 100 box always gives width 100.
        for (int i = 0; i < 16; ++i) {
            const QString file = path(QStringLiteral("many-%1.%2").arg(i).arg(extensions[i % extensions.size()]));
            QVERIFY(saveImage(fixtures::stripes(300 + i, 200), file).ok());
            // The JPEGs also get an EXIF thumbnail, so both thumbnail sources run in the same
            // batch.
            if (file.endsWith(".jpg"))
                QVERIFY(fixtures::writeExifThumbnail(file, fixtures::stripes(160, 107)).isEmpty());
            paths << file;
        }
        // A missing file is appended, so the batch has 17 entries and the last must fail.
        paths << path("missing.jpg");
        QFuture<Thumbnail> future = makeThumbnails(paths, {100, 100});
        future.waitForFinished();
        const QList<Thumbnail> results = future.results();
        // There is one result per path, and results[i].path must equal paths[i], so results stay
        // in input order.
        QCOMPARE(results.size(), paths.size());
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(results[i].path, paths[i]);
            QVERIFY2(results[i].ok(), qPrintable(results[i].error));
            QCOMPARE(results[i].image.width(), 100);
        }
        QVERIFY(!results.last().ok());
        QVERIFY(results.last().image.isNull());
    }

    void savingVerifiesAndKeepsOldFileOnFailure() {
        const QString file = path("keep.png");
        QVERIFY(fixtures::writeFile(file, "old bytes"));
        // A null image cannot be saved, and the failed save must leave the existing file's bytes
        // in place.
        QVERIFY(!saveImage(QImage(), file).ok());
        QCOMPARE(fixtures::readFile(file), QByteArray("old bytes"));
        // Saving fails when the extension is unknown or missing.
        QVERIFY(!saveImage(fixtures::stripes(4, 4), path("name.xyz")).ok());
        QVERIFY(!saveImage(fixtures::stripes(4, 4), path("no-extension")).ok());

        const QString bmp = path("as-bmp.png");
        // saveImageAs writes the requested format whatever the name says, so the .png file starts
        // with "BM".
        QVERIFY(saveImageAs(fixtures::stripes(10, 10), bmp, FileFormat::Bmp).ok());
        QVERIFY(fixtures::readFile(bmp).startsWith("BM"));
    }

    void tiffIsLzwCompressed() {
        const QString file = path("lzw.tif");
        QVERIFY(saveImage(fixtures::stripes(64, 64), file).ok());
        // The file is opened with libtiff directly, so the check reads the stored compression tag
        // rather than anything the engine reports.
        TIFF* tiff = TIFFOpen(QFile::encodeName(file).constData(), "r");
        QVERIFY(tiff);
        // Starts at 0 so that a missing tag fails the comparison.
        uint16_t compression = 0;
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFClose(tiff);
        QCOMPARE(compression, uint16_t(COMPRESSION_LZW));
    }

    void gifOfManyColoursWithTransparency() {
        // The colours vary on every pixel, well beyond one GIF palette, and columns 0 to 7 are
        // fully transparent.
        QImage source(64, 64, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                source.setPixel(x, y, x < 8 ? qRgba(0, 0, 0, 0) : qRgb(x * 4, y * 4, (x + y) * 2));
        const QString file = path("many.gif");
        QVERIFY(saveImage(source, file).ok());
        const LoadResult loaded = loadImage(file);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        const QImage img = loaded.document.image.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(img.pixel(3, 30)), 0);
        QCOMPARE(qAlpha(img.pixel(40, 30)), 255);
        // Only the opaque columns from x = 8 on are compared. The reduced palette may shift
        // colours by up to an average of 10 per channel.
        QImage opaque = source.copy(8, 0, 56, 64);
        const double difference = meanDifference(img.copy(8, 0, 56, 64), opaque);
        QVERIFY2(difference < 10.0, qPrintable(QString::number(difference)));
    }

    void alphaIsFlattenedOnWhiteWhereItCannotBeKept() {
        // A fully transparent source: formats without alpha must turn it into near-white, not
        // black.
        QImage source(20, 20, QImage::Format_ARGB32);
        source.fill(qRgba(0, 0, 0, 0));
        for (const char* ext : {"jpg", "bmp", "ppm", "pcx"}) {
            const QString file = path(QStringLiteral("transparent.%1").arg(ext));
            QVERIFY(saveImage(source, file).ok());
            const QImage back = loadImage(file).document.image;
            QVERIFY2(qRed(back.pixel(10, 10)) > 245 && qBlue(back.pixel(10, 10)) > 245, ext);
        }
    }

    void largeIconIsScaledToFit() {
        const QString file = path("big.ico");
        // 512x300 is expected back as 256x150: scaled to fit while keeping its proportions.
        QVERIFY(saveImage(fixtures::stripes(512, 300), file).ok());
        const LoadResult loaded = loadImage(file);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.document.image.size(), QSize(256, 150));
    }

    void quarterTurns_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<int>("turns");   // anticlockwise quarter turns expected
        QTest::newRow("90") << 90.0 << 1;
        QTest::newRow("180") << 180.0 << 2;
        QTest::newRow("270") << 270.0 << 3;
        // Angles are reduced to quarter turns: -90 gives 3 and 450 gives 1.
        QTest::newRow("-90") << -90.0 << 3;
        QTest::newRow("450") << 450.0 << 1;
        QTest::newRow("360") << 360.0 << 0;
    }

    void quarterTurns() {
        QFETCH(double, degrees);
        QFETCH(int, turns);
        const QImage source = fixtures::stripes(7, 4);
        const QImage out = rotated(source, degrees, Qt::black);
        // Odd turn counts swap width and height.
        QCOMPARE(out.size(), turns % 2 ? source.size().transposed() : source.size());
        // rotatedSize must predict the size that rotated actually produces.
        QCOMPARE(rotatedSize(source.size(), degrees), out.size());
        const int w = source.width(), h = source.height();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                QPoint to;
                switch (turns) {
                case 0: to = {x, y}; break;
                // With w = 7, the top-left pixel (0, 0) lands at (0, 6), the bottom-left of the
                // 4x7 result.
                case 1: to = {y, w - 1 - x}; break;          // anticlockwise
                case 2: to = {w - 1 - x, h - 1 - y}; break;
                default: to = {h - 1 - y, x}; break;         // clockwise
                }
                QCOMPARE(out.pixel(to), source.pixel(x, y));
            }
        }
    }

    void quarterTurnsKeepPixelFormat_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("1-bit") << QImage::Format_Mono;
        QTest::newRow("palette") << QImage::Format_Indexed8;
        QTest::newRow("grey") << QImage::Format_Grayscale8;
        QTest::newRow("grey16") << QImage::Format_Grayscale16;
    }

    void quarterTurnsKeepPixelFormat() {
        QFETCH(QImage::Format, format);
        const QImage source = fixtures::stripesAs(9, 5, format);
        for (int turns : {1, 2, 3}) {
            // The format must survive each turn, and turning back by 4 - turns must restore the
            // source exactly.
            const QImage out = rotatedQuarterTurns(source, turns);
            QCOMPARE(out.format(), format);
            QCOMPARE(rotatedQuarterTurns(out, 4 - turns), source);
        }
    }

    void freeRotationGrowsCanvasWithBackground() {
        const QImage source = fixtures::halves(100, 50, Qt::red, Qt::blue);
        const QColor background(10, 200, 30);
        const QImage out = rotated(source, 30.0, background);
        QCOMPARE(out.size(), QSize(112, 94));   // ceil(100 cos 30 + 50 sin 30), ceil(100 sin 30 + 50 cos 30)
        // All four corners lie outside the rotated picture, so each one shows the background
        // colour.
        for (const QPoint corner : {QPoint(0, 0), QPoint(111, 0), QPoint(0, 93), QPoint(111, 93)})
            QCOMPARE(QColor(out.pixel(corner)), background);
        const QPoint c(out.width() / 2, out.height() / 2);
        // Anticlockwise: the right (blue) half swings up over the centre, the left (red) half
        // down below it.
        QCOMPARE(QColor(out.pixel(c + QPoint(0, -20))), QColor(Qt::blue));
        QCOMPARE(QColor(out.pixel(c + QPoint(0, 20))), QColor(Qt::red));

        const QImage clockwise = rotated(source, -30.0, background);
        QCOMPARE(clockwise.size(), QSize(112, 94));
        QCOMPARE(QColor(clockwise.pixel(c + QPoint(0, 20))), QColor(Qt::blue));
        QCOMPARE(QColor(clockwise.pixel(c + QPoint(0, -20))), QColor(Qt::red));

        // Antialiased edges blend with the background; without, every pixel is one of the three.
        const QImage hard = rotated(source, 30.0, background, false);
        bool blended = false;
        // Row 20 crosses the rotated picture's edges. Row 20 of the antialiased image must contain
        // at least one blended pixel, while every pixel of the same row in the hard image must be
        // pure.
        for (int x = 0; x < out.width(); ++x) {
            const QColor p = out.pixel(x, 20);
            blended = blended || (p != background && p != QColor(Qt::red) && p != QColor(Qt::blue));
            const QColor q = hard.pixel(x, 20);
            QVERIFY(q == background || q == QColor(Qt::red) || q == QColor(Qt::blue));
        }
        QVERIFY(blended);

        // A transparent background adds an alpha channel: the corners are clear and the centre
        // stays opaque.
        const QImage transparentCorners = rotated(source, 45.0, QColor(0, 0, 0, 0));
        QVERIFY(transparentCorners.hasAlphaChannel());
        QCOMPARE(qAlpha(transparentCorners.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(transparentCorners.pixel(transparentCorners.width() / 2, transparentCorners.height() / 2)), 255);

        // A null image rotates to a null image through both functions.
        QVERIFY(rotated(QImage(), 30.0, background).isNull());
        QVERIFY(rotatedQuarterTurns(QImage(), 1).isNull());
    }

    void flips() {
        const QImage source = fixtures::stripes(6, 3);
        const QImage h = flippedHorizontally(source);
        const QImage v = flippedVertically(source);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 6; ++x) {
                // A horizontal flip sends x to 5 - x, and a vertical flip sends y to 2 - y, in a
                // 6x3 image.
                QCOMPARE(h.pixel(5 - x, y), source.pixel(x, y));
                QCOMPARE(v.pixel(x, 2 - y), source.pixel(x, y));
            }
        }
        const QImage mono = fixtures::stripesAs(9, 4, QImage::Format_Mono);
        // Flips keep the 1-bit format, and two vertical flips give back the original.
        QCOMPARE(flippedHorizontally(mono).format(), QImage::Format_Mono);
        QCOMPARE(flippedVertically(flippedVertically(mono)), mono);
    }
};

// Runs the tests without a widget application.
QTEST_GUILESS_MAIN(TestImage)
#include "test_image.moc"
