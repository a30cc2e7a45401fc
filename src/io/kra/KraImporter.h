#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "document/LayerEffect.h"
#include "document/LayerStyles.h"
#include "io/kra/KraImportResult.h"

namespace zamo::kra {

struct KraImportLimits {
    // The largest canvas side and the most layer pixel bytes one import may
    // allocate; files asking for more are refused before allocating.
    int32_t MaxCanvasSide = 100000;
    uint64_t MaxTotalPixelBytes = uint64_t{8} << 30;
};

// Reads a KRA archive into layers (bottom first, each group after its
// subtree, every layer canvas-sized), the document selection and notes.
namespace KraImporter {

KraImportResult ImportKraDocumentFromBytes(std::span<const uint8_t> bytes, const KraImportLimits& limits = {});
KraImportResult ImportKraDocument(const std::filesystem::path& path, const KraImportLimits& limits = {});

// The stored record of an effect: blend modes as their labels, choices as
// their names; none for a kind without a record (such as "Extrude3D"). The
// exporter writes effects through it.
std::optional<LayerStyle> EffectToLayerStyle(const LayerEffect& effect);

// The sRGB encoding of an 8-bit linear-light value (halves to even).
uint8_t LinearToSrgb(uint8_t value);

}  // namespace KraImporter
}  // namespace zamo::kra
