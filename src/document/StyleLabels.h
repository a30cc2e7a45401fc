#pragma once

#include <cstdint>
#include <string_view>

#include "document/LayerEffectEnums.h"

// The stored vocabularies of the layer-style records' choice fields and how
// readers match them. Every reader (the compositor's conversion to effects,
// the effect-descriptor writers) matches labels through these; any text a
// reader does not recognise means the first choice of its field.
namespace zamo::StyleLabels {

// Glow Technique: "Softer" in any ASCII case means softer, anything else
// precise.
bool IsSofterTechnique(std::string_view label);
// Inner glow Source: "Center" in any ASCII case means centre, anything else
// edge.
bool IsCenterSource(std::string_view label);
// Bevel Direction: "Down" in any ASCII case, else Up.
Direction DirectionFromLabel(std::string_view label);
// Bevel Style: spaces removed, then exact ("Inner Bevel" and "InnerBevel" are
// both InnerBevel; "outer bevel" is InnerBevel too).
BevelStyle BevelStyleFromLabel(std::string_view label);
// Bevel Technique: spaces removed, then exact; else Smooth.
Technique TechniqueFromLabel(std::string_view label);
// Stroke Position: exact; else Center.
StrokePosition StrokePositionFromLabel(std::string_view label);
// Stroke FillType: exact; else Color.
StrokeFillType StrokeFillTypeFromLabel(std::string_view label);

// The labels writers store: the member names of the enumerations. A value
// outside its enumeration gives its field's fall-back label.
std::string_view Name(BevelStyle style);
std::string_view Name(Technique technique);
std::string_view Name(Direction direction);
std::string_view Name(StrokePosition position);
std::string_view Name(StrokeFillType fillType);
// "Softer" for a glow technique of 0, else "Precise".
std::string_view GlowTechniqueLabel(Technique technique);
// "Center" for an inner glow source of 1, else "Edge".
std::string_view GlowSourceLabel(int32_t source);

}  // namespace zamo::StyleLabels
