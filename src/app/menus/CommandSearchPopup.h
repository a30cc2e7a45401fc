#pragma once

#include <functional>

#include <QFrame>

#include "shell/menus/CommandSearch.h"

class QMenuBar;
class QScrollArea;
class QVBoxLayout;

namespace zamo {

// The command palette under the search box: a child of the window (not a
// popup window, which would take the keyboard from the box), one row per
// ranked entry with its title, gesture badge and menu path.
class CommandSearchPopup : public QFrame {
    Q_OBJECT
public:
    explicit CommandSearchPopup(CommandPalette& palette, QWidget* parent);

    // Called with the entry of a clicked row.
    std::function<void(const CommandSearchEntry&)> RowClicked;
    // Whether an entry's command can run now; the rows of the others are
    // shown disabled. Without it every row is enabled.
    std::function<bool(const CommandSearchEntry&)> CanRun;
    // Re-reads the palette: visibility and rows.
    void Sync();

    // The live menu tree as the command index reads it.
    static std::vector<CommandSearchMenuNode> ReadMenuTree(const QMenuBar* bar);

private:
    CommandPalette& palette_;
    QScrollArea* scroll_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
};

}  // namespace zamo
