#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QFrame>
#include <QWidget>

#include "app/tools/ToolFlyout.h"
#include "app/tools/ToolboxSections.h"
#include "core/Event.h"
#include "shell/tools/ToolKind.h"

class QAbstractButton;
class QBoxLayout;
class QGridLayout;
class QToolButton;

namespace zamo {

class CustomShapesViewModel;
class DockViewModel;
class IBindingSource;
class ISmartSelectWording;
class SvgIcon;
class ToolboxColorArea;
class ToolsViewModel;

// The toolbox: the narrow strip of tool sections beside the canvas with the
// colour swatches at its foot. It keeps no state: the tools and the sections
// are the tools feature's, the width the dock's, the shape templates their
// feature's, the colours bound by name, and every press runs a command bound
// by name.
class ToolboxPanel : public QWidget {
    Q_OBJECT
public:
    ToolboxPanel(ToolsViewModel& tools, DockViewModel& dock, CustomShapesViewModel& shapes,
                 const ISmartSelectWording& wording, IBindingSource& viewModel, QWidget* parent = nullptr);

    // The buttons of a section's grid by the section's expansion flag, and
    // every button that selects a tool (grid and flyout) by object name,
    // which is the button's command parameter.
    QWidget* sectionGrid(const std::string& flag) const;
    QToolButton* sectionHeader(const std::string& flag) const;
    std::vector<QToolButton*> gridButtons(const std::string& flag) const;
    QToolButton* collapseButton() const { return collapse_; }
    // The normal-mode sections and, in their place in SVG edit mode, the SVG tools.
    QWidget* normalStack() const { return normal_; }
    QWidget* svgToolGrid() const { return svgGrid_; }
    const std::vector<QToolButton*>& svgToolButtons() const { return svgButtons_; }
    // The plugin tools block: its caption with the rule, and the one button
    // whose flyout lists the tool plugins.
    QWidget* pluginCaption() const { return pluginCaption_; }
    QToolButton* pluginToolsButton() const { return pluginButton_; }
    ToolboxColorArea* colorArea() const { return colors_; }

    // Whether a family's flyout is built when it is first opened rather than
    // with the toolbox (the editor's own start-up does: the first frame shows
    // no flyout).
    static void SetDeferFlyouts(bool defer);
    // Builds every flyout not built yet.
    void realizeFlyouts();

    // Whether a button's active-state list names the current tool (ignoring
    // case; items are separated by commas).
    static bool MatchesTool(std::string_view activeList, ToolKind current);

private:
    struct Highlight {
        QAbstractButton* Button;
        std::string ActiveList;
        bool SubTool;
        bool ActiveBackground;
        // The icon to tint in the AI tools' colours, or none.
        SvgIcon* AiIcon;
    };
    struct Section {
        std::string Flag;
        QToolButton* Header = nullptr;
        QWidget* Grid = nullptr;
        QGridLayout* Layout = nullptr;
        std::vector<QToolButton*> Buttons;
    };
    void buildSections(QWidget* stack);
    void buildSvgGrid(QWidget* stack);
    void buildPluginTools(QWidget* stack, QBoxLayout* column);
    void refillPluginFlyout();
    QToolButton* makeGridButton(QWidget* grid, const toolbox::GridEntry& entry);
    // The flyout of a family button with its rows.
    ToolFlyout* buildFlyout(QToolButton* tool, const toolbox::GridEntry& entry);
    // The family button's flyout, built now if it was not yet.
    ToolFlyout* flyoutOf(QToolButton* tool, const toolbox::GridEntry& entry);
    QToolButton* makeFlyoutRow(ToolFlyout* flyout, QWidget* rows, const toolbox::FlyoutEntry& entry);
    // A flyout row with its name and icon, closing the flyout when clicked.
    QToolButton* makeSubButton(ToolFlyout* flyout, QWidget* rows, const QString& name, const QString& icon,
                               SvgIcon** iconOut = nullptr);
    // The user's shape templates as rows below the built-in ones, refilled
    // whenever they change.
    void listCustomShapes(ToolFlyout* flyout, QWidget* rows, QBoxLayout* column, std::function<void()> refit);
    void relayoutGrids();
    void refreshHighlights();

    ToolsViewModel& tools_;
    DockViewModel& dock_;
    CustomShapesViewModel& shapes_;
    const ISmartSelectWording& wording_;
    IBindingSource& viewModel_;
    ScopedSubscription customShapesChanged_;
    QToolButton* collapse_ = nullptr;
    ToolboxColorArea* colors_ = nullptr;
    std::vector<Section> sections_;
    QWidget* normal_ = nullptr;
    QWidget* svgGrid_ = nullptr;
    std::vector<QToolButton*> svgButtons_;
    QWidget* pluginCaption_ = nullptr;
    QToolButton* pluginButton_ = nullptr;
    ToolFlyout* pluginFlyout_ = nullptr;
    std::vector<Highlight> highlights_;
    // Family buttons whose flyouts wait for their first opening.
    std::vector<std::pair<QToolButton*, const toolbox::GridEntry*>> unbuiltFlyouts_;
};

}  // namespace zamo
