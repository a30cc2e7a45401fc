/*
 * Runs a module's load, use and shutdown once in a helper process, so that a crash there ends the
 * helper and not the caller. The lambda opens the module, hands it a host table, checks the table
 * it gets back and passes its classes to Exercise. Only a PluginCrashed thrown by
 * RunInHelperProcess becomes a result text; the status the lambda returns is not looked at.
 */
#include "shell/plugins/PluginProbe.h"

#include <dlfcn.h>

#include "shell/plugins/PluginCall.h"
#include "shell/plugins/PluginModule.h"
#include "shell/plugins/PluginSandbox.h"

namespace zamo::PluginProbe {

namespace {

// A contract may leave a text function null. The text itself is dropped, since only surviving the
// call counts.
void Read(ZamoTextFunction text, void* self) {
    if (text) text(self);
}

// One class as registering it uses it: made, its contract's texts read
// (and a menu's entries asked for), destroyed.
void Exercise(const ZamoPluginClass& type) {
    if (!type.create) return;
    void* self = type.create();
    if (!self) return;
    ZamoCall call;
    if (type.filter) Read(type.filter->id, self), Read(type.filter->label, self);
    if (type.io) Read(type.io->id, self), Read(type.io->extensions, self);
    if (type.ai) Read(type.ai->id, self), Read(type.ai->label, self);
    if (type.tool) Read(type.tool->id, self), Read(type.tool->label, self), Read(type.tool->icon, self);
    if (type.menu && type.menu->items) type.menu->items(self, &call);
    if (type.overlay) Read(type.overlay->id, self);
    if (type.panel) Read(type.panel->id, self), Read(type.panel->title, self);
    if (type.destroy) type.destroy(self);
}

}  // namespace

std::optional<std::string> Run(const std::filesystem::path& copy) {
    try {
        RunInHelperProcess(
            0,
            [&](ZamoCall&) -> ZamoStatus {
                void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
                if (!handle) return ZAMO_OK;
                const auto entry = reinterpret_cast<ZamoPluginEntry>(dlsym(handle, ZAMO_PLUGIN_ENTRY_NAME));
                if (!entry) return ZAMO_OK;
                // The host as the module sees it, without an editor behind
                // it: what it registers and logs here goes nowhere.
                ZamoHost host;
                // Lives on this frame until after shutdown, so a module that keeps the pointer can
                // use it for its whole run here.
                ZamoHostApi api = MakeHostApi(&host);
                api.log = [](ZamoHost*, const char*, size_t) {};
                api.subscribe = [](ZamoHost*, const char*, ZamoEventHandler, void*) -> uint64_t { return 1; };
                api.unsubscribe = [](ZamoHost*, uint64_t) {};
                api.register_action = [](ZamoHost*, const char*, ZamoActionFunction, void*) -> ZamoStatus {
                    return ZAMO_OK;
                };
                const ZamoPluginModule* table = entry(ZAMO_PLUGIN_ABI, &api);
                // The size is tested first, because a shorter table may not hold the fields read
                // afterwards.
                if (!table || table->struct_size < sizeof(ZamoPluginModule) || table->abi != ZAMO_PLUGIN_ABI)
                    return ZAMO_OK;
                // A count above the limit skips the classes altogether, but shutdown still runs.
                if (table->classes && table->class_count <= PluginModule::MaxClasses)
                    for (uint32_t i = 0; i < table->class_count; ++i)
                        if (table->classes[i].struct_size >= sizeof(ZamoPluginClass)) Exercise(table->classes[i]);
                // Shutdown is code of the module, so it must run before dlclose can unmap it.
                if (table->shutdown) table->shutdown();
                dlclose(handle);
                return ZAMO_OK;
            },
            TimeLimit);
        return std::nullopt;
    } catch (const PluginCrashed& crash) {
        return crash.what();
    }
}

}  // namespace zamo::PluginProbe
