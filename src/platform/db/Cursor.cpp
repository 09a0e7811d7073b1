/*
 * Forward-only reader over one prepared statement. The SQL goes through the Jet translation, is
 * prepared once in the constructor, and next() steps it row by row. Only the first statement of
 * the text is prepared. The accessors read the current row. For a column out of range, or when no
 * row is current, they answer empty values (0, an empty view, empty text, NULL) instead of
 * throwing.
 */
#include "platform/db/Cursor.h"

#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineError.h"
#include "platform/db/JetDialect.h"

namespace db {

Cursor::Cursor(const Connection& connection, const QString& sql) {
    sqlite3* db = connection.requireHandle();
    const QByteArray text = translateJetSql(sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt,
                           nullptr) != SQLITE_OK) {
        const DbError error = engineError(db);
        sqlite3_finalize(m_stmt);
        throw error;
    }
    // Text that holds only whitespace or comments prepares without error but gives a null
    // statement.
    if (!m_stmt) throw DbError(QStringLiteral("语句为空"));
    m_columns = sqlite3_column_count(m_stmt);
}

Cursor::~Cursor() { sqlite3_finalize(m_stmt); }

int Cursor::columnCount() const { return m_columns; }

QString Cursor::columnName(int column) const {
    if (column < 0 || column >= m_columns) return {};
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Cursor::next() {
    const int rc = sqlite3_step(m_stmt);
    // After DONE no row is current, so the accessors fall back to their empty answers.
    m_onRow = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return m_onRow;
    // The error comes from the connection that owns the statement.
    throw engineError(sqlite3_db_handle(m_stmt));
}

bool Cursor::valid(int column) const { return m_onRow && column >= 0 && column < m_columns; }

bool Cursor::isNull(int column) const {
    return !valid(column) || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Cursor::integer(int column) const {
    return valid(column) ? sqlite3_column_int64(m_stmt, column) : 0;
}

// The view points into the engine's buffer and is valid only until the row changes or the
// statement is finalized.
QByteArrayView Cursor::utf8(int column) const {
    if (!valid(column)) return {};
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!data) return {};
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

QString Cursor::text(int column) const { return QString::fromUtf8(utf8(column)); }

}  // namespace db
