#pragma once

#include "shell/tools/ToolKind.h"

namespace zamo {

// The toolbox's tool families, as the features that choose a tool record it
// (offered by the tools feature's families).
class IToolFamilies {
public:
    // The tool becomes its family's last used one in the toolbox.
    virtual void RecordFamilyLastUsed(ToolKind tool) = 0;

protected:
    ~IToolFamilies() = default;
};

}  // namespace zamo
