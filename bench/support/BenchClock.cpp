/*
 * Helpers the benchmarks share: a median over a sorted copy, wall-clock milliseconds from the
 * steady clock or QElapsedTimer, the process's CPU time and the load average from POSIX calls, and
 * resident-memory figures read from and written to Linux's /proc/self files.
 */
#include "support/BenchClock.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

namespace bench {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With an even count the upper middle is returned; for example, {1, 2, 3, 4} gives index 2,
    // which holds 3.
    return values[values.size() / 2];
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double msOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are summed; seconds become ms times 1000 and microseconds become ms
    // divided by 1000.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

long statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool resetPeakRss() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" asks the kernel to reset the peak; true only when the file opens and its one
    // byte is written.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace bench
