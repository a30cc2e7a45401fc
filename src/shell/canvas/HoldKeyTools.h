#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/canvas/CanvasInput.h"
#include "shell/settings/AppPreferencesData.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

enum class TemporaryTool : int32_t { None = 0, Eyedropper = 1, Move = 2 };
enum class HoldZoom : int32_t { None = 0, In = 1, Out = 2 };

// A modifier that turns the current tool into another while it is held.
struct TemporaryToolBinding {
    KeyModifiers Modifier = KeyModifiers::None;
    TemporaryTool Tool = TemporaryTool::None;
    std::string Label;

    friend bool operator==(const TemporaryToolBinding&, const TemporaryToolBinding&) = default;
};

// The process-wide table of hold-key tools (by default Ctrl/Cmd gives the
// move tool and Alt the eyedropper), the letter keys that switch tools while
// they are held, and the zoom of the space-bar pan. User-interface thread.
namespace HoldKeyTools {

inline constexpr double ZoomStep = 1.25;

const std::vector<TemporaryToolBinding>& DefaultBindings();
const std::vector<TemporaryToolBinding>& ActiveBindings();
// An empty list restores the defaults.
void SetActiveBindings(const std::vector<TemporaryToolBinding>& bindings);
void ResetToDefaultBindings();

// "Ctrl/Cmd", "Alt", "Shift" or "None" (case-sensitive, blanks trimmed).
std::string NormalizeModifierName(const std::optional<std::string>& modifier);
KeyModifiers ParseModifier(const std::optional<std::string>& modifier);
std::string FormatModifier(KeyModifiers modifiers);

// Bindings from the stored preferences; without a usable entry the defaults.
void ApplyPreferences(const std::vector<std::optional<TemporaryToolPreference>>* preferences);
std::vector<TemporaryToolPreference> ExportPreferences();

TemporaryTool ResolveTemporaryTool(ToolKind tool, KeyModifiers modifiers, bool quickMaskActive);
bool IsTemporaryEyedropper(ToolKind tool, KeyModifiers modifiers, bool quickMaskActive);
bool SupportsTemporaryMove(ToolKind tool);
bool IsEraseHeld(ToolKind tool, bool eraseKeyHeld);
HoldZoom ResolveSpacePanZoom(bool spacePanArmed, KeyModifiers modifiers);
// One zoom step; fails for a zoom that is not a positive finite number.
double ApplyZoomStep(double zoom, HoldZoom direction);

// The tool a letter key switches to while held.
std::optional<ToolKind> ToolKeyToTool(CanvasKey key);
// A letter key released sooner than this after its press, with no press of
// the pointer meanwhile, was a tap: its tool stays instead of springing back.
inline constexpr std::chrono::milliseconds ToolKeyTapLimit{250};
// The X server repeats a held key as a release and a press of one timestamp.
// The toolkit marks such a pair as a repeat when it sees both at once; a
// letter's release waits this long for a press of its timestamp, which makes
// the pair a repeat all the same.
inline constexpr std::chrono::milliseconds ToolKeyRepeatWait{20};

}  // namespace HoldKeyTools

}  // namespace zamo
