#pragma once

// Fills thumbnails in the background: for every photo, the thumbnail kept in the cache when
// it is there and still matches the photo's stamp; otherwise the photo's bytes are read from
// the library into memory and a thumbnail is made from them (the embedded EXIF thumbnail when
// there is one, otherwise a reduced decode) and kept in the cache. No temporary file is
// written. One worker per core takes the photos one at a time in list order, so the first
// screen comes first; prioritize() moves the photos the user scrolled to ahead of the others.
// Each result arrives on the UI thread as soon as it is made.
//
//   loader->start(libraryPath, cache, {{id}, ...}, {120, 90});   // cache may be null
//   connect(loader, &ThumbnailLoader::thumbnailReady, ...);   // index, image (null: failed)
//   connect(loader, &ThumbnailLoader::finished, ...);         // every photo has its result
//
// Starting again, cancel() and the destructor drop the load under way (the photos being
// worked on are finished, the rest is left); results of a dropped load are never delivered.

#include <memory>

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

namespace photos {

class BlobFileWriter;
class ThumbnailCache;

struct ThumbnailTask {
    qint64 photoId = 0;
};

struct ThumbnailOutcome {
    QImage image;      // null when the photo could not be read
    bool fromCache = false;
    QString error;
};

class ThumbnailLoader final : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailLoader(QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Workers used by the next start (default: one per core).
    void setThreadCount(int threads);
    int threadCount() const { return m_threads; }

    void start(const QString& libraryPath, std::shared_ptr<const ThumbnailCache> cache,
               const QList<ThumbnailTask>& tasks, QSize box);
    void cancel();
    // Blocks until no worker runs any more (after cancel(): until the photos being worked on
    // are finished). No result is delivered while waiting.
    void waitForIdle();
    // Moves these photos (indexes into the tasks) ahead of the others still waiting.
    void prioritize(const QList<int>& indexes);
    bool running() const { return m_job != nullptr; }
    int done() const { return m_done; }
    int total() const { return m_total; }
    // Of the results delivered since the last start: thumbnails made from the photos' bytes,
    // and thumbnails the cache held.
    int made() const { return m_made; }
    int fromCache() const { return m_fromCache; }

signals:
    void thumbnailReady(int index, const QImage& image, const QString& error);
    void progress(int done, int total);
    void finished();

private:
    struct Job;
    static void work(const std::shared_ptr<Job>& job, ThumbnailLoader* loader);
    void handOver(const std::shared_ptr<Job>& job);

    QThreadPool m_pool;
    int m_threads = 1;
    std::shared_ptr<Job> m_job;
    int m_done = 0;
    int m_total = 0;
    int m_made = 0;
    int m_fromCache = 0;
};

}  // namespace photos
