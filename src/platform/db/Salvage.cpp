/*
 * Copies every row that can still be read from a damaged SQLite file into an existing target
 * database, table by table. salvageInto opens the damaged file read-only, lists its user tables,
 * reads each table's AUTOINCREMENT counter and hands the table to copyTable, all inside one
 * transaction on the target. copyTable creates a missing table with its indexes and empties the
 * target table. It uses readableIds to find the row ids that can be reached past damaged pages,
 * then copies those rows one by one and carries the counter over. Any exception rolls back the
 * whole transaction, so the target either gets every table or none.
 */
#include "platform/db/Salvage.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <QList>
#include <QStringList>
#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineError.h"

namespace db {
namespace {

// How far past a damaged spot ids are looked up one by one, at least: the counter of a
// table tells where it ends, but it may be lost too.
constexpr qint64 kBlindProbe = 100000;

// Quotes an identifier for SQL by doubling its inner double quotes, e.g. my"t becomes "my""t".
QString name(const QString& identifier) {
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Owns one prepared statement. stmt stays null when preparing fails, and operator bool tests
// exactly that. Copying is deleted so the statement is finalized once; sqlite3_finalize on null
// does nothing.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
};

// The message from sqlite3_exec is freed unused, and the error is raised from the handle through
// engineError.
void exec(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    char* error = nullptr;
    if (sqlite3_exec(db, text.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        throw engineError(db);
    }
}

// One integer from a single-row statement; -1 when it cannot be read.
qint64 readInteger(sqlite3* db, const QString& sql) {
    // A NULL result also gives -1, e.g. max(rowid) of an empty table.
    Statement s(db, sql);
    if (!s || sqlite3_step(s.stmt) != SQLITE_ROW || sqlite3_column_type(s.stmt, 0) == SQLITE_NULL)
        return -1;
    return sqlite3_column_int64(s.stmt, 0);
}

struct TableDef {
    QString name;
    QString sql;
};

// Lists tables other than SQLite's own sqlite_-prefixed ones; the underscore is escaped because it
// is a LIKE wildcard. A step that ends in anything but DONE sets damaged but keeps the tables read
// so far.
QList<TableDef> userTables(sqlite3* db, bool& damaged) {
    QList<TableDef> tables;
    Statement s(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND "
                                   "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    if (!s) throw engineError(db);
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW)
        tables.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0))),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1)))});
    if (rc != SQLITE_DONE) damaged = true;
    return tables;
}

QStringList columnsOf(sqlite3* db, const QString& schema, const QString& table) {
    Statement s(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, name(table)));
    QStringList columns;
    if (!s) return columns;
    while (sqlite3_step(s.stmt) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1)));
    return columns;
}

// The row ids of a table that can be read, in order. A scan runs until it fails; then single
// ids are looked up one after another up to `last` (the highest id the table may hold, -1 when
// unknown) until one is found, and the scan goes on after it.
QList<qint64> readableIds(sqlite3* db, const QString& table, qint64 last, bool& damaged) {
    QList<qint64> ids;
    Statement scan(db, QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? ORDER BY rowid").arg(name(table)));
    Statement probe(db, QStringLiteral("SELECT rowid FROM %1 WHERE rowid = ?").arg(name(table)));
    if (!scan || !probe) {
        damaged = true;
        return ids;
    }
    // The scan starts at rowid > 0, and each restart continues after the last id read.
    qint64 after = 0;
    for (;;) {
        sqlite3_reset(scan.stmt);
        sqlite3_bind_int64(scan.stmt, 1, after);
        int rc;
        while ((rc = sqlite3_step(scan.stmt)) == SQLITE_ROW) {
            after = sqlite3_column_int64(scan.stmt, 0);
            ids << after;
        }
        if (rc == SQLITE_DONE) return ids;
        damaged = true;
        // The probe runs at least kBlindProbe ids past the failure, or further when last is
        // higher. For example, after=500 and last=-1 give end=100500, and last=200000 gives
        // 200000.
        const qint64 end = std::max(last, after + kBlindProbe);
        qint64 id = after + 1;
        for (; id <= end; ++id) {
            sqlite3_reset(probe.stmt);
            sqlite3_bind_int64(probe.stmt, 1, id);
            if (sqlite3_step(probe.stmt) == SQLITE_ROW) break;
        }
        // No id up to end answered, so the rest of the table is treated as lost.
        if (id > end) return ids;
        ids << id;
        after = id;
    }
}

// Called inside salvageInto's transaction; the target table's rows are always deleted before
// copying.
SalvageReport copyTable(sqlite3* from, Connection& target, const TableDef& table, qint64 sequence) {
    SalvageReport report;
    sqlite3* to = target.requireHandle();
    // An empty column list means the target has no table of this name.
    QStringList targetColumns = columnsOf(to, QStringLiteral("main"), table.name);
    if (targetColumns.isEmpty()) {
        // A table the fresh library lacks: its own definition and indexes.
        exec(to, table.sql);
        Statement indexes(from, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' "
                                               "AND sql IS NOT NULL AND tbl_name = ?"));
        if (indexes) {
            const QByteArray t = table.name.toUtf8();
            sqlite3_bind_text(indexes.stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(indexes.stmt) == SQLITE_ROW)
                exec(to, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(indexes.stmt, 0))));
        }
        // Read again so the new table's columns are matched below.
        targetColumns = columnsOf(to, QStringLiteral("main"), table.name);
    }
    QStringList columns;
    // Only columns both sides share are copied, in the damaged file's order, matched
    // case-insensitively as SQLite matches column names.
    for (const QString& column : columnsOf(from, QStringLiteral("main"), table.name))
        if (targetColumns.contains(column, Qt::CaseInsensitive)) columns << name(column);
    // Done even when no column is shared, so the target table is left empty in that case.
    exec(to, QStringLiteral("DELETE FROM %1").arg(name(table.name)));
    if (columns.isEmpty()) {
        report.damageSeen = true;
        return report;
    }

    // The counter covers ids that were handed out but whose rows are gone. For example, sequence
    // 900 with an unreadable max(rowid) of -1 gives 900.
    const qint64 last = std::max(
        sequence, readInteger(from, QStringLiteral("SELECT max(rowid) FROM %1").arg(name(table.name))));
    const QList<qint64> ids = readableIds(from, table.name, last, report.damageSeen);

    const QString list = columns.join(u',');
    Statement read(from, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid = ?").arg(list, name(table.name)));
    // One placeholder for rowid plus one per column, e.g. 3 columns give ?,?,?,?.
    QStringList marks(columns.size() + 1, QStringLiteral("?"));
    Statement write(to, QStringLiteral("INSERT INTO %1(rowid, %2) VALUES(%3)")
                            .arg(name(table.name), list, marks.join(u',')));
    if (!read || !write) throw engineError(read ? to : from);
    for (qint64 id : ids) {
        sqlite3_reset(read.stmt);
        sqlite3_bind_int64(read.stmt, 1, id);
        // Stepping reads every column, a photo's overflow pages too: a row that cannot be
        // read whole fails here and is left out.
        if (sqlite3_step(read.stmt) != SQLITE_ROW) {
            report.damageSeen = true;
            continue;
        }
        sqlite3_reset(write.stmt);
        // Column 0 of read is the rowid, so read column i goes to write parameter i+1.
        for (int i = 0; i <= columns.size(); ++i) sqlite3_bind_value(write.stmt, i + 1, sqlite3_column_value(read.stmt, i));
        if (sqlite3_step(write.stmt) != SQLITE_DONE) throw engineError(to);
        sqlite3_clear_bindings(write.stmt);
        ++report.rowsCopied;
    }
    // Ids handed out before stay used: the counter goes on from where the damaged file's did.
    if (sequence > 0) {
        // Only updates an existing sqlite_sequence row; max() keeps a higher counter the target
        // already has. The step's result is not checked.
        Statement seq(to, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"));
        if (seq) {
            const QByteArray t = table.name.toUtf8();
            sqlite3_bind_int64(seq.stmt, 1, sequence);
            sqlite3_bind_text(seq.stmt, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            sqlite3_step(seq.stmt);
        }
    }
    return report;
}

}  // namespace

// The guard closes the damaged handle on every exit, including a throw.
SalvageReport salvageInto(const QString& damagedPath, Connection& target) {
    sqlite3* from = nullptr;
    const QByteArray path = damagedPath.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(from, &sqlite3_close);
    if (rc != SQLITE_OK)
        throw from ? engineError(from) : DbError(rc, QString::fromUtf8(sqlite3_errstr(rc)));

    SalvageReport report;
    const QList<TableDef> tables = userTables(from, report.damageSeen);
    // A schema with no readable user table is raised as an error rather than reported as zero
    // rows.
    if (tables.isEmpty()) throw engineError(from);
    sqlite3* to = target.requireHandle();
    // One transaction for all tables, so a failure in any table undoes every earlier one.
    exec(to, QStringLiteral("BEGIN"));
    try {
        for (const TableDef& table : tables) {
            // -1 when the table has no counter or sqlite_sequence does not exist; copyTable only
            // writes a counter above 0.
            const qint64 sequence = readInteger(
                from, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'")
                          .arg(QString(table.name).replace(u'\'', QStringLiteral("''"))));
            const SalvageReport part = copyTable(from, target, table, sequence);
            report.rowsCopied += part.rowsCopied;
            report.damageSeen = report.damageSeen || part.damageSeen;
            ++report.tables;
        }
        exec(to, QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback's own result is ignored, and the original exception is rethrown.
        sqlite3_exec(to, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return report;
}

}  // namespace db
