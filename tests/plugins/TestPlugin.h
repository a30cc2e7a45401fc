// Small helpers for the plugin modules the tests build.
#pragma once

#include <cstring>
#include <string>

#include "pluginsdk/ZamoPlugin.h"
#include "pluginsdk/ZamoPluginGuard.h"

namespace test_plugin {

// The host handed to the module's entry.
inline const ZamoHostApi* host = nullptr;

// Needs host to be set by the module's entry. Being noexcept, it ends the process if an exception
// gets past Guard, instead of letting it unwind into the caller.
template <class Body>
ZamoStatus Guarded(ZamoCall* call, Body&& body) noexcept {
    return zamo_plugin::Guard(host, call, std::forward<Body>(body));
}

inline void Log(const std::string& text) {
    if (host) host->log(host->self, text.c_str(), text.size());
}

inline ZamoPluginClass Class(const char* typeName, uint32_t contracts) {
    ZamoPluginClass type{};
    type.struct_size = sizeof(ZamoPluginClass);
    type.type_name = typeName;
    type.contracts = contracts;
    // Its address serves as the instance of every class made here: it is not null and nothing is
    // allocated, so destroy has nothing to free.
    static int token = 0;
    type.create = [] { return static_cast<void*>(&token); };
    type.destroy = [](void*) {};
    return type;
}

// The module is static, so the returned pointer stays valid; a second call would overwrite the
// first one's contents.
inline const ZamoPluginModule* Module(const ZamoPluginClass* classes, uint32_t count) {
    static ZamoPluginModule module{};
    module.struct_size = sizeof(ZamoPluginModule);
    module.abi = ZAMO_PLUGIN_ABI;
    module.class_count = count;
    module.classes = classes;
    return &module;
}

}  // namespace test_plugin

// Takes no macro parameters: the parentheses written after it become the function's parameter
// list.
#define TEST_PLUGIN_ENTRY extern "C" __attribute__((visibility("default"))) const ZamoPluginModule* zamo_plugin_entry
