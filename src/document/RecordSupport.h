#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/Guid.h"
#include "core/Numerics.h"
#include "core/TypeTraits.h"

// Equality and hashing shared by the model's value records. A record lists its
// members once, in declaration order, in a Tie() tuple; these helpers compare
// and hash such tuples member by member.
//
// Members compare by value: floats are equal when numerically equal or both
// NaN (so 0 equals -0); strings by content; colours, byte buffers and lists by
// content (they are values in this model, not shared references); nested
// records by their own equality. Objects the records share on purpose
// (contours, gradients) are held by shared_ptr and compare by identity.

namespace zamo {

namespace detail {

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <typename T>
struct IsTuple : std::false_type {};
template <typename... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};
}  // namespace detail

template <typename T>
constexpr bool FieldEquals(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return NanEquals(a, b);
    else if constexpr (detail::IsOptional<T>::value)
        return a.has_value() == b.has_value() && (!a.has_value() || FieldEquals(*a, *b));
    else
        return a == b;
}

template <typename... A>
bool RecordEquals(const std::tuple<A...>& a, const std::tuple<A...>& b) {
    return std::apply(
        [&](const auto&... x) { return std::apply([&](const auto&... y) { return (FieldEquals(x, y) && ...); }, b); },
        a);
}

// Hashes values consistently with FieldEquals: -0 and +0 hash alike, every NaN
// hashes alike.
class RecordHasher {
public:
    template <typename T>
    void Add(const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            hash_.Add(static_cast<uint8_t>(v ? 1 : 0));
        } else if constexpr (std::is_same_v<T, float>) {
            hash_.AddLittleEndian(FloatBits(Canonical(v)));
        } else if constexpr (std::is_same_v<T, double>) {
            hash_.AddLittleEndian(DoubleBits(Canonical(v)));
        } else if constexpr (std::is_enum_v<T>) {
            hash_.AddLittleEndian(static_cast<std::underlying_type_t<T>>(v));
        } else if constexpr (std::is_integral_v<T>) {
            hash_.AddLittleEndian(v);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            std::string_view text = v;
            hash_.AddLittleEndian(static_cast<uint64_t>(text.size()));
            hash_.Add(text);
        } else if constexpr (std::is_same_v<T, Guid>) {
            for (uint8_t b : v.Bytes) hash_.Add(b);
        } else if constexpr (detail::IsOptional<T>::value) {
            Add(v.has_value());
            if (v.has_value()) Add(*v);
        } else if constexpr (detail::IsSharedPtr<T>::value) {
            hash_.AddLittleEndian(reinterpret_cast<uintptr_t>(v.get()));
        } else if constexpr (detail::IsTuple<T>::value) {
            std::apply([&](const auto&... member) { (Add(member), ...); }, v);
        } else if constexpr (requires { v.Tie(); }) {
            Add(v.Tie());
        } else {
            hash_.AddLittleEndian(static_cast<uint64_t>(std::size(v)));
            for (const auto& element : v) Add(element);
        }
    }

    size_t Value() const { return static_cast<size_t>(hash_.Value()); }

private:
    template <typename F>
    static F Canonical(F v) {
        if (v == 0) return 0;
        if (std::isnan(v)) return std::numeric_limits<F>::quiet_NaN();
        return v;
    }

    Fnv1a64 hash_;
};

template <typename... A>
size_t RecordHash(const std::tuple<A...>& members) {
    RecordHasher hasher;
    hasher.Add(members);
    return hasher.Value();
}

}  // namespace zamo

// Declares a record's value equality and matching hash over its Tie().
#define ZAMO_VALUE_RECORD(Type)                                                                             \
    friend bool operator==(const Type& a, const Type& b) { return ::zamo::RecordEquals(a.Tie(), b.Tie()); } \
    size_t Hash() const { return ::zamo::RecordHash(Tie()); }
