#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/PlacedGraphicSource.h"
#include "engine/PlacedGraphicStatus.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's placed graphics (smart objects) (PlacedGraphicEdits.cpp).
// Each edit commits a queued stroke first, records one history entry, and
// refreshes and raises Changed once when it succeeded.
class PlacedGraphicEdits : public EngineEditFamily<PlacedGraphicEdits> {
public:
    // ---- Queries ----
    std::optional<PlacedGraphicSource> TryGetPlacedGraphicSource(uint64_t layerId) const;
    // The stored link path, untrusted when the document came from a file.
    std::optional<std::string> TryGetPlacedGraphicLinkTarget(uint64_t layerId) const;
    // The link-missing note when the linked file is not there.
    std::optional<std::string> TryGetPlacedGraphicLinkNote(uint64_t layerId) const;
    // Reading and decoding touch no document state: any thread.
    PreparedLinkedPlacedGraphic PrepareLinkedSmartObject(const std::filesystem::path& filePath) const;
    DecodedPlacedGraphicSource TryDecodePlacedGraphicSource(std::span<const uint8_t> bytes) const;
    // The whole of a regular file of at most the source size limit; fails
    // with FileNotFoundError, or IoError for anything else.
    static std::vector<uint8_t> ReadPlacedGraphicSourceFile(const std::filesystem::path& filePath);
    static PlacedGraphicSourceKind ToCanonicalSourceKind(std::span<const uint8_t> data);

    // ---- Edits ----
    PlacedGraphicPlaceStatus PlaceEmbeddedSmartObjectFromBytes(std::span<const uint8_t> sourceData,
                                                               std::string_view fileName,
                                                               const DecodedPlacedGraphicSource* decoded);
    PlacedGraphicPlaceStatus PlaceLinkedSmartObject(const PreparedLinkedPlacedGraphic& prepared);
    PlacedGraphicConvertStatus ConvertLayerToSmartObject(uint64_t layerId);
    // Keeps the pixels and ends the placed graphic.
    PlacedGraphicRasterizeStatus RasterizePlacedGraphicLayer(uint64_t layerId);
    // A new source drawn into the layer's quad under label; with keepLink a
    // linked layer stays linked.
    PlacedGraphicReplaceStatus ReplacePlacedGraphicContents(uint64_t layerId, std::span<const uint8_t> sourceData,
                                                            std::string_view fileName, const std::string& label,
                                                            bool keepLink, const DecodedPlacedGraphicSource* decoded);
    // A vector or text layer becomes a raster layer of what it draws (a
    // text being typed on it is kept first); a refresh and one Changed.
    // False, with nothing changed, for any other layer.
    bool RasterizeLayer(uint64_t layerId);

protected:
    PlacedGraphicEdits() = default;
};

}  // namespace zamo
