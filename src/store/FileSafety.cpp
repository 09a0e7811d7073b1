/*
 * Wraps POSIX calls around Qt files so that data reaches the disk before any name points at it.
 * copyFileSynced writes and fsyncs a copy. installFile renames a finished work file over its
 * target and syncs the folder; when the rename crosses file systems, it falls back to a synced
 * copy beside the target. fail stores a reason only when the caller passed an error pointer, and
 * it always yields false.
 */
#include "store/FileSafety.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace store {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool syncPath(const QString& path, int flags) {
    // O_CLOEXEC keeps the descriptor from leaking into processes started meanwhile.
    const int fd = ::open(native(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    // The descriptor is closed even when fsync failed; the result is true only when open, fsync
    // and close all succeeded.
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool syncFile(const QString& path) { return syncPath(path, O_RDONLY); }

bool syncFolder(const QString& folder) { return syncPath(folder, O_RDONLY | O_DIRECTORY); }

QString workNameBeside(const QString& path) {
    const QFileInfo info(path);
    // For example, "/d/lib.pmd" gives "/d/.lib.pmd.<12 hex digits>.work": hidden by the leading
    // dot, in the same folder, with 12 of the random UUID's 32 hex digits.
    return info.absolutePath() + u'/' + u'.' + info.fileName() + u'.' +
           QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".work");
}

bool copyFileSynced(const QString& from, const QString& to, QString* error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return fail(error, source.errorString());
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(error, target.errorString());
    const auto abandon = [&](const QString& why) {
        target.close();
        QFile::remove(to);
        return fail(error, why);
    };
    QByteArray chunk;
    // Reads in 4 MiB chunks until a read comes back empty. A short write abandons the copy and
    // removes the partial file.
    while (!(chunk = source.read(4 << 20)).isEmpty())
        if (target.write(chunk) != chunk.size()) return abandon(target.errorString());
    // An empty read can also mean a read error, so the source is checked once the loop ends.
    if (source.error() != QFile::NoError) return abandon(source.errorString());
    if (!target.flush()) return abandon(target.errorString());
    // flush only hands Qt's buffer to the kernel; fsync is what puts the data on the disk.
    if (::fsync(target.handle()) != 0) return abandon(systemError(errno));
    target.close();
    // Closing can still report a late write error.
    if (target.error() != QFile::NoError) return abandon(target.errorString());
    return true;
}

bool installFile(const QString& work, const QString& target, QString* error) {
    // Within one file system, rename replaces the target in a single step, so readers see either
    // the old file or the new one.
    if (::rename(native(work).constData(), native(target).constData()) != 0) {
        const int code = errno;
        // Any error other than EXDEV removes the work file and leaves the target untouched.
        if (code != EXDEV) {
            QFile::remove(work);
            return fail(error, systemError(code));
        }
        // Another file system: a synced copy beside the target takes the name instead.
        const QString beside = workNameBeside(target);
        const bool copied = copyFileSynced(work, beside, error);
        QFile::remove(work);
        if (!copied) return false;
        // The copy sits in the target's own folder, so this rename stays on one file system and
        // the recursion ends.
        return installFile(beside, target, error);
    }
    // The rename is done; forcing the folder entry out only makes it last through a power cut.
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    // If either path cannot be stat-ed, the answer is false, so a target that does not exist yet
    // never counts as the open library.
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace store
