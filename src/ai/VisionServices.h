#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "ai/HttpClient.h"

namespace zamo {

// The cap of image-bearing replies (edits, downloads, model lists).
inline constexpr uint64_t ProviderReplyLimit = 32u << 20;

// A server's error text: "error"."message" when the body is JSON holding
// one, else the body; quoted short.
std::string ProviderErrorText(std::string_view body);

// A masked image edit through an OpenAI-style "/images/edits" endpoint,
// and that endpoint's model list.
class OpenAiVisionService {
public:
    static constexpr std::string_view DefaultBaseUrl = "https://api.openai.com/v1";

    explicit OpenAiVisionService(std::shared_ptr<const HttpClient> http) : http_(std::move(http)) {}

    std::vector<uint8_t> EditImage(std::string_view baseUrl, std::string_view apiKey,
                                   std::span<const uint8_t> imagePngBytes, std::span<const uint8_t> maskPngBytes,
                                   std::string_view prompt, std::optional<std::string_view> model,
                                   std::string_view size, std::stop_token cancel = {}) const;
    std::vector<std::string> ListModels(std::string_view baseUrl, std::string_view apiKey,
                                        std::stop_token cancel = {}) const;

private:
    std::shared_ptr<const HttpClient> http_;
};

// A masked image edit through Gemini's generateContent, and its model
// list. The key travels in the x-goog-api-key header, never in the URL,
// so it cannot end up in access logs or in a printed address.
class GeminiVisionService {
public:
    static constexpr std::string_view DefaultApiRoot = "https://generativelanguage.googleapis.com";

    explicit GeminiVisionService(std::shared_ptr<const HttpClient> http,
                                 std::string apiRoot = std::string(DefaultApiRoot))
        : http_(std::move(http)), apiRoot_(std::move(apiRoot)) {}

    // The image bytes, or none when the reply holds no image.
    std::optional<std::vector<uint8_t>> GenerateVisionEdit(std::string_view apiKey,
                                                           std::span<const uint8_t> imagePngBytes,
                                                           std::span<const uint8_t> maskPngBytes,
                                                           std::string_view prompt, std::string_view model,
                                                           std::stop_token cancel = {}) const;
    std::vector<std::string> ListModels(std::string_view apiKey, std::stop_token cancel = {}) const;

    // The API's root address, as the requests go to it.
    const std::string& ApiRoot() const { return apiRoot_; }

private:
    std::shared_ptr<const HttpClient> http_;
    std::string apiRoot_;
};

// One question about an image to an Ollama server's "/api/generate".
class OllamaVisionService {
public:
    explicit OllamaVisionService(std::shared_ptr<const HttpClient> http) : http_(std::move(http)) {}

    std::string QueryVision(std::string_view baseUrl, std::string_view model, std::span<const uint8_t> imagePngBytes,
                            std::optional<std::string_view> prompt, std::stop_token cancel = {}) const;

private:
    std::shared_ptr<const HttpClient> http_;
};

}  // namespace zamo
