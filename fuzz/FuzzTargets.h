#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zamo::fuzz {

// Hands one input to the reader a fuzz target is named after ("png",
// "native", "json", ...). The system's own errors are the expected answer to
// bad input and are swallowed; anything else (a crash, a sanitizer report,
// a foreign exception) is a finding.
void Run(std::string_view target, const uint8_t* data, size_t size);

// Whether a target of that name exists.
bool IsTarget(std::string_view target);

// A file opened as the user opens it (the extension of fileName chooses the
// reader) and saved in the format of `extension` ("zamo", "kra"); the
// reader's and writer's errors pass through.
std::vector<uint8_t> SaveOpenedAs(std::span<const uint8_t> bytes, const std::string& fileName,
                                  std::string_view extension);

}  // namespace zamo::fuzz
