#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Json.h"

namespace zamo {

// A filter beyond the built-in catalogue. Apply works on the layer's own
// pixel buffer: it changes it in place or replaces it with a new buffer,
// which must keep the received length. parameters is the caller's value as
// given, or null when there is none.
class IFilterPlugin {
public:
    virtual ~IFilterPlugin() = default;

    virtual std::string Id() const = 0;
    virtual std::string Label() const = 0;
    virtual void Apply(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const JsonValue* parameters) = 0;
};

}  // namespace zamo
