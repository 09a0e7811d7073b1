#pragma once

#include <QDateTime>
#include <QString>

namespace store {

// When a file came to be. Linux keeps a birth time only on some file systems (statx reports
// it where it does); elsewhere the time of the last status change stands in for it, which a
// rename or a change of permissions also moves.
struct CreationTime {
    QDateTime time;        // local time, rounded down to even seconds as the other file times
    bool isBirth = false;  // false: the status-change time
};

CreationTime creationTimeOf(const QString& path);

}  // namespace store
