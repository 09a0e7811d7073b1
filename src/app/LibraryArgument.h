#pragma once

#include <QStringList>

// "fotarix PATH.pmd": the library named on the command line is opened for this run only; the
// settings file keeps naming its own library.
namespace app {

// The library argument of a command line (program name first): the first argument that is not
// an option, as an absolute path ("file://" addresses accepted); empty when there is none.
QString libraryArgument(const QStringList& arguments);

// The library this run opens instead of the settings file's; empty when there is none.
void setRunLibrary(const QString& path);
QString runLibrary();

// Opening another library through the menu ends the command line's say: a restart then opens
// the library the settings file names.
void forgetRunLibrary();

// The arguments a restart passes on: without the library argument once it is forgotten.
QStringList restartArguments(const QStringList& arguments);

}  // namespace app
