#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Layer.h"
#include "engine/PlacedGraphicStatus.h"
#include "io/psd/PsdPlacedGraphics.h"

namespace zamo {

class Engine;

// Placed graphics (smart objects) of one engine's document: raster layers
// rendered from a source kept with the layer, embedded or linked. Every
// change is one history entry holding a full copy of the layer before and
// after, addressed by layer id.
class EnginePlacedGraphics {
public:
    explicit EnginePlacedGraphics(Engine& engine) : engine_(engine) {}
    EnginePlacedGraphics(const EnginePlacedGraphics&) = delete;
    EnginePlacedGraphics& operator=(const EnginePlacedGraphics&) = delete;

    // A new raster layer at the canvas origin, the size of the decoded
    // source (PNG, JPEG or PSD, at most 16384 pixels a side), rendered from
    // it and keeping it (embedded) or its path (linked); one history entry.
    // A source decoded beforehand (off the owner thread, from these very
    // bytes) is taken as it is instead of being decoded again.
    PlacedGraphicPlaceStatus PlaceEmbeddedSmartObjectFromBytes(std::span<const uint8_t> sourceData,
                                                               std::string_view fileName,
                                                               const DecodedPlacedGraphicSource* decoded = nullptr);
    // Reads only the regular file the user chose; the layer links to it.
    PlacedGraphicPlaceStatus PlaceLinkedSmartObjectFromFile(const std::filesystem::path& filePath);
    // The two halves of placing linked: reading and decoding the file touch
    // no document state and may run on any thread; placing the result is the
    // owner thread's.
    PreparedLinkedPlacedGraphic PrepareLinkedSmartObject(const std::filesystem::path& filePath) const;
    PlacedGraphicPlaceStatus PlaceLinkedSmartObject(const PreparedLinkedPlacedGraphic& prepared);
    // The whole of a regular file of at most the source size limit; fails
    // with FileNotFoundError, or IoError for anything else (a folder, a
    // device, a pipe, a file too large), without reading past the limit.
    static std::vector<uint8_t> ReadPlacedGraphicSourceFile(const std::filesystem::path& filePath);
    // The layer's pixels become its own embedded PNG source.
    PlacedGraphicConvertStatus ConvertLayerToSmartObject(uint64_t layerId);
    // A new source drawn into the layer's quad; with keepLink a linked layer
    // stays linked, otherwise the new bytes are embedded.
    PlacedGraphicReplaceStatus ReplacePlacedGraphicContentsCore(uint64_t layerId, std::span<const uint8_t> sourceData,
                                                                std::string_view fileName, const std::string& label,
                                                                bool keepLink,
                                                                const DecodedPlacedGraphicSource* decoded = nullptr);
    // The layer keeps its pixels and stops being a placed graphic.
    PlacedGraphicRasterizeStatus RasterizePlacedGraphicLayer(uint64_t layerId);
    std::optional<PlacedGraphicSource> TryGetPlacedGraphicSource(uint64_t layerId) const;
    // The stored link path, untrusted when the document came from a file:
    // callers show it and ask before handing it on.
    std::optional<std::string> TryGetPlacedGraphicLinkTarget(uint64_t layerId) const;
    // The link-missing note when the linked file is not there.
    std::optional<std::string> TryGetPlacedGraphicLinkNote(uint64_t layerId) const;
    DecodedPlacedGraphicSource TryDecodePlacedGraphicSource(std::span<const uint8_t> bytes) const;
    // The layer's pixels replaced by the source drawn into the quad (canvas
    // coordinates, moved by the layer's offset).
    static void RenderPlacedGraphicSourcePixels(Layer& layer, std::span<const uint8_t> rgba, int32_t width,
                                                int32_t height, const PlacedGraphicQuad& quad);
    static bool HasRenderedPixels(const Layer& layer);
    static PlacedGraphicSourceKind ToCanonicalSourceKind(std::span<const uint8_t> data);
    static std::string NewPlacedGraphicSourceId();
    static std::string PlacedGraphicLayerName(std::string_view fileName);
    static std::string PlacedGraphicSourceFileName(std::string_view layerName);
    static void RestorePlacedGraphicEditState(Layer& target, const Layer& copy);
    static void RestorePlacedGraphicState(Layer& target, const Layer& copy);

private:
    PlacedGraphicPlaceStatus PlaceSmartObject(std::span<const uint8_t> sourceData, std::string_view fileName,
                                              const std::string& linkPath, std::string label,
                                              const DecodedPlacedGraphicSource* decoded);
    // One entry restoring a placed graphic's copies by layer id.
    void PushPlacedGraphicStep(const Layer& before, const Layer& after, std::string label, bool editState);
    std::optional<psd::PsdLinkedSource> FindBoundPlacedGraphicSource(std::string_view sourceId) const;

    Engine& engine_;
};

}  // namespace zamo
