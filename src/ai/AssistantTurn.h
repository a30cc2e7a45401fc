#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "ai/AiMessage.h"
#include "ai/ChatSession.h"
#include "ai/TemplatesDb.h"
#include "document/Layer.h"

namespace zamo {

class Document;
class Engine;

// Folds every history entry pushed after its construction into one. Node ids
// only grow, so those entries are the newest ones of the linear history whose
// ids are above the newest id from before.
class AssistantHistoryFold {
public:
    explicit AssistantHistoryFold(Engine& engine);
    ~AssistantHistoryFold();
    AssistantHistoryFold(const AssistantHistoryFold&) = delete;
    AssistantHistoryFold& operator=(const AssistantHistoryFold&) = delete;

    // Whether an entry was made (nothing changed: none).
    bool Commit(const std::string& description);

private:
    static int32_t NewestNode(const Document& doc);

    Engine& engine_;
    LayerList before_;
    int32_t newestBefore_;
    uint64_t changeCounter_;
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
// tool, at most MaxRequests times. All edits of the turn become one history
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
