#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "document/Adjustment.h"
#include "document/BlendMode.h"
#include "document/PixelBuffer.h"
#include "document/PixelRect.h"
#include "document/SelfInverseEdit.h"
#include "engine/FilterJob.h"
#include "engine/ImageCalculations.h"

namespace zamo {

class Document;
class Engine;

// Filters on the active layer, Apply Image, Calculations and Fade, and the
// Filter menu's edits that make or rewrite whole layers: the curves of an
// adjustment layer and frequency separation.
class EngineFilters {
public:
    explicit EngineFilters(Engine& engine) : engine_(engine) {}
    EngineFilters(const EngineFilters&) = delete;
    EngineFilters& operator=(const EngineFilters&) = delete;

    // ---- Filters, image calculations and fade (EngineFilters.cpp) ----

    // Runs a filter of the filter library on the active layer inside the
    // selection and records "Filter: " + id when pixels changed; publishes
    // "filter_applied". A locked or non-raster active layer, or none, fails
    // with an invalid-operation error; filter errors pass through with the
    // layer as it was.
    void ApplyFilter(const std::string& id, const JsonValue* parameters);
    // The same in three steps, so that the pixel work can leave the engine's
    // thread: PrepareFilter makes the checks of ApplyFilter and copies the
    // part of the active layer the filter reads (within a selection, its
    // bounds grown by a neighbourhood filter's reach; otherwise the layer)
    // with the mask over it; RunFilter filters that copy and touches nothing
    // else (any thread); CommitFilter puts the result into the layer as
    // ApplyFilter does, recording the pixels under the selection's bounds
    // only, or returns false, changing nothing, when the layer was edited,
    // removed or locked since PrepareFilter. While the active layer's mask
    // is the one edited, the filter runs on the mask instead, as on an
    // opaque grey picture of it, and changes none of the pixels.
    FilterJob PrepareFilter(const std::string& id, std::shared_ptr<const JsonValue> parameters);
    static void RunFilter(FilterJob& job);
    bool CommitFilter(FilterJob& job);
    // The same without history, for a dialog's live preview; true when
    // pixels changed.
    bool ApplyFilterPreview(const std::string& id, const JsonValue* parameters);
    // Filter > Wavelet: denoises the active layer inside the selection with
    // the Haar wavelet denoiser (levels 1..5, strength 0..1, kept inside
    // those), recording "Wavelet Denoise" when pixels changed; true then.
    // Fails as ApplyFilter does.
    bool ApplyWaveletDenoise(int32_t levels, float strength);
    // Puts a preview's saved pixels and size back into the layer, or a
    // frame's whole buffer into it, without history, and makes activeIndex
    // (clamped to the stack, 0 without layers) the active layer again; only
    // `changed` (layer pixels, the part whose bytes differ from the
    // buffer's it replaces; none: the layer's area) is marked changed.
    // False when no layer has the id.
    bool RestorePreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                              int32_t activeIndex, const std::optional<PixelRect>& changed = std::nullopt);
    // Blends a channel of another layer of the same size into the active
    // layer ("Apply Image"); true when a pixel changed.
    bool ApplyImage(uint64_t sourceLayerId, ApplyImageChannel channel, BlendMode mode, float opacity, bool invert,
                    bool useSelection);
    // Combines a channel of each of two layers into one grey result, written
    // to the active layer ("Calculations") or made the selection.
    bool CalculateChannels(uint64_t source1, CalculationChannel channel1, bool invert1, uint64_t source2,
                           CalculationChannel channel2, float opacity, float scale, bool invert2, BlendMode mode,
                           int32_t offset, CalculationResultTarget target);
    // Fade blends the last pixel edit back over the pixels it replaced.
    bool CanFade() const;
    void PreviewFade(BlendMode mode, float opacity);
    void CancelFade();
    void CommitFade(BlendMode mode, float opacity);

    // ---- Adjustment layers and layer splits (EngineFilters.Adjustments.cpp) ----

    // A curves adjustment layer's curve: the points it keeps and the table
    // of 256 entries every colour channel maps through, as one entry
    // "Curves" that undo takes back by layer id; false for a missing, locked
    // or other layer, or a table of another size.
    bool SetCurvesAdjustment(uint64_t layerId, std::vector<std::pair<uint16_t, uint16_t>> points,
                             const std::vector<uint8_t>& table);
    // An adjustment layer's settings, of its own kind, as one entry named
    // step; false for a missing, locked or other layer.
    bool SetAdjustment(uint64_t layerId, const Adjustment& adjustment, std::string step);
    // Frequency separation: above the layer a copy blurred with the Gaussian
    // blur's parameters (" — Low Frequency"), above that the high frequencies
    // (" — High Frequency", Linear Light), each copy its own entry. A layer
    // that cannot be copied fails with an invalid-operation error; a filter
    // error passes through.
    void SeparateFrequencies(uint64_t layerId, const JsonValue* blurParameters);

private:
    Document& Doc() const;
    // The active layer, when a filter may change it; otherwise the error
    // ApplyFilter names.
    Layer& FilterTarget(const std::string& id) const;
    // InvalidOperationError unless filter id may change the layer's pixels.
    void RequireFilterable(const Layer& layer, const std::string& id) const;
    // ApplyFilter within a selection, for a filter with a region form: the
    // filter reads the layer in place and puts the selection's bounds into
    // it, the pixels it replaces into the buffer the history entry keeps,
    // with no copy of what it reads.
    // False, with nothing done, where the filter job's road serves instead
    // (no selection, an empty one, a filter without a region form).
    bool ApplyFilterToSelectionBounds(Layer& layer, const std::string& id, const JsonValue* parameters);
    // The job of a filter on the layer's mask, and its commit.
    FilterJob PrepareMaskFilter(const Layer& layer, const std::string& id, std::shared_ptr<const JsonValue> parameters);
    bool CommitMaskFilter(FilterJob& job);
    static void KeepCoverage(FilterJob& job, const Layer& layer);
    // Marks the bounds changed, where the layer has just taken a result that
    // differs from `replaced` (the pixels it had there), and records them,
    // the entry keeping that buffer.
    void CommitRegion(Layer& layer, int32_t index, const PixelRect& bounds, std::vector<uint8_t> replaced,
                      const std::string& label, uint64_t generation);
    void PublishFilterApplied(const std::string& id, bool changed);
    // Whether the filter over the runs is an edit that is its own inverse,
    // lastSelfInverse_ then holding it: for the same filter with the same
    // parameters made again, the edit kept (over the same runs) or that edit
    // over the new runs, without asking the filter again.
    bool RenewSelfInverseEdit(const std::string& id, const JsonValue* parameters,
                              const std::shared_ptr<const RegionFilters::MaskRuns>& runs);
    // "Filter: " and the id, made once for a filter applied again.
    const std::string& FilterLabel(const std::string& id);

    Engine& engine_;
    // The last self-inverse edit applied, which the same edit made again
    // (the same filter over the same selection) shares with it.
    std::shared_ptr<const ISelfInverseEdit> lastSelfInverse_;
    // What lastSelfInverse_ was made of: the filter and its parameters.
    struct SelfInverseSource {
        std::string Id;
        std::optional<JsonValue> Parameters;
    };
    SelfInverseSource selfInverseSource_;
    std::string labelledId_;
    std::string label_;
};

}  // namespace zamo
