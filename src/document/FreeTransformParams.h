#pragma once

#include <tuple>

#include "document/RecordSupport.h"

namespace zamo {

// The last applied free transform, kept so that it can be applied again. A
// default-constructed value is the identity transform.
struct FreeTransformParams {
    float TranslateX = 0;
    float TranslateY = 0;
    float ScaleX = 1;
    float ScaleY = 1;
    float AngleRad = 0;
    float PivotX = 0;
    float PivotY = 0;
    bool SelectionScope = false;

    // True when the transform moves, scales or rotates by more than 0.0001;
    // the pivot alone has no effect.
    bool HasEffect() const;

    auto Tie() const {
        return std::tie(TranslateX, TranslateY, ScaleX, ScaleY, AngleRad, PivotX, PivotY, SelectionScope);
    }
    ZAMO_VALUE_RECORD(FreeTransformParams)
};

}  // namespace zamo
