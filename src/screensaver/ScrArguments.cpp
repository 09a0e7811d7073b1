/*
 * Turns the command line and the XSCREENSAVER_WINDOW value into a mode and a window id. The
 * environment is read first and then the arguments from left to right, so a later "/C" or window
 * argument overrides the mode set before it.
 */
#include "screensaver/ScrArguments.h"

namespace scr {
namespace {

quintptr windowId(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    const bool hex = t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
    const qulonglong id = hex ? t.mid(2).toULongLong(ok, 16) : t.toULongLong(ok, 10);
    // Zero is refused in the same way as text that is not a number: "0" and "0x0" fail like "abc",
    // while "0x1A" gives 26.
    if (*ok && id == 0) *ok = false;
    return static_cast<quintptr>(id);
}

}  // namespace

ScrArguments parseArguments(const QStringList& arguments, const QString& xscreensaverWindow) {
    ScrArguments result;
    bool ok = true;
    if (!xscreensaverWindow.isEmpty()) {
        result.window = windowId(xscreensaverWindow, &ok);
        result.mode = ok ? ScrArguments::Mode::Show : ScrArguments::Mode::Invalid;
        if (!ok) result.window = 0;
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString arg = arguments[i];
        const QString flag = arg.left(2).toUpper();
        // "/P:123" and "/P 123" both occur.
        const QString attached = arg.size() > 3 && arg[2] == u':' ? arg.mid(3) : QString();
        if (flag == u"/S" || flag == u"-S" || arg == u"-root") {
            // This happens only when no window is named, so "/P 123 /S" stays a preview.
            if (result.window == 0) result.mode = ScrArguments::Mode::Show;
        } else if (flag == u"/C" || flag == u"-C") {
            result.mode = ScrArguments::Mode::Configure;
        } else if (flag == u"/P" || arg == u"-window-id") {
            // Past the end, value() answers an empty text, which windowId() refuses, so a trailing
            // "/P" is invalid.
            const QString id = !attached.isEmpty() ? attached : arguments.value(++i);
            result.window = windowId(id, &ok);
            result.mode = ok ? (flag == u"/P" ? ScrArguments::Mode::Preview : ScrArguments::Mode::Show)
                             : ScrArguments::Mode::Invalid;
            if (!ok) return {ScrArguments::Mode::Invalid, 0};
        }
    }
    return result;
}

}  // namespace scr
