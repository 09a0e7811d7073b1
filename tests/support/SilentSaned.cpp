/*
 * Holds a listening loopback socket that accepts connections but never answers, plus an optional
 * guard thread that hangs up on waiting clients after a timeout; the guard and the destructor
 * coordinate through m_closing under m_lock.
 */
#include "support/SilentSaned.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QString>

namespace testsupport {
namespace {

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

SilentSaned::SilentSaned() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    // SO_REUSEADDR lets a test bind the port again right after an earlier test's socket closed.
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(6566);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On any failure the socket is closed and m_fd becomes -1, so valid() reports false.
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_fd, 4) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

SilentSaned::~SilentSaned() {
    {
        // m_closing is set under the lock, so the guard cannot miss it between testing it and
        // starting to wait.
        const std::lock_guard guard(m_lock);
        m_closing = true;
    }
    m_done.notify_all();
    if (m_guard.joinable()) m_guard.join();
    // The socket is closed only after the guard has joined, so the guard never uses a closed
    // descriptor.
    if (m_fd >= 0) close(m_fd);
}

void SilentSaned::hangUpAfter(int seconds) {
    // At most one guard runs, and none runs on an invalid socket.
    if (m_fd < 0 || m_guard.joinable()) return;
    m_guard = std::thread([this, seconds] {
        std::unique_lock wait(m_lock);
        // The predicate makes wait_for return true when the destructor set m_closing before the
        // timeout.
        if (m_done.wait_for(wait, std::chrono::seconds(seconds), [this] { return m_closing; }))
            return;
        // Nobody answered in time: let every waiting backend go.
        const int flags = fcntl(m_fd, F_GETFL);
        // Non-blocking mode makes accept fail once no connection waits, ending the loop.
        fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
        for (int connection; (connection = accept(m_fd, nullptr, nullptr)) >= 0;) close(connection);
    });
}

void SilentSaned::hangUp() const {
    // On a blocking socket accept waits for a client, so this is meant to be called once fd() is
    // readable.
    const int connection = accept(m_fd, nullptr, nullptr);
    if (connection >= 0) close(connection);
}

bool SilentSaned::writeConfig(const QString& folder) {
    return writeText(folder + QStringLiteral("/dll.conf"), "test\nnet\n") &&
           writeText(folder + QStringLiteral("/net.conf"), "connect_timeout = 10\n127.0.0.1\n");
}

}  // namespace testsupport
