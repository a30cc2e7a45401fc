/*
 * Joins what is known about each catalogued tool, its toolbox slot and its settings section, into
 * one lookup table keyed by kind. BuildDescriptors scans the toolbox slots and asks
 * ResolveSettingsKind once per kind; Descriptors keeps the result in a function-local static that
 * Get and All read. Label, icon and colour answers are not stored: the descriptor derives them
 * from its Kind through ToolKinds.
 */
#include "shell/tools/ToolCatalog.h"

#include <algorithm>

#include "core/Errors.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolSlot.h"

namespace zamo {

std::string ToolDescriptor::Label() const { return ToolKinds::Label(Kind); }

std::string ToolDescriptor::IconSource() const { return ToolKinds::IconSource(ToolKinds::IconFile(Kind)); }

bool ToolDescriptor::HasMeaningfulColor() const {
    return ToolKinds::IsDrawTool(Kind) || ToolKinds::IsShape(Kind) || Kind == ToolKind::FloodFill ||
           Kind == ToolKind::Gradient || Kind == ToolKind::Text || Kind == ToolKind::Recolor;
}

namespace ToolCatalog {

// The two group tests run first, so the switch names only kinds outside both: Eraser leaves as
// Brush and FlowchartDelay as Vector. A kind named nowhere here, such as Crop, gets None.
ToolSettingsKind ResolveSettingsKind(ToolKind tool) {
    using K = ToolKind;
    if (ToolKinds::IsDrawTool(tool)) return ToolSettingsKind::Brush;
    if (ToolKinds::IsShape(tool)) return ToolSettingsKind::Vector;
    switch (tool) {
        case K::Text: return ToolSettingsKind::Text;
        case K::Gradient: return ToolSettingsKind::Gradient;
        case K::Recolor:
        case K::RedEyeRemoval:
        case K::SpotRemoval:
        case K::CloneStamp: return ToolSettingsKind::Retouch;
        case K::SmartPatch:
        case K::AiObjectRemoval:
        case K::SmartSelect:
        case K::VisionSelect: return ToolSettingsKind::Ai;
        case K::Select:
        case K::Lasso:
        case K::PolygonSelect:
        case K::MagicWand:
        case K::EllipseSelect:
        case K::MagneticLasso: return ToolSettingsKind::Selection;
        default: return ToolSettingsKind::None;
    }
}

std::map<ToolKind, ToolDescriptor> BuildDescriptors() {
    std::map<ToolKind, ToolDescriptor> descriptors;
    const auto slots = ToolSlot::All();
    for (ToolKind kind : ToolKinds::All()) {
        int32_t slotIndex = -1;
        // Slots are searched in ToolSlot::All order and the first one holding the kind wins, so a
        // tool placed in two slots would report the earlier.
        for (const ToolSlot& slot : slots) {
            if (std::find(slot.Tools->begin(), slot.Tools->end(), kind) != slot.Tools->end()) {
                slotIndex = slot.Index;
                break;
            }
        }
        descriptors.emplace(kind, ToolDescriptor{kind, slotIndex, ResolveSettingsKind(kind)});
    }
    return descriptors;
}

const std::map<ToolKind, ToolDescriptor>& Descriptors() {
    static const std::map<ToolKind, ToolDescriptor> descriptors = BuildDescriptors();
    return descriptors;
}

std::vector<ToolDescriptor> All() {
    std::vector<ToolDescriptor> all;
    all.reserve(ToolKinds::All().size());
    for (ToolKind kind : ToolKinds::All()) {
        // The lookup cannot miss, since the map was filled from this same list.
        all.push_back(Descriptors().at(kind));
    }
    return all;
}

// A kind that ToolKinds::All leaves out, such as SvgAddAnchor, throws. The returned reference
// stays valid because the map is const and lives until program exit.
const ToolDescriptor& Get(ToolKind tool) {
    const auto& descriptors = Descriptors();
    auto found = descriptors.find(tool);
    if (found == descriptors.end()) {
        throw KeyNotFoundError("The given key '" + ToolKinds::MemberName(tool) +
                               "' was not present in the dictionary.");
    }
    return found->second;
}

}  // namespace ToolCatalog

}  // namespace zamo
