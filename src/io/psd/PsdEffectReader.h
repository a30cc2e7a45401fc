#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/BlendMode.h"
#include "document/LayerEffect.h"
#include "io/psd/PsdDescriptor.h"
#include "io/psd/PsdEffectFields.h"

namespace zamo::psd {

using EffectList = std::vector<std::shared_ptr<LayerEffect>>;

// Layer styles arrive from PSD and KRA files in the same descriptor form but
// with slightly different vocabularies; one family per file format.
enum class EffectFamily { Psd, Kra };

namespace EffectVocabulary {
// The effect kind ("DropShadow", ...) stored under a descriptor key, or empty.
std::string_view Resolve(EffectFamily family, std::string_view key);
// The blend mode of a blend code, compared ignoring ASCII case; unknown
// codes give Normal.
BlendMode ResolveMode(EffectFamily family, std::string_view code);
bool KnowsMode(EffectFamily family, std::string_view code);
}  // namespace EffectVocabulary

namespace EffectBuilders {
// The effect of `kind` built from one effect object, or null for a kind
// without a builder. Missing or mistyped parameters take their defaults and
// every amount is clamped to the range the style editor offers.
std::shared_ptr<LayerEffect> BuildEffect(EffectFamily family, std::string_view kind, const DescriptorStructure& d);
}  // namespace EffectBuilders

namespace EffectWalker {
// Every effect object at any depth, depth first, appended in file order.
void CollectEffects(EffectFamily family, const DescriptorStructure& d, EffectList& effects);
}  // namespace EffectWalker

namespace PsdEffectReader {

struct Lfx2Result {
    EffectList Effects;
    // The descriptor that gave the effects ended early or went bad: what
    // came before the damage was kept.
    bool Damaged = false;
    // Some reading found a descriptor at all.
    bool Readable = false;
};

// An "lfx2", "lmfx" or "lfxs" block's data: probes the descriptor at the
// usual start offsets, with and without its name, and keeps the reading with
// the most effects. Throws LayerEffectParseError "lfx2 too short" below 12 bytes.
Lfx2Result ReadLfx2(std::span<const uint8_t> data);
EffectList ParseLfx2(std::span<const uint8_t> data);

// The legacy "lrFX" block's data. Throws LayerEffectParseError "lrFX too
// short" below 6 bytes; damaged records end the list quietly.
EffectList ParseLrFx(std::span<const uint8_t> data);

}  // namespace PsdEffectReader

}  // namespace zamo::psd
