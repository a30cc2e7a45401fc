/*
 * Keeps one table of modifier bindings for the process and answers from it which tool a held
 * modifier gives. Stored preferences are parsed into that table and exported from it again, with
 * the modifier names normalised both ways. The remaining functions keep no state: they map the
 * space-pan modifiers to a zoom direction, apply a zoom step and map letter keys to tools.
 */
#include "shell/canvas/HoldKeyTools.h"

#include <cmath>

#include "core/Errors.h"
#include "core/Unicode.h"

namespace zamo::HoldKeyTools {

namespace {

// Built from the defaults on first use. Callers of ActiveBindings get a reference to this same
// vector, so a later change of bindings shows through it and invalidates iterators into it.
std::vector<TemporaryToolBinding>& Active() {
    static std::vector<TemporaryToolBinding> active = DefaultBindings();
    return active;
}

}  // namespace

const std::vector<TemporaryToolBinding>& DefaultBindings() {
    static const std::vector<TemporaryToolBinding> defaults{
        {KeyModifiers::Control | KeyModifiers::Meta, TemporaryTool::Move, "Ctrl/Cmd"},
        {KeyModifiers::Alt, TemporaryTool::Eyedropper, "Alt"},
    };
    return defaults;
}

const std::vector<TemporaryToolBinding>& ActiveBindings() { return Active(); }

void SetActiveBindings(const std::vector<TemporaryToolBinding>& bindings) {
    Active() = bindings.empty() ? DefaultBindings() : bindings;
}

void ResetToDefaultBindings() { Active() = DefaultBindings(); }

std::string NormalizeModifierName(const std::optional<std::string>& modifier) {
    if (!modifier) return "None";
    std::string name(Trim(*modifier));
    // Four spellings fold into one name, so " Ctrl " gives "Ctrl/Cmd", while "ctrl" falls through
    // to "None". ParseModifier compares against exactly these results.
    if (name == "Ctrl/Cmd" || name == "Ctrl" || name == "Cmd" || name == "Control") return "Ctrl/Cmd";
    if (name == "Alt" || name == "Shift") return name;
    return "None";
}

KeyModifiers ParseModifier(const std::optional<std::string>& modifier) {
    std::string name = NormalizeModifierName(modifier);
    if (name == "Ctrl/Cmd") return KeyModifiers::Control | KeyModifiers::Meta;
    if (name == "Alt") return KeyModifiers::Alt;
    if (name == "Shift") return KeyModifiers::Shift;
    return KeyModifiers::None;
}

// With several modifiers set, only the first in this order is named: Control with Shift gives
// "Ctrl/Cmd".
std::string FormatModifier(KeyModifiers modifiers) {
    if (HasAny(modifiers, KeyModifiers::Control | KeyModifiers::Meta)) return "Ctrl/Cmd";
    if (HasAny(modifiers, KeyModifiers::Alt)) return "Alt";
    if (HasAny(modifiers, KeyModifiers::Shift)) return "Shift";
    return "None";
}

void ApplyPreferences(const std::vector<std::optional<TemporaryToolPreference>>* preferences) {
    std::vector<TemporaryToolBinding> bindings;
    if (preferences) {
        for (const auto& entry : *preferences) {
            // Entries without a tool, or with an unknown tool name below, are skipped one by one;
            // the rest of the list still counts.
            if (!entry || !entry->Tool) continue;
            TemporaryTool tool;
            if (EqualsIgnoreCase(*entry->Tool, "Move"))
                tool = TemporaryTool::Move;
            else if (EqualsIgnoreCase(*entry->Tool, "Eyedropper"))
                tool = TemporaryTool::Eyedropper;
            else
                continue;
            // An unknown modifier is kept as "None" rather than dropped. Such an entry still makes
            // the list non-empty, so the defaults do not come back.
            bindings.push_back({ParseModifier(entry->Modifier), tool, NormalizeModifierName(entry->Modifier)});
        }
    }
    // A null list arrives here empty as well, which restores the defaults.
    SetActiveBindings(bindings);
}

std::vector<TemporaryToolPreference> ExportPreferences() {
    std::vector<TemporaryToolPreference> out;
    for (const auto& binding : Active()) {
        if (binding.Tool == TemporaryTool::None) continue;
        // The name is taken from Label, not from the Modifier bits: a binding set with a label
        // outside the known names is exported as "None".
        out.push_back({std::string(binding.Tool == TemporaryTool::Eyedropper ? "Eyedropper" : "Move"),
                       NormalizeModifierName(binding.Label)});
    }
    return out;
}

TemporaryTool ResolveTemporaryTool(ToolKind tool, KeyModifiers modifiers, bool quickMaskActive) {
    if (quickMaskActive) return TemporaryTool::None;
    // Table order is priority. With the defaults and both Control and Alt held, the Brush gets
    // Move because that binding comes first.
    for (const auto& binding : Active()) {
        if (!HasAny(modifiers, binding.Modifier)) continue;
        switch (binding.Tool) {
            // A matching binding without a tool ends the search, so it hides later bindings.
            case TemporaryTool::None: return TemporaryTool::None;
            case TemporaryTool::Eyedropper:
                if (ToolKinds::IsDrawTool(tool)) return TemporaryTool::Eyedropper;
                // Leaves only the switch: when the current tool does not suit this binding, the
                // loop goes on to the next. Rectangle with Control and Alt held passes over Move
                // and is then tested for the eyedropper.
                break;
            case TemporaryTool::Move:
                if (SupportsTemporaryMove(tool)) return TemporaryTool::Move;
                break;
        }
    }
    return TemporaryTool::None;
}

bool IsTemporaryEyedropper(ToolKind tool, KeyModifiers modifiers, bool quickMaskActive) {
    return ResolveTemporaryTool(tool, modifiers, quickMaskActive) == TemporaryTool::Eyedropper;
}

// A list of admitted tools: a new ToolKind gets no temporary move until it is added here.
bool SupportsTemporaryMove(ToolKind tool) {
    switch (tool) {
        case ToolKind::Select:
        case ToolKind::Lasso:
        case ToolKind::PolygonSelect:
        case ToolKind::MagicWand:
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser:
        case ToolKind::Spray:
        case ToolKind::FloodFill:
        case ToolKind::Gradient:
        case ToolKind::SmartSelect:
        case ToolKind::VisionSelect:
        case ToolKind::EllipseSelect:
        case ToolKind::MagneticLasso: return true;
        default: return false;
    }
}

bool IsEraseHeld(ToolKind tool, bool eraseKeyHeld) {
    return eraseKeyHeld && (tool == ToolKind::Pen || tool == ToolKind::Brush || tool == ToolKind::Spray);
}

HoldZoom ResolveSpacePanZoom(bool spacePanArmed, KeyModifiers modifiers) {
    if (!spacePanArmed) return HoldZoom::None;
    // Tested before Control and Meta, so holding Alt along with either zooms out.
    if (HasAny(modifiers, KeyModifiers::Alt)) return HoldZoom::Out;
    if (HasAny(modifiers, KeyModifiers::Control | KeyModifiers::Meta)) return HoldZoom::In;
    return HoldZoom::None;
}

double ApplyZoomStep(double zoom, HoldZoom direction) {
    // Checked before the direction, so a bad zoom throws even for HoldZoom::None. No zoom limits
    // are applied here: from 1, a step in gives 1.25 and a step out 0.8.
    if (!std::isfinite(zoom) || zoom <= 0)
        throw ArgumentOutOfRangeError("zoom", zoom, "zoom must be finite and greater than zero");
    if (direction == HoldZoom::In) return zoom * ZoomStep;
    if (direction == HoldZoom::Out) return zoom / ZoomStep;
    return zoom;
}

// Not every letter is its tool's initial: T gives Move, V gives Text and M gives Select. Keys not
// listed give none.
std::optional<ToolKind> ToolKeyToTool(CanvasKey key) {
    switch (key) {
        case CanvasKey::B: return ToolKind::Brush;
        case CanvasKey::C: return ToolKind::Crop;
        case CanvasKey::E: return ToolKind::Eraser;
        case CanvasKey::F: return ToolKind::FloodFill;
        case CanvasKey::G: return ToolKind::Gradient;
        case CanvasKey::I: return ToolKind::Eyedropper;
        case CanvasKey::L: return ToolKind::Lasso;
        case CanvasKey::M: return ToolKind::Select;
        case CanvasKey::P: return ToolKind::Pen;
        case CanvasKey::R: return ToolKind::Recolor;
        case CanvasKey::S: return ToolKind::CloneStamp;
        case CanvasKey::T: return ToolKind::Move;
        case CanvasKey::U: return ToolKind::Rectangle;
        case CanvasKey::V: return ToolKind::Text;
        case CanvasKey::W: return ToolKind::MagicWand;
        default: return std::nullopt;
    }
}

}  // namespace zamo::HoldKeyTools
