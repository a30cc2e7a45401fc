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
#include "document/Layer.h"

namespace zamo {

class Document;
class Engine;

// The history of one assistant turn. Only the actions the turn applies
// through Apply belong to its entry: each is folded in as it is applied, so
// an edit the user makes while the model thinks is never part of it. A user
// edit on top of the entry closes it; the turn's next action opens another
// entry above the user's, so that Undo takes every edit back in the order it
// was made. Node ids only grow, so an action's entries are those of the
// linear history whose ids are above the newest id from before it.
class AssistantHistoryFold {
public:
    enum class TakeBackResult {
        // The turn changed nothing.
        NothingMade,
        // Its one entry was the newest and was undone (Redo brings it back).
        TakenBack,
        // The user edited after the turn's first action: taking the turn
        // back would take the user's edits with it, so its entries stay.
        KeptBesideUserEdits,
    };

    explicit AssistantHistoryFold(Engine& engine, std::string description = "AI Assistant");
    ~AssistantHistoryFold();
    AssistantHistoryFold(const AssistantHistoryFold&) = delete;
    AssistantHistoryFold& operator=(const AssistantHistoryFold&) = delete;

    // Carries one of the turn's actions out and folds what it changed into
    // the turn's entry, also when it fails; the text the model reads back.
    std::string Apply(const AiActionRecord& action, const TemplatesDb& templates = TemplatesDb::Shared());
    // Whether the turn made an entry.
    bool Made() const { return entries_ > 0; }
    // A cancelled turn's end.
    TakeBackResult TakeBack();

private:
    // The history and the document before an action.
    struct Mark {
        int32_t NewestEntry;
        uint64_t Changes;
    };
    static int32_t NewestNode(const Document& doc);
    // The node of the current entry (there must be one).
    static int32_t NewestEntry(const Document& doc);
    // The entry made last is the current one of the history.
    bool EntryIsNewest() const;
    void Fold(const Mark& before, bool opened);

    Engine& engine_;
    std::string description_;
    // The layers and the newest node from before the open entry's first action.
    LayerList before_;
    int32_t newestBefore_ = -1;
    // The node of the entry made last; -1 before the first.
    int32_t entryNode_ = -1;
    int32_t entries_ = 0;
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
