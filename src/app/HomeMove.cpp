#include "app/HomeMove.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "platform/desktop/IniFile.h"
#include "ui/AppPaths.h"

namespace app {
namespace {

const QString kSettings = QStringLiteral("fotarix.ini");
const QString kDefaultLibrary = QStringLiteral("PicData.pmd");
const QString kPicDb = QStringLiteral("PicDb");
const QString kPicDbName = QStringLiteral("picdbname");
const QString kJournal = QStringLiteral("-journal");

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool sameBytes(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        const QByteArray chunk = first.read(1 << 20);
        if (chunk.isEmpty() || second.read(chunk.size()) != chunk) return false;
    }
    return second.atEnd();
}

// A checked copy under the final name; an existing target is never replaced.
bool copyChecked(const QString& from, const QString& to) {
    const QString work = to + QStringLiteral(".moving");
    QFile::remove(work);
    if (QFileInfo::exists(to) || !QFile::copy(from, work) || !sameBytes(from, work) ||
        !QFile::rename(work, to)) {
        QFile::remove(work);
        return false;
    }
    return true;
}

bool moveChecked(const QString& from, const QString& to) {
    // On the same file system: a second name for the same bytes, then the old name removed;
    // instant whatever the size, and an existing target makes it fail instead of being replaced.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        QFile::remove(from);
        return true;
    }
    if (!copyChecked(from, to)) return false;
    QFile::remove(from);
    return true;
}

// A library with a hot journal (a write cut short) moves together with it, so the engine can
// still roll the interrupted write back.
bool moveLibrary(const QString& from, const QString& to) {
    const bool journal = QFileInfo::exists(from + kJournal);
    if (journal && !copyChecked(from + kJournal, to + kJournal)) return false;
    if (!moveChecked(from, to)) {
        if (journal) QFile::remove(to + kJournal);
        return false;
    }
    if (journal) QFile::remove(from + kJournal);
    return true;
}

QString freeName(const QString& folder, const QString& fileName) {
    const QFileInfo info(fileName);
    QString candidate = folder + fileName;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + kJournal); ++n)
        candidate = folder + info.completeBaseName() + u'-' + QString::number(n) +
                    (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
    return candidate;
}

// Copies a whole folder that the home does not have yet. The original stays: the desktop may
// still use files in it (a wallpaper set from there, the screen saver registered there).
void copyFolder(const QString& from, const QString& to) {
    if (!QFileInfo(from).isDir() || QFileInfo::exists(to)) return;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        copyChecked(file, target);
    }
}

}  // namespace

QStringList moveEarlierHome() {
    if (!qEnvironmentVariableIsEmpty("FOTARIX_HOME")) return {};
    const QString earlier = ui::paths::executableDir();
    const QString home = ui::paths::homeDir();
    if (cleanAbsolute(earlier) == cleanAbsolute(home)) return {};

    const QString earlierSettings = earlier + kSettings;
    const QString settings = ui::paths::settingsFile();
    QStringList libraries;
    if (QFileInfo::exists(earlierSettings)) {
        const QString named = desktop::iniRead(earlierSettings, kPicDb, kPicDbName);
        if (!named.isEmpty() && cleanAbsolute(named).startsWith(cleanAbsolute(earlier) + u'/'))
            libraries << cleanAbsolute(named);
        // Settings first, so that the libraries moved next are recorded in them.
        if (!QFileInfo::exists(settings)) moveChecked(earlierSettings, settings);
    }
    const QString earlierDefault = cleanAbsolute(earlier + kDefaultLibrary);
    if (!libraries.contains(earlierDefault)) libraries << earlierDefault;

    QStringList told;
    for (const QString& library : libraries) {
        if (!QFileInfo(library).isFile()) continue;
        const QString named = desktop::iniRead(settings, kPicDb, kPicDbName);
        const bool inUse = named.isEmpty() ? !QFileInfo::exists(home + kDefaultLibrary)
                                           : cleanAbsolute(named) == library;
        const QString target = freeName(home, QFileInfo(library).fileName());
        if (moveLibrary(library, target)) {
            if (inUse) desktop::iniWrite(settings, kPicDb, kPicDbName, target);
            told << QStringLiteral("照片库“%1”已移到“%2”。").arg(library, target);
        } else {
            if (inUse) desktop::iniWrite(settings, kPicDb, kPicDbName, library);
            told << QStringLiteral("照片库“%1”未能移到“%2”，仍在原处使用。").arg(library, home);
        }
    }
    copyFolder(earlier + QStringLiteral("system"), home + QStringLiteral("system"));
    return told;
}

}  // namespace app
