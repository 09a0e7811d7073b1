#include "platform/scan/SaneSession.h"

#include <csignal>
#include <mutex>

#include <QtConcurrent/QtConcurrentRun>
#include <sane/sane.h>

namespace scan {
namespace {

// What SANE's use in this process adds up to, under one lock.
struct SaneState {
    std::recursive_mutex lock;
    int sessions = 0;
    int openDevices = 0;
    bool initialised = false;

    // At the end of the process, SANE is left as it was found when nothing uses it any more.
    ~SaneState() {
        const std::lock_guard guard(lock);
        if (initialised && sessions == 0 && openDevices == 0) sane_exit();
    }
};

SaneState& state() {
    static SaneState s;
    return s;
}

}  // namespace

QString DeviceInfo::label() const {
    const QString text = QString(vendor + u' ' + model).trimmed();
    if (text.isEmpty()) return name;
    return text + QStringLiteral(" (") + name + u')';
}

SaneSession::SaneSession() {
    SaneState& s = state();
    const std::lock_guard guard(s.lock);
    ++s.sessions;
    if (!s.initialised) {
        // Backends pass image data from a helper thread through a pipe that a cancelled scan
        // closes; a write after that must fail with EPIPE rather than end the program.
        std::signal(SIGPIPE, SIG_IGN);
        SANE_Int version = 0;
        const SANE_Status status = sane_init(&version, nullptr);
        s.initialised = status == SANE_STATUS_GOOD;
        if (!s.initialised)
            m_error = QStringLiteral("无法初始化扫描仪接口：") +
                      QString::fromUtf8(sane_strstatus(status));
    }
    m_ok = s.initialised;
}

SaneSession::~SaneSession() {
    SaneState& s = state();
    const std::lock_guard guard(s.lock);
    --s.sessions;
}

int SaneSession::activeSessions() {
    SaneState& s = state();
    const std::lock_guard guard(s.lock);
    return s.sessions;
}

bool SaneSession::initialised() {
    SaneState& s = state();
    const std::lock_guard guard(s.lock);
    return s.initialised;
}

void SaneSession::deviceOpened() {
    SaneState& s = state();
    const std::lock_guard guard(s.lock);
    ++s.openDevices;
}

void SaneSession::deviceClosed() {
    SaneState& s = state();
    const std::lock_guard guard(s.lock);
    --s.openDevices;
}

QList<DeviceInfo> SaneSession::devices(bool localOnly, QString* error) const {
    QList<DeviceInfo> result;
    if (!m_ok) {
        if (error) *error = m_error;
        return result;
    }
    const std::lock_guard guard(state().lock);
    const SANE_Device** list = nullptr;
    const SANE_Status status = sane_get_devices(&list, localOnly ? SANE_TRUE : SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        if (error)
            *error = QStringLiteral("无法列出扫描设备：") + QString::fromUtf8(sane_strstatus(status));
        return result;
    }
    // The list belongs to SANE and lives only until the next call: copy it.
    for (int i = 0; list && list[i]; ++i) {
        const SANE_Device* d = list[i];
        result.append({QString::fromUtf8(d->name ? d->name : ""),
                       QString::fromUtf8(d->vendor ? d->vendor : ""),
                       QString::fromUtf8(d->model ? d->model : ""),
                       QString::fromUtf8(d->type ? d->type : "")});
    }
    if (error) error->clear();
    return result;
}

QFuture<DeviceList> findDevices(bool localOnly) {
    return QtConcurrent::run([localOnly] {
        const SaneSession session;
        DeviceList list;
        list.devices = session.devices(localOnly, &list.error);
        return list;
    });
}

}  // namespace scan
