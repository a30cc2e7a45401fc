/*
 * Holds one fixed list of blend modes and searches that same list for membership, so the listing
 * and the test cannot disagree.
 */
#include "composite/SupportedGpuBlendModes.h"

#include <algorithm>
#include <array>

namespace zamo::SupportedGpuBlendModes {
namespace {

constexpr std::array<BlendMode, 7> kModes{BlendMode::Normal,     BlendMode::Multiply, BlendMode::Screen,
                                          BlendMode::Overlay,    BlendMode::Darken,   BlendMode::Lighten,
                                          BlendMode::LinearDodge};

}  // namespace

// The span views static storage and stays valid throughout the program.
std::span<const BlendMode> Modes() { return kModes; }

bool Contains(BlendMode mode) { return std::find(kModes.begin(), kModes.end(), mode) != kModes.end(); }

}  // namespace zamo::SupportedGpuBlendModes
