// Tests of the image view widget on the offscreen platform.

#include <QFile>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <limits>

#include "platform/image/ImageDocument.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageView.h"

using namespace image;

// Registered so the data columns below can hold pixel kinds and image formats.
Q_DECLARE_METATYPE(image::PixelKind)
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// Red top-left, blue top-right, green bottom-left, yellow bottom-right, split at width / 2 and
// height / 2, so a sampled colour tells which quadrant is shown.
QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? (y < height / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                               : (y < height / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 0)));
    return image;
}

// Builds a vertical wheel event at a viewport position, 120 being one notch, and sends it straight
// to the viewport, so it is handled before sendEvent returns.
void wheel(ImageView& view, int delta, QPointF at = {100, 100}) {
    QWheelEvent event(at, view.viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &event);
}

QColor shownAt(ImageView& view, QPoint at) {
    // grab() renders the viewport now, so the colour reflects the current zoom and scroll without
    // waiting for a paint event.
    return QColor(view.viewport()->grab().toImage().pixel(at));
}

}  // namespace

class TestImageView final : public QObject {
    Q_OBJECT

private:
    // A shown view with a 400 x 300 viewport.
    std::unique_ptr<ImageView> makeView() {
        // qWaitForWindowExposed only warns on failure; the test then goes on with the view as it
        // is.
        auto view = std::make_unique<ImageView>();
        view->resize(400, 300);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qWarning("view not exposed");
        return view;
    }

private slots:
    // Zero, negative and NaN are refused; small and large positive values are kept as given.
    void zoomRefusesValuesNotAboveZero_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -10.0 << false;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("tiny") << 0.01 << true;
        QTest::newRow("half") << 50.0 << true;
        QTest::newRow("large") << 2500.0 << true;
    }

    void zoomRefusesValuesNotAboveZero() {
        QFETCH(double, value);
        QFETCH(bool, accepted);
        auto view = makeView();
        view->setImage(quadrants(200, 100));
        // A known zoom of 80 first, so a refused value can be seen to leave it at 80.
        QVERIFY(view->setZoom(80));
        QCOMPARE(view->setZoom(value), accepted);
        QCOMPARE(view->zoom(), accepted ? value : 80.0);
    }

    // Expected scroll bars after fitting: fitting to width lets a tall image overflow downward,
    // fitting to height lets a wide one overflow sideways, and whole-image fit never needs a bar.
    void fitModes_data() {
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("horizontalBar");
        QTest::addColumn<bool>("verticalBar");
        QTest::newRow("fit wide") << QSize(800, 400) << "fit" << false << false;
        QTest::newRow("fit tall") << QSize(300, 900) << "fit" << false << false;
        QTest::newRow("fit small image enlarged") << QSize(40, 30) << "fit" << false << false;
        QTest::newRow("width of wide") << QSize(800, 400) << "width" << false << false;
        QTest::newRow("width of tall") << QSize(400, 1000) << "width" << false << true;
        QTest::newRow("height of tall") << QSize(300, 900) << "height" << false << false;
        QTest::newRow("height of wide") << QSize(1200, 300) << "height" << true << false;
    }

    void fitModes() {
        QFETCH(QSize, imageSize);
        QFETCH(QString, mode);
        QFETCH(bool, horizontalBar);
        QFETCH(bool, verticalBar);
        auto view = makeView();
        view->setImage(quadrants(imageSize.width(), imageSize.height()));
        // Taken before fitting: the largest viewport, with no scroll bars, which whole-image fit
        // is measured against.
        const QSize area = view->maximumViewportSize();
        if (mode == "fit")
            view->fit();
        else if (mode == "width")
            view->fitToWidth();
        else
            view->fitToHeight();
        // Lets the view apply the new zoom to its scroll bars and viewport before they are read.
        QCoreApplication::processEvents();

        const double f = view->zoom() / 100.0;
        const QSize viewport = view->viewport()->size();
        if (mode == "fit") {
            // Zoom is a percentage, so f is the scale: with a 400 × 300 area, 800 × 400 gives
            // min(0.5, 0.75) = 0.5 and 40 × 30 gives 10.
            QCOMPARE(f, std::min(double(area.width()) / imageSize.width(), double(area.height()) / imageSize.height()));
        } else if (mode == "width") {
            // Width and height fits are measured against the viewport after fitting, which a
            // scroll bar may have narrowed, to within one pixel.
            QVERIFY(std::abs(imageSize.width() * f - viewport.width()) < 1.0);
        } else {
            QVERIFY(std::abs(imageSize.height() * f - viewport.height()) < 1.0);
        }
        QCOMPARE(view->horizontalScrollBar()->maximum() > 0, horizontalBar);
        QCOMPARE(view->verticalScrollBar()->maximum() > 0, verticalBar);
    }

    // With no image, all three fits leave the zoom at 70.
    void fitOnEmptyViewKeepsZoom() {
        auto view = makeView();
        QVERIFY(view->setZoom(70));
        view->fit();
        view->fitToWidth();
        view->fitToHeight();
        QCOMPARE(view->zoom(), 70.0);
    }

    void wheelZoomsEightPercentPerNotch() {
        auto view = makeView();
        view->setImage(quadrants(2000, 2000));
        QVERIFY(view->setZoom(100));
        QSignalSpy spy(view.get(), &ImageView::zoomChanged);

        // One notch up multiplies the zoom by 1.08 and emits zoomChanged once, carrying the new
        // zoom.
        wheel(*view, 120);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), view->zoom());
        QVERIFY(std::abs(view->zoom() - 108.0) < 1e-9);
        // The image point under the mouse stays there: (100, 100) at 100 % is now at 108 %.
        QCOMPARE(view->horizontalScrollBar()->value(), 8);
        QCOMPARE(view->verticalScrollBar()->value(), 8);

        // A notch down divides by 1.08, back to 100 within 1e-9.
        wheel(*view, -120);
        QCOMPARE(spy.size(), 2);
        QVERIFY(std::abs(view->zoom() - 100.0) < 1e-9);

        // A delta of 240 counts as two notches: 1.08² = 1.1664, so 116.64, still with one signal
        // for the event.
        wheel(*view, 240);
        QVERIFY(std::abs(view->zoom() - 116.64) < 1e-9);
        QCOMPARE(spy.size(), 3);

        QVERIFY(view->setZoom(50));
        view->fit();
        QCOMPARE(spy.size(), 3);   // only the wheel notifies
    }

    // At 100 % a 1000 × 800 image overflows the 400 × 300 viewport, so the bars reach at least the
    // overflow, 600 and 500.
    void scrollsWhenLargerThanViewport() {
        auto view = makeView();
        view->setImage(quadrants(1000, 800));
        QVERIFY(view->setZoom(100));
        QCoreApplication::processEvents();
        QVERIFY(view->horizontalScrollBar()->maximum() >= 1000 - 400);
        QVERIFY(view->verticalScrollBar()->maximum() >= 800 - 300);
        // Bottom-right quadrant after scrolling to the end.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        // Scrolled to the end, the viewport's centre shows the bottom-right quadrant, yellow.
        QCOMPARE(shownAt(*view, {200, 150}), QColor(255, 255, 0));

        QVERIFY(view->setZoom(10));
        QCoreApplication::processEvents();
        // At 10 % the image is 100 × 80 and fits, so neither bar can move.
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    }

    void paintsScaledAndCentred() {
        auto view = makeView();
        view->setBackground(QColor(12, 34, 56));
        view->setImage(quadrants(200, 100));
        QVERIFY(view->setZoom(50));   // 100 x 50, centred in 400 x 300
        QCoreApplication::processEvents();
        const QSize v = view->viewport()->size();
        // Top-left of the centred image from the real viewport size, about (150, 125) for 400 ×
        // 300; the samples sit 10 pixels inside each 50 × 25 quadrant.
        const QPoint topLeft((v.width() - 100) / 2, (v.height() - 50) / 2);
        QCOMPARE(shownAt(*view, topLeft + QPoint(10, 10)), QColor(255, 0, 0));
        QCOMPARE(shownAt(*view, topLeft + QPoint(90, 10)), QColor(0, 0, 255));
        QCOMPARE(shownAt(*view, topLeft + QPoint(10, 40)), QColor(0, 255, 0));
        QCOMPARE(shownAt(*view, topLeft + QPoint(90, 40)), QColor(255, 255, 0));
        // A corner away from the image shows the background colour.
        QCOMPARE(shownAt(*view, {5, 5}), QColor(12, 34, 56));
    }

    void paintsPartOfAHugeZoom() {
        auto view = makeView();
        view->setImage(quadrants(400, 400));
        QVERIFY(view->setZoom(1600));   // 6400 x 6400: only the visible part is scaled
        QCoreApplication::processEvents();
        // Scrolled to 6200, viewport x 100 is content x 6300, image x 393.75, in the right half; y
        // 100 + 100 = 200 is image y 12.5, the top half, so blue.
        view->horizontalScrollBar()->setValue(6400 - 200);
        view->verticalScrollBar()->setValue(100);
        QCOMPARE(shownAt(*view, {100, 100}), QColor(0, 0, 255));
        // Scrolled to the bottom the same point shows yellow, and back at the left edge green.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCOMPARE(shownAt(*view, {100, 100}), QColor(255, 255, 0));
        view->horizontalScrollBar()->setValue(0);
        QCOMPARE(shownAt(*view, {100, 100}), QColor(0, 255, 0));
    }

    void clearShowsOnlyBackground() {
        auto view = makeView();
        view->setImage(quadrants(300, 200));
        view->setBackground(QColor(200, 10, 10));
        // clear() drops the image: no size, pixel kind None, no bits, a null image, and only the
        // background painted.
        view->clear();
        QVERIFY(view->isEmpty());
        QCOMPARE(view->imageWidth(), 0);
        QCOMPARE(view->imageHeight(), 0);
        QCOMPARE(view->pixelKind(), PixelKind::None);
        QCOMPARE(view->bitsPerPixel(), 0);
        const QImage shot = view->viewport()->grab().toImage();
        for (const QPoint p : {QPoint(0, 0), QPoint(200, 150), QPoint(shot.width() - 1, shot.height() - 1)})
            QCOMPARE(QColor(shot.pixel(p)), QColor(200, 10, 10));
        QVERIFY(view->image().isNull());
    }

    // RGB32 counts as 24 bits; the float format is reported as Other with 32 bits.
    void bitmapFacts_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<PixelKind>("kind");
        QTest::addColumn<int>("bits");
        QTest::newRow("1-bit") << QImage::Format_Mono << PixelKind::OneBit << 1;
        QTest::newRow("palette") << QImage::Format_Indexed8 << PixelKind::Palette8 << 8;
        QTest::newRow("grey") << QImage::Format_Grayscale8 << PixelKind::Grey8 << 8;
        QTest::newRow("grey16") << QImage::Format_Grayscale16 << PixelKind::Grey16 << 16;
        QTest::newRow("colour") << QImage::Format_RGB32 << PixelKind::Rgb24 << 24;
        QTest::newRow("float") << QImage::Format_RGBA32FPx4 << PixelKind::Other << 32;
    }

    void bitmapFacts() {
        QFETCH(QImage::Format, format);
        QFETCH(PixelKind, kind);
        QFETCH(int, bits);
        auto view = makeView();
        // A 30 × 20 image converted to each format; the view reports its size, kind and bits.
        view->setImage(quadrants(30, 20).convertToFormat(format));
        QCOMPARE(view->imageWidth(), 30);
        QCOMPARE(view->imageHeight(), 20);
        QCOMPARE(view->pixelKind(), kind);
        QCOMPARE(view->bitsPerPixel(), bits);
    }

    void documentKeepsTheFilesFormatAndLoadsFullSizeOnDemand() {
        QTemporaryDir dir;
        const QString file = dir.filePath("photo.jpg");
        const QImage grey = quadrants(1600, 1200).convertToFormat(QImage::Format_Grayscale8);
        // A grey JPEG of 1600 × 1200 is saved and loaded reduced to fit 400 × 300, so the document
        // holds a smaller bitmap.
        QVERIFY(saveImage(grey, file).ok());
        const LoadResult shown = loadImage(file, {.maxSize = QSize(400, 300)});
        QVERIFY2(shown.ok(), qPrintable(shown.error));
        QVERIFY(shown.document.isReduced());

        auto view = makeView();
        view->setDocument(shown.document);
        // The view reports the file's full size and grey kind, not those of the reduced bitmap.
        QCOMPARE(view->imageWidth(), 1600);
        QCOMPARE(view->imageHeight(), 1200);
        QCOMPARE(view->pixelKind(), PixelKind::Grey8);
        QCOMPARE(view->bitsPerPixel(), 8);
        view->fit();
        // Fitting uses the full size: 400 / 1600 = 300 / 1200 = 0.25, so 25 %.
        QVERIFY(std::abs(view->zoom() - 25.0) < 1e-9);
        // Viewport (50, 50) at 25 % is image (200, 200), in the red quadrant; JPEG and the
        // reduction allow 3 grey levels.
        const int expected = qGray(grey.pixel(200, 200));
        QVERIFY(std::abs(qGray(shownAt(*view, {50, 50}).rgb()) - expected) <= 3);

        // At 100 % the view needs the whole image; (50, 50) is still in the red quadrant, and
        // image() now returns the full size.
        QVERIFY(view->setZoom(100));   // needs the real pixels
        QVERIFY(std::abs(qGray(shownAt(*view, {50, 50}).rgb()) - expected) <= 3);
        QCOMPARE(view->image().size(), QSize(1600, 1200));
    }

    // The reduced bitmap is never handed out as the image: without its file the view has no
    // image to give, says why, and gives the whole one once the file is back.
    void reducedDocumentWithoutItsFileHasNoImage() {
        QTemporaryDir dir;
        const QString file = dir.filePath("photo.jpg");
        const QImage source = quadrants(1600, 1200);
        QVERIFY(saveImage(source, file).ok());
        // The file's bytes are kept so the file can be written back after it is removed.
        const QByteArray bytes = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const LoadResult shown = loadImage(file, {.maxSize = QSize(400, 300)});
        QVERIFY2(shown.ok(), qPrintable(shown.error));
        QVERIFY(shown.document.isReduced());
        QVERIFY(QFile::remove(file));

        auto view = makeView();
        view->setDocument(shown.document);
        QVERIFY(view->setZoom(100));   // painting wants the real pixels too, and cannot have them
        // grab() forces a paint, which tries the full load while the file is gone.
        view->viewport()->grab();
        QVERIFY(view->image().isNull());
        // The error names the missing file.
        QVERIFY2(view->fullImageError().contains("photo.jpg"), qPrintable(view->fullImageError()));
        QVERIFY(view->image().isNull());   // asked again, still not the reduced bitmap
        // The view is still not empty and reports the full width.
        QVERIFY(!view->isEmpty());
        QCOMPARE(view->imageWidth(), 1600);

        QFile back(file);
        // Once the file is back, image() loads the whole picture and the error is cleared.
        QVERIFY(back.open(QIODevice::WriteOnly) && back.write(bytes) == bytes.size());
        back.close();
        QCOMPARE(view->image().size(), QSize(1600, 1200));
        QVERIFY(view->fullImageError().isEmpty());
    }

    // A loader that comes back with less than the whole image has failed.
    void loaderGivingASmallerImageFails() {
        auto view = makeView();
        const QImage full = quadrants(800, 600);
        int calls = 0;
        // The first call to the loader returns 400 × 300, less than the full 800 × 600, the second
        // the full image; calls counts them.
        view->setReducedImage(full.scaled(200, 150), full.size(), {}, [&](QString*) {
            ++calls;
            return calls == 1 ? full.scaled(400, 300) : full;
        });
        // The short result counts as a failure: no image, and an error.
        QVERIFY(view->image().isNull());
        QVERIFY(!view->fullImageError().isEmpty());
        // Asked again, the view calls the loader a second time, so a failure is not kept for later
        // requests.
        QCOMPARE(view->image(), full);
        QCOMPARE(calls, 2);
    }
};

// QTEST_MAIN creates a QApplication, as widgets require, and runs the slots.
QTEST_MAIN(TestImageView)
#include "test_imageview.moc"
