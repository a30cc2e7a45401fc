#pragma once

#include <cstdint>
#include <stop_token>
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
    // Whether a run can take long enough for the user to want to stop it,
    // and ApplyUntil then ends it (throwing OperationCanceledError, the
    // pixels as they were) once `cancel` is stopped.
    virtual bool CanBeCancelled() const { return false; }
    virtual void ApplyUntil(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const JsonValue* parameters,
                            std::stop_token /*cancel*/) {
        Apply(rgba, width, height, parameters);
    }
};

}  // namespace zamo
