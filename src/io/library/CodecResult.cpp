/*
 * Maps a decoding outcome to its enumerator's spelling, as a view of a string literal that stays
 * valid for the whole run.
 */
#include "io/library/CodecResult.h"

namespace zamo {

std::string_view ToString(CodecResult result) {
    switch (result) {
        case CodecResult::Success: return "Success";
        case CodecResult::IncompleteInput: return "IncompleteInput";
        case CodecResult::ErrorInInput: return "ErrorInInput";
        case CodecResult::InvalidConversion: return "InvalidConversion";
        case CodecResult::InvalidScale: return "InvalidScale";
        case CodecResult::InvalidParameters: return "InvalidParameters";
        case CodecResult::InvalidInput: return "InvalidInput";
        case CodecResult::CouldNotRewind: return "CouldNotRewind";
        case CodecResult::InternalError: return "InternalError";
        case CodecResult::Unimplemented: return "Unimplemented";
    }
    // Reached only by a number cast to CodecResult that matches no enumerator. The switch has no
    // default label, so compilers that check switches can point out a new enumerator without a
    // case.
    return "Unknown";
}

}  // namespace zamo
