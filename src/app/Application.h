#pragma once

#include <QApplication>

// The program's application object: any error that escapes an event handler ends up here and
// is shown by the program's error report instead of ending the process.
namespace app {

class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The start-up settings every window relies on: the program's names, its font, and Qt's
// Chinese translations for the toolkit's own dialogs and buttons (quietly left out when
// they are not installed). Runs on whatever QApplication exists.
void setUpApplication();

// Loads Qt's Chinese translations into the application; false when none could be found.
bool installChineseTranslations();

}  // namespace app
