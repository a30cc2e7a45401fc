// Listens to document events and shows, in its panel, how many it heard of
// each and the last payload.
#include <map>
#include <mutex>

#include "TestPlugin.h"

using namespace test_plugin;

namespace {

// Guards counts and last, which Heard writes and the panel reads.
std::mutex lock;
std::map<std::string, int> counts;
std::string last;

// The payload is copied by its length, so it needs no terminator. A name heard for the first time
// enters the map at zero and becomes 1.
void Heard(void*, const char* name, const char* payload, size_t length) {
    std::lock_guard guard(lock);
    ++counts[name];
    last = std::string(name) + " " + std::string(payload, length);
}

const ZamoPanelV1 kPanel{
    [](void*) { return "test.events"; },
    [](void*) { return "Events"; },
    [](void*, ZamoCall* call) {
        return Guarded(call, [&] {
            std::lock_guard guard(lock);
            // The map is sorted, so rows come by event name, and an event not yet heard has no
            // row. The lock is held throughout, so add_panel_row must not lead back into Heard on
            // this thread.
            for (const auto& [name, count] : counts)
                host->add_panel_row(call, name.c_str(), std::to_string(count).c_str());
            host->add_panel_row(call, "last", last.c_str());
        });
    },
};

ZamoPluginClass kClasses[1];

}  // namespace

TEST_PLUGIN_ENTRY(uint32_t, const ZamoHostApi* api) {
    host = api;
    for (const char* event : {"layer_added", "undo", "plugin_tool_down"})
        host->subscribe(host->self, event, Heard, nullptr);
    kClasses[0] = Class("EventPanel", ZAMO_CONTRACT_PANEL);
    kClasses[0].panel = &kPanel;
    return Module(kClasses, 1);
}
