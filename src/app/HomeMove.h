#pragma once

#include <QStringList>

// An earlier version kept its settings file, its default library and its "system" folder
// beside the executable whenever that folder was writable, so a build folder could hold a
// person's whole collection. This moves them into the program's home.
namespace app {

// Runs when the home is not the executable's folder and was not chosen through FOTARIX_HOME.
// The settings file and the libraries there are moved: each file is linked into the home (same
// file system) or copied under a work name, compared byte for byte and renamed into place, and
// only then removed from beside the program. Nothing in the home is overwritten (a name in use
// gets a numbered one). A library that cannot be moved stays where it is and the settings file
// keeps naming it. The "system" folder is copied, not moved: the desktop may still use files
// in it (a wallpaper, the registered screen saver). Answers one sentence per library for the
// person: where it is now.
QStringList moveEarlierHome();

}  // namespace app
