#pragma once

#include <string>

#include "shell/tools/ToolKind.h"

namespace zamo {

// One kind as sub-tool pickers and option lists show it.
struct ToolOption {
    ToolKind Kind = ToolKind::Move;

    std::string Label() const;
    std::string Symbol() const;
    std::string Shortcut() const;
    // "Art Brush (B)", or the bare label for a tool without a shortcut.
    std::string Tooltip() const;
    std::string IconSource() const;
    std::string FeaturedImage() const;

    bool operator==(const ToolOption&) const = default;
};

}  // namespace zamo
