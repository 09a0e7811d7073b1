/*
 * Moves large blob values through the engine's incremental blob API, so that a value is never held
 * whole in memory. insertRow builds a parameterised INSERT that binds the blob column as a
 * zero-filled value of the wanted size. copyBlob and readBlob then open the value through the Blob
 * wrapper and move it in kChunk pieces. blobBytes and readBlob call isNullValue first, so a NULL
 * value answers -1 or nothing and no blob handle is opened for it. Each engine failure becomes a
 * DbError that carries the connection's last error.
 */
#include "platform/db/BlobStream.h"

#include <algorithm>

#include <QByteArray>
#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/EngineError.h"

namespace db {
namespace {

// Bytes moved per read or write: 1 << 20 = 1 MiB. A 2.5 MiB blob goes in three steps of 1 MiB, 1
// MiB and 0.5 MiB.
constexpr int kChunk = 1 << 20;

// Quotes a table or column name for SQL text: it doubles each '"' and wraps the name in '"'. So
// a"b becomes "a""b", and a name cannot end the quoted part early.
QString identifier(const QString& name) {
    QString text = name;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// An open blob handle, closed on every path.
class Blob final {
public:
    // Opens the addressed value in the connection's main database, read-only or for writing. On
    // failure the error is read before the handle is closed, so the message is the open's own. The
    // constructor then throws, so the destructor never runs for this object.
    Blob(const BlobAddress& address, bool write) : m_db(address.connection->requireHandle()) {
        const QByteArray table = address.table.toUtf8();
        const QByteArray column = address.column.toUtf8();
        if (sqlite3_blob_open(m_db, "main", table.constData(), column.constData(), address.rowId,
                              write ? 1 : 0, &m_handle) != SQLITE_OK) {
            const DbError error = engineError(m_db);
            sqlite3_blob_close(m_handle);
            m_handle = nullptr;
            throw error;
        }
    }
    // m_handle is null after close() or a failed open, so the handle is closed at most once.
    ~Blob() {
        if (m_handle) sqlite3_blob_close(m_handle);
    }
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;

    // The size is fixed for the handle's life, because incremental blob I/O cannot grow or shrink
    // a value. For that reason insertRow reserves the full size up front.
    int size() const { return sqlite3_blob_bytes(m_handle); }
    void read(char* data, int n, int offset) {
        if (sqlite3_blob_read(m_handle, data, n, offset) != SQLITE_OK) throw engineError(m_db);
    }
    void write(const char* data, int n, int offset) {
        if (sqlite3_blob_write(m_handle, data, n, offset) != SQLITE_OK) throw engineError(m_db);
    }
    // An explicit close reports a failing close as a DbError instead of losing it in the
    // destructor. m_handle is cleared first, so the destructor does not close the handle again
    // even when this throws.
    void close() {
        sqlite3_blob* handle = m_handle;
        m_handle = nullptr;
        if (sqlite3_blob_close(handle) != SQLITE_OK) throw engineError(m_db);
    }

private:
    sqlite3* m_db;
    sqlite3_blob* m_handle = nullptr;
};

// typeof() reads the value's type from the row header: the value itself is not loaded.
bool isNullValue(const BlobAddress& address) {
    // Table and column go into the text as quoted names, and the row id is bound.
    sqlite3* db = address.connection->requireHandle();
    const QByteArray sql = (QStringLiteral("SELECT typeof(") + identifier(address.column) +
                            QStringLiteral(")='null' FROM ") + identifier(address.table) +
                            QStringLiteral(" WHERE rowid=?"))
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw engineError(db);
    sqlite3_bind_int64(stmt, 1, address.rowId);
    const int rc = sqlite3_step(stmt);
    // When no row has this id the answer is "not NULL". The caller then opens a Blob, and that
    // open fails with the engine's error for the missing row.
    const bool null = rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 0;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw engineError(db);
    return null;
}

// Binds a QVariant by its type and returns the engine's result code instead of throwing. Integer
// types bind as 64-bit integers and doubles as reals. Anything else, a bool or a QByteArray
// included, binds as the UTF-8 of its toString().
int bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(stmt, index, value.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(stmt, index, value.toDouble());
        default: {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the text, because the local QByteArray is
            // gone once this returns.
            return sqlite3_bind_text64(stmt, index, text.constData(),
                                       static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
        }
    }
}

}  // namespace

// With columns a, b and blobColumn c the text is INSERT INTO "t"("a","b","c") VALUES(?,?,?).
// Values bind to 1 and 2, and the reserved blob binds to 3.
qint64 insertRow(Connection& connection, const QString& table, const QStringList& columns,
                 const QVariantList& values, const QString& blobColumn, qint64 blobSize) {
    sqlite3* db = connection.requireHandle();
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names << identifier(column);
        marks << QStringLiteral("?");
    }
    if (!blobColumn.isEmpty()) {
        names << identifier(blobColumn);
        marks << QStringLiteral("?");
    }
    const QByteArray sql = (QStringLiteral("INSERT INTO ") + identifier(table) + u'(' + names.join(u',') +
                            QStringLiteral(") VALUES(") + marks.join(u',') + u')')
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw engineError(db);
    int rc = SQLITE_OK;
    // When values is shorter than columns, the missing ones bind as NULL; extra values are
    // ignored. The loop stops at the first bind that fails.
    for (int i = 0; i < columns.size() && rc == SQLITE_OK; ++i)
        rc = bindValue(stmt, i + 1, i < values.size() ? values[i] : QVariant());
    if (rc == SQLITE_OK && !blobColumn.isEmpty()) {
        const int index = static_cast<int>(columns.size()) + 1;
        rc = blobSize < 0 ? sqlite3_bind_null(stmt, index)
                          : sqlite3_bind_zeroblob64(stmt, index, static_cast<sqlite3_uint64>(blobSize));
    }
    // Any step result other than DONE becomes SQLITE_ERROR, but the message still comes from the
    // connection through engineError.
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    if (rc != SQLITE_OK) {
        // The error is read before the statement is finalized. The statement is then released
        // before the throw.
        const DbError error = engineError(db);
        sqlite3_finalize(stmt);
        throw error;
    }
    sqlite3_finalize(stmt);
    // The id of the row just inserted on this connection: the rowId a BlobAddress needs for
    // copyBlob.
    return sqlite3_last_insert_rowid(db);
}

qint64 blobBytes(const BlobAddress& address) {
    if (isNullValue(address)) return -1;
    return Blob(address, false).size();
}

// Both handles stay open for the whole copy. target is closed explicitly so that a failing close
// throws; source closes in its destructor.
void copyBlob(const BlobAddress& from, const BlobAddress& to) {
    Blob source(from, false);
    Blob target(to, true);
    const int size = source.size();
    // The sizes must match exactly, because the target cannot be resized through its handle.
    if (target.size() != size)
        throw DbError(QStringLiteral("目标记录的数据大小与源记录不一致"));
    // The buffer is one chunk or the value's size, whichever is smaller, and at least one byte. A
    // 300-byte blob gets 300 bytes and a 5 MiB blob gets 1 MiB. An empty blob gets 1 byte, and the
    // loop does not run.
    QByteArray chunk(std::min(kChunk, std::max(size, 1)), Qt::Uninitialized);
    for (int offset = 0; offset < size; offset += kChunk) {
        // The last piece is whatever remains: at offset 2 MiB of a 2.5 MiB blob, n = 0.5 MiB.
        const int n = std::min(kChunk, size - offset);
        source.read(chunk.data(), n, offset);
        target.write(chunk.constData(), n, offset);
    }
    target.close();
}

// sink receives the chunks in order. A false answer stops before the next read and raises
// stopReason, and the Blob destructor then closes the handle.
void readBlob(const BlobAddress& from, const std::function<bool(const char*, qint64)>& sink,
              const QString& stopReason) {
    if (isNullValue(from)) return;
    Blob source(from, false);
    const int size = source.size();
    QByteArray chunk(std::min(kChunk, std::max(size, 1)), Qt::Uninitialized);
    for (int offset = 0; offset < size; offset += kChunk) {
        const int n = std::min(kChunk, size - offset);
        source.read(chunk.data(), n, offset);
        if (!sink(chunk.constData(), n)) throw DbError(stopReason);
    }
}

}  // namespace db
