/*
 * Sets or resets the desktop wallpaper by running the running desktop's own command-line tool.
 * applyWallpaper reads XDG_CURRENT_DESKTOP and sends the first name it recognizes to one adapter:
 * gsettings for the GNOME-like desktops and MATE, xfconf-query for Xfce, and the Plasma tool for
 * KDE. Each adapter calls run for every command and stops at the first failure. An adapter returns
 * an empty string on success, otherwise a message for the user.
 */
#include "platform/desktop/DesktopWallpaper.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace desktop {
namespace {

// Applies separately to starting and to finishing, so one run can wait up to twice this long.
constexpr int kToolTimeoutMs = 20000;

// ok is true only after a normal exit with code 0; output holds standard output even when that
// check fails.
struct ToolRun {
    bool ok = false;
    QString output;
    QString error;
};

// Finds the program on PATH first, so a missing tool gives its own message without a process being
// started.
ToolRun run(const QString& program, const QStringList& arguments) {
    ToolRun result;
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        result.error = QStringLiteral("找不到桌面设置程序 %1").arg(program);
        return result;
    }
    QProcess process;
    process.start(found, arguments);
    if (!process.waitForStarted(kToolTimeoutMs)) {
        result.error = QStringLiteral("无法启动 %1：%2").arg(program, process.errorString());
        return result;
    }
    if (!process.waitForFinished(kToolTimeoutMs)) {
        // The wait after kill uses Qt's default timeout and lets the process end before QProcess
        // is destroyed.
        process.kill();
        process.waitForFinished();
        result.error = QStringLiteral("%1 没有响应").arg(program);
        return result;
    }
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = QString::fromUtf8(process.readAllStandardError()).trimmed();
        // The message names the program, its first argument (the subcommand) and the trimmed
        // standard error.
        result.error = QStringLiteral("%1 %2 失败（%3）").arg(program, arguments.value(0), detail);
        return result;
    }
    result.ok = true;
    return result;
}

// A text in GVariant's notation, as gsettings parses its value argument.
QString gvariantText(const QString& text) {
    // Backslashes are escaped before quotes so the added escapes are not doubled. For example,
    // /a/it's becomes '/a/it\'s'.
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

struct GSettingsDesktop {
    const char* schema;
    const char* pictureKey;
    bool pictureIsUri;  // a file URI, else a plain path
};

// These are gsettings picture-options values; Centred and any other style map to centered.
QString gsettingsOptions(WallpaperStyle style) {
    switch (style) {
        case WallpaperStyle::Tiled:
            return QStringLiteral("wallpaper");
        case WallpaperStyle::Stretched:
            return QStringLiteral("stretched");
        default:
            return QStringLiteral("centered");
    }
}

QString applyGSettings(const GSettingsDesktop& target, const QString& path, WallpaperStyle style) {
    const QString schema = QLatin1String(target.schema);
    // Listing the keys first fails early on a missing schema, before anything changes, and shows
    // whether picture-uri-dark exists.
    const ToolRun keys = run(QStringLiteral("gsettings"), {QStringLiteral("list-keys"), schema});
    if (!keys.ok) return keys.error;
    const QStringList available = keys.output.split(u'\n', Qt::SkipEmptyParts);
    QStringList pictureKeys{QLatin1String(target.pictureKey)};
    // GNOME 42 and later keep a second picture for the dark style.
    if (target.pictureIsUri && available.contains(QStringLiteral("picture-uri-dark")))
        pictureKeys << QStringLiteral("picture-uri-dark");
    const QString optionsKey = QStringLiteral("picture-options");

    QList<QStringList> commands;
    // An empty path resets every picture key and the options key to the schema defaults.
    if (path.isEmpty()) {
        for (const QString& key : pictureKeys + QStringList{optionsKey})
            commands.append({QStringLiteral("reset"), schema, key});
    } else {
        const QString picture = target.pictureIsUri
                                    ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                                    : QDir::toNativeSeparators(path);
        commands.append({QStringLiteral("set"), schema, optionsKey, gsettingsOptions(style)});
        for (const QString& key : std::as_const(pictureKeys))
            commands.append({QStringLiteral("set"), schema, key, gvariantText(picture)});
    }
    // Runs in order and stops at the first failure; commands already run stay applied.
    for (const QStringList& arguments : std::as_const(commands)) {
        const ToolRun step = run(QStringLiteral("gsettings"), arguments);
        if (!step.ok) return step.error;
    }
    return {};
}

// Xfce keeps one last-image property per screen, monitor and workspace, and every one found is
// set.
QString applyXfce(const QString& path, WallpaperStyle style) {
    const QString channel = QStringLiteral("xfce4-desktop");
    const ToolRun list =
        run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-l")});
    if (!list.ok) return list.error;
    QStringList images;
    for (const QString& property : list.output.split(u'\n', Qt::SkipEmptyParts))
        if (property.startsWith(QStringLiteral("/backdrop/")) &&
            property.endsWith(QStringLiteral("/last-image")))
            images << property.trimmed();
    // Without any last-image property there is nothing to set, so this is reported as an error.
    if (images.isEmpty()) return QStringLiteral("Xfce 桌面设置中没有墙纸项");
    // image-style: 1 centred, 2 tiled, 3 stretched.
    const int xfceStyle = style == WallpaperStyle::Tiled       ? 2
                          : style == WallpaperStyle::Stretched ? 3
                                                               : 1;
    for (const QString& image : std::as_const(images)) {
        // Swaps the last-image suffix for image-style on the same backdrop path.
        const QString styleProperty =
            image.chopped(int(qstrlen("last-image"))) + QStringLiteral("image-style");
        QList<QStringList> commands;
        if (path.isEmpty()) {
            commands.append(
                {QStringLiteral("-c"), channel, QStringLiteral("-p"), image, QStringLiteral("-r")});
            commands.append({QStringLiteral("-c"), channel, QStringLiteral("-p"), styleProperty,
                             QStringLiteral("-r")});
        } else {
            // -n creates the property when it is missing, and -t gives its type for that case.
            commands.append({QStringLiteral("-c"), channel, QStringLiteral("-p"), styleProperty,
                             QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"),
                             QStringLiteral("-s"), QString::number(xfceStyle)});
            commands.append({QStringLiteral("-c"), channel, QStringLiteral("-p"), image,
                             QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string"),
                             QStringLiteral("-s"), path});
        }
        for (const QStringList& arguments : std::as_const(commands)) {
            const ToolRun step = run(QStringLiteral("xfconf-query"), arguments);
            if (!step.ok) return step.error;
        }
    }
    return {};
}

QString applyPlasma(const QString& path, WallpaperStyle style) {
    const QString tool = QStringLiteral("plasma-apply-wallpaperimage");
    if (path.isEmpty()) {
        // Plasma's own default wallpaper package.
        const QString fallback = QStringLiteral("/usr/share/wallpapers/Next");
        // The package directory is checked before the tool is run, so a missing default gets its
        // own message.
        if (!QFileInfo(fallback).isDir()) return QStringLiteral("找不到 Plasma 桌面的默认墙纸");
        const ToolRun reset = run(tool, {fallback});
        return reset.ok ? QString() : reset.error;
    }
    const QString mode = style == WallpaperStyle::Tiled       ? QStringLiteral("tile")
                         : style == WallpaperStyle::Stretched ? QStringLiteral("stretch")
                                                              : QStringLiteral("pad");
    // Newer tools take the fill mode; older ones only the picture, shown in the current mode.
    if (run(tool, {QStringLiteral("--fill-mode"), mode, path}).ok) return {};
    const ToolRun plain = run(tool, {path});
    return plain.ok ? QString() : plain.error;
}

}  // namespace

WallpaperOutcome applyWallpaper(const QString& path, WallpaperStyle style) {
    static const GSettingsDesktop gnome{"org.gnome.desktop.background", "picture-uri", true};
    static const GSettingsDesktop cinnamon{"org.cinnamon.desktop.background", "picture-uri", true};
    static const GSettingsDesktop mate{"org.mate.background", "picture-filename", false};

    WallpaperOutcome outcome;
    const QString current = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // For example, "ubuntu:GNOME" skips UBUNTU and uses GNOME, and "X-Cinnamon" becomes CINNAMON
    // once the prefix is stripped.
    for (QString name : current.split(u':', Qt::SkipEmptyParts)) {
        name = name.trimmed().toUpper();
        if (name.startsWith(QStringLiteral("X-"))) name = name.mid(2);
        QString error;
        if (name == u"GNOME" || name == u"UNITY" || name == u"BUDGIE")
            error = applyGSettings(gnome, path, style);
        else if (name == u"CINNAMON")
            error = applyGSettings(cinnamon, path, style);
        else if (name == u"MATE")
            error = applyGSettings(mate, path, style);
        else if (name == u"XFCE")
            error = applyXfce(path, style);
        else if (name == u"KDE")
            error = applyPlasma(path, style);
        else
            continue;
        // The first recognized name ends the search whether or not it succeeded; later names are
        // not tried.
        outcome.desktop = name;
        outcome.applied = error.isEmpty();
        outcome.error = error;
        return outcome;
    }
    // Reached when no name matched, with a separate message for an unset variable.
    outcome.error = current.isEmpty()
                        ? QStringLiteral("无法识别当前的桌面环境（没有设置 XDG_CURRENT_DESKTOP）")
                        : QStringLiteral("不支持当前的桌面环境“%1”").arg(current);
    return outcome;
}

}  // namespace desktop
