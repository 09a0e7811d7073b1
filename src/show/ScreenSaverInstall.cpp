/*
 * Puts the screen-saver program and its library into the system folder, copying each only when it
 * is missing, and reports which step failed. copyProgram streams the program through a QSaveFile,
 * so the target appears only after a successful commit. runScreenSaverMaker turns each result into
 * a warning or continues to TFrm_SetScr. It runs FormShow before exec, so a database error there
 * shows a message and the dialog never opens.
 */
#include "show/ScreenSaverInstall.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/db/DbError.h"
#include "show/ScreenSaverLibrary.h"
#include "show/TFrm_SetScr.h"
#include "store/PhotoLibrary.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"

namespace show {
namespace {

// Copies through a work file renamed into place, so a failure never leaves a half program.
bool copyProgram(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) return false;
    while (!source.atEnd()) {
        // The file is read in chunks of 1 << 20 bytes (1 MiB); an empty chunk before the end
        // counts as a failed read.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    if (!target.commit()) return false;
    // The result of setting permissions becomes the copy's result, so a copied file whose
    // permissions fail still reports ProgramMissing.
    return QFile::setPermissions(to, source.permissions() | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

}  // namespace

InstallResult installScreenSaver() {
    const QString program = screenSaverProgram();
    if (!QFileInfo::exists(program)) {
        const QString shipped = ui::paths::programDir() + QStringLiteral("FotarixScr.scr");
        if (!QFileInfo::exists(shipped) || !copyProgram(shipped, program))
            return InstallResult::ProgramMissing;
    }
    const QString library = screenSaverLibraryFile();
    if (!QFileInfo::exists(library)) {
        QString from = ui::paths::programDir() + QStringLiteral("Model.dll");
        // PicData.pmd in the program folder is the template used only when Model.dll is absent.
        if (!QFileInfo::exists(from)) from = ui::paths::programDir() + QStringLiteral("PicData.pmd");
        if (!QFileInfo::exists(from) || !store::copyLibraryFile(from, library))
            return InstallResult::LibraryMissing;
        // Unlike the program copy, a failure to set the library's permissions is ignored here.
        QFile::setPermissions(library, QFile::permissions(library) | QFileDevice::WriteOwner);
    }
    return InstallResult::Ready;
}

void runScreenSaverMaker(QWidget* parent, store::PhotoLibrary* photos) {
    switch (installScreenSaver()) {
        case InstallResult::ProgramMissing:
            ui::dialogs::warn(parent, QStringLiteral("当前目录不存在晴窗影册屏幕保护程序，请重新安装！"));
            return;
        case InstallResult::LibraryMissing:
            ui::dialogs::warn(parent, QStringLiteral("无法建立屏幕保护照片库“%1”。").arg(screenSaverLibraryFile()));
            return;
        case InstallResult::Ready:
            break;
    }
    // The dialog is built only after installation has succeeded, so the library file exists when
    // it opens.
    TFrm_SetScr dialog(photos, screenSaverLibraryFile(), parent);
    try {
        dialog.FormShow();
    } catch (const db::DbError& e) {
        ui::dialogs::message(parent, QStringLiteral("提示信息"), e.message(), QMessageBox::Critical);
        return;
    }
    dialog.exec();
}

}  // namespace show
