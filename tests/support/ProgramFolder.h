#pragma once

class QString;

namespace testsupport {

// Lays out a program under root as it is installed: root/program/ holds a copy of the built
// template library Model.dll and is set as the program's folder, the home is root/home and
// temporary files go to root/tmp. False when the template cannot be copied.
bool setUpProgramFolder(const QString& root);

}  // namespace testsupport
