/*
 * Rearranges the dock's panels into named workspaces by giving each listed panel a zone through
 * the dock view model. The built-in arrangements are zone lists written out here, while the user's
 * presets are zone maps kept by the dock factory's layout. The factory is fetched anew by each
 * method that needs it and may be null: preset queries then come back empty, and saving or
 * deleting does not succeed. Saving by dialog runs as a coroutine that suggests a free name, waits
 * for the answer and then goes through the same save method as a direct call.
 */
#include "shell/dock/DockWorkspacesViewModel.h"

#include <algorithm>

#include "core/Unicode.h"
#include "shell/dock/DockViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/i18n/PanelTitles.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

// Names the class whose commands the next line defines, and is undefined right after so that the
// name does not leak into later code.
#define ZAMO_COMMAND_OWNER DockWorkspacesViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_DOCK_WORKSPACES_COMMANDS)
#undef ZAMO_COMMAND_OWNER

DockWorkspacesViewModel::DockWorkspacesViewModel(EditorContext& context, DockViewModel& dock)
    : FeatureViewModel(context), dock_(dock) {}

void DockWorkspacesViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    // Read at every opening of the Workspace submenu.
    registry.AddComputed("WorkspacePresetNames", [this] { return BindingValue(GetWorkspacePresetNames()); });
    // Both computed bindings capture this, so they must not be evaluated once this view model is
    // gone.
    registry.AddComputed("DeletableWorkspacePresetNames",
                         [this] { return BindingValue(GetDeletableWorkspacePresetNames()); });
}

// Moves the panels one by one in list order. A panel missing from the list gets no call at all, so
// a workspace that wants a panel gone has to name it with "Hidden".
void DockWorkspacesViewModel::ApplyZones(std::initializer_list<std::pair<std::string_view, std::string_view>> zones) {
    for (const auto& [panel, zone] : zones) dock_.SetPanelZone(panel, zone);
}

void DockWorkspacesViewModel::ApplyDefaultWorkspace() {
    // Every panel the dock knows, not only those of the Window menu: a tab
    // closed from its strip (the histogram, the assistant) has no other way
    // back.
    for (std::string_view panel : ZamoDockFactory::PanelIds)
        dock_.SetPanelZone(panel, DockViewModel::GetDefaultZone(panel));
    // The width belongs to the factory's docks, so this step is skipped without a factory while
    // the zones above are still set.
    if (ZamoDockFactory* factory = dock_.DockFactory()) factory->SetPanelWidth(280);
    // The panes show the tabs they open with in front, not whichever tab
    // was in front before: a reset that left History over Layers would not
    // look like the default.
    dock_.ActivatePanel("Color");
    dock_.ActivatePanel("Layers");
    dock_.ToolboxColumn().SetIsToolboxExpanded(true);
    SetStatusMessage("Workspace: Default Studio");
}

void DockWorkspacesViewModel::ApplyPaintingWorkspace() {
    // Seven panels are placed or hidden here. Others, such as Navigator or Timeline, are not named
    // and so are not moved by this list, unlike in the default workspace, which goes through every
    // panel id.
    ApplyZones({{"Brushes", "Left1Top"},
                {"Color", "RightTop"},
                {"Layers", "RightBottom"},
                {"ToolSettings", "Hidden"},
                {"Filters", "Hidden"},
                {"Properties", "Hidden"},
                {"History", "Hidden"}});
    dock_.ToolboxColumn().SetIsToolboxExpanded(false);
    SetStatusMessage("Workspace: Painting Focus (Canvas Maximized)");
}

void DockWorkspacesViewModel::ApplyLayersWorkspace() {
    // Layers takes the upper right zone here, with History below it; the painting and compact
    // workspaces put Layers in "RightBottom" instead.
    ApplyZones({{"Properties", "Left1Top"},
                {"Layers", "RightTop"},
                {"History", "RightBottom"},
                {"Brushes", "Hidden"},
                {"Filters", "Hidden"},
                {"ToolSettings", "Hidden"},
                {"Color", "Hidden"}});
    dock_.ToolboxColumn().SetIsToolboxExpanded(false);
    SetStatusMessage("Workspace: Layers & Compositing Focus");
}

void DockWorkspacesViewModel::ApplyCompactWorkspace() {
    // ToolSettings and Color are both sent to "RightTop", so they share that zone. No tab is
    // activated afterwards, which leaves the choice of the one in front to the dock.
    ApplyZones({{"ToolSettings", "RightTop"},
                {"Color", "RightTop"},
                {"Layers", "RightBottom"},
                {"Brushes", "Hidden"},
                {"Filters", "Hidden"},
                {"Properties", "Hidden"},
                {"History", "Hidden"}});
    dock_.ToolboxColumn().SetIsToolboxExpanded(false);
    SetStatusMessage("Workspace: Compact Focus");
}

std::vector<std::string> DockWorkspacesViewModel::GetWorkspacePresetNames() const {
    const ZamoDockFactory* factory = dock_.DockFactory();
    return factory ? factory->Layout().GetWorkspacePresetNames() : std::vector<std::string>{};
}

std::vector<std::string> DockWorkspacesViewModel::GetDeletableWorkspacePresetNames() const {
    const ZamoDockFactory* factory = dock_.DockFactory();
    return factory ? factory->Layout().GetDeletableWorkspacePresetNames() : std::vector<std::string>{};
}

// Having no factory gives the same empty result as having no zones for the name, so
// ApplyWorkspacePreset reports "not found" in both cases.
std::optional<ZoneMap> DockWorkspacesViewModel::GetWorkspacePresetZones(std::string_view name) const {
    const ZamoDockFactory* factory = dock_.DockFactory();
    return factory ? factory->Layout().GetWorkspacePreset(name) : std::nullopt;
}

// A blank name is ignored without a message, whereas an unknown one is reported in the status.
// Like the built-in lists, a preset moves just the panels it has entries for.
void DockWorkspacesViewModel::ApplyWorkspacePreset(const std::string& name) {
    if (IsNullOrWhiteSpace(name)) return;
    // The map is returned by value, so the loop below walks its own copy while SetPanelZone
    // changes the dock.
    const std::optional<ZoneMap> zones = GetWorkspacePresetZones(name);
    if (!zones) {
        SetStatusMessage(I18n::T("Code.Status.WorkspacePresetNotFound0", name));
        return;
    }
    // An entry may hold no zone; such a panel stays where it is.
    for (const auto& [panel, zone] : *zones)
        if (zone) dock_.SetPanelZone(panel, *zone);
    // The message shows the preset's display title, which may differ from the name it is looked up
    // by.
    SetStatusMessage(I18n::T("Code.Status.Workspace0", PanelTitles::WorkspacePreset(name)));
}

// Stores where the panels are at this moment, as the factory builds the zone map during the call.
// Without a factory it returns false and leaves the status message alone; a save the layout
// refuses also returns false but is reported.
bool DockWorkspacesViewModel::SaveWorkspacePreset(std::string_view name) {
    ZamoDockFactory* factory = dock_.DockFactory();
    if (!factory) return false;
    const std::string trimmed(Trim(name));
    const bool saved = factory->Layout().SaveWorkspacePreset(name, factory->BuildPanelZoneMap());
    SetStatusMessage(saved ? I18n::T("Code.Status.WorkspacePresetSaved0", trimmed)
                           : I18n::T("Code.Status.CouldNotSaveWorkspacePreset0", trimmed));
    return saved;
}

// Finishes early when there is no factory or no prompt to ask with. This object is used again
// after the wait, so it must outlive the dialog.
Task<> DockWorkspacesViewModel::SaveWorkspacePresetAs() {
    ZamoDockFactory* factory = dock_.DockFactory();
    if (!factory) co_return;
    if (!WorkspacePresetNamePrompt) {
        SetStatusMessage("Save Workspace needs a dialog host in this environment");
        co_return;
    }
    std::vector<std::string> names = factory->Layout().GetWorkspacePresetNames();
    // The suggestion is worked out in its own statement because names is moved into the prompt
    // below and must not be read after that.
    std::string suggested = SuggestWorkspacePresetName(names);
    const std::optional<std::string> result =
        co_await WorkspacePresetNamePrompt(std::move(suggested), std::move(names));
    // No result means the dialog was cancelled, and a blank one is treated the same way.
    // SaveWorkspacePreset fetches the factory again, so the pointer taken before the wait is not
    // relied on here.
    if (result && !IsNullOrWhiteSpace(*result)) SaveWorkspacePreset(*result);
}

// Removes the stored preset without moving any panel. A missing factory counts as a failed
// deletion and gets the same message as a refusal by the layout; a blank name does nothing.
void DockWorkspacesViewModel::DeleteWorkspacePreset(const std::string& name) {
    if (IsNullOrWhiteSpace(name)) return;
    ZamoDockFactory* factory = dock_.DockFactory();
    const bool deleted = factory && factory->Layout().DeleteWorkspacePreset(name);
    SetStatusMessage(deleted ? I18n::T("Code.Status.WorkspacePresetDeleted0", name)
                             : I18n::T("Code.Status.CannotDeleteWorkspacePreset0", name));
}

// Named in the interface's language ("Workspace 1" in English).
std::string DockWorkspacesViewModel::SuggestWorkspacePresetName(const std::vector<std::string>& existing) {
    // Takes the lowest free number, filling gaps: with "Workspace 1" and "Workspace 3" present, n
    // = 1 is taken and n = 2 gives "Workspace 2". The match is exact, so names saved under another
    // interface language do not use up numbers. The limit keeps the loop finite, with the
    // unnumbered name as the fallback.
    for (int n = 1; n <= 999; ++n) {
        std::string candidate = I18n::T("Ui.Workspace0", std::to_string(n));
        if (std::find(existing.begin(), existing.end(), candidate) == existing.end()) return candidate;
    }
    return I18n::Get("Ui.Workspace");
}

std::string DockWorkspacesViewModel::ValidateWorkspacePresetName(std::string_view name,
                                                                 const std::vector<std::string>& taken) {
    // All the checks work on the trimmed text, so "  Ink  " clashes with an existing "Ink" and a
    // name made of spaces counts as empty.
    const std::string_view trimmed = Trim(name);
    if (trimmed.empty()) return "Enter a name for the workspace preset.";
    // Length is counted in UTF-16 units, where a character outside the basic plane, such as most
    // emoji, takes two: 33 of them count as 66. The number in the message is written by hand and
    // has to be changed together with the constant.
    if (Utf16Length(trimmed) > LayoutSettingsStorage::MaxWorkspacePresetNameLength)
        return "The name must be at most 64 characters.";
    // The comparison is exact, including case, so "ink" is accepted beside "Ink".
    if (std::find(taken.begin(), taken.end(), trimmed) != taken.end())
        return "That name is already used by another preset.";
    return std::string();
}

}  // namespace zamo
