#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zamo::AiFailure {

// One English sentence, starting in lower case, for a failed AI request to
// endpoint (the base URL it went to; absent gives an empty host text).
std::string Describe(const std::exception_ptr& exception, std::optional<std::string_view> endpoint);

// The authority of an absolute URI (host, and ":port" when not the scheme's
// default); the text unchanged otherwise.
std::string HostText(std::string_view endpoint);

}  // namespace zamo::AiFailure
