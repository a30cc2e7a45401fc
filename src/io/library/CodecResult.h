#pragma once

#include <cstdint>
#include <string_view>

namespace zamo {

// The outcome of decoding a file with the library codecs.
enum class CodecResult : int32_t {
    Success = 0,
    IncompleteInput = 1,
    ErrorInInput = 2,
    InvalidConversion = 3,
    InvalidScale = 4,
    InvalidParameters = 5,
    InvalidInput = 6,
    CouldNotRewind = 7,
    InternalError = 8,
    Unimplemented = 9,
};

// The member name ("ErrorInInput").
std::string_view ToString(CodecResult result);

}  // namespace zamo
