// A plugin that dereferences null: in its entry (CRASH_IN_ENTRY) or, loaded
// cleanly, when its tool is pressed on the canvas.
#include "TestPlugin.h"

using namespace test_plugin;

namespace {

// Both the pointer and what it points to are volatile, so no compiler sees
// the null and drops the store as undefined (GCC under -fsanitize=thread did).
void DereferenceNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

const ZamoToolV1 kTool{
    [](void*) { return "test.crash"; },
    [](void*) { return "Crash"; },
    [](void*) { return "X"; },
    [](void*, ZamoCall*, int32_t phase, const ZamoToolContext*, int32_t) {
        if (phase == ZAMO_POINTER_DOWN) DereferenceNull();
        return ZamoStatus{ZAMO_OK};
    },
};

ZamoPluginClass kClasses[1];

}  // namespace

TEST_PLUGIN_ENTRY(uint32_t, const ZamoHostApi* api) {
#ifdef CRASH_IN_ENTRY
    DereferenceNull();
#endif
    host = api;
    kClasses[0] = Class("CrashTool", ZAMO_CONTRACT_TOOL);
    kClasses[0].tool = &kTool;
    return Module(kClasses, 1);
}
