#pragma once

#include <QMainWindow>
#include <QPointer>

class QMimeData;

#include "app/main/CanvasKeyFocus.h"
#include "app/mvvm/EditorHosts.h"
#include "shell/menus/CommandSearch.h"
#include "shell/startup/WindowLifecycle.h"

namespace zamo {

class CommandSearchPopup;
class SplashScreenOverlay;
class MainViewModel;
struct KeyChord;
class ViewModelKeyTarget;
class WorkspaceChrome;

// The editor's main window: frameless, it draws its own frame of resize
// grips and its own title bar around the workspace. It turns the keys no
// control consumed into editor commands, guards closing while work is
// unsaved, opens files dropped on it and shows editor dialogs in windows.
class MainWindow : public QMainWindow, public IEditorWindowHost, public IEditorDialogHost {
    Q_OBJECT
public:
    explicit MainWindow(MainViewModel& viewModel, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainViewModel& ViewModel() const { return viewModel_; }
    WorkspaceChrome* Chrome() const { return chrome_; }
    ViewModelKeyTarget& KeyTarget() const { return *keyTarget_; }
    const CloseGuard& Guard() const { return guard_; }

    // Focuses the command search box and selects its text (Ctrl+K).
    void FocusCommandSearchBox();
    // Reads the live menu tree (headers in the current language) into the
    // palette's index; counted for tests.
    void RebuildCommandSearchIndex();
    int CommandSearchIndexBuildCount() const { return commandSearchIndexBuildCount_; }
    // Whether the first showing builds the index after the first frame is
    // painted rather than before it (the editor's own start-up does).
    static void SetDeferSearchIndex(bool defer);
    CommandPalette& Palette() { return palette_; }
    CommandSearchPopup* SearchPopup() const { return searchPopup_; }
    // Where the canvas's keys go, and where the focus comes home to.
    CanvasKeyFocus& KeyFocus() { return keyFocus_; }

    // IEditorWindowHost
    Qt::WindowStates HostWindowState() const override { return windowState(); }
    void SetHostWindowState(Qt::WindowStates state) override;
    QSize HostClientSize() const override { return size(); }
    QList<QScreen*> HostScreens() const override;
    QPoint HostPosition() const override { return pos(); }
    void SetHostPosition(QPoint position) override;
    double RenderScaling() const override { return devicePixelRatioF(); }
    QWindow* PlatformWindow() const override { return windowHandle(); }
    void BeginResizeDrag(Qt::Edges edges) override;
    void BeginMoveDrag() override;
    void CloseHost() override { close(); }

    // IEditorDialogHost: always a separate window owned by this one.
    void ShowDialogAsync(EditorDialog* dialog) override;

    // The least time the splash stays up (tests shorten it).
    static inline int SplashMinimumDisplayMilliseconds = 5000;
    // The stroke-performance calibration the splash waits for; installed by
    // its owner. Calibrate reports the measured baseline (in ms) when done.
    struct SplashCalibration {
        std::function<bool()> IsCalibrated;
        std::function<void(std::function<void(double)>)> Calibrate;
    };
    SplashCalibration Calibration;
    SplashScreenOverlay* Splash() const { return splash_; }

    // The list of local paths a drop carries, in order, without blanks.
    static QStringList DroppedPaths(const QMimeData* data);

signals:
    // Raised before the closing guard decides; a handler may ignore the event.
    void Closing(QCloseEvent* event);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The user's own binding of the key ran, or swallowed a gesture the user
    // moved elsewhere.
    bool RunCustomShortcut(const KeyChord& chord);
    bool HandleWindowKeyBinding(QKeyEvent* event);
    bool HandleSearchBoxKey(QKeyEvent* event);
    void OpenSearch();
    // A command ran from the search (or Enter found none): the search
    // closes and the focus goes back to where it was before the search
    // took it, else to the canvas.
    void LeaveSearch();
    // Whether the entry's command could execute and ran.
    // Whether the entry's command can run now; RunSearchEntry runs it only then.
    bool CanRunSearchEntry(const CommandSearchEntry& entry);
    bool RunSearchEntry(const CommandSearchEntry& entry);
    void PlaceSearchPopup();
    void OfferDrop(QDragMoveEvent* event);
    void StartClosePrompt();
    void RestorePlacement();
    void SavePlacement();
    void ApplyDefaultPlacement();
    void OnMainWindowLoaded();
    void FinishSplash();

    MainViewModel& viewModel_;
    WorkspaceChrome* chrome_ = nullptr;
    std::unique_ptr<ViewModelKeyTarget> keyTarget_;
    CloseGuard guard_;
    CommandPalette& palette_;
    ScopedSubscription shortcutsChanged_;
    ScopedSubscription languageChanged_;
    CommandSearchPopup* searchPopup_ = nullptr;
    // The widget that had the focus before the search box took it.
    QPointer<QWidget> searchOpener_;
    CanvasKeyFocus keyFocus_;
    SubscriptionToken paletteChanged_ = 0;
    int commandSearchIndexBuildCount_ = 0;
    SplashScreenOverlay* splash_ = nullptr;
    bool loaded_ = false;
    bool indexAfterFirstFrame_ = false;
    bool splashRunning_ = false;
    bool calibrationPending_ = false;
    bool waitingForCalibration_ = false;
    double calibratedBaseline_ = 0;
};

}  // namespace zamo
