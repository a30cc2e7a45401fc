/*
 * Assembles blender programs as text from a shared prologue, a short body per blend mode and a
 * shared epilogue. The prologue supplies straight colours, the body turns them into br, bg and bb,
 * and the epilogue composites that result. Source joins the parts for a mode, and
 * GpuLeaseCompositor compiles one program for each entry of SupportedModes.
 */
#include "composite/GpuBlendSkSl.h"

#include "composite/SupportedGpuBlendModes.h"

namespace zamo::GpuBlendSkSl {
namespace {

// Un-premultiplies both colours; the last line's indentation is the body's.
constexpr std::string_view Prologue =
    "half4 main(half4 src, half4 dst) {\n"
    "    half sa = src.a;\n"
    "    half da = dst.a;\n"
    "    half outA = sa + da * (1.0 - sa);\n"
    "    if (outA < 1e-4) {\n"
    "        return half4(0.0);\n"
    "    }\n"
    "    half srs = sa > 0.0 ? src.r / sa : 0.0;\n"
    "    half sgs = sa > 0.0 ? src.g / sa : 0.0;\n"
    "    half sbs = sa > 0.0 ? src.b / sa : 0.0;\n"
    "    half drs = da > 0.0 ? dst.r / da : 0.0;\n"
    "    half dgs = da > 0.0 ? dst.g / da : 0.0;\n"
    "    half dbs = da > 0.0 ? dst.b / da : 0.0;\n"
    "    ";

// Source-over of the blended colour br, bg, bb, premultiplied.
constexpr std::string_view Epilogue =
    "\n"
    "    half4 result;\n"
    "    result.a = outA;\n"
    "    result.r = (1.0 - da) * src.r + (1.0 - sa) * dst.r + sa * da * br;\n"
    "    result.g = (1.0 - da) * src.g + (1.0 - sa) * dst.g + sa * da * bg;\n"
    "    result.b = (1.0 - da) * src.b + (1.0 - sa) * dst.b + sa * da * bb;\n"
    "    return result;\n"
    "}";

// Each body may read srs, sgs, sbs and drs, dgs, dbs, and must declare br, bg and bb, which the
// epilogue uses. The views point at string literals, so they stay valid.
std::optional<std::string_view> Body(BlendMode mode) {
    switch (mode) {
        case BlendMode::Normal: return "half br = srs;\nhalf bg = sgs;\nhalf bb = sbs;";
        case BlendMode::Darken: return "half br = min(drs, srs);\nhalf bg = min(dgs, sgs);\nhalf bb = min(dbs, sbs);";
        case BlendMode::Multiply: return "half br = drs * srs;\nhalf bg = dgs * sgs;\nhalf bb = dbs * sbs;";
        case BlendMode::Lighten: return "half br = max(drs, srs);\nhalf bg = max(dgs, sgs);\nhalf bb = max(dbs, sbs);";
        case BlendMode::Screen:
            // Two halves give 1 - 0.5 * 0.5 = 0.75.
            return "half br = 1.0 - (1.0 - drs) * (1.0 - srs);\n"
                   "half bg = 1.0 - (1.0 - dgs) * (1.0 - sgs);\n"
                   "half bb = 1.0 - (1.0 - dbs) * (1.0 - sbs);";
        case BlendMode::LinearDodge:
            // The sum is capped, so 0.7 + 0.6 gives 1.0.
            return "half br = min(drs + srs, 1.0);\nhalf bg = min(dgs + sgs, 1.0);\nhalf bb = min(dbs + sbs, 1.0);";
        case BlendMode::Overlay:
            // The destination picks the branch: with a source of 0.5, a destination of 0.25 gives
            // 0.25 and one of 0.75 gives 0.75.
            return "half br = drs < 0.5 ? 2.0 * drs * srs : 1.0 - 2.0 * (1.0 - drs) * (1.0 - srs);\n"
                   "half bg = dgs < 0.5 ? 2.0 * dgs * sgs : 1.0 - 2.0 * (1.0 - dgs) * (1.0 - sgs);\n"
                   "half bb = dbs < 0.5 ? 2.0 * dbs * sbs : 1.0 - 2.0 * (1.0 - dbs) * (1.0 - sbs);";
        // A mode listed in SupportedGpuBlendModes needs a case above, or
        // GpuLeaseCompositor::EnsureInitialized finds no program for it and refuses the context.
        default: return std::nullopt;
    }
}

}  // namespace

std::vector<BlendMode> SupportedModes() {
    const std::span<const BlendMode> modes = SupportedGpuBlendModes::Modes();
    return {modes.begin(), modes.end()};
}

std::optional<std::string> Source(BlendMode mode) {
    const std::optional<std::string_view> body = Body(mode);
    if (!body) return std::nullopt;
    return BlendFrame(*body);
}

// The body is inserted unchecked; a mistake in it shows only when the program is compiled.
std::string BlendFrame(std::string_view body) {
    std::string program;
    program.reserve(Prologue.size() + body.size() + Epilogue.size());
    program.append(Prologue).append(body).append(Epilogue);
    return program;
}

}  // namespace zamo::GpuBlendSkSl
