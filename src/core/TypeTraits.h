#pragma once

#include <optional>
#include <type_traits>

namespace zamo::detail {

// Whether T is a std::optional.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace zamo::detail
