#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/LayerEffect.h"

namespace zamo::kra {

// One style of a KRA document's layer-style library: the uuid by which
// layers name it and its effects in file order.
struct KraAslStyleEntry {
    std::string Uuid;
    std::vector<std::shared_ptr<LayerEffect>> Effects;

    bool IsUsable() const { return !Uuid.empty() && !Effects.empty(); }
};

// What a layer-style library held: the usable styles and whether any part
// of it (a style record, its descriptors, styles the count promised) was cut
// short or unreadable.
struct KraAslLibrary {
    std::vector<KraAslStyleEntry> Styles;
    bool Damaged = false;
};

namespace KraEffectReader {

// The bytes of a "layerstyles.asl" archive entry. Throws
// psd::LayerEffectParseError ("ASL data too short", "Invalid ASL signature",
// "ASL truncated before numStyles") when the header is unusable; past it a
// damaged style ends the reading with the styles before it. Styles without
// effects are left out.
std::vector<KraAslStyleEntry> ParseAslStyles(std::span<const uint8_t> data);
// The same reading, telling whether it met damage past the header.
KraAslLibrary ReadAslStyles(std::span<const uint8_t> data);

}  // namespace KraEffectReader

}  // namespace zamo::kra
