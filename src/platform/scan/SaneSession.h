#pragma once

// The SANE library's lifetime. sane_init runs once in the process, when the first session is
// made, and SANE stays initialised from then on: sane_exit unloads the backends, and a backend
// unloaded while its helper thread is still finishing can hang the process, so it runs only
// at the end of the process, when no session and no device is open any more. SANE reads its
// configuration at init: SANE_CONFIG_DIR names the folder whose dll.conf lists the backends.
// Starting SANE makes the process ignore SIGPIPE (see SaneSession.cpp).
//
// SANE is not thread-safe. The one piece of SANE work that runs on another thread is the
// device list of findDevices; initialising and listing take one lock of the process, so that
// list never runs at the same time as another list or as SANE's start. Everything else
// (sessions, scanners) belongs to the thread that made it.

#include <QFuture>
#include <QList>
#include <QString>

#include "platform/scan/ScanTypes.h"

namespace scan {

class SaneSession final {
public:
    SaneSession();
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    // False when sane_init failed; error() then says why. A later session tries again.
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    // The devices SANE finds now (network backends included unless localOnly). Empty with
    // *error set when the list cannot be had. Backends may look for devices for seconds.
    QList<DeviceInfo> devices(bool localOnly = false, QString* error = nullptr) const;

    // Sessions alive in this process; for tests of the init/exit balance.
    static int activeSessions();
    // Whether SANE is initialised now.
    static bool initialised();

    // Devices opened (sane_open) and not closed yet; for Scanner.
    static void deviceOpened();
    static void deviceClosed();

private:
    bool m_ok = false;
    QString m_error;
};

// The device list, made on a worker thread of the global thread pool so that the caller's
// thread goes on handling its events (a window keeps painting) while backends look for
// devices. The future is finished when the list is made.
struct DeviceList {
    QList<DeviceInfo> devices;
    QString error;  // set when the list cannot be had
};
QFuture<DeviceList> findDevices(bool localOnly = false);

}  // namespace scan
