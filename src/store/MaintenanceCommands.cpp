/*
 * Runs the main window's library maintenance commands: each gathers its choices in a modal window,
 * hands the file work to the functions of Maintenance.h, and reports the result in a notice. The
 * Context supplies the library, the parent widget and the callbacks. Commands that replace the
 * file first call stopReaders and close the connection, and reconnect reopens it afterwards. In
 * this file a new library is switched to only through setNextLibrary followed by restart.
 */
#include "store/MaintenanceCommands.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include "platform/db/DbError.h"
#include "store/Maintenance.h"
#include "store/PhotoLibrary.h"
#include "store/TFrmPicDb_New.h"
#include "store/TFrm_DBManage.h"
#include "store/TFrm_DBProp.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/WaitWindows.h"

namespace store {
namespace {

const QString kTitle = QStringLiteral("提示信息");
const QString kFilter = QStringLiteral("照片库文件 (*.pmd)");

// The template library that copyTemplateLibrary and repairLibrary start from. It is taken from the
// program folder, which programDir picks as the folder holding this file.
QString modelFile() { return ui::paths::programDir() + QStringLiteral("Model.dll"); }

}  // namespace

MaintenanceCommands::MaintenanceCommands(Context context) : m_context(std::move(context)) {}

// Opens the connection again after the file was closed or replaced; the album query and the
// tree follow, since they were closed with the connection.
bool MaintenanceCommands::reconnect() {
    db::Connection& conn = m_context.library->AdoConn();
    // If the connection is still open, nothing was closed, so the albums are not reloaded.
    if (conn.connected()) return true;
    try {
        // compact reports a false result with its own warning; the backup and restore commands
        // ignore it.
        conn.open();
        if (m_context.reloadAlbums) m_context.reloadAlbums();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

void MaintenanceCommands::N82Click() {
    QWidget* parent = m_context.parent;
    QString target;
    bool fromCurrent = false;
    bool openWhenDone = false;
    {
        // The window lives in this block, so it is destroyed before the file work starts; only its
        // answers are kept.
        TFrmPicDb_New window(parent);
        if (window.exec() != QDialog::Accepted) return;
        target = window.target();
        fromCurrent = window.fromCurrent();
        openWhenDone = window.openWhenDone();
    }
    Outcome made;
    if (fromCurrent) {
        // The copy is read from the open connection, so the current library stays in use; it fails
        // when target already exists.
        made = copyOpenLibrary(m_context.library->AdoConn(), target);
        if (!made.ok)
            ui::dialogs::message(parent, kTitle, QStringLiteral("新建数码照片库失败！具体原因未知。"),
                                 QMessageBox::Warning);
    } else {
        // Passing the open library's path keeps the template copy from overwriting the file in
        // use.
        made = copyTemplateLibrary(modelFile(), target, m_context.libraryPath);
        if (!made.ok)
            ui::dialogs::message(parent, kTitle, QStringLiteral("新建数码照片库失败！可能是因为您的程序已被破坏！"),
                                 QMessageBox::Warning);
    }
    // Whether the new file is opened depends on a file being at target, not on made.ok; the next
    // start opens it.
    if (openWhenDone && QFileInfo::exists(target)) {
        m_context.setNextLibrary(target);
        m_context.restart();
    } else if (!openWhenDone && made.ok) {
        ui::ShowNotice(QStringLiteral("新建数码照片库成功！请通过打开照片库来使用新建照片库！"), ui::NoticeInfo);
    }
}

void MaintenanceCommands::N86Click() {
    const QString chosen = ui::dialogs::openFile(m_context.parent, QStringLiteral("请选择数码照片库文件"),
                                                 QString(), kFilter);
    if (chosen.isEmpty()) return;
    m_context.setNextLibrary(chosen);
    m_context.restart();
}

void MaintenanceCommands::N114Click() {
    QString folder;
    {
        TFrm_DBManage window(m_context.parent);
        window.setMode(TFrm_DBManage::Mode::Backup);
        window.setWindowTitle(QStringLiteral("请选择备份文件的保存路径"));
        window.setGroupCaption(QStringLiteral(" 请选择备份文件的保存路径： "));
        if (window.exec() == QDialog::Accepted) folder = window.file();
    }
    if (folder.isEmpty()) {
        ui::dialogs::warn(m_context.parent, QStringLiteral("请选择备份文件的保存路径，否则无法备份照片库！"));
        return;
    }
    // processEvents lets the wait window paint before the backup blocks the event loop.
    ui::ShowWaitWindow(QStringLiteral("1"), QStringLiteral("系统正在备份照片库，请稍等片刻..."), 100);
    QCoreApplication::processEvents();
    // The backup uses the online backup API, so the connection is not closed first.
    const Outcome backup = backupLibrary(m_context.library->AdoConn(), folder, QDate::currentDate());
    ui::CloseWaitWindow();
    if (backup.ok) {
        ui::ShowNotice(QStringLiteral("备份照片库成功！备份文件为：") + backup.file + QStringLiteral("，请妥善保管！"),
                       ui::NoticeInfo);
        return;
    }
    // reconnect reopens the connection and reloads the albums only if the connection is no longer
    // open.
    reconnect();
    ui::ShowNotice(QStringLiteral("备份照片库时出现错误！") + backup.error, ui::NoticeError);
}

void MaintenanceCommands::N115Click() {
    QWidget* parent = m_context.parent;
    if (!ui::dialogs::askYesNoDestructive(
            parent, QStringLiteral("恢复照片库后，将会覆盖当前照片库，是否继续？"
                                   "（该操作无法还原，请慎重操作！！！）")))
        return;
    QString source;
    {
        TFrm_DBManage window(parent);
        window.setMode(TFrm_DBManage::Mode::Restore);
        window.setWindowTitle(QStringLiteral("请选择要恢复的照片库文件"));
        window.setGroupCaption(QStringLiteral(" 请选择要恢复的照片库文件： "));
        if (window.exec() == QDialog::Accepted) source = window.file();
    }
    if (source.isEmpty()) {
        ui::dialogs::warn(parent, QStringLiteral("请选择要恢复照片库文件，否则无法恢复照片库！"));
        return;
    }
    // This is checked before readers stop and the connection closes, so a refused restore leaves
    // the program as it was.
    if (m_context.library->readOnly()) {
        ui::ShowNotice(QStringLiteral("恢复照片库时出现错误！当前照片库是以只读方式打开的，不能覆盖。"), ui::NoticeError);
        return;
    }
    // Background reads end first, so nothing uses the connection while it closes; restoreLibrary
    // needs the library closed.
    if (m_context.stopReaders) m_context.stopReaders();
    m_context.library->AdoConn().close();
    ui::ShowWaitWindow(QStringLiteral("1"), QStringLiteral("系统正在恢复照片库，请稍等片刻..."), 100);
    QCoreApplication::processEvents();
    const Outcome restored = restoreLibrary(source, m_context.libraryPath);
    ui::CloseWaitWindow();
    if (restored.ok) {
        ui::ShowNotice(QStringLiteral("恢复照片库成功！系统将退出并重新打开！"), ui::NoticeInfo);
        // There is no reconnect on success, because the restart opens the restored file.
        m_context.restart();
        return;
    }
    // On failure the old file is left as it was, so reopening it brings back the working state.
    reconnect();
    ui::ShowNotice(QStringLiteral("恢复照片库时出现错误！") + restored.error, ui::NoticeError);
}

void MaintenanceCommands::N117Click() { compact(false); }

void MaintenanceCommands::N37Click() { compact(true); }

// Optimise and repair: the same steps, with their own texts.
void MaintenanceCommands::compact(bool repair) {
    const QString failure = repair ? QStringLiteral("修复照片库失败！照片库未作任何改动。")
                                   : QStringLiteral("优化照片库失败！照片库未作任何改动。");
    if (m_context.library->readOnly()) {
        ui::ShowNotice(failure + QStringLiteral("当前照片库是以只读方式打开的。"), ui::NoticeError);
        return;
    }
    ui::ShowWaitWindow(QStringLiteral("1"),
                       repair ? QStringLiteral("系统正在修复照片库，请稍等片刻...")
                              : QStringLiteral("系统正在优化照片库，并重建索引，请稍等片刻..."),
                       100);
    QCoreApplication::processEvents();
    // Readers stop and the connection closes only once the wait window is up. optimiseLibrary and
    // repairLibrary need the library closed.
    if (m_context.stopReaders) m_context.stopReaders();
    m_context.library->AdoConn().close();
    const Outcome outcome =
        repair ? repairLibrary(m_context.libraryPath, modelFile(), maintenanceWorkFile(), QDateTime::currentDateTime())
               : optimiseLibrary(m_context.libraryPath, maintenanceWorkFile());
    // Reconnects whatever the outcome: after success the file at libraryPath is the new one, after
    // failure it is the untouched old one.
    const bool connected = reconnect();
    if (outcome.ok) {
        QString text = repair ? QStringLiteral("修复照片库成功！") : QStringLiteral("优化照片库成功！");
        if (repair) {
            text += QStringLiteral("原照片库已保留为：") + outcome.file + u'。';
            if (outcome.damageSeen) text += QStringLiteral("损坏而无法读取的记录未能恢复。");
        }
        ui::ShowNotice(text, ui::NoticeInfo);
    } else {
        ui::ShowNotice(failure + outcome.error, ui::NoticeError);
    }
    // The connection warning follows the outcome notice so that both are shown; the wait window
    // closes last.
    if (!connected) ui::ShowNotice(QStringLiteral("相册数据库打开失败，您无法对照片库进行管理！"), ui::NoticeWarning);
    ui::CloseWaitWindow();
}

void MaintenanceCommands::showProperties() {
    TFrm_DBProp window(*m_context.library, m_context.libraryPath, m_context.parent);
    window.exec();
}

}  // namespace store
