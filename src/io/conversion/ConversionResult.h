#pragma once

#include <string>
#include <vector>

#include "document/DocumentFormatKind.h"
#include "document/Layer.h"
#include "io/conversion/ConversionLoss.h"

namespace zamo {

// The report of saving a layer list in a target format kind.
struct ConversionResult {
    DocumentFormatKind TargetFormat = DocumentFormatKind::Zamo;
    // The list that was examined, in its order; the layers are shared, not copied.
    LayerList Layers;
    std::vector<ConversionLoss> Losses;

    bool IsLossless() const { return Losses.empty(); }

    // "ConversionResult { TargetFormat = Raster, Layers = [A, B], Losses = [...],
    // IsLossless = False }", layers by name and losses in their text form.
    std::string ToString() const;

    friend bool operator==(const ConversionResult&, const ConversionResult&) = default;
};

}  // namespace zamo
