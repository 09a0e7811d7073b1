/*
 * Builds and runs the main window. createRegions lays out the splitters and panels. createActions
 * registers the command handlers and builds the menus and tool bars from the command tables.
 * FormCreate installs the codecs, creates the tree maker, the photo browser and the command
 * objects, and then opens the library. Each menu entry and tool button sends a handler name to
 * dispatch, which either routes ItemClick by the sender's "Tag" property or looks the name up in
 * m_handlers. The View switches are saved as settings and restored once the library is open;
 * closing asks first, then finishes background work and removes the temporary files.
 */
#include "app/TFrm_Main.h"

#include <exception>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "albums/AlbumCommands.h"
#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "app/AppSettings.h"
#include "app/CommandIcons.h"
#include "app/CommandTable.h"
#include "app/ExchangeMenu.h"
#include "app/MaintenanceMenu.h"
#include "app/TFrm_Param.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoCommands.h"
#include "photos/PhotoListView.h"
#include "photos/TFrm_PicProp.h"
#include "photos/TFrm_RecycleBin.h"
#include "photos/TFrm_Search.h"
#include "platform/image/Codecs.h"
#include "show/ScreenSaverInstall.h"
#include "show/SlideShowMusic.h"
#include "store/Password.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/HelpWindow.h"
#include "ui/Fonts.h"
#include "ui/AppPaths.h"
#include "ui/Notice.h"
#include "ui/Shell.h"
#include "ui/TFrm_About.h"
#include "ui/TFrm_Tips.h"
#include "ui/Utils.h"
#include "viewer/ViewerContext.h"
#include "viewer/QuickCommands.h"
#include "viewer/ViewerOpening.h"

namespace {

// Starting sizes in pixels: the tree column's width, the fixed height of the information panel,
// the list's height in the first layout, and the list height that setPanel4Fill restores when the
// preview comes back.
constexpr int kTreeWidth = 220;
constexpr int kInfoHeight = 249;
constexpr int kListHeightInLayout = 207;
constexpr int kListHeightRestored = 228;

// A panel title bar with its close button, as the tree and the information panel have.
QWidget* titleBar(const QString& title, QToolButton* closeButton, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(0xDB, 0xE6, 0xF5));
    bar->setPalette(palette);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 1, 2, 1);
    auto* label = new QLabel(title, bar);
    layout->addWidget(label, 1);
    // The caller creates the button so that it can carry an object name that createActions later
    // finds by findChild; here it is only reparented into the bar and styled.
    closeButton->setParent(bar);
    closeButton->setText(QStringLiteral("×"));
    closeButton->setAutoRaise(true);
    closeButton->setFixedSize(18, 18);
    layout->addWidget(closeButton);
    return bar;
}

QWidget* namedPanel(const char* name, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

}  // namespace

// The order matters. createRegions must run first, because createActions adds the tool bars to
// CoolBar1 and CoolBar2 and finds the close buttons, and FormCreate hands the panels to the
// browser.
TFrm_Main::TFrm_Main(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("晴窗影册 Fotarix 2009"));
    setObjectName(QStringLiteral("Frm_Main"));
    setFont(ui::simSunFont(12));
    createRegions();
    createActions();
    FormCreate();
}

TFrm_Main::~TFrm_Main() {
    // m_printer is created only on demand and is not a QObject child, so it is deleted by hand;
    // deleting it when it was never created does nothing.
    FormDestroy();
    delete m_printer;
}

void TFrm_Main::FormCreate() {
    image::installCodecs();
    // createSubsystems passes m_treeMaker to the browser and the album commands, so it must exist
    // first. OpenPhotoLibrary runs last because it uses the browser, the tree maker and the tree.
    m_treeMaker = new TTreeMaker(this);
    createSubsystems();
    OpenPhotoLibrary();
}

// The photo list and preview, and the album commands, each reached through a small context.
void TFrm_Main::createSubsystems() {
    // The browser receives the empty host panels from createRegions for its list, preview and
    // information widgets, plus the status bar it writes to.
    photos::PhotoBrowser::Context context;
    context.library = &m_library;
    context.treeMaker = m_treeMaker;
    context.tree = Tree;
    context.listHost = Panel4;
    context.previewHost = PreviewHost;
    context.infoHost = InfoHost;
    context.statusBar = StatusBar1;
    m_browser = new photos::PhotoBrowser(context, this);
    m_browser->setListPopupMenu(PopupMenu2);
    // The photo menu N5 and the tool-bar action tbPrictureAction are looked up by object name each
    // time the signal fires; when either is not found, it is skipped.
    connect(m_browser, &photos::PhotoBrowser::photoCommandsVisibleChanged, this, [this](bool visible) {
        if (auto* photoMenu = findChild<QMenu*>(QStringLiteral("N5"))) photoMenu->menuAction()->setVisible(visible);
        if (auto* button = findChild<QAction*>(QStringLiteral("tbPrictureAction"))) button->setVisible(visible);
    });
    // A double-click on a photo runs the same handler as the edit button.
    connect(m_browser, &photos::PhotoBrowser::photoDoubleClicked, this,
            [this] { dispatch("tbEditClick", nullptr); });

    albums::AlbumContext albumContext{
        .library = m_library,
        .tree = Tree,
        .treeMaker = m_treeMaker,
        .dialogParent = this,
        .rebuildTree = [this] { RebuildAlbumTree(QStringLiteral("0")); },
        .reloadPhotos = [this] { TreeChange(Tree, albums::selectedNode(Tree)); },
        .selectedPhoto = [this]() -> std::optional<albums::SelectedPhoto> {
            // A row below zero means that no photo is selected; the album commands then get no
            // photo.
            const int row = m_browser->selectedRow();
            if (row < 0) return std::nullopt;
            return albums::SelectedPhoto{m_browser->rowId(row), m_browser->ListView1()->caption(row)};
        },
    };
    m_albumCommands = new albums::AlbumCommands(albumContext, this);
    m_albumCommands->installDropHandling();

    m_photoCommands = new photos::PhotoCommands({&m_library, m_browser, Tree, m_treeMaker, this}, this);
}

QString TFrm_Main::DisplayMode() const { return m_browser->DisplayMode(); }
QString TFrm_Main::SortOrder() const { return m_browser->SortOrder(); }

void TFrm_Main::FormDestroy() {
    // The pointer is cleared after deletion so that the destructor leaves no dangling tree maker
    // behind.
    delete m_treeMaker;
    m_treeMaker = nullptr;
}

// ---- regions ------------------------------------------------------------------------------

void TFrm_Main::createRegions() {
    // The widget tree is a column holding CoolBar1, then a horizontal splitter, then the
    // favourites bar Panel2. The splitter has the tree panel on the left and, on the right, a
    // vertical splitter of the list Panel4 over the preview Panel5. The status bar belongs to the
    // window itself.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    CoolBar1 = namedPanel("CoolBar1", central);
    auto* coolLayout = new QHBoxLayout(CoolBar1);
    coolLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(CoolBar1);

    auto* mainSplitter = new QSplitter(Qt::Horizontal, central);
    mainSplitter->setObjectName(QStringLiteral("Splitter1"));
    mainSplitter->setHandleWidth(6);
    // Panes cannot be dragged down to nothing; a region is hidden only through the View switches.
    mainSplitter->setChildrenCollapsible(false);
    column->addWidget(mainSplitter, 1);

    // Left: the album tree above the photo information panel.
    PanelTree = namedPanel("PanelTree", mainSplitter);
    auto* treeColumn = new QVBoxLayout(PanelTree);
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->setSpacing(0);
    auto* sbCloseTree = new QToolButton(PanelTree);
    sbCloseTree->setObjectName(QStringLiteral("sbCloseTree"));
    sbCloseTree->setToolTip(QStringLiteral("关闭相册导航树"));
    treeColumn->addWidget(titleBar(QStringLiteral(" 相册导航树"), sbCloseTree, PanelTree));
    Tree = new QTreeWidget(PanelTree);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    treeColumn->addWidget(Tree, 1);
    Panel7 = namedPanel("Panel7", PanelTree);
    // The information panel keeps a fixed height, so the tree, with stretch 1, alone takes up the
    // column's extra height.
    Panel7->setFixedHeight(kInfoHeight);
    auto* infoColumn = new QVBoxLayout(Panel7);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(0);
    auto* sbCloseProp = new QToolButton(Panel7);
    sbCloseProp->setObjectName(QStringLiteral("sbCloseProp"));
    sbCloseProp->setToolTip(QStringLiteral("关闭照片属性信息窗"));
    infoColumn->addWidget(titleBar(QStringLiteral("  照片信息"), sbCloseProp, Panel7));
    InfoHost = namedPanel("InfoHost", Panel7);
    auto* infoHostLayout = new QVBoxLayout(InfoHost);
    infoHostLayout->setContentsMargins(0, 0, 0, 0);
    infoColumn->addWidget(InfoHost, 1);
    treeColumn->addWidget(Panel7);
    PanelTree->resize(kTreeWidth, PanelTree->height());

    // Right: the photo list above the preview.
    m_rightSplitter = new QSplitter(Qt::Vertical, mainSplitter);
    m_rightSplitter->setObjectName(QStringLiteral("Splitter2"));
    m_rightSplitter->setHandleWidth(5);
    m_rightSplitter->setChildrenCollapsible(false);
    Panel4 = namedPanel("Panel4", m_rightSplitter);
    auto* listColumn = new QVBoxLayout(Panel4);
    listColumn->setContentsMargins(0, 0, 0, 0);
    Panel5 = namedPanel("Panel5", m_rightSplitter);
    auto* previewColumn = new QVBoxLayout(Panel5);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(0);
    CoolBar2 = namedPanel("CoolBar2", Panel5);
    auto* cool2Layout = new QHBoxLayout(CoolBar2);
    cool2Layout->setContentsMargins(0, 0, 0, 0);
    previewColumn->addWidget(CoolBar2);
    PreviewHost = namedPanel("PreviewHost", Panel5);
    auto* previewHostLayout = new QVBoxLayout(PreviewHost);
    previewHostLayout->setContentsMargins(0, 0, 0, 0);
    previewColumn->addWidget(PreviewHost, 1);
    // With these stretch factors, added height goes to the preview while the list keeps its size;
    // setSizes only gives the starting split of 207 against 400.
    m_rightSplitter->setStretchFactor(0, 0);
    m_rightSplitter->setStretchFactor(1, 1);
    m_rightSplitter->setSizes({kListHeightInLayout, 400});

    mainSplitter->setStretchFactor(0, 0);
    mainSplitter->setStretchFactor(1, 1);
    mainSplitter->setSizes({kTreeWidth, 800});

    // Bottom: the favourites bar (kept hidden) and the status bar.
    Panel2 = namedPanel("Panel2", central);
    auto* favourites = new QHBoxLayout(Panel2);
    favourites->setContentsMargins(2, 0, 2, 0);
    favourites->addStretch(1);
    auto* speedButton2 = new QToolButton(Panel2);
    speedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    speedButton2->setText(QStringLiteral("×"));
    speedButton2->setAutoRaise(true);
    favourites->addWidget(speedButton2);
    // Panel2 starts hidden. restoreView never touches it; only switch 504 shows it.
    Panel2->hide();
    column->addWidget(Panel2);

    setCentralWidget(central);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
}

// The list's current height is the vertical splitter's first size; value(0) gives 0 if the
// splitter reports no sizes.
int TFrm_Main::panel4Height() const { return m_rightSplitter->sizes().value(0); }

// With fill set to true, only the flag changes: while the preview is hidden, the splitter gives
// its height to the list. With fill set to false, the list is set back to 228 pixels and the rest
// goes to the preview. A splitter shorter than 328 pixels is treated as 328, so a 300-pixel
// splitter gets sizes 228 and 100.
void TFrm_Main::setPanel4Fill(bool fill) {
    m_panel4Fills = fill;
    if (!fill) {
        const int total = std::max(m_rightSplitter->height(), kListHeightRestored + 100);
        m_rightSplitter->setSizes({kListHeightRestored, total - kListHeightRestored});
    }
}

// ---- commands -----------------------------------------------------------------------------


void TFrm_Main::fillMenu(QMenu* menu, std::span<const app::MenuEntry> entries) {
    // The entries arrive flat, each with a depth. Depth-1 entries go into menu, and deeper entries
    // go into the submenu opened last. An entry opens a submenu when the next entry is deeper, so
    // depths 1, 2, 2, 1 make the first entry a submenu that holds the next two.
    QMenu* sub = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        const app::MenuEntry& e = entries[i];
        const QString caption = QString::fromUtf8(e.caption);
        QMenu* into = e.depth == 1 ? menu : sub;
        QAction* action = nullptr;
        const bool opensSubmenu = i + 1 < entries.size() && entries[i + 1].depth > e.depth;
        // A caption of "-" becomes a separator, which still gets the name, tag and flags below.
        if (caption == u"-") {
            action = into->addSeparator();
        } else if (opensSubmenu) {
            sub = into->addMenu(caption);
            if (e.name) sub->setObjectName(QLatin1String(e.name));
            action = sub->menuAction();
        } else {
            action = into->addAction(caption);
            // Only plain entries carry a handler. A submenu's own action is not connected here.
            if (e.handler) {
                const char* handler = e.handler;
                connect(action, &QAction::triggered, this,
                        [this, action, handler] { dispatch(handler, action); });
            }
        }
        if (e.name) action->setObjectName(QLatin1String(e.name));
        // ItemClick reads this Tag back to choose the command, so entries routed through
        // "ItemClick" depend on it.
        action->setProperty("Tag", e.tag);
        if (e.hint) {
            action->setStatusTip(QString::fromUtf8(e.hint));
            action->setToolTip(QString::fromUtf8(e.hint));
        }
        if (e.flags & app::Checkable) action->setCheckable(true);
        if (e.flags & app::Checked) action->setChecked(true);
        // Radio entries join one of the two action groups, which are exclusive by default in Qt,
        // so checking one entry unchecks the others in the same group.
        if (e.flags & app::RadioGroup1) m_sortGroup->addAction(action);
        if (e.flags & app::RadioGroup3) m_styleGroup->addAction(action);
        if (e.flags & app::Hidden) action->setVisible(false);
    }
}

void TFrm_Main::createActions() {
    // The handlers only capture this. The objects they call, such as m_browser and
    // m_photoCommands, are created later in FormCreate, before any click can arrive. The two
    // groups must exist before fillMenu runs.
    registerHandlers();
    m_sortGroup = new QActionGroup(this);
    m_styleGroup = new QActionGroup(this);

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto entries = app::mainMenuEntries();
    // Top-level entries have depth 0, and everything up to the next depth-0 entry belongs to that
    // menu. For example, depths 0, 1, 1, 0, 1 give two menus, holding two entries and one entry.
    for (size_t i = 0; i < entries.size();) {
        size_t end = i + 1;
        while (end < entries.size() && entries[end].depth > 0) ++end;
        QMenu* top = bar->addMenu(QString::fromUtf8(entries[i].caption));
        top->setObjectName(QLatin1String(entries[i].name));
        fillMenu(top, entries.subspan(i + 1, end - i - 1));
        i = end;
    }
    // "显示收藏夹" keeps its tick whatever is clicked.
    if (auto* n140 = findChild<QAction*>(QStringLiteral("N140")))
        connect(n140, &QAction::triggered, n140, [n140] { n140->setChecked(true); });

    // The popup menus are built before the tool bars, because buildToolBar attaches menus to
    // buttons by object name.
    for (int number : {2, 3, 4}) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PopupMenu%1").arg(number));
        fillMenu(menu, app::popupMenuEntries(number));
        (number == 2 ? PopupMenu2 : number == 3 ? PopupMenu3 : PopupMenu4) = menu;
    }

    // ToolBar4 is the large main bar in CoolBar1; ToolBar1 is the small preview bar in CoolBar2.
    ToolBar4 = buildToolBar(false);
    CoolBar1->layout()->addWidget(ToolBar4);
    ToolBar1 = buildToolBar(true);
    CoolBar2->layout()->addWidget(ToolBar1);

    // The close buttons of the tree and the information panel click the View entries.
    auto clickAction = [this](const char* name) {
        if (auto* a = findChild<QAction*>(QLatin1String(name))) a->trigger();
    };
    connect(findChild<QToolButton*>(QStringLiteral("sbCloseTree")), &QToolButton::clicked, this,
            [clickAction] { clickAction("N16"); });
    connect(findChild<QToolButton*>(QStringLiteral("sbCloseProp")), &QToolButton::clicked, this,
            [clickAction] { clickAction("N33"); });

    // Every selection change in the tree goes through TreeChange, which reports errors instead of
    // letting them escape into the signal.
    albums::setTreePopupMenu(Tree, PopupMenu4);
    albums::setTreeChangedHandler(Tree, [this](QTreeWidget* tree, QTreeWidgetItem* node) {
        TreeChange(tree, node);
    });
}

QToolBar* TFrm_Main::buildToolBar(bool preview) {
    // Each button is a QToolButton placed with addWidget. Its visibility is then set through the
    // returned QAction, named after the button plus "Action"; createSubsystems finds
    // tbPrictureAction that way.
    auto* bar = new QToolBar(this);
    bar->setObjectName(preview ? QStringLiteral("ToolBar1") : QStringLiteral("ToolBar4"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(preview ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(preview ? QSize(16, 16) : QSize(24, 24));
    const auto entries = preview ? app::previewToolBarEntries() : app::mainToolBarEntries();
    for (const app::ToolEntry& e : entries) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QLatin1String(e.name));
        button->setProperty("Tag", e.tag);
        button->setText(QString::fromUtf8(e.caption));
        const QString hint = QString::fromUtf8(e.hint);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setIcon(app::commandIcon(QLatin1String(e.icon)));
        button->setToolButtonStyle(bar->toolButtonStyle());
        button->setAutoRaise(true);
        // Preview buttons are icon-sized, while main-bar buttons leave room for text under the
        // icon.
        if (preview) button->setFixedSize(25, 24);
        else button->setMinimumSize(67, 47);
        if (e.menu) {
            // When no menu has the named object name, findChild gives null and the button gets no
            // menu.
            button->setMenu(findChild<QMenu*>(QLatin1String(e.menu)));
            button->setPopupMode(e.dropDown == app::DropDown::Split ? QToolButton::MenuButtonPopup
                                                                    : QToolButton::InstantPopup);
        }
        if (e.handler) {
            const char* handler = e.handler;
            connect(button, &QToolButton::clicked, this,
                    [this, button, handler] { dispatch(handler, button); });
        }
        QAction* placed = bar->addWidget(button);
        placed->setObjectName(QLatin1String(e.name) + QStringLiteral("Action"));
        if (e.flags & app::Hidden) placed->setVisible(false);
    }
    return bar;
}

void TFrm_Main::registerHandlers() {
    // These handlers trigger the menu entries N18 and N17, so the button acts exactly as that
    // entry does.
    m_handlers.insert(QStringLiteral("clickN18"), [this](QObject*) {
        if (auto* a = findChild<QAction*>(QStringLiteral("N18"))) a->trigger();
    });
    m_handlers.insert(QStringLiteral("clickN17"), [this](QObject*) {
        if (auto* a = findChild<QAction*>(QStringLiteral("N17"))) a->trigger();
    });
    app::addExchangeHandlers(*this, m_handlers);
    // Member-function pointers let one loop register the browser's commands. m_browser is read
    // when a handler runs, not now, since it does not exist yet at this point.
    const std::pair<const char*, void (photos::PhotoBrowser::*)()> browserCommands[] = {
        {"tbPriorClick", &photos::PhotoBrowser::tbPriorClick},
        {"tbNextClick", &photos::PhotoBrowser::tbNextClick},
        {"ToolButton1Click", &photos::PhotoBrowser::ToolButton1Click},
        {"ToolButton2Click", &photos::PhotoBrowser::ToolButton2Click},
        {"ToolButton4Click", &photos::PhotoBrowser::ToolButton4Click},
        {"ToolButton8Click", &photos::PhotoBrowser::ToolButton8Click},
        {"ToolButton13Click", &photos::PhotoBrowser::ToolButton13Click},
        {"ToolButton15Click", &photos::PhotoBrowser::ToolButton15Click},
    };
    for (const auto& [name, method] : browserCommands)
        m_handlers.insert(QLatin1String(name), [this, method](QObject*) { (m_browser->*method)(); });
    m_handlers.insert(QStringLiteral("ToolButton25Click"),
                      [this](QObject*) { m_photoCommands->ToolButton25Click(); });
    m_handlers.insert(QStringLiteral("N57Click"), [this](QObject*) { m_photoCommands->N57Click(); });
    m_handlers.insert(QStringLiteral("N49Click"), [this](QObject*) { m_photoCommands->N49Click(); });
    m_handlers.insert(QStringLiteral("N22Click"), [this](QObject*) { N22Click(); });
    m_handlers.insert(QStringLiteral("N23Click"), [this](QObject*) { N23Click(); });
    m_handlers.insert(QStringLiteral("N27Click"), [this](QObject*) { N27Click(); });
    m_handlers.insert(QStringLiteral("N59Click"), [this](QObject*) { N59Click(); });
    m_handlers.insert(QStringLiteral("N70Click"), [this](QObject*) { N70Click(); });
    m_handlers.insert(QStringLiteral("tbEditClick"),
                      [this](QObject*) { viewer::tbEditClick(viewerContext()); });
    // QHash::insert replaces a value under an existing name, so if a name appears twice, the
    // handler registered later wins.
    app::addMaintenanceHandlers(*this, m_handlers);
}

void TFrm_Main::dispatch(const char* handler, QObject* sender) {
    // "ItemClick" is checked before the table because it routes by the sender's Tag rather than by
    // name. Unknown names show the not-available notice. Only exceptions derived from
    // std::exception are caught and reported here.
    const QString name = QLatin1String(handler);
    try {
        if (name == u"ItemClick") {
            ItemClick(sender);
            return;
        }
        const auto found = m_handlers.constFind(name);
        if (found == m_handlers.constEnd()) {
            notAvailable();
            return;
        }
        (*found)(sender);
    } catch (const std::exception& e) {
        // A command's database or file error: the program's error report, and the window goes on.
        ui::reportError(this, QString::fromUtf8(e.what()));
    }
}

viewer::ViewerContext TFrm_Main::viewerContext() {
    // A fresh context is built for each use. Its callbacks capture this, so the context must not
    // outlive the window.
    return {&m_library, m_browser, Tree, this,
            [this](QWidget* parent) {
                TFrm_Param settings(m_library, parent);
                settings.exec();
            },
            [this] { return show::slideShowMusic(m_library); }};
}

void TFrm_Main::notAvailable() {
    ui::ShowNotice(QStringLiteral("此功能尚未开放，敬请期待！"), ui::NoticeInfo);
}

void TFrm_Main::ItemClick(QObject* sender) {
    // A sender without a Tag property gives 0, which does nothing; a null sender does the same.
    const int tag = sender ? sender->property("Tag").toInt() : 0;
    switch (tag) {
        case 21: case 313: case 404: case 405: case 0:
            return;  // no command: the click changes nothing beyond the entry's own tick
        case 101: case 102: case 103: case 119:
            m_albumCommands->run(tag);
            return;
        // Tags 105 and 106 need the list's selected row, so they check the display mode first and
        // then continue into the same path as 104.
        case 105: case 106:
            if (refusedInThumbnailMode()) return;
            [[fallthrough]];
        case 104:
            m_photoCommands->run(tag);
            return;
        case 108:
            printerSetup();
            return;
        case 110:
            app::showLibraryProperties(*this);
            return;
        case 111:
            openRecycleBin();
            return;
        case 408: {
            photos::TFrm_Search search(
                m_library,
                [this](const QString& albumId, const QString& photoId) { locatePhoto(albumId, photoId); },
                this);
            search.exec();
            return;
        }
        case 401:
            viewer::ShowSlideShow(viewerContext());
            return;
        case 403:
            show::runScreenSaverMaker(this, &m_library);
            return;
        case 409: {
            TFrm_Param settings(m_library, this);
            settings.exec();
            return;
        }
        case 114:
            close();
            return;
        case 115:
            setPassword();
            return;
        case 116:
            emptyTempFolder();
            return;
        // Tags 501 to 507 are the View switches, matched against toggleView's table.
        case 501: case 502: case 503: case 504: case 505: case 506: case 507:
            toggleView(tag);
            return;
        case 203: case 204: case 205: case 206: case 207:
        case 209: case 210: case 211: case 212: case 213:
            // Print, wallpaper and turns of the preview's picture; printing uses the printer
            // chosen in the printer set-up.
            if (!m_printer) m_printer = new QPrinter(QPrinter::HighResolution);
            viewer::quickCommand(tag, *m_browser->ImageEn1(), *m_printer, this);
            return;
        default:
            // Any other tag is offered to the browser's view commands; when the browser does not
            // take it, the not-available notice is shown.
            if (!m_browser->viewCommand(tag)) notAvailable();
    }
}

// The commands that take the list's selected row: in thumbnail mode that row is hidden and is
// not the framed thumbnail, so they refuse, as the mode's notice says.
bool TFrm_Main::refusedInThumbnailMode() {
    // Only display mode "1" lets the command run. Any other mode, "2" included, shows the notice
    // and refuses.
    if (DisplayMode() == u"1") return false;
    ui::ShowNotice(QStringLiteral("在缩略图模式下不能对照片进行操作！"), ui::NoticeInfo);
    return true;
}

bool TFrm_Main::requireWritable() {
    // A library opened read-only refuses changes with a warning; callers return when this gives
    // false.
    if (!m_library.readOnly()) return true;
    ui::dialogs::warn(this, QStringLiteral("当前照片库是以只读方式打开的，不能进行修改！"));
    return false;
}

void TFrm_Main::setPassword() {
    if (!requireWritable()) return;
    store::runSetPasswordCommand(this, m_library.AdoConn());
}

// Moves everything in the temporary folder to the desktop's trash after asking.
void TFrm_Main::emptyTempFolder() {
    const QString folder = ui::GetAppTempDir();
    if (!ui::dialogs::askYesNo(this, QStringLiteral("确实要把临时文件夹“") + folder +
                                         QStringLiteral("”中的所有文件移到回收站吗？")))
        return;
    // Background work is finished first so that no thumbnail writer still holds a file. Every
    // entry is tried even after a failure, because moveToTrash is evaluated before "&& ok"; one
    // failed move turns the notice into the error one.
    m_browser->finishBackgroundWork();
    bool ok = true;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) ok = ui::shell::moveToTrash(folder + entry) && ok;
    ui::ShowNotice(ok ? QStringLiteral("清空临时文件成功！") : QStringLiteral("删除临时文件时出现错误！"),
                   ui::NoticeInfo);
}

// ---- view switches ------------------------------------------------------------------------

void TFrm_Main::toggleView(int tag) {
    struct Switch {
        int tag;
        const char* key;
        QWidget* region;
    };
    const Switch switches[] = {
        {501, "显示导航树", PanelTree}, {502, "显示工具栏", CoolBar1},
        {503, "显示状态栏", StatusBar1}, {504, "显示收藏夹", Panel2},
        {505, "显示照片列表", Panel4},   {506, "显示照片预览", Panel5},
        {507, "显示照片属性", Panel7},
    };
    // shown is the new state: a hidden region becomes visible and a visible one hidden. The state
    // is saved as "True" or "False" under the switch's key, which restoreView reads back. A tag
    // that is not in the table changes nothing.
    for (const Switch& s : switches) {
        if (s.tag != tag) continue;
        const bool shown = s.region->isHidden();
        s.region->setVisible(shown);
        // Toggling the list while the preview is hidden marks the list to fill. Showing the
        // preview while the list fills puts the list back to 228 pixels, and hiding the preview
        // marks the list to fill.
        if (tag == 505 && Panel5->isHidden()) setPanel4Fill(true);
        if (tag == 506) {
            if (shown && m_panel4Fills) setPanel4Fill(false);
            else if (!shown) setPanel4Fill(true);
        }
        app::WriteAppSetting(QString::fromUtf8(s.key),
                             shown ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
}

void TFrm_Main::restoreView() {
    // setChecked does not emit triggered, so ticking an entry here runs no handler and rewrites no
    // setting.
    auto shows = [](const char* key) { return app::settingShows(app::ReadAppSetting(QString::fromUtf8(key))); };
    auto tick = [this](const char* name, bool on) {
        if (auto* a = findChild<QAction*>(QLatin1String(name))) a->setChecked(on);
    };
    const bool tree = shows("显示导航树");
    tick("N16", tree);
    PanelTree->setVisible(tree);
    const bool toolBar = shows("显示工具栏");
    tick("N20", toolBar);
    CoolBar1->setVisible(toolBar);
    const bool statusBar = shows("显示状态栏");
    tick("N21", statusBar);
    StatusBar1->setVisible(statusBar);
    // The list is handled before the preview so that the fill flag ends up right. Panel5 starts
    // visible from createRegions and is only ever hidden here, never shown.
    if (shows("显示照片列表")) {
        Panel4->setVisible(true);
        tick("N17", true);
        if (Panel5->isHidden()) setPanel4Fill(true);
    } else {
        tick("N17", false);
        Panel4->setVisible(false);
    }
    if (shows("显示照片预览")) {
        tick("N18", true);
        if (!Panel5->isHidden() && m_panel4Fills) setPanel4Fill(false);
    } else {
        Panel5->setVisible(false);
        setPanel4Fill(true);
        tick("N18", false);
    }
    const bool info = shows("显示照片属性");
    tick("N33", info);
    Panel7->setVisible(info);
}

// ---- tree ---------------------------------------------------------------------------------

bool TFrm_Main::RebuildAlbumTree(const QString& rootValue) {
    // The after-add hook is set again before every build, so each node gets the album icon. An
    // exception of any type from BuildTree turns into false, and the callers show a notice.
    // rootValue "0" is the parent_id that top albums carry.
    m_treeMaker->setAfterAddNode(
        [this](QObject* sender, QTreeWidgetItem* node) { TreeMakerAfterAddNode(sender, node); });
    try {
        m_treeMaker->BuildTree(rootValue);
        return true;
    } catch (...) {
        return false;
    }
}

void TFrm_Main::TreeMakerAfterAddNode(QObject*, QTreeWidgetItem* node) {
    node->setIcon(0, app::commandIcon(QStringLiteral("albumnode")));
}

void TFrm_Main::TreeChange(QTreeWidget*, QTreeWidgetItem* node) {
    // Runs inside the tree's signal: an error must be shown here, not escape into Qt.
    try {
        m_browser->TreeChange(node);
    } catch (const std::exception& e) {
        ui::reportError(this, QString::fromUtf8(e.what()));
    }
}

// ---- activation and closing ---------------------------------------------------------------

void TFrm_Main::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // FormActivate runs on every activation, including those caused by dialogs closing, so it
    // guards against repeats itself.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// The daily tips, once per run, unless switched off or the photos are shown as thumbnails.
void TFrm_Main::FormActivate() {
    // m_tipsShown becomes "2" once the tips have been shown, which keeps them to once per run. A
    // start that failed (m_terminated) shows no tips.
    if (m_terminated || m_tipsReadFailed || DisplayMode() == u"2" || m_tipsShown == u"2") return;
    QString value;
    try {
        value = m_library.ReadParameter(QStringLiteral("每日一帖"));
    } catch (...) {
        // Reported by the application; the report's box re-activates the window, so the
        // failing read is not tried again in this run.
        m_tipsReadFailed = true;
        throw;
    }
    // A stored "False" switches the tips off; any other value shows them.
    if (value == u"False") return;
    m_tipsShown = QStringLiteral("2");
    showTips();
}

void TFrm_Main::showTips() {
    const QString key = QStringLiteral("每日一帖");
    // The tips window reads and writes the same parameter through these callbacks, so its on/off
    // choice is the value FormActivate reads on later activations.
    TFrm_Tips tips([this, key] { return m_library.ReadParameter(key); },
                   [this, key](const QString& value) { m_library.WriteParameter(key, value); }, this);
    tips.exec();
}

void TFrm_Main::N70Click() { showTips(); }

void TFrm_Main::N27Click() {
    TFrm_About about(this);
    about.exec();
}

// The shipped help page in the program's own help window, one window however often asked.
void TFrm_Main::N22Click() {
    const QString help = ui::paths::programDir() + QStringLiteral("help.html");
    if (!QFileInfo(help).isFile()) {
        ui::ShowNotice(QStringLiteral("无法打开帮助文件“") + help + QStringLiteral("”！"), ui::NoticeWarning);
        return;
    }
    // findChild finds a help window that is still open. WA_DeleteOnClose destroys it when it
    // closes, so the next call creates a new one.
    auto* window = findChild<HelpWindow*>();
    if (!window) {
        window = new HelpWindow(help, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TFrm_Main::N23Click() { ui::shell::openUrl(QUrl(ui::shell::makerSupportSite())); }

void TFrm_Main::N59Click() {
    if (refusedInThumbnailMode()) return;
    // When collect gives nothing, no dialog opens.
    if (auto input = TFrm_PicProp::collect(*m_browser, Tree)) {
        TFrm_PicProp dialog(*input, this);
        dialog.exec();
    }
}

// The bin shows the photos of deleted albums and photos; restored ones appear in the list at once
// when "自动刷新" is ticked.
void TFrm_Main::openRecycleBin() {
    {
        photos::TFrm_RecycleBin bin(m_library, this);
        bin.exec();
    }
    const QAction* autoRefresh = findChild<QAction*>(QStringLiteral("N101"));
    QTreeWidgetItem* album = albums::selectedNode(Tree);
    if (autoRefresh && autoRefresh->isChecked() && album) TreeChange(Tree, album);
}

// Takes the window to a photo found by the search: its album in the tree, then its row.
void TFrm_Main::locatePhoto(const QString& albumId, const QString& photoId) {
    QTreeWidgetItem* album = nullptr;
    // Ids are compared as strings, and the first node with the album's id wins. The album is
    // reloaded only when it was not already selected, and ListView1Click runs only when the row
    // changes, so searching again for the photo already shown does nothing.
    for (QTreeWidgetItemIterator it(Tree); *it && !album; ++it) {
        QString id;
        m_treeMaker->GetNodeId(*it, id);
        if (id == albumId) album = *it;
    }
    if (!album) return;
    if (albums::selectedNode(Tree) != album) {
        albums::selectTreeNode(Tree, album);
        TreeChange(Tree, album);
    }
    for (int row = 0; row < m_browser->rowCount(); ++row) {
        if (m_browser->rowId(row) != photoId) continue;
        if (m_browser->selectedRow() != row) {
            m_browser->selectRow(row);
            m_browser->ListView1Click();
        }
        return;
    }
}

void TFrm_Main::printerSetup() {
    // The printer is shared with the quick print commands, so the page set-up chosen here applies
    // to later prints.
    if (!m_printer) m_printer = new QPrinter(QPrinter::HighResolution);
    QPageSetupDialog dialog(m_printer, this);
    dialog.exec();
}

bool TFrm_Main::FormCloseQuery() {
    return ui::dialogs::askYesNo(this, QStringLiteral("您是否要退出晴窗影册Fotarix？"));
}

void TFrm_Main::FormClose() {
    m_browser->finishBackgroundWork();  // thumbnail writers may still hold temporary files
    ui::DeleteTempFiles();
}

void TFrm_Main::closeEvent(QCloseEvent* event) {
    // restartProgram leaves the event loop directly and never comes here. A normal close asks
    // first; only on yes does it finish background work and delete the temporary files.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

