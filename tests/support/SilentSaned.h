#pragma once

// A listening TCP socket on 127.0.0.1 at SANE's network port, standing for a saned that never
// answers: SANE's network backend (listed in dll.conf, with "127.0.0.1" in net.conf) connects
// when it looks for devices, asks, and waits until the connection is closed. A test decides
// when that happens, from its own thread's event loop, with a QSocketNotifier on fd().
#include <condition_variable>
#include <mutex>
#include <thread>

class QString;

namespace testsupport {

class SilentSaned final {
public:
    SilentSaned();
    ~SilentSaned();
    SilentSaned(const SilentSaned&) = delete;
    SilentSaned& operator=(const SilentSaned&) = delete;

    // False when the port cannot be had (a saned runs here).
    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Takes a waiting connection and closes it: the backend stops waiting.
    void hangUp() const;
    // From a thread of its own, hangs up on whoever still waits after `seconds`, unless this
    // object goes first: a test whose own thread is blocked then fails instead of hanging.
    void hangUpAfter(int seconds);

    // Writes dll.conf (the test and network backends) and net.conf (this machine) into
    // folder, for SANE_CONFIG_DIR. False when a file cannot be written.
    static bool writeConfig(const QString& folder);

private:
    int m_fd = -1;
    std::thread m_guard;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_closing = false;
};

}  // namespace testsupport
