#pragma once

// The wallpaper commands shared by the main window and the viewer.
//
//   viewer::setWallpaperFromImage(this, image, QStringLiteral("1"));   // tiled
//   viewer::restoreWallpaper();
//
// A wallpaper is the bitmap <home>/system/Fotarix.bmp (BMP whatever the photo's format; each
// command overwrites it). SetWallpaper writes "Wallpaper" = the path and "TileWallpaper" = the
// style code to the desktop store (WallpaperStore.h), then applies both to the running desktop
// (platform/desktop/DesktopWallpaper.h). Style codes: "0" centred, "1" tiled, "2" stretched;
// any other code is applied as centred. An empty path returns the desktop to its own default.

#include <QString>

class QImage;
class QWidget;

namespace viewer {

QString wallpaperBitmapPath();

struct WallpaperResult {
    bool stored = false;   // the store holds the new values
    bool applied = false;  // the running desktop took them
    QString error;         // for the user, when either failed
};

WallpaperResult SetWallpaper(const QString& path, const QString& style);

// Writes the bitmap and sets it with the style code. A null image or a bitmap that cannot be
// written is refused with a warning box and touches no setting; a desktop that could not be
// changed is told in a notice (the store is written all the same). True when both took it.
bool setWallpaperFromImage(QWidget* parent, const QImage& image, const QString& style);
// SetWallpaper(empty path, "2"); the bitmap stays. Failures as above.
bool restoreWallpaper();

}  // namespace viewer
