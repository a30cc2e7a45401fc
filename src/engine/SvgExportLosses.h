#pragma once

#include <vector>

#include "document/Layer.h"
#include "io/conversion/ConversionLoss.h"

// What an SVG file written by SvgExporter does not hold of a document: the
// file carries the SVG objects and free paths of visible vector layers and
// nothing else, or, when there are none, the composite as one image.
namespace zamo::SvgExportLosses {

// One row per kind of content left out, naming its layers in list order;
// empty when the file keeps everything the layers hold.
std::vector<ConversionLoss> Collect(const LayerList& layers);

}  // namespace zamo::SvgExportLosses
