/*
 * Carries out the preview's quick commands: quickCommand maps a tag to printing, a wallpaper mode,
 * restoring the wallpaper or a rotation. Each command that needs the photo fetches it through
 * wholePhoto, which warns and gives a null image when there is none. A rotation replaces the
 * preview's picture with the turned one, keeping its pixel format and filling the corners with its
 * background.
 */
#include "viewer/QuickCommands.h"

#include <QCoreApplication>
#include <QImage>
#include <QLocale>
#include <QString>
#include <cmath>

#include "platform/image/ImageProcessing.h"
#include "platform/image/ImageView.h"
#include "ui/Dialogs.h"
#include "viewer/PhotoPrinting.h"
#include "viewer/Wallpaper.h"

namespace viewer {
namespace {

// The whole photo in the preview, or a null image after telling the user why there is none.
QImage wholePhoto(image::ImageView& preview, QWidget* parent) {
    // An empty preview is told apart from one whose full picture failed to read, so the warning
    // names the right cause.
    if (preview.isEmpty()) {
        ui::dialogs::warn(parent, QStringLiteral("当前没有显示照片。"));
        return {};
    }
    QImage photo = preview.image();
    if (photo.isNull())
        ui::dialogs::warn(parent, QStringLiteral("无法读取照片原图：") + preview.fullImageError());
    return photo;
}

// Rotates the preview's picture; false when the rotation gave no picture.
bool rotatePreview(image::ImageView& preview, const QImage& photo, double degrees) {
    const QImage turned = image::rotated(photo, degrees, preview.background());
    if (turned.isNull()) return false;
    preview.setImage(turned, preview.pixelFormat());
    return true;
}

void printCommand(image::ImageView& preview, QPrinter& printer, QWidget* parent) {
    if (!ui::dialogs::askYesNo(parent, QStringLiteral("您真的要打印当前照片吗？"))) return;
    const QImage photo = wholePhoto(preview, parent);
    if (photo.isNull()) return;
    // Pending events are handled before the printing blocks and again after it.
    QCoreApplication::processEvents();
    const QString error = printPhoto(printer, photo);
    QCoreApplication::processEvents();
    if (!error.isEmpty()) ui::dialogs::warn(parent, error);
}

void anyAngleCommand(image::ImageView& preview, QWidget* parent) {
    QString text;
    if (!ui::dialogs::inputText(parent, QStringLiteral("请输入要旋转的角度"), QString(), text))
        return;
    if (text.isEmpty()) return;
    bool ok = false;
    // The angle is read with the system locale's decimal separator; NaN and infinities count as
    // invalid, like text that is no number.
    const double degrees = QLocale::system().toDouble(text.trimmed(), &ok);
    bool rotated = false;
    if (ok && std::isfinite(degrees)) {
        QCoreApplication::processEvents();
        const QImage photo = wholePhoto(preview, parent);
        if (photo.isNull()) return;  // already told
        rotated = rotatePreview(preview, photo, degrees);
    }
    // One warning covers both text that is no number and a rotation that gave no picture.
    if (!rotated) ui::dialogs::warn(parent, QStringLiteral("您输入的旋转角度无效，请输入数字！"));
}

}  // namespace

bool quickCommand(int tag, image::ImageView& preview, QPrinter& printer, QWidget* parent) {
    // Engine angles: degrees, positive anticlockwise.
    double turn = 0.0;
    switch (tag) {
        case 203:
            printCommand(preview, printer, parent);
            return true;
        case 204:
        case 205:
        case 206: {
            const QImage photo = wholePhoto(preview, parent);
            // The wallpaper mode is the tag's offset from 204: 204 gives "0", 205 "1", 206 "2".
            if (!photo.isNull()) setWallpaperFromImage(parent, photo, QString::number(tag - 204));
            return true;
        }
        case 207:
            restoreWallpaper();
            return true;
        case 209:
            turn = -90.0;
            break;
        case 210:
            turn = 90.0;
            break;
        case 211:
            turn = 180.0;
            break;
        case 212:
            turn = -180.0;
            break;
        case 213:
            anyAngleCommand(preview, parent);
            return true;
        default:
            return false;
    }
    // Only the four fixed rotations reach here; each fetches the photo at this point, so it turns
    // whatever the preview holds now.
    const QImage photo = wholePhoto(preview, parent);
    if (!photo.isNull()) rotatePreview(preview, photo, turn);
    return true;
}

}  // namespace viewer
