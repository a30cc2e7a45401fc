// A tool that stamps a 4 x 4 red square where it is pressed, and a Plugins
// menu entry (Ctrl+Shift+H) whose action counts its runs in the log.
#include "TestPlugin.h"

using namespace test_plugin;

namespace {

int runs = 0;

const ZamoToolV1 kStamp{
    [](void*) { return "test.stamp"; },
    [](void*) { return "Stamp"; },
    [](void*) { return "#"; },
    [](void*, ZamoCall* call, int32_t phase, const ZamoToolContext* context, int32_t) {
        return Guarded(call, [&] {
            // Other phases end here without an exception, so a drag or release draws nothing more
            // and is no failure.
            if (phase != ZAMO_POINTER_DOWN) return;
            const uint8_t red[4] = {255, 0, 0, 255};
            // The press point is the top left corner, not the centre: a press at (10, 20) gives
            // the rectangle from (10, 20) to (14, 24).
            if (context->engine_api->draw_rect(context->engine, context->x, context->y, context->x + 4, context->y + 4,
                                               red, 1, 1) != ZAMO_OK)
                throw zamo_plugin::UserError("the stamp was refused");
        });
    },
};

// The item carries only the id "test.hello"; the entry registers the action under that same id,
// and the two strings must stay equal.
const ZamoMenuV1 kMenu{[](void*, ZamoCall* call) {
    return Guarded(call, [&] { host->add_menu_item(call, "Plugins", "test.hello", "Say Hello", "Ctrl+Shift+h"); });
}};

ZamoPluginClass kClasses[2];

}  // namespace

TEST_PLUGIN_ENTRY(uint32_t, const ZamoHostApi* api) {
    host = api;
    kClasses[0] = Class("StampTool", ZAMO_CONTRACT_TOOL);
    kClasses[0].tool = &kStamp;
    kClasses[1] = Class("HelloMenu", ZAMO_CONTRACT_MENU);
    kClasses[1].menu = &kMenu;
    // The counter is incremented before it is logged, so the first run writes "hello 1". It lives
    // at namespace scope, which lets the lambda stay without captures and convert to a function
    // pointer.
    host->register_action(
        host->self, "test.hello",
        [](void*, ZamoCall* call) { return Guarded(call, [] { Log("hello " + std::to_string(++runs)); }); }, nullptr);
    return Module(kClasses, 2);
}
