#pragma once

#include <string>
#include <vector>

#include <QFrame>
#include <QWidget>

#include "shell/MainViewModel.h"

class QAbstractButton;
class QGridLayout;
class QToolButton;

namespace zamo {

class ToolboxColorArea;

// The sub-tool flyout of a family button: a light-dismiss popup beside the
// button. A press outside closes it; a press on its own family button closes
// it without opening it again.
class ToolFlyout : public QFrame {
    Q_OBJECT
public:
    explicit ToolFlyout(QWidget* anchor);
    // Opens beside the anchor, or closes when open.
    void toggle();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* anchor_;
};

// The toolbox: the narrow strip of tool sections beside the canvas with the
// colour swatches at its foot. It keeps no state: every value is the main
// view model's, and every press runs one of its commands.
class ToolboxPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolboxPanel(MainViewModel& viewModel, QWidget* parent = nullptr);

    // The buttons of a section's grid by the section's expansion flag, and
    // every button that selects a tool (grid and flyout) by object name,
    // which is the button's command parameter.
    QWidget* sectionGrid(const std::string& flag) const;
    QToolButton* sectionHeader(const std::string& flag) const;
    std::vector<QToolButton*> gridButtons(const std::string& flag) const;
    QToolButton* collapseButton() const { return collapse_; }
    ToolboxColorArea* colorArea() const { return colors_; }

    // Whether a button's active-state list names the current tool (ignoring
    // case; items are separated by commas).
    static bool MatchesTool(std::string_view activeList, ToolKind current);

private:
    struct Highlight {
        QAbstractButton* Button;
        std::string ActiveList;
    };
    struct Section {
        std::string Flag;
        QToolButton* Header = nullptr;
        QWidget* Grid = nullptr;
        QGridLayout* Layout = nullptr;
        std::vector<QToolButton*> Buttons;
    };
    void buildSections(QWidget* stack);
    void relayoutGrids();
    void refreshHighlights();

    MainViewModel& viewModel_;
    QToolButton* collapse_ = nullptr;
    ToolboxColorArea* colors_ = nullptr;
    std::vector<Section> sections_;
    std::vector<Highlight> highlights_;
};

// Installs a toolbox for `viewModel` into a window's workspace host.
class WorkspaceHost;
ToolboxPanel* InstallToolbox(WorkspaceHost& host, MainViewModel& viewModel);

}  // namespace zamo
