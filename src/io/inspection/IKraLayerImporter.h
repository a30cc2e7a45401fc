#pragma once

#include <string>

#include "document/Layer.h"

namespace zamo {

// Reads the layers of a KRA file in stack order; failures are errors with the
// importer's message. The KRA exchange code implements it.
class IKraLayerImporter {
public:
    virtual ~IKraLayerImporter() = default;
    virtual LayerList ImportKra(const std::string& path) const = 0;
};

}  // namespace zamo
