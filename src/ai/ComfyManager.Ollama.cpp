/*
 * Sends an image with a question to an Ollama server and reduces the reply to a short plain
 * phrase. The configured URL and model are shared state guarded by ollamaMutex_; they are copied
 * out under the lock, so no request runs while it is held. Interrogation raises its failures as
 * errors, whereas listing the models turns a failure into an empty list, which DetectVisionModel
 * then reports as no model found.
 */
#include <algorithm>

#include "ai/AiErrors.h"
#include "ai/ComfyManager.h"
#include "ai/HttpText.h"
#include "core/Base64.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/JsonWriter.h"
#include "core/Unicode.h"

namespace zamo {
namespace {

constexpr std::string_view kDefaultModel = "llava-phi3";
constexpr std::string_view kSubjectQuestion =
    "Identify the single main object being shown in this tight crop. Reply with ONLY 1-3 words identifying the "
    "object. Examples: 'silver car', 'brown bear', 'red bicycle'. No sentences.";
// Name fragments in order of preference: DetectVisionModel tries them from first to last, so
// moving an entry changes which installed model wins.
constexpr std::array<std::string_view, 9> kVisionModels = {
    "llava-phi3", "llava-llama3", "llava", "bakllava", "moondream", "minicpm-v", "internvl", "qwen2.5vl", "qwenvl"};

BodyLimit OllamaLimit() {
    return {ComfyManager::MaxBodyBytes, "ComfyUI response exceeded maximum allowed size.", false};
}

// Gives at least one line, even for empty text, and a trailing newline adds an empty last one:
// "a\n" becomes "a" and "". Callers drop the empty lines through JoinNonEmpty.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string_view::npos; start = nl + 1)
        lines.emplace_back(text.substr(start, nl - start));
    lines.emplace_back(text.substr(start));
    return lines;
}

std::string JoinNonEmpty(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (item.empty()) continue;
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// A missing or blank value clears the earlier setting, after which OllamaBase falls back to the
// local URL of the options and OllamaInterrogate to kDefaultModel.
void ComfyManager::ConfigureOllama(std::optional<std::string_view> url, std::optional<std::string_view> model) {
    std::lock_guard lock(ollamaMutex_);
    ollamaUrl_ = url && !IsNullOrWhiteSpace(*url) ? std::optional<std::string>(HttpText::TrimTrailingSlashes(*url))
                                                  : std::nullopt;
    ollamaModel_ = model && !IsNullOrWhiteSpace(*model) ? std::optional<std::string>(Trim(*model)) : std::nullopt;
}

std::string ComfyManager::OllamaBase() const {
    std::lock_guard lock(ollamaMutex_);
    return ollamaUrl_.value_or(options_.LocalOllamaUrl);
}

std::string ComfyManager::OllamaInterrogate(std::span<const uint8_t> png, std::string_view prompt,
                                            int32_t timeoutSeconds, std::stop_token cancel) const {
    std::string model;
    {
        // The inner block ends this lock before OllamaBase locks the same mutex further down;
        // holding it until then would lock it twice on one thread.
        std::lock_guard lock(ollamaMutex_);
        model = ollamaModel_.value_or(std::string(kDefaultModel));
    }
    JsonWriter w;
    // With "stream" off the server answers with one JSON object; a streamed reply would be a
    // series of objects, which the single Parse below could not read.
    w.StartObject().Key("model").String(model).Key("prompt").String(prompt).Key("stream").Bool(false);
    w.Key("images").StartArray().PlainString(Base64Encode(png)).EndArray().EndObject();
    HttpRequest request =
        HttpRequest::Post(OllamaBase() + "/api/generate", "application/json; charset=utf-8", w.Take());
    request.Timeout = std::chrono::seconds(timeoutSeconds);
    HttpResponse response;
    try {
        response = options_.Http->Send(request, OllamaLimit(), cancel);
    } catch (const HttpTimeoutError&) {
        // A timeout keeps its own type, so callers can tell it from the connection errors that are
        // wrapped below.
        throw;
    } catch (const HttpRequestError& e) {
        throw AiOperationError(std::string("Ollama connection error: ") + e.what());
    }
    std::optional<JsonDocument> doc;
    try {
        // The body is parsed before the status is looked at, because the error text for a failed
        // status quotes it. A failed reply that is not JSON is therefore reported with the
        // parser's message.
        doc = JsonDocument::Parse(HttpText::DecodeUtf8Lossy(response.Body));
    } catch (const JsonError& e) {
        throw AiOperationError(e.what());
    }
    if (!response.IsSuccess())
        throw AiOperationError("Ollama error (" + HttpText::StatusName(response.Status) +
                               "): " + HttpText::QuoteBody(doc->Source()));
    const JsonValue* answer = doc->Root().IsObject() ? doc->Root().FindLast("response") : nullptr;
    if (!answer || !answer->IsString()) throw AiOperationError("No 'response' field in Ollama reply");
    std::string cleaned = CleanOllamaResponse(answer->GetString());
    if (cleaned.empty()) throw AiOperationError("Empty Ollama response");
    return cleaned;
}

// Asks for a one to three word label within 20 seconds and normalizes it: "Brown Bear." becomes
// "brown bear". An answer made of dots alone ends up empty, since the check for an empty answer
// has already run by the time the dots are removed.
std::string ComfyManager::OllamaInterrogateSubject(std::span<const uint8_t> png, std::stop_token cancel) const {
    std::string answer = OllamaInterrogate(png, kSubjectQuestion, 20, cancel);
    while (answer.ends_with('.')) answer.pop_back();
    return ToLowerInvariant(Trim(answer));
}

// Works in a fixed order: code fence, list numbers, line joining, outer quotes. The quotes come
// last because they may only reach the ends of the text once the fence and the numbering are gone.
// "1. car\n2. road" becomes "car, road".
std::string ComfyManager::CleanOllamaResponse(std::string_view input) {
    std::string text(Trim(input));
    // For "```json\ncat\n```" this drops the fence, the tag "json" and the newline, then cuts from
    // the last fence on, leaving "cat\n". A missing closing fence is accepted.
    if (text.size() >= 3 && (text.starts_with("```") || text.starts_with("'''"))) {
        const std::string fence = text.substr(0, 3);
        text.erase(0, 3);
        size_t tag = 0;
        while (tag < text.size() && IsAsciiAlnum(text[tag])) ++tag;
        text.erase(0, tag);
        size_t lead = 0;
        while (lead < text.size() && (text[lead] == '\r' || text[lead] == '\n')) ++lead;
        text.erase(0, lead);
        if (const size_t close = text.rfind(fence); close != std::string::npos) text.erase(close);
    }
    auto lines = SplitLines(text);
    // One line that starts with a digit and has a dot anywhere is enough to treat the whole text
    // as a list. "3.5 cars" qualifies too, but it stays whole below because it has no dot followed
    // by a space.
    const bool numbered = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        const std::string_view t = Trim(line);
        return t.size() >= 3 && t[0] >= '0' && t[0] <= '9' && t.find('.') != std::string_view::npos;
    });
    if (numbered) {
        for (auto& line : lines) {
            std::string t(Trim(line));
            if (const size_t dot = t.find(". "); dot != std::string::npos) t = std::string(Trim(t.substr(dot + 2)));
            line = std::move(t);
        }
        text = JoinNonEmpty(lines);
    }
    // A numbered list has already been joined into one line above, so this step handles the other
    // replies of several lines.
    if (text.find('\n') != std::string::npos) {
        auto rest = SplitLines(text);
        for (auto& line : rest) line = std::string(Trim(line));
        text = JoinNonEmpty(rest);
    }
    // The two ends are stripped independently and of any number of quotes, so "'red car'" loses
    // its pair and an unmatched quote goes as well. Keeping begin at or below end makes a text of
    // nothing but quotes come out empty.
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == '"' || text[begin] == '\'')) ++begin;
    while (end > begin && (text[end - 1] == '"' || text[end - 1] == '\'')) --end;
    return std::string(Trim(std::string_view(text).substr(begin, end - begin)));
}

// An empty list can mean that no models are installed, that the reply had another shape or that
// the request failed; callers cannot tell these apart. The short timeout keeps a server that does
// not answer from holding the caller for long.
std::vector<std::string> ComfyManager::OllamaListModels(std::stop_token cancel) const {
    try {
        HttpRequest request = HttpRequest::Get(OllamaBase() + "/api/tags");
        request.Timeout = std::chrono::seconds(5);
        const HttpResponse r = options_.Http->Send(request, OllamaLimit(), cancel);
        const JsonValue root = ParseJson(HttpText::DecodeUtf8Lossy(r.Body));
        if (!root.IsObject()) return {};
        std::vector<std::string> names;
        if (const JsonValue* models = root.FindLast("models"); models && models->IsArray())
            for (const JsonValue& m : models->Items())
                if (const JsonValue* name = m.IsObject() ? m.FindLast("name") : nullptr; name && name->IsString())
                    names.push_back(name->GetString());
        return names;
    } catch (const std::exception&) {
        return {};
    }
}

// Compares in lower case but returns the name as the server spells it. With "moondream:latest" and
// "LLaVA:7b" installed the result is "LLaVA:7b", because the fragment "llava" is tried before
// "moondream", whatever order the server lists them in.
std::optional<std::string> ComfyManager::DetectVisionModel(std::stop_token cancel) const {
    const auto installed = OllamaListModels(cancel);
    for (std::string_view fragment : kVisionModels)
        for (const auto& name : installed)
            if (ToLowerInvariant(name).find(ToLowerInvariant(fragment)) != std::string::npos) return name;
    return std::nullopt;
}

}  // namespace zamo
