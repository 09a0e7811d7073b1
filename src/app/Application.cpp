#include "app/Application.h"

#include <exception>

#include <QLibraryInfo>
#include <QTranslator>

#include "ui/ErrorReport.h"
#include "ui/Fonts.h"

namespace app {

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
