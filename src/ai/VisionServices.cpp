/*
 * Sends image edits to OpenAI-style and Gemini servers and picture questions to Ollama, and lists
 * the models of the first two. The methods share one course: check the arguments, build the
 * request, send it with a size limit, turn a failure status into an AiOperationError, then pick
 * the result out of the JSON. Where a key is taken, RequireSafeKeyTransport must pass before the
 * request is built. No method stores a result in its object; each reply is parsed into a local
 * document that lives as long as the pointers into it.
 */
#include "ai/VisionServices.h"

#include "ai/AiErrors.h"
#include "ai/HttpText.h"
#include "ai/OpenAiCompatProvider.h"
#include "core/Base64.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/JsonWriter.h"
#include "core/Unicode.h"

namespace zamo {
namespace {

std::string LimitMessage(uint64_t max) {
    return "Provider response exceeds the " + std::to_string(max) + "-byte limit.";
}

// ImageLimit is used for replies that may carry a picture, among others. JsonLimit, for replies of
// text, is 16 << 20 = 16,777,216 bytes.
BodyLimit ImageLimit() { return {ProviderReplyLimit, LimitMessage(ProviderReplyLimit), true}; }
BodyLimit JsonLimit() { return {16u << 20, LimitMessage(16u << 20), true}; }

void RequireNotBlank(std::string_view value, const char* message, const char* param) {
    if (IsNullOrWhiteSpace(value)) throw ArgumentError(message, param);
}
void RequireBytes(std::span<const uint8_t> bytes, const char* message, const char* param) {
    if (bytes.empty()) throw ArgumentError(message, param);
}

std::string JsonBody(const HttpResponse& r) { return HttpText::DecodeUtf8Lossy(r.Body); }

// A syntax error is not caught here or by the callers in this namespace's services, so it reaches
// whoever called the service; only ProviderErrorText handles it itself.
JsonDocument ParseBody(const HttpResponse& r) { return JsonDocument::Parse(JsonBody(r)); }

// Null goes in and null comes out, also for a value that is not an object, so lookups can be
// chained and tested once at the end. The result points into the parsed document and must not
// outlive it.
const JsonValue* Member(const JsonValue* obj, std::string_view key) {
    return obj && obj->IsObject() ? obj->FindLast(key) : nullptr;
}

// Bad base64 is thrown as an error so that damaged data is not mistaken for a reply without an
// image.
std::vector<uint8_t> DecodeImage(const std::string& base64) {
    auto bytes = Base64Decode(base64);
    if (!bytes) throw AiOperationError("The provider's image data is not valid base64.");
    return std::move(*bytes);
}

HttpRequest JsonPost(std::string url, std::string body) {
    HttpRequest request = HttpRequest::Post(std::move(url), "application/json; charset=utf-8", std::move(body));
    return request;
}

// A download address chosen by the server: https, or http only to this
// computer (anything else could point the client at the local network).
bool IsSafeDownload(std::string_view url) {
    const auto uri = HttpText::ParseAbsoluteUri(url);
    // Text that is not an absolute address, such as a bare path, is refused.
    if (!uri) return false;
    return uri->Scheme == "https" || (uri->Scheme == "http" && HttpText::IsLoopbackHost(uri->Host));
}

// A provider's failure status as its error: "<provider> error (<status>): "
// and the provider's own message.
void RequireSuccess(const HttpResponse& response, std::string_view provider) {
    // Callers run this before they parse the body, because the body of a failure need not be JSON.
    if (response.IsSuccess()) return;
    throw AiOperationError(std::string(provider) + " error (" + HttpText::StatusName(response.Status) +
                           "): " + ProviderErrorText(response.Body));
}

}  // namespace

// Starts with the whole body and narrows it to the string at error.message when there is one. A
// body that is not JSON, or is JSON of another shape, is therefore quoted whole, and the caller
// still has something to show.
std::string ProviderErrorText(std::string_view body) {
    std::string text = HttpText::DecodeUtf8Lossy(body);
    try {
        const JsonValue root = ParseJson(text);
        const JsonValue* message = Member(Member(&root, "error"), "message");
        if (message && message->IsString()) text = message->GetString();
    } catch (const JsonError&) {}
    return HttpText::QuoteBody(text);
}

// Returns the bytes of the edited picture, taken from the reply itself or else from a link in it.
// A reply with neither is an AiOperationError, whereas GenerateVisionEdit returns no value in that
// case. The bytes are not checked to be a picture.
std::vector<uint8_t> OpenAiVisionService::EditImage(std::string_view baseUrl, std::string_view apiKey,
                                                    std::span<const uint8_t> imagePngBytes,
                                                    std::span<const uint8_t> maskPngBytes, std::string_view prompt,
                                                    std::optional<std::string_view> model, std::string_view size,
                                                    std::stop_token cancel) const {
    RequireNotBlank(baseUrl, "Base URL must not be empty.", "baseUrl");
    RequireNotBlank(apiKey, "API key must not be empty.", "apiKey");
    RequireBytes(imagePngBytes, "Image payload must not be empty.", "imagePngBytes");
    RequireBytes(maskPngBytes, "Mask payload must not be empty.", "maskPngBytes");
    if (!HttpText::IsHttpUri(baseUrl)) throw ArgumentError("Base URL must use http or https.", "baseUrl");
    RequireSafeKeyTransport(baseUrl, apiKey);

    // The slashes must go first so that the test for "/v1" works: a base ending in "/v1/" and one
    // without any path both lead to a single "/v1/images/edits".
    const std::string_view root = HttpText::TrimTrailingSlashes(baseUrl);
    const std::string url = std::string(root) + (root.ends_with("/v1") ? "/images/edits" : "/v1/images/edits");
    MultipartForm form;
    constexpr std::string_view kText = "text/plain; charset=utf-8";
    form.AddFile("image", "image.png", "image/png", imagePngBytes);
    form.AddFile("mask", "mask.png", "image/png", maskPngBytes);
    form.AddText("prompt",
                 IsNullOrWhiteSpace(prompt)
                     ? "seamlessly remove the foreground object and reconstruct the background texture and lighting"
                     : prompt,
                 kText);
    form.AddText("n", "1", kText);
    form.AddText("size", size, kText);
    // Asks for the picture inside the reply, which saves a second request. The link branch below
    // serves servers that answer with an address all the same.
    form.AddText("response_format", "b64_json", kText);
    // An absent or empty model, or "default" in any letter case, leaves the field out, so the
    // choice falls to the server.
    if (model && !model->empty() && !EqualsIgnoreCase(*model, "default")) form.AddText("model", *model, kText);
    // The content type and the body belong together, since a multipart content type names the
    // boundary that separates the parts of its body.
    auto [contentType, body] = form.Finish();

    HttpRequest request = HttpRequest::Post(url, contentType, std::move(body));
    request.Headers.emplace_back("Authorization", "Bearer " + std::string(apiKey));
    request.TimeoutUntilHeaders = true;
    const HttpResponse response = http_->Send(request, ImageLimit(), cancel);
    RequireSuccess(response, "OpenAI");

    const JsonDocument doc = ParseBody(response);
    const JsonValue* data = Member(&doc.Root(), "data");
    if (!data || (data->IsArray() && data->Items().empty()))
        throw AiOperationError("OpenAI API returned no image data.");
    // When "data" is not an array, first stays null, both lookups below find nothing, and the
    // method ends in the final error.
    const JsonValue* first = data->IsArray() ? &data->Items()[0] : nullptr;
    if (const JsonValue* b64 = Member(first, "b64_json"); b64 && b64->IsString() && !b64->GetString().empty())
        return DecodeImage(b64->GetString());
    // This address comes from the reply and not from the user, so it has to pass IsSafeDownload. A
    // refused one is not fetched and falls through to the final error.
    if (const JsonValue* link = Member(first, "url");
        link && link->IsString() && !link->GetString().empty() && IsSafeDownload(link->GetString())) {
        // The download gets no Authorization header: the link may lead to another host, and the
        // key is meant for the configured server.
        HttpRequest download = HttpRequest::Get(link->GetString());
        download.TimeoutUntilHeaders = true;
        const HttpResponse image = http_->Send(download, ImageLimit(), cancel);
        if (!image.IsSuccess())
            throw AiOperationError("OpenAI image download failed (" + HttpText::StatusName(image.Status) + ").");
        return {image.Body.begin(), image.Body.end()};
    }
    throw AiOperationError("Failed to extract image payload from OpenAI API response.");
}

// A blank base URL stands for DefaultBaseUrl. Unlike EditImage, this appends "/models" directly,
// so a given base must already contain its version part, such as "/v1".
std::vector<std::string> OpenAiVisionService::ListModels(std::string_view baseUrl, std::string_view apiKey,
                                                         std::stop_token cancel) const {
    const std::string root(IsNullOrWhiteSpace(baseUrl) ? DefaultBaseUrl : HttpText::TrimTrailingSlashes(baseUrl));
    if (!HttpText::IsHttpUri(root)) throw ArgumentError("Base URL must use http or https.", "baseUrl");
    RequireSafeKeyTransport(root, apiKey);
    HttpRequest request = HttpRequest::Get(root + "/models");
    // A blank key is allowed here and just leaves the header out, for servers that ask for none.
    if (!IsNullOrWhiteSpace(apiKey)) request.Headers.emplace_back("Authorization", "Bearer " + std::string(apiKey));
    request.TimeoutUntilHeaders = true;
    const HttpResponse response = http_->Send(request, ImageLimit(), cancel);
    RequireSuccess(response, "OpenAI");
    const JsonDocument doc = ParseBody(response);
    std::vector<std::string> ids;
    // A reply without a "data" array gives an empty list and no error, and entries without a
    // non-empty string id are skipped.
    if (const JsonValue* data = Member(&doc.Root(), "data"); data && data->IsArray())
        for (const JsonValue& m : data->Items())
            if (const JsonValue* id = Member(&m, "id"); id && id->IsString() && !id->GetString().empty())
                ids.push_back(id->GetString());
    return ids;
}

// No value means that the server answered but sent no image, for instance only text. Bad
// arguments, a failure status and invalid base64 are thrown instead.
std::optional<std::vector<uint8_t>> GeminiVisionService::GenerateVisionEdit(
    std::string_view apiKey, std::span<const uint8_t> imagePngBytes, std::span<const uint8_t> maskPngBytes,
    std::string_view prompt, std::string_view model, std::stop_token cancel) const {
    RequireNotBlank(apiKey, "Gemini API key must not be empty.", "apiKey");
    RequireBytes(imagePngBytes, "Image payload must not be empty.", "imagePngBytes");
    RequireBytes(maskPngBytes, "Mask payload must not be empty.", "maskPngBytes");
    RequireSafeKeyTransport(apiRoot_, apiKey);

    // The text refers to the mask as the second image, so it depends on the order in which the
    // loop below writes the two pictures. White marks the region to change and black the pixels to
    // keep.
    const std::string instruction =
        IsNullOrWhiteSpace(prompt)
            ? "Remove the region identified by the white area in the second mask image. Reconstruct only that region "
              "from its surroundings, preserving the source image dimensions, composition, lighting, and texture."
            : "Edit only the white region in the second mask image. Preserve every black-mask pixel unchanged. In the "
              "white region: " +
                  std::string(prompt);
    // The body holds one content whose parts are the instruction, the picture and the mask,
    // followed by a generationConfig that allows both text and image in the answer. Each Start
    // call needs its End call in reverse order.
    JsonWriter w;
    w.StartObject().Key("contents").StartArray().StartObject().Key("parts").StartArray();
    w.StartObject().Key("text").String(instruction).EndObject();
    for (auto bytes : {imagePngBytes, maskPngBytes}) {
        w.StartObject().Key("inline_data").StartObject();
        w.Key("mime_type").String("image/png").Key("data").PlainString(Base64Encode(bytes));
        w.EndObject().EndObject();
    }
    w.EndArray().EndObject().EndArray();
    w.Key("generationConfig").StartObject().Key("responseModalities").StartArray();
    w.String("TEXT").String("IMAGE").EndArray().EndObject();
    w.EndObject();

    // The model name is percent-encoded so that a slash or space in it cannot change the path. The
    // path already supplies "models/", so the name is expected without that prefix, as ListModels
    // returns it.
    HttpRequest request =
        JsonPost(apiRoot_ + "/v1beta/models/" + HttpText::PercentEncode(model) + ":generateContent", w.Take());
    // The key travels in a header, which keeps it out of the URL.
    request.Headers.emplace_back("x-goog-api-key", std::string(apiKey));
    const HttpResponse response = http_->Send(request, ImageLimit(), cancel);
    RequireSuccess(response, "Gemini");
    const JsonDocument doc = ParseBody(response);
    const JsonValue* candidates = Member(&doc.Root(), "candidates");
    // Only the first candidate is read, and a reply without candidates counts as one without an
    // image.
    if (!candidates || !candidates->IsArray() || candidates->Items().empty()) return std::nullopt;
    const JsonValue* parts = Member(Member(&candidates->Items()[0], "content"), "parts");
    if (!parts || !parts->IsArray()) return std::nullopt;
    // Text parts may stand before the picture, so the parts are searched in order and the first
    // one with non-empty data is returned.
    for (const JsonValue& part : parts->Items()) {
        const JsonValue* inline_ = Member(&part, "inline_data");
        // The request uses "inline_data", but a reply may spell the same field "inlineData", so
        // both are accepted.
        if (!inline_) inline_ = Member(&part, "inlineData");
        if (const JsonValue* data = Member(inline_, "data"); data && data->IsString() && !data->GetString().empty())
            return DecodeImage(data->GetString());
    }
    return std::nullopt;
}

std::vector<std::string> GeminiVisionService::ListModels(std::string_view apiKey, std::stop_token cancel) const {
    RequireNotBlank(apiKey, "Gemini API key must not be empty.", "apiKey");
    RequireSafeKeyTransport(apiRoot_, apiKey);
    HttpRequest request = HttpRequest::Get(apiRoot_ + "/v1beta/models");
    request.Headers.emplace_back("x-goog-api-key", std::string(apiKey));
    const HttpResponse response = http_->Send(request, JsonLimit(), cancel);
    RequireSuccess(response, "Gemini");
    const JsonDocument doc = ParseBody(response);
    std::vector<std::string> names;
    if (const JsonValue* models = Member(&doc.Root(), "models"); models && models->IsArray())
        for (const JsonValue& m : models->Items())
            if (const JsonValue* name = Member(&m, "name")) {
                std::string text = name->IsString() ? name->GetString() : std::string();
                // Removes the seven characters of "models/", turning "models/abc" into "abc", the
                // form that GenerateVisionEdit puts into its path.
                if (text.starts_with("models/")) text.erase(0, 7);
                names.push_back(std::move(text));
            }
    return names;
}

// Takes no key, so there is no transport check. The answer is the text of the reply's "response"
// field.
std::string OllamaVisionService::QueryVision(std::string_view baseUrl, std::string_view model,
                                             std::span<const uint8_t> imagePngBytes,
                                             std::optional<std::string_view> prompt, std::stop_token cancel) const {
    RequireNotBlank(baseUrl, "Base URL must not be empty.", "baseUrl");
    RequireNotBlank(model, "Model name must not be empty.", "model");
    RequireBytes(imagePngBytes, "Image payload must not be empty.", "imagePngBytes");
    JsonWriter w;
    w.StartObject().Key("model").String(model).Key("prompt");
    // An absent prompt is sent as JSON null, while an empty one is sent as an empty string.
    if (prompt)
        w.String(*prompt);
    else
        w.Null();
    w.Key("images").StartArray().PlainString(Base64Encode(imagePngBytes)).EndArray();
    // With streaming off Ollama sends one JSON object. A streamed answer would be a series of
    // objects, which ParseBody could not read as one document.
    w.Key("stream").Bool(false).EndObject();
    const HttpResponse response = http_->Send(
        JsonPost(std::string(HttpText::TrimTrailingSlashes(baseUrl)) + "/api/generate", w.Take()), JsonLimit(), cancel);
    // Unlike RequireSuccess, this quotes the whole body and does not look for error.message in it.
    if (!response.IsSuccess())
        throw AiOperationError("Ollama API error (" + HttpText::StatusName(response.Status) +
                               "): " + HttpText::QuoteBody(JsonBody(response)));
    const JsonDocument doc = ParseBody(response);
    const JsonValue* answer = Member(&doc.Root(), "response");
    // A reply without a string "response" gives the empty text, which the caller cannot tell from
    // an empty answer.
    return answer && answer->IsString() ? answer->GetString() : std::string();
}

}  // namespace zamo
