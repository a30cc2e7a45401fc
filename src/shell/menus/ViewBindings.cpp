#include "shell/menus/ViewBindings.h"

#include "shell/main/MainViewModel.h"
#include "shell/plugins/PluginMenuHost.h"

namespace zamo {

void RegisterViewBindings(MainViewModel& viewModel) {
    BindingRegistry& names = viewModel.Bindings();
    MainViewModel* vm = &viewModel;
    // The active document's change announces it.
    names.AddComputed("HasOpenDocument", [vm] { return BindingValue(vm->HasOpenDocument()); });
    // Read at every opening of the Workspace submenu.
    names.AddComputed("WorkspacePresetNames", [vm] { return BindingValue(vm->GetWorkspacePresetNames()); });
    names.AddComputed("DeletableWorkspacePresetNames",
                      [vm] { return BindingValue(vm->GetDeletableWorkspacePresetNames()); });
    // Each plugin list, as the ids its entries run, and whether it has any;
    // the Plugins menu shows while it has filters or entries of its own.
    for (std::string_view list : PluginMenuHost::Lists()) {
        names.AddComputed(list, [list] {
            std::vector<std::string> ids;
            for (const PluginMenuItem& item : PluginMenuHost::Items(list)) ids.push_back(item.Id);
            return BindingValue(std::move(ids));
        });
        names.AddComputed("Has" + std::string(list),
                          [list] { return BindingValue(!PluginMenuHost::Items(list).empty()); }, {std::string(list)});
    }
    names.AddComputed("HasPluginsMenuContent",
                      [] {
                          return BindingValue(!PluginMenuHost::Items("PluginFilters").empty() ||
                                              !PluginMenuHost::Items("PluginsMenuPluginItems").empty());
                      },
                      {"PluginFilters", "PluginsMenuPluginItems"});
    // Values their owners announce by hand, read by the window's binders and
    // the key dispatch.
    names.AddComputed("Title", [vm] { return BindingValue(vm->Title()); });
    names.AddComputed("IsStartSurfaceVisible", [vm] { return BindingValue(vm->OpenDocuments().empty()); });
    names.AddComputed("SelectedSliceIndex",
                      [vm] { return BindingValue(static_cast<double>(vm->SelectedSliceIndex())); });
    names.AddView<std::vector<PathContour>>(
        "SelectedPathContours",
        "std::vector<PathContour>", [vm]() -> const auto& { return vm->SelectedPathContours(); });
    // Values their owners compute afresh: each read refreshes the copy it
    // hands out (reads happen on the user-interface thread, one at a time).
    names.AddView<std::vector<DocumentSlice>>(
        "SlicesForOverlay", "std::vector<DocumentSlice>",
        [ vm, copy = std::make_shared<std::vector<DocumentSlice>>() ]() -> const auto& {
            *copy = vm->SlicesForOverlay();
            return *copy;
        });
    // The quick options' fixed choices.
    names.AddComputed("StrokePreviewModeOptions",
                      [] { return BindingValue(MainViewModel::StrokePreviewModeOptions()); });
    names.AddView<std::vector<BlendMode>>(
        "BrushBlendModeOptions", "std::vector<BlendMode>",
        []() -> const auto& { return MainViewModel::BrushBlendModeOptions(); });
}

}  // namespace zamo
