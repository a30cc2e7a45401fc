#pragma once

#include <functional>
#include <string>

#include "shell/platform/IEnvironment.h"

namespace zamo {

// The closing guard of the main window, which protects unsaved work: the
// first close request with unsaved work is cancelled and starts the prompt;
// requests during the prompt are cancelled; once the prompt has saved or
// discarded everything the next close goes through.
class CloseGuard {
public:
    // Diagnostic lines go here (the window's diagnostics log).
    explicit CloseGuard(std::function<void(const std::string&)> log = {}) : log_(std::move(log)) {}

    // One close request. `cancelledByOthers` is the event's cancel flag after
    // the window's other closing subscribers ran; `hasUnsavedWork` asks the
    // documents. Returns true when the window may close now; `startPrompt`
    // is called (once) when the prompt must run.
    bool OnClosing(bool cancelledByOthers, const std::function<bool()>& hasUnsavedWork,
                   const std::function<void()>& startPrompt);
    // The prompt ended: approved when every document was saved or
    // discarded (the caller then closes again), otherwise the window stays.
    void PromptEnded(bool approved);

    bool IsApproved() const { return approved_; }
    bool IsPromptInProgress() const { return promptInProgress_; }

private:
    void Log(const std::string& line) const {
        if (log_) log_(line);
    }

    std::function<void(const std::string&)> log_;
    bool approved_ = false;
    bool promptInProgress_ = false;
};

namespace SplashPolicy {

// True when ZAMO_NO_SPLASH (DURV_NO_SPLASH only when that is not set at all)
// is exactly "1", or ZAMO_LAYOUT_SHOT (likewise) is exactly "1" with a
// ZAMO_LAYOUT_SHOT_DIR (likewise) that is not blank.
bool ShouldSuppressSplash(const IEnvironment& environment);

}  // namespace SplashPolicy

}  // namespace zamo
