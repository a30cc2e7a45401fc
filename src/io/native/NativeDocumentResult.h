#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/Artboard.h"
#include "document/BitsPerChannel.h"
#include "document/ColorMode.h"
#include "document/DocumentGuides.h"
#include "document/DocumentNotes.h"
#include "document/DocumentPaths.h"
#include "document/DocumentSlices.h"
#include "document/Layer.h"

namespace zamo {

// An encoded preview image stored after the layer blobs; the codec keeps its
// bytes as they are.
struct NativePreview {
    std::vector<uint8_t> Bytes;
    int32_t Width = 0;
    int32_t Height = 0;
};

// A whole document as a native file holds it: what the writer takes and the
// reader gives back.
struct NativeDocumentResult {
    std::string Name;
    // Palette entries of an indexed-colour source.
    std::vector<std::vector<uint8_t>> Palette;
    // Bottom to top, group subtrees contiguous.
    LayerList Layers;
    // Name to value, in order; absent when the document has none.
    std::optional<std::vector<std::pair<std::string, std::string>>> Variables;
    std::optional<std::vector<Artboard>> Artboards;
    // The annotation notes; none when the document has none.
    std::shared_ptr<const PsdNotes> Notes;
    std::optional<DocumentGuides> Guides;
    std::optional<DocumentPaths> Paths;
    std::optional<DocumentSlices> Slices;
    std::optional<std::vector<uint8_t>> IccProfile;
    uint32_t CanvasWidth = 0;
    uint32_t CanvasHeight = 0;
    float ResolutionPpi = 72;
    ::zamo::ColorMode ColorMode = ::zamo::ColorMode::Rgb;
    ::zamo::BitsPerChannel BitsPerChannel = ::zamo::BitsPerChannel::Eight;
    std::optional<uint64_t> ActiveLayerId;
    std::optional<NativePreview> Preview;
};

}  // namespace zamo
