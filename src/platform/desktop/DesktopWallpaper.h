#pragma once

// Applies a wallpaper to the running Linux desktop through the desktop's own tool, chosen from
// XDG_CURRENT_DESKTOP (a colon-separated list; the first name with an adapter wins):
//   GNOME, Unity, Budgie   gsettings, org.gnome.desktop.background (picture-uri, and
//                          picture-uri-dark where the schema has it; picture-options)
//   Cinnamon               gsettings, org.cinnamon.desktop.background
//   MATE                   gsettings, org.mate.background (picture-filename)
//   XFCE                   xfconf-query, every last-image / image-style of xfce4-desktop
//   KDE                    plasma-apply-wallpaperimage
// An empty path returns the desktop to its own default wallpaper (gsettings reset, xfconf
// reset, Plasma's default wallpaper package).
//
//   const auto r = desktop::applyWallpaper(bmp, desktop::WallpaperStyle::Tiled);
//   if (!r.applied) ShowNotice(r.error, ...);

#include <QString>

namespace desktop {

enum class WallpaperStyle { Centred, Tiled, Stretched };

struct WallpaperOutcome {
    bool applied = false;
    QString desktop;  // the adapter used ("GNOME", "XFCE" ...); empty when none applies
    QString error;    // why not applied, a phrase for the user (no final full stop)
};

WallpaperOutcome applyWallpaper(const QString& path, WallpaperStyle style);

}  // namespace desktop
