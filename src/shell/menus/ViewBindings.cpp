#include "shell/menus/ViewBindings.h"

#include "shell/main/MainViewModel.h"
#include "shell/plugins/PluginMenuHost.h"

namespace zamo {

void RegisterViewBindings(MainViewModel& viewModel) {
    BindingRegistry& names = viewModel.Bindings();
    MainViewModel* vm = &viewModel;
    // The active document's change announces it.
    names.AddComputed("HasOpenDocument", [vm] { return BindingValue(vm->HasOpenDocument()); });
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
    names.AddComputed("SmartSelectUsageNote", [vm] { return BindingValue(vm->SmartSelectUsageNote()); });
}

}  // namespace zamo
