#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>

#include "brush/BrushStyle.h"
#include "core/Errors.h"
#include "document/BlendMode.h"
#include "engine/ActionNames.h"
#include "script/ScriptAction.h"

namespace zamo {

class Engine;

// An engine failure during a run, with the index of the action it stopped
// at; the actions before it stay applied.
class ScriptExecutionError : public Exception {
public:
    ScriptExecutionError(size_t actionIndex, std::string message, std::exception_ptr inner)
        : Exception(std::move(message), std::move(inner)), actionIndex_(actionIndex) {}
    size_t ActionIndex() const noexcept { return actionIndex_; }

private:
    size_t actionIndex_;
};

// Applies parsed actions to a document's engine, in order. Each layer,
// stroke, rectangle and path is its own undo step.
namespace ScriptExecutor {

// A stop request ends the run before the next action with
// OperationCanceledError; an engine failure ends it with ScriptExecutionError.
// Either way the actions before stay applied, with their undo entries.
void ExecuteActions(Engine& engine, std::span<const ScriptAction> actions, std::stop_token stop = {});

// A layer name, an index into the stack (bottom first), or empty for the
// active layer.
std::optional<uint64_t> FindLayerId(const Engine& engine, std::string_view nameOrIndex);
using ActionNames::HexToRgba;
using ActionNames::ParseBlendMode;
using ActionNames::ParseBrushStyle;
using ActionNames::ParseHexByte;

}  // namespace ScriptExecutor

}  // namespace zamo
