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

}  // namespace zamo::DocumentConverter
