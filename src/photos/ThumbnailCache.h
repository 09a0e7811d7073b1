#pragma once

// Thumbnails kept outside the library file, in the user's cache folder
// ($XDG_CACHE_HOME/fotarix/<library key>/), so that an album shown again needs no photo's
// bytes. Each thumbnail is one small file named after its photo's id and holding the photo's
// stamp (photoStamp): a thumbnail whose stamp differs from the photo's is stale and not used.
// The cache only ever saves work: a missing, damaged or unwritable cache is simply rebuilt as
// thumbnails are made again.
//
//   const QString key = photos::ThumbnailCache::libraryKey(library);   // UI thread
//   auto cache = std::make_shared<photos::ThumbnailCache>(key, library.path());
//   QImage image = cache->find(id, stamp);                            // any thread
//   if (image.isNull()) cache->store(id, stamp, makeIt());
//
// A library is known by an identity kept in its parameter table, made on first use, so that
// its cache follows it when the file is moved or renamed; a library that cannot be written is
// known by its path and file number instead.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace store {
class PhotoLibrary;
}

namespace photos {

class ThumbnailCache final {
public:
    // $XDG_CACHE_HOME/fotarix (~/.cache/fotarix when unset), without a trailing '/'.
    static QString rootFolder();
    // The library's key (see above). Raises db::DbError only when reading the library fails.
    static QString libraryKey(store::PhotoLibrary& library);
    // Removes the caches of libraries whose file is no longer where it was when the cache was
    // last used, 30 days ago or longer; answers how many.
    static int removeOrphans();

    // The cache of the library with this key, now found at libraryPath.
    ThumbnailCache(const QString& key, const QString& libraryPath);

    QString folder() const { return m_folder; }
    // The thumbnail kept for the photo with this stamp; null when there is none, it is stale
    // or it cannot be read (a damaged file is removed).
    QImage find(qint64 photoId, const QByteArray& stamp) const;
    // Keeps the thumbnail (written whole or not at all); failures are ignored.
    void store(qint64 photoId, const QByteArray& stamp, const QImage& image) const;

private:
    QString fileOf(qint64 photoId) const;

    QString m_folder;
};

}  // namespace photos
