#pragma once

// Putting the screen saver in place: the program and its library copied into the system
// folder from the program's folder, never replacing what is there already.

#include <QString>

class QWidget;

namespace store {
class PhotoLibrary;
}

namespace show {

enum class InstallResult {
    Ready,           // both files are in the system folder
    ProgramMissing,  // no program installed and none in the program's folder to copy
    LibraryMissing,  // the library could not be made (no template, or the copy failed)
};

// Copies "FotarixScr.scr" from the program's folder when none is installed, and makes the
// library from "Model.dll" there (or, without it, from the folder's "PicData.pmd") when the
// system folder has none. A copy is complete or absent, and left writable by its owner.
InstallResult installScreenSaver();

// The maker command: installs, then shows the settings dialog on the screen-saver library.
// A missing program or a library that cannot be made or opened is told in a message box and
// the dialog does not open.
void runScreenSaverMaker(QWidget* parent, store::PhotoLibrary* photos);

}  // namespace show
