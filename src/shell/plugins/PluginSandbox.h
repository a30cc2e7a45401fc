#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pluginsdk/ZamoPlugin.h"

struct ZamoCall;

namespace zamo {

// What a pixel call in the helper process came back with.
struct SandboxResult {
    ZamoStatus Status = ZAMO_OK;
    std::string Error;
    // The plugin's result, when it asked for one: its length is what the
    // plugin asked for (the bytes are kept only up to the capacity).
    std::optional<std::vector<uint8_t>> Result;
    std::optional<uint64_t> RequestedSize;
};

// The helper process died (a crash, an abort) instead of answering.
class PluginCrashed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a pure pixel call of a plugin (a filter, an AI action) in a forked
// helper process, so that a plugin crashing or scribbling over memory
// harms only the helper: the editor's document is never in reach of the
// call. The result (at most capacity bytes) comes back through shared
// memory. Throws PluginCrashed when the helper does not answer: it died,
// or it was still running after the time limit and was ended.
SandboxResult RunInHelperProcess(uint64_t capacity, const std::function<ZamoStatus(ZamoCall&)>& call,
                                 std::chrono::seconds timeLimit = std::chrono::seconds(300));

}  // namespace zamo
