#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/DocumentNotes.h"

// The annotations block ("Anno") of a PSD file's global region: sticky text
// notes and sound notes. The text notes become the document's notes; sound
// notes have no place in the model and ride along unchanged.
namespace zamo::psd::PsdAnnotations {

inline constexpr std::string_view BlockKey = "Anno";

// The text notes of a block, with the block's bytes as the notes' record
// bytes; none when the block does not read to its end (it is then kept as
// it is).
std::optional<PsdNotes> Read(std::span<const uint8_t> block);

// The block for the notes: the record bytes unchanged while they still read
// to the same notes, else the notes written afresh followed by the sound
// notes of the record bytes. Empty when there is nothing to write.
std::vector<uint8_t> Write(const PsdNotes& notes);

}  // namespace zamo::psd::PsdAnnotations
