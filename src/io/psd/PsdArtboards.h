#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/ArtboardFrame.h"

// The "artb" block of a group that is an artboard: a descriptor with the
// artboard's rectangle and background.
namespace zamo::psd::PsdArtboards {

// The frame the block describes: its rectangle rounded to whole pixels, and
// its background (white when the block names none, as older files write
// it). None when the block is not a readable descriptor with a rectangle of
// positive size.
std::optional<ArtboardFrame> ParseArtboardBlock(std::span<const uint8_t> data);

// The block for a frame: the rectangle, the background type and, for a
// colour background, its colour.
std::vector<uint8_t> BuildArtboardBlock(const ArtboardFrame& frame);

}  // namespace zamo::psd::PsdArtboards
