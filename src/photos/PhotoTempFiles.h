#pragma once

// The temporary files photos are shown from. A photo's bytes are written to a file of the
// temporary folder when it is first shown; showing it again, also after its album was left
// and loaded again, reuses that file while it exists, nobody changed it and the photo's bytes
// in the library are still the same (its stamp). Each new file keeps the folder within its
// bound (ui::BoundTempDir), sparing the files shown last.
//
//   photos::PhotoTempFiles files;
//   QString path = files.fileFor(library, id);   // empty when the photo does not exist

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace store {
class PhotoLibrary;
}

namespace photos {

class PhotoTempFiles final {
public:
    // The photo's temporary file, written from the library unless a file written before can
    // be reused. Empty (and no file) when the photo does not exist. Raises db::DbError.
    QString fileFor(store::PhotoLibrary& library, qint64 photoId);
    // Marks a file handed out before as shown now: the bound removes it last.
    void used(const QString& path);
    // Files the folder's bound must not remove besides the ones shown last (the viewer's).
    void setPinned(const QStringList& files) { m_pinned = files; }
    // How many photos were written out since this object was made.
    int written() const { return m_written; }

private:
    struct Entry {
        QString path;
        QByteArray stamp;
        qint64 size = -1;
        QDateTime modified;
    };

    QHash<QString, Entry> m_files;   // by library path and photo id
    QStringList m_recent;            // the files handed out last, newest first
    QStringList m_pinned;
    int m_written = 0;
};

}  // namespace photos
