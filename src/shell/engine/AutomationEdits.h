#pragma once

#include <memory>
#include <span>
#include <stop_token>
#include <string>

#include "ai/AiAction.h"
#include "script/ScriptAction.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

class AssistantHistoryFold;

// EngineService's edits made by the AI assistant and by scripts, many at a
// time (AutomationEdits.cpp).
class AutomationEdits : public EngineEditFamily<AutomationEdits> {
public:
    // ---- An AI assistant's turn ----
    // Every edit from the begin to the end of a turn becomes one history
    // entry. Beginning again drops a turn that was never ended.
    void BeginAssistantTurn();
    // One tool call's action: a refresh and one Changed; the text the
    // assistant reads back.
    std::string ApplyAssistantAction(const AiActionRecord& action);
    // Ends the turn with its edits as one entry named description: a refresh
    // and one Changed. False when it made no entry (nothing changed, or no
    // turn was begun).
    bool EndAssistantTurn(const std::string& description);

    // ---- A script's run ----
    // A slice of the run's actions, each with its own history entry; nothing
    // is shown or raised, the run ends with ShowEdits. Fails as the script
    // executor does, the actions before the failure applied.
    void RunScriptActions(std::span<const ScriptAction> actions, std::stop_token stop);
    // The end of edits made quietly in steps: one refresh and exactly one
    // Changed.
    void ShowEdits();

protected:
    AutomationEdits();
    ~AutomationEdits();

private:
    std::unique_ptr<AssistantHistoryFold> assistantTurn_;
};

}  // namespace zamo
