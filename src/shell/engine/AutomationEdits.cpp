#include "shell/engine/AutomationEdits.h"

#include "ai/AiActionApplier.h"
#include "ai/AssistantTurn.h"
#include "engine/HistoryFold.h"
#include "script/ScriptExecutor.h"
#include "shell/engine/EngineEditing.h"

namespace zamo {

AutomationEdits::AutomationEdits() = default;

AutomationEdits::~AutomationEdits() = default;

void AutomationEdits::BeginAssistantTurn() { assistantTurn_ = std::make_unique<AssistantHistoryFold>(Core()); }

// An action or a script may delete, lock or leave the layer a stroke still
// held paints: the stroke ends first, its own step before theirs.
std::string AutomationEdits::ApplyAssistantAction(const AiActionRecord& action) {
    EndHeldGesture();
    std::string result = assistantTurn_ ? assistantTurn_->Apply(action) : AiActionApplier::Apply(&Core(), &action);
    RefreshAndNotifyOnce();
    return result;
}

void AutomationEdits::EndAssistantTurn() {
    assistantTurn_.reset();
    RefreshAndNotifyOnce();
}

bool AutomationEdits::CancelAssistantTurn() {
    const std::unique_ptr<AssistantHistoryFold> turn = std::move(assistantTurn_);
    const bool kept = turn && turn->TakeBack() == AssistantHistoryFold::TakeBackResult::KeptBesideUserEdits;
    RefreshAndNotifyOnce();
    return !kept;
}

void AutomationEdits::BeginScriptRun() { scriptRun_ = std::make_unique<HistoryFold>(Core(), "Script"); }

void AutomationEdits::RunScriptActions(std::span<const ScriptAction> actions, std::stop_token stop) {
    EndHeldGesture();
    if (!scriptRun_) {
        ScriptExecutor::ExecuteActions(Core(), actions, std::move(stop));
        return;
    }
    // One action at a time, so that no action's own entries pile up in the
    // history; the failing action is named by its place in the slice.
    for (size_t i = 0; i < actions.size(); ++i) {
        try {
            scriptRun_->Record([&] { ScriptExecutor::ExecuteActions(Core(), actions.subspan(i, 1), stop); });
        } catch (const ScriptExecutionError& e) {
            throw ScriptExecutionError(i, e.Message(), e.InnerException());
        }
    }
}

void AutomationEdits::EndScriptRun() {
    scriptRun_.reset();
    RefreshAndNotifyOnce();
}

}  // namespace zamo
