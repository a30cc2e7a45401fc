#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/BitsPerChannel.h"
#include "document/Layer.h"
#include "document/PsdRoundTripPayload.h"

namespace zamo::psd::PsdPatternBlock {

// The reference an effect's pattern is written with: its own id and name, or
// the default pattern's where it has none.
std::string WrittenPatternId(std::string_view id);
std::string WrittenPatternName(std::string_view name);

// The document's blocks with the pattern block that the layers' effects need:
// a pattern overlay, a pattern stroke or a bevel texture that draws from a
// pattern no kept pattern block holds gets a record of its own, added to the
// kept block of the document's depth or to a new one. Without it the file
// names patterns it does not contain, and every reader draws those effects
// without them.
std::vector<PsdRawTaggedBlock> WithEffectPatterns(std::vector<PsdRawTaggedBlock> blocks, const LayerList& layers,
                                                  BitsPerChannel depth);

}  // namespace zamo::psd::PsdPatternBlock
