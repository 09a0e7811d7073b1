// Album package export and import, measured against a baseline taken in the same run.
//
//   bench_exchange [work-dir] [--photos N] [--photo-mb M] [--rounds R] [--big-mb B]
//
// First, peak memory: a library holding one photo of B MB (default 300) is exported into a
// package, and that package imported into a fresh library; for each, the growth of the resident
// set over its size before (the kernel's high-water mark, reset just before) is reported
// (goal < 80 MB).
//
// Then throughput: N photo files of M MB of random bytes (default 500 of 3 MB) lie in a folder,
// and a library holds the same number of photos of that size in one album. Each round runs,
// one after the other on the same disk:
//   - the baseline: `cp` of the photo files into a new folder, then `sync` of those files;
//   - export: exchange::exportPackage of the album with its photos (template copy, streamed
//     copy, sync, check, rename into place), as the export command does;
//   - the baseline again, then import: exchange::importPackage of that package into a fresh
//     library (check of the package, one transaction), as the import command does.
// Medians over the rounds are compared; a ratio is baseline time / operation time (1.0: as
// fast as cp + sync). The work dir (default: a temporary folder under the current directory)
// must have room for four copies of the photos; it is removed at the end.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "exchange/AlbumPackage.h"
#include "platform/db/BlobStream.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "support/BenchClock.h"

namespace {

using bench::median;
using bench::statusKiB;

void openOn(db::Connection& connection, const QString& path) {
    connection.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
    connection.open();
}

// A fresh library from the template with one top album (id 1).
void makeLibrary(const QString& model, const QString& path) {
    QFile::remove(path);
    if (!QFile::copy(model, path)) qFatal("cannot copy the template %s", qPrintable(model));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Connection connection;
    openOn(connection, path);
    connection.execute(QStringLiteral("insert into Album(id,name,parent_id,remark) values(1,'数码相册',0,'')"));
}

// Runs work and answers how far the resident set rose above its size before, in MB.
template <typename Work>
double peakGrowthMb(Work work) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) qFatal("cannot reset the peak resident set");
    clear.close();
    const long before = statusKiB("VmRSS");
    work();
    return (statusKiB("VmHWM") - before) / 1024.0;
}

double copyAndSync(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cp -r \"$0\" \"$1\" && sync \"$1\"/*"), from, to}) != 0)
        qFatal("cp or sync failed");
    const double seconds = timer.nsecsElapsed() / 1e9;
    QDir(to).removeRecursively();
    return seconds;
}

void check(const exchange::Outcome& outcome, const char* what) {
    if (!outcome.ok) qFatal("%s failed: %s", what, qPrintable(outcome.error));
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    int photos = 500;
    double photoMb = 3;
    int rounds = 3;
    qint64 bigMb = 300;
    QString workDir;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--photos" && i + 1 < args.size()) photos = args[++i].toInt();
        else if (args[i] == u"--photo-mb" && i + 1 < args.size()) photoMb = args[++i].toDouble();
        else if (args[i] == u"--rounds" && i + 1 < args.size()) rounds = args[++i].toInt();
        else if (args[i] == u"--big-mb" && i + 1 < args.size()) bigMb = args[++i].toLongLong();
        else workDir = args[i];
    }
    QTemporaryDir temp((workDir.isEmpty() ? QDir::currentPath() : workDir) + QStringLiteral("/bench_exchange-XXXXXX"));
    if (!temp.isValid()) qFatal("cannot make the work folder");
    const QString model = QCoreApplication::applicationDirPath() + QStringLiteral("/../../Model.dll");
    const QString library = temp.filePath(QStringLiteral("PicData.pmd"));
    const QString package = temp.filePath(QStringLiteral("包.pmd"));
    const QString target = temp.filePath(QStringLiteral("target.pmd"));

    // ---- peak memory with one large photo ----
    makeLibrary(model, library);
    {
        db::Connection connection;
        openOn(connection, library);
        db::insertRow(connection, QStringLiteral("picture"),
                      {QStringLiteral("album_id"), QStringLiteral("pic_name"), QStringLiteral("file_name")},
                      {1, QStringLiteral("big.tif"), QStringLiteral("/photos/big.tif")}, QStringLiteral("pic_content"),
                      bigMb * 1000 * 1000);
    }
    double exportPeak = 0, importPeak = 0;
    {
        db::Connection connection;
        openOn(connection, library);
        exportPeak = peakGrowthMb([&] { check(exchange::exportPackage(connection, {package, model, 1, true, true}), "export"); });
    }
    makeLibrary(model, target);
    {
        db::Connection connection;
        openOn(connection, target);
        importPeak = peakGrowthMb([&] { check(exchange::importPackage(connection, package, 1, true), "import"); });
    }
    std::printf("one photo of %lld MB: resident set grew by %.1f MB in export, %.1f MB in import (goal < 80 MB)\n",
                bigMb, exportPeak, importPeak);
    QFile::remove(package);
    QFile::remove(target);

    // ---- throughput ----
    const qint64 photoBytes = qint64(photoMb * 1000 * 1000);
    const QString files = temp.filePath(QStringLiteral("photos"));
    const QString filesCopy = temp.filePath(QStringLiteral("photos-copy"));
    QDir().mkpath(files);
    QByteArray bytes(photoBytes, Qt::Uninitialized);
    makeLibrary(model, library);
    {
        // The photos go in as the add command puts them: each file streamed into its row.
        db::Connection connection;
        openOn(connection, library);
        connection.execute(QStringLiteral("insert into Album(id,name,parent_id,remark) values(2,'旅行',1,'')"));
        connection.execute(QStringLiteral("BEGIN"));
        db::Query rows(&connection);
        rows.setSql(QStringLiteral("select * from picture where 1<>1"));
        rows.open();
        for (int i = 0; i < photos; ++i) {
            QRandomGenerator(quint32(i + 1)).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            const QString path = files + QStringLiteral("/p%1.jpg").arg(i);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
            file.close();
            rows.insert();
            rows.setInteger(QStringLiteral("album_id"), 2);
            rows.setText(QStringLiteral("pic_name"), QStringLiteral("p%1.jpg").arg(i));
            rows.setText(QStringLiteral("file_name"), path);
            rows.setInteger(QStringLiteral("file_size"), bytes.size());
            rows.loadBlobFromFile(QStringLiteral("pic_content"), path);
            rows.post();
        }
        rows.close();
        connection.execute(QStringLiteral("COMMIT"));
    }
    bytes = QByteArray();
    const double totalMb = photos * photoMb;
    std::printf("%d photos of %.1f MB (%.0f MB), %d rounds\n", photos, photoMb, totalMb, rounds);

    std::vector<double> baseline, exports, imports;
    for (int round = 0; round < rounds; ++round) {
        baseline.push_back(copyAndSync(files, filesCopy));
        {
            db::Connection connection;
            openOn(connection, library);
            QFile::remove(package);
            QElapsedTimer timer;
            timer.start();
            check(exchange::exportPackage(connection, {package, model, 2, true, true}), "export");
            exports.push_back(timer.nsecsElapsed() / 1e9);
        }
        baseline.push_back(copyAndSync(files, filesCopy));
        makeLibrary(model, target);
        {
            db::Connection connection;
            openOn(connection, target);
            QElapsedTimer timer;
            timer.start();
            check(exchange::importPackage(connection, package, 1, true), "import");
            imports.push_back(timer.nsecsElapsed() / 1e9);
        }
        QFile::remove(target);
        std::printf("round %d: cp+sync %.2f s / %.2f s, export %.2f s, import %.2f s\n", round + 1,
                    baseline[baseline.size() - 2], baseline.back(), exports.back(), imports.back());
    }
    const double base = median(baseline);
    std::printf("cp + sync   median %7.2f s  %7.1f MB/s\n", base, totalMb / base);
    std::printf("export      median %7.2f s  %7.1f MB/s  ratio %.2f (goal >= 0.7)\n", median(exports),
                totalMb / median(exports), base / median(exports));
    std::printf("import      median %7.2f s  %7.1f MB/s  ratio %.2f (goal >= 0.7)\n", median(imports),
                totalMb / median(imports), base / median(imports));
    return 0;
}
