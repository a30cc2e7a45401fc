#pragma once

namespace zamo {

// Whether the active layer may take a filter, as the features that filter it
// ask (offered by the filters feature).
class IFilterTarget {
public:
    // False, saying why in the status line and a notice, when there is no
    // document or the active layer may not be filtered (a locked layer
    // passes with allowLockedIfNewLayer, its result going onto a new layer).
    virtual bool CheckCanEditActiveRasterLayer(bool allowLockedIfNewLayer) = 0;

protected:
    ~IFilterTarget() = default;
};

}  // namespace zamo
