/*
 * Follows one held tool letter through two states: held_ from its press on, and released_ while a
 * release waits to see whether a repeat's press follows. Press springs the tool, and a waiting
 * release reaches the release_ callback through FinishRelease, by the timer or by the next key
 * event that does not cancel it.
 */
#include "shell/canvas/ToolKeyHold.h"

#include <utility>

#include "shell/canvas/HoldKeyTools.h"

namespace zamo {

ToolKeyHold::ToolKeyHold(IUiDispatcher& ui, const ICanvasClock& clock, std::function<void(ToolKind)> spring,
                         std::function<void(bool tap)> release)
    : ui_(ui), clock_(clock), spring_(std::move(spring)), release_(std::move(release)) {}

void ToolKeyHold::Press(const KeyInput& e, ToolKind tool) {
    if (e.IsAutoRepeat) return;
    if (released_) {
        // The pair was a repeat: held_ stays as it is, so the hold is still timed from its first
        // press.
        if (released_->Key == e.Key && e.Timestamp != 0 && released_->Timestamp == e.Timestamp) {
            released_.reset();
            releaseTimer_->Stop();
            return;
        }
        // The waiting release was real, so it ends the old hold before the new tool springs.
        FinishRelease();
    }
    if (held_ && held_->Key == e.Key) return;
    spring_(tool);
    held_ = Held{e.Key, clock_.Now(), e.Timestamp, false};
}

void ToolKeyHold::Release(const KeyInput& e) {
    if (e.IsAutoRepeat) return;
    if (released_) FinishRelease();
    // Judged now, so the wait for a repeat does not lengthen the hold.
    const bool tap = IsTap(e);
    if (!held_ || held_->Key != e.Key || e.Timestamp == 0) {
        held_.reset();
        release_(tap);
        return;
    }
    released_ = Released{e.Key, e.Timestamp, tap};
    if (!releaseTimer_) releaseTimer_ = ui_.CreateTimer([this] { FinishRelease(); }, true);
    releaseTimer_->Start(HoldKeyTools::ToolKeyRepeatWait);
}

void ToolKeyHold::PointerPressed() {
    if (held_) held_->PointerPressed = true;
}

void ToolKeyHold::FinishRelease() {
    // Emptied before release_ runs, so a second call finds nothing to finish.
    const std::optional<Released> released = std::exchange(released_, std::nullopt);
    if (!released) return;
    releaseTimer_->Stop();
    held_.reset();
    release_(released->Tap);
}

bool ToolKeyHold::IsTap(const KeyInput& release) const {
    // A tap selects the tool for good, as the menus' letter promises; a hold
    // or a stroke made while the key was down gives the tool back. The keys'
    // own times measure the hold when both have one.
    if (!held_ || held_->Key != release.Key || held_->PointerPressed) return false;
    // The order check also keeps the unsigned subtraction from wrapping.
    const bool timed = held_->Timestamp != 0 && release.Timestamp >= held_->Timestamp;
    const auto heldFor = timed ? std::chrono::milliseconds(release.Timestamp - held_->Timestamp)
                               : std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - held_->Pressed);
    return heldFor < HoldKeyTools::ToolKeyTapLimit;
}

}  // namespace zamo
