/*
 * Sets the desktop wallpaper by writing the image as a BMP bitmap, storing the path and style code
 * as desktop values, and then applying them to the running desktop. Failures of the store and of
 * the desktop are collected into one text that tell() shows as a warning notice.
 */
#include "viewer/Wallpaper.h"

#include <QCoreApplication>
#include <QImage>

#include "platform/desktop/DesktopWallpaper.h"
#include "platform/image/ImageIo.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/Utils.h"
#include "viewer/WallpaperStore.h"

namespace viewer {
namespace {

// "1" is tiled and "2" stretched; any other code, "0" and empty included, is centred.
desktop::WallpaperStyle styleOf(const QString& code) {
    if (code == u"1") return desktop::WallpaperStyle::Tiled;
    if (code == u"2") return desktop::WallpaperStyle::Stretched;
    return desktop::WallpaperStyle::Centred;
}

// True only when the values were both stored and applied; any error text is shown first.
bool tell(const WallpaperResult& result) {
    if (!result.error.isEmpty()) ui::ShowNotice(result.error, ui::NoticeWarning);
    return result.stored && result.applied;
}

}  // namespace

QString wallpaperBitmapPath() { return ui::GetSystemDir() + QStringLiteral("/Fotarix.bmp"); }

WallpaperResult SetWallpaper(const QString& path, const QString& style) {
    WallpaperResult result;
    // If writing "Wallpaper" fails, "TileWallpaper" is not written, because && stops at the first
    // false.
    result.stored = writeDesktopValue(QStringLiteral("Wallpaper"), path) &&
                    writeDesktopValue(QStringLiteral("TileWallpaper"), style);
    // The desktop is changed even when storing the values failed.
    const desktop::WallpaperOutcome outcome = desktop::applyWallpaper(path, styleOf(style));
    result.applied = outcome.applied;
    QStringList errors;
    if (!result.stored)
        errors << QStringLiteral("无法保存墙纸设置（%1）。").arg(desktopRegistryFile());
    if (!outcome.applied) errors << QStringLiteral("桌面墙纸未能更改：%1。").arg(outcome.error);
    // One message per line; empty when both steps succeeded.
    result.error = errors.join(u'\n');
    return result;
}

bool setWallpaperFromImage(QWidget* parent, const QImage& image, const QString& style) {
    if (image.isNull()) {
        ui::dialogs::warn(parent, QStringLiteral("当前没有可以设置为墙纸的照片。"));
        return false;
    }
    const QString path = wallpaperBitmapPath();
    const image::ImageStatus saved = image::saveImageAs(image, path, image::FileFormat::Bmp);
    if (!saved.ok()) {
        ui::dialogs::warn(parent,
                          QStringLiteral("无法写入墙纸文件“%1”：%2").arg(path, saved.error));
        return false;
    }
    QCoreApplication::processEvents();
    return tell(SetWallpaper(path, style));
}

bool restoreWallpaper() {
    QCoreApplication::processEvents();
    // An empty path with style "2" (stretched).
    return tell(SetWallpaper(QString(), QStringLiteral("2")));
}

}  // namespace viewer
