// Copied beside an unpacked program by test_package.sh: reports, from the installed location,
// the folder of the shipped files, the home, the frame pictures the frame dialog lists and the
// albums of a library given as argument (read only), one "key=value" line each.
#include <QCoreApplication>
#include <QTextStream>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/AppPaths.h"
#include "viewer/edit/FrameMask.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    out << "program=" << ui::paths::programDir() << '\n';
    out << "home=" << ui::paths::homeDir() << '\n';
    for (const QString& name : viewer::edit::frameFileNames(ui::paths::programDir() + QStringLiteral("PicFrame/")))
        out << "frame=" << name << '\n';
    if (argc > 1) {
        try {
            db::Connection conn;
            conn.setConnectionString(QString::fromLatin1(db::kReadOnlyConnection) +
                                     QString::fromLocal8Bit(argv[1]));
            conn.open();
            db::Query q(&conn);
            q.setSql(QStringLiteral("select name from Album order by id"));
            q.open();
            for (q.first(); !q.eof(); q.next()) out << "album=" << q.asText(QStringLiteral("name")) << '\n';
        } catch (const db::DbError& e) {
            out << "error=" << e.message() << '\n';
            return 1;
        }
    }
    return 0;
}
