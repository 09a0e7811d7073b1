/*
 * The photo viewing and editing window. Its menus, two tool rows and six status panels are built
 * from command tables, and every action, menu entry and tool button ends in run(), which looks the
 * command name up in a name-to-handler map. A photo is shown from the browser's temporary file,
 * decoded through DecodeAhead at a size chosen by decodeLimit. An idle timer then names the
 * neighbouring photos to decode ahead and pins their files. Edits replace the view's image, raise
 * m_imageSerial so that shownFrame draws anew, and enable tbSave; SavePhotoToLibrary writes the
 * image back into the library.
 */
#include "viewer/TFrm_View.h"

#include <cmath>
#include <exception>
#include <string>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "photos/PhotoBrowser.h"
#include "photos/PhotoListView.h"
#include "photos/PhotoTempFiles.h"
#include "photos/PreviewDecode.h"
#include "photos/TFrm_PicProp.h"
#include "platform/image/Effects.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageProcessing.h"
#include "platform/image/ImageView.h"
#include "platform/image/InfoRows.h"
#include "platform/image/Resample.h"
#include "platform/image/Transition.h"
#include "store/PhotoLibrary.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/HelpWindow.h"
#include "ui/Notice.h"
#include "ui/TFrm_About.h"
#include "viewer/DecodeAhead.h"
#include "viewer/edit/EditingDialogs.h"
#include "viewer/text/TFrm_AddText.h"
#include "viewer/PhotoPrinting.h"
#include "viewer/PhotoRowWriter.h"
#include "viewer/SlideShow.h"
#include "viewer/TFrm_Resize.h"
#include "viewer/TransitionOverlay.h"
#include "viewer/ViewerCommandTable.h"
#include "viewer/Wallpaper.h"

namespace viewer {
namespace {

// Widths of status panels 0 to 5 (caption, bits, empty, size and colour, zoom, description). The
// first five are fixed; the last is a minimum and takes the spare width.
constexpr int kPanelWidths[] = {200, 80, 80, 150, 80, 50};
// Length of each picture change's transition, in milliseconds, handed to the overlay.
constexpr int kTransitionMs = 500;
// The budget is this times the pixel count times 4 bytes: for a 1920×1080 screen, 6 × 2,073,600 ×
// 4 = 49,766,400 bytes.
constexpr int kScreensAhead = 6;   // memory for pictures decoded ahead, in decoded screens
// Window-mode background; full screen switches to black and leaving it restores this grey.
const QColor kGrey(128, 128, 128);

// The command tables hold their captions and hints as UTF-8 C strings.
QString u8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

TFrm_View::TFrm_View(const ViewerContext& context, QWidget* parent)
    : TFrmBase(parent), m_context(context) {
    setObjectName(QStringLiteral("Frm_View"));
    setWindowTitle(QStringLiteral("照片查看编辑"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    // A margin-free column holds the menu bar, the tool rows, the photo area (stretch 1, so it
    // takes all spare height) and the status bar.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    column->setMenuBar(MainMenu1);
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    column->addWidget(CoolBar1);
    m_view = new image::ImageView(this);
    m_view->setObjectName(QStringLiteral("ImageEn1"));
    m_view->setBackground(kGrey);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setFocusPolicy(Qt::StrongFocus);
    // The window filters the photo area's keys so that eventFilter can serve Esc before the
    // window's shortcuts.
    m_view->installEventFilter(this);
    column->addWidget(m_view, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    column->addWidget(StatusBar1);

    // The order matters: createToolBar reads the actions made by createActions and then looks up
    // tbSave, and the zoom connection below writes to panel 4, which createStatusBar makes.
    registerHandlers();
    createActions();
    createToolBar();
    createStatusBar();
    // A child of the viewport, so a transition covers only the photo area.
    m_overlay = new TransitionOverlay(m_view->viewport());
    // However the window ends, the show's timer and music end with it.
    m_show = new SlideShow(*this);
    connect(this, &QDialog::finished, m_show, &SlideShow::end);
    // Neighbours are named once the event queue is empty: a key held down shows each photo
    // without writing the files of photos it passes at once.
    m_aheadTimer = new QTimer(this);
    // Single-shot with no delay: each start() before the timeout only restarts it, so several
    // loads in a row lead to one decodeNeighbours call.
    m_aheadTimer->setSingleShot(true);
    m_aheadTimer->setInterval(0);
    connect(m_aheadTimer, &QTimer::timeout, this, [this] {
        try {
            decodeNeighbours();
        } catch (const std::exception&) {
            // Decoding ahead only saves time; the photo itself reports its own errors when shown.
        }
    });
    // Starts with a zero budget; setAheadBudget then sizes it from the screen and the photo area.
    m_ahead = std::make_unique<DecodeAhead>(0);
    setAheadBudget();

    // Zoom shown rounded to a whole percent, e.g. 66.6 shows as "67%".
    connect(m_view, &image::ImageView::zoomChanged, this, [this](double percent) {
        m_panels[4]->setText(QString::number(std::lround(percent)) + u'%');
    });
    setWindowState(Qt::WindowMaximized);
    m_view->setFocus();
}

// Clearing the pins lets the temporary folder's bound remove the neighbours' files again. The
// printer is made on demand without a parent, so the window deletes it here.
TFrm_View::~TFrm_View() {
    m_context.browser->tempFiles().setPinned({});
    delete m_printer;
}

// ---- construction -----------------------------------------------------------------------

void TFrm_View::createActions() {
    // Each table entry becomes a window action whose trigger only calls run with its name, so the
    // handler is found when the action fires.
    for (const ActionEntry& e : viewerActions()) {
        auto* a = new QAction(u8(e.caption), this);
        const QString name = QLatin1String(e.name);
        a->setObjectName(name);
        if (e.shortcut) a->setShortcut(QKeySequence(QLatin1String(e.shortcut)));
        a->setCheckable(e.flags & Checkable);
        connect(a, &QAction::triggered, this, [this, name] { run(name); });
        addAction(a);   // window shortcuts, also while the menu bar is hidden
        m_actions.insert(name, a);
    }

    // Main menu entries of depth 0 start a top-level menu, and the deeper entries after one are
    // its contents. For [File 0, Open 1, Save 1, View 0], i = 0 gives end = 3 and fills File from
    // entries 1 to 2.
    const auto menu = viewerMainMenu();
    for (int i = 0; i < int(menu.size());) {
        int end = i + 1;
        while (end < int(menu.size()) && menu[end].depth > 0) ++end;
        QMenu* top = MainMenu1->addMenu(u8(menu[i].caption));
        top->setObjectName(QLatin1String(menu[i].name));
        fillMenu(top, i + 1, end, false);
        i = end;
    }
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The whole pop-up table goes in; its depth-1 entries land directly in PopupMenu1.
    fillMenu(PopupMenu1, 0, int(viewerPopupMenu().size()), true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(m_view->mapToGlobal(pos)); });

    // The tool rows and the status bar start visible, so their check entries start ticked.
    for (const char* name : {"T1", "B2"})
        if (auto* a = findChild<QAction*>(QLatin1String(name))) a->setChecked(true);
}

// Depth-1 entries go into `menu`, deeper ones into the submenu opened last. An entry whose next
// entry is deeper opens that submenu and gets no action of its own.
void TFrm_View::fillMenu(QMenu* menu, int from, int to, bool popup) {
    const auto entries = popup ? viewerPopupMenu() : viewerMainMenu();
    QMenu* sub = nullptr;
    for (int i = from; i < to; ++i) {
        const MenuEntry& e = entries[i];
        QMenu* into = e.depth == 1 ? menu : sub;
        const bool opensSubmenu = i + 1 < to && entries[i + 1].depth > e.depth;
        if (opensSubmenu) {
            sub = into->addMenu(u8(e.caption));
            sub->setObjectName(QLatin1String(e.name));
            sub->menuAction()->setObjectName(QLatin1String(e.name));
            continue;
        }
        QAction* added = addEntry(into, e);
        // The pop-up entry with a shortcut becomes the Esc that eventFilter triggers; when several
        // have one, the last wins.
        if (popup && e.shortcut) m_popupEsc = added;
    }
}

// A menu entry of its own, so that it can carry its own caption; an entry standing for an
// action follows the action's check mark and triggers it.
QAction* TFrm_View::addEntry(QMenu* into, const MenuEntry& e) {
    // A caption of "-" marks a separator, which may be named and hidden but runs nothing.
    if (e.caption && QByteArrayView(e.caption) == "-") {
        QAction* separator = into->addSeparator();
        if (e.name) separator->setObjectName(QLatin1String(e.name));
        if (e.flags & Hidden) separator->setVisible(false);
        return separator;
    }
    // A command either names an action or only a handler; value() gives nullptr when no action has
    // that name.
    QAction* target = e.command ? m_actions.value(QLatin1String(e.command)) : nullptr;
    // The entry's own caption comes first, then the action's text, else an empty caption.
    const QString caption = e.caption ? u8(e.caption) : target ? target->text() : QString();
    QAction* entry = into->addAction(caption);
    if (e.name) entry->setObjectName(QLatin1String(e.name));
    if (e.shortcut) {
        entry->setShortcut(QKeySequence(QLatin1String(e.shortcut)));
        // Only for display in the menu: the window serves these keys itself.
        entry->setShortcutContext(Qt::WidgetShortcut);
    }
    if (e.flags & Checkable) entry->setCheckable(true);
    if (e.flags & Hidden) entry->setVisible(false);
    if (target) {
        if (target->isCheckable()) {
            entry->setCheckable(true);
            entry->setChecked(target->isChecked());
            // A click toggles the entry itself; the trigger then toggles the action, and its
            // toggled signal sets the entry to match, so the two never disagree.
            connect(target, &QAction::toggled, entry, &QAction::setChecked);
        }
        // The connection has the action as its context, so it ends when the action is deleted.
        connect(entry, &QAction::triggered, target, [target] { target->trigger(); });
    } else if (e.command) {
        const QString command = QLatin1String(e.command);
        connect(entry, &QAction::triggered, this, [this, command] { run(command); });
    }
    return entry;
}

// Two tool bars stacked in CoolBar1: entries with row 1 go into ToolBar2 and all others into the
// second row.
void TFrm_View::createToolBar() {
    auto* rows = new QVBoxLayout(CoolBar1);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    ToolBar2 = new QToolBar(CoolBar1);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    m_toolRow2 = new QToolBar(CoolBar1);
    m_toolRow2->setObjectName(QStringLiteral("ToolBar2Row2"));
    for (QToolBar* bar : {ToolBar2, m_toolRow2}) {
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        rows->addWidget(bar);
    }
    for (const ToolEntry& e : viewerToolBar()) {
        QToolBar* bar = e.row == 1 ? ToolBar2 : m_toolRow2;
        if (e.caption && QByteArrayView(e.caption) == "-") {
            bar->addSeparator();
            continue;
        }
        QAction* target = e.command ? m_actions.value(QLatin1String(e.command)) : nullptr;
        auto* button = new QToolButton(bar);
        button->setObjectName(QLatin1String(e.name));
        // Without a caption of its own, the button shows the action's text.
        button->setText(e.caption ? u8(e.caption) : target->text());
        button->setAutoRaise(true);
        if (e.hint) button->setToolTip(u8(e.hint));
        if (target) {
            if (target->isCheckable()) {
                button->setCheckable(true);
                // The button's check follows the action, as menu entries do in addEntry.
                connect(target, &QAction::toggled, button, &QToolButton::setChecked);
            }
            connect(button, &QToolButton::clicked, target, [target] { target->trigger(); });
        } else if (e.command) {
            const QString command = QLatin1String(e.command);
            connect(button, &QToolButton::clicked, this, [this, command] { run(command); });
        }
        // addWidget returns the action that holds the button; hiding that action hides the button.
        // Its name gets an "Action" suffix so that it differs from the button's own name.
        QAction* placed = bar->addWidget(button);
        placed->setObjectName(QLatin1String(e.name) + QStringLiteral("Action"));
        if (e.flags & Hidden) placed->setVisible(false);
    }
    // The save and undo buttons are found by the names the tool table gives them, and they start
    // disabled until there is something to save or undo.
    tbSave = findChild<QToolButton*>(QStringLiteral("tbSave"));
    ToolButton15 = findChild<QToolButton*>(QStringLiteral("ToolButton15"));
    tbSave->setEnabled(false);
    ToolButton15->setEnabled(false);
}

void TFrm_View::createStatusBar() {
    // Panels 1 to 4 are centred, and only the last one gets stretch factor 1.
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i >= 1 && i <= 4) panel->setAlignment(Qt::AlignCenter);
        if (i < 5) panel->setFixedWidth(kPanelWidths[i]);
        else panel->setMinimumWidth(kPanelWidths[i]);
        StatusBar1->addWidget(panel, i == 5 ? 1 : 0);
        m_panels.append(panel);
    }
}

// Gives nullptr for an index outside 0 to 5.
QLabel* TFrm_View::statusPanel(int index) const { return m_panels.value(index); }

// Handlers are keyed by the command names used in the tables; run() shows a "not yet available"
// notice for any name missing here.
void TFrm_View::registerHandlers() {
    auto add = [this](const char* name, std::function<void()> handler) {
        m_handlers.insert(QLatin1String(name), std::move(handler));
    };
    add("ActClose", [this] { close(); });
    // Goes by ActExitFull's check mark, which the click has already toggled.
    add("ActExitFull", [this] { setFullScreen(m_actions.value(QStringLiteral("ActExitFull"))->isChecked()); });
    // Zoom steps are 10 percentage points, e.g. 100% becomes 110%.
    add("ActZoomIn", [this] { zoomBy(10); });
    add("ActZoomOut", [this] { zoomBy(-10); });
    add("ActZoom100", [this] { m_view->setZoom(100); showZoom(); });
    add("ActZoom", [this] { m_view->fit(); showZoom(); });
    add("N40Click", [this] { m_view->fitToWidth(); showZoom(); });
    add("ToolButton2Click", [this] { m_view->fitToWidth(); showZoom(); });
    add("N41Click", [this] { m_view->fitToHeight(); showZoom(); });
    // With no selection (row -1) nothing happens; on the first row a notice says so instead of
    // moving.
    add("ActPrior", [this] {
        const int row = currentRow();
        if (row < 0) return;
        if (row <= 0) {
            ui::ShowNotice(QStringLiteral("当前已经是本相册的第一张"), ui::NoticeInfo);
            return;
        }
        selectAndLoad(row - 1);
    });
    add("ActNext", [this] {
        const int row = currentRow();
        if (row < 0) return;
        if (row >= m_context.browser->rowCount() - 1) {
            ui::ShowNotice(QStringLiteral("当前已经是本相册的最后一张"), ui::NoticeInfo);
            return;
        }
        selectAndLoad(row + 1);
    });
    // Unlike ActNext, this wraps: after the last row it goes back to row 0.
    add("ActNextPic", [this] {
        const int row = currentRow();
        if (row < 0) return;
        selectAndLoad(row >= m_context.browser->rowCount() - 1 ? 0 : row + 1);
    });
    add("N11Click", [this] { if (m_context.browser->rowCount() > 0) selectAndLoad(0); });
    add("N12Click", [this] {
        if (m_context.browser->rowCount() > 0) selectAndLoad(m_context.browser->rowCount() - 1);
    });
    add("ActESC", [this] { ActESC(); });
    // The entries tick or clear "幻灯放映" before this runs.
    add("ActAuto", [this] {
        if (m_actions.value(QStringLiteral("ActAuto"))->isChecked()) m_show->start();
        else m_show->stop();
    });
    // Flips the bar's visibility, then sets the check mark from the result, so the mark is right
    // however it was toggled.
    add("T1Click", [this] {
        CoolBar1->setVisible(CoolBar1->isHidden());
        findChild<QAction*>(QStringLiteral("T1"))->setChecked(!CoolBar1->isHidden());
    });
    add("B2Click", [this] {
        StatusBar1->setVisible(StatusBar1->isHidden());
        findChild<QAction*>(QStringLiteral("B2"))->setChecked(!StatusBar1->isHidden());
    });

    // The colour handed to each rotation below.
    const QColor white(255, 255, 255);
    add("N68Click", [this, white] {
        // The second argument of quickEdit says whether the edit keeps an undo step: the
        // rotations, grey and edge map do, the two mirrors do not.
        quickEdit([white](const QImage& i) { return image::rotated(i, -90, white); }, true);
    });
    add("N901Click", [this, white] {
        quickEdit([white](const QImage& i) { return image::rotated(i, 90, white); }, true);
    });
    add("N1801Click", [this, white] {
        quickEdit([white](const QImage& i) { return image::rotated(i, 180, white); }, true);
    });
    add("N75Click", [this] { quickEdit([](const QImage& i) { return image::mirrored(i, true); }, false); });
    add("N76Click", [this] { quickEdit([](const QImage& i) { return image::mirrored(i, false); }, false); });
    add("N77Click", [this] { quickEdit([](const QImage& i) { return image::greyed(i); }, true); });
    add("N73Click", [this] { quickEdit([](const QImage& i) { return image::edgesIsef(i); }, true); });
    add("ToolButton15Click", [this] { undo(); });
    add("R3Click", [this] { redo(); });

    // The save button stays enabled until the photo is stored in the library.
    add("tbSaveClick", [this] {
        if (SavePhotoToLibrary(QStringLiteral("对照片的修改已经更新到照片库！"))) tbSave->setEnabled(false);
    });
    add("ActSize", [this] { resizePhoto(); });
    // The editing dialogs rewrite the temporary file; edits shown but not yet in it go in
    // first, so that the dialog starts from what the person sees.
    const auto editInDialog = [this](const auto& runDialog) {
        if (m_view->isEmpty() || m_shownPath.isEmpty()) return;
        m_ahead->forget(m_shownPath);   // the file is about to be rewritten
        if (tbSave->isEnabled()) {
            QString error;
            const QImage shown = fullImage(&error);
            // A null image becomes a failed status carrying fullImage's error, so both failures
            // take the same warning path.
            const image::ImageStatus written =
                shown.isNull() ? image::ImageStatus{error} : image::saveImage(shown, m_shownPath);
            if (!written.ok()) {
                ui::dialogs::warn(this, QStringLiteral("照片的修改未能写入临时文件：") + written.error);
                return;
            }
        }
        // A dialog that returns false leaves the shown picture, undo state and save button as they
        // were.
        if (!runDialog(this, m_shownPath)) return;
        // The picture changes, so shownFrame must not reuse its cached frame.
        ++m_imageSerial;
        QString error;
        if (!viewer::edit::reloadKeepingZoom(m_view, m_shownPath, &error)) {
            ui::dialogs::warn(this, QStringLiteral("无法读取修改后的照片：") + error);
            return;
        }
        // The picture now comes from the rewritten file, so the old undo and redo images no longer
        // apply and are dropped.
        m_undo = QImage();
        m_redo = QImage();
        ToolButton15->setEnabled(false);
        UpdateCaptionAndStatus();
        MarkModified();
    };
    // Turns a dialog kind into the (parent, file) callable that editInDialog expects, the same
    // shape as runAddTextDialog.
    const auto adjusting = [](viewer::edit::EditingDialog which) {
        return [which](QWidget* parent, const QString& file) {
            return viewer::edit::runEditingDialog(which, parent, file);
        };
    };
    add("ActRotate", [editInDialog, adjusting] { editInDialog(adjusting(viewer::edit::EditingDialog::Rotate)); });
    add("N27Click", [editInDialog, adjusting] { editInDialog(adjusting(viewer::edit::EditingDialog::Colour)); });
    add("ActPicFrame", [editInDialog, adjusting] { editInDialog(adjusting(viewer::edit::EditingDialog::Frame)); });
    add("ActResize", [editInDialog, adjusting] { editInDialog(adjusting(viewer::edit::EditingDialog::Clip)); });
    add("ActAddText", [editInDialog] { editInDialog(&viewer::text::runAddTextDialog); });
    add("N1Click", [this] { saveAs(); });
    add("N3Click", [this] { printSetup(); });
    add("N4Click", [this] { printShown(); });
    // Registers ActDestop1 to ActDestop3, which pass style "0", "1" and "2" to the wallpaper call.
    for (int style = 0; style < 3; ++style) {
        add(("ActDestop" + std::to_string(style + 1)).c_str(), [this, style] {
            QString error;
            const QImage shown = fullImage(&error);
            if (shown.isNull()) ui::dialogs::warn(this, QStringLiteral("无法读取照片原图：") + error);
            else setWallpaperFromImage(this, shown, QString::number(style));
        });
    }
    add("ActDestop4", [] { restoreWallpaper(); });
    add("N6Click", [this] { properties(); });
    // Settings open only when the context supplies a callback for them.
    add("O1Click", [this] {
        if (m_context.openSettings) m_context.openSettings(this);
    });
    add("N34Click", [this] { help(); });
    add("N35Click", [this] {
        TFrm_About about(this);
        about.exec();
    });
}

// ---- commands -----------------------------------------------------------------------------

void TFrm_View::run(const QString& command) {
    m_overlay->finish();   // a command during a transition shows its end at once
    const auto found = m_handlers.constFind(command);
    // Commands named in the tables but without a handler end here.
    if (found == m_handlers.constEnd()) {
        notAvailable();
        return;
    }
    // An exception from a handler is reported in a dialog, so it never leaves the Qt slot that
    // called run.
    try {
        (*found)();
    } catch (const std::exception& e) {
        ui::reportError(this, QString::fromUtf8(e.what()));
    }
}

void TFrm_View::notAvailable() {
    ui::ShowNotice(QStringLiteral("此功能尚未开放，敬请期待！"), ui::NoticeInfo);
}

// The browser's selection is the one record of the current photo; -1 means none.
int TFrm_View::currentRow() const { return m_context.browser->selectedRow(); }

void TFrm_View::showZoom() { m_panels[4]->setText(QString::number(std::lround(m_view->zoom())) + u'%'); }

// delta is in percentage points of zoom.
void TFrm_View::zoomBy(double delta) {
    // The view refuses a zoom that is not above 0; nothing changes then.
    if (m_view->setZoom(m_view->zoom() + delta)) showZoom();
}

// The row is selected first because LoadCurrentPhoto and UpdateCaptionAndStatus both read the
// current row from the browser.
void TFrm_View::selectAndLoad(int row) {
    m_context.browser->selectRow(row);
    LoadCurrentPhoto();
    UpdateCaptionAndStatus();
}

bool TFrm_View::transitionRunning() const { return m_overlay->running(); }

// ---- showing photos -----------------------------------------------------------------------

void TFrm_View::openSelectedPhoto() {
    // Only the exact text "True" selects shrink-to-fit; any other value shows the photo at 100%.
    m_rule = m_context.library->ReadParameter(QStringLiteral("自动适应窗口")) == u"True"
                 ? ZoomRule::FitShrink
                 : ZoomRule::Actual;
    const int row = currentRow();
    if (row < 0) return;
    bool gone = false;
    // Writes the row's temporary file if needed; gone is set when the photo no longer exists, and
    // the area is then cleared.
    const QString path = m_context.browser->ensureTempFile(row, &gone);
    if (gone) {
        m_view->clear();
        return;
    }
    // The id goes into the full-photo loader that showFile gives the view.
    m_shownId = m_context.browser->rowId(row).toLongLong();
    showFile(path, m_rule);
    // Later photos: the whole photo when the setting asks for it, otherwise fitted to the
    // width when wider than the area.
    if (m_rule == ZoomRule::Actual) m_rule = ZoomRule::FitWidthWhenWider;
    // Decoding ahead starts once the opened photo is on screen.
    m_aheadTimer->start();
}

// Unlike openSelectedPhoto, this keeps the current zoom rule, plays a transition and always
// updates the caption panel, even when the photo is gone.
void TFrm_View::LoadCurrentPhoto() {
    const int row = currentRow();
    if (row < 0) return;
    const bool random = m_context.library->ReadParameter(QStringLiteral("随机使用切换效果")) == u"True";
    bool gone = false;
    const QString path = m_context.browser->ensureTempFile(row, &gone);
    if (!gone) {
        // The old frame has to be taken before showFile replaces the picture.
        const QImage from = shownFrame();
        m_shownId = m_context.browser->rowId(row).toLongLong();
        if (showFile(path, m_rule)) {
            // An effect is chosen on every change; when "随机使用切换效果" is "True", it is a random one
            // from m_rng.
            m_lastEffect = image::transitionEffect(random, &m_rng);
            // The new frame is drawn when the transition first paints, after the picture is
            // ready; it is kept as the old frame of the next change while nothing moves.
            m_overlay->start(m_lastEffect, from, [this] { return shownFrame(); }, kTransitionMs);
        }
        m_aheadTimer->start();
    }
    m_panels[0]->setText(u' ' + m_context.browser->ListView1()->caption(row));
}

// Shows the file decoded at the size it is shown, in place of the picture shown so far (an
// empty area when the file cannot be read). Any undo step belongs to the picture shown before
// and is dropped, so that undo never brings back another photo.
bool TFrm_View::showFile(const QString& path, ZoomRule rule) {
    // State is reset before loading, so a failed load leaves no undo, camera data or stale path
    // behind.
    m_undo = QImage();
    m_redo = QImage();
    m_camera = {};
    m_shownPath = path;
    ++m_imageSerial;
    // The key is the path together with its decode size, so a copy decoded ahead at another size
    // does not match it.
    const image::LoadResult loaded = m_ahead->take({path, decodeLimit(path, rule)});
    if (!loaded.ok()) {
        m_view->clear();
        ui::ShowNotice(loaded.error, ui::NoticeError);
        return false;
    }
    const image::ImageDocument& doc = loaded.document;
    // A reduced picture keeps its original size. The loader captures the path and id by value, so
    // it still fetches this photo after the window has moved on.
    if (doc.isReduced()) {
        m_view->setReducedImage(doc.image, doc.originalSize, doc.pixelFormat,
                                [this, path, id = m_shownId](QString* error) {
                                    return m_context.browser->fullPhoto(path, id, error);
                                });
    } else {
        m_view->setImage(doc.image, doc.pixelFormat);
    }
    // Camera data is set only after a successful load; properties() builds its information rows
    // from it.
    m_camera = doc.camera;
    applyZoom(rule);
    return true;
}

// The size a file is decoded at to be shown by `rule` in the area as it is now; empty for the
// whole picture.
QSize TFrm_View::decodeLimit(const QString& path, ZoomRule rule) const {
    // An unreadable size means no limit, so the whole picture is decoded.
    const QSize full = photos::probeImageSize(path);
    if (!full.isValid()) return {};
    const QSize area = m_view->maximumViewportSize();
    QSizeF shown = full;
    // For example, a 4000×3000 photo in a 1600×900 area under FitShrink is shown at 1200×900.
    if (rule == ZoomRule::FitWidthWhenWider && full.width() > area.width())
        shown = photos::fitToWidthSize(m_view, full);
    else if (rule == ZoomRule::FitShrink && (full.width() > area.width() || full.height() > area.height()))
        shown = QSizeF(full).scaled(QSizeF(area), Qt::KeepAspectRatio);
    // JPEGs decode fastest at a scale of n/8: ask for the smallest such scale that still has
    // the pixels shown, so that the decoder scales nothing itself; the view scales on drawing.
    const QSize target = photos::decodeLimitFor(full, shown);
    if (target.isEmpty()) return {};
    const QSize fitted = full.scaled(target, Qt::KeepAspectRatio);
    // Continuing the example, 1200×900: one eighth gives 500×375, two give 1000×750, three give
    // 1500×1125, which covers it and sets the limit. When even seven eighths is too small, the
    // whole picture is decoded.
    for (int eighths = 1; eighths < 8; ++eighths) {
        const QSize dct((full.width() * eighths + 7) / 8, (full.height() * eighths + 7) / 8);
        if (dct.width() >= fitted.width() && dct.height() >= fitted.height())
            return photos::decodeLimitFor(full, QSizeF(dct));
    }
    return {};
}

// A few decoded screens of the larger of the screen and the photo area.
void TFrm_View::setAheadBudget() {
    // Without a primary screen, a 1920×1080 screen is assumed.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1920, 1080);
    const QSize area = m_view->maximumViewportSize();
    // Pixel counts are multiplied in 64 bits, and the larger of screen and area is used.
    const qint64 pixels = std::max(qint64(screenSize.width()) * screenSize.height(),
                                   qint64(area.width()) * area.height());
    m_ahead->setBudget(kScreensAhead * pixels * 4);
}

// Names the next two photos (wrapping, as Space does) and the previous one to be decoded
// ahead, writing their temporary files where needed; the temporary folder's bound spares them.
void TFrm_View::decodeNeighbours() {
    const int row = currentRow();
    const int count = m_context.browser->rowCount();
    // With a single photo there are no neighbours, and the pins are left as they are.
    if (row < 0 || count < 2) return;
    std::vector<DecodeAhead::Key> next;
    QStringList pinned{m_shownPath};
    for (int offset : {1, 2, -1}) {
        // Adding count keeps the index positive: row 0 of 5 with offset -1 gives (0 - 1 + 5) % 5 =
        // 4. With 2 rows, offset 2 lands on the row itself and is skipped.
        const int neighbour = (row + offset + count) % count;
        if (neighbour == row) continue;
        bool gone = false;
        const QString path = m_context.browser->ensureTempFile(neighbour, &gone);
        if (gone || path.isEmpty()) continue;
        const DecodeAhead::Key key{path, decodeLimit(path, m_rule)};
        // Offsets 1 and -1 can name the same photo; it is asked for once.
        if (std::find(next.begin(), next.end(), key) == next.end()) next.push_back(key);
        pinned << path;
    }
    // The wanted list replaces the previous one as a whole.
    m_ahead->want(std::move(next));
    // The shown photo's file stays pinned together with its neighbours'.
    m_context.browser->tempFiles().setPinned(pinned);
}

// The photo area as it is drawn now, without the transition over it. The last frame drawn is
// reused while picture, zoom, scrolling, size and background are the same.
QImage TFrm_View::shownFrame() {
    QWidget* area = m_view->viewport();
    // Any change to picture serial, zoom, either scroll position, area size or background colour
    // makes the cached frame stale.
    const FrameState state{m_imageSerial, m_view->zoom(), m_view->horizontalScrollBar()->value(),
                           m_view->verticalScrollBar()->value(), area->size(), m_view->background().rgb()};
    if (!(state == m_frameState) || m_frame.isNull()) {
        // The frame is filled with the background first, so parts the render leaves unpainted
        // match the area.
        m_frame = QImage(area->size(), QImage::Format_RGB32);
        m_frame.fill(m_view->background());
        area->render(&m_frame, {}, {}, QWidget::DrawWindowBackground);
        m_frameState = state;
    }
    return m_frame;
}

// The image's size is compared with the largest the area can be. Every case not fitted, including
// Actual and a photo that already fits, is shown at 100%.
void TFrm_View::applyZoom(ZoomRule rule) {
    const QSize area = m_view->maximumViewportSize();
    const bool wider = m_view->imageWidth() > area.width();
    const bool larger = wider || m_view->imageHeight() > area.height();
    if (rule == ZoomRule::FitWidthWhenWider && wider) m_view->fitToWidth();
    else if (rule == ZoomRule::FitShrink && larger) m_view->fit();
    else m_view->setZoom(100);
}

void TFrm_View::UpdateCaptionAndStatus() {
    const int row = currentRow();
    const photos::PhotoListView* list = m_context.browser->ListView1();
    const QString caption = row >= 0 ? list->caption(row) : QString();
    // AlbumName sits between brackets in the title, followed by the photo's caption.
    setWindowTitle(QStringLiteral("照片查看编辑 - [") + AlbumName + QStringLiteral("] ") + caption);
    m_panels[0]->setText(u' ' + caption);
    const bool shown = !m_view->isEmpty();
    m_panels[1]->setText(shown ? QString::number(m_view->bitsPerPixel()) + QStringLiteral("Bit") : QString());
    // Panel 2 is cleared on every update.
    m_panels[2]->clear();
    m_panels[3]->setText(shown ? QString::number(m_view->imageWidth()) + QStringLiteral("×") +
                                     QString::number(m_view->imageHeight()) + u' ' +
                                     image::colourName(m_view->pixelKind())
                               : QString());
    // Sub-items 0, 1 and 2 are shown as creation date, modification date and description; all are
    // empty with no selection.
    auto sub = [list, row](int index) { return row >= 0 ? list->subItem(row, index) : QString(); };
    m_panels[5]->setText(QStringLiteral(" 照片说明：") + sub(2) + QStringLiteral(" 创建日期：") + sub(0) +
                         QStringLiteral(" 修改日期：") + sub(1));
    showZoom();
}

// ---- full screen and Esc ------------------------------------------------------------------

void TFrm_View::setFullScreen(bool on) {
    // Full screen hides the menu bar, the tool rows and the status bar; leaving it shows all three
    // again.
    MainMenu1->setVisible(!on);
    CoolBar1->setVisible(!on);
    StatusBar1->setVisible(!on);
    if (on) {
        // The picture is fitted once before and once after the state change. Events are processed
        // in between, so the second fit uses the full-screen area.
        m_view->fit();
        m_view->setBackground(Qt::black);
        setWindowState(windowState() | Qt::WindowFullScreen);
        QCoreApplication::processEvents();
        m_view->fit();
    } else {
        m_view->setBackground(kGrey);
        // Leaving full screen returns to the maximised window, not to any earlier normal size.
        setWindowState((windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
        QCoreApplication::processEvents();
        m_view->fitToWidth();
    }
    // The tool row and status bar check marks follow the bars just hidden or shown.
    findChild<QAction*>(QStringLiteral("T1"))->setChecked(!on);
    findChild<QAction*>(QStringLiteral("B2"))->setChecked(!on);
    showZoom();
}

// With openingZoom, the picture is fitted to the width only when wider than the area and otherwise
// shown at 100%; without it, it is always fitted to the width.
void TFrm_View::setShowLook(bool fullScreen, bool openingZoom) {
    setFullScreen(fullScreen);
    if (openingZoom) applyZoom(ZoomRule::FitWidthWhenWider);
    else m_view->fitToWidth();
    // The check mark follows the look, so a later Esc (ActESC) knows whether it is leaving full
    // screen.
    m_actions.value(QStringLiteral("ActExitFull"))->setChecked(fullScreen);
    showZoom();
}

// The mark is set before run, so the ActAuto handler starts the show; exec then blocks until the
// window closes.
void TFrm_View::StartSlideShow() {
    m_actions.value(QStringLiteral("ActAuto"))->setChecked(true);
    run(QStringLiteral("ActAuto"));
    exec();
}

// Esc does something only in full screen. With ViewMode "1" it also closes the window after
// leaving full screen.
void TFrm_View::ActESC() {
    QAction* full = m_actions.value(QStringLiteral("ActExitFull"));
    if (!full->isChecked()) return;
    setFullScreen(false);
    full->setChecked(false);
    if (ViewMode == u"1") close();
}

// While the photo area has the focus, its pop-up menu's Esc (the slide show) comes before the
// window's Esc: the key is kept from the window's shortcuts and served here.
bool TFrm_View::eventFilter(QObject* watched, QEvent* event) {
    // Accepting the ShortcutOverride keeps Esc from the window's shortcut and lets it arrive as a
    // KeyPress. Only that KeyPress is consumed (returns true) after the pop-up's Esc entry is
    // triggered.
    if (watched == m_view && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyPress && m_popupEsc) {
                m_overlay->finish();
                m_popupEsc->trigger();
            }
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    return TFrmBase::eventFilter(watched, event);
}

void TFrm_View::keyPressEvent(QKeyEvent* event) {
    // Any key first ends a running transition.
    m_overlay->finish();
    // Esc closes a QDialog on its own; here only ActESC decides what Esc does.
    if (event->key() == Qt::Key_Escape) return;
    TFrmBase::keyPressEvent(event);
}

void TFrm_View::resizeEvent(QResizeEvent* event) {
    TFrmBase::resizeEvent(event);
    // Resizes can come before the constructor has made m_ahead, hence the check.
    if (m_ahead) setAheadBudget();
}

void TFrm_View::closeEvent(QCloseEvent* event) {
    m_overlay->finish();
    // Ending the show here as well as on finished covers a close that does not pass through
    // finished.
    m_show->end();
    TFrmBase::closeEvent(event);
}

// ---- edits --------------------------------------------------------------------------------

void TFrm_View::MarkModified() { tbSave->setEnabled(true); }

// A null image from the view comes with an error: "没有照片" for an empty view, otherwise the view's
// own error from loading the full picture.
QImage TFrm_View::fullImage(QString* error) {
    QImage full = m_view->image();
    if (full.isNull()) *error = m_view->isEmpty() ? QStringLiteral("没有照片") : m_view->fullImageError();
    return full;
}

// Applies an image operation to the whole shown image. Operations that record an undo step
// keep the image before them, replacing any earlier step.
void TFrm_View::quickEdit(const std::function<QImage(const QImage&)>& op, bool recordsUndo) {
    // With no picture nothing happens, and the photo is not marked as modified either.
    if (m_view->isEmpty()) return;
    QString error;
    const QImage before = fullImage(&error);
    if (before.isNull()) {
        ui::dialogs::warn(this, QStringLiteral("无法读取照片原图：") + error);
        return;
    }
    const image::PixelFormat format = m_view->pixelFormat();
    const QImage after = op(before);
    // An operation that gives back the same image (same cache key) changes nothing on screen and
    // records no step, but the photo is still marked as modified.
    if (after.cacheKey() != before.cacheKey()) {
        if (recordsUndo) {
            m_undo = before;
            m_undoFormat = format;
            m_redo = QImage();
        }
        // A changed depth (a grey edge map, a resampled palette image) is described anew.
        const image::PixelFormat shownFormat =
            image::pixelFormatOf(after) == image::pixelFormatOf(before) ? format : image::PixelFormat{};
        m_view->setImage(after, shownFormat);
        ++m_imageSerial;
        UpdateCaptionAndStatus();
    }
    MarkModified();
}

// One step only: undo moves the shown image to redo and shows the kept one, leaving no further
// undo.
void TFrm_View::undo() {
    if (!m_undo.isNull()) {
        m_redo = m_view->image();
        m_redoFormat = m_view->pixelFormat();
        m_view->setImage(m_undo, m_undoFormat);
        ++m_imageSerial;
        m_undo = QImage();
        UpdateCaptionAndStatus();
    }
    // The undo button is disabled whenever no undo image is left.
    if (m_undo.isNull()) ToolButton15->setEnabled(false);
}

void TFrm_View::redo() {
    if (!m_redo.isNull()) {
        m_undo = m_view->image();
        m_undoFormat = m_view->pixelFormat();
        m_view->setImage(m_redo, m_redoFormat);
        ++m_imageSerial;
        m_redo = QImage();
        UpdateCaptionAndStatus();
    }
    // After a redo the replaced image is the undo step, so the button keeps its state.
    if (m_undo.isNull()) ToolButton15->setEnabled(false);
}

// ---- saving -------------------------------------------------------------------------------

bool TFrm_View::SavePhotoToLibrary(const QString& message) {
    const int row = currentRow();
    // No selection or no picture returns false without any message.
    if (row < 0 || m_view->isEmpty()) return false;
    QString error;
    const QImage shown = fullImage(&error);
    if (shown.isNull()) {
        ui::dialogs::warn(this, QStringLiteral("无法读取照片原图，不能保存：") + error);
        return false;
    }
    // The read-only check comes after the image is read, so an unreadable picture is reported
    // first.
    if (m_context.library->readOnly()) {
        ui::dialogs::warn(this, QStringLiteral("当前照片库是以只读方式打开的，不能进行修改！"));
        return false;
    }
    // A row without its own temporary file saves to the file currently shown.
    QString file = m_context.browser->rowTempFile(row).trimmed();
    if (file.isEmpty()) file = m_shownPath;
    QDir().mkpath(QFileInfo(file).absolutePath());   // the temporary folder may have been emptied
    // The decoded-ahead copy of this file is dropped before the file is rewritten, so it is not
    // shown later.
    m_ahead->forget(file);
    const image::ImageStatus saved = image::saveImage(shown, file);
    if (!saved.ok()) {
        ui::dialogs::warn(this, QStringLiteral("无法写入照片文件“") + file + QStringLiteral("”：") +
                                    saved.error);
        return false;
    }
    // storePhotoFile failing is reported as the photo being gone from the library; the temporary
    // file has already been written by then.
    if (!storePhotoFile(*m_context.library, m_context.browser->rowId(row).toLongLong(), file)) {
        ui::dialogs::warn(this, QStringLiteral("照片库中已经没有这张照片，无法保存！"));
        return false;
    }
    ui::ShowNotice(message, ui::NoticeInfo);
    return true;
}

void TFrm_View::saveAs() {
    const int row = currentRow();
    // With no selection, the suggested name is "temp.jpg" in the home folder.
    const QString caption = row >= 0 ? m_context.browser->ListView1()->caption(row) : QStringLiteral("temp");
    const QString preset = QDir::homePath() + u'/' + caption + QStringLiteral(".jpg");
    const QString target = ui::dialogs::saveFile(this, QStringLiteral("另存为"), preset,
                                                 QStringLiteral("JPEG 图像 (*.jpg *.jpeg)"));
    if (target.isEmpty()) return;
    QString error;
    const QImage shown = fullImage(&error);
    if (shown.isNull()) {
        ui::dialogs::warn(this, QStringLiteral("无法读取照片原图，不能保存：") + error);
        return;
    }
    // The file is written as JPEG whatever name was chosen.
    const image::ImageStatus saved = image::saveImageAs(shown, target, image::FileFormat::Jpeg);
    if (!saved.ok())
        ui::dialogs::warn(this, QStringLiteral("无法保存照片“") + target + QStringLiteral("”：") + saved.error);
}

// The resize dialog gives the new size and filter; both sides above 0 resample the shown
// image (an undo step), and an accepted dialog counts as an edit either way.
void TFrm_View::resizePhoto() {
    TFrm_Resize dialog(this);
    dialog.setOrigWidth(m_view->imageWidth());
    dialog.setOrigHeight(m_view->imageHeight());
    dialog.setWindowTitle(QStringLiteral("调整照片大小"));
    // A cancelled dialog changes nothing and marks nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    const QSize size(dialog.newWidth(), dialog.newHeight());
    // The combo box position is cast by number to the resampling filter.
    const auto filter = static_cast<image::ResampleFilter>(dialog.filterIndex());
    // A size of 0 on either side, such as text with a decimal point, skips the resample but still
    // marks the photo as modified.
    if (size.width() > 0 && size.height() > 0 && !m_view->isEmpty())
        quickEdit([size, filter](const QImage& i) { return image::resampled(i, size, filter); }, true);
    MarkModified();
}

void TFrm_View::printShown() {
    if (!ui::dialogs::askYesNo(this, QStringLiteral("您真的要打印当前照片吗？"))) return;
    QString error;
    const QImage shown = fullImage(&error);
    if (shown.isNull()) {
        ui::dialogs::warn(this, QStringLiteral("无法读取照片原图，不能打印：") + error);
        return;
    }
    // Pending events are handled so the question box is gone before printing begins.
    QCoreApplication::processEvents();
    error = printPhoto(printer(), shown);
    if (!error.isEmpty()) ui::dialogs::warn(this, error);
}

// ---- other commands -----------------------------------------------------------------------

QPrinter& TFrm_View::printer() {
    // Made on first use at high resolution and kept for the window's life, so page setup settings
    // carry over to printing.
    if (!m_printer) m_printer = new QPrinter(QPrinter::HighResolution);
    return *m_printer;
}

void TFrm_View::printSetup() {
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void TFrm_View::properties() {
    const int row = currentRow();
    if (row < 0) return;
    TFrm_PicProp::Input input;
    input.picName = m_context.browser->ListView1()->caption(row);
    input.tempFile = m_context.browser->rowTempFile(row).trimmed();
    input.imageSize = QSize(m_view->imageWidth(), m_view->imageHeight());
    input.pixelKind = m_view->pixelKind();
    // The rows are built from the camera data kept by showFile and the size of the picture shown.
    input.infoRows = image::informationRows(m_camera, input.imageSize);
    TFrm_PicProp dialog(input, this);
    dialog.exec();
}

// The shipped help page in the program's help window, one window however often asked.
void TFrm_View::help() {
    const QString page = ui::paths::programDir() + QStringLiteral("help.html");
    // A missing help file is reported as a warning notice, and no window opens.
    if (!QFileInfo(page).isFile()) {
        ui::ShowNotice(QStringLiteral("无法打开帮助文件“") + page + QStringLiteral("”！"), ui::NoticeWarning);
        return;
    }
    // An open help window is reused. WA_DeleteOnClose deletes it when closed, so the next request
    // makes a new one.
    auto* window = findChild<HelpWindow*>();
    if (!window) {
        window = new HelpWindow(page, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
}

}  // namespace viewer
