#pragma once

#include <functional>
#include <string>

#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

// Whether a layers-panel row of a group shows the group's layers, with the
// disclosure glyph and the open or closed folder that tell it. Only a
// group's expansion is told to the owner.
class LayerGroupDisclosureViewModel : public ViewModelBase {
public:
    LayerGroupDisclosureViewModel(bool isGroup, bool isExpanded, std::function<void()> expansionChanged)
        : isGroup_(isGroup), isExpanded_(isExpanded), expansionChanged_(std::move(expansionChanged)) {}

    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool value);
    std::string ExpansionGlyph() const;
    std::string FolderIconSource() const;
    bool IsOpenFolderVisible() const { return isGroup_ && isExpanded_; }
    bool IsClosedFolderVisible() const { return isGroup_ && !isExpanded_; }

private:
    bool isGroup_ = false;
    bool isExpanded_ = false;
    std::function<void()> expansionChanged_;
};

}  // namespace zamo
