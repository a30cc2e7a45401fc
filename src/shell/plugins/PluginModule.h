#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "pluginsdk/ZamoPlugin.h"
#include "shell/plugins/PluginSafety.h"

namespace zamo {

class PluginEventHandle;
class PluginModule;

}  // namespace zamo

// The host as one module sees it (the self of its ZamoHostApi).
struct ZamoHost {
    std::weak_ptr<zamo::PluginModule> Module;
};

namespace zamo {

// A module loaded from its private copy. It is closed, and the copy
// removed, when the last reference goes: every plugin instance and every
// registration it made back into the host (event subscriptions, actions)
// holds one, so a call in progress keeps its code mapped until it returns.
// Every call into its code (the loader's included) marks it suspect for the
// call's length (PluginSafety::CallMark).
class PluginModule : public std::enable_shared_from_this<PluginModule> {
public:
    static constexpr uint32_t MaxClasses = 4096;

    // dlopen of the copy (absolute, so nothing is searched) of the module
    // identity names; throws std::runtime_error with the loader's message.
    static std::shared_ptr<PluginModule> Load(const std::filesystem::path& copy, std::string fileName,
                                              PluginSafety::ModuleIdentity identity);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const std::string& FileName() const { return fileName_; }
    const PluginSafety::ModuleIdentity& Identity() const { return identity_; }
    // Calls the module's entry and checks its class table; throws
    // std::runtime_error with the reason when the module has none to give.
    std::span<const ZamoPluginClass> Classes();
    const ZamoHostApi& Host() const { return api_; }

    // Ends the module's event subscriptions and removes its actions.
    void DropRegistrations();
    // Set once the module's code is gone from the process.
    std::shared_ptr<std::atomic<bool>> Unmapped() const { return unmapped_; }

    uint64_t Subscribe(const char* name, ZamoEventHandler handler, void* user);
    void Unsubscribe(uint64_t handle);
    ZamoStatus RegisterAction(const char* commandId, ZamoActionFunction action, void* user);

private:
    PluginModule(void* handle, std::filesystem::path copy, std::string fileName, PluginSafety::ModuleIdentity identity);

    void* handle_;
    std::filesystem::path copy_;
    std::string fileName_;
    PluginSafety::ModuleIdentity identity_;
    ZamoHost host_;
    ZamoHostApi api_{};
    const ZamoPluginModule* table_ = nullptr;
    std::shared_ptr<std::atomic<bool>> unmapped_ = std::make_shared<std::atomic<bool>>(false);
    std::mutex registrationsLock_;
    uint64_t nextSubscription_ = 1;
    std::map<uint64_t, std::shared_ptr<PluginEventHandle>> subscriptions_;
    std::vector<std::string> actions_;
};

// One object of a plugin class; destroyed through the class before its
// module reference goes.
class PluginInstance {
public:
    PluginInstance(std::shared_ptr<PluginModule> module, const ZamoPluginClass& type, void* self)
        : module_(std::move(module)), type_(type), self_(self) {}
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    void* Self() const { return self_; }
    const ZamoPluginClass& Type() const { return type_; }
    const ZamoHostApi& Host() const { return module_->Host(); }
    const PluginSafety::ModuleIdentity& Identity() const { return module_->Identity(); }

private:
    std::shared_ptr<PluginModule> module_;
    const ZamoPluginClass& type_;
    void* self_;
};

}  // namespace zamo
