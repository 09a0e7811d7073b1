/*
 * Moves album trees between the open library and a package file, both reached through
 * db::Connection. exportPackage copies the template into a work file beside the target, fills its
 * Album table in albumsToWrite's order inside one transaction, then syncs, checks and installs the
 * work file under the final name. importPackage reads every package album first, lets
 * hangUnderTarget decide which keep their package parent, and inserts each album under the target
 * with its photos in one transaction on the library, relinking parents afterwards. Both use
 * copyPhotos for rows and bytes and report through the Progress callbacks.
 */
#include "exchange/AlbumPackage.h"

#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QVariantList>

#include "exchange/AlbumWalk.h"
#include "platform/db/BlobStream.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Cursor.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "store/FileSafety.h"
#include "store/Maintenance.h"

namespace exchange {
namespace {

// A page cache that holds a few photos whole: a new row's reserved bytes are then filled in
// memory rather than written out as zeros and written again. It bounds what a photo of any
// size takes in memory.
const QString kCacheSize = QStringLiteral("PRAGMA cache_size=-32768");
const QString kPicture = QStringLiteral("picture");
const QString kContent = QStringLiteral("pic_content");
// Album columns in the order of the value lists given to insertRow: name, parent, remark.
const QStringList kAlbumColumns{QStringLiteral("name"), QStringLiteral("parent_id"), QStringLiteral("remark")};
// The photo columns a package carries besides the bytes; the album comes first.
const QStringList kPhotoColumns{QStringLiteral("album_id"),    QStringLiteral("pic_name"),
                                QStringLiteral("pic_type"),    QStringLiteral("create_date"),
                                QStringLiteral("modify_date"), QStringLiteral("file_name"),
                                QStringLiteral("file_size"),   QStringLiteral("remark")};

// Leaves ok false and both counts at 0, so a failure carries only its reason.
Outcome failed(const QString& why) {
    Outcome outcome;
    outcome.error = why;
    return outcome;
}

// The connection string is the fixed read-only or read-write prefix followed directly by the path.
void openOn(db::Connection& connection, const QString& path, bool readOnly) {
    connection.setConnectionString(
        QString::fromLatin1(readOnly ? db::kReadOnlyConnection : db::kReadWriteConnection) + path);
    connection.open();
}

// A NULL column stays an invalid QVariant so the copied row keeps its NULL; otherwise the value is
// read as an integer when number is set and as text when it is not.
QVariant nullable(const db::Cursor& rows, int column, bool number) {
    if (rows.isNull(column)) return QVariant();
    return number ? QVariant(rows.integer(column)) : QVariant(rows.text(column));
}

// Copies the photos of album fromAlbum into album toAlbum of another library, in id order,
// each row with its texts, dates, size and bytes. step(photos in all, photos done).
int copyPhotos(db::Connection& from, qint64 fromAlbum, db::Connection& to, qint64 toAlbum,
               const std::function<void(int, int)>& step) {
    const QString where = QStringLiteral(" from picture where album_id=") + QString::number(fromAlbum);
    int count = 0;
    {
        // Counted first so step can show the inner maximum before the first photo; when no count
        // row comes back, count stays 0.
        db::Cursor counted(from, QStringLiteral("select count(*)") + where);
        if (counted.next()) count = static_cast<int>(counted.integer(0));
    }
    if (step) step(count, 0);
    // Column 0 is the source id; columns 1 onward line up with kPhotoColumns from index 1, since
    // album_id is replaced by toAlbum.
    db::Cursor rows(from, QStringLiteral("select id, ") + kPhotoColumns.mid(1).join(u',') + where +
                              QStringLiteral(" order by id"));
    int done = 0;
    while (rows.next()) {
        QVariantList values{toAlbum};
        for (int c = 1; c < kPhotoColumns.size(); ++c)
            values << nullable(rows, c, kPhotoColumns[c] == u"file_size");
        const db::BlobAddress source{&from, kPicture, kContent, rows.integer(0)};
        const qint64 size = db::blobBytes(source);
        // The new row is inserted with size bytes reserved for pic_content and the bytes are then
        // copied into them; a size of 0 skips the copy.
        const qint64 id = db::insertRow(to, kPicture, kPhotoColumns, values, kContent, size);
        if (size > 0) db::copyBlob(source, {&to, kPicture, kContent, id});
        if (step) step(count, ++done);
    }
    return done;
}

// The larger page cache on the open library for one import, its own size back afterwards.
class CacheSize final {
public:
    // The current size is read before the change so the destructor can put it back; no answer row
    // is taken as 0.
    explicit CacheSize(db::Connection& connection) : m_connection(connection) {
        {
            db::Cursor size(connection, QStringLiteral("PRAGMA cache_size"));
            m_old = size.next() ? size.integer(0) : 0;
        }
        connection.execute(kCacheSize);
    }
    ~CacheSize() {
        // A destructor must not throw, so a failed restore is swallowed.
        try {
            m_connection.execute(QStringLiteral("PRAGMA cache_size=%1").arg(m_old));
        } catch (const db::DbError&) {
            // only the cache's size is left larger
        }
    }
    CacheSize(const CacheSize&) = delete;
    CacheSize& operator=(const CacheSize&) = delete;

private:
    db::Connection& m_connection;
    qint64 m_old = 0;
};

struct PackageAlbum {
    qint64 id = 0;
    qint64 parentId = 0;
    QString name;
    QString remark;
};

// Which albums hang directly under the import's target: those whose parent is 0 or no album
// of the package, and those on a parent cycle (which would otherwise reach no root).
std::vector<bool> hangUnderTarget(const std::vector<PackageAlbum>& albums, const QHash<qint64, int>& indexOf) {
    // Example: A (parent 0), B (parent A), C (parent D), D (parent C). The first pass marks only
    // A. From B the walk reaches A, already attached, so B keeps its parent. From C it goes C, D
    // and back to C while C is OnPath, so C and D are attached.
    const int n = static_cast<int>(albums.size());
    std::vector<bool> attach(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i)
        attach[static_cast<size_t>(i)] = albums[static_cast<size_t>(i)].parentId == 0 ||
                                         !indexOf.contains(albums[static_cast<size_t>(i)].parentId);
    enum { Unseen, OnPath, Done };
    std::vector<int> state(static_cast<size_t>(n), Unseen);
    for (int start = 0; start < n; ++start) {
        std::vector<int> path;
        int j = start;
        // The walk stops at an attached album, at one finished by an earlier walk, or at one
        // already on this path.
        while (state[static_cast<size_t>(j)] == Unseen && !attach[static_cast<size_t>(j)]) {
            state[static_cast<size_t>(j)] = OnPath;
            path.push_back(j);
            j = indexOf.value(albums[static_cast<size_t>(j)].parentId);
        }
        if (state[static_cast<size_t>(j)] == OnPath) {  // j's parents lead back to j: a cycle
            bool onCycle = false;
            // Only path members from j onward form the cycle; those before j lead into it and keep
            // their parent, which will hang under the target.
            for (int k : path) {
                onCycle = onCycle || k == j;
                if (onCycle) attach[static_cast<size_t>(k)] = true;
            }
        }
        // Finished albums end later walks at once, so over all starts each album is walked once.
        for (int k : path) state[static_cast<size_t>(k)] = Done;
    }
    return attach;
}

}  // namespace

// Any failure returns failed() with the work file removed; the target name is touched only by
// installFile, after the sync and the check have passed.
Outcome exportPackage(db::Connection& library, const ExportRequest& request, const Progress& progress) {
    const QString& target = request.packagePath;
    if (store::sameFile(target, library.path()))
        return failed(QStringLiteral("不能导出到当前打开的照片库，请选择其他文件名。"));
    if (!QFileInfo(request.model).isFile()) return failed(QStringLiteral("模板文件不存在：") + request.model);
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return failed(QStringLiteral("文件夹不存在：") + QFileInfo(target).absolutePath());

    const QString work = store::workNameBeside(target);
    QString why;
    if (!store::copyFileSynced(request.model, work, &why)) return failed(why);
    // Write permission for the owner is added, whatever mode the copy came with, before the file
    // is opened read-write.
    QFile(work).setPermissions(QFile(work).permissions() | QFile::WriteOwner);
    Outcome outcome;
    try {
        const std::vector<AlbumNode> albums = albumsToWrite(library, request.albumId, request.subAlbums);
        // albumsToWrite is empty only when request.albumId is no album.
        if (albums.empty()) throw db::DbError(QStringLiteral("要导出的相册已不存在"));
        db::Connection package;
        openOn(package, work, false);
        // The work file is thrown away on any failure, so it needs no journal of its own.
        package.execute(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; ") + kCacheSize);
        db::Transaction transaction(package);
        package.execute(QStringLiteral("delete from Album"));
        if (progress.start) progress.start(static_cast<int>(albums.size()));
        QHash<qint64, qint64> packageIds;
        for (int i = 0; i < static_cast<int>(albums.size()); ++i) {
            const AlbumNode& album = albums[static_cast<size_t>(i)];
            // The first album is the top album and gets parent 0; albumsToWrite puts each parent
            // before its children, so packageIds already holds every later album's parent.
            const qint64 parent = i == 0 ? 0 : packageIds.value(album.parentId);
            const qint64 id = db::insertRow(package, QStringLiteral("Album"), kAlbumColumns,
                                            {album.name, parent, album.remark});
            packageIds.insert(album.id, id);
            ++outcome.albums;
            // Called with an inner maximum of 0 after each album, before its photos start.
            if (progress.step) progress.step(i + 1, 0, 0);
            if (request.photos)
                outcome.photos += copyPhotos(library, album.id, package, id, [&](int count, int done) {
                    if (progress.step) progress.step(i + 1, count, done);
                });
        }
        transaction.commit();
        package.close();
    } catch (const db::DbError& e) {
        // Nothing was installed yet, so removing the work file leaves the target as it was.
        QFile::remove(work);
        return failed(e.message());
    }
    // After commit and close the bytes are synced, the file is checked as a library, then
    // installed; each failure sets why and falls through to removing the work file.
    if (!store::syncFile(work)) why = QStringLiteral("无法将相册库文件写入磁盘");
    else if (!store::checkLibraryFile(work, &why)) why = QStringLiteral("生成的相册库未通过检查：") + why;
    else if (store::installFile(work, target, &why)) {
        outcome.ok = true;
        return outcome;
    }
    QFile::remove(work);
    return failed(why);
}

// A read-only library or a package that is the library's own file is refused before anything
// opens, and the package must pass checkLibraryFile before it is read.
Outcome importPackage(db::Connection& library, const QString& packagePath, qint64 targetId, bool photos,
                      const Progress& progress) {
    if (library.readOnly()) return failed(QStringLiteral("当前照片库是以只读方式打开的，不能导入。"));
    if (store::sameFile(packagePath, library.path()))
        return failed(QStringLiteral("不能导入当前打开的照片库本身，请选择其他相册库文件。"));
    QString why;
    if (!store::checkLibraryFile(packagePath, &why))
        return failed(QStringLiteral("所选文件不是完好的照片库：") + why);

    Outcome outcome;
    try {
        db::Connection package;
        openOn(package, packagePath, true);
        std::vector<PackageAlbum> albums;
        QHash<qint64, int> indexOf;
        {
            // Every album is read before any write, since parent links need the full set of
            // package ids.
            db::Cursor rows(package, QStringLiteral("select id, parent_id, name, remark from Album"));
            while (rows.next()) {
                indexOf.insert(rows.integer(0), static_cast<int>(albums.size()));
                albums.push_back({rows.integer(0), rows.integer(1), rows.text(2), rows.text(3)});
            }
        }
        const std::vector<bool> underTarget = hangUnderTarget(albums, indexOf);
        if (progress.start) progress.start(static_cast<int>(albums.size()));

        // CacheSize is declared before the transaction, so the transaction object is destroyed
        // before the old size is put back.
        const CacheSize cache(library);
        db::Transaction transaction(library);
        std::vector<qint64> newIds;
        for (int i = 0; i < static_cast<int>(albums.size()); ++i) {
            const PackageAlbum& album = albums[static_cast<size_t>(i)];
            // Every album starts under the target; parents inside the package follow below,
            // once all albums have their new ids, whatever order the rows came in.
            newIds.push_back(db::insertRow(library, QStringLiteral("Album"), kAlbumColumns,
                                           {album.name, targetId, album.remark}));
            if (progress.step) progress.step(i + 1, 0, 0);
            if (photos)
                outcome.photos += copyPhotos(package, album.id, library, newIds.back(), [&](int count, int done) {
                    if (progress.step) progress.step(i + 1, count, done);
                });
        }
        // Example: package album 7 (parent 5) at index 0 and album 5 at index 1 got new ids 40 and
        // 41; album 40 then gets parent 41.
        for (size_t i = 0; i < albums.size(); ++i) {
            if (underTarget[i]) continue;
            const qint64 parent = newIds[static_cast<size_t>(indexOf.value(albums[i].parentId))];
            library.execute(QStringLiteral("update Album set parent_id = %1 where id= %2").arg(parent).arg(newIds[i]));
        }
        transaction.commit();
        // Counts every package album, since all of them were inserted.
        outcome.albums = static_cast<int>(albums.size());
    } catch (const db::DbError& e) {
        return failed(e.message());
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace exchange
