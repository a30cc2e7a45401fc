#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/BlendMode.h"

// The blender programs of the GPU preview, in Skia's shading language: one
// function of the premultiplied source and destination colours per supported
// mode, computing the mode's blended colour composited source-over as the CPU
// blend does (in half precision, transparent below an alpha of 0.0001).
namespace zamo::GpuBlendSkSl {

// The modes that have a program, in the order the preview compiles them; a
// fresh list each call.
std::vector<BlendMode> SupportedModes();

// The complete program of a supported mode; none for every other mode.
std::optional<std::string> Source(BlendMode mode);

// The fixed prologue, then body, then the fixed epilogue.
std::string BlendFrame(std::string_view body);

}  // namespace zamo::GpuBlendSkSl
