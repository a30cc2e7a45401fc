#include "shell/menus/ViewBindings.h"

#include "shell/main/EditorContext.h"
#include "shell/main/HostCapabilities.h"
#include "shell/main/IDocumentFileOptions.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/plugins/PluginMenuHost.h"

namespace zamo {

void RegisterViewBindings(BindingRegistry& names, const EditorContext& editor, const HostCapabilities& host) {
    const EditorContext* context = &editor;
    // The active document's change announces it.
    names.AddComputed("HasOpenDocument", [context] { return BindingValue(context->ActiveDocument() != nullptr); });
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
    // the key dispatch (the title is the editor's own).
    // Not while a document opens: the window shows before the documents
    // named on the command line arrive.
    names.AddComputed("IsStartSurfaceVisible",
                      [context] {
                          const IDocumentFileOptions* files = context->Find<IDocumentFileOptions>();
                          return BindingValue(context->OpenTabs().empty() && !(files && files->IsFileOperationBusy()));
                      },
                      {"IsFileOperationBusy"});
    names.AddComputed("SmartSelectUsageNote", [&host] { return BindingValue(host.SmartSelectUsageNote()); });
}

}  // namespace zamo
