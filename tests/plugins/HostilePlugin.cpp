// Plugins that crash, throw, lie about their results or fail in every way a
// contract allows.
#include <stdexcept>

#include "TestPlugin.h"

using namespace test_plugin;

namespace {

// Faults on the write, so the return only satisfies the signature. Guarded would change nothing
// here: a memory fault is not a C++ exception, and no catch block can turn it into a status.
ZamoStatus Crash(void*, ZamoCall*, const uint8_t*, uint64_t, uint32_t, uint32_t, const char*) {
    // volatile makes the store a side effect that has to be kept; a plain int write could be
    // optimized away, and the crash with it.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return ZAMO_OK;
}

// Ends without an exception, so only the length of the result shows that it is wrong: a 16-byte
// image gets 15 bytes. The size must be at least 1, since size - 1 wraps to the largest uint64_t
// at zero.
ZamoStatus Short(void*, ZamoCall* call, const uint8_t*, uint64_t size, uint32_t, uint32_t, const char*) {
    return Guarded(call, [&] {
        // Writes what it asked for, which is one byte less than the image.
        if (uint8_t* out = host->alloc_result(call, size - 1)) std::memset(out, 7, size - 1);
    });
}

// The exception starts inside the body given to Guarded, so Guard gets to handle it before it
// could unwind through the C function pointer.
ZamoStatus Throws(void*, ZamoCall* call, const uint8_t*, uint64_t, uint32_t, uint32_t, const char*) {
    return Guarded(call, [] { throw std::runtime_error("boom"); });
}

const ZamoFilterV1 kCrash{[](void*) { return "hostile.crash"; }, [](void*) { return "Crash"; }, Crash};
const ZamoFilterV1 kShort{[](void*) { return "hostile.short"; }, [](void*) { return "Short"; }, Short};
const ZamoFilterV1 kThrows{[](void*) { return "hostile.throws"; }, [](void*) { return "Throws"; }, Throws};

const ZamoAiV1 kShortAi{
    [](void*) { return "hostile.ai"; },
    [](void*) { return "Short AI"; },
    [](void*, ZamoCall* call, const char*, const uint8_t*, uint64_t, uint32_t width, uint32_t height, const char*) {
        // Widening width first keeps the product in 64 bits. A 2 x 2 request allocates 15 bytes,
        // one short of four per pixel, and nothing is written into them.
        return Guarded(call, [&] { host->alloc_result(call, uint64_t{width} * height * 4 - 1); });
    },
};

const ZamoAiV1 kRefusingAi{
    [](void*) { return "hostile.refuse"; },
    [](void*) { return "Refusing AI"; },
    [](void*, ZamoCall* call, const char*, const uint8_t*, uint64_t, uint32_t, uint32_t, const char*) {
        // Throws UserError rather than the std::runtime_error used elsewhere, so a handler can
        // tell a refusal from a breakdown.
        return Guarded(call, [] { throw zamo_plugin::UserError("Need a prompt."); });
    },
};

const ZamoAiV1 kCrashingAi{
    [](void*) { return "hostile.ai.crash"; },
    [](void*) { return "Crashing AI"; },
    [](void*, ZamoCall*, const char*, const uint8_t*, uint64_t, uint32_t, uint32_t, const char*) -> ZamoStatus {
        // Ends the process and never returns. With no return statement to deduce from, the lambda
        // needs its explicit ZamoStatus to convert to the contract's function pointer.
        __builtin_trap();
    },
};

const ZamoToolV1 kTool{
    [](void*) { return "hostile.tool"; },
    [](void*) { return "Broken"; },
    [](void*) { return "!"; },
    [](void*, ZamoCall* call, int32_t, const ZamoToolContext* context, int32_t) {
        // Both ways out of this body throw, in every phase, and the message tells which was taken:
        // "tool broke" means that draw_rect did not return ZAMO_OK.
        return Guarded(call, [&] {
            // A drawing outside any document is refused, not performed.
            const uint8_t red[4] = {255, 0, 0, 255};
            // 1e30 and 2e30 are finite floats, so a check for infinity or NaN alone lets them
            // pass, yet they lie far beyond what an int32_t pixel coordinate can hold.
            if (context->engine_api->draw_rect(context->engine, 1e30f, 0, 2e30f, 1, red, 1, 1) == ZAMO_OK)
                throw std::runtime_error("the host drew far outside the document");
            throw std::runtime_error("tool broke");
        });
    },
};

// Shares its id and name with kBothTool, because one class offers both contracts.
const ZamoPanelV1 kBothPanel{[](void*) { return "hostile.both"; }, [](void*) { return "Both"; },
                             [](void*, ZamoCall*) { return ZamoStatus{ZAMO_OK}; }};
const ZamoToolV1 kBothTool{
    [](void*) { return "hostile.both"; }, [](void*) { return "Both"; }, [](void*) { return "B"; },
    [](void*, ZamoCall*, int32_t, const ZamoToolContext*, int32_t) { return ZamoStatus{ZAMO_OK}; }};

const ZamoOverlayV1 kOverlay{[](void*) { return "hostile.overlay"; },
                             [](void*, ZamoCall* call, const ZamoOverlayContext*) {
                                 return Guarded(call, [] { throw std::runtime_error("cannot draw"); });
                             }};

const ZamoPanelV1 kFailingPanel{[](void*) { return "hostile.panel"; }, [](void*) { return "Failing"; },
                                [](void*, ZamoCall* call) {
                                    // The row is added before the error is returned, so the host
                                    // is left with partial output from a call that failed. No
                                    // exception and no message go with the status.
                                    host->add_panel_row(call, "half", "written");
                                    return ZamoStatus{ZAMO_ERR_INTERNAL};
                                }};

const ZamoMenuV1 kFailingMenu{[](void*, ZamoCall* call) {
    host->add_menu_item(call, "Plugins", "hostile.menu", "Half", "");
    return ZamoStatus{ZAMO_ERR_INTERNAL};
}};

// Static storage, because the module returned by the entry points into this array. Its length must
// cover every slot the entry fills.
ZamoPluginClass kClasses[13];

}  // namespace

// Sets host first, since Guarded and the callbacks read it. Each slot is filled at index n, and n
// moves on with the last assignment to that slot.
TEST_PLUGIN_ENTRY(uint32_t, const ZamoHostApi* api) {
    host = api;
    int n = 0;
    kClasses[n] = Class("CrashFilter", ZAMO_CONTRACT_FILTER);
    kClasses[n++].filter = &kCrash;
    kClasses[n] = Class("ShortFilter", ZAMO_CONTRACT_FILTER);
    kClasses[n++].filter = &kShort;
    kClasses[n] = Class("ThrowingFilter", ZAMO_CONTRACT_FILTER);
    kClasses[n++].filter = &kThrows;
    kClasses[n] = Class("ShortAi", ZAMO_CONTRACT_AI);
    kClasses[n++].ai = &kShortAi;
    kClasses[n] = Class("RefusingAi", ZAMO_CONTRACT_AI);
    kClasses[n++].ai = &kRefusingAi;
    kClasses[n] = Class("CrashingAi", ZAMO_CONTRACT_AI);
    kClasses[n++].ai = &kCrashingAi;
    kClasses[n] = Class("BrokenTool", ZAMO_CONTRACT_TOOL);
    kClasses[n++].tool = &kTool;
    kClasses[n] = Class("ToolAndPanel", ZAMO_CONTRACT_TOOL | ZAMO_CONTRACT_PANEL);
    // No increment here: the panel pointer still has to go into the same slot, as the class
    // declares both contract bits.
    kClasses[n].tool = &kBothTool;
    kClasses[n++].panel = &kBothPanel;
    kClasses[n] = Class("Unmakeable", ZAMO_CONTRACT_FILTER);
    kClasses[n].filter = &kThrows;
    // Replaces the create that Class installed, so making an instance yields null although the
    // filter table itself is complete.
    kClasses[n++].create = [] { return static_cast<void*>(nullptr); };
    kClasses[n] = Class("FailingOverlay", ZAMO_CONTRACT_OVERLAY);
    kClasses[n++].overlay = &kOverlay;
    // Two classes point at one overlay table, so the id "hostile.overlay" turns up twice in the
    // module.
    kClasses[n] = Class("SameOverlayAgain", ZAMO_CONTRACT_OVERLAY);
    kClasses[n++].overlay = &kOverlay;
    kClasses[n] = Class("FailingPanel", ZAMO_CONTRACT_PANEL);
    kClasses[n++].panel = &kFailingPanel;
    kClasses[n] = Class("FailingMenu", ZAMO_CONTRACT_MENU);
    kClasses[n++].menu = &kFailingMenu;
    return Module(kClasses, uint32_t(n));
}
