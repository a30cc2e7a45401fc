#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "document/Point2.h"

namespace zamo {

// Modifier keys as the canvas reads them.
enum class KeyModifiers : uint32_t { None = 0, Alt = 1, Control = 2, Shift = 4, Meta = 8 };

constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr KeyModifiers operator&(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
// True when any flag of `flags` is held.
constexpr bool HasAny(KeyModifiers held, KeyModifiers flags) { return (held & flags) != KeyModifiers::None; }

enum class PointerKind : int32_t { Mouse = 0, Pen = 1, Eraser = 2, Touch = 3 };

enum class PointerButtons : uint32_t { None = 0, Left = 1, Middle = 2, Right = 4 };

constexpr PointerButtons operator|(PointerButtons a, PointerButtons b) {
    return static_cast<PointerButtons>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasButton(PointerButtons held, PointerButtons button) {
    return (static_cast<uint32_t>(held) & static_cast<uint32_t>(button)) != 0;
}

// One pointer event in control coordinates (device-independent units).
struct PointerInput {
    PointerKind Kind = PointerKind::Mouse;
    PointD Position;
    // The buttons held after the event (at a release: without the released one).
    PointerButtons Buttons = PointerButtons::None;
    // The button that changed at a press or release.
    PointerButtons ChangedButton = PointerButtons::None;
    KeyModifiers Modifiers = KeyModifiers::None;
    int32_t ClickCount = 1;
    // 0..1 as the device reports it; NaN or 0 when it reports none.
    float Pressure = 0;
    // Size of a touch contact; 0 when the device reports none.
    double ContactWidth = 0;
    double ContactHeight = 0;
};

// The keys the canvas handles, independent of the toolkit.
enum class CanvasKey : int32_t {
    Other = 0,
    Space,
    Escape,
    Enter,
    Delete,
    Backspace,
    Tilde,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    LeftMeta,
    RightMeta,
    D0,
    D1,
    Plus,
    Minus,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Left,
    Right,
    Home,
    End,
    Up,
    Down,
    Tab,
};

struct KeyInput {
    CanvasKey Key = CanvasKey::Other;
    KeyModifiers Modifiers = KeyModifiers::None;
    bool IsAutoRepeat = false;
    // The text the key types (UTF-8), empty for keys that type nothing.
    std::string Text{};
    // The window system's time of the key in milliseconds; 0 when unknown.
    uint64_t Timestamp = 0;
};

// A monotonic time source, so pan velocity, speed dynamics and flush
// timing can run on a virtual clock in tests.
class ICanvasClock {
public:
    virtual ~ICanvasClock() = default;
    virtual std::chrono::steady_clock::time_point Now() const = 0;
};

}  // namespace zamo
