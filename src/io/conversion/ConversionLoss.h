#pragma once

#include <string>
#include <vector>

namespace zamo {

// One kind of state a target format cannot keep, with the layers that carry it.
struct ConversionLoss {
    // "LayerStack", "LayerMasks", ...
    std::string Key;
    // The sentence shown to the user.
    std::string Message;
    // In layer-list order.
    std::vector<std::string> LayerNames;

    // "Key: Message", then " (layers: a, b)" when layers are named.
    std::string ToString() const;

    friend bool operator==(const ConversionLoss&, const ConversionLoss&) = default;
};

}  // namespace zamo
