#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zamo::fuzz {

// Hands one input to the reader a fuzz target is named after ("png",
// "native", "json", ...). The system's own errors are the expected answer to
// bad input and are swallowed; anything else (a crash, a sanitizer report,
// a foreign exception) is a finding.
void Run(std::string_view target, const uint8_t* data, size_t size);

}  // namespace zamo::fuzz
