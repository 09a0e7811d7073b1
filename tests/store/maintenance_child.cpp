// Runs one library maintenance operation, so that a test can kill it at any moment:
//   maintenance_child backup   <library> <folder>
//   maintenance_child restore  <source> <library>
//   maintenance_child optimise <library> <work file>
//   maintenance_child repair   <library> <template> <work file>
// Exits 0 when the operation succeeded, 1 when it failed, 2 on wrong arguments.
#include <cstdio>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "store/Maintenance.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 3) return 2;
    const QString op = args[0];
    store::Outcome outcome;
    try {
        if (op == u"backup") {
            db::Connection library;
            library.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + args[1]);
            library.open();
            outcome = store::backupLibrary(library, args[2], QDate::currentDate());
        } else if (op == u"restore") {
            outcome = store::restoreLibrary(args[1], args[2]);
        } else if (op == u"optimise") {
            outcome = store::optimiseLibrary(args[1], args[2]);
        } else if (op == u"repair" && args.size() == 4) {
            outcome = store::repairLibrary(args[1], args[2], args[3], QDateTime::currentDateTime());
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
