#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "shell/canvas/CanvasInput.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

// The tool letter held on the canvas: its first press springs the tool and
// its last release ends the hold, however the key's repeats come. The
// toolkit marks them as repeats, or (the X server's repeat, when the toolkit
// does not see the pair at once) they come as a release and a press of one
// timestamp, or (detectable repeat) as presses alone. So a release of the
// held letter that carries a timestamp waits a moment for a press of the
// same timestamp before it takes effect.
class ToolKeyHold {
public:
    // `spring` switches to the letter's tool; `release` ends the hold, told
    // whether it was a tap (quick, with no press of the pointer meanwhile).
    ToolKeyHold(IUiDispatcher& ui, const ICanvasClock& clock, std::function<void(ToolKind)> spring,
                std::function<void(bool tap)> release);
    ToolKeyHold(const ToolKeyHold&) = delete;
    ToolKeyHold& operator=(const ToolKeyHold&) = delete;

    void Press(const KeyInput& e, ToolKind tool);
    void Release(const KeyInput& e);
    // The pointer pressed while the letter is down: no tap then.
    void PointerPressed();

private:
    // The release that waited for a repeat's press takes effect.
    void FinishRelease();
    bool IsTap(const KeyInput& release) const;

    IUiDispatcher& ui_;
    const ICanvasClock& clock_;
    std::function<void(ToolKind)> spring_;
    std::function<void(bool)> release_;
    // The letter held down, when it went down (on the canvas's clock and by
    // the window system's time) and whether the pointer pressed since.
    struct Held {
        CanvasKey Key = CanvasKey::Other;
        std::chrono::steady_clock::time_point Pressed;
        uint64_t Timestamp = 0;
        bool PointerPressed = false;
    };
    std::optional<Held> held_;
    // The held letter's release, waiting for a press of its timestamp.
    struct Released {
        CanvasKey Key = CanvasKey::Other;
        uint64_t Timestamp = 0;
        bool Tap = false;
    };
    std::optional<Released> released_;
    std::unique_ptr<IUiTimer> releaseTimer_;
};

}  // namespace zamo
