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
class HistoryFold;

// EngineService's edits made by the AI assistant and by scripts, many at a
// time (AutomationEdits.cpp).
class AutomationEdits : public EngineEditFamily<AutomationEdits> {
public:
    // ---- An AI assistant's turn ----
    // The actions applied from the begin to the end of a turn become its
    // "AI Assistant" entry, each as it is applied; the user's edits in
    // between stay their own. Beginning again drops a turn never ended.
    void BeginAssistantTurn();
    // One tool call's action: a refresh and one Changed; the text the
    // assistant reads back.
    std::string ApplyAssistantAction(const AiActionRecord& action);
    // Ends the turn: a refresh and one Changed.
    void EndAssistantTurn();
    // Ends a cancelled turn, taking its edits back while they are one entry
    // and the newest; false when the user edited since, so that they stay.
    bool CancelAssistantTurn();

    // ---- A script's run ----
    // The actions run from the begin to the end of a run become its
    // "Script" entry, each as it is applied, as for an assistant's turn;
    // beginning again drops a run never ended.
    void BeginScriptRun();
    // A slice of the run's actions; nothing is shown or raised. Fails as
    // the script executor does, the actions before the failure applied.
    void RunScriptActions(std::span<const ScriptAction> actions, std::stop_token stop);
    // Ends the run: one refresh and exactly one Changed.
    void EndScriptRun();

protected:
    AutomationEdits();
    ~AutomationEdits();

private:
    std::unique_ptr<AssistantHistoryFold> assistantTurn_;
    std::unique_ptr<HistoryFold> scriptRun_;
};

}  // namespace zamo
