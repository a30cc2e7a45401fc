#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/Adjustment.h"
#include "document/Layer.h"
#include "document/PsdRoundTripPayload.h"
#include "io/psd/PsdAdjustments.h"

namespace zamo::psd::PsdAdjustmentEncoder {

// A curve point as stored: (output, input).
using CurvePoint = std::pair<uint16_t, uint16_t>;

// "curv", "grdm", "hue2", "phfl", or "brit" for every other kind.
std::string AdjustmentKey(const Adjustment& adjustment);
// The block data the adjustment readers read back to the same tables and
// values. Curves tables that no 19-point curve reproduces are written as the
// closest 19-point fit; brightness and contrast are rounded to whole numbers.
// Tables of other than 256 entries fail with a ZamoException.
std::vector<uint8_t> EncodeAdjustment(const Adjustment& adjustment, std::span<const CurvePoint> curvePoints);

std::vector<uint8_t> EncodeCurves(std::span<const uint8_t> r, std::span<const uint8_t> g, std::span<const uint8_t> b,
                                  std::span<const CurvePoint> points);
// The fewest points (at most 19) whose spline reproduces the table, or none.
std::optional<std::vector<CurvePoint>> LutToCurvePoints(std::span<const uint8_t> table);

// The adjustment blocks of a layer in a document of the tone: the kept block
// while the adjustment is still what it decodes to, else one encoded from
// the model, and for brightness/contrast the descriptor of its values; none
// for a layer without an adjustment.
std::vector<PsdRawTaggedBlock> AdjustmentBlocks(const Layer& layer, const PsdAdjustments::DocumentTone& tone);

}  // namespace zamo::psd::PsdAdjustmentEncoder
