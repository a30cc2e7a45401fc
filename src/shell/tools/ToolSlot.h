#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shell/tools/ToolKind.h"

namespace zamo {

// One toolbox button: the kinds it offers, the primary first.
struct ToolSlot {
    int32_t Index = 0;
    std::string Label;
    std::string IconFile;
    std::string Description;
    // Shared and never changed; slots compare their tool lists by identity.
    std::shared_ptr<const std::vector<ToolKind>> Tools;

    ToolSlot(int32_t index, std::string label, std::string iconFile, std::string description,
             std::shared_ptr<const std::vector<ToolKind>> tools);

    // The first tool; the built-in slots all have one. An empty slot fails
    // with an index error.
    ToolKind Primary() const;
    bool HasSubTools() const { return Tools != nullptr && Tools->size() > 1; }
    std::string IconSource() const;
    std::string FeaturedImage() const;
    // "Rect Selection (M)": the label and the primary tool's shortcut, when it has one.
    std::string Title() const;

    bool operator==(const ToolSlot& other) const {
        return Index == other.Index && Label == other.Label && IconFile == other.IconFile &&
               Description == other.Description && Tools == other.Tools;
    }

    // The 31 built-in slots in index order.
    static std::span<const ToolSlot> All();
};

// "Label (Shortcut)", or the bare label when the shortcut is empty.
std::string ToolTitle(const std::string& label, const std::string& shortcut);

}  // namespace zamo
