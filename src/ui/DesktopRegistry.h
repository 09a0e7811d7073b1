#pragma once

// The desktop values the program keeps as another system keeps them under the current user's
// "Control Panel\Desktop": a small ini file of ours, <system dir>/registry.ini, section
// "HKEY_CURRENT_USER\Control Panel\Desktop", one string value per key ("Wallpaper",
// "TileWallpaper", "SCRNSAVE.EXE"). Written as they are passed, an empty value included.

#include <QString>

namespace ui {

QString desktopRegistryFile();
// The value, or an empty text when it was never written.
QString readDesktopValue(const QString& name);
// False when the store cannot be written.
bool writeDesktopValue(const QString& name, const QString& value);

}  // namespace ui
