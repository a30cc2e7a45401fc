/*
 * Keeps a dock's ordered child list and the children's Owner pointers in step, comparing items by
 * address and not by Id. A call that changes the list raises "VisibleDockables" once the list and
 * owners are updated; one that changes nothing raises nothing.
 */
#include "shell/dock/Dockables.h"

#include <algorithm>

namespace zamo {

bool DockBase::Contains(const Dockable* item) const {
    return std::any_of(visible_.begin(), visible_.end(), [item](const Dockable::Ptr& d) { return d.get() == item; });
}

std::optional<size_t> DockBase::IndexOf(const Dockable* item) const {
    for (size_t i = 0; i < visible_.size(); ++i)
        if (visible_[i].get() == item) return i;
    return std::nullopt;
}

void DockBase::Add(const Dockable::Ptr& item, size_t at) {
    if (!item || Contains(item.get())) return;
    // The position is clamped, so the default SIZE_MAX becomes size() and appends.
    visible_.insert(visible_.begin() + static_cast<std::ptrdiff_t>(std::min(at, visible_.size())), item);
    item->Owner = this;
    OnPropertyChanged("VisibleDockables");
}

bool DockBase::Remove(const Dockable* item) {
    auto it =
        std::find_if(visible_.begin(), visible_.end(), [item](const Dockable::Ptr& d) { return d.get() == item; });
    if (it == visible_.end()) return false;
    // Owner is cleared only while it still names this dock: an item already added to another dock
    // points there, and that link must survive.
    if ((*it)->Owner == this) (*it)->Owner = nullptr;
    visible_.erase(it);
    OnPropertyChanged("VisibleDockables");
    return true;
}

void DockBase::ClearDockables() {
    if (visible_.empty()) return;
    for (const auto& d : visible_)
        if (d->Owner == this) d->Owner = nullptr;
    visible_.clear();
    OnPropertyChanged("VisibleDockables");
}

}  // namespace zamo
