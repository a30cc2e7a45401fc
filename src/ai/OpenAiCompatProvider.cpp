/*
 * Talks to chat servers with an OpenAI-style interface and lists the models of those and of Ollama
 * servers. Complete writes the messages and tools as JSON, posts them, and turns the reply into an
 * AiResponse with text, reasoning, tool calls and token counts. The base URL is validated and the
 * key's transport checked before a request carries the key. Unknown or absent reply members are
 * mostly tolerated, while members of the wrong kind in a tool call or the usage counts raise an
 * exception.
 */
#include "ai/OpenAiCompatProvider.h"

#include "ai/AiErrors.h"
#include "ai/HttpText.h"
#include "core/Errors.h"
#include "core/JsonWriter.h"

namespace zamo {
namespace {

constexpr const char* kTooLarge = "AI response exceeded maximum allowed size.";

// Without the declared-length check, the cap takes effect when the bytes actually arrive.
BodyLimit ChatLimit() { return {OpenAiCompatProvider::MaxReplyBytes, kTooLarge, false}; }

// With an empty key no header is sent at all, which suits local servers that need none.
void AddBearer(HttpRequest& request, std::string_view apiKey) {
    if (!apiKey.empty()) request.Headers.emplace_back("Authorization", "Bearer " + std::string(apiKey));
}

// Writes one message of the request. Content is a plain string unless there is an image; then it
// becomes an array of a text part and an image part holding the PNG as a data URL.
void WriteMessage(JsonWriter& w, const AiMessage& m) {
    w.StartObject().Key("role").String(m.Role);
    if (m.ToolCallId) w.Key("tool_call_id").String(*m.ToolCallId);
    if (!m.ImagePngBase64) {
        w.Key("content").String(m.Content);
    } else {
        w.Key("content").StartArray();
        w.StartObject().Key("type").String("text").Key("text").String(m.Content).EndObject();
        w.StartObject().Key("type").String("image_url").Key("image_url").StartObject();
        w.Key("url").String("data:image/png;base64," + *m.ImagePngBase64);
        w.EndObject().EndObject();
        w.EndArray();
    }
    if (m.ToolCalls && !m.ToolCalls->empty()) {
        w.Key("tool_calls").StartArray();
        for (const ToolCall& call : *m.ToolCalls) {
            // ArgumentsOf leaves Arguments null when the reply had none, so such a call is refused
            // here. The exception leaves the JSON half written, but the writer is local to
            // BuildRequestBody and goes with it.
            if (!call.Arguments)
                throw InvalidOperationError("The tool call '" + call.Id + "' has no arguments to send back.");
            w.StartObject().Key("id").String(call.Id).Key("type").String("function");
            w.Key("function").StartObject().Key("name").String(call.Name);
            // The interface expects the arguments as a string containing JSON, not as a nested
            // object, so their source text is written as a string value.
            w.Key("arguments").String(call.Arguments->Source());
            w.EndObject().EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}

// Gives null for a value that is not an object, so callers can look into a reply of any shape
// without testing it first.
const JsonValue* Member(const JsonValue& obj, std::string_view key) {
    return obj.IsObject() ? obj.FindLast(key) : nullptr;
}

// A member that must be an object when present (or null where allowed).
const JsonValue& RequireObject(const JsonValue& v, std::string_view what) {
    if (!v.IsObject()) throw JsonError("The reply's " + std::string(what) + " is not an object.");
    return v;
}

// An absent or null member gives an empty string; any other kind that is not a string is an error.
std::string OptionalString(const JsonValue* v, std::string_view what) {
    if (!v || v->IsNull()) return {};
    if (!v->IsString()) throw JsonError("The reply's " + std::string(what) + " is not a string.");
    return v->GetString();
}

// An absent count is 0, but one that is present must be a number that fits: null, text or
// 3000000000 throws.
int32_t Count(const JsonValue& usage, std::string_view key) {
    const JsonValue* v = usage.FindLast(key);
    if (!v) return 0;
    const auto n = v->IsNumber() ? v->TryGetInt32() : std::nullopt;
    if (!n) throw FormatError("The reply's usage." + std::string(key) + " is not a 32-bit whole number.");
    return *n;
}

// Servers differ here: some send the arguments as a string containing JSON, others as a plain
// object. The string's content or the value's raw text is parsed into a document of its own, so
// both forms end up the same. The shared pointer lets the result outlive the reply.
std::shared_ptr<const JsonDocument> ArgumentsOf(const JsonDocument& reply, const JsonValue* arguments) {
    if (!arguments) return nullptr;
    if (arguments->IsString()) return std::make_shared<const JsonDocument>(JsonDocument::Parse(arguments->GetString()));
    return std::make_shared<const JsonDocument>(JsonDocument::Parse(std::string(reply.RawText(*arguments))));
}

// What a reply's error member says went wrong: its text, or the message of
// an error object; "unknown error" when it says neither.
std::string ErrorText(const JsonValue& error) {
    // An error of "model not found" and an error object with that message both give model not
    // found, while an empty string gives unknown error.
    if (error.IsString() && !error.GetString().empty()) return error.GetString();
    if (const JsonValue* message = Member(error, "message");
        message && message->IsString() && !message->GetString().empty())
        return message->GetString();
    return "unknown error";
}

// Malformed bytes are replaced before parsing, so one bad byte in a model's text does not reach
// the JSON parser.
JsonDocument ParseReply(const HttpResponse& response) {
    return JsonDocument::Parse(HttpText::DecodeUtf8Lossy(response.Body));
}

}  // namespace

void RequireSafeKeyTransport(std::string_view url, std::string_view apiKey) {
    if (apiKey.empty()) return;
    const auto uri = HttpText::ParseAbsoluteUri(url);
    if (uri && uri->Scheme == "http" && !HttpText::IsLoopbackHost(uri->Host))
        throw ArgumentError("An API key is only sent over https, or over http to this computer.", "apiKey");
}

OpenAiCompatProvider::OpenAiCompatProvider(std::string baseUrl, std::string apiKey, std::string model,
                                           std::shared_ptr<const HttpClient> http)
    : baseUrl_(ValidateBaseUrl(baseUrl)),
      apiKey_(std::move(apiKey)),
      model_(std::move(model)),
      http_(http ? std::move(http) : std::make_shared<const HttpClient>()) {
    // Runs after the base URL was validated, so an unsuitable address and key fail at construction
    // and not at the first request.
    RequireSafeKeyTransport(baseUrl_, apiKey_);
}

std::string OpenAiCompatProvider::ValidateBaseUrl(std::optional<std::string_view> baseUrl) {
    if (!baseUrl || !HttpText::IsHttpUri(*baseUrl))
        throw ArgumentError("Invalid AI base URL: " + std::string(baseUrl.value_or("")), "baseUrl");
    return std::string(HttpText::TrimTrailingSlashes(*baseUrl));
}

std::string OpenAiCompatProvider::BuildRequestBody(std::string_view model, const std::vector<AiMessage>& messages,
                                                   const std::vector<JsonDocument>& tools, bool stream) {
    JsonWriter w;
    w.StartObject().Key("model").String(model);
    w.Key("messages").StartArray();
    for (const AiMessage& m : messages) WriteMessage(w, m);
    w.EndArray();
    w.Key("stream").Bool(stream);
    // Without tools, neither tools nor tool_choice is written. Each tool's JSON is inserted as its
    // source text, without being rebuilt.
    if (!tools.empty()) {
        w.Key("tools").StartArray();
        for (const JsonDocument& tool : tools) w.RawValue(tool.Source());
        w.EndArray();
        w.Key("tool_choice").String("auto");
    }
    w.EndObject();
    return w.Take();
}

// Reads all choices into one response: a later choice's text replaces an earlier one, while tool
// calls add up. A reply without choices or an error gives an empty response.
AiResponse OpenAiCompatProvider::ParseOpenAiResponse(const JsonDocument& reply) {
    AiResponse response;
    const JsonValue& root = reply.Root();
    // Some servers answer a failure (an unknown model, a full context) with
    // status 200 and an error instead of choices: it is a failure, not an
    // empty answer.
    if (const JsonValue* error = Member(root, "error"); error && !error->IsNull() && !Member(root, "choices"))
        throw AiOperationError(ErrorText(*error));
    if (const JsonValue* choices = Member(root, "choices"); choices && choices->IsArray()) {
        for (const JsonValue& choice : choices->Items()) {
            RequireObject(choice, "choice");
            const JsonValue* message = choice.FindLast("message");
            if (!message) continue;
            RequireObject(*message, "message");
            // Content is often null when the model only calls tools; it is then left as it was and
            // not treated as an error.
            if (const JsonValue* c = message->FindLast("content"); c && c->IsString())
                response.Content = c->GetString();
            // Servers use either name for the reasoning text; reasoning_content wins when both are
            // strings.
            if (const JsonValue* r = message->FindLast("reasoning_content"); r && r->IsString())
                response.Reasoning = r->GetString();
            else if (const JsonValue* r2 = message->FindLast("reasoning"); r2 && r2->IsString())
                response.Reasoning = r2->GetString();
            const JsonValue* calls = message->FindLast("tool_calls");
            if (!calls || !calls->IsArray()) continue;
            for (const JsonValue& call : calls->Items()) {
                RequireObject(call, "tool call");
                ToolCall tc;
                tc.Id = OptionalString(call.FindLast("id"), "tool call id");
                const JsonValue* function = call.FindLast("function");
                // A call without a function or a name cannot be carried out, so it is skipped,
                // whereas a function that is not an object throws.
                if (!function) continue;
                RequireObject(*function, "function");
                const JsonValue* name = function->FindLast("name");
                if (!name) continue;
                tc.Name = OptionalString(name, "function name");
                tc.Arguments = ArgumentsOf(reply, function->FindLast("arguments"));
                response.ToolCalls.push_back(std::move(tc));
            }
        }
    }
    // Usage is left unset when the server sends none, so a missing report can be told apart from
    // one with counts of 0.
    if (const JsonValue* usage = Member(root, "usage"); usage && usage->IsObject())
        response.Usage =
            AiUsage{Count(*usage, "prompt_tokens"), Count(*usage, "completion_tokens"), Count(*usage, "total_tokens")};
    return response;
}

AiResponse OpenAiCompatProvider::Complete(const std::vector<AiMessage>& messages,
                                          const std::vector<JsonDocument>& tools, std::stop_token cancel) {
    HttpRequest request = HttpRequest::Post(baseUrl_ + "/v1/chat/completions", "application/json; charset=utf-8",
                                            BuildRequestBody(model_, messages, tools, false));
    AddBearer(request, apiKey_);
    // A long answer may take more time than the limit once the headers have arrived. Cancellation
    // and the size cap still end the read.
    request.TimeoutUntilHeaders = true;
    const HttpResponse response = http_->Send(request, ChatLimit(), cancel);
    if (!response.IsSuccess())
        throw HttpRequestError("The chat endpoint answered " + std::to_string(response.Status) + ".", response.Status);
    return ParseOpenAiResponse(ParseReply(response));
}

// Lists the names under models from the server's tags reply. Entries without a string name are
// skipped, and a reply without a models array gives an empty list; a failure status throws.
std::vector<std::string> OpenAiCompatProvider::FetchOllamaModels(std::string_view baseUrl, const HttpClient* http,
                                                                 std::stop_token cancel) {
    const std::string base = ValidateBaseUrl(baseUrl);
    // Used when the caller passes no client; it has the default time-out of 100 s, which here
    // covers the whole exchange.
    const HttpClient fallback;
    const HttpResponse response =
        (http ? *http : fallback).Send(HttpRequest::Get(base + "/api/tags"), ChatLimit(), cancel);
    if (!response.IsSuccess())
        throw HttpRequestError("The server answered " + std::to_string(response.Status) + ".", response.Status);
    const JsonDocument doc = ParseReply(response);
    std::vector<std::string> names;
    if (const JsonValue* models = Member(doc.Root(), "models"); models && models->IsArray())
        for (const JsonValue& m : models->Items())
            if (const JsonValue* name = Member(m, "name"); name && name->IsString()) names.push_back(name->GetString());
    return names;
}

std::vector<std::string> OpenAiCompatProvider::FetchOpenAiModels(std::string_view baseUrl, std::string_view apiKey,
                                                                 const HttpClient* http, std::stop_token cancel) {
    const std::string base = ValidateBaseUrl(baseUrl);
    // This call takes its own address and key, so the constructor's check does not cover it. It
    // must come before the key is put in a header.
    RequireSafeKeyTransport(base, apiKey);
    HttpRequest request = HttpRequest::Get(base + "/v1/models");
    AddBearer(request, apiKey);
    const HttpClient fallback;
    const HttpResponse response = (http ? *http : fallback).Send(request, ChatLimit(), cancel);
    if (!response.IsSuccess())
        throw HttpRequestError("The server answered " + std::to_string(response.Status) + ".", response.Status);
    const JsonDocument doc = ParseReply(response);
    std::vector<std::string> ids;
    // As with the Ollama list, entries without a string id are passed over and a reply of another
    // shape gives an empty list.
    if (const JsonValue* data = Member(doc.Root(), "data"); data && data->IsArray())
        for (const JsonValue& m : data->Items())
            if (const JsonValue* id = Member(m, "id"); id && id->IsString()) ids.push_back(id->GetString());
    return ids;
}

}  // namespace zamo
