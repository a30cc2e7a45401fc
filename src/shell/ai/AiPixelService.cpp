#include "shell/ai/AiPixelService.h"

#include <algorithm>
#include <string_view>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "engine/Engine.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace {

using PixelPoint = AiPixelService::PixelPoint;

// The canvas points on the layer, in its pixels; points beside the layer are
// dropped rather than pulled onto its edge, so no pixel the brush did not
// cover is filled.
std::vector<PixelPoint> LayerPoints(const Layer& layer, const std::vector<PixelPoint>& points) {
    const int64_t ox = Layer::WholePixels(layer.OffsetX), oy = Layer::WholePixels(layer.OffsetY);
    std::vector<PixelPoint> local;
    local.reserve(points.size());
    for (const auto& [x, y] : points) {
        const int64_t lx = int64_t{x} - ox, ly = int64_t{y} - oy;
        if (lx >= 0 && ly >= 0 && lx < int64_t{layer.Width} && ly < int64_t{layer.Height})
            local.emplace_back(static_cast<uint32_t>(lx), static_cast<uint32_t>(ly));
    }
    return local;
}

bool HasPoints(const std::optional<std::vector<PixelPoint>>& points) { return points && !points->empty(); }

// The key of each local method's description, for its success text.
std::string_view DescriptionKey(InpaintMethod method) {
    switch (method) {
        case InpaintMethod::Telea: return "Code.Status.InpaintTeleaFastMarching";
        case InpaintMethod::Criminisi: return "Code.Status.InpaintCriminisi2004";
        default: return "Code.Status.InpaintPatchMatchContentAware";
    }
}

}  // namespace

AiPixelService::HoleMasks AiPixelService::BuildHoleMask(const EngineService& engine, const Layer& layer,
                                                        const std::optional<std::vector<PixelPoint>>& strokePoints,
                                                        float strokeRadius) {
    const uint32_t w = layer.Width, h = layer.Height;
    HoleMasks masks;
    if (HasPoints(strokePoints)) {
        masks.Hole =
            InpaintOps::BuildBrushedMask(LayerPoints(layer, *strokePoints), w, h, std::max(1.0f, strokeRadius));
        masks.Coverage.resize(masks.Hole.size());
        for (size_t i = 0; i < masks.Hole.size(); ++i) masks.Coverage[i] = masks.Hole[i] ? 255 : 0;
        return masks;
    }
    masks.Hole.assign(size_t{w} * h, 0);
    masks.Coverage.assign(size_t{w} * h, 0);
    const std::vector<uint8_t>* selection = engine.GetSelectionMask();
    const int64_t cw = engine.CanvasWidth(), ch = engine.CanvasHeight();
    if (!selection || selection->size() != static_cast<size_t>(cw * ch) ||
        std::none_of(selection->begin(), selection->end(), [](uint8_t v) { return v != 0; }))
        return masks;
    const int64_t ox = Layer::WholePixels(layer.OffsetX), oy = Layer::WholePixels(layer.OffsetY);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const int64_t cx = ox + x, cy = oy + y;
            if (cx < 0 || cy < 0 || cx >= cw || cy >= ch) continue;
            const uint8_t value = (*selection)[static_cast<size_t>(cy * cw + cx)];
            const auto at = static_cast<size_t>(y * w + x);
            masks.Coverage[at] = value;
            masks.Hole[at] = value != 0;
        }
    return masks;
}

Task<AiPixelResult> AiPixelService::RunInpaintAsync(std::shared_ptr<EngineService> engine, AiPixelRequest request,
                                                    std::optional<std::vector<PixelPoint>> strokePoints,
                                                    float strokeRadius, std::stop_token token) {
    if (!engine) throw ArgumentNullError("engine");
    const auto text = [this](std::string_view key, std::vector<std::string> arguments = {}) {
        return i18n_.GetString(key, arguments);
    };
    const Layer* layer = engine->Engine().GetDocument().ActiveLayerRef();
    if (!layer || layer->Type != LayerType::Raster)
        co_return AiPixelResult::Failure(text("Code.Status.AIInpaintActiveLayerIsNotARasterLayer"));
    if (layer->Width == 0 || layer->Height == 0 || layer->Pixels.empty())
        co_return AiPixelResult::Failure(text("Code.Status.AIInpaintActiveLayerIsEmpty"));
    HoleMasks masks = BuildHoleMask(*engine, *layer, strokePoints, strokeRadius);
    if (std::none_of(masks.Hole.begin(), masks.Hole.end(), [](uint8_t v) { return v != 0; }))
        co_return AiPixelResult::Failure(text("Code.Status.AIInpaintNoMaskedRegionMakeASelectionFirst"));
    const uint64_t targetLayerId = layer->Id;
    const std::vector<uint8_t> beforePixels = layer->Pixels.Bytes();
    const std::shared_ptr<Layer> working = Layer::CloneLayer(*layer);
    const std::string label =
        IsNullOrWhiteSpace(request.HistoryDescription) ? "AI Inpaint" : request.HistoryDescription;

    std::string applied, refused;
    std::vector<PixelPoint> dabs;
    switch (request.Method) {
        case InpaintMethod::Telea:
        case InpaintMethod::PatchMatch:
        case InpaintMethod::Criminisi:
            applied = text("Code.Status.0AppliedSuccessfully", {text(DescriptionKey(request.Method))});
            refused = text("Code.Status.InpaintCancelledTheTargetLayerChangedDuringTheOp");
            break;
        case InpaintMethod::Annular:
            if (!HasPoints(strokePoints))
                co_return AiPixelResult::Failure(text("Code.Status.AnnularHealingCanOnlyBeUsedOnSpotRemovalBrushStr"));
            dabs = LayerPoints(*working, *strokePoints);
            applied = text("Code.Status.SpotRemovalAnnularHealingAppliedSuccessfully");
            refused = text("Code.Status.SpotRemovalCancelledTheTargetLayerChangedDuringT");
            break;
        // The network methods and the LaMa model have no client or runtime in
        // this build: each says so in its own words.
        case InpaintMethod::AiLaMa:
            co_return AiPixelResult::Failure(
                text("Code.Status.LaMaModelCouldNotBeApplied0", {text("Code.Status.ModelUnavailable")}));
        case InpaintMethod::AiComfy:
            co_return AiPixelResult::Failure(
                text("Code.Status.ComfyUIError0", {text("Code.Status.ComfyUIServerIsNotReady0", {"Disconnected"})}));
        case InpaintMethod::AiOpenAi:
            co_return AiPixelResult::Failure(
                text("Code.Status.OpenAIError0",
                     {text(IsNullOrWhiteSpace(request.OpenAiApiKey)
                               ? "Code.Status.TheOpenAIAPIKeyIsEmpty"
                               : "Code.Status.TheOpenAIImageEditClientIsNotAvailableInThisVers")}));
        case InpaintMethod::AiGemini:
            co_return AiPixelResult::Failure(
                text("Code.Status.GeminiError0",
                     {text(IsNullOrWhiteSpace(request.GeminiApiKey)
                               ? "Code.Status.TheGeminiAPIKeyIsEmpty"
                               : "Code.Status.TheGeminiImageClientIsNotAvailableInThisVersion")}));
        case InpaintMethod::AiOllama:
            co_return AiPixelResult::Failure(
                text("Code.Status.OllamaError0", {text("Code.Status.CouldNotConnectToTheLocalModel")}));
        default:
            co_return AiPixelResult::Failure(
                text("Code.Status.UnsupportedInpaintMethod0", {std::to_string(static_cast<int32_t>(request.Method))}));
    }

    if (token.stop_requested()) throw OperationCanceledError();
    // The fill runs on a worker over the working copy only. Only pointers are
    // captured: GCC 12 destroys non-trivial captures of a lambda built inside
    // a co_await twice.
    Layer* const target = working.get();
    const InpaintOps::HoleMask* const hole = &masks.Hole;
    const std::vector<PixelPoint>* const points = &dabs;
    const InpaintMethod method = request.Method;
    const float size = strokeRadius * 2;
    co_await RunInBackground(ui_, [target, hole, points, method, size] {
        if (method == InpaintMethod::Annular)
            InpaintOps::DrawSpotRemoval(*target, std::nullopt, *points, size);
        else
            InpaintOps::RunInpaint(*target, *hole, method, 3);
    });
    if (token.stop_requested()) throw OperationCanceledError();
    // Back on the user-interface thread: the engine writes only when the
    // layer still holds the pixels the fill started from.
    const std::span<const uint8_t> result = std::as_const(working->Pixels);
    if (!engine->TryApply([&](Engine& e) {
            return e.TryApplyMaskedInpaintResult(targetLayerId, result, masks.Coverage, beforePixels, &label);
        }))
        co_return AiPixelResult::Failure(refused);
    co_return AiPixelResult::Success(applied);
}

}  // namespace zamo
