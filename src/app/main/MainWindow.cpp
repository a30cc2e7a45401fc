#include "app/main/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/canvas/CanvasView.h"
#include "app/canvas/GuideInteractionController.h"
#include "app/canvas/PresentationDiagnostics.h"
#include "app/dock/PluginPanelWindow.h"
#include "app/main/TitleBar.h"
#include "app/main/WorkspaceChrome.h"
#include "app/main/WorkspaceHost.h"
#include "app/menus/CommandSearchPopup.h"
#include "app/menus/MenuBuilder.h"
#include "app/menus/QtKeyChord.h"
#include "app/menus/ViewModelKeyTarget.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/panels/LayerCompsPanel.h"
#include "app/platform/QtPlacementWindow.h"
#include "app/startup/LayoutShot.h"
#include "app/tools/ToolboxSearch.h"
#include "app/widgets/SplashScreenOverlay.h"
#include "core/Errors.h"
#include "shell/canvas/TextEditController.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/DropPaths.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/KeyboardShortcuts.h"
#include "shell/main/MainViewModel.h"
#include "shell/menus/CustomShortcuts.h"
#include "shell/mvvm/ICommand.h"
#include "shell/platform/SystemEnvironment.h"
#include "shell/platform/Trace.h"
#include "shell/plugins/PluginActionRegistry.h"
#include "shell/plugins/PluginShortcutTable.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/settings/WindowPlacementService.h"
#include "shell/startup/WindowLifecycle.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

namespace {

// The window's own key bindings: they act only while their command can
// execute, so outside SVG editing these keys reach the key dispatch.
struct WindowBinding {
    const char* Key;
    bool Ctrl, Shift, Alt;
    const char* Command;
    const char* Parameter;
};

constexpr WindowBinding WindowBindings[] = {
    {"Left", false, false, false, "NudgeSvgKeyCommand", "Left"},
    {"Right", false, false, false, "NudgeSvgKeyCommand", "Right"},
    {"Up", false, false, false, "NudgeSvgKeyCommand", "Up"},
    {"Down", false, false, false, "NudgeSvgKeyCommand", "Down"},
    {"Left", false, true, false, "NudgeSvgKeyCommand", "Left10"},
    {"Right", false, true, false, "NudgeSvgKeyCommand", "Right10"},
    {"Up", false, true, false, "NudgeSvgKeyCommand", "Up10"},
    {"Down", false, true, false, "NudgeSvgKeyCommand", "Down10"},
    {"G", true, false, false, "SvgGroupKeyCommand", nullptr},
    {"G", true, true, false, "SvgUngroupKeyCommand", nullptr},
    {"S", true, true, true, "QuickExportPngCommand", nullptr},
    {"F", true, true, false, "OpenFadeDialogCommand", nullptr},
    {"C", false, true, true, "OpenHudColorPickerCommand", nullptr},
    {"OemOpenBrackets", false, false, false, "SvgZOrderKeyCommand", "Backward"},
    {"OemCloseBrackets", false, false, false, "SvgZOrderKeyCommand", "Forward"},
    {"Escape", false, false, false, "SvgEscapeLadderCommand", nullptr},
};

// Whether one of the user's own bindings is of this key press.
bool BindsGesture(const KeyboardShortcuts& shortcuts, const KeyChord& chord) {
    const std::string pressed = ShortcutGestures::FormatInputGesture(chord);
    for (const auto& [key, gesture] : shortcuts.Store())
        if (gesture && *gesture == pressed) return true;
    return false;
}

std::string StateName(Qt::WindowStates state) {
    if (state & Qt::WindowFullScreen) return "FullScreen";
    if (state & Qt::WindowMaximized) return "Maximized";
    if (state & Qt::WindowMinimized) return "Minimized";
    return "Normal";
}

constexpr int DefaultWidth = 1440;
constexpr int DefaultHeight = 900;
constexpr int ScreenMargin = 12;

}  // namespace

MainWindow::MainWindow(MainViewModel& viewModel, QWidget* parent)
    : QMainWindow(parent),
      viewModel_(viewModel),
      keyTarget_(std::make_unique<ViewModelKeyTarget>(viewModel)),
      guard_([](const std::string& line) { Trace::Write(line); }),
      palette_(viewModel.CommandSearch()),
      keyFocus_(*this, [&viewModel] { return viewModel.ActiveEngine().get(); }) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAcceptDrops(true);
    setMinimumSize(960, 600);
    chrome_ = new WorkspaceChrome(viewModel, viewModel.Features().DockFeature(), MenuHost::MainWindow, this);
    InstallWorkspaceViews(*chrome_, viewModel);
    InstallLayerCompsWindow(this, viewModel.Features().LayerComps());
    setWindowIcon(QIcon(QStringLiteral(":/Assets/zamo-icon.svg")));
    chrome_->SetWindowHost(this);
    setCentralWidget(chrome_);
    Binding::Follow(this, viewModel, "Title", [this] {
        const std::string title = Binding::ReadText(viewModel_, "Title");
        setWindowTitle(title.empty() ? QStringLiteral("Zamo") : Binding::ToQt(title));
    });
    RestorePlacement();
    // The view model's Exit closes this window, through the closing guard.
    QPointer<MainWindow> self(this);
    viewModel.CloseMainWindow = [self] {
        if (self) self->close();
    };

    QLineEdit* box = chrome_->Title()->SearchBox();
    searchPopup_ = new CommandSearchPopup(palette_, this);
    // A row whose command cannot run now is greyed, as its menu item is.
    searchPopup_->CanRun = [this](const CommandSearchEntry& entry) { return CanRunSearchEntry(entry); };
    searchPopup_->RowClicked = [this, box](const CommandSearchEntry& entry) {
        palette_.Execute(entry, [this](const CommandSearchEntry& e) { return RunSearchEntry(e); });
        box->setText(Binding::ToQt(palette_.Text()));
        LeaveSearch();
    };
    connect(box, &QLineEdit::textEdited, this, [this](const QString& text) { palette_.SetText(text.toStdString()); });
    paletteChanged_ = palette_.Changed.Subscribe([this] {
        PlaceSearchPopup();
        searchPopup_->Sync();
    });
    splash_ = new SplashScreenOverlay(this);
    splash_->setObjectName(QStringLiteral("SplashOverlay"));
    splash_->setGeometry(rect());
    splash_->raise();
    keyTarget_->CustomShortcuts = [this](const KeyChord& chord) {
        return viewModel_.Shortcuts().TryDispatchCustomShortcut(chord);
    };
    keyTarget_->PluginShortcuts = [](std::string_view gesture) { return PluginShortcutTable::Resolve(gesture); };
    keyTarget_->PluginActions = [](std::string_view id) { PluginActionRegistry::Invoke(std::string(id)); };
    // Delete takes the selected guide of the canvas shown, wherever the focus
    // is, before it clears the layer.
    keyTarget_->DeleteSelectedGuide = [this] {
        CanvasView* shown = CanvasView::Shown(*this, viewModel_.Context().ActiveDocument().get());
        GuideInteractionController* guides = GuideInteractionController::Of(shown);
        return guides && guides->TryDeleteSelected();
    };
    // Ctrl+Shift+F12 captures how the document shown here is presented.
    keyTarget_->PresentationCapture = [this](const KeyChord&) {
        PresentationDiagnostics::CaptureShownCanvas(*this, viewModel_.Context());
        return true;
    };
    const MenuBuilder::CustomGestureLookup customGesture = [this](std::string_view key) {
        return viewModel_.Shortcuts().FindCustomShortcut(key);
    };
    MenuBuilder::ShowCustomShortcuts(chrome_->Title()->Menu(), customGesture);
    shortcutsChanged_ = ScopedSubscription(viewModel_.Shortcuts().CustomShortcutsChanged, [this, customGesture] {
        MenuBuilder::ShowCustomShortcuts(chrome_->Title()->Menu(), customGesture);
    });
    // The shortcut editor lists the index's titles: once the menus carry the
    // new language's headers, the index is read again.
    languageChanged_ = ScopedSubscription(I18nService::Instance().LanguageChanged, [this] {
        QTimer::singleShot(0, this, [this] {
            if (commandSearchIndexBuildCount_ > 0) RebuildCommandSearchIndex();
        });
    });
    qApp->installEventFilter(this);
    // The view model keeps the tool and SVG keys away from a focused text box.
    connect(qApp, &QApplication::focusChanged, this, [this, box](QWidget* old, QWidget* now) {
        viewModel_.Features().ToolsFeature().IsTextInputFocused =
            now && now->window() == this && QtKeyChord::IsTextInput(now);
        if (now == box && old != box) searchOpener_ = old && old->window() == this ? old : nullptr;
    });
    viewModel_.Features().PluginsFeature().OpenPanelWindow = [this](const std::string& title,
                                                                    const std::vector<PluginPanelRow>& rows) {
        return OpenPluginPanelWindow(title, rows, this);
    };
    // Shot once the documents named on the command line have opened.
    LayoutShot::ScheduleIfRequested(this, "main-window", SystemEnvironment::Instance(),
                                    [this] { return !viewModel_.IsFileOperationBusy(); });
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // The focus moves while the widgets go, after this object's own part is
    // gone: the view model must not hear it from here.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    viewModel_.CloseMainWindow = nullptr;
    viewModel_.Features().PluginsFeature().OpenPanelWindow = nullptr;
    palette_.Changed.Unsubscribe(paletteChanged_);
}

void MainWindow::RestorePlacement() {
    // The size and place of the last session, fitted onto a screen that
    // exists now; the default placement when there is none or it fits nowhere.
    QtPlacementWindow window(*this);
    if (auto saved = WindowPlacementService().Load(); saved && WindowPlacementService::Apply(window, *saved)) return;
    ApplyDefaultPlacement();
}

void MainWindow::SavePlacement() {
    QtPlacementWindow window(*this);
    if (auto placement = WindowPlacementService::Capture(window)) WindowPlacementService().Save(*placement);
}

void MainWindow::ApplyDefaultPlacement() {
    // 1440 × 900, capped to the working area with a 12-pixel margin, centred.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(DefaultWidth, DefaultHeight);
        return;
    }
    const QRect area = screen->availableGeometry();
    const int width = std::max(1, std::min(DefaultWidth, area.width() - 2 * ScreenMargin));
    const int height = std::max(1, std::min(DefaultHeight, area.height() - 2 * ScreenMargin));
    setMinimumSize(std::min(960, width), std::min(600, height));
    resize(width, height);
    move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
}

namespace {
bool deferSearchIndex = false;
}  // namespace

void MainWindow::SetDeferSearchIndex(bool defer) { deferSearchIndex = defer; }

void MainWindow::RebuildCommandSearchIndex() {
    std::vector<CommandSearchEntry> entries =
        CommandSearchIndex::Build(CommandSearchPopup::ReadMenuTree(chrome_->Title()->Menu()));
    viewModel_.Shortcuts().SetShortcutDispatchIndex(entries);
    // The tools are found by the names the toolbox shows, also those no menu offers.
    std::vector<CommandSearchEntry> extras = CommandSearchIndex::ExtraEntries(I18nService::Instance());
    for (CommandSearchEntry& tool : toolbox::SearchEntries(viewModel_.Capabilities(), entries))
        extras.push_back(std::move(tool));
    palette_.SetIndex(CommandSearchIndex::Merge(std::move(entries), extras));
    ++commandSearchIndexBuildCount_;
}

void MainWindow::OpenSearch() {
    RebuildCommandSearchIndex();
    palette_.Refresh();
    palette_.SetOpen(true);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    // Panels that floated when the window last closed float again, in
    // windows of this one now that it is up.
    QTimer::singleShot(0, this, [this] {
        Binding::Guarded(viewModel_, [this] { viewModel_.Features().DockFeature().Floating().ReopenFloatingPanels(); });
    });
    // Reading the whole menu tree is a good part of the start-up; the first
    // frame shows none of it. Opening the search builds the index in any case.
    if (deferSearchIndex)
        indexAfterFirstFrame_ = true;
    else
        RebuildCommandSearchIndex();
    OnMainWindowLoaded();
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (!indexAfterFirstFrame_) return;
    indexAfterFirstFrame_ = false;
    QTimer::singleShot(0, this, [this] {
        if (commandSearchIndexBuildCount_ == 0) RebuildCommandSearchIndex();
    });
}

void MainWindow::OnMainWindowLoaded() {
    auto hide = [this] {
        splash_->hide();
        splash_->setAttribute(Qt::WA_TransparentForMouseEvents);
        splash_->stopProgressAnimation();
    };
    if (SplashPolicy::ShouldSuppressSplash(SystemEnvironment::Instance())) {
        Trace::Write("OnMainWindowLoaded: SplashOverlay suppressed by ShouldSuppressSplash().");
        hide();
        if (Calibration.Calibrate && !(Calibration.IsCalibrated && Calibration.IsCalibrated()))
            Calibration.Calibrate([](double) {});
        return;
    }
    Trace::Write("OnMainWindowLoaded: Splash starting (duration=" + std::to_string(SplashMinimumDisplayMilliseconds) +
                 "ms)...");
    splashRunning_ = true;
    splash_->setGeometry(rect());
    splash_->raise();
    splash_->show();
    splash_->setStatus(Binding::Localised("Ui.SplashLoadingPanels"), Binding::Localised("Ui.SplashPreparingUi"));
    if (Calibration.Calibrate) {
        calibrationPending_ = true;
        QPointer<MainWindow> self(this);
        Calibration.Calibrate([self](double baseline) {
            if (!self) return;
            self->calibrationPending_ = false;
            self->calibratedBaseline_ = baseline;
            if (self->splashRunning_ && self->waitingForCalibration_) self->FinishSplash();
        });
    }
    // Two turns of the event loop let the first layout and paint finish
    // before the minimum time starts; the timers die with the window.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(SplashMinimumDisplayMilliseconds, this, [this] {
                if (!splashRunning_) return;
                if (calibrationPending_) {
                    splash_->setStatus(Binding::Localised("Ui.SplashOptimizingEngine"),
                                       Binding::Localised("Ui.SplashCalibrating"));
                    waitingForCalibration_ = true;
                    return;  // the calibration's end finishes the splash
                }
                FinishSplash();
            });
        });
    });
}

void MainWindow::FinishSplash() {
    if (Calibration.Calibrate) {
        Trace::Write("OnMainWindowLoaded: Drawing calibration completed: " +
                     QString::number(calibratedBaseline_, 'f', 2).toStdString() + " ms.");
    }
    splash_->setStatus(Binding::Localised("Ui.SplashReady"), QStringLiteral("100%"));
    QTimer::singleShot(150, this, [this] {
        if (!splashRunning_) return;
        Trace::Write("OnMainWindowLoaded: Fading out splash overlay...");
        QPointer<MainWindow> self(this);
        splash_->fadeOut([self] {
            if (!self) return;
            self->splashRunning_ = false;
            Trace::Write("OnMainWindowLoaded: Splash overlay dismissed.");
        });
    });
}

void MainWindow::FocusCommandSearchBox() {
    QLineEdit* box = chrome_->Title()->SearchBox();
    // Already focused: no focus-in follows, so the palette opens here.
    if (box->hasFocus()) OpenSearch();
    box->setFocus(Qt::ShortcutFocusReason);
    box->selectAll();
}

namespace {

CommandParameter SearchEntryParameter(const CommandSearchEntry& entry) {
    return entry.Parameter.empty() ? CommandParameter() : CommandParameter(entry.Parameter);
}

}  // namespace

bool MainWindow::CanRunSearchEntry(const CommandSearchEntry& entry) {
    ICommand* command = viewModel_.FindCommand(entry.Command);
    bool can = false;
    Binding::Guarded(viewModel_, [&] { can = command && command->CanExecute(SearchEntryParameter(entry)); });
    return can;
}

bool MainWindow::RunSearchEntry(const CommandSearchEntry& entry) {
    if (!CanRunSearchEntry(entry)) return false;
    Binding::Guarded(viewModel_, [&] { viewModel_.FindCommand(entry.Command)->Execute(SearchEntryParameter(entry)); });
    return true;
}

void MainWindow::LeaveSearch() {
    palette_.SetOpen(false);
    QWidget* opener = searchOpener_;
    searchOpener_.clear();
    // A dialog the command opened has the keys now; the main window's focus
    // is what comes back when it closes.
    if (opener && opener->isVisible() && opener->isEnabled() && opener->focusPolicy() != Qt::NoFocus) {
        opener->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!keyFocus_.FocusCanvas()) chrome_->Title()->SearchBox()->clearFocus();
}

void MainWindow::PlaceSearchPopup() {
    QWidget* host = chrome_->Title()->findChild<QWidget*>(QStringLiteral("CommandSearchHost"));
    if (host) searchPopup_->move(host->mapTo(this, QPoint(0, host->height() + 3)));
}

bool MainWindow::HandleSearchBoxKey(QKeyEvent* event) {
    QLineEdit* box = chrome_->Title()->SearchBox();
    auto run = [this](const CommandSearchEntry& e) { return RunSearchEntry(e); };
    switch (event->key()) {
        case Qt::Key_Up: palette_.MoveSelection(-1); return true;
        case Qt::Key_Down:
            OpenSearch();
            palette_.MoveSelection(+1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            RebuildCommandSearchIndex();
            palette_.InvokeSelected(run);
            box->setText(Binding::ToQt(palette_.Text()));
            LeaveSearch();
            return true;
        case Qt::Key_Escape:
            // Given up: the keys go back where they came from, so the next
            // Ctrl+D or tool letter reaches the canvas, not the empty box.
            palette_.Reset();
            box->clear();
            LeaveSearch();
            return true;
        default: return false;
    }
}

QList<QScreen*> MainWindow::HostScreens() const { return QGuiApplication::screens(); }

void MainWindow::SetHostWindowState(Qt::WindowStates state) { setWindowState(state); }

void MainWindow::SetHostPosition(QPoint position) {
    // Wayland never lets a client place its window.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) move(position);
}

void MainWindow::BeginResizeDrag(Qt::Edges edges) {
    if (QWindow* window = windowHandle()) window->startSystemResize(edges);
}

void MainWindow::BeginMoveDrag() {
    if (QWindow* window = windowHandle()) window->startSystemMove();
}

void MainWindow::ShowDialogAsync(EditorDialog* dialog) {
    if (!dialog) throw ArgumentNullError("dialog");
    ShowInWindow(this, dialog);
}

bool MainWindow::RunCustomShortcut(const KeyChord& chord) {
    bool taken = false;
    Binding::Guarded(viewModel_, [&] { taken = keyTarget_->TryDispatchCustomShortcut(chord); });
    return taken;
}

bool MainWindow::HandleWindowKeyBinding(QKeyEvent* event) {
    const KeyChord chord = QtKeyChord::FromEvent(*event);
    for (const WindowBinding& b : WindowBindings) {
        if (chord.Key != b.Key || chord.Ctrl != b.Ctrl || chord.Shift != b.Shift || chord.Alt != b.Alt) continue;
        // The user's own binding of the key wins here too, and the binding's
        // command, moved to another key, no longer answers to this one.
        const std::string own = std::string(b.Command) + '\0' + (b.Parameter ? b.Parameter : "");
        if ((viewModel_.Shortcuts().IsShortcutCustomized(own) || BindsGesture(viewModel_.Shortcuts(), chord)) &&
            RunCustomShortcut(chord))
            return true;
        ICommand* command = viewModel_.FindCommand(b.Command);
        const CommandParameter parameter = b.Parameter ? CommandParameter(b.Parameter) : CommandParameter();
        if (!command || !command->CanExecute(parameter)) return false;
        Binding::Guarded(viewModel_, [&] { command->Execute(parameter); });
        return true;
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* box = chrome_ ? chrome_->Title()->SearchBox() : nullptr;
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The box opens the search when the user puts the focus there, not
        // when the toolkit hands it back after a dialog or a menu.
        if (watched == box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) OpenSearch();
        if (auto* widget = qobject_cast<QWidget*>(watched)) keyFocus_.FocusArrived(widget, reason);
    }
    if (event->type() == QEvent::Show && qobject_cast<CanvasView*>(watched) &&
        static_cast<QWidget*>(watched)->window() == this)
        keyFocus_.CanvasShown();
    if (event->type() == QEvent::MouseButtonPress && palette_.IsOpen()) {
        // A press outside the palette and the box closes it and still acts.
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == this && !searchPopup_->isAncestorOf(target) && target != searchPopup_ &&
            target != box)
            palette_.SetOpen(false);
    }
    if (event->type() == QEvent::KeyRelease && !(splash_ && splash_->isVisible() && splashRunning_) &&
        keyFocus_.RouteKey(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
    // While the splash covers the window no key acts on what it hides.
    if (splash_ && splash_->isVisible() && splashRunning_) {
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == this) return true;
    }
    if (watched == box && HandleSearchBoxKey(static_cast<QKeyEvent*>(event))) return true;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The canvas's SVG node keys (arrows, Delete, Tab on a selected node)
    // come before the window's bindings for the same keys.
    if (auto* canvas = qobject_cast<CanvasView*>(widget); canvas && canvas->ClaimsSvgKey(*key))
        return QMainWindow::eventFilter(watched, event);
    // The window's bindings and Ctrl+K come before the focused control, so a
    // text box cannot take Ctrl+K for itself.
    // A list moves its current row with the arrow keys; they nudge elsewhere.
    const bool listNavigation = qobject_cast<QAbstractItemView*>(widget) && key->modifiers() == Qt::NoModifier &&
                                (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
    if (!listNavigation && HandleWindowKeyBinding(key)) return true;
    const KeyChord chord = QtKeyChord::FromEvent(*key);
    // So do the canvas's own keys (the tool letters, Ctrl+T, Ctrl+Z), except
    // while it types a text.
    if (auto* canvas = qobject_cast<CanvasView*>(widget);
        canvas && !canvas->Controller().Text().ActiveTextEdit() && RunCustomShortcut(chord))
        return true;
    if (KeyDispatch::IsCommandSearchGesture(chord)) {
        FocusCommandSearchBox();
        return true;
    }
    // Qt spends Tab on focus traversal before any key handler sees it.
    if (chord.Key == "Tab" && !QtKeyChord::IsTextInput(widget)) {
        bool handled = false;
        Binding::Guarded(viewModel_, [&] { handled = KeyDispatch::OnKeyDown(chord, false, *keyTarget_); });
        return handled;
    }
    if (keyFocus_.RouteKey(widget, key)) return true;
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event) {
    // Keys typed into text boxes never reach keyPressEvent of the window with
    // their text; full-screen Escape and the capture still must.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const KeyChord chord = QtKeyChord::FromEvent(*key);
        if (QtKeyChord::IsTextInput(QApplication::focusWidget()) &&
            ((chord.Key == "Escape" && keyTarget_->IsFullScreenActive()) ||
             (chord.Key == "F12" && chord.Ctrl && chord.Shift))) {
            bool handled = false;
            Binding::Guarded(viewModel_, [&] { handled = KeyDispatch::OnKeyDown(chord, true, *keyTarget_); });
            if (handled) {
                event->accept();
                return true;
            }
        }
    }
    return QMainWindow::event(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const KeyChord chord = QtKeyChord::FromEvent(*event);
    const bool fromText = QtKeyChord::IsTextInput(QApplication::focusWidget());
    bool handled = false;
    Binding::Guarded(viewModel_, [&] { handled = KeyDispatch::OnKeyDown(chord, fromText, *keyTarget_); });
    if (handled) {
        event->accept();
    } else {
        QMainWindow::keyPressEvent(event);
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        Trace::Write("WindowState property changed to " + StateName(windowState()) + ".");
        chrome_->Title()->UpdateMaximizeRestoreIcon(windowState());
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Trace::Write("MainWindow.OnClosing raised. cancelBefore=" + std::string(event->isAccepted() ? "False" : "True") +
                 "; state=" + StateName(windowState()) + "; approved=" + (guard_.IsApproved() ? "True" : "False"));
    event->accept();
    emit Closing(event);
    const bool mayClose = guard_.OnClosing(!event->isAccepted(), viewModel_.HasAnyUnsavedWork,
                                           [this] { QTimer::singleShot(0, this, &MainWindow::StartClosePrompt); });
    if (mayClose) {
        event->accept();
        Trace::Write("MainWindow.OnClosed raised. finalState=" + StateName(windowState()));
        SavePlacement();
        chrome_->Shutdown();
        splash_->stopProgressAnimation();
        if (splashRunning_) {
            splashRunning_ = false;
            Trace::Write("OnMainWindowLoaded: Splash cancelled (window closed).");
        }
        QMainWindow::closeEvent(event);
    } else {
        event->ignore();
    }
}

void MainWindow::StartClosePrompt() {
    QPointer<MainWindow> self(this);
    auto finish = [self](bool approved) {
        if (!self) return;
        self->guard_.PromptEnded(approved);
        if (approved) self->close();
    };
    if (viewModel_.NotifyAndCloseAll) {
        try {
            viewModel_.NotifyAndCloseAll(finish);
        } catch (...) {
            // A failing prompt leaves the window open; the next close asks again.
            finish(false);
        }
        return;
    }
    // Without the document prompt the window still asks before work is lost.
    auto* box = new QMessageBox(QMessageBox::Warning, Binding::Localised("Ui.UnsavedChanges"),
                                Binding::Localised("Ui.DiscardUnsavedChangesAndExit"),
                                QMessageBox::Discard | QMessageBox::Cancel, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Cancel);
    connect(box, &QMessageBox::finished, this,
            [box, finish](int) { finish(box->clickedButton() == box->button(QMessageBox::Discard)); });
    box->open();
}

QStringList MainWindow::DroppedPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!path.trimmed().isEmpty()) paths.append(path);
    }
    return paths;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) { OfferDrop(event); }

void MainWindow::OfferDrop(QDragMoveEvent* event) {
    // The first path the window can open or import decides.
    for (const QString& path : DroppedPaths(event->mimeData())) {
        const std::string p = path.toStdString();
        if (DropPaths::IsOpenableDropPath(p) || DropPaths::IsBrushSetDropPath(p)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) { OfferDrop(event); }

void MainWindow::dropEvent(QDropEvent* event) {
    event->accept();
    std::vector<std::string> paths;
    for (const QString& path : DroppedPaths(event->mimeData())) paths.push_back(path.toStdString());
    if (paths.empty()) return;
    Binding::Guarded(viewModel_, [&] { viewModel_.OpenDroppedFiles(paths); });
}

}  // namespace zamo
