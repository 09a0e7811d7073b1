/*
 * Helpers for the UI: a private per-user temp folder and its cleanup, a size cap on that folder,
 * file size and time queries, and text formatting. GetAppTempDir is the centre. MakeTempFileName,
 * DeleteTempFiles, TempDirLimit and BoundTempDir each call it to find the folder. It falls back to
 * a temp folder under the program's home when the usual place cannot be made private. The cap is
 * shared through one atomic value that SetTempDirLimit writes and limitFor reads, and BoundTempDir
 * evicts files by their last use, which TouchTempFile moves forward.
 */
#include "ui/Utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUuid>

#include "ui/AppPaths.h"
#include "ui/Dialogs.h"

namespace ui {
namespace {

// Makes dir (one level) with mode 0700 when missing and checks that it is a real directory
// owned by this user; a private directory left with a wider mode is narrowed to 0700.
bool ensurePrivateDir(const QString& dir)
{
    const QByteArray native = QFile::encodeName(dir);
    // mkdir fails with EEXIST when the name is already taken; that case goes on to the ownership
    // and type checks instead of failing.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the folder's place fails the S_ISDIR test
    // below.
    if (::lstat(native.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Masking with 07777 includes the set-id and sticky bits, so for example a 0755 or 01700
    // folder is changed to 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

QString withSlash(const QString& dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString fallbackTempDir()
{
    // homeDir() ends in '/'; both levels, <home>temp and then <home>temp/Fotarix, are made private
    // in turn.
    const QString base = paths::homeDir() + QStringLiteral("temp");
    ensurePrivateDir(base);
    const QString dir = base + QStringLiteral("/Fotarix");
    ensurePrivateDir(dir);
    return dir + u'/';
}

QDateTime toTwoSecondLocal(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    // Years outside 1980 to 2107 give an invalid time.
    if (date.year() < 1980 || date.year() > 2107)
        return {};
    const QTime t = local.time();
    // Seconds are rounded down to an even number and milliseconds are dropped: 10:15:37.900
    // becomes 10:15:36.
    return QDateTime(date, QTime(t.hour(), t.minute(), t.second() - t.second() % 2));
}

}  // namespace

QString GetAppTempDir()
{
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    QString base;
    // When TMPDIR is set, its cleaned path is the base. When it is unset, the base is
    // /tmp/fotarix-<uid>, made private first, for example /tmp/fotarix-1000/ for uid 1000.
    if (!tmpdir.isEmpty()) {
        base = withSlash(QDir::cleanPath(tmpdir));
    } else {
        base = QStringLiteral("/tmp/fotarix-%1").arg(::getuid());
        if (!ensurePrivateDir(base))
            return fallbackTempDir();
        base += u'/';
    }
    const QString dir = base + QStringLiteral("Fotarix");
    // The base may be shared (TMPDIR=/tmp): the folder itself must be ours and private.
    if (!ensurePrivateDir(dir)) {
        const QFileInfo info(dir);
        // A name that exists, or is a dangling link, but is not our private folder is never used;
        // the home fallback is answered instead.
        if (info.exists() || info.isSymLink())
            return fallbackTempDir();
    }
    return dir + u'/';
}

QString MakeTempFileName(const QString& extension)
{
    // A braced, upper-case UUID makes the name unique; the extension is appended exactly as given,
    // so the caller includes its dot.
    QString name = GetAppTempDir() + QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    if (!extension.isEmpty())
        name += extension;
    return name;
}

void DeleteTempFiles()
{
    const QString dir = GetAppTempDir();
    // Hidden and system entries are included so that nothing is left behind; the folder itself is
    // kept.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // A link to a folder is removed as a link by QFile::remove, so the folder it points to is
        // not emptied.
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

namespace {

// The default cap is 1 GiB; kFreeReserve is 512 MiB that is kept free on the disk.
constexpr qint64 kTempDirLimit = 1LL << 30;
constexpr qint64 kFreeReserve = 512LL << 20;
// 0 means no cap was set, and kTempDirLimit applies.
std::atomic<qint64> g_tempDirLimit{0};

struct TempEntry {
    QString path;
    qint64 size = 0;
    QDateTime used;
};

QList<TempEntry> tempEntries(const QString& dir, qint64* total)
{
    QList<TempEntry> entries;
    *total = 0;
    // Only files directly in the folder are listed; subfolders and their contents are not counted.
    // A file's last use is the later of its last read and last write.
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : files) {
        const QDateTime read = info.lastRead(), written = info.lastModified();
        entries.append({info.filePath(), info.size(), std::max(read, written)});
        *total += info.size();
    }
    return entries;
}

qint64 limitFor(const QString& dir, qint64 used)
{
    const qint64 set = g_tempDirLimit.load();
    const qint64 base = set > 0 ? set : kTempDirLimit;
    const QStorageInfo disk(dir);
    if (!disk.isValid() || disk.bytesAvailable() < 0)
        return base;
    // The cap shrinks to what the disk can hold beyond the reserve. With a 1 GiB base, 100 MiB
    // used and 600 MiB free, the sum is 100 + 600 - 512 = 188 MiB, which is the answer.
    return std::min(base, std::max<qint64>(0, used + disk.bytesAvailable() - kFreeReserve));
}

}  // namespace

qint64 TempDirLimit()
{
    const QString dir = GetAppTempDir();
    qint64 used = 0;
    // Only the total is needed here; the list is discarded.
    tempEntries(dir, &used);
    return limitFor(dir, used);
}

void SetTempDirLimit(qint64 bytes)
{
    // Negative sizes become 0, which restores the default cap.
    g_tempDirLimit = std::max<qint64>(0, bytes);
}

qint64 BoundTempDir(const QStringList& keep)
{
    const QString dir = GetAppTempDir();
    qint64 total = 0;
    QList<TempEntry> entries = tempEntries(dir, &total);
    const qint64 limit = limitFor(dir, total);
    if (total <= limit)
        return total;
    // Least recently used first, so the oldest files are removed first.
    std::sort(entries.begin(), entries.end(),
              [](const TempEntry& a, const TempEntry& b) { return a.used < b.used; });
    for (const TempEntry& entry : entries) {
        if (total <= limit)
            break;
        // Files in keep, and files that cannot be removed, are skipped and still count towards the
        // total, so the answer may stay above the limit.
        if (keep.contains(entry.path) || !QFile::remove(entry.path))
            continue;
        total -= entry.size;
    }
    return total;
}

void TouchTempFile(const QString& path)
{
    QFile file(path);
    // Moves the access time forward, the read half of the last-use time that BoundTempDir sorts
    // by; a file that cannot be opened is left as it is.
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileAccessTime);
}

qint64 GetFileSizeOf(const QString& path)
{
    // -1 tells an empty or missing path apart from an empty file, which answers 0.
    if (path.isEmpty())
        return -1;
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    return info.size();
}

QDateTime GetFileTimeOf(const QString& path, int which)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return {};
    // which selects the time: 0 is the creation time, falling back to the last write where the
    // file system keeps none; 1 is the last read; 2 is the last write. Any other value gives an
    // invalid time, as do folders.
    switch (which) {
    case 0: {
        const QDateTime born = info.birthTime();
        return toTwoSecondLocal(born.isValid() ? born : info.lastModified());
    }
    case 1:
        return toTwoSecondLocal(info.lastRead());
    case 2:
        return toTwoSecondLocal(info.lastModified());
    default:
        return {};
    }
}

QDateTime GetFileWriteTimeOf(const QString& path)
{
    return GetFileTimeOf(path, 2);
}

QString GetSystemDir()
{
    // The answer has no trailing slash, unlike the folders from AppPaths, so callers add '/'
    // themselves. The folder is created on every call.
    const QString dir = paths::homeDir() + QStringLiteral("system");
    QDir().mkpath(dir);
    return dir;
}

QString RightText(const QString& text, int count)
{
    if (count <= 0)
        return {};
    qsizetype start = text.size();
    // Counts characters from the end and takes a surrogate pair as one character. For "ab"
    // followed by one character outside the basic plane, a count of 2 answers "b" and that whole
    // character.
    for (int taken = 0; taken < count && start > 0; ++taken) {
        --start;
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
            --start;
    }
    return text.mid(start);
}

QString FormatSizeKB(qint64 size)
{
    if (size < 0)
        return {};
    // Any size from 1 to 999 bytes shows as 1KB, and 0 shows as 0KB.
    if (size > 0 && size < 1000)
        return QStringLiteral("1KB");
    // Divides by 1000 and truncates, then puts a comma before the last three digits: 1234567 bytes
    // gives "1,234KB".
    QString digits = QString::number(size / 1000);
    if (digits.size() > 3)
        digits.insert(digits.size() - 3, u',');
    return digits + QStringLiteral("KB");
}

QString FormatDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    QLocale locale;
    // A system locale that is not Chinese is replaced by Chinese (China), so dates always follow a
    // Chinese layout.
    if (locale.language() != QLocale::Chinese)
        locale = QLocale(QLocale::Chinese, QLocale::China);
    // The long time format carries the zone ("t"), which a local time has no use for, and
    // for some Chinese locales a day period ("B") that Qt cannot write; without it "h" is a
    // 24-hour clock.
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    QString timeFormat;
    bool quoted = false;
    // Quoted literal text is copied untouched; 't' and 'B' are dropped only outside quotes.
    for (const QChar c : longTime) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && (c == u't' || c == u'B'))
            continue;
        timeFormat += c;
    }
    // Removes a bracket pair left empty once the letters inside it are dropped; simplified() then
    // collapses any spaces left over.
    timeFormat.remove(QStringLiteral("[]"));
    return locale.toString(value.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(value.time(), timeFormat.simplified());
}

bool BrowseForFolder(const QString& caption, const QString& root, QString& folder)
{
    // A remembered folder that no longer exists is cleared, and it stays cleared even if the
    // dialog is then cancelled.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder.clear();
    QString start = folder;
    if (start.isEmpty())
        start = root;
    // Falls back to the desktop folder when neither a folder nor a root is given.
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString chosen = dialogs::folder(QApplication::activeWindow(), caption, start);
    // Cancelling returns false and leaves folder as it stood before the dialog opened.
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

}  // namespace ui
