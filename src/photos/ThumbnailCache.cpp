#include "photos/ThumbnailCache.h"

#include <sys/stat.h>

#include <cstdio>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include "platform/db/DbError.h"
#include "store/PhotoLibrary.h"

namespace photos {
namespace {

const QString kIdentityParameter = QStringLiteral("缩略图缓存标识");
const QString kLibraryFile = QStringLiteral("library.txt");
// A thumbnail file: this magic, the photo's stamp, the encoded image and its CRC-16.
constexpr quint32 kMagic = 0x46585431;   // "FXT1"
// Days a cache whose library is not where it was stays, in case the library was moved.
constexpr int kOrphanDays = 30;
// Photos per sub-folder, so that no folder holds a hundred thousand files.
constexpr qint64 kPerFolder = 1000;

QString keyFromPathAndFile(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    struct stat st {};
    const quint64 fileNumber =
        ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
    const QByteArray text = (canonical.isEmpty() ? path : canonical).toUtf8() + ':' +
                            QByteArray::number(fileNumber);
    return QStringLiteral("p-") +
           QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

// Writes the file whole under a name of its own, then renames it into place: a reader sees
// the old file or the new one. Nothing is forced to the disk: after a crash a cache file may
// be cut short, and is then found damaged and made again.
void replaceFile(const QString& path, const QByteArray& bytes) {
    const QString part = path + u'.' +
                         QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId())) +
                         QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written || std::rename(QFile::encodeName(part).constData(),
                                QFile::encodeName(path).constData()) != 0)
        QFile::remove(part);
}

bool isUuidText(const QString& text) {
    return !QUuid::fromString(text).isNull();
}

}  // namespace

QString ThumbnailCache::rootFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/fotarix");
}

QString ThumbnailCache::libraryKey(store::PhotoLibrary& library) {
    QString id = library.ReadParameter(kIdentityParameter).trimmed();
    if (!isUuidText(id) && library.connected() && !library.readOnly()) {
        try {
            library.WriteParameter(kIdentityParameter,
                                   QUuid::createUuid().toString(QUuid::WithoutBraces));
            id = library.ReadParameter(kIdentityParameter).trimmed();
        } catch (const db::DbError&) {
            id.clear();   // locked or not writable after all
        }
    }
    if (isUuidText(id)) return QUuid::fromString(id).toString(QUuid::WithoutBraces);
    return keyFromPathAndFile(library.path());
}

int ThumbnailCache::removeOrphans() {
    int removed = 0;
    const QDir root(rootFolder());
    const QFileInfoList caches = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& cache : caches) {
        QFile record(cache.filePath() + u'/' + kLibraryFile);
        if (!record.open(QIODevice::ReadOnly)) continue;   // not one of ours, or being made
        const QString library = QString::fromUtf8(record.readAll()).trimmed();
        const QDateTime used = record.fileTime(QFileDevice::FileModificationTime);
        record.close();
        // A library moved since is found again when it is next opened: its cache waits.
        if (library.isEmpty() || QFileInfo::exists(library) ||
            used.daysTo(QDateTime::currentDateTime()) < kOrphanDays)
            continue;
        if (QDir(cache.filePath()).removeRecursively()) ++removed;
    }
    return removed;
}

ThumbnailCache::ThumbnailCache(const QString& key, const QString& libraryPath)
    : m_folder(rootFolder() + u'/' + key) {
    // A file where the folder should be (damage) is cleared away; failures leave the cache
    // unusable, which only costs time.
    const QFileInfo info(m_folder);
    if (info.exists() && !info.isDir()) QFile::remove(m_folder);
    QDir().mkpath(m_folder);
    const QString record = m_folder + u'/' + kLibraryFile;
    const QByteArray path = QFileInfo(libraryPath).absoluteFilePath().toUtf8();
    // The record's time tells when the cache was last used.
    QFile current(record);
    if (current.open(QIODevice::ReadWrite) && current.readAll().trimmed() == path) {
        current.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        return;
    }
    current.close();
    replaceFile(record, path + '\n');
}

QString ThumbnailCache::fileOf(qint64 photoId) const {
    return m_folder + u'/' + QString::number(photoId / kPerFolder) + u'/' +
           QString::number(photoId) + QStringLiteral(".thumb");
}

QImage ThumbnailCache::find(qint64 photoId, const QByteArray& stamp) const {
    const QString path = fileOf(photoId);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QDataStream in(&file);
    quint32 magic = 0;
    QByteArray kept, encoded;
    quint16 checksum = 0;
    in >> magic >> kept;
    if (in.status() == QDataStream::Ok && magic == kMagic && kept != stamp) return {};   // stale
    in >> encoded >> checksum;
    file.close();
    QImage image;
    if (in.status() == QDataStream::Ok && magic == kMagic && qChecksum(encoded) == checksum &&
        image.loadFromData(encoded))
        return image;
    QFile::remove(path);   // damaged
    return {};
}

void ThumbnailCache::store(qint64 photoId, const QByteArray& stamp, const QImage& image) const {
    if (image.isNull() || stamp.isEmpty()) return;
    const QString path = fileOf(photoId);
    QDir().mkpath(QFileInfo(path).path());
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        // Thumbnails with transparency keep it; the others take a small JPEG.
        QImageWriter writer(&buffer, image.hasAlphaChannel() ? "png" : "jpg");
        writer.setQuality(90);
        if (!writer.write(image)) return;
    }
    QByteArray content;
    QDataStream out(&content, QIODevice::WriteOnly);
    out << kMagic << stamp << encoded << qChecksum(encoded);
    replaceFile(path, content);
}

}  // namespace photos
