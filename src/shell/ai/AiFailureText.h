#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// The sentence the AI views show for a failed request to endpoint, starting
// in lower case so that it follows a lead-in: a service that did not answer
// in time says so with its address, in the current language; every other
// failure as AiFailure::Describe words it.
std::string AiFailureText(const std::exception_ptr& failure, std::optional<std::string_view> endpoint);

}  // namespace zamo
