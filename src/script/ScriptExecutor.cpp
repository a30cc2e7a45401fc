/*
 * Instantiates the run and layer lookup templates for the real Engine, so callers of these
 * functions need only its forward declaration.
 */
#include "script/ScriptExecutor.h"

#include "engine/Engine.h"
#include "script/ScriptExecutorRun.h"

namespace zamo::ScriptExecutor {

void ExecuteActions(Engine& engine, std::span<const ScriptAction> actions, std::stop_token stop) {
    Run(engine, actions, stop);
}

std::optional<uint64_t> FindLayerId(const Engine& engine, std::string_view nameOrIndex) {
    return FindLayerIn(engine, nameOrIndex);
}

}  // namespace zamo::ScriptExecutor
