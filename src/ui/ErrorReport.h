#pragma once

#include <QString>

class QWidget;

// The program's one report of an error that no command handled: a message box with the
// error's own text, titled with the program's title. The program goes on afterwards.
namespace ui {

// "晴窗影册Fotarix 2009": the program's title, used where a box stands for the program itself.
QString programTitle();

// Shows the error's text; a second error raised while a report is open is not shown again
// (an error repeated on every event would otherwise stack boxes without end).
void reportError(QWidget* parent, const QString& text);

}  // namespace ui
