#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/Layer.h"

namespace zamo::kra::KraPreparedLayers {

// The layers as a KRA file can hold them: an adjustment layer whose
// adjustment has no filter that draws it alike becomes a paint layer holding
// the adjusted result of what lies beneath it (within its nearest group that
// does not pass through), with the layer's name, opacity, blend mode, mask
// and place in the tree. A layer whose fill is faded under layer effects
// becomes a paint layer of itself drawn alone with them (its fill and an
// enabled mask applied), keeping its name, opacity, blend mode and place. A mask
// drawn with a density below full has the density drawn into its values. An artboard becomes a group that
// composites by itself, its mask cut to the artboard's rectangle, over a paint layer of the artboard's name holding
// its background. A clipping base that is not the lowest layer
// of a group that composites by itself goes, with the layers clipped to it, into a group of its own that takes its
// blend mode and opacity, since a clipped layer of the format takes the alpha of all that lies below it in its group;
// the group also takes the base's bevels and overlays, which draw over what the base clips. Every other layer is the
// caller's own.
LayerList Prepare(const LayerList& layers, int32_t width, int32_t height);

// The effects of a clipping base that draw over the layers clipped to it
// (bevels and overlays, unless its interior blends as a group without its
// clipped layers): in the format they are the style of the base's group.
bool CoversClippedLayers(std::string_view kind);

// Whether the layers of a group draw alike composited apart from what lies
// beneath it: each blends normally and adjusts nothing, and groups among
// them that pass through hold such layers alone. Krita draws a group that
// passes through without its mask, so a masked one that draws alike apart
// is written as a group of its own.
bool DrawsAlikeApart(const LayerList& layers, const Layer& group);

// Whether the layer's fill opacity is below full under enabled effects: the
// format fades a layer's own pixels for its fill and draws its styles from
// the faded pixels, so such a layer is written drawn with its effects.
bool FadesUnderStyles(const Layer& layer);

// What the layer at index draws over: the layers beneath it inside its
// nearest group that does not pass through, those whose group is not among
// them taken as roots.
LayerList Beneath(const LayerList& layers, size_t index);

// The font name of a text layer whose font (the family Krita is given) is
// not installed on this machine: Krita lays such text out in a
// fallback font of its own, so the layer is written as a paint layer of the
// pixels shown here, with the text beside it for this system to reopen.
// None for other layers and for text whose font is installed.
std::optional<std::string> MissingFont(const Layer& layer);

}  // namespace zamo::kra::KraPreparedLayers
