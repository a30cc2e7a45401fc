// An AI action and a filter that never return, as a plugin stuck in a model or
// a lock.
#include <chrono>
#include <thread>

#include "TestPlugin.h"

using namespace test_plugin;

namespace {

// The return type is spelled out because the body never returns, and a lambda without a return
// statement would be deduced as void and not fit the table.
const ZamoAiV1 kHangingAi{
    [](void*) { return "test.ai.hang"; },
    [](void*) { return "Hanging AI"; },
    [](void*, ZamoCall*, const char*, const uint8_t*, uint64_t, uint32_t, uint32_t, const char*) -> ZamoStatus {
        while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
    },
};

const ZamoFilterV1 kHangingFilter{
    [](void*) { return "test.filter.hang"; },
    [](void*) { return "Hanging Filter"; },
    [](void*, ZamoCall*, const uint8_t*, uint64_t, uint32_t, uint32_t, const char*) -> ZamoStatus {
        while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
    },
};

// Both classes share one module; the size must match the count passed to Module.
ZamoPluginClass kClasses[2];

}  // namespace

TEST_PLUGIN_ENTRY(uint32_t, const ZamoHostApi* api) {
    host = api;
    kClasses[0] = Class("HangingAi", ZAMO_CONTRACT_AI);
    kClasses[0].ai = &kHangingAi;
    kClasses[1] = Class("HangingFilter", ZAMO_CONTRACT_FILTER);
    kClasses[1].filter = &kHangingFilter;
    return Module(kClasses, 2);
}
