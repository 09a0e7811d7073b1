// The frame pipeline (frame file decoded, stretched over the photo, inverted when its corner
// is black, blended by its red channel and flattened) on a 24 MP photo, against a full-size
// decode of the same photo's JPEG file; and the colour and rotate dialogs' live preview steps:
// the image work alone, and a whole slider or spin step of the real dialog opened on the
// 24 MP file, repainted. Prints medians and ratios.
//
//   build/bench/editing/bench_frame [rounds]      (offscreen unless a display is set)
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageProcessing.h"
#include "platform/image/ImageView.h"
#include "support/BenchClock.h"
#include "support/PhotoPictures.h"
#include "viewer/edit/ColorAdjust.h"
#include "viewer/edit/EditedPhoto.h"
#include "viewer/edit/FrameMask.h"
#include "viewer/edit/FramePictures.h"
#include "viewer/edit/TFrm_PicColor.h"
#include "viewer/edit/TFrm_Rotate.h"

namespace {

using bench::median;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    image::installCodecs();
    QTemporaryDir dir;
    const QString photoFile = dir.filePath(QStringLiteral("photo.jpg"));
    const QString frameFile = dir.filePath(QStringLiteral("frame.bmp"));
    if (!image::saveImage(bench::noisyPhoto24mp(), photoFile).ok()) return 1;
    const auto frames = viewer::edit::shippedFramePictures();
    if (!image::saveImage(frames.first().image, frameFile).ok()) return 1;

    std::vector<double> decode, frame, colour, rotate;
    QImage photo;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        photo = image::loadImage(photoFile, {.readMetadata = false}).document.image;
        decode.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        const QImage f = image::loadImage(frameFile, {.readMetadata = false}).document.image;
        const QImage out = viewer::edit::framed(photo, f, {});
        frame.push_back(t.nsecsElapsed() / 1e6);
        if (out.size() != photo.size()) return 1;
    }
    // The live previews: one slider or spin step on the reduced copy.
    const QImage preview = photo.scaled(viewer::edit::kPreviewLimit, Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation);
    for (int r = 0; r < rounds * 4; ++r) {
        QElapsedTimer t;
        t.start();
        const QImage c = viewer::edit::colorAdjusted(preview, {.contrast = 30 + r, .red = -r});
        colour.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QImage o = image::rotated(preview, 7 + r, Qt::white);
        rotate.push_back(t.nsecsElapsed() / 1e6);
        if (c.isNull() || o.isNull()) return 1;
    }
    // Whole steps in the dialogs: the handler and the repaint of the preview it changed.
    std::vector<double> colourStep, rotateStep;
    {
        TFrm_PicColor colourDialog;
        colourDialog.PhotoFile = photoFile;
        colourDialog.show();
        TFrm_Rotate rotateDialog;
        rotateDialog.PhotoFile = photoFile;
        rotateDialog.show();
        QApplication::processEvents();
        for (int r = 0; r < rounds * 4; ++r) {
            QElapsedTimer t;
            t.start();
            colourDialog.TrackBar2->setValue(-100 + 10 * r);
            colourDialog.ImageEnView1->viewport()->repaint();
            colourStep.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            rotateDialog.Edit1->setText(QString::number(1 + r));
            rotateDialog.ImageEnView1->viewport()->repaint();
            rotateStep.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double d = median(decode), f = median(frame);
    std::printf("photo 6000x4000 JPEG, %d rounds, medians\n", rounds);
    std::printf("  full-size decode (baseline)    %8.1f ms\n", d);
    std::printf("  frame pipeline                 %8.1f ms   ratio %.2f (goal <= 1.0)\n", f, f / d);
    std::printf("  colour preview step %dx%d %8.1f ms   (one frame: 16.7 ms)\n", preview.width(),
                preview.height(), median(colour));
    std::printf("  rotate preview step %dx%d %8.1f ms   (one frame: 16.7 ms)\n", preview.width(),
                preview.height(), median(rotate));
    std::printf("  colour dialog slider step, 24 MP file, repainted %6.1f ms   (one frame: 16.7 ms)\n", median(colourStep));
    std::printf("  rotate dialog spin step, 24 MP file, repainted   %6.1f ms   (one frame: 16.7 ms)\n", median(rotateStep));
    return 0;
}
