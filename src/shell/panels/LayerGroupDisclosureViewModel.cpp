/*
 * Switches a row between expanded and collapsed and derives its glyph and folder icon from that
 * state.
 */
#include "shell/panels/LayerGroupDisclosureViewModel.h"

#include <string_view>

namespace zamo {

void LayerGroupDisclosureViewModel::SetIsExpanded(bool value) {
    if (value == isExpanded_) return;
    OnPropertyChanging("IsExpanded");
    isExpanded_ = value;
    OnPropertyChanged("ExpansionGlyph");
    for (std::string_view name : {"FolderIconSource", "IsOpenFolderVisible", "IsClosedFolderVisible"})
        OnPropertyChanged(name);
    // The owner is called after the new value is stored but before IsExpanded is announced, so its
    // work is done when listeners hear of the change. A row that isn't a group changes its state
    // without telling the owner.
    if (isGroup_ && expansionChanged_) expansionChanged_();
    OnPropertyChanged("IsExpanded");
}

std::string LayerGroupDisclosureViewModel::ExpansionGlyph() const {
    if (!isGroup_) return " ";
    return isExpanded_ ? "v" : ">";
}

std::string LayerGroupDisclosureViewModel::FolderIconSource() const {
    return isExpanded_ ? "avares://Zamo.App/Assets/Icons/folder-open.svg"
                       : "avares://Zamo.App/Assets/Icons/folder-closed.svg";
}

}  // namespace zamo
