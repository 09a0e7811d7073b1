// Backup and optimise of a large library, measured against a baseline taken in the same run.
//
//   bench_backup [work-dir] [--size-mb N] [--rounds R]
//
// A library of N MB (default 300; the figure to report uses more than 2048) is made from the
// template and filled with photo rows of 4 MB of random bytes. Each round then runs, one after
// the other on the same disk:
//   - the baseline: `cp` of the library file to a new file, then `sync` of that file;
//   - backup: store::backupLibrary while the library is open (online backup API, sync, quick
//     check, rename into place), as the backup command does;
//   - the baseline again, then optimise: store::optimiseLibrary (VACUUM INTO the work file,
//     integrity check, sync, rename over the library), as the optimise command does.
// Medians over the rounds are compared; a ratio is baseline time / operation time (1.0: as
// fast as cp + sync). The work dir (default: a temporary folder under the current directory)
// must have room for three copies of the library; it is removed at the end.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "store/Maintenance.h"
#include "support/BenchClock.h"
#include "ui/AppPaths.h"

namespace {

using bench::median;

constexpr qint64 kRowBytes = 4LL * 1000 * 1000;

double copyAndSync(const QString& from, const QString& to) {
    QFile::remove(to);
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("cp"), {from, to}) != 0 ||
        QProcess::execute(QStringLiteral("sync"), {to}) != 0)
        qFatal("cp or sync failed");
    const double seconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(to);
    return seconds;
}

void openOn(db::Connection& connection, const QString& path) {
    connection.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
    connection.open();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    qint64 sizeMb = 300;
    int rounds = 3;
    QString workDir;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--size-mb" && i + 1 < args.size()) sizeMb = args[++i].toLongLong();
        else if (args[i] == u"--rounds" && i + 1 < args.size()) rounds = args[++i].toInt();
        else workDir = args[i];
    }
    QTemporaryDir temp((workDir.isEmpty() ? QDir::currentPath() : workDir) + QStringLiteral("/bench_backup-XXXXXX"));
    if (!temp.isValid()) qFatal("cannot make the work folder");
    qputenv("FOTARIX_HOME", temp.filePath(QStringLiteral("home")).toUtf8());
    const QString model = QCoreApplication::applicationDirPath() + QStringLiteral("/../../Model.dll");
    const QString library = temp.filePath(QStringLiteral("PicData.pmd"));
    const QString folder = temp.filePath(QStringLiteral("backups"));
    const QString baselineCopy = temp.filePath(QStringLiteral("copy.pmd"));
    QDir().mkpath(folder);

    // The library: photo rows of random bytes up to the size asked for.
    if (!QFile::copy(model, library)) qFatal("cannot copy the template %s", qPrintable(model));
    QFile(library).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Connection connection;
        openOn(connection, library);
        connection.execute(QStringLiteral("insert into Album(name,parent_id,remark) values('数码相册',0,'')"));
        connection.execute(QStringLiteral("BEGIN"));
        for (qint64 made = 0, n = 0; made < sizeMb * 1000 * 1000; made += kRowBytes, ++n)
            connection.execute(QStringLiteral("insert into picture(album_id,pic_name,file_name,pic_content) "
                                              "values(1,'p%1.jpg','/photos/p%1.jpg',randomblob(%2))")
                                   .arg(n)
                                   .arg(kRowBytes));
        connection.execute(QStringLiteral("COMMIT"));
    }
    const double fileMb = QFileInfo(library).size() / 1e6;
    std::printf("library: %.0f MB, %d rounds\n", fileMb, rounds);

    std::vector<double> baseline, backup, optimise;
    for (int round = 0; round < rounds; ++round) {
        baseline.push_back(copyAndSync(library, baselineCopy));
        {
            db::Connection open;  // the library stays open during the backup, as in the program
            openOn(open, library);
            QElapsedTimer timer;
            timer.start();
            const store::Outcome done = store::backupLibrary(open, folder, QDate::currentDate());
            backup.push_back(timer.nsecsElapsed() / 1e9);
            if (!done.ok) qFatal("backup failed: %s", qPrintable(done.error));
            QFile::remove(done.file);
        }
        baseline.push_back(copyAndSync(library, baselineCopy));
        QElapsedTimer timer;
        timer.start();
        const store::Outcome done = store::optimiseLibrary(library, store::maintenanceWorkFile());
        optimise.push_back(timer.nsecsElapsed() / 1e9);
        if (!done.ok) qFatal("optimise failed: %s", qPrintable(done.error));
        std::printf("round %d: cp+sync %.2f s / %.2f s, backup %.2f s, optimise %.2f s\n", round + 1,
                    baseline[baseline.size() - 2], baseline.back(), backup.back(), optimise.back());
    }
    const double base = median(baseline);
    std::printf("cp + sync   median %7.2f s  %7.1f MB/s\n", base, fileMb / base);
    std::printf("backup      median %7.2f s  %7.1f MB/s  ratio %.2f (goal >= 0.8)\n", median(backup),
                fileMb / median(backup), base / median(backup));
    std::printf("optimise    median %7.2f s  %7.1f MB/s  ratio %.2f (goal >= 0.8)\n", median(optimise),
                fileMb / median(optimise), base / median(optimise));
    return 0;
}
