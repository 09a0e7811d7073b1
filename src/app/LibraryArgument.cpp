/*
 * Keeps the run's library in two file-level globals. setRunLibrary stores a path, and
 * forgetRunLibrary hides it from runLibrary without clearing it. Once it is hidden,
 * restartArguments drops the first non-option argument, so a restart falls back to the library the
 * settings file names.
 */
#include "app/LibraryArgument.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace app {
namespace {

QString g_runLibrary;
bool g_forgotten = false;

bool isLibraryArgument(const QString& argument) { return !argument.isEmpty() && !argument.startsWith(u'-'); }

}  // namespace

QString libraryArgument(const QStringList& arguments) {
    // mid(1) skips the program name. Empty strings and anything starting with "-" are passed over,
    // so for {"fotarix", "-x", "a.pmd"} the result comes from "a.pmd".
    for (const QString& argument : arguments.mid(1)) {
        if (!isLibraryArgument(argument)) continue;
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }
    return {};
}

void setRunLibrary(const QString& path) {
    g_runLibrary = path;
    g_forgotten = false;
}

QString runLibrary() { return g_forgotten ? QString() : g_runLibrary; }

void forgetRunLibrary() { g_forgotten = true; }

QStringList restartArguments(const QStringList& arguments) {
    if (!g_forgotten) return arguments;
    QStringList out;
    bool dropped = false;
    for (const QString& argument : arguments) {
        if (!dropped && isLibraryArgument(argument)) {
            dropped = true;
            continue;
        }
        out << argument;
    }
    return out;
}

}  // namespace app
