/*
 * Remembers which tool was used last in each toolbox slot and works out the icon each family
 * button shows. A flyout row arrives in SelectSubTool, which checks it against SlotTools, records
 * it in slotLastUsed_, switches the tool through ToolsViewModel and then announces the icons. The
 * icon getters run through ResolveFamilyIcon, which reads both the current tool and that record.
 */
#include "shell/tools/ToolFamiliesViewModel.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "core/NumberText.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

bool Contains(std::span<const ToolKind> family, ToolKind kind) {
    return std::find(family.begin(), family.end(), kind) != family.end();
}

}  // namespace

#define ZAMO_COMMAND_OWNER ToolFamiliesViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_TOOL_FAMILIES_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ToolFamiliesViewModel::ToolFamiliesViewModel(EditorContext& context, ToolsViewModel& tools)
    : FeatureViewModel(context), tools_(tools) {
    context.Offer<IToolFamilies>(*this);
}

void ToolFamiliesViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

// "29:Symmetry" splits into slot 29 and Symmetry, which TransformFamilyTools holds, so it is
// recorded and made current. "6:Lasso" parses but is dropped, since the paint family has no Lasso.
void ToolFamiliesViewModel::SelectSubTool(const std::string& parameter) {
    const auto colon = parameter.find(':');
    if (colon == std::string::npos || parameter.find(':', colon + 1) != std::string::npos) return;
    const std::optional<int32_t> slot = ParseInt32Invariant(std::string_view(parameter).substr(0, colon));
    const std::optional<ToolKind> kind = ToolKinds::Parse(std::string_view(parameter).substr(colon + 1));
    if (!slot || !kind || !Contains(SlotTools(*slot), *kind)) return;
    slotLastUsed_[*slot] = *kind;
    tools_.SetCurrentTool(*kind);
    // Announced last, when both values that ResolveFamilyIcon reads are already new.
    NotifyFamilyIcons();
}

// The spans view static constexpr arrays, so they never dangle. A new flyout slot needs a case
// here, or SelectSubTool ignores its rows.
std::span<const ToolKind> ToolFamiliesViewModel::SlotTools(int32_t slot) {
    switch (slot) {
        case SelectFamilySlot: return SelectFamilyTools;
        case PaintFamilySlot: return PaintFamilyTools;
        case ShapesFlyoutSlot: return ShapesFlyoutTools;
        case RetouchFamilySlot: return RetouchFamilyTools;
        case AiRetouchFlyoutSlot: return AiRetouchFlyoutTools;
        case AiSelectionFlyoutSlot: return AiSelectionFlyoutTools;
        case FlowchartFlyoutSlot: return FlowchartFlyoutTools;
        case TransformFamilySlot: return TransformFamilyTools;
        case FilterFamilySlot: return FilterFamilyTools;
        default: return {};
    }
}

ToolKind ToolFamiliesViewModel::GetSlotLastUsed(int32_t slotIndex, ToolKind fallback) const {
    const auto found = slotLastUsed_.find(slotIndex);
    return found != slotLastUsed_.end() ? found->second : fallback;
}

// Covers just the five families, whose buttons show a remembered member; the other flyouts get an
// entry through SelectSubTool alone. No tool belongs to two families, so the first hit is the only
// one. No icon change is announced here.
void ToolFamiliesViewModel::RecordFamilyLastUsed(ToolKind kind) {
    const std::pair<std::span<const ToolKind>, int32_t> families[] = {{SelectFamilyTools, SelectFamilySlot},
                                                                      {PaintFamilyTools, PaintFamilySlot},
                                                                      {RetouchFamilyTools, RetouchFamilySlot},
                                                                      {TransformFamilyTools, TransformFamilySlot},
                                                                      {FilterFamilyTools, FilterFamilySlot}};
    for (const auto& [tools, slot] : families) {
        if (!Contains(tools, kind)) continue;
        slotLastUsed_[slot] = kind;
        return;
    }
}

// The names must match the icon getters below. All five go out together, because a tool change can
// alter the button of the family being left as well as the one entered.
void ToolFamiliesViewModel::NotifyFamilyIcons() {
    for (std::string_view name : {"SelectFamilyIconSource", "PaintFamilyIconSource", "RetouchFamilyIconSource",
                                  "TransformFamilyIconSource", "FilterFamilyIconSource"})
        OnPropertyChanged(name);
}

// PolygonSelect shares the "lasso" icon file with Lasso, so without this substitution the button
// would look the same for both.
std::string ToolFamiliesViewModel::FamilyIconSource(ToolKind member) {
    return ToolKinds::IconSource(member == ToolKind::PolygonSelect ? "vector_polygon" : ToolKinds::IconFile(member));
}

// With Eraser current the paint button shows Eraser; once Move is current it shows the tool
// recorded for slot 6, or Brush if there is no record.
ToolKind ToolFamiliesViewModel::ResolveFamilyIcon(std::span<const ToolKind> family, int32_t familySlot,
                                                  ToolKind fallback) const {
    if (Contains(family, tools_.CurrentTool())) return tools_.CurrentTool();
    return GetSlotLastUsed(familySlot, fallback);
}

std::string ToolFamiliesViewModel::SelectFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(SelectFamilyTools, SelectFamilySlot, ToolKind::Select));
}
std::string ToolFamiliesViewModel::PaintFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(PaintFamilyTools, PaintFamilySlot, ToolKind::Brush));
}
std::string ToolFamiliesViewModel::RetouchFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(RetouchFamilyTools, RetouchFamilySlot, ToolKind::CloneStamp));
}
std::string ToolFamiliesViewModel::TransformFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(TransformFamilyTools, TransformFamilySlot, ToolKind::Transform));
}
// The family has one member, which is also the fallback, so the result is the LensCorrection icon
// in every case.
std::string ToolFamiliesViewModel::FilterFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(FilterFamilyTools, FilterFamilySlot, ToolKind::LensCorrection));
}

}  // namespace zamo
