// Runs one album exchange so that a test can kill it at any moment:
//   exchange_child export <library> <package> <template> <album id>
//   exchange_child import <library> <package> <target album id>
// Exits 0 when the operation succeeded, 1 when it failed, 2 on wrong arguments.
#include <cstdio>

#include <QCoreApplication>

#include "exchange/AlbumPackage.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 4) return 2;
    exchange::Outcome outcome;
    try {
        db::Connection library;
        library.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + args[1]);
        library.open();
        if (args[0] == u"export" && args.size() == 5) {
            exchange::ExportRequest request;
            request.packagePath = args[2];
            request.model = args[3];
            request.albumId = args[4].toLongLong();
            outcome = exchange::exportPackage(library, request);
        } else if (args[0] == u"import") {
            outcome = exchange::importPackage(library, args[2], args[3].toLongLong(), true);
        } else {
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!outcome.ok) std::fprintf(stderr, "%s\n", outcome.error.toUtf8().constData());
    return outcome.ok ? 0 : 1;
}
