/*
 * Runs the application on the Qt event loop. Start hands the nested Services object to
 * ApplicationStartup::Run, and its steps create the engine manager, the view model and the main
 * window, which is kept in window_. From then on the runtime works as an event filter: the first
 * painted document frame releases work held back during start-up, a close that goes through leads
 * to OnMainWindowClosed and the exit handler, and newly shown windows get the application id.
 * Termination signals join the same close path through a socket pair.
 */
#include "app/startup/ApplicationRuntime.h"

#include <csignal>
#include <filesystem>

#include <sys/socket.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "app/brush/BrushNameDialog.h"
#include "app/brush/PerformanceCalibrationDialog.h"
#include "app/canvas/CanvasView.h"
#include "app/color/ColorDialogCommands.h"
#include "app/dock/DockHost.h"
#include "app/documents/QtClipboardHost.h"
#include "app/documents/QtExternalEditorHost.h"
#include "app/documents/QtFileCommandHost.h"
#include "app/documents/StarterSamplePainter.h"
#include "app/main/MainWindow.h"
#include "app/print/QtPrintHost.h"
#include "app/startup/QtApplicationDialogs.h"
#include "app/theme/ThemeStyler.h"
#include "core/NumberText.h"
#include "core/Unicode.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/documents/RecentFilesService.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/filters/FilterDialogCommands.h"
#include "shell/main/EditorFeatures.h"
#include "shell/main/MainViewModel.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/platform/AppPaths.h"
#include "shell/platform/FullscreenDiagnostics.h"
#include "shell/platform/SystemEnvironment.h"
#include "shell/platform/Trace.h"
#include "shell/plugins/PluginManager.h"
#include "shell/plugins/PluginStartup.h"
#include "shell/print/PrintViewModel.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/svg/SvgEditModeCommands.h"
#include "shell/theme/ThemePreset.h"
#include "shell/tools/RecentToolsService.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// The signal handler writes to [1] and the notifier listens on [0]. The pair sits at file scope
// because a signal handler is given no context pointer.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls are allowed: write is one, while Qt
// calls, logging and allocation are not. The value of the byte does not matter, as its arrival
// alone wakes the notifier on the event loop.
void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// The states are flags that can be set together, so the order of the tests decides: a maximized
// window that has been minimized reports Minimized. A null window gives empty text.
std::string WindowStateText(const QWidget* window) {
    if (!window) return {};
    const Qt::WindowStates state = window->windowState();
    if (state & Qt::WindowFullScreen) return "FullScreen";
    if (state & Qt::WindowMinimized) return "Minimized";
    if (state & Qt::WindowMaximized) return "Maximized";
    return "Normal";
}

// Tests ASCII ranges directly, so the locale has no say: "org.app_1" passes and "my app" fails at
// the space. An empty id would pass, so the caller tests for a blank one first.
bool IsPlainIdentifier(std::string_view id) {
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// The tests go from session to window to id to platform, and the first that fails is logged and
// leaves the desktop file name as it was.
void TrySetWaylandAppId(const QObject* window, std::string_view appId) {
    const IEnvironment& environment = SystemEnvironment::Instance();
    const auto session = environment.GetVariable("XDG_SESSION_TYPE");
    const auto display = environment.GetVariable("WAYLAND_DISPLAY");
    // Either variable is enough: a session type of "Wayland" in any letter case, or a
    // WAYLAND_DISPLAY that is not blank.
    const bool waylandSession =
        (session && EqualsIgnoreCase(Trim(*session), "wayland")) || (display && !IsNullOrWhiteSpace(*display));
    if (!waylandSession) {
        FullscreenDiagnostics::Write("[wayland] app_id skipped: session=" + session.value_or("unknown"));
        return;
    }
    if (!window) return FullscreenDiagnostics::Write("[wayland] app_id skipped: main window is null", true);
    if (IsNullOrWhiteSpace(appId))
        return FullscreenDiagnostics::Write("[wayland] app_id skipped: identifier is empty", true);
    if (!IsPlainIdentifier(appId))
        return FullscreenDiagnostics::Write("[wayland] app_id skipped: invalid identifier '" + std::string(appId) + "'",
                                            true);
    const std::string platform = QGuiApplication::platformName().toStdString();
    // A Wayland session can still run Qt through another platform plugin, such as xcb over
    // XWayland, where this step does not apply.
    if (platform != "wayland") {
        FullscreenDiagnostics::Write("[wayland] app_id failed at platform implementation: " + platform, true);
        return;
    }
    // Qt's Wayland plugin sends the desktop file name as every toplevel's
    // xdg app_id before the surface is first mapped.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(appId.data(), static_cast<qsizetype>(appId.size())));
    Trace::Write("[wayland] app_id set to '" + std::string(appId) + "'");
    FullscreenDiagnostics::Write("[wayland] app_id set to '" + std::string(appId) + "' before window mapping");
}

// Without a window the line is still produced, with renderer=null and 0 for both numbers. The dpi
// field carries the screen's device pixel ratio, such as 2, rather than dots per inch.
std::string RendererDescription(const QWidget* window) {
    const IEnvironment& environment = SystemEnvironment::Instance();
    const QScreen* screen = window ? window->screen() : nullptr;
    return "[renderer] session=" + environment.GetVariable("XDG_SESSION_TYPE").value_or("unknown") +
           " wayland_display=" + environment.GetVariable("WAYLAND_DISPLAY").value_or("none") +
           " renderer=" + (window ? "qpa-" + QGuiApplication::platformName().toStdString() + "-raster" : "null") +
           " render_scaling=" + FormatFixed(window ? window->devicePixelRatioF() : 0, 3) +
           " dpi=" + FormatFixed(screen ? screen->devicePixelRatio() : 0, 3);
}

// The start-up steps over Qt.
class ApplicationRuntime::Services final : public IStartupServices {
public:
    // Only the reference may be stored here: the runtime's state_ and window_ are declared after
    // services_ and are not built yet.
    explicit Services(ApplicationRuntime& runtime) : runtime_(runtime) {}

    void Log(std::string_view message, bool includeStackTrace) override {
        FullscreenDiagnostics::Write(message, includeStackTrace);
    }
    std::unique_ptr<EngineManager> CreateDocumentManager() override {
        return std::make_unique<EngineManager>(runtime_.dispatcher_);
    }
    std::unique_ptr<MainViewModel> CreateMainViewModel(EngineManager& engines) override {
        // Read before the view model reports what it found wrong with the
        // settings files, so a damaged list is reported with them.
        auto recentFiles = std::make_shared<RecentFilesService>();
        auto viewModel = std::make_unique<MainViewModel>(engines, runtime_.dispatcher_);
        viewModel->InstallFeature(
            CommandFeature::SvgEditing,
            std::make_shared<SvgEditModeCommands>(viewModel->Features().SvgEditFeature(), viewModel->Context()));
        FilterDialogCommands::Install(viewModel->Context());
        // Held until eventFilter sees the first document frame and calls ReleaseAfterFirstFrame.
        viewModel->Features().HistogramFeature().HoldUntilFirstFrame();
        // Recent tools live beside the other settings; without a private
        // configuration folder the list lasts for the session only.
        if (auto file = AppPaths::Process().GetConfigFile("recent-tools.json")) {
            viewModel->Features().ToolsFeature().Recent().AttachRecentTools(
                std::make_shared<RecentToolsService>(*file));
        }
        // A session that keeps nothing lists the welcome picture, painted here.
        StarterSample::SetPainter(&PaintStarterSample);
        viewModel->Features().RecentFilesFeature().Attach(std::move(recentFiles));
        return viewModel;
    }
    bool IsExistingFile(const std::string& path) override {
        // The error_code overload makes a missing or unreadable path count as false instead of
        // throwing. A folder is false too.
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    }
    void CreateMainWindow(MainViewModel& viewModel) override {
        // The theme the preferences chose is applied before there are widgets
        // to restyle (restyling the built window costs half the start-up).
        runtime_.styler_->Flush();
        runtime_.window_ = new MainWindow(viewModel);
        viewModel.InstallFeature(
            CommandFeature::ColorDialogs,
            std::make_shared<ColorDialogCommands>(viewModel.Features().ColorsFeature(), viewModel,
                                                  ColorDialogCommands::ActiveWindowOr(*runtime_.window_)));
        // The window must outlive its close: OnMainWindowClosed still reads its state, and the
        // runtime's destructor deletes it.
        runtime_.window_->setAttribute(Qt::WA_DeleteOnClose, false);
        runtime_.window_->installEventFilter(&runtime_);
        // The window owns it.
        new QtFileCommandHost(viewModel.Features().FilesFeature(), viewModel,
                              viewModel.Features().DockFeature().Workspaces().WorkspacePresetNamePrompt,
                              runtime_.window_, *runtime_.window_);
        new QtExternalEditorHost(viewModel.Features().PlacedGraphicsFeature(), *runtime_.window_, runtime_.window_);
        new QtBrushDialogHost(viewModel.Features().Brushes(), viewModel, *runtime_.window_, runtime_.window_);
        new QtApplicationDialogs(viewModel.Context(), viewModel, *runtime_.window_, runtime_.window_);
        new QtPrintHost(viewModel.Features().PrintFeature(), *runtime_.window_, runtime_.window_);
        // The desktop's clipboard holds no state of its own here: one serves every window.
        static QtClipboardHost clipboard;
        viewModel.Features().ClipboardFeature().SetClipboardHost(&clipboard);
    }
    void SetMainWindowAppId(std::string_view appId) override { TrySetWaylandAppId(runtime_.window_, appId); }
    void WatchOpenedWindows(std::string_view appId) override {
        appId_ = std::string(appId);
        // A filter on the application object sees the events of every widget, so canvases and
        // dialogs reach eventFilter too. The main window's events then pass through it twice, once
        // from here and once from the window's own filter; firstFrameLogged_ and exiting_ make the
        // second pass harmless.
        qApp->installEventFilter(&runtime_);
    }
    void LogRendererDiagnostics() override { Trace::Write(RendererDescription(runtime_.window_)); }
    void LoadPlugins() override {
        const std::filesystem::path program =
            std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "plugins";
        const std::optional<std::filesystem::path> config = AppPaths::Process().GetConfigDirectory();
        // The per-user plugin folder is passed on only when there is a configuration folder;
        // otherwise the program's own folder is the only one named.
        PluginStartup::Load(program, config ? std::optional(*config / "plugins") : std::nullopt, config,
                            runtime_.dispatcher_, [](const std::string& line) { FullscreenDiagnostics::Write(line); });
    }

    const std::string& AppId() const { return appId_; }

private:
    ApplicationRuntime& runtime_;
    std::string appId_;
};

ApplicationRuntime::ApplicationRuntime(ExitHandler exit)
    : exit_(exit ? std::move(exit) : ExitHandler([](int code) { PlatformExit::FastExit(code); })),
      services_(std::make_unique<Services>(*this)) {
    // A theme key counts as valid when a preset exists for it. Installed in the constructor, so
    // the test is in place before Start creates the view model.
    AppPreferencesStorage::SetThemeKeyValidator(
        [](std::string_view key) { return ThemePresets::FromKey(key) != nullptr; });
    styler_ = std::make_unique<ThemeStyler>(resources_);
    // state_.ViewModel stays empty until ApplicationStartup::Run has returned, so a failure during
    // start-up reaches the log but no status line.
    dispatcher_.SetFailureHandler([this](std::string_view message) {
        if (state_.ViewModel) state_.ViewModel->SetStatusMessage(std::string(message));
        FullscreenDiagnostics::Write("[ui] failure: " + std::string(message), true);
    });
}

ApplicationRuntime::~ApplicationRuntime() {
    // qApp is null once the application object is gone. The filter goes first, so no application
    // event enters a runtime that is being taken apart.
    if (qApp) qApp->removeEventFilter(this);
    // No reload may be posted to the dispatcher once it is gone.
    PluginManager::DisableHotReload();
    PluginManager::SetReloadDispatcher(nullptr);
    // Deleted in the body because members are destroyed only after it: the window goes while
    // state_ still holds the view model it was built on. If the window is already gone, the
    // QPointer gives null and the delete does nothing.
    delete window_.data();
}

// May be called only after Start has filled state_, as the pointer is dereferenced without a test.
IBindingSource& ApplicationRuntime::Names() { return *state_.ViewModel; }

void ApplicationRuntime::Start(const std::vector<std::string>& arguments) {
    // The Services steps run inside this call, before state_ is assigned, so they must use the
    // view model passed to them; window_ is already set when the call returns.
    state_ = ApplicationStartup::Run(*services_, arguments);
    // While the documents named on the command line are decoded, the panels
    // nobody sees yet wait for the first of them, as they would follow it
    // all again when it arrives.
    if (DockHost* dock = window_ && !state_.Opening.IsCompleted() ? window_->findChild<DockHost*>() : nullptr)
        dock->holdDeferredPanels(true);
    if (window_) window_->show();
}

void ApplicationRuntime::RequestClose() {
    // Sends the ordinary close event, so a close guard can still refuse. The exit follows only
    // when eventFilter later finds the window hidden.
    if (window_) window_->close();
}

// Only watches: the base call at the end returns false, so the event goes on to its target in each
// case. The work it triggers for a paint or a close is posted with a zero timer, to run after that
// event has been handled.
bool ApplicationRuntime::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !firstFrameLogged_ && IsFirstDocumentFrame(watched)) {
        // The first frame that shows a document; start-up timing is read from here.
        firstFrameLogged_ = true;
        FullscreenDiagnostics::Write("[startup] first frame painted");
        // Once the frame is on the screen.
        QTimer::singleShot(0, this, [this] {
            if (state_.ViewModel) state_.ViewModel->Features().HistogramFeature().ReleaseAfterFirstFrame();
            // Ends the hold that Start may have set. The window is tested again because it can be
            // gone by the time the timer fires.
            if (DockHost* dock = window_ ? window_->findChild<DockHost*>() : nullptr) dock->holdDeferredPanels(false);
        });
    } else if (event->type() == QEvent::Close && watched == window_.data()) {
        // Decided after the window has handled the event (a close guard
        // may refuse it).
        QTimer::singleShot(0, this, [this] {
            // A refused close leaves the window visible and nothing more happens; an accepted one
            // has hidden it by now.
            if (window_ && !window_->isVisible()) OnMainWindowClosed();
        });
    } else if (event->type() == QEvent::Show && !services_->AppId().empty()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Child widgets get Show events as well, so only top-level ones count. The property marks
        // a window already handled, and hiding and showing it again does not repeat the step.
        if (widget && widget->isWindow() && !widget->property("zamoAppIdSet").toBool()) {
            widget->setProperty("zamoAppIdSet", true);
            TrySetWaylandAppId(widget, services_->AppId());
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ApplicationRuntime::IsFirstDocumentFrame(const QObject* painted) const {
    // The window paints before a document named on the command line has
    // been decoded; that document's canvas then paints on its own.
    if (painted != window_.data() && !qobject_cast<const CanvasView*>(painted)) return false;
    // With no open document no paint counts, so an empty window leaves the held work waiting until
    // a document is open.
    return state_.ViewModel && !state_.ViewModel->Tabs().OpenDocuments().empty();
}

void ApplicationRuntime::OnMainWindowClosed() {
    // A second queued close check ends here, so the view model is detached and the exit handler
    // called once.
    if (exiting_) return;
    exiting_ = true;
    const int exitCode = 0;
    FullscreenDiagnostics::Write("Desktop lifetime Exit raised. exitCode=" + std::to_string(exitCode) +
                                     "; mainWindowState=" + WindowStateText(window_),
                                 true);
    // Has to come before exit_, whose default ends the process at once.
    if (state_.ViewModel) state_.ViewModel->Detach();
    exit_(exitCode);
}

void ApplicationRuntime::InstallTerminationSignals() {
    // A second call returns here because the notifier exists. If the pair cannot be made, the
    // signals keep their current handling. SOCK_CLOEXEC keeps both ends out of programs this
    // process starts.
    if (signalNotifier_ || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // Takes the byte out of the socket; left there, it would make the notifier fire again on
        // the next turn of the loop.
        [[maybe_unused]] auto read = ::read(signalPipe[0], &byte, 1);
        RequestClose();
    });
    struct sigaction action {};
    // Installed last, when the pair and its listener exist, so the handler has somewhere to write
    // from the first signal on.
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted reads and writes resume instead of failing with EINTR in code that does not
    // expect it.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace zamo
