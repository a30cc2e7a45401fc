#pragma once

#include <any>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/Errors.h"
#include "core/TypeTraits.h"

namespace zamo {

// The parameter a menu item, button or key binding hands to a command: empty,
// a text, or any other value. Texts are always held as std::string.
class CommandParameter {
public:
    CommandParameter() = default;
    CommandParameter(std::nullptr_t) {}
    CommandParameter(const char* text) : value_(std::string(text)) {}
    CommandParameter(std::string_view text) : value_(std::string(text)) {}
    CommandParameter(std::string text) : value_(std::move(text)) {}
    template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, CommandParameter> && !std::is_convertible_v<T, std::string_view> &&
             !std::is_same_v<std::decay_t<T>, std::nullptr_t>) CommandParameter(T&& value)
        : value_(std::forward<T>(value)) {}

    bool IsEmpty() const { return !value_.has_value(); }
    const std::any& Value() const { return value_; }

private:
    std::any value_;
};

// How a parameter reaches a command's method of parameter type T:
// - T = std::optional<U> (a text or other nullable parameter): an empty
//   parameter gives none, a U or an optional<U> is passed on;
// - T = std::any (an object parameter): the parameter as it is;
// - any other T (a value type such as an integer or an enumeration): an
//   empty parameter is missing (Convert gives none, and CanExecute is false),
//   a T is passed on.
// A parameter of any other type is a programming fault and fails with an
// ArgumentError naming "parameter".
template <typename T>
struct CommandArgument {
    static std::optional<T> Convert(const CommandParameter& parameter) {
        const std::any& value = parameter.Value();
        if constexpr (std::is_same_v<T, std::any>) {
            return value;
        } else if constexpr (detail::IsOptional<T>::value) {
            using U = typename T::value_type;
            if (!value.has_value()) return T{};
            if (const U* u = std::any_cast<U>(&value)) return T{*u};
            if (const T* t = std::any_cast<T>(&value)) return *t;
            Refuse();
        } else {
            if (!value.has_value()) return std::nullopt;
            if (const T* t = std::any_cast<T>(&value)) return *t;
            Refuse();
        }
    }

    [[noreturn]] static void Refuse() {
        throw ArgumentError("The command parameter does not have the type that the command requires.", "parameter");
    }
};

}  // namespace zamo
