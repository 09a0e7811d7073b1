#include "platform/db/Backup.h"

#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineError.h"
#include "platform/db/SqlText.h"

namespace db {
namespace {

// Pages copied per step: small enough that progress is seen, large enough that the steps cost
// nothing beside the copying (with 64 KiB pages, 4 MiB a step).
constexpr int kPagesPerStep = 64;

QString messageOf(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

void run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        throw engineError(db);
    }
}

}  // namespace

void backupDatabase(Connection& source, const QString& target, const CopyProgress& progress) {
    sqlite3* from = source.requireHandle();
    sqlite3* to = nullptr;
    const QByteArray path = target.toUtf8();
    int rc = sqlite3_open_v2(path.constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    const auto fail = [&to](const DbError& error) {
        sqlite3_close(to);
        throw error;
    };
    if (rc != SQLITE_OK)
        fail(to ? engineError(to) : DbError(rc, QString::fromUtf8(sqlite3_errstr(rc))));
    try {
        // A fresh work file: no journal to write, and the caller syncs the file itself.
        run(to, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
    } catch (const DbError& e) {
        fail(e);
    }

    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) fail(engineError(to));
    do {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const int total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
        }
        // The source busy in another connection: wait a moment and go on.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) fail(DbError(rc, QString::fromUtf8(sqlite3_errstr(rc))));
    if (sqlite3_close(to) != SQLITE_OK) throw engineError(to);
}

void vacuumInto(Connection& source, const QString& target) {
    const QByteArray sql = (QStringLiteral("VACUUM INTO ") + quoted(target)).toUtf8();
    run(source.requireHandle(), sql.constData());
}

QStringList checkDatabase(Connection& connection, bool full) {
    sqlite3* db = connection.requireHandle();
    sqlite3_stmt* stmt = nullptr;
    const char* sql = full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) throw engineError(db);
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    // A file damaged badly enough stops the check itself: that is a problem too.
    if (rc != SQLITE_DONE) problems << messageOf(db);
    if (problems == QStringList{QStringLiteral("ok")}) problems.clear();
    return problems;
}

}  // namespace db
