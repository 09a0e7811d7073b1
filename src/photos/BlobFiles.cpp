/*
 * Copies photo bytes out of the picture table. writeBlobFile streams one blob and deletes the file
 * when anything throws, writePhotoTempFile drives it through the library's shared scratch query,
 * and photoStamp builds a short identity string from a row's metadata. BlobFileWriter keeps a
 * mutex-guarded list of idle read-only connections. Each of its calls takes one of them or opens a
 * new one, runs a body through withConnection and puts the connection back, so two threads never
 * use the same connection at once.
 */
#include "photos/BlobFiles.h"

#include <QFile>

#include "photos/PreviewDecode.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Cursor.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "store/PhotoLibrary.h"
#include "ui/Utils.h"

namespace photos {

void writeBlobFile(const db::Query& query, const QString& column, const QString& path) {
    try {
        query.saveBlobToFile(column, path);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

QString writePhotoTempFile(store::PhotoLibrary& library, qint64 photoId) {
    db::Query& query =
        library.temp(QStringLiteral("Select * from picture where id=") + QString::number(photoId));
    query.open();
    if (query.isEmpty()) {
        query.close();
        return {};
    }
    // The temporary name carries the extension of the stored file_name, taken through
    // sourceExtension.
    const QString file =
        ui::MakeTempFileName(sourceExtension(query.asText(QStringLiteral("file_name"))));
    try {
        writeBlobFile(query, QStringLiteral("pic_content"), file);
    } catch (...) {
        query.close();
        throw;
    }
    query.close();
    return file;
}

QByteArray photoStamp(const db::Connection& connection, qint64 photoId) {
    db::Cursor row(connection,
                   QStringLiteral("select length(pic_content),create_date,modify_date,file_name "
                                  "from picture where id=") +
                       QString::number(photoId));
    if (!row.next()) return {};
    // For photo 7 whose pic_content is 1024 bytes long, the stamp is "7|1024|" followed by
    // create_date, modify_date and file_name, each preceded by "|".
    QByteArray stamp = QByteArray::number(photoId);
    stamp += '|' + QByteArray::number(row.integer(0));
    for (int column = 1; column <= 3; ++column) {
        stamp += '|';
        stamp += row.utf8(column).toByteArray();
    }
    return stamp;
}

BlobFileWriter::BlobFileWriter(const QString& libraryPath) : m_path(libraryPath) {}

BlobFileWriter::~BlobFileWriter() = default;

std::unique_ptr<db::Connection> BlobFileWriter::acquire() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Hands back the connection released last. The lock covers only the list, not the opening
        // of a new connection below.
        if (!m_idle.empty()) {
            std::unique_ptr<db::Connection> connection = std::move(m_idle.back());
            m_idle.pop_back();
            return connection;
        }
    }
    // A new connection is opened outside the lock, read-only on m_path, so other threads can still
    // take and return pooled ones meanwhile.
    auto connection = std::make_unique<db::Connection>();
    connection->setConnectionString(QLatin1String(db::kReadOnlyConnection) + m_path);
    connection->open();
    return connection;
}

void BlobFileWriter::release(std::unique_ptr<db::Connection> connection) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(std::move(connection));
}

template <typename Body>
bool BlobFileWriter::withConnection(QString* error, Body body) {
    try {
        std::unique_ptr<db::Connection> connection = acquire();
        const bool found = body(*connection);
        // Reached only when body returns. If body throws, the connection is destroyed with its
        // unique_ptr instead of going back to the pool.
        release(std::move(connection));
        if (!found && error) *error = QStringLiteral("照片已不存在");
        return found;
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
}

bool BlobFileWriter::write(qint64 photoId, const QString& path, QString* error) {
    return withConnection(error, [&](db::Connection& connection) {
        db::Query query(&connection);
        query.setSql(QStringLiteral("Select pic_content from picture where id=") +
                     QString::number(photoId));
        query.open();
        // No row means the photo is gone. Returning false makes withConnection report "照片已不存在" and
        // nothing is written.
        if (query.isEmpty()) return false;
        writeBlobFile(query, QStringLiteral("pic_content"), path);
        return true;
    });
}

QByteArray BlobFileWriter::stamp(qint64 photoId, QString* error) {
    QByteArray result;
    withConnection(error, [&](db::Connection& connection) {
        result = photoStamp(connection, photoId);
        // photoStamp answers empty for a missing row, so an empty result is reported as the photo
        // being gone.
        return !result.isEmpty();
    });
    return result;
}

bool BlobFileWriter::read(qint64 photoId, QByteArray* bytes, QString* fileName, QString* error) {
    return withConnection(error, [&](db::Connection& connection) {
        db::Cursor row(connection,
                       QStringLiteral("select pic_content,file_name from picture where id=") +
                           QString::number(photoId));
        if (!row.next()) return false;
        *bytes = row.utf8(0).toByteArray();
        // The file name is optional: a null fileName skips it, while bytes must always be given.
        if (fileName) *fileName = row.text(1);
        return true;
    });
}

}  // namespace photos
