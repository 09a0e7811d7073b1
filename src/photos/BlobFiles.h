#pragma once

// Writing photo bytes out of the library into files.
//
//   photos::writeBlobFile(query, "pic_content", path);   // current row; streams in chunks
//   QString file = photos::writePhotoTempFile(library, id); // a photo to a new temporary file
//
//   photos::BlobFileWriter writer(libraryPath);           // for background threads
//   QString error;
//   if (!writer.write(id, path, &error)) ...
//   QByteArray stamp = writer.stamp(id, &error);           // changes with the photo's bytes
//
// A file that could not be written whole is removed, so that no half-written photo is ever
// taken for the photo.

#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QString>

namespace db {
class Connection;
class Query;
}  // namespace db

namespace store {
class PhotoLibrary;
}

namespace photos {

// Streams the blob column of the query's current row to `path`. Raises db::DbError when the
// engine or the file fails; the file is then removed.
void writeBlobFile(const db::Query& query, const QString& column, const QString& path);

// Streams the photo's pic_content, read through the library's scratch query, to a new
// temporary file named with the extension of its file_name, and answers the file's path; empty
// (and no file) when the photo does not exist. Raises db::DbError as writeBlobFile does.
QString writePhotoTempFile(store::PhotoLibrary& library, qint64 photoId);

// What identifies a photo's bytes without reading them: its id, the length of pic_content,
// create_date, modify_date and file_name. Every change of the bytes changes it: saving
// sets modify_date (and mostly the length), and a row added after a restore reused an id
// carries its own create_date or file_name. Empty when the photo does not exist. Reads the
// photo's row but none of its bytes' pages beyond the first. Raises db::DbError.
QByteArray photoStamp(const db::Connection& connection, qint64 photoId);

// Streams photos' pic_content to files or memory from any thread, over read-only connections
// of its own to the library file (one per thread at a time, kept for reuse).
class BlobFileWriter final {
public:
    explicit BlobFileWriter(const QString& libraryPath);
    ~BlobFileWriter();
    BlobFileWriter(const BlobFileWriter&) = delete;
    BlobFileWriter& operator=(const BlobFileWriter&) = delete;

    QString libraryPath() const { return m_path; }
    // False with a message when the photo no longer exists or its bytes cannot be written.
    bool write(qint64 photoId, const QString& path, QString* error);
    // The photo's stamp (see photoStamp); empty with a message when it cannot be read.
    QByteArray stamp(qint64 photoId, QString* error);
    // The photo's bytes and its file_name; false with a message when it no longer exists or
    // cannot be read.
    bool read(qint64 photoId, QByteArray* bytes, QString* fileName, QString* error);

private:
    std::unique_ptr<db::Connection> acquire();
    void release(std::unique_ptr<db::Connection> connection);
    // Runs body(connection) on a pooled connection; false with a message when it answers false
    // (the photo is gone) or raises db::DbError.
    template <typename Body>
    bool withConnection(QString* error, Body body);

    QString m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<db::Connection>> m_idle;
};

}  // namespace photos
