#pragma once

// What the screen saver is asked to do, from its command line and environment: "/S" shows it
// full screen, "/P <window>" draws into that window (a preview), "/C" opens the settings; as
// an XScreenSaver hack "-root" shows it and "-window-id <id>" (or XSCREENSAVER_WINDOW) names
// the window to draw into. Window ids may be decimal or "0x" hexadecimal.

#include <QString>
#include <QStringList>

namespace scr {

struct ScrArguments {
    enum class Mode { Show, Preview, Configure, Invalid };
    Mode mode = Mode::Configure;
    quintptr window = 0;  // the window to draw into; 0 for a screen of our own
};

// arguments without the program name; xscreensaverWindow is the environment's value.
ScrArguments parseArguments(const QStringList& arguments, const QString& xscreensaverWindow);

}  // namespace scr
