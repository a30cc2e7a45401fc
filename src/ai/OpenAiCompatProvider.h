#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/AiMessage.h"
#include "ai/HttpClient.h"

namespace zamo {

// The assistant's chat client for any OpenAI chat-completions server (a
// local Ollama or LM Studio, or a cloud service). One request, one complete
// non-streamed reply per Complete.
class OpenAiCompatProvider : public IAiProvider {
public:
    static constexpr uint64_t MaxReplyBytes = 16u << 20;

    // The base URL is checked with ValidateBaseUrl. A non-empty key is sent
    // only over https or to a loopback host: over plain http to another
    // host it would travel in the clear, so that is refused with an
    // ArgumentError.
    OpenAiCompatProvider(std::string baseUrl, std::string apiKey, std::string model,
                         std::shared_ptr<const HttpClient> http);

    const std::string& BaseUrl() const { return baseUrl_; }
    const std::string& Model() const { return model_; }

    AiResponse Complete(const std::vector<AiMessage>& messages, const std::vector<JsonDocument>& tools,
                        std::stop_token cancel) override;

    // An absolute http or https URL, returned with every trailing "/" gone;
    // otherwise ArgumentError "Invalid AI base URL: " + the text.
    static std::string ValidateBaseUrl(std::optional<std::string_view> baseUrl);
    static std::string BuildRequestBody(std::string_view model, const std::vector<AiMessage>& messages,
                                        const std::vector<JsonDocument>& tools, bool stream);
    static AiResponse ParseOpenAiResponse(const JsonDocument& reply);

    // Model names of an Ollama server ("/api/tags") and ids of an
    // OpenAI-compatible one ("/v1/models"); a null client uses a default one.
    static std::vector<std::string> FetchOllamaModels(std::string_view baseUrl, const HttpClient* http,
                                                      std::stop_token cancel);
    static std::vector<std::string> FetchOpenAiModels(std::string_view baseUrl, std::string_view apiKey,
                                                      const HttpClient* http, std::stop_token cancel);

private:
    std::string baseUrl_;
    std::string apiKey_;
    std::string model_;
    std::shared_ptr<const HttpClient> http_;
};

// Refuses a key bound for another host over plain http (ArgumentError
// naming "apiKey").
void RequireSafeKeyTransport(std::string_view url, std::string_view apiKey);

}  // namespace zamo
