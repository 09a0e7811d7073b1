#include "viewer/DecodeAhead.h"

#include <algorithm>

#include "platform/image/ImageIo.h"

namespace viewer {
namespace {

image::LoadResult decode(const DecodeAhead::Key& key) {
    image::LoadOptions options;
    options.maxSize = key.maxSize;
    return image::loadImage(key.path, options);
}

}  // namespace

DecodeAhead::DecodeAhead(qint64 budgetBytes) : m_budget(budgetBytes), m_worker([this] { work(); }) {}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

image::LoadResult DecodeAhead::take(const Key& key) {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !(m_busy && m_decoding == key); });
        const auto found = std::find_if(m_cache.begin(), m_cache.end(),
                                        [&](const Entry& e) { return e.key == key; });
        if (found != m_cache.end()) {
            ++m_hits;
            return found->result;
        }
    }
    return decode(key);
}

void DecodeAhead::want(std::vector<Key> next) {
    {
        std::lock_guard lock(m_mutex);
        m_wanted = std::move(next);
        std::erase_if(m_cache, [this](const Entry& e) { return !wanted(e.key); });
    }
    m_changed.notify_all();
}

void DecodeAhead::setBudget(qint64 bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_budget = bytes;
    }
    m_changed.notify_all();
}

void DecodeAhead::forget(const QString& path) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_cache, [&](const Entry& e) { return e.key.path == path; });
    // Not decoded again until a list names it anew, and a decode under way is dropped: either
    // may have read the file before it was rewritten.
    std::erase_if(m_wanted, [&](const Key& k) { return k.path == path; });
    if (m_busy && m_decoding.path == path) m_dropDecoding = true;
}

int DecodeAhead::hits() const {
    std::lock_guard lock(m_mutex);
    return m_hits;
}

int DecodeAhead::held() const {
    std::lock_guard lock(m_mutex);
    return int(m_cache.size());
}

bool DecodeAhead::wanted(const Key& key) const {
    return std::find(m_wanted.begin(), m_wanted.end(), key) != m_wanted.end();
}

qint64 DecodeAhead::heldBytes() const {
    qint64 bytes = 0;
    for (const Entry& e : m_cache) bytes += e.result.document.image.sizeInBytes();
    return bytes;
}

// Decodes the most wanted picture not held yet, one at a time; a picture no longer wanted when
// its decode ends, or one beyond the budget, is dropped.
void DecodeAhead::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const Key* next = nullptr;
        m_changed.wait(lock, [&] {
            if (m_stop) return true;
            for (const Key& k : m_wanted) {
                const bool held = std::any_of(m_cache.begin(), m_cache.end(),
                                              [&](const Entry& e) { return e.key == k; });
                if (!held) {
                    next = &k;
                    return true;
                }
            }
            return false;
        });
        if (m_stop) return;
        m_decoding = *next;
        m_busy = true;
        lock.unlock();
        image::LoadResult result = decode(m_decoding);
        lock.lock();
        m_busy = false;
        if (m_dropDecoding) {
            m_dropDecoding = false;
            m_changed.notify_all();
            continue;
        }
        const qint64 bytes = result.document.image.sizeInBytes();
        if (wanted(m_decoding) && result.ok() && heldBytes() + bytes <= m_budget)
            m_cache.push_back({m_decoding, std::move(result)});
        else if (wanted(m_decoding))
            // A failure (told when the photo is shown) or beyond the budget: not held, and not
            // tried again until the list changes.
            m_wanted.erase(std::remove(m_wanted.begin(), m_wanted.end(), m_decoding), m_wanted.end());
        m_changed.notify_all();
    }
}

}  // namespace viewer
