#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "shell/mvvm/Task.h"
#include "vision/InpaintOps.h"

namespace zamo {

class ComfyManager;
class EngineService;
class GeminiVisionService;
class OllamaVisionService;
class OpenAiVisionService;
class I18nService;
class IUiDispatcher;
class Layer;

// One fill request with the settings of every method.
struct AiPixelRequest {
    std::string ComfyUrl = "http://127.0.0.1:8188";
    std::string Prompt;
    std::string NegativePrompt;
    std::string Model;
    std::optional<std::string> FluxClip1, FluxClip2, FluxVae;
    bool HasInpaintNodes = false;
    float Denoise = 1.0f;
    uint64_t Seed = 0;
    InpaintMethod Method = InpaintMethod::PatchMatch;
    std::string GeminiApiKey;
    std::string GeminiModel = "gemini-2.0-flash";
    std::string OpenAiApiKey;
    std::string OpenAiBaseUrl = "https://api.openai.com/v1";
    std::string OpenAiModel = "dall-e-2";
    std::string OllamaUrl = "http://127.0.0.1:11434";
    std::string OllamaModel = "llava";
    // The undo label; "AI Inpaint" when blank.
    std::string HistoryDescription = "AI Inpaint";
};

// What a fill came to: the status text, and the failure when nothing was
// applied.
struct AiPixelResult {
    bool Applied = false;
    std::string Message;
    std::optional<std::string> Error;

    static AiPixelResult Success(std::string message) { return {true, std::move(message), std::nullopt}; }
    static AiPixelResult Failure(std::string message) { return {false, message, message}; }
};

// The clients of the remote fill methods; an absent one is made with its
// own HTTP client.
struct AiPixelClients {
    std::shared_ptr<ComfyManager> Comfy;
    std::shared_ptr<OpenAiVisionService> OpenAi;
    std::shared_ptr<GeminiVisionService> Gemini;
    std::shared_ptr<OllamaVisionService> Ollama;
};

// Fills a region of the active raster layer: the brushed points, or else the
// selection, become a hole mask over the layer; a working copy is filled off
// the user-interface thread (locally, or by a ComfyUI, OpenAI or Gemini
// server), and the result is written back through the engine as one undo
// step, only when the layer is still as it was.
class AiPixelService {
public:
    using PixelPoint = InpaintOps::PixelPoint;

    // A region of the layer, aligned to 8 pixels where the layer allows.
    struct Roi {
        uint32_t X = 0, Y = 0, W = 0, H = 0;
        friend bool operator==(const Roi&, const Roi&) = default;
    };

    // The hole and how much of the fill replaces each pixel (0..255), in the
    // layer's pixels.
    struct HoleMasks {
        InpaintOps::HoleMask Hole;
        std::vector<uint8_t> Coverage;
    };

    AiPixelService(IUiDispatcher& ui, I18nService& i18n, AiPixelClients clients = {});
    ~AiPixelService();

    ComfyManager& Comfy() const { return *clients_.Comfy; }
    OpenAiVisionService& OpenAi() const { return *clients_.OpenAi; }
    GeminiVisionService& Gemini() const { return *clients_.Gemini; }

    // Stroke points are canvas pixels; absent or empty ones let the selection
    // define the region. Cancellation ends the call with
    // OperationCanceledError and the layer as it was.
    Task<AiPixelResult> RunInpaintAsync(std::shared_ptr<EngineService> engine, AiPixelRequest request,
                                        std::optional<std::vector<PixelPoint>> strokePoints, float strokeRadius,
                                        std::stop_token token);

    // The brushed discs (radius max(1, strokeRadius)) united with the polygon
    // of three or more points, hard-edged; without points the selection's
    // bytes over the layer. Points that miss the layer are left out.
    static HoleMasks BuildHoleMask(const EngineService& engine, const Layer& layer,
                                   const std::optional<std::vector<PixelPoint>>& strokePoints, float strokeRadius);

    // (texture keywords, subject) an Ollama vision model gives for the
    // selected object, as prompt suggestions; empty strings where it gave
    // nothing. The first form talks to the default Ollama server and model.
    Task<std::pair<std::string, std::string>> AnalyzeSelectionAsync(std::shared_ptr<EngineService> engine,
                                                                    std::stop_token token);
    Task<std::pair<std::string, std::string>> AnalyzeSelectionAsync(std::shared_ptr<EngineService> engine,
                                                                    std::optional<std::string> ollamaUrl,
                                                                    std::optional<std::string> ollamaModel,
                                                                    std::stop_token token);

    // The hole's bounding box padded by a quarter of its geometric mean side
    // (32..512), aligned to 8 and cut to the layer.
    static Roi ComputeHoleRoi(std::span<const uint8_t> hole, uint32_t w, uint32_t h);
    static std::vector<uint8_t> CropRgba(std::span<const uint8_t> src, uint32_t srcW, uint32_t srcH, const Roi& crop);
    // Nearest neighbour; the buffer itself when the size already matches.
    static std::vector<uint8_t> ResampleRgba(std::vector<uint8_t> src, uint32_t srcW, uint32_t srcH, uint32_t dstW,
                                             uint32_t dstH);
    // "1536x1024" for wide regions, "1024x1536" for tall ones, else
    // "1024x1024".
    static std::string PickOpenAiSize(uint32_t roiW, uint32_t roiH);

private:
    IUiDispatcher& ui_;
    I18nService& i18n_;
    AiPixelClients clients_;
};

}  // namespace zamo
