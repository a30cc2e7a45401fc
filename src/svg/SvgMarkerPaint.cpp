/*
 * Compares resolved markers field by field and prints them as one line of text for people to read.
 */
#include "svg/SvgMarkerPaint.h"

#include "svg/SvgNumbers.h"

namespace zamo::svg {

// Every field takes part. A new field has to be added here by hand, or markers that differ only in
// it compare equal.
bool operator==(const SvgMarkerPaint& a, const SvgMarkerPaint& b) {
    return a.Id == b.Id && a.Content == b.Content && SameFloat(a.MarkerWidth, b.MarkerWidth) &&
           SameFloat(a.MarkerHeight, b.MarkerHeight) && a.ScalesWithStroke == b.ScalesWithStroke &&
           SameFloat(a.RefX, b.RefX) && SameFloat(a.RefY, b.RefY) && a.Orient == b.Orient &&
           SameFloat(a.AngleDegrees, b.AngleDegrees) && a.ViewBoxTransform == b.ViewBoxTransform && a.Clips == b.Clips;
}

std::string ToString(const SvgMarkerPaint& m) {
    // Content shows up as a node count and floats with at most three decimals, so markers that are
    // not equal can print the same text.
    return "SvgMarkerPaint { Id = " + m.Id + ", Content = " + std::to_string(m.Content->size()) +
           " nodes, MarkerWidth = " + SvgNumbers::Format(m.MarkerWidth) +
           ", MarkerHeight = " + SvgNumbers::Format(m.MarkerHeight) +
           ", ScalesWithStroke = " + (m.ScalesWithStroke ? "True" : "False") +
           ", RefX = " + SvgNumbers::Format(m.RefX) + ", RefY = " + SvgNumbers::Format(m.RefY) +
           ", Orient = " + std::to_string(static_cast<int>(m.Orient)) +
           ", AngleDegrees = " + SvgNumbers::Format(m.AngleDegrees) +
           ", IsUsable = " + (m.IsUsable() ? "True" : "False") + " }";
}

}  // namespace zamo::svg
