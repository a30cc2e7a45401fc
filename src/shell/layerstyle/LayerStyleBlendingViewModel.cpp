/*
 * Reads and writes the selected layer's blend-if ranges and the global light angle directly on the
 * active document, keeping no copy of the current values. Register exposes the angle and the eight
 * range bytes as bindings whose setters go through EngineService::SetLayerRendering. Handle writes
 * and resets share ApplyBlendIfEdit, which edits a copy of the stored ranges and stores it back.
 * RememberBaseline has to run before the edits that are to be undone, since RestoreBaseline and
 * EditStartOf both work from what it recorded.
 */
#include "shell/layerstyle/LayerStyleBlendingViewModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/ILayerSelection.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerStyleBlendingViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_STYLE_BLENDING_COMMANDS)
#undef ZAMO_COMMAND_OWNER

namespace {

// The order is a rule: Register derives the pair, handle and end from the index. Index 6, for
// example, is in the second four, has remainder 2 by four and is even, so it means Underlying,
// White, start.
constexpr std::array<std::string_view, 8> BlendIfNames{"BlendIfThisLayerBlackStart",  "BlendIfThisLayerBlackEnd",
                                                       "BlendIfThisLayerWhiteStart",  "BlendIfThisLayerWhiteEnd",
                                                       "BlendIfUnderlyingBlackStart", "BlendIfUnderlyingBlackEnd",
                                                       "BlendIfUnderlyingWhiteStart", "BlendIfUnderlyingWhiteEnd"};

// Returns a reference into the given range, so that the same choice of byte serves both reading
// and writing.
uint8_t& RangeByte(BlendIfRange& range, LayerStyleBlendingViewModel::BlendIfHandle handle, bool end) {
    if (handle == LayerStyleBlendingViewModel::BlendIfHandle::Black) return end ? range.BlackEnd : range.BlackStart;
    return end ? range.WhiteEnd : range.WhiteStart;
}

}  // namespace

LayerStyleBlendingViewModel::LayerStyleBlendingViewModel(EditorContext& context, std::function<void()> changed)
    : FeatureViewModel(context), changed_(std::move(changed)) {}

void LayerStyleBlendingViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    registry.AddComputed("CanEditLayerBlendIf", [this] { return BindingValue(CanEditLayerBlendIf()); },
                         {"SelectedLayerIndex", "ActiveEngine"});
    registry.AddComputed(
        "LayerStyleGlobalLightAngle", [this] { return BindingValue(LayerStyleGlobalLightAngle()); }, {},
        [this](const BindingValue& v) {
            if (const double* d = std::get_if<double>(&v)) SetLayerStyleGlobalLightAngle(*d);
        });
    // The captured values are fixed per name, so each binding reads and writes exactly one of the
    // eight bytes. A value that is not a double is ignored.
    for (size_t i = 0; i < BlendIfNames.size(); ++i) {
        const auto pair = i < 4 ? BlendIfPair::ThisLayer : BlendIfPair::Underlying;
        const auto handle = (i % 4) < 2 ? BlendIfHandle::Black : BlendIfHandle::White;
        const bool end = i % 2 == 1;
        registry.AddComputed(
            BlendIfNames[i], [this, pair, handle, end] { return BindingValue(ReadBlendIf(pair, handle, end)); }, {},
            [this, pair, handle, end](const BindingValue& v) {
                if (const double* d = std::get_if<double>(&v)) WriteBlendIf(pair, handle, end, *d);
            });
    }
}

std::shared_ptr<EngineService> LayerStyleBlendingViewModel::ActiveEngine() const { return Context().ActiveDocument(); }

uint64_t LayerStyleBlendingViewModel::SelectedLayerId() const {
    const ILayerSelection* layers = Context().Find<ILayerSelection>();
    return layers ? layers->SelectedLayerId() : 0;
}

bool LayerStyleBlendingViewModel::CanEditLayerBlendIf() const {
    return SelectedLayerId() != 0 && ActiveEngine() != nullptr;
}

double LayerStyleBlendingViewModel::LayerStyleGlobalLightAngle() const {
    const auto engine = ActiveEngine();
    return engine ? engine->Document().GlobalLightAngle() : 120.0;
}

void LayerStyleBlendingViewModel::SetLayerStyleGlobalLightAngle(double degrees) {
    const auto engine = ActiveEngine();
    if (!engine || std::isnan(degrees)) return;
    // Only the angle is passed: the empty second argument stands for no change of ranges, and
    // layer id 0 names no layer.
    engine->SetLayerRendering(0, std::nullopt, static_cast<float>(degrees));
    OnPropertyChanged("LayerStyleGlobalLightAngle");
    changed_();
}

double LayerStyleBlendingViewModel::ReadBlendIf(BlendIfPair pair, BlendIfHandle handle, bool end) const {
    const auto engine = ActiveEngine();
    const Layer* layer = engine ? engine->Document().GetLayerById(SelectedLayerId()) : nullptr;
    // A layer without stored ranges, or no layer at all, reads as the full range: 0 for both black
    // ends, 255 for both white ends.
    if (!layer || !layer->BlendIf) return handle == BlendIfHandle::Black ? 0 : 255;
    // RangeByte needs a range it may modify, so it is given a local copy instead of the document's
    // layer.
    BlendIfRanges ranges = *layer->BlendIf;
    return RangeByte(pair == BlendIfPair::ThisLayer ? ranges.ThisLayer : ranges.Underlying, handle, end);
}

// With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4, while -4 is clamped to 0 and 300
// to 255. The clamp has to come before the cast to a byte. A handle write keeps the ranges stored
// even if they now pass everything; only a reset drops them.
void LayerStyleBlendingViewModel::WriteBlendIf(BlendIfPair pair, BlendIfHandle handle, bool end, double value) {
    // Half to even; NaN reads as 0; the four values are stored unsorted.
    const double rounded = std::isnan(value) ? 0 : std::clamp(std::nearbyint(value), 0.0, 255.0);
    ApplyBlendIfEdit(
        [&](BlendIfRanges& ranges) {
            RangeByte(pair == BlendIfPair::ThisLayer ? ranges.ThisLayer : ranges.Underlying, handle, end) =
                static_cast<uint8_t>(rounded);
        },
        false);
}

void LayerStyleBlendingViewModel::ResetLayerBlendIf(const std::string& group) {
    if (group != "ThisLayer" && group != "Underlying") return;
    ApplyBlendIfEdit(
        [&](BlendIfRanges& ranges) {
            (group == "ThisLayer" ? ranges.ThisLayer : ranges.Underlying) = BlendIfRange::FullRange();
        },
        true);
}

void LayerStyleBlendingViewModel::ApplyBlendIfEdit(const std::function<void(BlendIfRanges&)>& edit,
                                                   bool dropWhenPassive) {
    const auto engine = ActiveEngine();
    const uint64_t layerId = SelectedLayerId();
    const Layer* layer = engine ? engine->Document().GetLayerById(layerId) : nullptr;
    if (layerId == 0 || !layer) return;
    // A layer without ranges starts from default ones, so editing one byte also creates the other
    // seven.
    BlendIfRanges ranges = layer->BlendIf.value_or(BlendIfRanges{});
    edit(ranges);
    const std::optional<BlendIfRanges> kept =
        dropWhenPassive && ranges.IsPassive() ? std::nullopt : std::optional(ranges);
    // The outer optional says that the ranges are to be set, the inner one what to: an empty inner
    // value removes them from the layer.
    engine->SetLayerRendering(layerId, std::optional<std::optional<BlendIfRanges>>(kept), std::nullopt);
    NotifyLayerBlendIfChanged();
    changed_();
}

void LayerStyleBlendingViewModel::NotifyLayerBlendIfChanged() {
    for (std::string_view name : BlendIfNames) OnPropertyChanged(name);
    OnPropertyChanged("CanEditLayerBlendIf");
}

// The engine is held weakly, so the baseline does not keep a closed document alive. With no layer
// or engine it records no ranges and, without an engine, an angle of 120.
void LayerStyleBlendingViewModel::RememberBaseline(const std::weak_ptr<EngineService>& engine, uint64_t layerId) {
    const auto service = engine.lock();
    const Layer* layer = service ? service->Document().GetLayerById(layerId) : nullptr;
    baseline_ = Baseline{engine, layerId, layer ? layer->BlendIf : std::nullopt,
                         service ? service->Document().GlobalLightAngle() : 120.0f};
}

void LayerStyleBlendingViewModel::RestoreBaseline() {
    const auto engine = baseline_.Engine.lock();
    if (!engine) return;
    const Layer* layer = engine->Document().GetLayerById(baseline_.LayerId);
    const Document& current = engine->Document();
    // If the layer has been deleted since, its ranges are left out, but the global light can still
    // be put back.
    const bool blendIfChanged = layer && layer->BlendIf != baseline_.BlendIf;
    const bool lightChanged = current.GlobalLightAngle() != baseline_.GlobalLight;
    if (!blendIfChanged && !lightChanged) return;
    std::optional<std::optional<BlendIfRanges>> blendIf;
    // The outer optional is filled even when the baseline held no ranges, which makes the restore
    // remove those added since. Left empty, it would mean no change.
    if (blendIfChanged) blendIf.emplace(baseline_.BlendIf);
    engine->SetLayerRendering(baseline_.LayerId, std::move(blendIf),
                              lightChanged ? std::optional(baseline_.GlobalLight) : std::nullopt);
    OnPropertyChanged("LayerStyleGlobalLightAngle");
}

std::optional<EngineEffects::EditStart> LayerStyleBlendingViewModel::EditStartOf(
    const std::shared_ptr<EngineService>& engine, uint64_t layerId) const {
    // The null test comes first because an expired baseline locks to null and would otherwise
    // compare equal to a null engine.
    if (!engine || baseline_.Engine.lock() != engine || baseline_.LayerId != layerId) return std::nullopt;
    return EngineEffects::EditStart{baseline_.BlendIf, baseline_.GlobalLight};
}

}  // namespace zamo
