#pragma once

#include <QString>

// Where the program's files live.
//  - program dir: the shipped files ("Model.dll", "PicFrame/", the help file, "FotarixScr.scr").
//    The executable's folder when it holds them (the build folder, a portable copy), otherwise
//    "../share/fotarix/" next to it (an installed program).
//  - home: "fotarix.ini", the default library and maintenance work files. FOTARIX_HOME when
//    set; else the executable's folder when the portable marker lies there; else
//    $XDG_DATA_HOME/Fotarix. A person's library never ends up in a build folder by accident.
// All folders are returned with a trailing '/'.
namespace ui::paths {

QString executableDir();
QString programDir();
QString homeDir();
// Replaces the executable's folder (tests); empty restores the default.
void setProgramDir(const QString& dir);
QString settingsFile();  // homeDir() + "fotarix.ini"

// The file beside the executable that makes it a portable installation.
inline constexpr char kPortableMarker[] = "fotarix-portable";

}  // namespace ui::paths
