// A panel that shows the version it was built as (TEST_PANEL_VERSION).
#include "TestPlugin.h"

using namespace test_plugin;

namespace {

const ZamoPanelV1 kPanel{
    [](void*) { return "test.panel"; },
    [](void*) { return "Test Panel"; },
    [](void*, ZamoCall* call) {
        return Guarded(call, [&] { host->add_panel_row(call, "Version", TEST_PANEL_VERSION); });
    },
};

ZamoPluginClass kClasses[1];

}  // namespace

TEST_PLUGIN_ENTRY(uint32_t, const ZamoHostApi* api) {
    host = api;
    kClasses[0] = Class("VersionPanel", ZAMO_CONTRACT_PANEL);
    kClasses[0].panel = &kPanel;
    return Module(kClasses, 1);
}
