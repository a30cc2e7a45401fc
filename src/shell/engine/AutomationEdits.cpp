#include "shell/engine/AutomationEdits.h"

#include "ai/AiActionApplier.h"
#include "ai/AssistantTurn.h"
#include "script/ScriptExecutor.h"
#include "shell/engine/EngineEditing.h"

namespace zamo {

AutomationEdits::AutomationEdits() = default;

AutomationEdits::~AutomationEdits() = default;

void AutomationEdits::BeginAssistantTurn() { assistantTurn_ = std::make_unique<AssistantHistoryFold>(Core()); }

std::string AutomationEdits::ApplyAssistantAction(const AiActionRecord& action) {
    std::string result = AiActionApplier::Apply(&Core(), &action);
    RefreshAndNotifyOnce();
    return result;
}

bool AutomationEdits::EndAssistantTurn(const std::string& description) {
    const std::unique_ptr<AssistantHistoryFold> turn = std::move(assistantTurn_);
    const bool made = turn && turn->Commit(description);
    RefreshAndNotifyOnce();
    return made;
}

void AutomationEdits::RunScriptActions(std::span<const ScriptAction> actions, std::stop_token stop) {
    ScriptExecutor::ExecuteActions(Core(), actions, std::move(stop));
}

void AutomationEdits::ShowEdits() { RefreshAndNotifyOnce(); }

}  // namespace zamo
