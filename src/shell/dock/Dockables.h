#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/mvvm/ObservableObject.h"

namespace zamo {

class DockBase;

enum class DockOrientation { Horizontal, Vertical };
enum class DockAlignment { Unset, Left, Right, Top, Bottom };

// One node of the dock tree: a panel, a document, a splitter or a dock that
// holds others. Sizes are shares of the parent's length (Proportion, NaN
// when unset, meaning "takes the rest") and pixel bounds. Property changes
// are announced by name, so the splitter host follows the model.
class Dockable : public ObservableObject {
public:
    using Ptr = std::shared_ptr<Dockable>;

    Dockable(std::string id, std::string title) : Id(std::move(id)), title_(std::move(title)) {}

    const std::string Id;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value) { Set(title_, value, "Title"); }
    double Proportion() const { return proportion_; }
    void SetProportion(double value) { Set(proportion_, value, "Proportion"); }
    double CollapsedProportion() const { return collapsedProportion_; }
    void SetCollapsedProportion(double value) { Set(collapsedProportion_, value, "CollapsedProportion"); }
    double MinWidth() const { return minWidth_; }
    void SetMinWidth(double value) { Set(minWidth_, value, "MinWidth"); }
    double MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(double value) { Set(maxWidth_, value, "MaxWidth"); }

    bool IsCollapsable = true;
    // The dock whose list holds this one (borrowed; cleared when removed).
    DockBase* Owner = nullptr;

protected:
    template <typename T>
    void Set(T& field, const T& value, std::string_view name) {
        SetProperty(
            field, value, name, [](const T&) {}, [] {});
    }

private:
    std::string title_;
    double proportion_ = std::numeric_limits<double>::quiet_NaN();
    double collapsedProportion_ = std::numeric_limits<double>::quiet_NaN();
    double minWidth_ = 0;
    double maxWidth_ = std::numeric_limits<double>::infinity();
};

// A panel shown as a tab of a tool dock.
class PanelTool final : public Dockable {
public:
    using Dockable::Dockable;
};

// An open document shown as a tab of the documents pane.
class DocumentDockable : public Dockable {
public:
    using Dockable::Dockable;
};

// The bar between two children of a proportional dock.
class ProportionalDockSplitter final : public Dockable {
public:
    ProportionalDockSplitter() : Dockable("", "") {}
};

// A dock that holds an ordered list of children, one of them active.
// Changes of the list raise "VisibleDockables".
class DockBase : public Dockable {
public:
    using Dockable::Dockable;

    const std::vector<Dockable::Ptr>& VisibleDockables() const { return visible_; }
    bool Contains(const Dockable* item) const;
    // Puts the item (when absent) at position at, or last when at is past
    // the end, and makes this dock its owner.
    void Add(const Dockable::Ptr& item, size_t at = SIZE_MAX);
    // The item's position in the list, or none.
    std::optional<size_t> IndexOf(const Dockable* item) const;
    // Removes the item; false when it was not in the list.
    bool Remove(const Dockable* item);
    void ClearDockables();

    const Dockable::Ptr& ActiveDockable() const { return active_; }
    void SetActiveDockable(const Dockable::Ptr& value) { Set(active_, value, "ActiveDockable"); }
    const Dockable::Ptr& DefaultDockable() const { return default_; }
    void SetDefaultDockable(const Dockable::Ptr& value) { Set(default_, value, "DefaultDockable"); }
    const Dockable::Ptr& FocusedDockable() const { return focused_; }
    void SetFocusedDockable(const Dockable::Ptr& value) { Set(focused_, value, "FocusedDockable"); }

private:
    std::vector<Dockable::Ptr> visible_;
    Dockable::Ptr active_;
    Dockable::Ptr default_;
    Dockable::Ptr focused_;
};

// Children side by side (Horizontal) or stacked (Vertical), sized by their
// proportions, with splitters between them.
class ProportionalDock final : public DockBase {
public:
    ProportionalDock(std::string id, DockOrientation orientation)
        : DockBase(std::move(id), ""), Orientation(orientation) {}
    const DockOrientation Orientation;
};

// A pane of panels shown as tabs.
class ToolDock final : public DockBase {
public:
    ToolDock(std::string id, DockAlignment alignment) : DockBase(std::move(id), ""), Alignment(alignment) {}
    const DockAlignment Alignment;
};

// The pane of open documents.
class DocumentDock final : public DockBase {
public:
    explicit DocumentDock(std::string id) : DockBase(std::move(id), "") {}
    bool CanCreateDocument = false;
};

// The root of the layout.
class RootDock final : public DockBase {
public:
    RootDock() : DockBase("Root", "") {}
};

}  // namespace zamo
