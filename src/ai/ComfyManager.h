#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/HttpClient.h"

namespace zamo {

class JsonValue;
class JsonDocument;

enum class ComfyConnectionStatus : int32_t { Unknown = 0, Ready = 1, Processing = 2, Starting = 3, Disconnected = 4 };

struct ComfyAssets {
    // Checkpoints, then "FLUX:" diffusion models, then "SAM:" models.
    std::vector<std::string> Models;
    std::vector<std::string> Clips;
    bool HasInpaintNodes = false;
    bool HasColorMatch = false;
};

// First text encoder, second text encoder, VAE file.
using FluxConfig = std::array<std::string, 3>;

// The client of a ComfyUI workflow server (probe, assets, upload, the
// inpainting run) and of Ollama image questions. Calls block; callers run
// them off the user-interface thread. Several may run at once.
class ComfyManager {
public:
    static constexpr uint64_t MaxBodyBytes = 16u << 20;
    static constexpr std::string_view DefaultOllamaUrl = "http://127.0.0.1:11434";

    struct Options {
        std::shared_ptr<const HttpClient> Http;
        // The pause before each history request.
        std::chrono::milliseconds PollDelay = std::chrono::seconds(1);
        // The Ollama server when none is configured.
        std::string LocalOllamaUrl = std::string(DefaultOllamaUrl);
    };

    ComfyManager() : ComfyManager(Options{}) {}
    explicit ComfyManager(Options options);

    // Last known server state; written by CheckStatus (the last probe to
    // finish wins).
    ComfyConnectionStatus Status() const { return status_.load(); }
    void SetStatus(ComfyConnectionStatus status) { status_.store(status); }

    static std::string ValidateBaseUrl(std::string_view url);

    ComfyConnectionStatus CheckStatus(std::string_view baseUrl, std::stop_token cancel = {});
    ComfyAssets FetchAssets(std::string_view baseUrl, std::stop_token cancel = {}) const;
    std::string UploadImage(std::string_view baseUrl, std::string_view name, std::span<const uint8_t> png,
                            std::stop_token cancel = {}) const;
    std::string SubmitPrompt(std::string_view baseUrl, std::string_view workflowJson,
                             std::stop_token cancel = {}) const;
    // (file name, subfolder) of the output node's first image.
    std::pair<std::string, std::string> PollHistory(std::string_view baseUrl, std::string_view promptId,
                                                    std::string_view outputNodeId, int32_t timeoutSeconds,
                                                    std::stop_token cancel = {}) const;
    std::vector<uint8_t> FetchView(std::string_view baseUrl, std::string_view filename, std::string_view subfolder,
                                   std::stop_token cancel = {}) const;
    std::vector<uint8_t> ExecuteInpaint(std::string_view baseUrl, std::string_view prompt,
                                        std::string_view negativePrompt, std::string_view imageName,
                                        std::string_view maskName, std::string_view model, float denoise,
                                        const FluxConfig& fluxConfig, bool hasInpaintNodes, uint64_t seed,
                                        std::stop_token cancel = {}) const;

    static std::string BuildInpaintWorkflow(std::string_view prompt, std::string_view negativePrompt,
                                            std::string_view imageName, std::string_view maskName,
                                            std::string_view model, bool hasInpaintNodes, float denoise,
                                            const FluxConfig& fluxConfig, uint64_t seed);
    static std::string ExtractErrorMessage(const JsonDocument& doc);

    // ---- Ollama ----
    void ConfigureOllama(std::optional<std::string_view> url, std::optional<std::string_view> model);
    std::string OllamaInterrogate(std::span<const uint8_t> png, std::string_view prompt, int32_t timeoutSeconds,
                                  std::stop_token cancel = {}) const;
    // One to three lower-case words.
    std::string OllamaInterrogateSubject(std::span<const uint8_t> png, std::stop_token cancel = {}) const;
    static std::string CleanOllamaResponse(std::string_view text);
    // The configured (or local) server's models; never fails.
    std::vector<std::string> OllamaListModels(std::stop_token cancel = {}) const;
    std::optional<std::string> DetectVisionModel(std::stop_token cancel = {}) const;

private:
    std::string OllamaBase() const;

    Options options_;
    std::atomic<ComfyConnectionStatus> status_{ComfyConnectionStatus::Disconnected};
    // Written by ConfigureOllama while a question may be reading them.
    mutable std::mutex ollamaMutex_;
    std::optional<std::string> ollamaUrl_;
    std::optional<std::string> ollamaModel_;
};

}  // namespace zamo
