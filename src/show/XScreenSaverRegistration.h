#pragma once

// Announcing the screen saver to the Linux screen-saver daemon: an entry in the `programs:`
// list of XScreenSaver's settings file (~/.xscreensaver), added once, every other entry and
// line of the file kept.

#include <QString>

namespace show {

enum class XssResult {
    Added,           // the entry was written
    AlreadyPresent,  // the file names the program already
    NoConfig,        // no settings file: no daemon is set up for this person
    Failed,          // the file could not be read or replaced
};

// ~/.xscreensaver
QString xscreensaverConfigFile();

// Adds `"<title>" <program> -root` as the first entry of `programs:` in configFile.
XssResult registerWithXScreenSaver(const QString& program, const QString& configFile);

}  // namespace show
