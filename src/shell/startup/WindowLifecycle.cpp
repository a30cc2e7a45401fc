/*
 * Decides whether the main window may close and whether the splash is suppressed. The close guard
 * keeps two flags: a request with unsaved work is refused and starts the prompt, PromptEnded
 * stores the answer, and the caller's next close uses it. The splash rule keeps no state and reads
 * the environment at each call.
 */
#include "shell/startup/WindowLifecycle.h"

#include <algorithm>

namespace zamo {

bool CloseGuard::OnClosing(bool cancelledByOthers, const std::function<bool()>& hasUnsavedWork,
                           const std::function<void()>& startPrompt) {
    if (approved_) {
        Log("MainWindow.OnClosing allowed immediately. approved=True");
        return true;
    }
    if (promptInProgress_) {
        Log("MainWindow.OnClosing ignored a duplicate close request while the guard is active.");
        return false;
    }
    // Approval is only given to a close that nobody else cancelled, so a
    // window that stays open never keeps a stale approval.
    if (cancelledByOthers) return false;
    if (hasUnsavedWork && hasUnsavedWork()) {
        Log("MainWindow.OnClosing cancelled for unsaved-document prompt.");
        // Set before the callback: if startPrompt calls PromptEnded before returning, the flag is
        // cleared correctly. Set afterwards, it would stay on and block later closes.
        promptInProgress_ = true;
        if (startPrompt) startPrompt();
        return false;
    }
    approved_ = true;
    Log("MainWindow.OnClosing allowed because no modified documents exist.");
    return true;
}

void CloseGuard::PromptEnded(bool approved) {
    // After a refusal both flags are false, so the next close asks about unsaved work again.
    promptInProgress_ = false;
    approved_ = approved;
}

namespace SplashPolicy {

namespace {

std::optional<std::string> Variable(const IEnvironment& environment, const std::string& name) {
    if (auto value = environment.GetVariable("ZAMO_" + name)) return value;
    return environment.GetVariable("DURV_" + name);
}

bool IsBlank(const std::string& text) {
    // Empty text counts as blank, since all_of is true for an empty range.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

bool ShouldSuppressSplash(const IEnvironment& environment) {
    if (Variable(environment, "NO_SPLASH") == "1") return true;
    if (Variable(environment, "LAYOUT_SHOT") != "1") return false;
    auto folder = Variable(environment, "LAYOUT_SHOT_DIR");
    return folder && !IsBlank(*folder);
}

}  // namespace SplashPolicy

}  // namespace zamo
