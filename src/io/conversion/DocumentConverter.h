#pragma once

#include "document/DocumentFormatKind.h"
#include "document/Layer.h"
#include "io/conversion/ConversionResult.h"

namespace zamo::DocumentConverter {

// What saving the layers in the target kind would lose, before anything is
// written. Nothing is changed. The same kind is lossless; otherwise each kind
// of state the target does not keep is listed with the layers that carry it,
// in a fixed order. A target outside the declared kinds fails in
// ConversionCapabilities::For; a null entry in the list is an
// ArgumentNullError for "layers".
ConversionResult Convert(DocumentFormatKind source, DocumentFormatKind target, const LayerList& layers);

// What of a layer read from a PSD file its own effects do not carry, so that
// a file of another kind, layered or flat, loses it with the PSD data.
// Effect blocks the reader kept beside effects it read into the model are
// written again from the model; only blocks of a layer whose effects none
// were read from are lost.
bool HoldsUninterpretedEffects(const Layer& layer);
// The reference point places the tiles of pattern overlays and strokes,
// which the reader takes into their phase, and of nothing at the layer's
// origin: it is lost only away from the origin, under effects that do not
// take it or that were not read.
bool HoldsUnappliedReferencePoint(const Layer& layer);

}  // namespace zamo::DocumentConverter
