/*
 * Makes thumbnails by first trying the JPEG thumbnail embedded in the EXIF data, decoded toward
 * maxSize, and falling back to decoding the whole image through the loader at a reduced size. The
 * file and in-memory versions follow the same two steps and differ only in where the bytes come
 * from. makeThumbnails runs makeThumbnail for each path on a thread pool. Codecs are installed
 * before any decoding starts.
 */
#include "platform/image/Thumbnails.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include "platform/image/Codecs.h"
#include "platform/image/ImageIo.h"
#include "platform/image/codecs/Decoded.h"
#include "platform/image/codecs/ExifReader.h"
#include "platform/image/codecs/JpegCodec.h"

namespace image {

namespace {

// The embedded thumbnail, when it fills the box in at least one direction (smaller ones
// would have to be enlarged and look blurred).
QImage embeddedThumbnailOf(const QByteArray& jpeg, const QSize& maxSize) {
    if (jpeg.isEmpty())
        return {};
    const detail::Decoded thumb = detail::decodeJpeg(jpeg, maxSize, true);
    if (!thumb.error.isEmpty() || thumb.image.isNull())
        return {};
    // The thumbnail is rejected only when it is smaller in both directions: for a 160x120 box, a
    // 160x90 thumbnail passes because its width fills the box. An empty maxSize accepts any
    // thumbnail that decodes.
    if (!maxSize.isEmpty() && thumb.fullSize.width() < maxSize.width()
        && thumb.fullSize.height() < maxSize.height())
        return {};
    return thumb.image;
}

QImage embeddedThumbnail(const QString& path, const QSize& maxSize) {
    return embeddedThumbnailOf(detail::readExifThumbnail(path), maxSize);
}

}  // namespace

Thumbnail makeThumbnailFromData(const QByteArray& data, const QString& nameHint, QSize maxSize) {
    installCodecs();
    Thumbnail result;
    result.image = embeddedThumbnailOf(detail::readExifThumbnailData(data), maxSize);
    if (!result.image.isNull()) {
        result.fromExif = true;
        return result;
    }
    const LoadResult loaded = loadImageData(data, nameHint, LoadOptions{maxSize, false, true});
    // On failure the image stays null and the loader's error is passed on, so ok() is false.
    if (!loaded.ok()) {
        result.error = loaded.error;
        return result;
    }
    result.image = loaded.document.image;
    return result;
}

Thumbnail makeThumbnail(const QString& path, QSize maxSize) {
    installCodecs();
    Thumbnail result;
    result.path = path;
    result.image = embeddedThumbnail(path, maxSize);
    if (!result.image.isNull()) {
        result.fromExif = true;
        return result;
    }
    const LoadResult loaded = loadImage(path, LoadOptions{maxSize, false, true});
    if (!loaded.ok()) {
        result.error = loaded.error;
        return result;
    }
    result.image = loaded.document.image;
    return result;
}

QFuture<Thumbnail> makeThumbnails(const QStringList& paths, QSize maxSize, QThreadPool* pool) {
    installCodecs();   // once, before the workers start
    // maxSize is captured by value, so each worker gets its own copy.
    return QtConcurrent::mapped(pool ? pool : QThreadPool::globalInstance(), paths,
                                [maxSize](const QString& path) { return makeThumbnail(path, maxSize); });
}

}  // namespace image
