#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/tools/IToolFamilies.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

class ToolsViewModel;

#define ZAMO_TOOL_FAMILIES_COMMANDS(C) C(RelayCommand<std::string>, SelectSubToolCommand, SelectSubTool, nullptr)

// The toolbox's slots whose flyouts hold several tools: the families
// (select, paint, retouch, transform, filter), whose button shows the
// current member or the one used last, and the other flyouts that pick a
// tool by slot. It offers itself as IToolFamilies.
class ToolFamiliesViewModel final : public FeatureViewModel, public IToolFamilies {
public:
    ToolFamiliesViewModel(EditorContext& context, ToolsViewModel& tools);

    ZAMO_COMMAND_PROPERTIES(ZAMO_TOOL_FAMILIES_COMMANDS, ToolFamiliesViewModel)

public:
    void Register(BindingRegistry& registry) override;

    static constexpr int32_t SelectFamilySlot = 1;
    static constexpr int32_t PaintFamilySlot = 6;
    static constexpr int32_t RetouchFamilySlot = 24;
    static constexpr int32_t TransformFamilySlot = 29;
    static constexpr int32_t FilterFamilySlot = 30;
    static constexpr std::array<ToolKind, 6> SelectFamilyTools = {ToolKind::Select,        ToolKind::EllipseSelect,
                                                                  ToolKind::Lasso,         ToolKind::PolygonSelect,
                                                                  ToolKind::MagneticLasso, ToolKind::MagicWand};
    static constexpr std::array<ToolKind, 3> PaintFamilyTools = {ToolKind::Brush, ToolKind::Eraser, ToolKind::Spray};
    static constexpr std::array<ToolKind, 3> RetouchFamilyTools = {ToolKind::CloneStamp, ToolKind::SpotRemoval,
                                                                   ToolKind::RedEyeRemoval};
    static constexpr std::array<ToolKind, 2> TransformFamilyTools = {ToolKind::Transform, ToolKind::Symmetry};
    static constexpr std::array<ToolKind, 1> FilterFamilyTools = {ToolKind::LensCorrection};
    // The other toolbox flyouts whose rows pick a tool by slot.
    static constexpr int32_t ShapesFlyoutSlot = 23;
    static constexpr int32_t AiRetouchFlyoutSlot = 26;
    static constexpr int32_t AiSelectionFlyoutSlot = 27;
    static constexpr int32_t FlowchartFlyoutSlot = 28;
    static constexpr std::array<ToolKind, 12> ShapesFlyoutTools = {
        ToolKind::VectorArrow, ToolKind::VectorStar,     ToolKind::VectorPolygon, ToolKind::VectorRhombus,
        ToolKind::VectorHeart, ToolKind::VectorCylinder, ToolKind::VectorBubble,  ToolKind::VectorGear,
        ToolKind::VectorCross, ToolKind::VectorCrescent, ToolKind::VectorBolt,    ToolKind::VectorArrow4};
    static constexpr std::array<ToolKind, 2> AiRetouchFlyoutTools = {ToolKind::SmartPatch, ToolKind::AiObjectRemoval};
    static constexpr std::array<ToolKind, 2> AiSelectionFlyoutTools = {ToolKind::SmartSelect, ToolKind::VisionSelect};
    static constexpr std::array<ToolKind, 14> FlowchartFlyoutTools = {
        ToolKind::OrthogonalConnector,        ToolKind::SmoothConnector,          ToolKind::FlowchartStartEnd,
        ToolKind::FlowchartProcess,           ToolKind::FlowchartDecision,        ToolKind::FlowchartInputOutput,
        ToolKind::FlowchartPredefinedProcess, ToolKind::FlowchartDocument,        ToolKind::FlowchartDatabase,
        ToolKind::FlowchartManualInput,       ToolKind::FlowchartPreparation,     ToolKind::FlowchartDelay,
        ToolKind::FlowchartDisplay,           ToolKind::FlowchartOffPageConnector};
    // The tools a slot's flyout offers: a family's members, or one of the
    // flyouts above; empty for a slot that no flyout has.
    static std::span<const ToolKind> SlotTools(int32_t slot);

    // "slot:Kind", such as "29:Symmetry", for a tool of that slot's flyout;
    // anything else is ignored.
    void SelectSubTool(const std::string& parameter);
    ToolKind GetSlotLastUsed(int32_t slotIndex, ToolKind fallback) const;
    void RecordFamilyLastUsed(ToolKind kind) override;
    void NotifyFamilyIcons();
    static std::string FamilyIconSource(ToolKind member);
    ToolKind ResolveFamilyIcon(std::span<const ToolKind> family, int32_t familySlot, ToolKind fallback) const;
    std::string SelectFamilyIconSource() const;
    std::string PaintFamilyIconSource() const;
    std::string RetouchFamilyIconSource() const;
    std::string TransformFamilyIconSource() const;
    std::string FilterFamilyIconSource() const;

private:
    ToolsViewModel& tools_;
    std::map<int32_t, ToolKind> slotLastUsed_;
};

}  // namespace zamo
