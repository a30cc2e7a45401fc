/*
 * Turns the toolbox tables into entries for the command search. SearchEntries walks Sections() in
 * order and hands each plain button or flyout row to a Collector. The Collector drops tools the
 * menus already select, splits the key off the name and appends the rest under the current
 * section's path.
 */
#include "app/tools/ToolboxSearch.h"

#include <QRegularExpression>
#include <algorithm>

#include "app/mvvm/ViewModelBinding.h"
#include "app/tools/ToolboxSections.h"
#include "shell/i18n/I18nService.h"
#include "shell/tools/SmartSelectWording.h"

namespace zamo::toolbox {

namespace {

struct Collector {
    const std::vector<CommandSearchEntry>& Menus;
    std::string Path;
    std::vector<CommandSearchEntry> Out;

    // Matches on the tool's name, so a row that runs SelectSubToolCommand with "6:Brush" is still
    // dropped when a menu entry selects "Brush".
    bool InMenus(const char* tool) const {
        return std::any_of(Menus.begin(), Menus.end(), [tool](const CommandSearchEntry& e) {
            return e.Command == "SelectToolCommand" && e.Parameter == tool;
        });
    }

    // "Clone Stamp (S)" is found as "Clone Stamp", with S as its gesture.
    void Add(const QString& shown, const char* command, const char* parameter, const char* tool) {
        // A null tool comes from a button that runs its own command; it is kept without a look at
        // the menus.
        if (tool != nullptr && InMenus(tool)) return;
        // Just one non-space character in brackets at the very end counts as a key; a title ending
        // in "(Ctrl+T)" would keep its brackets.
        static const QRegularExpression key(QStringLiteral("\\s*\\((\\S)\\)$"));
        QString title = shown;
        std::string gesture;
        if (const QRegularExpressionMatch match = key.match(title); match.hasMatch()) {
            gesture = match.captured(1).toStdString();
            title.truncate(match.capturedStart());
        }
        const std::string cleaned = CommandSearchIndex::CleanTitle(title.toStdString());
        if (cleaned.empty()) return;
        Out.push_back({cleaned, Path, command, parameter != nullptr ? parameter : "", gesture});
    }
};

}  // namespace

std::vector<CommandSearchEntry> SearchEntries(const ISmartSelectWording& wording,
                                              const std::vector<CommandSearchEntry>& menus) {
    Collector collect{menus, std::string(), {}};
    const std::string toolbox = Binding::Localised("Ui.Toolbox").toStdString();
    for (const SectionEntry& section : Sections()) {
        collect.Path = toolbox + " > " + Binding::Localised(section.TitleKey).toStdString();
        for (const GridEntry& button : section.Buttons) {
            // A family button is not listed itself; its rows are.
            if (button.Flyout.empty()) {
                const QString title = Binding::Localised(button.TitleKey);
                if (button.Command != nullptr)
                    collect.Add(title, button.Command, nullptr, nullptr);
                else if (button.Tool != nullptr)
                    collect.Add(title, "SelectToolCommand", button.Tool, button.Tool);
                continue;
            }
            for (const FlyoutEntry& row : button.Flyout) {
                const QString label = row.LabelOf != nullptr
                                          ? Binding::ToQt(I18nService::Instance().Translate((wording.*row.LabelOf)()))
                                          : Binding::Localised(row.Label);
                collect.Add(label, row.Command, row.Parameter, row.Tool);
            }
        }
    }
    // Out is a member, so a plain return would copy it.
    return std::move(collect.Out);
}

}  // namespace zamo::toolbox
