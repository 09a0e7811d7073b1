/*
 * Builds an installed-looking program layout under root and sets the paths and environment
 * variables the program reads to point inside it.
 */
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QString>

#include "ui/AppPaths.h"

namespace testsupport {

bool setUpProgramFolder(const QString& root) {
    const QString program = root + QStringLiteral("/program/");
    QDir().mkpath(program);
    // The template comes from the build folder named by FOTARIX_BUILD_DIR; QFile::copy fails if
    // the target already exists.
    if (!QFile::copy(qEnvironmentVariable("FOTARIX_BUILD_DIR") + QStringLiteral("/Model.dll"),
                     program + QStringLiteral("Model.dll")))
        return false;
    // The program folder and environment are set only after the copy succeeds.
    ui::paths::setProgramDir(program);
    qputenv("FOTARIX_HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("TMPDIR", (root + QStringLiteral("/tmp")).toUtf8());
    QDir().mkpath(root + QStringLiteral("/tmp"));
    return true;
}

}  // namespace testsupport
