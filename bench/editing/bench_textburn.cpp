// Burning text boxes into a 24 MP photo (plain, solid background, soft shadow, transparency,
// circle, wave and arc, Latin and Chinese), against a full-size decode of the same photo's
// JPEG file; the burn-in followed by writing the JPEG; and one step of the text dialog's
// transparency bar with a box selected on the 24 MP photo, repainted. Prints medians and
// ratios.
//
//   build/bench/editing/bench_textburn [rounds]      (offscreen unless a display is set)
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "support/BenchClock.h"
#include "support/PhotoPictures.h"
#include "viewer/text/TFrm_AddText.h"
#include "viewer/text/TextBoxItem.h"
#include "viewer/text/TextLayer.h"
#include "viewer/text/TextPainting.h"

namespace {

using bench::median;

using viewer::text::CurveShape;
using viewer::text::PlacedText;
using viewer::text::TextStyle;

// What a person puts on a holiday photo: a few boxes of large text in several styles.
QList<PlacedText> typicalBoxes() {
    TextStyle base;
    base.font.setPixelSize(120);
    QList<PlacedText> boxes;
    TextStyle s = base;
    boxes.append({QRectF(200, 200, 2400, 300), QStringLiteral("Summer 2008 海边的日落"), s});
    s.backgroundStyle = Qt::SolidPattern;
    s.background = Qt::yellow;
    s.borderWidth = 6;
    boxes.append({QRectF(200, 3300, 2000, 300), QStringLiteral("Fotarix 晴窗影册"), s});
    s = base;
    s.softShadow = true;
    s.color = Qt::white;
    boxes.append({QRectF(3000, 200, 2800, 400), QStringLiteral("Shadowed caption 阴影"), s});
    s = base;
    s.transparency = 128;
    s.curve = CurveShape::Circle;
    boxes.append(
        {QRectF(3400, 1200, 1600, 1600), QStringLiteral("ROUND AND ROUND 圆形文字 AROUND"), s});
    s.transparency = 255;
    s.curve = CurveShape::Wave;
    boxes.append({QRectF(200, 1200, 3000, 700), QStringLiteral("Waves on the sea 波浪"), s});
    s.curve = CurveShape::Arc;
    boxes.append({QRectF(200, 2000, 3000, 1100), QStringLiteral("A bow of letters 弓形"), s});
    return boxes;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    image::installCodecs();
    QTemporaryDir dir;
    const QString photoFile = dir.filePath(QStringLiteral("photo.jpg"));
    const QString outFile = dir.filePath(QStringLiteral("out.jpg"));
    if (!image::saveImage(bench::noisyPhoto24mp(), photoFile).ok()) return 1;
    const QList<PlacedText> boxes = typicalBoxes();

    std::vector<double> decode, burn, burnSave;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const QImage photo = image::loadImage(photoFile, {.readMetadata = false}).document.image;
        decode.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        const QImage out = viewer::text::burnIn(photo, boxes);
        burn.push_back(t.nsecsElapsed() / 1e6);
        if (out.size() != photo.size()) return 1;

        t.restart();
        const QImage again = viewer::text::burnIn(photo, boxes);
        if (!image::saveImage(again, outFile).ok()) return 1;
        burnSave.push_back(t.nsecsElapsed() / 1e6);
    }

    // The dialog on the 24 MP photo, zoomed to fit a screen, one box selected: a step of the
    // transparency bar restyles the box and the layer repaints.
    std::vector<double> step;
    {
        TFrm_AddText dialog;
        dialog.PhotoFile = photoFile;
        dialog.resize(1280, 800);
        dialog.show();
        QApplication::processEvents();
        dialog.TrackBar2->setValue(20);
        auto* box = dialog.ImageEnVect1->addBox(boxes[2].rect, boxes[2].text);
        box->setSelected(true);
        dialog.CheckBox1->setChecked(true);
        for (int r = 0; r < rounds * 4; ++r) {
            QElapsedTimer t;
            t.start();
            dialog.TrackBar1->setValue(250 - 10 * r);
            dialog.ImageEnVect1->viewport()->repaint();
            step.push_back(t.nsecsElapsed() / 1e6);
        }
    }

    const double d = median(decode), b = median(burn), bs = median(burnSave);
    std::printf("photo 6000x4000 JPEG, %lld text boxes, %d rounds, medians\n",
                qlonglong(boxes.size()), rounds);
    std::printf("  full-size decode (baseline)    %8.1f ms\n", d);
    std::printf("  text burn-in                   %8.1f ms   ratio %.2f (goal <= 1.0)\n", b, b / d);
    std::printf("  burn-in + JPEG write           %8.1f ms   ratio %.2f\n", bs, bs / d);
    std::printf("  transparency step + repaint    %8.1f ms   (one frame: 16.7 ms)\n", median(step));
    return 0;
}
