#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/LayerStyles.h"

namespace zamo::kra {

// One layer's style as the layer-style library stores it: the identifier its
// `layerstyle` attribute names (without braces) and its records in order.
using KraAslStyleSource = std::pair<std::string, std::vector<LayerStyle>>;

// The "layerstyles.asl" file of a KRA archive: an ASL frame with an empty
// pattern section and one action-descriptor style per layer. Patterns are
// referred to by name and identifier only.
namespace KraAslDescriptorWriter {

// The whole file. Fails with an ArgumentError for "stylesPerLayer" when an
// entry has no style ("Every ASL style entry must carry at least one style"),
// a blank identifier ("Every ASL style entry must carry a uuid") or when
// there is no entry ("At least one ASL style entry is required").
std::vector<uint8_t> WriteAslStyles(std::span<const KraAslStyleSource> stylesPerLayer);

// One style block without its length prefix: the identity descriptor and the
// "Styl" descriptor holding the effects.
std::vector<uint8_t> BuildStyleBlock(std::string_view identifier, std::span<const LayerStyle> styles);

// The ASL key of a blend-mode label ("Linear Burn" gives "linearBurn");
// labels outside the vocabulary give "Nrml".
std::string_view AslBlendKey(std::string_view label);

}  // namespace KraAslDescriptorWriter
}  // namespace zamo::kra
