/*
 * Runs one user message to its end: the provider is asked, the tool calls in its reply are
 * checked, executed and answered, and the provider is asked again with those answers, until a
 * reply has no calls or the request limit is reached. ValidateToolCall compares a call with the
 * schema it was offered; AiExecutor then turns it into a record and the fold applies it. The
 * session's message list carries the state from one request to the next, and one history fold
 * spans the edits of the turn.
 */
#include "ai/AssistantTurn.h"

#include <algorithm>

#include "ai/AiActionApplier.h"
#include "ai/AiExecutor.h"
#include "ai/AiTools.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

// The result points into tools, so it is good only while that vector is alive and unchanged.
const JsonValue* FindTool(const std::vector<JsonDocument>& tools, std::string_view name) {
    for (const JsonDocument& tool : tools) {
        const JsonValue* fn = tool.Root().FindLast("function");
        const JsonValue* n = fn ? fn->FindLast("name") : nullptr;
        if (n && n->IsString() && n->GetString() == name) return fn;
    }
    return nullptr;
}

// The JSON types a schema declares, each with its name in the sentence
// that refuses a value of another type.
struct DeclaredType {
    std::string_view Type;
    std::string_view Named;
    bool (*Holds)(const JsonValue&);
};
constexpr DeclaredType DeclaredTypes[] = {
    {"string", "a string", [](const JsonValue& v) { return v.IsString(); }},
    {"number", "a number", [](const JsonValue& v) { return v.IsNumber(); }},
    {"integer", "an integer", [](const JsonValue& v) { return v.IsNumber() && v.TryGetInt32().has_value(); }},
    {"boolean", "a boolean", [](const JsonValue& v) { return v.IsBool(); }},
    {"object", "an object", [](const JsonValue& v) { return v.IsObject(); }},
    {"array", "an array", [](const JsonValue& v) { return v.IsArray(); }},
};

// Returns the first fault found, or an empty string when the value fits. It recurses through items
// and members and extends path on the way: points of [[0.1,0.2],[0.3]] fails at "points[1]", with
// one entry against a minimum of 2.
std::string CheckValue(const JsonValue& schema, const JsonValue& value, const std::string& path) {
    const JsonValue* type = schema.FindLast("type");
    const std::string t = type && type->IsString() ? type->GetString() : "";
    // A schema with no type, or one outside the table, matches no row and so restricts nothing.
    for (const DeclaredType& declared : DeclaredTypes)
        if (declared.Type == t && !declared.Holds(value))
            return "'" + path + "' must be " + std::string(declared.Named) + ".";
    if (const JsonValue* allowed = schema.FindLast("enum"); allowed && allowed->IsArray()) {
        const bool listed = std::any_of(allowed->Items().begin(), allowed->Items().end(),
                                        [&](const JsonValue& e) { return e == value; });
        if (!listed) return "'" + path + "' is not one of the allowed values.";
    }
    if (value.IsArray()) {
        const auto count = static_cast<int64_t>(value.Items().size());
        const JsonValue* min = schema.FindLast("minItems");
        const JsonValue* max = schema.FindLast("maxItems");
        if ((min && count < min->TryGetInt64().value_or(0)) || (max && count > max->TryGetInt64().value_or(count)))
            return "'" + path + "' has the wrong number of entries.";
        if (const JsonValue* items = schema.FindLast("items"))
            for (size_t i = 0; i < value.Items().size(); ++i)
                if (auto fault = CheckValue(*items, value.Items()[i], path + "[" + std::to_string(i) + "]");
                    !fault.empty())
                    return fault;
    }
    if (value.IsObject()) {
        const JsonValue* props = schema.FindLast("properties");
        const JsonValue* extra = schema.FindLast("additionalProperties");
        for (const JsonMember& m : value.Members()) {
            const JsonValue* own = props ? props->FindLast(m.Key) : nullptr;
            // A declared property wins over additionalProperties; a member with neither is passed
            // over.
            const JsonValue* rule = own ? own : (extra && extra->IsObject() ? extra : nullptr);
            if (!rule) continue;
            const std::string inner = path.empty() ? m.Key : path + "." + m.Key;
            if (auto fault = CheckValue(*rule, m.Value, inner); !fault.empty()) return fault;
        }
        // Runs after the members, so a wrong type is reported before a missing name.
        if (const JsonValue* required = schema.FindLast("required"); required && required->IsArray())
            for (const JsonValue& r : required->Items())
                if (r.IsString() && !value.FindLast(r.GetString()))
                    return "'" + (path.empty() ? r.GetString() : path + "." + r.GetString()) + "' is required.";
    }
    return {};
}

}  // namespace

AssistantHistoryFold::AssistantHistoryFold(Engine& engine, std::string description)
    : HistoryFold(engine, std::move(description)) {}

std::string AssistantHistoryFold::Apply(const AiActionRecord& action, const TemplatesDb& templates) {
    std::string text;
    Record([&] { text = AiActionApplier::Apply(&FoldedEngine(), &action, templates); });
    return text;
}

// An empty result means the call may go on to AiExecutor; a non-empty one goes back to the model
// as the tool's answer.
std::string ValidateToolCall(const ToolCall& call, const std::vector<JsonDocument>& tools) {
    const JsonValue* fn = FindTool(tools, call.Name);
    // Names the schema does not offer are answered by the applier itself.
    if (!fn) return {};
    const JsonValue* parameters = fn->FindLast("parameters");
    if (!call.Arguments || !call.Arguments->Root().IsObject())
        return "Invalid call of " + call.Name + ": the arguments must be a JSON object.";
    if (!parameters) return {};
    // The root's own type line says "an object"; check the members.
    auto fault = CheckValue(*parameters, call.Arguments->Root(), "");
    return fault.empty() ? fault : "Invalid call of " + call.Name + ": " + fault + " Nothing was applied.";
}

AssistantTurn::AssistantTurn(IAiProvider& provider, ChatSession& session, Engine& engine, const TemplatesDb& templates)
    : provider_(provider), session_(session), engine_(engine), templates_(templates) {}

// Exceptions from the provider or the executor are not caught here and end the turn.
AssistantTurnResult AssistantTurn::Run(std::string userText, std::stop_token cancel) {
    const std::vector<JsonDocument> tools = AiTools::CanvasTools();
    session_.PushUser(std::move(userText));
    AssistantTurnResult result;
    AssistantHistoryFold fold(engine_);
    for (; result.Requests < MaxRequests;) {
        AiResponse reply = provider_.Complete(session_.Messages, tools, cancel);
        ++result.Requests;
        AiMessage assistant = AiMessage::Assistant(reply.Content.value_or(""));
        if (reply.ToolCalls.empty()) {
            result.FinalText = assistant.Content;
            session_.Messages.push_back(std::move(assistant));
            session_.Trim();
            break;
        }
        // Copied, not moved, because the loop below still walks reply.ToolCalls.
        assistant.ToolCalls = reply.ToolCalls;
        // The assistant message goes in before its tool answers, as the chat protocol expects an
        // answer to follow the call whose id it names.
        session_.Messages.push_back(std::move(assistant));
        for (const ToolCall& call : reply.ToolCalls) {
            std::string text = ValidateToolCall(call, tools);
            if (text.empty()) {
                const AiActionRecord action = AiExecutor::Execute(call);
                text = fold.Apply(action, templates_);
                if (ActionApplied) ActionApplied(text);
            }
            // A refused call is answered too, with the refusal as its text.
            result.ToolResults.push_back(text);
            session_.Messages.push_back(AiMessage::Tool(call.Id, text));
        }
        // Trimmed only once the answers are all in, not between a call and its answer.
        session_.Trim();
        // The calls of this last reply have been carried out, but no further request is made, so
        // FinalText is not set.
        if (result.Requests == MaxRequests) result.HitRequestCap = true;
    }
    return result;
}

}  // namespace zamo
