#include "photos/PhotoTempFiles.h"

#include <QFileInfo>

#include "photos/BlobFiles.h"
#include "store/PhotoLibrary.h"
#include "ui/Utils.h"

namespace photos {
namespace {

// The files handed out last are kept by the bound: the preview's and the one before it.
constexpr int kRecentKept = 2;

}  // namespace

QString PhotoTempFiles::fileFor(store::PhotoLibrary& library, qint64 photoId) {
    const QString key = library.path() + u'#' + QString::number(photoId);
    const QByteArray stamp = photoStamp(library.AdoConn(), photoId);
    auto known = m_files.find(key);
    if (known != m_files.end()) {
        const QFileInfo info(known->path);
        const bool untouched = info.exists() && info.size() == known->size &&
                               info.lastModified() == known->modified;
        if (untouched && !stamp.isEmpty() && known->stamp == stamp) {
            used(known->path);
            return known->path;
        }
        // A file of bytes the library no longer holds is of no use; one changed since it was
        // written (an edit not saved) is left to the folder's bound.
        if (untouched) QFile::remove(known->path);
        m_files.erase(known);
    }
    if (stamp.isEmpty()) return {};
    const QString path = writePhotoTempFile(library, photoId);
    if (path.isEmpty()) return {};
    ++m_written;
    const QFileInfo info(path);
    m_files.insert(key, {path, stamp, info.size(), info.lastModified()});
    used(path);
    ui::BoundTempDir(m_recent + m_pinned);
    return path;
}

void PhotoTempFiles::used(const QString& path) {
    ui::TouchTempFile(path);
    m_recent.removeAll(path);
    m_recent.prepend(path);
    while (m_recent.size() > kRecentKept) m_recent.removeLast();
}

}  // namespace photos
