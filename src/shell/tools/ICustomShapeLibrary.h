#pragma once

#include <cstdint>
#include <optional>

#include "vector/CustomShapeLibrary.h"

namespace zamo {

// The custom-shape tool's templates: the built-in ones, then the user's own
// (offered by the custom shapes feature).
class ICustomShapeLibrary {
public:
    virtual size_t CustomShapeCount() const = 0;
    // None out of range.
    virtual std::optional<vector::CustomShapeTemplate> CustomShapeAt(int32_t index) const = 0;
    // Keeps a template with the user's custom shapes; false when refused.
    virtual bool KeepCustomShape(const vector::CustomShapeTemplate& shape) = 0;

protected:
    ~ICustomShapeLibrary() = default;
};

}  // namespace zamo
