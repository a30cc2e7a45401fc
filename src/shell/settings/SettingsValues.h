#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/mvvm/OrderedMap.h"

namespace zamo {

// The value types of the settings records. Text values may be null in the
// files, and the records keep that (a sanitiser decides what null means).
using NullableString = std::optional<std::string>;
// A JSON object of text values (or null), keys compared case-sensitively, in
// file order.
using StringMap = OrderedMap<NullableString>;
// A JSON object whose values are such objects (or null).
using NestedStringMap = OrderedMap<std::optional<StringMap>>;

}  // namespace zamo
