#pragma once

#include <span>
#include <string>
#include <vector>

#include "shell/MainViewModel.h"

namespace zamo::toolbox {

// A row of a sub-tool flyout. `Parameter` is what the command receives: a
// tool name for SelectToolCommand, "slot:tool" for SelectSubToolCommand.
// `Label` is a localisation key, or a fixed text when `FixedLabel` is set.
struct FlyoutEntry {
    const char* Command;
    const char* Parameter;
    const char* Tool;
    const char* Icon;
    const char* Label;
    bool FixedLabel = false;
};

// A button of a section's tool grid: a tool button when `Flyout` is empty,
// a family button opening its flyout otherwise.
struct GridEntry {
    const char* Tool;        // tool button: the tool it selects
    const char* ActiveList;  // tools that light the button, comma-separated
    const char* Icon;        // fixed icon; none when `FamilyIcon` names it
    std::string (MainViewModel::*FamilyIcon)() const;
    const char* TitleKey;
    const char* Shortcut;
    const char* Description;
    std::vector<FlyoutEntry> Flyout;
};

struct SectionEntry {
    const char* Flag;  // the expansion flag of the main view model
    unsigned Accent;   // 0xRRGGBB
    const char* TooltipKey;
    const char* TitleKey;
    std::vector<GridEntry> Buttons;
};

// The sections of the normal-mode stack, top to bottom.
const std::vector<SectionEntry>& Sections();

}  // namespace zamo::toolbox
