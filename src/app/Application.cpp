#include "app/Application.h"

#include <exception>

#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/AppPaths.h"
#include "ui/ErrorReport.h"
#include "ui/Fonts.h"

namespace app {
namespace {

const QString kDesktopId = QStringLiteral("org.fotarix.Fotarix");

// The icon of the installed theme; in the build folder the sizes the build rendered there.
QIcon applicationIcon() {
    QIcon fromBuild;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        fromBuild.addFile(ui::paths::programDir() +
                          QStringLiteral("icons/hicolor/%1x%1/apps/").arg(size) + kDesktopId +
                          QStringLiteral(".png"));
    return QIcon::fromTheme(kDesktopId, fromBuild);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // The database error carries the engine's message as UTF-8, like every other error.
        ui::reportError(nullptr, QString::fromUtf8(error.what()));
    } catch (...) {
        ui::reportError(nullptr, QStringLiteral("发生了未知错误！"));
    }
    return false;
}

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Fotarix"));
    // No display name: Qt would append it to every window title on a real desktop, and each
    // window's title is exactly its own.
    QApplication::setApplicationVersion(QStringLiteral(FOTARIX_VERSION));
    // Desktops match the windows to the launcher (and its icon) through the desktop entry.
    QGuiApplication::setDesktopFileName(kDesktopId);
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setFont(ui::simSunFont(12));
    installChineseTranslations();
}

bool installChineseTranslations() {
    // The program speaks Chinese whatever the system's locale, and so do the toolkit's dialogs.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(qApp);
    // "qt_zh_CN" gathers the catalogues of every Qt module; "qtbase_zh_CN" alone is the fallback.
    if (translator->load(QStringLiteral("qt_zh_CN"), folder) ||
        translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        QApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

}  // namespace app
