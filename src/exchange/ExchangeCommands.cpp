/*
 * Runs the three album exchange commands on the album selected in the tree. Each asks for its
 * options in a window, runs the work from AlbumPackage or FolderExport while a DualProgress window
 * shows the run, then reports through a notice. Each ends early, with nothing done, when no album
 * is selected or the window is cancelled.
 */
#include "exchange/ExchangeCommands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "exchange/AlbumPackage.h"
#include "exchange/FolderExport.h"
#include "exchange/TFrmAlbum_Exp.h"
#include "exchange/TFrmAlbum_Imp.h"
#include "platform/db/Cursor.h"
#include "store/PhotoLibrary.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/WaitWindows.h"

namespace exchange {
namespace {

const QString kSelectAlbum = QStringLiteral("请选择相册后再编辑相册的属性！");

// The dual progress window for one run: shown by the run's start, moved by its steps, and
// closed when the run ends, however it ends.
class DualProgress final {
public:
    // start and step pump the event loop so the window paints during the run; steps exclude user
    // input so clicks do not act in the middle of it.
    explicit DualProgress(const QString& text) {
        m_progress.start = [text](int outerMax) {
            ui::ShowDualProgress(text, outerMax);
            QCoreApplication::processEvents();
        };
        m_progress.step = [](int outer, int innerMax, int inner) {
            ui::SetDualProgress(outer, innerMax, inner);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }
    // Closing in the destructor covers every way the run's scope is left.
    ~DualProgress() { ui::CloseDualProgress(); }
    DualProgress(const DualProgress&) = delete;
    DualProgress& operator=(const DualProgress&) = delete;
    const Progress& progress() const { return m_progress; }

private:
    Progress m_progress;
};

struct SelectedAlbum {
    qint64 id = 0;
    QString caption;
};

// The tree's selected album; false (after the notice) when none is selected.
bool selectedAlbum(const ExchangeCommands::Context& context, const QString& notice, SelectedAlbum& album) {
    QTreeWidgetItem* node = albums::selectedNode(context.tree);
    if (!node) {
        ui::ShowNotice(notice, ui::NoticeInfo);
        return false;
    }
    QString id;
    // The node's id comes back as text; toLongLong gives 0 when it is not a number.
    context.treeMaker->GetNodeId(node, id);
    album.id = id.toLongLong();
    album.caption = node->text(0);
    return true;
}

}  // namespace

ExchangeCommands::ExchangeCommands(Context context) : m_context(std::move(context)) {}

void ExchangeCommands::N90Click() {
    SelectedAlbum album;
    if (!selectedAlbum(m_context, kSelectAlbum, album)) return;
    ExportRequest request;
    {
        // Scoped so the window is destroyed before the long run begins.
        TFrmAlbum_Exp window(m_context.parent);
        const QString text = QStringLiteral("您将导出相册〖") + album.caption + QStringLiteral("〗及其包含的照片");
        window.setAlbumText(text);
        ui::ShowNotice(text, ui::NoticeInfo);
        window.setWindowTitle(QStringLiteral("导出相册【") + album.caption + QStringLiteral("】"));
        window.setOpenLibrary(m_context.library->path());
        if (window.exec() != QDialog::Accepted) return;
        request.packagePath = window.packagePath();
        request.photos = window.withPhotos();
        request.subAlbums = window.withSubAlbums();
    }
    request.model = ui::paths::programDir() + QStringLiteral("Model.dll");
    request.albumId = album.id;
    // The template is checked only after the dialog is accepted, with no run started when it is
    // missing.
    if (!QFileInfo::exists(request.model)) {
        ui::ShowNotice(QStringLiteral("程序所在目录下无法找到Model.dll文件，请重新安装软件！"), ui::NoticeError);
        return;
    }
    Outcome outcome;
    {
        DualProgress window(QStringLiteral("系统正在导出相册，请稍候"));
        // The progress window closes at the end of this scope, before any failure notice appears.
        outcome = exportPackage(m_context.library->AdoConn(), request, window.progress());
    }
    if (!outcome.ok) ui::ShowNotice(QStringLiteral("导出相册失败！没有生成相册库文件。") + outcome.error, ui::NoticeError);
}

void ExchangeCommands::N89Click() {
    SelectedAlbum album;
    if (!selectedAlbum(m_context, kSelectAlbum, album)) return;
    QString package;
    bool photos = true;
    {
        TFrmAlbum_Imp window(m_context.parent);
        window.setWindowTitle(QStringLiteral("向相册【") + album.caption + QStringLiteral("】导入备份的相册数据"));
        window.setOpenLibrary(m_context.library->path());
        if (window.exec() != QDialog::Accepted) return;
        package = window.packagePath();
        photos = window.withPhotos();
    }
    // Background reads of the library are ended before the import's transaction starts.
    if (m_context.stopReaders) m_context.stopReaders();
    Outcome outcome;
    {
        DualProgress window(QStringLiteral("系统正在导入相册，请稍候"));
        outcome = importPackage(m_context.library->AdoConn(), package, album.id, photos, window.progress());
    }
    if (!outcome.ok) {
        ui::ShowNotice(QStringLiteral("导入相册失败！照片库未作任何改动，没有导入任何数据。") + outcome.error,
                       ui::NoticeError);
        return;
    }
    // The tree is rebuilt only after success; a failed import leaves nothing new to show.
    if (m_context.rebuildTree) m_context.rebuildTree();
}

void ExchangeCommands::N103Click() {
    SelectedAlbum album;
    if (!selectedAlbum(m_context, QStringLiteral("请选择相册后再导出到文件夹！"), album)) return;
    QWidget* parent = m_context.parent;
    const QString folder = ui::dialogs::folder(parent, QStringLiteral("请选择导出照片的文件夹"),
                                               ui::dialogs::startFolder(QStringLiteral("ExportFolder")));
    if (folder.isEmpty()) return;
    bool hasChildren = false;
    {
        db::Cursor children(m_context.library->AdoConn(),
                            QStringLiteral("select count(*) from Album where parent_id=") + QString::number(album.id));
        // No count row, or a count of 0, means no direct children.
        hasChildren = children.next() && children.integer(0) > 0;
    }
    // The sub-album question is asked only when the album has direct children; otherwise only its
    // own photos go out.
    const bool subAlbums =
        hasChildren && ui::dialogs::askYesNo(parent, QStringLiteral("是否同时导出相册【") + album.caption +
                                                         QStringLiteral("】的所有下级相册？（每个下级相册导出为一个子文件夹）"));
    FolderOutcome outcome;
    {
        DualProgress window(QStringLiteral("系统正在导出照片，请稍候"));
        outcome = exportToFolder(m_context.library->AdoConn(), album.id, folder, subAlbums, window.progress());
    }
    // files counts the photos named so far, so the failure notice also says how many were written.
    if (outcome.ok)
        ui::ShowNotice(QStringLiteral("导出到文件夹成功！共导出%1张照片到：").arg(outcome.files.size()) + folder,
                       ui::NoticeInfo);
    else
        ui::ShowNotice(QStringLiteral("导出到文件夹时出现错误！已导出%1张照片。").arg(outcome.files.size()) +
                           outcome.error,
                       ui::NoticeError);
}

}  // namespace exchange
