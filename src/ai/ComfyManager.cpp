/*
 * Drives a ComfyUI server over HTTP, from probing it and reading its catalogue to running an
 * inpaint job. ExecuteInpaint ties the job together: it builds the workflow, submits it, polls the
 * history until the prompt's entry appears and downloads the saved image. The workflow names the
 * picture and the mask only by file name, so both must have been uploaded before. The methods that
 * take a base URL check it before their first request. The connection status is shared and changed
 * by compare-and-swap, so that a probe does not overwrite certain states.
 */
#include "ai/ComfyManager.h"

#include <algorithm>
#include <condition_variable>

#include "ai/AiErrors.h"
#include "ai/HttpText.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Unicode.h"

namespace zamo {
namespace {

constexpr const char* kTooLarge = "ComfyUI response exceeded maximum allowed size.";

BodyLimit ComfyLimit() { return {ComfyManager::MaxBodyBytes, kTooLarge, false}; }

// Accepts null and values that are not objects, which lets lookups be nested without a check at
// each level.
const JsonValue* Member(const JsonValue* obj, std::string_view key) {
    return obj && obj->IsObject() ? obj->FindLast(key) : nullptr;
}

// The text of a value as the messages quote it.
std::string ValueText(const JsonDocument& doc, const JsonValue& v) {
    // Strings come without their quotes and null as empty text. Numbers, arrays and objects are
    // quoted as they stand in the source, which is why the document is passed along with the
    // value.
    switch (v.Kind()) {
        case JsonKind::String: return v.GetString();
        case JsonKind::Bool: return v.GetBool() ? "True" : "False";
        case JsonKind::Null: return {};
        default: return std::string(doc.RawText(v));
    }
}

// Prefers a message that is a string, then the first of the listed keys that is present, whatever
// its type, and last the text of the whole object. {"details": "bad size"} gives "bad size".
std::string ErrorObjectMessage(const JsonDocument& doc, const JsonValue& error) {
    const std::string fallback = ValueText(doc, error);
    if (!error.IsObject()) return fallback;
    const JsonValue* message = error.FindLast("message");
    if (message && message->IsString()) return message->GetString();
    for (const char* key : {"message", "node_errors", "details"})
        if (const JsonValue* v = error.FindLast(key)) return ValueText(doc, *v);
    return fallback;
}

// The choice list of one input of a node in the server's catalogue.
const JsonValue* TryGetFirstArrayFromNode(const JsonValue* node, std::string_view inputName) {
    // The catalogue nests the choices one level deeper than the input: "ckpt_name": [["a", "b"],
    // ...] yields the inner ["a", "b"]. A missing step on the way, or a first element that is not
    // an array, gives null.
    const JsonValue* choices = Member(Member(Member(node, "input"), "required"), inputName);
    if (!choices || !choices->IsArray() || choices->Items().empty() || !choices->Items()[0].IsArray()) return nullptr;
    return &choices->Items()[0];
}

template <typename Fn>
void EachStringChoice(const JsonValue* list, Fn fn) {
    // Null counts as an empty list, so the result of TryGetFirstArrayFromNode can be passed in
    // unchecked.
    if (!list) return;
    for (const JsonValue& v : list->Items())
        if (v.IsString()) fn(v.GetString());
}

JsonDocument ParseOrFail(const HttpResponse& response, std::string_view prefix) {
    try {
        return JsonDocument::Parse(HttpText::DecodeUtf8Lossy(response.Body));
    } catch (const JsonError& e) {
        throw AiOperationError(std::string(prefix) + e.what());
    }
}

}  // namespace

ComfyManager::ComfyManager(Options options) : options_(std::move(options)) {
    // The other methods use Http without testing it, so a client must be in place from here on.
    if (!options_.Http) options_.Http = std::make_shared<const HttpClient>();
}

std::string ComfyManager::ValidateBaseUrl(std::string_view url) {
    // The callers append paths that begin with a slash, hence the trailing ones are removed here
    // to avoid doubling them.
    if (IsNullOrWhiteSpace(url) || !HttpText::IsHttpUri(url))
        throw ArgumentError("Invalid ComfyUI base URL: " + std::string(url), "baseUrl");
    return std::string(HttpText::TrimTrailingSlashes(url));
}

// An invalid URL is raised, since the check stands outside the try; a failed request only shows in
// the returned status.
ComfyConnectionStatus ComfyManager::CheckStatus(std::string_view baseUrl, std::stop_token cancel) {
    const std::string base = ValidateBaseUrl(baseUrl);
    try {
        const HttpResponse r = options_.Http->Send(HttpRequest::Get(base + "/system_stats"), ComfyLimit(), cancel);
        if (r.IsSuccess()) {
            auto expected = status_.load();
            // A plain store could overwrite a Processing set between the load and the store. When
            // the exchange fails it reloads expected, so the loop sees the new state and stops if
            // it is Processing; otherwise it tries again.
            while (expected != ComfyConnectionStatus::Processing &&
                   !status_.compare_exchange_weak(expected, ComfyConnectionStatus::Ready)) {}
            return status_.load();
        }
    } catch (const std::exception&) {}
    // Reached after an exception and after an unsuccessful reply alike. Only Starting survives a
    // failed probe; the other states become Disconnected.
    auto expected = status_.load();
    while (expected != ComfyConnectionStatus::Starting &&
           !status_.compare_exchange_weak(expected, ComfyConnectionStatus::Disconnected)) {}
    return status_.load();
}

// Puts all kinds of model into one list and tells them apart by prefix: none for checkpoints,
// "FLUX:" and "SAM:" for the others.
ComfyAssets ComfyManager::FetchAssets(std::string_view baseUrl, std::stop_token cancel) const {
    const std::string base = ValidateBaseUrl(baseUrl);
    const HttpResponse r = options_.Http->Send(HttpRequest::Get(base + "/object_info"), ComfyLimit(), cancel);
    const JsonDocument doc = ParseOrFail(r, "Unexpected API response: ");
    const JsonValue& root = doc.Root();
    if (!root.IsObject()) throw AiOperationError("Unexpected API response");
    ComfyAssets assets;
    for (const char* loader : {"CheckpointLoaderSimple", "CheckpointLoader", "Load Checkpoint"}) {
        const JsonValue* list = TryGetFirstArrayFromNode(root.FindLast(loader), "ckpt_name");
        // The first loader that has a choice list ends the search, even if that list is empty, so
        // the same checkpoints are not added again from another loader.
        if (!list) continue;
        EachStringChoice(list, [&](const std::string& s) { assets.Models.push_back(s); });
        break;
    }
    EachStringChoice(TryGetFirstArrayFromNode(root.FindLast("UNETLoader"), "unet_name"),
                     [&](const std::string& s) { assets.Models.push_back("FLUX:" + s); });
    // The single loader is consulted only when the dual one gave no names. Both input names are
    // tried on each node, and the one a node lacks simply adds nothing.
    for (const char* loader : {"DualCLIPLoader", "CLIPLoader"}) {
        const JsonValue* node = root.FindLast(loader);
        if (!node) continue;
        for (const char* input : {"clip_name1", "clip_name"})
            EachStringChoice(TryGetFirstArrayFromNode(node, input), [&](const std::string& s) {
                if (std::find(assets.Clips.begin(), assets.Clips.end(), s) == assets.Clips.end())
                    assets.Clips.push_back(s);
            });
        if (!assets.Clips.empty()) break;
    }
    EachStringChoice(TryGetFirstArrayFromNode(root.FindLast("SAMModelLoader"), "model_name"),
                     [&](const std::string& s) { assets.Models.push_back("SAM:" + s); });
    // All three are required together, because the longer chain in the classic graph uses each of
    // them.
    assets.HasInpaintNodes = root.FindLast("INPAINT_ExpandMask") && root.FindLast("INPAINT_MaskedBlur") &&
                             root.FindLast("INPAINT_FillMasked");
    assets.HasColorMatch = root.FindLast("ColorMatch") != nullptr;
    // Any entry satisfies this check, including one with a prefix, whereas text encoders alone do
    // not.
    if (assets.Models.empty()) throw AiOperationError("Could not find model list in ComfyUI API");
    return assets;
}

std::string ComfyManager::UploadImage(std::string_view baseUrl, std::string_view name, std::span<const uint8_t> png,
                                      std::stop_token cancel) const {
    const std::string base = ValidateBaseUrl(baseUrl);
    if (name.empty()) throw ArgumentError("Upload name must not be empty.", "name");
    if (png.empty()) throw AiOperationError("Upload payload is empty.");
    if (png.size() > MaxBodyBytes) throw AiOperationError("Upload payload exceeded maximum allowed size.");
    MultipartForm form;
    form.AddFile("image", name, "image/png", png, true);
    // The method returns the name it was given and does not read the server's reply. This field
    // makes that hold: without it ComfyUI stores an upload whose name is taken under a different
    // one, and the workflow would refer to the older file.
    form.AddText("overwrite", "true", "text/plain");
    auto [contentType, body] = form.Finish();
    HttpRequest request = HttpRequest::Post(base + "/upload/image", contentType, std::move(body));
    const HttpResponse r = options_.Http->Send(request, ComfyLimit(), cancel);
    if (!r.IsSuccess()) throw AiOperationError("Upload failed: " + HttpText::StatusName(r.Status));
    return std::string(name);
}

std::string ComfyManager::SubmitPrompt(std::string_view baseUrl, std::string_view workflowJson,
                                       std::stop_token cancel) const {
    const std::string base = ValidateBaseUrl(baseUrl);
    HttpRequest request =
        HttpRequest::Post(base + "/prompt", "application/json; charset=utf-8", std::string(workflowJson));
    const HttpResponse r = options_.Http->Send(request, ComfyLimit(), cancel);
    // Parsing comes before the status check because a rejected workflow is explained in the JSON
    // body. A body that is not JSON gives the parse error, whatever the status.
    const JsonDocument doc = ParseOrFail(r, "Failed to parse response JSON: ");
    if (!r.IsSuccess())
        throw AiOperationError("ComfyUI Error (" + HttpText::StatusName(r.Status) +
                               "): " + HttpText::QuoteBody(ExtractErrorMessage(doc)));
    if (const JsonValue* id = Member(&doc.Root(), "prompt_id"); id && id->IsString()) return id->GetString();
    throw AiOperationError("No prompt_id. Response: " + HttpText::QuoteBody(doc.Source()));
}

// Looks for the most specific text first. For {"error": {"message": "bad"}, "node_errors": {}} the
// empty node_errors is passed over and the result is "bad"; a filled node_errors would be returned
// as it stands. A root with neither key is quoted whole.
std::string ComfyManager::ExtractErrorMessage(const JsonDocument& doc) {
    const JsonValue& root = doc.Root();
    if (!root.IsObject()) return ValueText(doc, root);
    if (const JsonValue* nodeErrors = root.FindLast("node_errors")) {
        const std::string text = ValueText(doc, *nodeErrors);
        if (text != "{}" && text != "[]") return text;
        const JsonValue* error = root.FindLast("error");
        return error ? ErrorObjectMessage(doc, *error) : text;
    }
    if (const JsonValue* error = root.FindLast("error")) return ErrorObjectMessage(doc, *error);
    return ValueText(doc, root);
}

std::pair<std::string, std::string> ComfyManager::PollHistory(std::string_view baseUrl, std::string_view promptId,
                                                              std::string_view outputNodeId, int32_t timeoutSeconds,
                                                              std::stop_token cancel) const {
    const std::string base = ValidateBaseUrl(baseUrl);
    const std::string url = base + "/history/" + HttpText::PercentEncode(promptId);
    // The limit counts attempts, not elapsed seconds: each one waits PollDelay and then sends a
    // request, so the real duration depends on both. A limit of zero or less raises the timeout
    // without asking the server at all.
    for (int32_t attempt = 0; attempt < timeoutSeconds; ++attempt) {
        {
            // A wait that a cancellation ends at once.
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            // The predicate is never true, so a spurious wakeup goes back to waiting and only the
            // delay or a stop request ends it. The mutex is local and guards nothing; the
            // condition variable merely needs a lock.
            cv.wait_for(lock, cancel, options_.PollDelay, [] { return false; });
            if (cancel.stop_requested()) throw OperationCanceledError();
        }
        HttpResponse r;
        try {
            r = options_.Http->Send(HttpRequest::Get(url), ComfyLimit(), cancel);
        } catch (const OperationCanceledError&) {
            // A cancellation counts as the caller's only if the token says so; otherwise it is
            // retried like a failed request.
            if (cancel.stop_requested() || attempt == timeoutSeconds - 1) throw;
            continue;
        } catch (const std::exception&) {
            // The last attempt lets the error out, so the caller sees the real cause and not the
            // general timeout message.
            if (attempt == timeoutSeconds - 1) throw;
            continue;
        }
        std::optional<JsonDocument> doc;
        try {
            doc = JsonDocument::Parse(HttpText::DecodeUtf8Lossy(r.Body));
        } catch (const JsonError&) {
            // An unreadable body is treated as not ready yet; on the last attempt the loop then
            // ends in the timeout below.
            continue;
        }
        // The history has no entry for a prompt that is still queued or running, so a missing one
        // means to ask again.
        const JsonValue* entry = Member(&doc->Root(), promptId);
        if (!entry || entry->IsNull()) continue;
        if (const JsonValue* status = Member(entry, "status"); status && status->IsObject()) {
            const JsonValue* completed = status->FindLast("completed");
            // Only an explicit false counts as failure. An entry without a status, or whose
            // "completed" is not a bool, goes on to the check for outputs.
            if (completed && completed->IsBool() && !completed->GetBool()) {
                const JsonValue* messages = status->FindLast("messages");
                throw AiOperationError(
                    "ComfyUI Execution Error: " +
                    (messages ? HttpText::QuoteBody(ValueText(*doc, *messages)) : std::string("Execution failed")));
            }
        }
        const JsonValue* images = Member(Member(Member(entry, "outputs"), outputNodeId), "images");
        // Only the first image is returned, even if the node saved several.
        if (images && images->IsArray() && !images->Items().empty()) {
            const JsonValue& first = images->Items()[0];
            if (const JsonValue* file = Member(&first, "filename")) {
                const JsonValue* sub = Member(&first, "subfolder");
                return {file->IsString() ? file->GetString() : std::string(),
                        sub && sub->IsString() ? sub->GetString() : std::string()};
            }
        }
        // Once the entry exists the job is over and further polling would not bring an image, so
        // this raises at once instead of waiting for the limit.
        throw AiOperationError("ComfyUI finished but node '" + std::string(outputNodeId) +
                               "' (SaveImage) produced no output. Check workflow compatibility.");
    }
    throw AiOperationError("Inpaint timed out (" + std::to_string(timeoutSeconds) + "s)");
}

std::vector<uint8_t> ComfyManager::FetchView(std::string_view baseUrl, std::string_view filename,
                                             std::string_view subfolder, std::stop_token cancel) const {
    const std::string base = ValidateBaseUrl(baseUrl);
    // Both names are encoded because a space or an ampersand in them would otherwise break the
    // query. The type selects the server's output folder, where SaveImage puts its files.
    const std::string url = base + "/view?filename=" + HttpText::PercentEncode(filename) +
                            "&subfolder=" + HttpText::PercentEncode(subfolder) + "&type=output";
    try {
        const HttpResponse r = options_.Http->Send(HttpRequest::Get(url), ComfyLimit(), cancel);
        return {r.Body.begin(), r.Body.end()};
    } catch (const AiOperationError&) {
        // These two types pass unchanged; the last handler turns the remaining standard exceptions
        // into AiOperationError and would otherwise take these as well.
        throw;
    } catch (const HttpTimeoutError&) {
        throw;
    } catch (const std::exception& e) {
        throw AiOperationError(e.what());
    }
}

std::vector<uint8_t> ComfyManager::ExecuteInpaint(std::string_view baseUrl, std::string_view prompt,
                                                  std::string_view negativePrompt, std::string_view imageName,
                                                  std::string_view maskName, std::string_view model, float denoise,
                                                  const FluxConfig& fluxConfig, bool hasInpaintNodes, uint64_t seed,
                                                  std::stop_token cancel) const {
    const std::string workflow = BuildInpaintWorkflow(prompt, negativePrompt, imageName, maskName, model,
                                                      hasInpaintNodes, denoise, fluxConfig, seed);
    const std::string promptId = SubmitPrompt(baseUrl, workflow, cancel);
    // "11" is the SaveImage node of both graphs and has to stay in step with them. 120 is the
    // number of polling attempts.
    const auto [file, subfolder] = PollHistory(baseUrl, promptId, "11", 120, cancel);
    return FetchView(baseUrl, file, subfolder, cancel);
}

}  // namespace zamo
