#pragma once

#include <memory>
#include <string>

namespace zamo {

class JsonValue;

// Whether the active layer may take a filter, as the features that filter it
// ask (offered by the filters feature).
class IFilterTarget {
public:
    // False, saying why in the status line and a notice, when there is no
    // document or the active layer may not be filtered (a locked layer
    // passes with allowLockedIfNewLayer, its result going onto a new layer).
    virtual bool CheckCanEditActiveRasterLayer(bool allowLockedIfNewLayer) = 0;
    // A filter just applied to the active layer by another feature (the
    // Image menu's one-click adjustments), with its parameters (none: its
    // defaults): Filter > Repeat Last Filter runs it again.
    virtual void RememberAppliedFilter(std::string filterId, std::shared_ptr<const JsonValue> parameters) = 0;

protected:
    ~IFilterTarget() = default;
};

}  // namespace zamo
