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
#include "document/Layer.h"
#include "document/PixelBuffer.h"
#include "document/PixelRect.h"
#include "engine/FilterJob.h"
#include "engine/ImageCalculations.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's filters and their live previews (FilterEdits.cpp).
class FilterEdits : public EngineEditFamily<FilterEdits> {
public:
    // A filter of the library on the active layer inside the selection, one
    // history entry when pixels changed; a refresh and one Changed. Fails as
    // the engine's filter does, with the layer as it was.
    void ApplyFilter(const std::string& filterId, const JsonValue* parameters);
    // Image > Apply Image and Calculations: one history entry, a refresh and
    // one Changed, when they changed something.
    bool ApplyImage(uint64_t sourceLayerId, ApplyImageChannel channel, BlendMode mode, float opacity, bool invert,
                    bool useSelection);
    bool CalculateChannels(uint64_t source1, CalculationChannel channel1, bool invert1, uint64_t source2,
                           CalculationChannel channel2, float opacity, float scale, bool invert2, BlendMode mode,
                           int32_t offset, CalculationResultTarget target);
    // A filter run off the engine's thread: the prepare copies what the
    // filter reads (no refresh), RunFilter filters the copy on any thread,
    // the commit puts the result in as one entry with a refresh and one
    // Changed, or returns false when the layer changed meanwhile.
    FilterJob PrepareFilter(const std::string& filterId, std::shared_ptr<const JsonValue> parameters);
    static void RunFilter(FilterJob& job);
    bool CommitFilter(FilterJob& job);
    // Filter > Wavelet denoise and Vectorize Bitmap: one entry, a refresh and
    // one Changed; false when nothing changed.
    bool ApplyWaveletDenoise(int32_t levels, float strength);
    bool VectorizeActiveLayer(uint8_t threshold, float tolerance);
    // A curves adjustment layer's curve (the points it keeps and the table
    // its channels map through) as one entry; false for a missing, locked or
    // other layer. A refresh and one Changed.
    bool SetCurvesAdjustment(uint64_t layerId, std::vector<std::pair<uint16_t, uint16_t>> points,
                             const std::vector<uint8_t>& table);
    // Layer > New Adjustment Layer: a layer of those settings above the
    // active layer, active, as one entry; a refresh and one Changed.
    uint64_t AddAdjustmentLayer(std::string name, Adjustment adjustment);
    // An adjustment layer's settings as one entry named step; false for a
    // missing, locked or other layer. A refresh and one Changed.
    bool SetAdjustment(uint64_t layerId, const Adjustment& adjustment, std::string step);
    // An adjustment layer shown with the settings a dialog is trying, and
    // then with its own again: no history, the modified mark as it was, a
    // refresh. False for a layer that is gone or no adjustment layer.
    bool PreviewAdjustment(uint64_t layerId, const Adjustment& shown);
    // Frequency separation of the layer into a blurred and a high-frequency
    // copy above it; a refresh and one Changed. A failure midway leaves the
    // steps before it, not shown yet.
    void SeparateFrequencies(uint64_t layerId, const JsonValue* blurParameters);
    // A raster layer with raster data whose paint is not locked.
    static bool CanEditRasterLayer(const Layer* layer);

    // ---- A border previewed aside ----
    // The border dialog's preview grows the canvas and may add a layer, with
    // the document's history out of the way: the run and the revert refresh
    // and raise Changed once, the keep makes the run one entry.
    void RunBorderPreview(int32_t growth, int32_t width, int32_t height, std::optional<std::string> newLayerName,
                          const std::string& filterId, const JsonValue& parameters);
    // Nothing when no preview is shown.
    void RevertBorderPreview();
    // False when the run changed nothing, so that no entry was made.
    bool KeepBorderPreview(std::string description);
    // A filter dialog's live preview on the active layer; no history.
    bool ApplyFilterPreview(const std::string& filterId, const JsonValue* parameters);
    // Puts the pixels a preview saved back into its layer (no history) and
    // shows them.
    bool RestorePreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                              int32_t activeIndex);
    // The same, or a preview frame's whole buffer (`changed`: the part of
    // the layer it changes, none: all), without a refresh: the preview shows
    // its frame itself.
    bool PutPreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                          int32_t activeIndex, const std::optional<PixelRect>& changed = std::nullopt);
    // The selection in the layer's own pixels; empty without a selection.
    std::vector<uint8_t> LayerSelectionMask(uint64_t layerId);

protected:
    FilterEdits() = default;
};

}  // namespace zamo
