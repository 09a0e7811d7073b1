/*
 * Routes every standard dialog through one function-local responder. Each public call first checks
 * hasResponder(); when a responder is installed, the call packs its arguments into a Request and
 * returns what the responder answers, and otherwise it shows the real Qt dialog. File pickers go
 * through runFileDialog, which rewrites the filter so that patterns match either letter case and
 * hides the rewritten patterns from view. startFolder and rememberFolder share the settings file's
 * LastFolders section, so a caller reads the start folder before the picker and stores the chosen
 * file's folder after it.
 */
#include "ui/Dialogs.h"

#include <utility>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/desktop/IniFile.h"
#include "ui/AppPaths.h"

namespace ui::dialogs {
namespace {

// Settings-file section that holds one remembered folder per purpose key.
const QString kLastFolders = QStringLiteral("LastFolders");

// The function-local static exists before its first use, whatever order static initialisation
// takes; it stays empty until setResponder installs a responder.
Responder& responder()
{
    static Responder instance;
    return instance;
}

// Every letter of a file pattern as a class of its two cases ("*.jpg" -> "*.[jJ][pP][gG]"), so
// that camera files named "IMG_0001.JPG" show in dialogs that match patterns case-sensitively,
// as desktop file dialogs do. Letters already inside a class are left alone.
QString caseBlindPatterns(const QString& patterns)
{
    QString out;
    // Set between '[' and ']', so letters inside a class the caller wrote are copied unchanged;
    // the brackets themselves have no case and are copied as they are.
    bool inClass = false;
    for (const QChar c : patterns) {
        if (c == u'[')
            inClass = true;
        else if (c == u']')
            inClass = false;
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Only characters with two distinct cases are expanded: in "*.jpg" the '*' and '.' pass
        // through unchanged.
        if (!inClass && lower != upper)
            out += u'[' + QString(lower) + QString(upper) + u']';
        else
            out += c;
    }
    return out;
}

// The filter handed to a file dialog: each entry's patterns (the last parenthesised group, or
// the whole entry when it has none) made case-blind, its name kept.
QString caseBlindFilter(const QString& filter)
{
    // Group 1 is everything before the last parenthesised group and group 2 is its contents; an
    // entry with nested parentheses, or with none, does not match.
    static const QRegularExpression named(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    // Entries are separated by ";;" as in Qt filters; empty pieces are dropped, so "a;;;;b" keeps
    // two entries.
    QStringList entries = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (QString& entry : entries) {
        const QRegularExpressionMatch m = named.match(entry.trimmed());
        // "Pictures (*.jpg *.png)" becomes "Pictures (*.[jJ][pP][gG] *.[pP][nN][gG])". An entry
        // with no group, such as "*.bmp", is expanded whole; only the matched form is trimmed.
        entry = m.hasMatch() ? m.captured(1) + u'(' + caseBlindPatterns(m.captured(2)) + u')'
                             : caseBlindPatterns(entry);
    }
    return entries.join(QStringLiteral(";;"));
}

// A file dialog with case-blind patterns; the filter list shows only the entries' names,
// which the caller wrote for people to read.
QStringList runFileDialog(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter, QFileDialog::FileMode mode,
                          QFileDialog::AcceptMode accept)
{
    QFileDialog dialog(parent, caption, dir, caseBlindFilter(filter));
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    // Without this option the filter list would show the expanded bracket patterns instead of the
    // caller's readable text.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Cancelling answers an empty list, which openFile and saveFile turn into an empty string
    // through value(0).
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// The responder's answer to a file or folder picker.
Answer askPicker(Kind kind, const QString& caption, const QString& dir,
                 const QString& filter = QString())
{
    Request request;
    request.kind = kind;
    request.text = caption;
    request.initial = dir;
    request.filter = filter;
    // Only reached after hasResponder() was true, so the responder called here is never empty.
    return responder()(request);
}

}  // namespace

void setResponder(Responder r)
{
    // An empty function makes hasResponder() false, so the real dialogs come back.
    responder() = std::move(r);
}

bool hasResponder()
{
    return static_cast<bool>(responder());
}

QMessageBox::StandardButton message(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    // The responder receives every box setting except the parent, and its button field is returned
    // as it is.
    if (hasResponder()) {
        Request request;
        request.kind = Kind::MessageBox;
        request.title = title;
        request.text = text;
        request.icon = icon;
        request.buttons = buttons;
        request.defaultButton = defaultButton;
        return responder()(request).button;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    // NoButton is not passed on, which leaves the default choice to the toolkit as Request
    // documents.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.exec();
    // The clicked button is mapped back to its standard value so callers can compare it with Yes,
    // No or Ok.
    return box.standardButton(box.clickedButton());
}

bool askYesNo(QWidget* parent, const QString& text)
{
    return message(parent, QStringLiteral("提示信息"), text, QMessageBox::Information,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool askYesNoDestructive(QWidget* parent, const QString& text)
{
    // The same as askYesNo except that No is the default button, so pressing Enter answers false.
    return message(parent, QStringLiteral("提示信息"), text, QMessageBox::Information,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void warn(QWidget* parent, const QString& text)
{
    message(parent, QStringLiteral("提示信息"), text, QMessageBox::Warning, QMessageBox::Ok);
}

void inform(QWidget* parent, const QString& text)
{
    message(parent, QStringLiteral("提示信息"), text, QMessageBox::Information, QMessageBox::Ok);
}

// value is both the starting text and the result; it is overwritten only when the box is accepted,
// so a cancel leaves the caller's text as it was.
bool inputText(QWidget* parent, const QString& title, const QString& prompt, QString& value)
{
    if (hasResponder()) {
        Request request;
        request.kind = Kind::InputText;
        request.title = title;
        request.text = prompt;
        request.initial = value;
        const Answer answer = responder()(request);
        if (answer.accepted)
            value = answer.text;
        return answer.accepted;
    }
    bool ok = false;
    const QString entered =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = entered;
    return ok;
}

QStringList openFiles(QWidget* parent, const QString& caption, const QString& dir,
                      const QString& filter)
{
    if (hasResponder()) {
        const Answer answer = askPicker(Kind::OpenFiles, caption, dir, filter);
        if (!answer.accepted)
            return {};
        // A responder may answer a single file in text instead of files; when both are set, files
        // wins.
        if (answer.files.isEmpty() && !answer.text.isEmpty())
            return {answer.text};
        return answer.files;
    }
    return runFileDialog(parent, caption, dir, filter, QFileDialog::ExistingFiles,
                         QFileDialog::AcceptOpen);
}

QString openFile(QWidget* parent, const QString& caption, const QString& dir,
                 const QString& filter)
{
    if (hasResponder()) {
        const Answer answer = askPicker(Kind::OpenFiles, caption, dir, filter);
        if (!answer.accepted)
            return {};
        // Here text wins; when it is empty the first of files is used, and value(0) gives an empty
        // string when files is empty too.
        return answer.text.isEmpty() ? answer.files.value(0) : answer.text;
    }
    return runFileDialog(parent, caption, dir, filter, QFileDialog::ExistingFile,
                         QFileDialog::AcceptOpen)
        .value(0);
}

QString saveFile(QWidget* parent, const QString& caption, const QString& dir,
                 const QString& filter)
{
    if (hasResponder()) {
        const Answer answer = askPicker(Kind::SaveFile, caption, dir, filter);
        // Only text is read from a save answer; files is ignored.
        return answer.accepted ? answer.text : QString();
    }
    return runFileDialog(parent, caption, dir, filter, QFileDialog::AnyFile,
                         QFileDialog::AcceptSave)
        .value(0);
}

QString folder(QWidget* parent, const QString& caption, const QString& dir)
{
    if (hasResponder()) {
        const Answer answer = askPicker(Kind::Folder, caption, dir);
        return answer.accepted ? answer.text : QString();
    }
    // Cancelling answers an empty string.
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

QString startFolder(const QString& purpose)
{
    // Each choice is taken only if it names an existing folder, so a remembered folder that has
    // since been deleted falls through to the pictures folder.
    const QString last = desktop::iniRead(paths::settingsFile(), kLastFolders, purpose);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void rememberFolder(const QString& purpose, const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    // absolutePath() is the folder that holds the file, so "/data/pics/a.jpg" stores "/data/pics".
    // The write's result is ignored, so a failed write only forgets the folder.
    desktop::iniWrite(paths::settingsFile(), kLastFolders, purpose,
                      QFileInfo(chosenFile).absolutePath());
}

}  // namespace ui::dialogs
