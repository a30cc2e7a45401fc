/*
 * Passes smart-object queries and edits on to the engine and adds the shell's own work around each
 * edit. An edit runs in a fixed order: end a held gesture if it works on an existing layer, commit
 * queued stroke history, call the engine, then refresh and notify only on success. The engine's
 * status goes back to the caller as it came. Nothing is stored here.
 */
#include "shell/engine/PlacedGraphicEdits.h"

#include "shell/engine/EngineEditing.h"

namespace zamo {

std::optional<PlacedGraphicSource> PlacedGraphicEdits::TryGetPlacedGraphicSource(uint64_t layerId) const {
    return Core().PlacedGraphics().TryGetPlacedGraphicSource(layerId);
}

std::optional<std::string> PlacedGraphicEdits::TryGetPlacedGraphicLinkTarget(uint64_t layerId) const {
    return Core().PlacedGraphics().TryGetPlacedGraphicLinkTarget(layerId);
}

std::optional<std::string> PlacedGraphicEdits::TryGetPlacedGraphicLinkNote(uint64_t layerId) const {
    return Core().PlacedGraphics().TryGetPlacedGraphicLinkNote(layerId);
}

PreparedLinkedPlacedGraphic PlacedGraphicEdits::PrepareLinkedSmartObject(const std::filesystem::path& filePath) const {
    return Core().PlacedGraphics().PrepareLinkedSmartObject(filePath);
}

DecodedPlacedGraphicSource PlacedGraphicEdits::TryDecodePlacedGraphicSource(std::span<const uint8_t> bytes) const {
    return Core().PlacedGraphics().TryDecodePlacedGraphicSource(bytes);
}

// Static, like ToCanonicalSourceKind: neither goes through Core(), so both can be called without
// an engine at hand.
std::vector<uint8_t> PlacedGraphicEdits::ReadPlacedGraphicSourceFile(const std::filesystem::path& filePath) {
    return zamo::EnginePlacedGraphics::ReadPlacedGraphicSourceFile(filePath);
}

PlacedGraphicSourceKind PlacedGraphicEdits::ToCanonicalSourceKind(std::span<const uint8_t> data) {
    return zamo::EnginePlacedGraphics::ToCanonicalSourceKind(data);
}

PlacedGraphicPlaceStatus PlacedGraphicEdits::PlaceEmbeddedSmartObjectFromBytes(
    std::span<const uint8_t> sourceData, std::string_view fileName, const DecodedPlacedGraphicSource* decoded) {
    // Committed before the engine call, so that an unfinished stroke gets its history entry ahead
    // of the placement and undo takes the placement back first.
    Core().History().CommitPendingStrokeHistory();
    const PlacedGraphicPlaceStatus status =
        Core().PlacedGraphics().PlaceEmbeddedSmartObjectFromBytes(sourceData, fileName, decoded);
    // Any status but Placed skips the refresh and the notification; the stroke committed above
    // stays committed even then.
    if (status == PlacedGraphicPlaceStatus::Placed) RefreshAndNotifyOnce();
    return status;
}

PlacedGraphicPlaceStatus PlacedGraphicEdits::PlaceLinkedSmartObject(const PreparedLinkedPlacedGraphic& prepared) {
    Core().History().CommitPendingStrokeHistory();
    const PlacedGraphicPlaceStatus status = Core().PlacedGraphics().PlaceLinkedSmartObject(prepared);
    if (status == PlacedGraphicPlaceStatus::Placed) RefreshAndNotifyOnce();
    return status;
}

PlacedGraphicConvertStatus PlacedGraphicEdits::ConvertLayerToSmartObject(uint64_t layerId) {
    // The gesture ends before the commit, so that stroke history it leaves queued is taken up by
    // the next line and does not stay pending across the conversion.
    EndHeldGesture();
    Core().History().CommitPendingStrokeHistory();
    const PlacedGraphicConvertStatus status = Core().PlacedGraphics().ConvertLayerToSmartObject(layerId);
    if (status == PlacedGraphicConvertStatus::Converted) RefreshAndNotifyOnce();
    return status;
}

PlacedGraphicRasterizeStatus PlacedGraphicEdits::RasterizePlacedGraphicLayer(uint64_t layerId) {
    EndHeldGesture();
    Core().History().CommitPendingStrokeHistory();
    const PlacedGraphicRasterizeStatus status = Core().PlacedGraphics().RasterizePlacedGraphicLayer(layerId);
    if (status == PlacedGraphicRasterizeStatus::Rasterized) RefreshAndNotifyOnce();
    return status;
}

PlacedGraphicReplaceStatus PlacedGraphicEdits::ReplacePlacedGraphicContents(uint64_t layerId,
                                                                            std::span<const uint8_t> sourceData,
                                                                            std::string_view fileName,
                                                                            const std::string& label, bool keepLink,
                                                                            const DecodedPlacedGraphicSource* decoded) {
    EndHeldGesture();
    Core().History().CommitPendingStrokeHistory();
    // keepLink and decoded go through untouched; the engine decides what they mean for this layer
    // and answers with the status tested below.
    const PlacedGraphicReplaceStatus status = Core().PlacedGraphics().ReplacePlacedGraphicContentsCore(
        layerId, sourceData, fileName, label, keepLink, decoded);
    if (status == PlacedGraphicReplaceStatus::Replaced) RefreshAndNotifyOnce();
    return status;
}

// Goes to the engine's vector side, not to PlacedGraphics(): a placed graphic is rasterized
// through RasterizePlacedGraphicLayer instead. The order of steps is the same, with a bool in
// place of a status.
bool PlacedGraphicEdits::RasterizeLayer(uint64_t layerId) {
    EndHeldGesture();
    Core().History().CommitPendingStrokeHistory();
    const bool rasterized = Core().Vectors().RasterizeLayer(layerId);
    if (rasterized) RefreshAndNotifyOnce();
    return rasterized;
}

}  // namespace zamo
