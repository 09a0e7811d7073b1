#include "photos/ThumbnailLoader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

#include <QElapsedTimer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include "photos/BlobFiles.h"
#include "photos/ThumbnailCache.h"
#include "platform/image/Thumbnails.h"

namespace photos {

namespace {

// The longest one hand-over of results keeps the UI thread.
constexpr qint64 kHandOverMs = 8;
// The workers' niceness (the UI thread has 0).
constexpr int kWorkerNice = 5;

}  // namespace

// What the workers of one load share.
struct ThumbnailLoader::Job {
    QList<ThumbnailTask> tasks;
    QSize box;
    std::shared_ptr<BlobFileWriter> reader;
    std::shared_ptr<const ThumbnailCache> cache;
    std::mutex mutex;
    std::deque<int> waiting;            // indexes not yet taken, in the order to take them
    std::atomic<bool> cancelled{false};
    // Results made and not yet handed over; one hand-over call at a time is queued.
    std::deque<std::pair<int, ThumbnailOutcome>> results;
    bool handOverQueued = false;

    bool take(int* index) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (cancelled || waiting.empty()) return false;
        *index = waiting.front();
        waiting.pop_front();
        return true;
    }
};

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent) {
    setThreadCount(QThread::idealThreadCount());
}

ThumbnailLoader::~ThumbnailLoader() {
    cancel();
    m_pool.waitForDone();
}

void ThumbnailLoader::waitForIdle() { m_pool.waitForDone(); }

void ThumbnailLoader::setThreadCount(int threads) {
    m_threads = std::max(1, threads);
    m_pool.setMaxThreadCount(m_threads);
}

void ThumbnailLoader::cancel() {
    if (!m_job) return;
    m_job->cancelled = true;
    m_job.reset();
}

void ThumbnailLoader::start(const QString& libraryPath,
                            std::shared_ptr<const ThumbnailCache> cache,
                            const QList<ThumbnailTask>& tasks, QSize box) {
    cancel();
    m_done = 0;
    m_made = 0;
    m_fromCache = 0;
    m_total = static_cast<int>(tasks.size());
    if (tasks.isEmpty()) {
        emit finished();
        return;
    }
    auto job = std::make_shared<Job>();
    job->tasks = tasks;
    job->box = box;
    job->cache = std::move(cache);
    // The workers' connections live as long as the load: none keeps the library file open
    // afterwards (the file may be replaced by a restore or a repair).
    job->reader = std::make_shared<BlobFileWriter>(libraryPath);
    for (int i = 0; i < m_total; ++i) job->waiting.push_back(i);
    m_job = job;
    const int workers = std::min(m_threads, m_total);
    for (int w = 0; w < workers; ++w)
        static_cast<void>(QtConcurrent::run(&m_pool, &ThumbnailLoader::work, job, this));
}

void ThumbnailLoader::prioritize(const QList<int>& indexes) {
    if (!m_job) return;
    const std::lock_guard<std::mutex> lock(m_job->mutex);
    std::deque<int>& waiting = m_job->waiting;
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it) {
        const auto found = std::find(waiting.begin(), waiting.end(), *it);
        if (found == waiting.end() || found == waiting.begin()) continue;
        waiting.erase(found);
        waiting.push_front(*it);
    }
}

namespace {

// The thumbnail the cache holds for the photo as it is now, or one made from its bytes (and
// then kept in the cache).
ThumbnailOutcome makeOne(BlobFileWriter& reader, const ThumbnailCache* cache,
                         const ThumbnailTask& task, QSize box) {
    ThumbnailOutcome outcome;
    QByteArray stamp;
    if (cache) {
        stamp = reader.stamp(task.photoId, &outcome.error);
        if (stamp.isEmpty()) return outcome;
        outcome.image = cache->find(task.photoId, stamp);
        if (!outcome.image.isNull()) {
            outcome.fromCache = true;
            return outcome;
        }
    }
    QByteArray bytes;
    QString fileName;
    if (!reader.read(task.photoId, &bytes, &fileName, &outcome.error)) return outcome;
    image::Thumbnail thumbnail = image::makeThumbnailFromData(bytes, fileName, box);
    outcome.image = std::move(thumbnail.image);
    outcome.error = thumbnail.error;
    if (cache && !outcome.image.isNull()) cache->store(task.photoId, stamp, outcome.image);
    return outcome;
}

}  // namespace

// One worker: takes the next photo until none is left or the load is dropped. Workers run
// below the UI thread's priority, so that on a busy machine the window still answers.
void ThumbnailLoader::work(const std::shared_ptr<Job>& job, ThumbnailLoader* loader) {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kWorkerNice);
    int index = 0;
    while (job->take(&index)) {
        const ThumbnailTask& task = job->tasks[index];
        ThumbnailOutcome outcome = makeOne(*job->reader, job->cache.get(), task, job->box);
        bool queue = false;
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            job->results.emplace_back(index, std::move(outcome));
            queue = !job->handOverQueued;
            job->handOverQueued = true;
        }
        // Queued to the loader's thread; dropped there when the job is no longer current.
        if (queue)
            QMetaObject::invokeMethod(loader, [loader, job] { loader->handOver(job); },
                                      Qt::QueuedConnection);
    }
}

// Delivers the results made so far, for a few milliseconds at most: results that come fast
// (from the cache) then reach the view in portions, and the window goes on answering between
// them.
void ThumbnailLoader::handOver(const std::shared_ptr<Job>& job) {
    QElapsedTimer spent;
    spent.start();
    while (job == m_job) {
        std::pair<int, ThumbnailOutcome> result;
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            if (job->results.empty()) {
                job->handOverQueued = false;
                break;
            }
            if (spent.elapsed() >= kHandOverMs) {
                QMetaObject::invokeMethod(this, [this, job] { handOver(job); },
                                          Qt::QueuedConnection);
                break;
            }
            result = std::move(job->results.front());
            job->results.pop_front();
        }
        const ThumbnailOutcome& outcome = result.second;
        ++m_done;
        if (!outcome.image.isNull()) ++(outcome.fromCache ? m_fromCache : m_made);
        emit thumbnailReady(result.first, outcome.image, outcome.error);
        if (job != m_job) return;   // a receiver started or cancelled a load
        emit progress(m_done, m_total);
        if (m_done == m_total) {
            m_job.reset();
            emit finished();
            return;
        }
    }
}

}  // namespace photos
