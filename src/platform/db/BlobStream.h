#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {

class Connection;

// Rows with large blob values moved without holding a value whole in memory: a row is
// inserted with its blob column reserved at the value's size, and the bytes then stream in
// fixed-size chunks, from another database's blob or to a caller's sink.

// One blob value: its connection, table, column and row id.
struct BlobAddress {
    Connection* connection = nullptr;
    QString table;
    QString column;
    qint64 rowId = -1;
};

// Inserts a row into table: columns take values (bound, never composed into the text; an
// invalid QVariant is NULL) and blobColumn, when given, is reserved at blobSize zero bytes,
// or NULL when blobSize < 0. Returns the new row's id. Raises DbError.
qint64 insertRow(Connection& connection, const QString& table, const QStringList& columns,
                 const QVariantList& values, const QString& blobColumn = QString(),
                 qint64 blobSize = -1);

// The blob's size in bytes; -1 for NULL. Raises DbError.
qint64 blobBytes(const BlobAddress& address);

// Copies the bytes of from into to, which must hold a value of the same size (as insertRow
// reserves it). Raises DbError when either cannot be opened, the sizes differ, or the engine
// fails to read or write.
void copyBlob(const BlobAddress& from, const BlobAddress& to);

// Hands the bytes of the blob to sink chunk by chunk; sink answers false to stop, and then
// DbError is raised with stopReason. A NULL value hands over nothing.
void readBlob(const BlobAddress& from, const std::function<bool(const char* data, qint64 size)>& sink,
              const QString& stopReason);

}  // namespace db
