#pragma once

#include <type_traits>

#include "document/Layer.h"
#include "document/RecordSupport.h"

// Content comparisons of model objects that files give back as new objects:
// contours, gradients and pixel sources compare by content here, where the
// model compares them by identity.
namespace zamo::test {

bool SameContour(const ContourPtr& a, const ContourPtr& b);
bool SameGradient(const GradientPtr& a, const GradientPtr& b);

template <typename T>
bool SameContent(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, ContourPtr>)
        return SameContour(a, b);
    else if constexpr (std::is_same_v<T, GradientPtr>)
        return SameGradient(a, b);
    else if constexpr (std::is_same_v<T, PixelSourcePtr>)
        return (!a && !b) || (a && b && *a == *b);
    else
        return FieldEquals(a, b);
}

void ExpectSameEffect(const LayerEffect& expected, const LayerEffect& actual);
void ExpectSameStyle(const LayerStyle& expected, const LayerStyle& actual);
// Every member a native file stores.
void ExpectSameLayer(const Layer& expected, const Layer& actual);

}  // namespace zamo::test
