/*
 * Carries out the align, distribute and restack commands on the layers chosen in the layers panel.
 * Align and distribute share one path: check the parameter, the document and the SVG session, read
 * the chosen ids from the layers view model, end text edits on them, hand the ids to the engine
 * and turn the counts it returns into one status message. Restacking instead works out the
 * complete new row order first and gives the engine that order.
 */
#include "shell/panels/LayerArrangeViewModel.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ArrangeOps.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerArrangeViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_ARRANGE_COMMANDS)
#undef ZAMO_COMMAND_OWNER

namespace {

struct AlignChoice {
    std::string_view Name;
    AlignTarget Target;
    std::string_view Step;
};
// A name has to match the command parameter exactly, case included: "left" finds no entry, and
// AlignLayers then does nothing. Step is the name handed to the engine with the alignment.
constexpr AlignChoice AlignChoices[] = {
    {"Left", AlignTarget::Left, "Align Left Edges"},
    {"HorizontalCenter", AlignTarget::HorizontalCenter, "Align Horizontal Centers"},
    {"Right", AlignTarget::Right, "Align Right Edges"},
    {"Top", AlignTarget::Top, "Align Top Edges"},
    {"VerticalCenter", AlignTarget::VerticalCenter, "Align Vertical Centers"},
    {"Bottom", AlignTarget::Bottom, "Align Bottom Edges"},
};

}  // namespace

// Only a reference to the layers view model is kept, so that object has to outlive this one.
LayerArrangeViewModel::LayerArrangeViewModel(EditorContext& context, LayersViewModel& layers)
    : FeatureViewModel(context), layers_(layers) {}

void LayerArrangeViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

void LayerArrangeViewModel::AlignLayers(const std::string& target) {
    const AlignChoice* choice = nullptr;
    for (const AlignChoice& c : AlignChoices)
        if (c.Name == target) choice = &c;
    const auto engine = Context().ActiveDocument();
    if (!engine || !choice || layers_.RefusedDuringSvgSession("align layers")) return;
    const std::vector<uint64_t> ids = layers_.SelectedLayerIds();
    if (ids.empty()) {
        SetStatusMessage("Select two or more layers to align");
        return;
    }
    // Text edits end before the engine call, so no chosen layer is arranged with its edit still
    // open.
    for (uint64_t id : ids) layers_.EndTextEditOn(id);
    // Several layers line up with each other, one with the canvas; a
    // selection is what either lines up with when there is one.
    std::optional<PixelRect> reference;
    // MaxX and MaxY are the last pixels inside the selection, while the rectangle's right and
    // bottom lie one past the end, as in the canvas rectangle below. A selection over columns 10
    // to 19 gives the edges 10 and 20.
    if (const std::optional<MaskBounds> selection = engine->SelectionBounds())
        reference = PixelRect{static_cast<int32_t>(selection->MinX), static_cast<int32_t>(selection->MinY),
                              static_cast<int32_t>(selection->MaxX) + 1, static_cast<int32_t>(selection->MaxY) + 1};
    // Taken before the canvas can fill the reference; afterwards a set reference would no longer
    // tell a selection from the canvas.
    const bool toSelection = reference.has_value();
    if (!reference && ids.size() == 1) reference = PixelRect{0, 0, engine->Document().Width, engine->Document().Height};
    const ArrangeOutcome outcome = engine->AlignLayers(ids, choice->Target, reference, std::string(choice->Step));
    const I18nService& texts = Context().Translations();
    // The order of these tests matters. Zero arranged layers must come first, because 0 locked
    // equals 0 arranged and would otherwise be reported as position-locked. With 3 arranged, 2
    // locked and 1 moved, the chain runs on to the message that gives both counts.
    if (outcome.Arranged == 0) {
        SetStatusMessage("The selected layers have no content to align");
    } else if (outcome.Arranged == 1 && !reference) {
        // The others hold nothing to line up with.
        SetStatusMessage("Select two or more layers to align");
    } else if (outcome.Locked == outcome.Arranged) {
        SetStatusMessage("The selected layers are position-locked and were not moved");
    } else if (outcome.Moved == 0) {
        SetStatusMessage("The layers are already aligned");
    } else if (outcome.Locked > 0) {
        // Each clause is worded by its own count: "Aligned 1 layer; 2 position-locked layers...".
        const std::string moved[] = {std::to_string(outcome.Moved)};
        // The first part is an already worded phrase, the second a bare number; the outer text
        // takes its plural form from the locked count.
        const std::string parts[] = {texts.GetPlural("Counted.Code.Status.Aligned0LayerS", outcome.Moved, moved),
                                     std::to_string(outcome.Locked)};
        SetStatusMessage(texts.GetPlural("Counted.Code.Status.Aligned0LayerS1PositionLockedLayerSStayedInPlace",
                                         outcome.Locked, parts));
    } else if (toSelection) {
        const std::string parts[] = {std::to_string(outcome.Moved)};
        SetStatusMessage(texts.GetPlural("Counted.Code.Status.Aligned0LayerSToTheSelection", outcome.Moved, parts));
    } else if (ids.size() == 1) {
        SetStatusMessage("Aligned the layer to the canvas");
    } else {
        const std::string parts[] = {std::to_string(outcome.Moved)};
        SetStatusMessage(texts.GetPlural("Counted.Code.Status.Aligned0LayerS", outcome.Moved, parts));
    }
}

void LayerArrangeViewModel::DistributeLayers(const std::string& axis) {
    if (axis != "Horizontal" && axis != "Vertical") return;
    const auto engine = Context().ActiveDocument();
    if (!engine || layers_.RefusedDuringSvgSession("distribute layers")) return;
    const std::vector<uint64_t> ids = layers_.SelectedLayerIds();
    // This counts the chosen layers, before any text edit is ended; the engine's own count is
    // tested again below.
    if (ids.size() < 3) {
        SetStatusMessage("Distribute needs three or more layers");
        return;
    }
    for (uint64_t id : ids) layers_.EndTextEditOn(id);
    const bool horizontal = axis == "Horizontal";
    const ArrangeOutcome outcome =
        engine->DistributeLayers(ids, horizontal ? DistributeAxis::Horizontal : DistributeAxis::Vertical,
                                 horizontal ? "Distribute Horizontally" : "Distribute Vertically");
    const I18nService& texts = Context().Translations();
    // Fewer layers may be arranged than were chosen: 4 chosen with 2 arranged and 1 locked ends
    // here, with the message that mentions the locks.
    if (outcome.Arranged < 3) {
        SetStatusMessage(outcome.Locked > 0 ? "Distribute needs three or more layers that are not position-locked"
                                            : "Distribute needs three or more layers");
    } else if (outcome.Moved == 0) {
        SetStatusMessage("The layers are already evenly spaced");
    } else {
        // Three or more layers moved, so the locked count is the one that picks the form.
        const std::string parts[] = {std::to_string(outcome.Arranged), std::to_string(outcome.Locked)};
        SetStatusMessage(texts.GetPlural(
            outcome.Locked > 0 ? "Counted.Code.Status.Distributed0LayersWithEqualGaps1PositionLockedLayerSStayedInPlace"
                               : "Counted.Code.Status.Distributed0LayersWithEqualGaps",
            outcome.Locked > 0 ? outcome.Locked : outcome.Arranged, parts));
    }
}

// True means the request was dealt with, even if nothing moved; false tells the caller that fewer
// than two layers are chosen.
bool LayerArrangeViewModel::ArrangeChosenLayers(LayerArrangeStep step, std::string_view stepName,
                                                std::string_view unmoved) {
    const std::vector<uint64_t> chosen = layers_.SelectedLayerIds();
    if (chosen.size() < 2) return false;
    const auto engine = Context().ActiveDocument();
    if (!engine) return true;
    std::vector<LayerInfo> topFirst = engine->Layers();
    // The engine's list is reversed because the row order is worked out from the top layer down,
    // and the wanted ids are compared with this same reversed list.
    std::reverse(topFirst.begin(), topFirst.end());
    const std::vector<uint64_t> wanted = ArrangedRowOrder(topFirst, chosen, step);
    // Given both ends, the comparison also fails when the two lists differ in length, rather than
    // reading past the shorter one.
    const bool same = std::equal(wanted.begin(), wanted.end(), topFirst.begin(), topFirst.end(),
                                 [](uint64_t id, const LayerInfo& info) { return info.Id == id; });
    // The engine keeps the choice with the step, so the rows show it again.
    if (same || !engine->ArrangeLayers(wanted, std::string(stepName))) {
        if (!unmoved.empty()) SetStatusMessage(std::string(unmoved));
        return true;
    }
    layers_.RefreshLayers();
    return true;
}

}  // namespace zamo
