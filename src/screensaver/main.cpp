// FotarixScr.scr: the screen saver. It shows the pictures of the screen-saver library that
// lies beside it (PicData.pmd in its own folder, where the maker installs both), or else of
// the library the maker installed in the home's system folder.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTextStream>

#include "platform/db/DbError.h"
#include "platform/image/Codecs.h"
#include "screensaver/ScrArguments.h"
#include "screensaver/ScrData.h"
#include "screensaver/ScrWindow.h"
#include "show/ScreenSaverLibrary.h"
#include "show/TFrm_SetScr.h"
#include "ui/Dialogs.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("FotarixScr"));
    const scr::ScrArguments args =
        scr::parseArguments(app.arguments().mid(1), qEnvironmentVariable("XSCREENSAVER_WINDOW"));
    // The library beside the program (where the maker installs both); a program started from
    // elsewhere (the package's bin folder, the build) shows the person's installed library.
    QString library = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("PicData.pmd"));
    if (!QFileInfo::exists(library)) library = show::screenSaverLibraryFile();

    switch (args.mode) {
        case scr::ScrArguments::Mode::Invalid:
            QTextStream(stderr) << "usage: FotarixScr.scr /S | /P <window id> | /C | -root | -window-id <id>\n";
            return 2;
        case scr::ScrArguments::Mode::Configure: {
            show::TFrm_SetScr dialog(nullptr, library);
            try {
                dialog.FormShow();
            } catch (const db::DbError& e) {
                ui::dialogs::message(nullptr, QStringLiteral("提示信息"), e.message(), QMessageBox::Critical);
                return 1;
            }
            return dialog.exec() == QDialog::Accepted ? 0 : 1;
        }
        case scr::ScrArguments::Mode::Show:
        case scr::ScrArguments::Mode::Preview:
            break;
    }

    image::installCodecs();
    scr::ScrData data;
    data.open(library);  // a library that cannot be read shows its reason on black
    scr::ScrWindow window(data, args.mode == scr::ScrArguments::Mode::Preview);
    if (args.window != 0) {
        if (!window.embedInto(args.window)) {
            QTextStream(stderr) << "FotarixScr.scr: no window " << args.window << '\n';
            return 1;
        }
    } else {
        // The screen's size from the start, so the first picture is decoded once, at that size.
        window.setGeometry(window.screen()->geometry());
        window.showFullScreen();
    }
    window.start();
    return app.exec();
}
