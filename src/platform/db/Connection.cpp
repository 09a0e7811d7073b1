/*
 * Opens and owns one engine connection described by a connection string, and keeps the list of
 * queries attached to it. open() reads the schema before it keeps the handle, so a bad file fails
 * at open time. It also installs a LOCALE collation backed by a QCollator that the engine owns and
 * frees, and records whether the file can be written. close() closes every attached query before
 * the handle, and the destructor also detaches them, so no query keeps a pointer to a freed
 * connection. SQL given to execute() goes through the Jet dialect translation first.
 */
#include "platform/db/Connection.h"

#include <memory>

#include <QCollator>
#include <QLocale>
#include <sqlite3.h>

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineError.h"
#include "platform/db/JetDialect.h"
#include "platform/db/Query.h"

namespace db {
namespace {

// The user's language decides text order; a C/POSIX locale falls back to Chinese, the
// language of the program, so that names sort by pinyin rather than by code point.
QLocale collationLocale() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) return QLocale(QLocale::Chinese, QLocale::China);
    return system;
}

// Collation callback: the engine passes both texts as UTF-8 bytes with lengths and no terminator,
// hence fromUtf8 with explicit lengths. The sign of the result gives the order.
int compareLocale(void* collator, int lengthA, const void* a, int lengthB, const void* b) {
    const QString left = QString::fromUtf8(static_cast<const char*>(a), lengthA);
    const QString right = QString::fromUtf8(static_cast<const char*>(b), lengthB);
    return static_cast<QCollator*>(collator)->compare(left, right);
}

// The engine calls this when the collation is replaced or the connection closes, and it frees the
// QCollator handed over in open().
void destroyCollator(void* collator) { delete static_cast<QCollator*>(collator); }

}  // namespace

Connection::~Connection() {
    close();
    // Queries that outlive the connection forget it rather than reach a freed object.
    const QList<Query*> queries = m_queries;
    for (Query* query : queries) query->detachFromConnection();
}

void Connection::setConnectionString(const QString& text) { m_connectionString = text; }

sqlite3* Connection::requireHandle() const {
    // Every operation that needs the engine comes through here. So an unopened or closed
    // connection raises a DbError instead of passing a null handle to the engine.
    if (!m_db) throw DbError(QStringLiteral("连接未打开"));
    return m_db;
}

void Connection::open() {
    // Reopening first closes the current handle and every attached query.
    close();
    const ConnectionTarget target = parseConnectionString(m_connectionString);
    if (target.path.isEmpty()) throw DbError(QStringLiteral("未指定数据文件"));

    sqlite3* db = nullptr;
    const int flags = (target.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_FULLMUTEX;
    const QByteArray path = target.path.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const DbError error =
            db ? engineError(db) : DbError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(db);
        throw error;
    }
    // Extended codes give DbError, for example, the subcodes of SQLITE_IOERR. sentenceFor masks
    // them with 0xFF to get the primary code back.
    sqlite3_extended_result_codes(db, 1);
    // A locked database is retried for up to 3000 ms before BUSY comes back.
    sqlite3_busy_timeout(db, 3000);

    // The engine takes ownership of the collator, and destroyCollator frees it.
    auto* collator = new QCollator(collationLocale());
    // Numeric mode compares runs of digits by value, so "IMG2" sorts before "IMG10".
    collator->setNumericMode(true);
    sqlite3_create_collation_v2(db, "LOCALE", SQLITE_UTF8, collator, compareLocale,
                                destroyCollator);

    // Opening is lazy in the engine: read the schema now so that a file that is not a
    // library, or is damaged at its start, fails here rather than at the first query.
    char* error = nullptr;
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error) !=
        SQLITE_OK) {
        sqlite3_free(error);
        const DbError failure = engineError(db);
        sqlite3_close(db);
        throw failure;
    }
    m_db = db;
    m_path = target.path;
    // A file opened read-write can still be read-only to the engine, so the engine is asked as
    // well.
    m_readOnly = target.readOnly || sqlite3_db_readonly(db, "main") == 1;
}

void Connection::close() {
    for (Query* query : m_queries) query->close();
    if (m_db) {
        // Unlike sqlite3_close, close_v2 does not fail while statements are still prepared. The
        // handle is freed once the last of them is finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

QStringList Connection::tableNames() const {
    sqlite3* db = requireHandle();
    sqlite3_stmt* stmt = nullptr;
    // The escaped underscore makes LIKE match the literal prefix sqlite_, which leaves out the
    // engine's internal tables. Without ESCAPE, '_' would match any single character.
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type='table' "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                           -1, &stmt, nullptr) != SQLITE_OK)
        throw engineError(db);
    QStringList names;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return names;
}

void Connection::execute(const QString& sql) {
    sqlite3* db = requireHandle();
    const QByteArray text = translateJetSql(sql).toUtf8();
    char* error = nullptr;
    if (sqlite3_exec(db, text.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        throw engineError(db);
    }
}

qint64 Connection::changes() const { return sqlite3_changes64(requireHandle()); }

qint64 Connection::lastInsertId() const { return sqlite3_last_insert_rowid(requireHandle()); }

void Connection::attach(Query* query) {
    // Attaching twice keeps one entry, so close() closes each query once.
    if (!m_queries.contains(query)) m_queries.append(query);
}

void Connection::detach(Query* query) { m_queries.removeAll(query); }

}  // namespace db
