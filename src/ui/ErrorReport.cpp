/*
 * Shows an unhandled error in a critical box titled with the program title, through
 * dialogs::message, so an installed responder answers instead of a real box.
 */
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/Dialogs.h"

namespace ui {

QString programTitle()
{
    return QStringLiteral("晴窗影册Fotarix 2009");
}

void reportError(QWidget* parent, const QString& text)
{
    // Stays set while the modal box runs; an error raised from within its event loop is logged
    // instead.
    static bool reporting = false;
    if (reporting) {
        qWarning("%s", qPrintable(text));
        return;
    }
    reporting = true;
    if (!parent)
        parent = QApplication::activeWindow();
    dialogs::message(parent, programTitle(), text, QMessageBox::Critical, QMessageBox::Ok);
    reporting = false;
}

}  // namespace ui
