#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai/AiAction.h"
#include "ai/TemplatesDb.h"
#include "brush/BrushStyle.h"
#include "document/BlendMode.h"
#include "engine/ActionNames.h"

namespace zamo {

class Engine;

// Carries one assistant action out on the document and answers with the
// English text the model reads back. Geometry arrives in canvas fractions.
// Where an edit cannot take effect (a layer that cannot be painted, a shape
// that is missing or is a path) the text says so instead of reporting an
// edit that did not happen. Engine errors pass through.
namespace AiActionApplier {

std::string Apply(Engine* engine, const AiActionRecord* action, const TemplatesDb& templates = TemplatesDb::Shared());

// A decimal 32-bit index into the stack (0 = bottom), or else an exact name
// (the lowest layer of that name).
std::optional<uint64_t> FindLayerId(const Engine& engine, std::string_view nameOrIndex);
using ActionNames::HexToRgba;
using ActionNames::ParseBlendMode;
using ActionNames::ParseBrushStyle;
// "0.##": at most two decimals, trailing zeros dropped, ties away from zero.
std::string FormatNumber(float value);

}  // namespace AiActionApplier
}  // namespace zamo
