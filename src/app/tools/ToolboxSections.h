#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {
class ISmartSelectWording;
class ToolFamiliesViewModel;
}  // namespace zamo

namespace zamo::toolbox {

// A text the editor words for this host (fixed English, read once).
using ViewModelText = std::string (ISmartSelectWording::*)() const;
// A text the tool families give (a family's icon, which follows the tool).
using ToolsText = std::string (ToolFamiliesViewModel::*)() const;

// A row of a sub-tool flyout. `Parameter` is what the command receives: a
// tool name for SelectToolCommand, "slot:tool" for SelectSubToolCommand, an
// index for SelectCustomShapeToolCommand. `Label` is a localisation key.
// `Tool` lights the row; a row without one never shows an active state.
struct FlyoutEntry {
    const char* Command;
    const char* Parameter;
    const char* Tool;
    const char* Icon;
    const char* Label;
    // The label as the view model words it, in place of `Label`.
    ViewModelText LabelOf = nullptr;
    // A flag of the view model that enables the row.
    const char* EnabledWhen = nullptr;
    // Icon and label in the AI tools' colours instead of the theme's text colour.
    bool AiColours = false;
    // Whether the active row also gets the active background.
    bool ActiveBackground = true;
    // A plain tooltip: a localisation key, or the view model's text.
    const char* TooltipKey = nullptr;
    ViewModelText TooltipOf = nullptr;
    // The height of an empty band below the row, between two groups (0: none).
    int DividerAfter = 0;
};

// A button of a tool grid: a tool button when `Flyout` is empty, a family
// button opening its flyout otherwise. Its tooltip is the balloon's text:
// title, shortcut and description.
struct GridEntry {
    const char* Tool;        // tool button: the tool it selects
    const char* ActiveList;  // tools that light the button, comma-separated
    const char* Icon;        // fixed icon; none when `FamilyIcon` names it
    ToolsText FamilyIcon;
    const char* TitleKey;
    // Gestures as the menus write them ("Ctrl+T"), several joined by " / ".
    const char* Shortcut;
    const char* Description;  // a localisation key
    std::vector<FlyoutEntry> Flyout;
    // A command of its own (run without a parameter) instead of selecting `Tool`.
    const char* Command = nullptr;
    // The description as the view model words it, in place of the
    // `Description` key.
    ViewModelText DescriptionOf = nullptr;
    const char* EnabledWhen = nullptr;
    bool AiColours = false;
    // A line added to the tooltip below the balloon text (a key, or the view model's text).
    const char* NoteKey = nullptr;
    ViewModelText NoteOf = nullptr;
    // The object and accessible name, where the button has a fixed one.
    const char* AutomationId = nullptr;
    // The flyout scrolls beyond this height (0: it grows with its rows).
    int FlyoutMaxHeight = 0;
    // The flyout lists the user's own shape templates after its rows.
    bool ListsCustomShapes = false;
};

struct SectionEntry {
    const char* Flag;  // the expansion flag of the tools feature
    unsigned Accent;   // 0xRRGGBB
    const char* TooltipKey;
    const char* TitleKey;
    std::vector<GridEntry> Buttons;
};

// The sections of the normal-mode stack, top to bottom. The plugin tools
// block stands before the AI section.
const std::vector<SectionEntry>& Sections();
inline constexpr std::string_view AiSectionFlag = "IsAiSectionExpanded";

// The tools shown in place of the sections while the document is in SVG
// edit mode, the custom-shape picker last.
const std::vector<GridEntry>& SvgTools();

}  // namespace zamo::toolbox
