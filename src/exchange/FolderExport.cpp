/*
 * Writes an album's photos, and with subAlbums its sub-albums as nested folders, into a folder on
 * disk. exportToFolder follows albumsToWrite's order so each parent folder exists before its
 * children. For each photo writeWorkFile streams the bytes into a hidden synced work file, and
 * claimName then gives it a free name without replacing any file. The work path is the one state
 * shared across these steps: cleared once named, so a failure removes only an unnamed work file.
 */
#include "exchange/FolderExport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include "exchange/AlbumWalk.h"
#include "platform/db/BlobStream.h"
#include "platform/db/Connection.h"
#include "platform/db/Cursor.h"
#include "platform/db/DbError.h"
#include "store/FileSafety.h"

namespace exchange {
namespace {

constexpr int kMaxNameBytes = 200;

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

// The extension of a stored path, which may have been written with either kind of slash.
QString suffixOf(const QString& path) {
    // Example: 'a\b.c/photo.JPG' gives the name 'photo.JPG' and the suffix '.JPG'; with no slash
    // both searches give -1 and the whole path is the name.
    const QString name = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    const int dot = name.lastIndexOf(u'.');
    // A long tail after a dot is part of the name rather than an extension.
    return dot > 0 && name.size() - dot > 1 && name.size() - dot <= 16 ? name.mid(dot) : QString();
}

// Gives the complete work file the name stem + suffix, or the first numbered variant that is
// free, never replacing a file. Returns the name taken; raises DbError on a failure.
QString claimName(const QString& work, const QString& folder, const QString& stem, const QString& suffix) {
    // Example: stem 'IMG' and suffix '.jpg' try IMG.jpg, then IMG (2).jpg, IMG (3).jpg and so on.
    for (int n = 1;; ++n) {
        const QString candidate =
            joined(folder, n == 1 ? QString(stem + suffix) : QString(stem + QStringLiteral(" (%1)").arg(n) + suffix));
        const QByteArray from = QFile::encodeName(work);
        const QByteArray to = QFile::encodeName(candidate);
        // RENAME_NOREPLACE fails with EEXIST when the name is taken, so a file that appears at
        // that name is never overwritten.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return candidate;
        int code = errno;
        if (code == EINVAL || code == ENOSYS) {
            // A file system without the no-replace rename: a second name, then drop the first.
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                return candidate;
            }
            code = errno;
            // A plain rename would replace an existing file, so it is tried only when link failed
            // for another reason and no file is at the candidate.
            if (code != EEXIST && !QFileInfo::exists(candidate)) {
                if (::rename(from.constData(), to.constData()) == 0) return candidate;
                code = errno;
            }
        }
        // EEXIST moves on to the next number; any other error ends the export with its system
        // text.
        if (code != EEXIST) throw db::DbError(QStringLiteral("无法创建文件 ") + candidate + QStringLiteral("：") +
                                              QString::fromLocal8Bit(std::strerror(code)));
    }
}

// Writes one photo's bytes to a synced work file in folder; returns its path.
QString writeWorkFile(db::Connection& library, qint64 photoId, const QString& folder) {
    // A dot-prefixed name with 12 random characters; NewOnly refuses a file already there.
    const QString work = joined(folder, QStringLiteral(".fotarix-") +
                                            QUuid::createUuid().toString(QUuid::Id128).left(12) +
                                            QStringLiteral(".part"));
    QFile file(work);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw db::DbError(QStringLiteral("无法在文件夹中创建文件：") + file.errorString());
    try {
        db::readBlob({&library, QStringLiteral("picture"), QStringLiteral("pic_content"), photoId},
                     [&file](const char* data, qint64 size) { return file.write(data, size) == size; },
                     QStringLiteral("写入文件失败"));
        // Flushed and fsynced so the bytes are on disk before the file is given its name.
        if (!file.flush() || ::fsync(file.handle()) != 0)
            throw db::DbError(QStringLiteral("写入文件失败"));
        file.close();
        if (file.error() != QFile::NoError) throw db::DbError(QStringLiteral("写入文件失败"));
    } catch (const db::DbError& e) {
        // The file's own error text, when there is one, is added to the message; the partial work
        // file is removed before the error goes on.
        const QString detail = file.error() != QFile::NoError ? file.errorString() : QString();
        file.close();
        QFile::remove(work);
        if (detail.isEmpty()) throw;
        throw db::DbError(e.message() + QStringLiteral("：") + detail);
    }
    return work;
}

}  // namespace

// Example: 'a/b?. ' becomes 'a_b_. ', then the trailing space and dot are dropped, leaving 'a_b_'.
QString safeFileName(const QString& name, const QString& fallback) {
    QString safe;
    for (const QChar c : name) {
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
        safe += refused ? QChar(u'_') : c;
    }
    while (!safe.isEmpty() && (safe.endsWith(u'.') || safe.endsWith(u' '))) safe.chop(1);
    safe = safe.trimmed();
    while (safe.toUtf8().size() > kMaxNameBytes) safe.chop(1);
    // A name left empty, or one that would mean the folder itself or its parent, takes the
    // fallback.
    if (safe.isEmpty() || safe == u"." || safe == u"..") return fallback;
    return safe;
}

FolderOutcome exportToFolder(db::Connection& library, qint64 albumId, const QString& folder, bool subAlbums,
                             const Progress& progress) {
    FolderOutcome outcome;
    if (!QFileInfo(folder).isDir()) {
        outcome.error = QStringLiteral("文件夹不存在：") + folder;
        return outcome;
    }
    QString work;
    try {
        const std::vector<AlbumNode> albums = albumsToWrite(library, albumId, subAlbums);
        if (albums.empty()) throw db::DbError(QStringLiteral("要导出的相册已不存在"));
        if (progress.start) progress.start(static_cast<int>(albums.size()));
        QHash<qint64, QString> folders;
        for (int i = 0; i < static_cast<int>(albums.size()); ++i) {
            const AlbumNode& album = albums[static_cast<size_t>(i)];
            QString dir = folder;
            // The top album writes into folder itself; every other album gets a subfolder in its
            // parent's folder, named from its name or from 相册 plus its id.
            if (i > 0) {
                dir = joined(folders.value(album.parentId),
                             safeFileName(album.name, QStringLiteral("相册%1").arg(album.id)));
                if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
                    throw db::DbError(QStringLiteral("无法创建文件夹：") + dir);
            }
            folders.insert(album.id, dir);
            if (progress.step) progress.step(i + 1, 0, 0);

            const QString where = QStringLiteral(" from picture where album_id=") + QString::number(album.id);
            int count = 0;
            {
                db::Cursor counted(library, QStringLiteral("select count(*)") + where);
                if (counted.next()) count = static_cast<int>(counted.integer(0));
            }
            db::Cursor photos(library, QStringLiteral("select id, pic_name, file_name") + where +
                                           QStringLiteral(" order by id"));
            int done = 0;
            while (photos.next()) {
                const qint64 id = photos.integer(0);
                QString suffix = suffixOf(photos.text(1));
                QString stem = photos.text(1);
                // With no suffix in pic_name, the stored file_name supplies it and pic_name stays
                // the whole stem. Example: pic_name 'beach', file_name 'C:\p\x.jpg' gives
                // beach.jpg.
                if (suffix.isEmpty()) suffix = suffixOf(photos.text(2));
                else stem.chop(suffix.size());
                stem = safeFileName(stem, QStringLiteral("照片%1").arg(id));
                // The suffix is cleaned like a name, with an empty fallback, so a suffix it cannot
                // keep is dropped.
                suffix = suffix.size() > 1 ? safeFileName(suffix, QString()) : QString();
                work = writeWorkFile(library, id, dir);
                outcome.files << claimName(work, dir, stem, suffix);
                // Cleared at once so the catch removes only a work file that has not been named.
                work.clear();
                if (progress.step) progress.step(i + 1, count, ++done);
            }
            // Runs once per album folder, after all its photos are named.
            store::syncFolder(dir);
        }
    } catch (const db::DbError& e) {
        if (!work.isEmpty()) QFile::remove(work);
        outcome.error = e.message();
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace exchange
