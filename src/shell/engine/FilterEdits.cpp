/*
 * Passes filter, adjustment and preview requests to the engine behind Core() and then brings the
 * view up to date. Methods that start new work on the pixels call EndHeldGesture first, so a
 * stroke still being drawn is closed before the engine reads or changes the layer. Some refresh
 * whatever the engine answers, others only when it reports a change. A filter run in the
 * background goes through PrepareFilter, RunFilter and CommitFilter in that order, with the
 * FilterJob carrying its state between them. A border preview is a run followed by a revert or a
 * keep, and its state stays in the engine.
 */
#include "shell/engine/FilterEdits.h"

#include "document/Document.h"
#include "shell/engine/EngineEditing.h"

namespace zamo {

void FilterEdits::ApplyFilter(const std::string& filterId, const JsonValue* parameters) {
    EndHeldGesture();
    Core().Filters().ApplyFilter(filterId, parameters);
    // Reached only when the engine call returns: a filter that throws skips both the refresh and
    // the notification.
    RefreshAndNotifyOnce();
}

bool FilterEdits::ApplyImage(uint64_t sourceLayerId, ApplyImageChannel channel, BlendMode mode, float opacity,
                             bool invert, bool useSelection) {
    EndHeldGesture();
    const bool changed = Core().Filters().ApplyImage(sourceLayerId, channel, mode, opacity, invert, useSelection);
    // When this is false the view is left alone, but the held gesture has ended all the same,
    // because that happens before the engine decides.
    if (changed) RefreshAndNotifyOnce();
    return changed;
}

bool FilterEdits::CalculateChannels(uint64_t source1, CalculationChannel channel1, bool invert1, uint64_t source2,
                                    CalculationChannel channel2, float opacity, float scale, bool invert2,
                                    BlendMode mode, int32_t offset, CalculationResultTarget target) {
    EndHeldGesture();
    const bool changed = Core().Filters().CalculateChannels(source1, channel1, invert1, source2, channel2, opacity,
                                                            scale, invert2, mode, offset, target);
    if (changed) RefreshAndNotifyOnce();
    return changed;
}

FilterJob FilterEdits::PrepareFilter(const std::string& filterId, std::shared_ptr<const JsonValue> parameters) {
    // The gesture has to end before the engine copies its input, or the job would filter pixels
    // that lack the rest of the stroke.
    EndHeldGesture();
    return Core().Filters().PrepareFilter(filterId, std::move(parameters));
}

// Static and without Core(): it works on the job alone, which is what lets it run away from the
// engine's thread.
void FilterEdits::RunFilter(FilterJob& job) { zamo::EngineFilters::RunFilter(job); }

bool FilterEdits::CommitFilter(FilterJob& job) {
    const bool committed = Core().Filters().CommitFilter(job);
    // Runs for a refused job too, so listeners get their Changed even when the result is false.
    RefreshAndNotifyOnce();
    return committed;
}

bool FilterEdits::ApplyWaveletDenoise(int32_t levels, float strength) {
    EndHeldGesture();
    const bool changed = Core().Filters().ApplyWaveletDenoise(levels, strength);
    RefreshAndNotifyOnce();
    return changed;
}

bool FilterEdits::VectorizeActiveLayer(uint8_t threshold, float tolerance) {
    EndHeldGesture();
    const bool made = Core().Vectors().VectorizeActiveLayer(threshold, tolerance);
    RefreshAndNotifyOnce();
    return made;
}

// The points and the table are passed on as two separate inputs. Nothing here derives one from the
// other, so the caller must supply a table that matches the points.
bool FilterEdits::SetCurvesAdjustment(uint64_t layerId, std::vector<std::pair<uint16_t, uint16_t>> points,
                                      const std::vector<uint8_t>& table) {
    const bool set = Core().Filters().SetCurvesAdjustment(layerId, std::move(points), table);
    RefreshAndNotifyOnce();
    return set;
}

uint64_t FilterEdits::AddAdjustmentLayer(std::string name, Adjustment adjustment) {
    EndHeldGesture();
    const uint64_t id = Core().LayerList().AddAdjustmentLayer(std::move(name), std::move(adjustment));
    RefreshAndNotifyOnce();
    return id;
}

bool FilterEdits::SetAdjustment(uint64_t layerId, const Adjustment& adjustment, std::string step) {
    const bool set = Core().Filters().SetAdjustment(layerId, adjustment, std::move(step));
    RefreshAndNotifyOnce();
    return set;
}

// Writes the settings straight into the layer instead of going through Filters(), which is why no
// history entry appears. The layer's own settings are not kept here: the caller holds them and
// calls again with them to end the preview.
bool FilterEdits::PreviewAdjustment(uint64_t layerId, const Adjustment& shown) {
    Document& document = Core().MutableDocument();
    Layer* layer = document.GetLayerByIdMut(layerId);
    if (!layer || !layer->Adjustment) return false;
    // Read before MarkStructuralChange and written back after it, so whatever that call does to
    // the flag is undone. A document that was unmodified stays so while a dialog tries settings,
    // and a modified one stays modified.
    const bool modified = document.Modified;
    layer->Adjustment = shown;
    document.MarkStructuralChange();
    document.Modified = modified;
    Refresh();
    return true;
}

void FilterEdits::SeparateFrequencies(uint64_t layerId, const JsonValue* blurParameters) {
    EndHeldGesture();
    Core().Filters().SeparateFrequencies(layerId, blurParameters);
    RefreshAndNotifyOnce();
}

bool FilterEdits::CanEditRasterLayer(const Layer* layer) { return zamo::Engine::CanEditRasterLayer(layer); }

void FilterEdits::RunBorderPreview(int32_t growth, int32_t width, int32_t height,
                                   std::optional<std::string> newLayerName, const std::string& filterId,
                                   const JsonValue& parameters) {
    EndHeldGesture();
    zamo::EngineAsidePreview::BorderRun run;
    run.Growth = growth;
    run.Width = width;
    run.Height = height;
    run.NewLayerName = std::move(newLayerName);
    run.FilterId = filterId;
    run.Parameters = parameters;
    Core().AsidePreview().RunBorderAside(run);
    RefreshAndNotifyOnce();
}

void FilterEdits::RevertBorderPreview() {
    // The engine's answer tells whether a preview was there to take back; without one nothing is
    // redrawn or raised.
    if (Core().AsidePreview().RevertAside()) RefreshAndNotifyOnce();
}

bool FilterEdits::KeepBorderPreview(std::string description) {
    // Asked before KeepAside, because keeping folds the aside steps into one entry and the
    // question could no longer be answered about the run.
    const bool changed = Core().AsidePreview().HasAsideSteps();
    Core().AsidePreview().KeepAside(std::move(description));
    RefreshAndNotifyOnce();
    return changed;
}

bool FilterEdits::ApplyFilterPreview(const std::string& filterId, const JsonValue* parameters) {
    EndHeldGesture();
    const bool changed = Core().Filters().ApplyFilterPreview(filterId, parameters);
    if (changed) RefreshAndNotify();
    return changed;
}

bool FilterEdits::RestorePreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                                       int32_t activeIndex) {
    const bool restored = Core().Filters().RestorePreviewPixels(layerId, pixels, width, height, activeIndex);
    if (restored) RefreshAndNotify();
    return restored;
}

bool FilterEdits::PutPreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                                   int32_t activeIndex, const std::optional<PixelRect>& changed) {
    // The same engine call as in RestorePreviewPixels, with the changed part added and the refresh
    // left out.
    return Core().Filters().RestorePreviewPixels(layerId, pixels, width, height, activeIndex, changed);
}

std::vector<uint8_t> FilterEdits::LayerSelectionMask(uint64_t layerId) {
    const Layer* layer = Core().GetDocument().GetLayerById(layerId);
    // An unknown layer gives the same empty result as a missing selection, so a caller cannot tell
    // the two apart from the mask.
    if (!layer) return {};
    const auto mask = Core().Selection().LayerLocalSelectionMask(*layer);
    // The bytes are copied out, so the result stays valid when the selection changes later.
    return mask ? std::vector<uint8_t>(mask->begin(), mask->end()) : std::vector<uint8_t>();
}

}  // namespace zamo
