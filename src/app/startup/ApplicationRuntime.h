#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "app/main/MainWindow.h"
#include "app/mvvm/QtUiDispatcher.h"
#include "app/theme/ThemeStyler.h"
#include "shell/startup/ApplicationStartup.h"

class QSocketNotifier;

namespace zamo {

class IBindingSource;

// The running application on the Qt event loop: the start-up sequence with
// the Qt services behind it, the main window, and the end of the process.
// Closing the main window ends the process (through `exit`, by default the
// immediate PlatformExit::FastExit) after logging the exit; SIGTERM and
// SIGINT close the main window the same way.
class ApplicationRuntime final : public QObject {
    Q_OBJECT
public:
    using ExitHandler = std::function<void(int exitCode)>;

    explicit ApplicationRuntime(ExitHandler exit = {});
    ~ApplicationRuntime() override;

    // Builds everything for the command-line arguments (without the program
    // name) and shows the main window.
    void Start(const std::vector<std::string>& arguments);

    MainViewModel& ViewModel() { return *state_.ViewModel; }
    // The main view model's names, for what drives the window by them.
    IBindingSource& Names();
    EngineManager& Engines() { return *state_.Engines; }
    MainWindow* Window() const { return window_; }
    // The opening of the documents named on the command line.
    const Task<>& Opening() const { return state_.Opening; }
    QtUiDispatcher& Dispatcher() { return dispatcher_; }

    // Closes the main window, which ends the application.
    void RequestClose();
    // Lets SIGTERM and SIGINT close the main window instead of killing the
    // process mid-write.
    void InstallTerminationSignals();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Services;

    void OnMainWindowClosed();
    bool IsFirstDocumentFrame(const QObject* painted) const;

    ExitHandler exit_;
    // The look of the interface: installed before the view model restores
    // the stored theme into it.
    ApplicationResources resources_;
    std::unique_ptr<ThemeStyler> styler_;
    QtUiDispatcher dispatcher_;
    std::unique_ptr<Services> services_;
    StartupResult state_;
    QPointer<MainWindow> window_;
    bool exiting_ = false;
    bool firstFrameLogged_ = false;
    QSocketNotifier* signalNotifier_ = nullptr;
};

// The application id step for one window: skipped (and logged) outside a
// Wayland session, refused for an id that is not a plain identifier; under
// Wayland the id reaches every toplevel through the desktop file name.
void TrySetWaylandAppId(const QObject* window, std::string_view appId);
// One "[renderer] ..." line for the trace output.
std::string RendererDescription(const QWidget* window);

}  // namespace zamo
