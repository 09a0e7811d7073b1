/*
 * Resolves the program's folders: the executable folder, or the override set by setProgramDir; the
 * program folder that holds the template file; and the home folder for user data and settings.
 * Every folder returned ends with a slash unless it is empty, so callers can append file names
 * directly, as settingsFile does.
 */
#include "ui/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ui::paths {
namespace {

QString g_programDirOverride;

QString withSlash(const QString& dir)
{
    // An empty folder stays empty, so an unknown folder never becomes the root "/".
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

QString realExecutableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (early start-up, small tools) ask the kernel.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

}  // namespace

QString executableDir()
{
    if (!g_programDirOverride.isEmpty())
        return g_programDirOverride;
    return withSlash(realExecutableDir());
}

QString programDir()
{
    const QString beside = executableDir();
    if (QFileInfo::exists(beside + QStringLiteral("Model.dll")))
        return beside;
    // The shared folder is next to the executable's parent; for example, a bin/ folder gives
    // ../share, and cleanPath removes the "..".
    const QString shared = QDir::cleanPath(beside + QStringLiteral("../share/fotarix"));
    if (QFileInfo(shared + QStringLiteral("/Model.dll")).isFile())
        return withSlash(shared);
    return beside;
}

void setProgramDir(const QString& dir)
{
    g_programDirOverride = dir.isEmpty() ? QString() : withSlash(QDir::cleanPath(dir));
}

QString homeDir()
{
    const QString fromEnv = qEnvironmentVariable("FOTARIX_HOME");
    if (!fromEnv.isEmpty()) {
        QDir().mkpath(fromEnv);
        return withSlash(QDir::cleanPath(fromEnv));
    }
    const QString beside = executableDir();
    // A marker file beside the executable keeps the user data beside the executable.
    if (QFileInfo::exists(beside + QLatin1String(kPortableMarker)))
        return beside;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Fotarix");
    QDir().mkpath(data);
    return withSlash(data);
}

QString settingsFile()
{
    return homeDir() + QStringLiteral("fotarix.ini");
}

}  // namespace ui::paths
