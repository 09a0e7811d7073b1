/*
 * Implements the library-file operations: backup, copy, template copy, restore, optimise and
 * repair. Each one produces a complete work file, syncs it, has the database engine check it, and
 * only then installs it under the final name. On failure the work file is removed and the target
 * keeps its old content; the Outcome carries ok, the resulting file, the error text and whether
 * damage was seen. finish is the shared tail of that sequence for most operations.
 */
#include "store/Maintenance.h"

#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Salvage.h"
#include "store/FileSafety.h"
#include "ui/AppPaths.h"

namespace store {
namespace {

Outcome failed(const QString& why) {
    Outcome outcome;
    outcome.error = why;
    return outcome;
}

Outcome done(const QString& file = QString()) {
    Outcome outcome;
    outcome.ok = true;
    outcome.file = file;
    return outcome;
}

void openConnection(db::Connection& connection, const QString& path, bool readOnly) {
    // The read-only or read-write prefix is chosen by the flag, and the path is appended to it.
    connection.setConnectionString(
        QString::fromLatin1(readOnly ? db::kReadOnlyConnection : db::kReadWriteConnection) + path);
    connection.open();
}

// Whether the file at path holds the library's tables and the engine finds no fault in it
// (integrity_check when full, else quick_check).
bool soundLibrary(const QString& path, bool full, QString* error) {
    try {
        db::Connection connection;
        openConnection(connection, path, true);
        const QStringList tables = connection.tableNames();
        for (const char* table : {"Album", "picture", "parameter"}) {
            // Table names are compared without regard to case; the first missing table is named in
            // the error.
            if (!tables.contains(QLatin1String(table), Qt::CaseInsensitive)) {
                if (error) *error = QStringLiteral("文件中没有照片库的数据表“%1”").arg(QLatin1String(table));
                return false;
            }
        }
        const QStringList problems = db::checkDatabase(connection, full);
        if (!problems.isEmpty()) {
            // Only the first problem the engine reports is passed on.
            if (error) *error = QStringLiteral("文件已损坏（%1）").arg(problems.first());
            return false;
        }
        return true;
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
}

// Syncs, checks and installs a finished work file; removes it on any failure.
Outcome finish(const QString& work, const QString& target, bool fullCheck) {
    // Each step runs only when the one before succeeded. If installFile fails it has already
    // removed the work file, so the remove below simply finds nothing.
    QString why;
    if (!syncFile(work)) why = QStringLiteral("无法将文件写入磁盘");
    else if (!soundLibrary(work, fullCheck, &why)) why = QStringLiteral("生成的文件未通过检查：") + why;
    else if (installFile(work, target, &why)) return done(target);
    QFile::remove(work);
    return failed(why);
}

QString joinPath(const QString& folder, const QString& name) {
    // Both joinPath("/a/", "b") and joinPath("/a", "b") give "/a/b".
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

}  // namespace

QString backupFileName(const QDate& day) {
    // The day is formatted as yyyyMMdd between "PicDataBak" and ".pmd", so a second backup on the
    // same day replaces the first one.
    return QStringLiteral("PicDataBak") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pmd");
}

QString maintenanceWorkFile() { return ui::paths::homeDir() + QStringLiteral("PicDataTmp.pmd"); }

bool checkLibraryFile(const QString& path, QString* error) {
    if (!QFileInfo(path).isFile()) {
        if (error) *error = QStringLiteral("文件不存在：") + path;
        return false;
    }
    // Uses the quick check; full integrity checks are kept for optimise and repair.
    return soundLibrary(path, false, error);
}

Outcome backupLibrary(db::Connection& library, const QString& folder, const QDate& day,
                      const db::CopyProgress& progress) {
    if (!QFileInfo(folder).isDir()) return failed(QStringLiteral("文件夹不存在：") + folder);
    const QString target = joinPath(folder, backupFileName(day));
    // A backup named like the open library must not take its place.
    if (sameFile(target, library.path())) return failed(QStringLiteral("备份文件不能是当前照片库本身"));
    // The work file sits beside the target, so installFile can normally rename it in place.
    const QString work = workNameBeside(target);
    try {
        db::backupDatabase(library, work, progress);
    } catch (const db::DbError& e) {
        QFile::remove(work);
        return failed(e.message());
    }
    return finish(work, target, false);
}

Outcome copyOpenLibrary(db::Connection& library, const QString& target) {
    // This operation refuses an existing target instead of replacing it.
    if (QFileInfo::exists(target)) return failed(QStringLiteral("文件已存在：") + target);
    const QString work = workNameBeside(target);
    try {
        db::backupDatabase(library, work);
    } catch (const db::DbError& e) {
        QFile::remove(work);
        return failed(e.message());
    }
    // Checked as a backup is; the name is taken only if nobody took it meanwhile.
    QString why;
    if (!syncFile(work)) why = QStringLiteral("无法将文件写入磁盘");
    else if (!soundLibrary(work, false, &why)) why = QStringLiteral("生成的文件未通过检查：") + why;
    else if (::link(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0)
        why = QStringLiteral("无法创建文件：") + target;
    else {
        // After the link the data has two names; removing the work name leaves only the target.
        QFile::remove(work);
        syncFolder(QFileInfo(target).absolutePath());
        return done(target);
    }
    QFile::remove(work);
    return failed(why);
}

Outcome copyTemplateLibrary(const QString& model, const QString& target, const QString& openLibrary) {
    if (!QFileInfo(model).isFile()) return failed(QStringLiteral("模板文件不存在：") + model);
    // Refuses to replace the open library with an empty one, whichever path spelling is used to
    // reach it.
    if (sameFile(target, openLibrary)) return failed(QStringLiteral("不能用空照片库替换当前照片库"));
    const QString work = workNameBeside(target);
    QString why;
    if (!copyFileSynced(model, work, &why)) return failed(why);
    // Adds owner write permission, so the installed library can be opened for writing whatever the
    // template's permissions are.
    QFile(work).setPermissions(QFile(work).permissions() | QFile::WriteOwner);
    return finish(work, target, false);
}

Outcome restoreLibrary(const QString& source, const QString& libraryPath) {
    QString why;
    // The chosen file is checked before anything is copied, so a damaged source never reaches the
    // library's name.
    if (!checkLibraryFile(source, &why)) return failed(QStringLiteral("所选文件不是完好的照片库：") + why);
    const QString work = workNameBeside(libraryPath);
    // Copied through the engine, so that the copy is consistent even when the chosen file was
    // left with a journal beside it.
    try {
        db::Connection from;
        openConnection(from, source, true);
        db::backupDatabase(from, work);
    } catch (const db::DbError& e) {
        QFile::remove(work);
        return failed(e.message());
    }
    return finish(work, libraryPath, false);
}

Outcome optimiseLibrary(const QString& libraryPath, const QString& workFile) {
    // The work file has to be absent before the vacuum writes into it.
    QFile::remove(workFile);  // left by an operation that was cut short
    try {
        db::Connection library;
        openConnection(library, libraryPath, false);
        // The vacuum writes a compacted copy of the library into the work file. The library itself
        // is replaced only by finish, after a full integrity check.
        db::vacuumInto(library, workFile);
    } catch (const db::DbError& e) {
        QFile::remove(workFile);
        return failed(e.message());
    }
    return finish(workFile, libraryPath, true);
}

Outcome repairLibrary(const QString& libraryPath, const QString& model, const QString& workFile,
                      const QDateTime& now) {
    // Repair starts from a fresh copy of the template and lets salvageInto fill it from the
    // damaged library.
    QFile::remove(workFile);
    QString why;
    if (!QFileInfo(model).isFile()) return failed(QStringLiteral("模板文件不存在：") + model);
    if (!copyFileSynced(model, workFile, &why)) return failed(why);
    QFile(workFile).setPermissions(QFile(workFile).permissions() | QFile::WriteOwner);
    bool damageSeen = false;
    try {
        db::Connection fresh;
        openConnection(fresh, workFile, false);
        // A work file needs no journal: when anything fails it is thrown away.
        fresh.execute(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"));
        damageSeen = db::salvageInto(libraryPath, fresh).damageSeen;
    } catch (const db::DbError& e) {
        QFile::remove(workFile);
        // Also removes a journal the engine may have left beside the work file.
        QFile::remove(workFile + QStringLiteral("-journal"));
        return failed(e.message());
    }

    // The damaged original stays beside the library under a dated name: a second name for the
    // same file where the file system allows, otherwise a copy.
    const QFileInfo info(libraryPath);
    // For example, "Pic.pmd" is kept as "Pic_修复前_<yyyyMMddHHmmss>.pmd", or with _2, _3 and so on
    // appended when that name is taken.
    const QString stem = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral("_修复前_") +
                         now.toString(QStringLiteral("yyyyMMddHHmmss"));
    QString kept = stem + QStringLiteral(".pmd");
    for (int n = 2; QFileInfo::exists(kept); ++n) kept = stem + QStringLiteral("_%1.pmd").arg(n);
    // A hard link is tried first; a synced copy is made only when linking fails, for example
    // across file systems.
    if (::link(QFile::encodeName(libraryPath).constData(), QFile::encodeName(kept).constData()) != 0 &&
        !copyFileSynced(libraryPath, kept, &why)) {
        QFile::remove(workFile);
        return failed(QStringLiteral("无法保留原照片库：") + why);
    }
    syncFolder(info.absolutePath());

    Outcome outcome = finish(workFile, libraryPath, true);
    if (!outcome.ok) {
        // When install fails the library is unchanged, so the dated second name or copy is
        // removed.
        QFile::remove(kept);  // the library itself was not replaced
        return outcome;
    }
    // On success file names the kept original, not the repaired library, and damageSeen reports
    // what the salvage found.
    outcome.file = kept;
    outcome.damageSeen = damageSeen;
    return outcome;
}

}  // namespace store
