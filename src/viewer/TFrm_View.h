#pragma once

#include <functional>
#include <memory>
#include <random>

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/image/CameraData.h"
#include "platform/image/PixelFormat.h"
#include "ui/TFrmBase.h"
#include "viewer/ViewerContext.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace image {
class ImageView;
}

namespace viewer {

class DecodeAhead;
struct MenuEntry;
class SlideShow;
class TransitionOverlay;

// The viewer window: one photo of the main window's photo list shown large. It steps through
// the list (moving the list's selection), zooms, goes full screen, edits the shown image with
// quick edits and one undo step, and writes the edited image back into the photo's row only
// when asked to save. Every command runs through run(), which reports an error escaping a
// command in the program's error box and goes on.
class TFrm_View final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrm_View(const ViewerContext& context, QWidget* parent = nullptr);
    ~TFrm_View() override;

    QString AlbumName;
    QString ViewMode;        // "1" for a slide show
    QStringList MusicFiles;
    int MusicIndex = 0;

    // Shows the selected row's photo as the opening does: from its temporary file, extracted
    // from the library first when it has none; an empty area when the row is gone. Reads the
    // setting "自动适应窗口" for the zoom of this and every later photo.
    void openSelectedPhoto();
    void UpdateCaptionAndStatus();
    // Shows the selected row's photo with a transition (effect 25, or a random one when
    // "随机使用切换效果" is "True"); the picture stays as it was when the row is gone.
    void LoadCurrentPhoto();
    // Writes the shown image into the photo's temporary file and its row; false (after telling
    // the user why) when it could not.
    bool SavePhotoToLibrary(const QString& message);
    void MarkModified();
    // Ticks "幻灯放映", starts the show and runs the viewer modally.
    void StartSlideShow();
    // The window during a show (no menu, tool bar or status bar, black, full screen) or
    // without one; with openingZoom the photo is fitted to the width when wider than the area,
    // otherwise always to the width.
    void setShowLook(bool fullScreen, bool openingZoom);

    // Runs a command by its action or handler name ("ActNext", "N68Click").
    void run(const QString& command);

    image::ImageView* ImageEn1() const { return m_view; }
    QLabel* statusPanel(int index) const;
    QAction* action(const QString& name) const { return m_actions.value(name); }
    // The effect of the last transition started (0 before any).
    int lastTransitionEffect() const { return m_lastEffect; }
    bool transitionRunning() const;
    // Whether an undo step is held.
    bool canUndo() const { return !m_undo.isNull(); }
    DecodeAhead& decodeAhead() const { return *m_ahead; }
    SlideShow& slideShow() const { return *m_show; }
    const ViewerContext& context() const { return m_context; }
    // The printer of the print commands, made on first use.
    QPrinter& printer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ZoomRule { Actual, FitWidthWhenWider, FitShrink };

    void createActions();
    void fillMenu(QMenu* menu, int from, int to, bool popup);
    QAction* addEntry(QMenu* into, const MenuEntry& entry);
    void createToolBar();
    void createStatusBar();
    void registerHandlers();

    int currentRow() const;
    bool showFile(const QString& path, ZoomRule rule);
    QSize decodeLimit(const QString& path, ZoomRule rule) const;
    void decodeNeighbours();
    void setAheadBudget();
    QImage shownFrame();
    void applyZoom(ZoomRule rule);
    QImage fullImage(QString* error);
    void showZoom();
    void zoomBy(double delta);
    void selectAndLoad(int row);
    void setFullScreen(bool on);
    void ActESC();

    void quickEdit(const std::function<QImage(const QImage&)>& op, bool recordsUndo);
    void undo();
    void redo();
    void saveAs();
    void printSetup();
    void printShown();
    void resizePhoto();
    void properties();
    void help();
    void notAvailable();

    ViewerContext m_context;
    QHash<QString, QAction*> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QWidget* CoolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolBar* m_toolRow2 = nullptr;
    image::ImageView* m_view = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<QLabel*> m_panels;
    QToolButton* tbSave = nullptr;
    QToolButton* ToolButton15 = nullptr;
    QAction* m_popupEsc = nullptr;
    QPrinter* m_printer = nullptr;
    TransitionOverlay* m_overlay = nullptr;
    SlideShow* m_show = nullptr;
    std::unique_ptr<DecodeAhead> m_ahead;
    QTimer* m_aheadTimer = nullptr;

    ZoomRule m_rule = ZoomRule::FitWidthWhenWider;
    QString m_shownPath;
    qint64 m_shownId = -1;
    image::CameraData m_camera;
    // One undo step and its redo, each with the pixel format it was shown with.
    QImage m_undo;
    image::PixelFormat m_undoFormat;
    QImage m_redo;
    image::PixelFormat m_redoFormat;
    // The last frame of the photo area drawn for a transition, and what it showed.
    struct FrameState {
        int image = 0;
        double zoom = 0;
        int scrollX = 0;
        int scrollY = 0;
        QSize size;
        QRgb background = 0;
        bool operator==(const FrameState&) const = default;
    };
    int m_imageSerial = 0;   // changes with every picture set into the view
    QImage m_frame;
    FrameState m_frameState;
    std::mt19937 m_rng{std::random_device{}()};
    int m_lastEffect = 0;
};

}  // namespace viewer
