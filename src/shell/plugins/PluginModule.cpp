/*
 * Connects a native plugin module to the host through a table of C functions. Load opens the
 * module, Classes then calls its entry with the host table and checks the class table it gets
 * back, and from then on the module can log, subscribe to events and register actions through that
 * table. Registrations hold references to the module, so DropRegistrations has to run before the
 * last reference can go and the destructor can close it. Calls into the module run under a
 * CallMark, and registrationsLock_ is not held during them.
 */
#include "shell/plugins/PluginModule.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <system_error>

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "core/Unicode.h"
#include "shell/engine/PluginEvents.h"
#include "shell/plugins/PluginActionRegistry.h"
#include "shell/plugins/PluginCall.h"
#include "shell/plugins/PluginManager.h"

namespace zamo {

namespace {

// Texts from a plugin are bounded so a runaway one cannot exhaust memory.
constexpr size_t kMaxPluginText = 64 * 1024;

std::string Copy(const char* text) {
    if (!text) return {};
    // strnlen stops at the bound, so a text without a terminator is read for at most 65536 bytes
    // and cut there.
    return std::string(text, strnlen(text, kMaxPluginText));
}

std::string Copy(const char* text, size_t length) {
    if (!text) return {};
    return std::string(text, std::min(length, kMaxPluginText));
}

// Gives null once the last reference has gone, which is already so while the destructor runs: from
// shutdown, log names the module "?", subscribe returns 0 and register_action returns
// ZAMO_ERR_USER. The pointer holds no reference, so the caller relies on someone else keeping the
// module alive during the call.
PluginModule* ModuleOf(ZamoHost* self) {
    if (!self) return nullptr;
    const std::shared_ptr<PluginModule> module = self->Module.lock();
    return module.get();
}

}  // namespace

// The lambdas capture nothing, which lets them become plain C function pointers. What they need
// arrives as an argument: the ZamoCall of the running call for results, or the ZamoHost for what
// belongs to the module.
ZamoHostApi MakeHostApi(ZamoHost* self) {
    ZamoHostApi api{};
    api.struct_size = sizeof(ZamoHostApi);
    api.abi = ZAMO_PLUGIN_ABI;
    api.self = self;
    api.set_error = [](ZamoCall* call, const char* utf8, size_t len) {
        // A later error replaces an earlier one, whereas menu items and panel rows add up over the
        // call.
        if (call) call->Error = Copy(utf8, len);
    };
    api.alloc_result = [](ZamoCall* call, uint64_t size) -> uint8_t* {
        return call && call->Allocate ? call->Allocate(size) : nullptr;
    };
    api.set_image_size = [](ZamoCall* call, uint32_t width, uint32_t height) {
        if (call) call->ImageSize = std::pair{width, height};
    };
    api.add_menu_item = [](ZamoCall* call, const char* menu, const char* commandId, const char* label,
                           const char* shortcut) {
        if (call) call->MenuItems.push_back({Copy(menu), Copy(commandId), Copy(label), Copy(shortcut)});
    };
    api.add_panel_row = [](ZamoCall* call, const char* label, const char* value) {
        if (call) call->Rows.push_back({Copy(label), Copy(value)});
    };
    api.log = [](ZamoHost* host, const char* utf8, size_t len) {
        const PluginModule* module = ModuleOf(host);
        PluginManager::Log("[plugin] " + (module ? module->FileName() : std::string("?")) + ": " + Copy(utf8, len));
    };
    api.subscribe = [](ZamoHost* host, const char* name, ZamoEventHandler handler, void* user) -> uint64_t {
        PluginModule* module = ModuleOf(host);
        return module ? module->Subscribe(name, handler, user) : 0;
    };
    api.unsubscribe = [](ZamoHost* host, uint64_t handle) {
        if (PluginModule* module = ModuleOf(host)) module->Unsubscribe(handle);
    };
    api.register_action = [](ZamoHost* host, const char* commandId, ZamoActionFunction action,
                             void* user) -> ZamoStatus {
        PluginModule* module = ModuleOf(host);
        return module ? module->RegisterAction(commandId, action, user) : ZAMO_ERR_USER;
    };
    return api;
}

std::shared_ptr<PluginModule> PluginModule::Load(const std::filesystem::path& copy, std::string fileName,
                                                 PluginSafety::ModuleIdentity identity) {
    void* handle = nullptr;
    {
        // The module's constructors run here.
        const PluginSafety::CallMark mark(identity);
        // Immediate binding reports a missing symbol now rather than at its
        // first call; local symbols keep plugins from binding to each other.
        handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        const char* error = dlerror();
        throw std::runtime_error(error ? error : "the module could not be loaded");
    }
    // The identity is moved only here, after the mark that was made from it has ended.
    std::shared_ptr<PluginModule> module(new PluginModule(handle, copy, std::move(fileName), std::move(identity)));
    // Can be set only once a shared_ptr owns the module, so not in the constructor. It must
    // precede Classes, whose entry call may already subscribe or register actions.
    module->host_.Module = module;
    return module;
}

PluginModule::PluginModule(void* handle, std::filesystem::path copy, std::string fileName,
                           PluginSafety::ModuleIdentity identity)
    : handle_(handle), copy_(std::move(copy)), fileName_(std::move(fileName)), identity_(std::move(identity)) {
    // The table keeps the address of host_, which stays valid because the module can be neither
    // copied nor moved.
    api_ = MakeHostApi(&host_);
}

PluginModule::~PluginModule() {
    {
        // The module's shutdown and its destructors.
        const PluginSafety::CallMark mark(identity_);
        // table_ is set only after all checks in Classes passed, so a module whose table was
        // refused is closed without a shutdown call. Shutdown must come before dlclose, while its
        // code is still mapped.
        if (table_ && table_->shutdown) table_->shutdown();
        dlclose(handle_);
    }
    // Still mapped means another reference (a unique symbol, a dependent
    // object) keeps it; it is then not counted as unloaded.
    if (void* again = dlopen(copy_.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        // RTLD_NOLOAD loads nothing but adds a reference when the module is still there; this
        // gives it back.
        dlclose(again);
    } else {
        // The flag is shared, so whoever took it from Unmapped can read it after this object is
        // gone.
        unmapped_->store(true);
    }
    // The error_code overloads keep a failed removal from throwing out of the destructor. Removing
    // the folder fails harmlessly while it still holds other copies.
    std::error_code ignored;
    std::filesystem::remove(copy_, ignored);
    // The context's folder goes with its last copy.
    std::filesystem::remove(copy_.parent_path(), ignored);
}

std::span<const ZamoPluginClass> PluginModule::Classes() {
    // The entry is called until one table passes; later calls return that table without entering
    // the module.
    if (!table_) {
        dlerror();
        const auto entry = reinterpret_cast<ZamoPluginEntry>(dlsym(handle_, ZAMO_PLUGIN_ENTRY_NAME));
        if (!entry) throw std::runtime_error("no " ZAMO_PLUGIN_ENTRY_NAME " function");
        const ZamoPluginModule* table = nullptr;
        {
            const PluginSafety::CallMark mark(identity_);
            table = entry(ZAMO_PLUGIN_ABI, &api_);
        }
        if (!table) throw std::runtime_error("the module offers no plugin classes");
        // A larger struct_size is accepted, a smaller one is not, since fields the host reads
        // would be missing. The ABI number must match exactly.
        if (table->struct_size < sizeof(ZamoPluginModule) || table->abi != ZAMO_PLUGIN_ABI)
            throw std::runtime_error("plugin interface version " + std::to_string(table->abi) + ", expected " +
                                     std::to_string(ZAMO_PLUGIN_ABI));
        // 4096 classes pass and 4097 do not. A count of zero may come with a null array and gives
        // an empty span.
        if (table->class_count > MaxClasses || (table->class_count > 0 && !table->classes))
            throw std::runtime_error("the class table is malformed");
        for (uint32_t i = 0; i < table->class_count; ++i)
            if (table->classes[i].struct_size < sizeof(ZamoPluginClass))
                throw std::runtime_error("the class table is malformed");
        table_ = table;
    }
    return {table_->classes, table_->class_count};
}

void PluginModule::DropRegistrations() {
    std::map<uint64_t, std::shared_ptr<PluginEventHandle>> subscriptions;
    std::vector<std::string> actions;
    {
        // Both collections are taken out under the lock and ended after it is released, so a
        // handler or action running meanwhile can still call back into this module without
        // deadlock. A second call finds nothing left to end.
        std::lock_guard guard(registrationsLock_);
        subscriptions.swap(subscriptions_);
        actions.swap(actions_);
    }
    for (auto& [id, handle] : subscriptions) handle->Dispose();
    for (const std::string& action : actions) PluginActionRegistry::Unregister(action);
}

uint64_t PluginModule::Subscribe(const char* name, ZamoEventHandler handler, void* user) {
    if (!name || !*name || !handler) return 0;
    std::string eventName = Copy(name);
    // The subscription holds the module, so an event being delivered keeps
    // the handler's code mapped; unloading drops it first.
    auto handle = PluginEvents::Subscribe(
        eventName, [self = shared_from_this(), handler, user, eventName](const JsonValue& payload) {
            // The JSON text lives only for this call, so a handler that needs it later must copy
            // it. The event name is the subscription's own copy, independent of the pointer the
            // module passed.
            const std::string text = ToJsonText(payload);
            const PluginSafety::CallMark mark(self->identity_);
            handler(user, eventName.c_str(), text.c_str(), text.size());
        });
    std::lock_guard guard(registrationsLock_);
    // Ids start at 1, which leaves 0 free to mean that the subscription was refused.
    const uint64_t id = nextSubscription_++;
    subscriptions_.emplace(id, std::move(handle));
    return id;
}

void PluginModule::Unsubscribe(uint64_t handle) {
    std::shared_ptr<PluginEventHandle> subscription;
    {
        std::lock_guard guard(registrationsLock_);
        const auto found = subscriptions_.find(handle);
        // An unknown or already ended handle is ignored. Erasing the entry under the lock means
        // that of two threads ending the same handle only one disposes of it.
        if (found == subscriptions_.end()) return;
        subscription = std::move(found->second);
        subscriptions_.erase(found);
    }
    subscription->Dispose();
}

ZamoStatus PluginModule::RegisterAction(const char* commandId, ZamoActionFunction action, void* user) {
    std::string id = Copy(commandId);
    if (!action || IsNullOrWhiteSpace(id)) return ZAMO_ERR_USER;
    const bool added = PluginActionRegistry::Register(id, [self = shared_from_this(), action, user] {
        // Each run gets a fresh ZamoCall, so an error text from an earlier run cannot show up in
        // this one.
        ZamoCall call;
        ZamoStatus status = ZAMO_OK;
        {
            const PluginSafety::CallMark mark(self->identity_);
            status = action(user, &call);
        }
        // Checked after the mark has ended, so the exceptions below are thrown outside the
        // module's marked time. ZAMO_ERR_USER becomes a ZamoException with the plugin's message,
        // any other failure a runtime_error.
        if (status == ZAMO_OK) return;
        if (status == ZAMO_ERR_USER) throw ZamoException(call.Error.empty() ? "The action failed." : call.Error);
        throw std::runtime_error(call.Error.empty() ? "unknown error" : call.Error);
    });
    // Only an id the registry accepted is recorded, so DropRegistrations never unregisters one
    // that this module was refused.
    if (!added) return ZAMO_ERR_USER;
    std::lock_guard guard(registrationsLock_);
    actions_.push_back(std::move(id));
    return ZAMO_OK;
}

// module_ is released after this body, so the module's code is still mapped while destroy runs. If
// that was the last reference, the module is closed right after, under its own mark.
PluginInstance::~PluginInstance() {
    const PluginSafety::CallMark mark(Identity());
    if (type_.destroy) type_.destroy(self_);
}

}  // namespace zamo
