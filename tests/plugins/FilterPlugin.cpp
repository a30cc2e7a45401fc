// A filter that inverts red, green and blue.
#include "TestPlugin.h"

using namespace test_plugin;

namespace {

const ZamoFilterV1 kInvert{
    [](void*) { return "test.invert"; },
    [](void*) { return "Test Invert"; },
    [](void*, ZamoCall* call, const uint8_t* rgba, uint64_t size, uint32_t, uint32_t, const char*) {
        return Guarded(call, [&] {
            uint8_t* out = host->alloc_result(call, size);
            if (!out) throw zamo_plugin::UserError("no room for the result");
            // Every fourth byte is the alpha and is copied unchanged; a colour byte of 200 becomes
            // 55.
            for (uint64_t i = 0; i < size; ++i) out[i] = (i % 4 == 3) ? rgba[i] : uint8_t(255 - rgba[i]);
        });
    },
};

// Static, so the table outlives the entry call that hands it out.
ZamoPluginClass kClasses[1];

}  // namespace

TEST_PLUGIN_ENTRY(uint32_t, const ZamoHostApi* api) {
    // Has to be set before the filter runs, as it allocates its result through host.
    host = api;
    kClasses[0] = Class("InvertFilter", ZAMO_CONTRACT_FILTER);
    kClasses[0].filter = &kInvert;
    return Module(kClasses, 1);
}
