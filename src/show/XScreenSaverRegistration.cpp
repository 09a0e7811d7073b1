/*
 * Registers the screen-saver program with XScreenSaver by editing the text of the programs
 * resource in its settings file. The whole file is read, and the function returns at once when the
 * program string already appears anywhere in it. Otherwise the entry is inserted as the list's
 * first element, and every other line is kept. The result is written through QSaveFile, so the old
 * file is replaced only on a successful commit.
 */
#include "show/XScreenSaverRegistration.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace show {
namespace {

// A resource value goes on over lines that end with a backslash.
bool continues(const QString& line) { return line.trimmed().endsWith(u'\\'); }

}  // namespace

QString xscreensaverConfigFile() { return QDir::homePath() + QStringLiteral("/.xscreensaver"); }

XssResult registerWithXScreenSaver(const QString& program, const QString& configFile) {
    QFile file(configFile);
    if (!file.exists()) return XssResult::NoConfig;
    if (!file.open(QIODevice::ReadOnly)) return XssResult::Failed;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // This is a plain substring match, so any mention of the program (for example in another entry
    // or a comment) counts as already present.
    if (text.contains(program)) return XssResult::AlreadyPresent;

    const QString entry = QStringLiteral("  \"晴窗影册\"  ") + program + QStringLiteral(" -root");
    QStringList lines = text.split(u'\n');
    int header = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().startsWith(QStringLiteral("programs:"))) {
            header = i;
            break;
        }
    }
    if (header < 0) {
        // Splitting a file that ends in a newline leaves an empty last element. That element is
        // dropped here and an empty one is appended afterwards, so the file keeps a single final
        // newline.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        // The appended " \n" is a literal backslash and n, which separates entries in the resource
        // value.
        lines << QStringLiteral("programs:\t\\") << entry + QStringLiteral(" \\n") << QString();
    } else if (continues(lines[header])) {
        // The header's value goes on in the following lines, so the entry ends with "\n\" to keep
        // the next line part of the value.
        lines.insert(header + 1, entry + QStringLiteral(" \\n\\"));
    } else {
        // The whole value on the header line (or none): ours first, then the old value.
        const QString line = lines[header];
        const QString value = line.mid(line.indexOf(u':') + 1).trimmed();
        lines[header] = QStringLiteral("programs:\t\\");
        if (value.isEmpty()) {
            lines.insert(header + 1, entry + QStringLiteral(" \\n"));
        } else {
            lines.insert(header + 1, entry + QStringLiteral(" \\n\\"));
            // For example, "programs: foo -root" becomes "programs:\t\", then the new entry ending
            // in "\n\", then "  foo -root".
            lines.insert(header + 2, QStringLiteral("  ") + value);
        }
    }

    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // old settings in place.
    QSaveFile out(configFile);
    if (!out.open(QIODevice::WriteOnly)) return XssResult::Failed;
    out.write(lines.join(u'\n').toUtf8());
    return out.commit() ? XssResult::Added : XssResult::Failed;
}

}  // namespace show
