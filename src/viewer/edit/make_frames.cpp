// Build tool: writes the shipped frame pictures into the folder given as its argument.
#include <QDir>

#include <cstdio>

#include "platform/image/ImageIo.h"
#include "viewer/edit/FramePictures.h"

int main(int argc, char** argv) {
    // The tool takes exactly one argument, the target folder. A wrong count exits with 2, and any
    // other failure exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fotarix_make_frames <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder already exists, so the tool can be run again over the
    // same folder.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const auto& frame : viewer::edit::shippedFramePictures()) {
        const image::ImageStatus s = image::saveImage(frame.image, folder + '/' + frame.fileName,
                                                      {.jpegQuality = 95});
        // The tool stops at the first picture that fails to save. Pictures saved before it stay in
        // the folder.
        if (!s.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(s.error));
            return 1;
        }
    }
    return 0;
}
