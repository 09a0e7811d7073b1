#pragma once

// Photos decoded ahead while one is shown: the viewer names the pictures it will probably show
// next (the next two and the previous one, each with the size it would be decoded at), and a
// worker thread decodes them one at a time into a small cache bounded by memory. Taking a
// picture that was decoded ahead costs nothing; one being decoded is waited for; any other is
// decoded on the spot. Naming a new list drops whatever is no longer wanted, so that holding a
// key down never leaves a queue of stale pictures behind.
//
//   viewer::DecodeAhead ahead(budgetBytes);
//   image::LoadResult shown = ahead.take({path, maxSize});
//   ahead.want({{nextPath, nextSize}, {afterPath, afterSize}, {priorPath, priorSize}});

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QSize>
#include <QString>

#include "platform/image/ImageDocument.h"

namespace viewer {

class DecodeAhead final {
public:
    struct Key {
        QString path;
        QSize maxSize;   // empty: the whole picture

        bool operator==(const Key&) const = default;
    };

    explicit DecodeAhead(qint64 budgetBytes);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // The picture of `key` with camera data, as image::loadImage gives it.
    image::LoadResult take(const Key& key);
    // The pictures wanted next, most wanted first; replaces the previous list.
    void want(std::vector<Key> next);
    void setBudget(qint64 bytes);
    // Forgets every picture of `path` (its file is being rewritten) until a new list names it.
    void forget(const QString& path);

    // Pictures handed out by take() from the cache or from a decode under way.
    int hits() const;
    // Pictures decoded ahead and held now.
    int held() const;

private:
    struct Entry {
        Key key;
        image::LoadResult result;
    };

    void work();
    qint64 heldBytes() const;
    bool wanted(const Key& key) const;

    qint64 m_budget;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Key> m_wanted;
    std::vector<Entry> m_cache;
    Key m_decoding;
    bool m_busy = false;
    bool m_dropDecoding = false;   // the decode under way read a file forgotten since
    bool m_stop = false;
    int m_hits = 0;
    std::thread m_worker;
};

}  // namespace viewer
