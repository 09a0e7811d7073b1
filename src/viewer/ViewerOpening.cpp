#include "viewer/ViewerOpening.h"

#include <exception>

#include <QCoreApplication>
#include <QTreeWidgetItem>
#include <QWidget>

#include "albums/TreeHooks.h"
#include "photos/PhotoBrowser.h"
#include "ui/ErrorReport.h"
#include "ui/Notice.h"
#include "viewer/TFrm_View.h"
#include "viewer/ViewerContext.h"

namespace viewer {
namespace {

// Brings the main window back however the viewer ends.
class MainWindowReturn final {
public:
    explicit MainWindowReturn(const ViewerContext& context) : m_context(context) {}
    ~MainWindowReturn() {
        try {
            // The preview shows the photo the viewer left selected, from its temporary file.
            m_context.browser->ListView1Click();
        } catch (const std::exception& e) {
            ui::reportError(m_context.mainWindow, QString::fromUtf8(e.what()));
        }
        if (m_context.mainWindow) m_context.mainWindow->show();
    }
    MainWindowReturn(const MainWindowReturn&) = delete;
    MainWindowReturn& operator=(const MainWindowReturn&) = delete;

private:
    const ViewerContext& m_context;
};

// Opens the viewer on the selected photo (the first when none is), runs it modally with the
// main window hidden, as a slide show or not.
void openViewer(const ViewerContext& context, bool slideShow) {
    photos::PhotoBrowser& browser = *context.browser;
    QTreeWidgetItem* album = albums::selectedNode(context.tree);
    if (browser.selectedRow() < 0) {
        if (!album) {
            ui::ShowNotice(QStringLiteral("请选择相册后再进行操作！"), ui::NoticeInfo);
            return;
        }
        if (browser.rowCount() == 0) {
            ui::ShowNotice(QStringLiteral("相册【") + album->text(0) +
                               QStringLiteral("】中现在还没有照片，无法进行编辑！"),
                           ui::NoticeInfo);
            return;
        }
        browser.selectRow(0);
        browser.ListView1Click();
    }
    TFrm_View view(context, context.mainWindow);
    QCoreApplication::processEvents();
    view.openSelectedPhoto();
    view.AlbumName = album ? album->text(0) : QString();
    MainWindowReturn comeBack(context);
    if (context.mainWindow) context.mainWindow->hide();
    view.UpdateCaptionAndStatus();
    if (!slideShow) {
        view.exec();
        return;
    }
    view.ViewMode = QStringLiteral("1");
    view.StartSlideShow();
}

}  // namespace

void tbEditClick(const ViewerContext& context) { openViewer(context, false); }

void ShowSlideShow(const ViewerContext& context) { openViewer(context, true); }

}  // namespace viewer
