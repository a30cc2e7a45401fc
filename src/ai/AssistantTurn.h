#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "ai/AiAction.h"
#include "ai/AiMessage.h"
#include "ai/ChatSession.h"
#include "ai/TemplatesDb.h"
#include "engine/HistoryFold.h"

namespace zamo {

class Engine;

// The history of one assistant turn: the actions it applies through Apply
// become its "AI Assistant" entry (see HistoryFold).
class AssistantHistoryFold : public HistoryFold {
public:
    explicit AssistantHistoryFold(Engine& engine, std::string description = "AI Assistant");

    // Carries one of the turn's actions out and folds what it changed into
    // the turn's entry, also when it fails; the text the model reads back.
    std::string Apply(const AiActionRecord& action, const TemplatesDb& templates = TemplatesDb::Shared());
};

struct AssistantTurnResult {
    // The last reply's text (empty when it had none).
    std::string FinalText;
    // One line per tool call: its result text, in order.
    std::vector<std::string> ToolResults;
    int32_t Requests = 0;
    // The request cap ended the turn while the model still asked for tools.
    bool HitRequestCap = false;
};

// One user message worked through: the conversation goes to the provider
// with the tool schema; every tool call of a reply is checked against the
// schema, turned into an action and applied to the engine, and its result
// text goes back as a tool message; this repeats until a reply asks for no
// tool, at most MaxRequests times. The turn's actions become one history
// entry. A provider, executor or engine error ends the turn (edits made
// before it stay, as that one entry) and is raised.
class AssistantTurn {
public:
    static constexpr int32_t MaxRequests = 8;

    AssistantTurn(IAiProvider& provider, ChatSession& session, Engine& engine,
                  const TemplatesDb& templates = TemplatesDb::Shared());

    // Called after each applied action (the caller recomposites there).
    std::function<void(const std::string& resultText)> ActionApplied;

    AssistantTurnResult Run(std::string userText, std::stop_token cancel = {});

private:
    IAiProvider& provider_;
    ChatSession& session_;
    Engine& engine_;
    const TemplatesDb& templates_;
};

// Checks a tool call against the offered schema before anything is
// applied: the name must be offered (or be the accepted select_tool), the
// arguments an object whose present members have the declared JSON types
// and enum values, with every required member present. The answer is the
// problem in words for the model, or empty when the call is valid.
std::string ValidateToolCall(const ToolCall& call, const std::vector<JsonDocument>& tools);

}  // namespace zamo
