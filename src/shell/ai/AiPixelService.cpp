/*
 * Fills a marked region of the active raster layer with a local algorithm or an AI service, and
 * asks a vision model to describe a selected object and its surroundings. A fill copies the layer,
 * its pixels and two masks on the calling thread, works on those copies in a background worker,
 * then hands the result back to the engine with the original pixels for comparison. Methods that
 * have an error prefix go through RunRemote, which turns exceptions into an Outcome to be worded
 * after the worker ends; the others call the inpaint operations directly. Cancellation travels as
 * OperationCanceledError and is checked again before anything is applied. The workers borrow raw
 * pointers into the coroutine frame and into the service's clients, so the service must outlive a
 * running call.
 */
#include "shell/ai/AiPixelService.h"

#include <algorithm>
#include <string_view>

#include <chrono>
#include <cmath>
#include <exception>

#include "ai/AiErrors.h"
#include "ai/ComfyManager.h"
#include "ai/VisionServices.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "io/ImageCodecs.h"
#include "io/inspection/ImageContainer.h"
#include "shell/ai/AiFailureText.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/UiAwait.h"
#include "vision/LamaInpaintOps.h"

namespace zamo {

namespace {

using PixelPoint = AiPixelService::PixelPoint;

// The canvas points on the layer, in its pixels; points beside the layer are
// dropped rather than pulled onto its edge, so no pixel the brush did not
// cover is filled.
std::vector<PixelPoint> LayerPoints(const Layer& layer, const std::vector<PixelPoint>& points) {
    // Signed 64-bit values let a point left of or above the layer become negative instead of
    // wrapping. With an offset of 100, canvas x 90 becomes -10 and is dropped, while 130 becomes
    // 30.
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

// A missing list and an empty one count the same, so an empty stroke falls back to the selection.
bool HasPoints(const std::optional<std::vector<PixelPoint>>& points) { return points && !points->empty(); }

// The key of each local method's description, for its success text.
std::string_view DescriptionKey(InpaintMethod method) {
    // The default serves PatchMatch, since RunInpaintAsync asks for a description only for Telea,
    // PatchMatch and Criminisi.
    switch (method) {
        case InpaintMethod::Telea: return "Code.Status.InpaintTeleaFastMarching";
        case InpaintMethod::Criminisi: return "Code.Status.InpaintCriminisi2004";
        default: return "Code.Status.InpaintPatchMatchContentAware";
    }
}

// A failure worded by a key of the locale tables, raised on a worker.
struct KeyedFailure {
    // The type does not derive from std::exception, so RunRemote needs a handler of its own for
    // it. The key is looked up after the worker has ended, which keeps the locale tables off the
    // worker.
    std::string Key;
    std::vector<std::string> Arguments;
};

// What a worker's fill came to: the layer image to apply, or why not.
struct Outcome {
    // RGBA bytes for the whole layer, even when a method sent just a crop to its server. Stays
    // empty when the step failed.
    std::vector<uint8_t> Result;
    std::string Error;  // a client's own text
    std::optional<KeyedFailure> Keyed;
    // A server not running, or gone midway, and the address asked: worded
    // on the user-interface thread, as the assistant words it.
    std::exception_ptr Unreached;
    // Set together with Unreached, because the stored exception alone may not say which server was
    // asked.
    std::string Endpoint;
    bool Failed() const { return !Error.empty() || Keyed.has_value() || Unreached; }
};

// These words go untranslated into the message as its argument; any status not listed reads
// "Unknown".
std::string StatusName(ComfyConnectionStatus status) {
    switch (status) {
        case ComfyConnectionStatus::Ready: return "Ready";
        case ComfyConnectionStatus::Processing: return "Processing";
        case ComfyConnectionStatus::Starting: return "Starting";
        case ComfyConnectionStatus::Disconnected: return "Disconnected";
        default: return "Unknown";
    }
}

// "durv_in_" or "durv_mask_", the UTC time in 100-nanosecond ticks since
// the year 1 in hexadecimal, ".png".
std::string UploadName(std::string_view prefix) {
    // The tick count of 1 January 1970, added to the system clock's time since then to move its
    // start to the year 1.
    constexpr uint64_t unixEpochTicks = 621355968000000000ULL;
    // Nanoseconds divided by 100 give the 100-nanosecond ticks, whatever the clock's own
    // resolution.
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    // Sixteen hexadecimal digits hold any 64-bit value, and one more place is for the terminator.
    char hex[17];
    const int n = std::snprintf(hex, sizeof hex, "%llx",
                                static_cast<unsigned long long>(unixEpochTicks + uint64_t(since.count()) / 100));
    return std::string(prefix) + std::string(hex, size_t(n)) + ".png";
}

// A server's image, decoded after its header was checked: it must be an
// image the decoders know, and no larger than four times the layer (at least
// 4096 x 4096), so a small reply cannot declare a huge picture.
std::vector<uint8_t> DecodeReply(std::span<const uint8_t> bytes, uint32_t w, uint32_t h, uint32_t dstW, uint32_t dstH) {
    // Reads the format and declared size before any pixel is decoded; an unknown format or a zero
    // side ends here.
    const auto container = ImageContainer::Recognise(bytes);
    if (!container || container->Width == 0 || container->Height == 0)
        throw KeyedFailure{"Code.Status.TheServerSReplyIsNotAnImage", {}};
    // Widened to 64 bits first, as two 32-bit sides could overflow. For a 1000 x 1000 layer four
    // times the area is 4,000,000, so the floor of 16,777,216 pixels applies; for 3000 x 2000 the
    // limit is 24,000,000.
    const uint64_t pixels = uint64_t{container->Width} * container->Height;
    if (pixels > std::max<uint64_t>(uint64_t{4} * w * h, uint64_t{4096} * 4096))
        throw KeyedFailure{"Code.Status.TheServerSImageIsTooLarge01",
                           {std::to_string(container->Width), std::to_string(container->Height)}};
    RgbaImage image = ImageCodecs::LoadRgba(bytes, ImageContainer::CodecExtension(container->Format));
    // The reply may come in another size than was asked for, so it is brought to the target size,
    // which is the layer for ComfyUI and Gemini and the crop for OpenAI.
    return AiPixelService::ResampleRgba(std::move(image.Rgba), uint32_t(image.Width), uint32_t(image.Height), dstW,
                                        dstH);
}

// What a remote fill works from, borrowed from the waiting call's frame.
struct RemoteJob {
    // The pointers stay valid because RunInpaintAsync keeps the targets in its coroutine frame
    // while it awaits the worker. Working is not const, as RunOllama paints into it; the other
    // steps just read it.
    const AiPixelRequest* Request;
    Layer* Working;
    const AiPixelService::HoleMasks* Masks;
    const std::vector<uint8_t>* Before;
    const AiPixelClients* Clients;
    const std::stop_token* Token;
};

// Expects tightly packed RGBA, four bytes per pixel and no row padding, which is how the masks and
// crops here are laid out.
std::vector<uint8_t> Png(std::span<const uint8_t> rgba, uint32_t w, uint32_t h) {
    return ImageCodecs::EncodePng(rgba, int32_t(w), int32_t(h));
}

// Checks the server and the model before encoding anything, so a fill that cannot run costs no PNG
// work or upload. The whole layer is sent and the reply is scaled back to the layer's size.
std::vector<uint8_t> RunComfy(const RemoteJob& job) {
    const AiPixelRequest& request = *job.Request;
    const uint32_t w = job.Working->Width, h = job.Working->Height;
    const ComfyConnectionStatus status = job.Clients->Comfy->CheckStatus(request.ComfyUrl, *job.Token);
    if (status != ComfyConnectionStatus::Ready)
        throw KeyedFailure{"Code.Status.ComfyUIServerIsNotReady0", {StatusName(status)}};
    if (request.Model.empty()) throw KeyedFailure{"Code.Status.PleaseChooseAComfyUIModel", {}};
    // Starts all white and opaque, then blackens the colour channels outside the hole. Alpha stays
    // 255, so the region is told by colour here, unlike the OpenAI mask.
    std::vector<uint8_t> mask(size_t{w} * h * 4, 255);
    for (size_t i = 0; i < job.Masks->Hole.size(); ++i)
        if (!job.Masks->Hole[i]) mask[4 * i] = mask[4 * i + 1] = mask[4 * i + 2] = 0;
    const std::vector<uint8_t> input = Png(std::as_const(job.Working->Pixels), w, h);
    const std::vector<uint8_t> maskPng = Png(mask, w, h);
    // The prefixes keep the two names apart even when both calls fall in the same clock tick.
    const std::string inputName = UploadName("durv_in_");
    const std::string maskName = UploadName("durv_mask_");
    // Both uploads must come before ExecuteInpaint, which refers to the images by these names
    // alone.
    job.Clients->Comfy->UploadImage(request.ComfyUrl, inputName, input, *job.Token);
    job.Clients->Comfy->UploadImage(request.ComfyUrl, maskName, maskPng, *job.Token);
    // Clip and VAE names that were not chosen are passed as empty strings.
    const FluxConfig flux{request.FluxClip1.value_or(""), request.FluxClip2.value_or(""), request.FluxVae.value_or("")};
    const std::vector<uint8_t> bytes = job.Clients->Comfy->ExecuteInpaint(
        request.ComfyUrl, request.Prompt, request.NegativePrompt, inputName, maskName, request.Model, request.Denoise,
        flux, request.HasInpaintNodes, request.Seed, *job.Token);
    return DecodeReply(bytes, w, h, w, h);
}

// Sends a crop around the hole rather than the whole layer, then pastes the reply into a copy of
// the original pixels. The image and the mask are cut with the same region so that they stay
// aligned.
std::vector<uint8_t> RunOpenAi(const RemoteJob& job) {
    const AiPixelRequest& request = *job.Request;
    if (IsNullOrWhiteSpace(request.OpenAiApiKey)) throw KeyedFailure{"Code.Status.TheOpenAIAPIKeyIsEmpty", {}};
    const uint32_t w = job.Working->Width, h = job.Working->Height;
    // Transparent where the server is to paint.
    std::vector<uint8_t> mask(size_t{w} * h * 4, 255);
    // Clears all four channels of each hole pixel; the rest stays opaque white.
    for (size_t i = 0; i < job.Masks->Hole.size(); ++i)
        if (job.Masks->Hole[i]) std::fill_n(mask.begin() + int64_t(4 * i), 4, 0);
    const AiPixelService::Roi roi = AiPixelService::ComputeHoleRoi(job.Masks->Hole, w, h);
    const std::vector<uint8_t> image =
        Png(AiPixelService::CropRgba(std::as_const(job.Working->Pixels), w, h, roi), roi.W, roi.H);
    const std::vector<uint8_t> maskPng = Png(AiPixelService::CropRgba(mask, w, h, roi), roi.W, roi.H);
    // The size asked for follows the crop's shape and seldom equals it, so DecodeReply scales the
    // answer to exactly roi.W x roi.H. The row copy below relies on that.
    const std::vector<uint8_t> bytes =
        job.Clients->OpenAi->EditImage(request.OpenAiBaseUrl, request.OpenAiApiKey, image, maskPng, request.Prompt,
                                       request.OpenAiModel, AiPixelService::PickOpenAiSize(roi.W, roi.H), *job.Token);
    const std::vector<uint8_t> block = DecodeReply(bytes, w, h, roi.W, roi.H);
    // Everything outside the crop keeps its original bytes. Inside it the whole block is replaced
    // here, and the coverage mask given to the engine later says which pixels the fill is meant
    // for.
    std::vector<uint8_t> result = *job.Before;
    for (uint32_t row = 0; row < roi.H; ++row)
        std::copy_n(block.begin() + int64_t(size_t{row} * roi.W * 4), size_t{roi.W} * 4,
                    result.begin() + int64_t((size_t{roi.Y + row} * w + roi.X) * 4));
    return result;
}

// Sends the full layer and a grey mask, and scales the reply back to the layer's size.
std::vector<uint8_t> RunGemini(const RemoteJob& job) {
    const AiPixelRequest& request = *job.Request;
    if (IsNullOrWhiteSpace(request.GeminiApiKey)) throw KeyedFailure{"Code.Status.TheGeminiAPIKeyIsEmpty", {}};
    const uint32_t w = job.Working->Width, h = job.Working->Height;
    std::vector<uint8_t> mask(size_t{w} * h * 4, 255);
    // Uses the coverage rather than the yes-or-no hole, so a half-selected pixel of 128 appears as
    // mid grey instead of white.
    for (size_t i = 0; i < job.Masks->Coverage.size(); ++i)
        mask[4 * i] = mask[4 * i + 1] = mask[4 * i + 2] = job.Masks->Coverage[i];
    const std::vector<uint8_t> image = Png(std::as_const(job.Working->Pixels), w, h);
    const std::optional<std::vector<uint8_t>> bytes = job.Clients->Gemini->GenerateVisionEdit(
        request.GeminiApiKey, image, Png(mask, w, h), request.Prompt, request.GeminiModel, *job.Token);
    // No value and an empty buffer are both treated as a reply without an image, with the model
    // named in the message, instead of reaching the decoder.
    if (!bytes || bytes->empty())
        throw KeyedFailure{"Code.Status.The0ModelReturnedNoImagePixelsNoteForImageGenera", {request.GeminiModel}};
    return DecodeReply(*bytes, w, h, w, h);
}

// The network only fills; a vision model's description of the scene has no
// use in it, so the layer is not sent to the Ollama server at all.
std::vector<uint8_t> RunOllama(const RemoteJob& job) {
    // TryInpaint fills the working copy in place, and its bytes are then returned like a server's
    // image, so this method shares the path of the remote ones.
    if (!LamaInpaintOps::TryInpaint(*job.Working, job.Masks->Hole))
        throw KeyedFailure{"Code.Status.TheLocalLaMaModelCouldNotBeApplied", {}};
    return std::as_const(job.Working->Pixels).Bytes();
}

// The address a remote method's requests go to.
std::string EndpointOf(InpaintMethod method, const RemoteJob& job) {
    switch (method) {
        case InpaintMethod::AiComfy: return job.Request->ComfyUrl;
        case InpaintMethod::AiOpenAi: return job.Request->OpenAiBaseUrl;
        case InpaintMethod::AiGemini: return job.Clients->Gemini->ApiRoot();
        default: return job.Request->OllamaUrl;
    }
}

// Runs one remote method's step; cancellation goes through, every other
// failure becomes the outcome's error.
Outcome RunRemote(InpaintMethod method, const RemoteJob& job) {
    // On return either Result holds the image or one of Keyed, Unreached and Error is set; the
    // caller tests them in that order.
    Outcome outcome;
    try {
        switch (method) {
            case InpaintMethod::AiComfy: outcome.Result = RunComfy(job); break;
            case InpaintMethod::AiOpenAi: outcome.Result = RunOpenAi(job); break;
            case InpaintMethod::AiGemini: outcome.Result = RunGemini(job); break;
            default: outcome.Result = RunOllama(job); break;
        }
    } catch (const OperationCanceledError&) {
        // Stands ahead of the general handlers so that a cancellation is not turned into an error
        // text.
        throw;
    } catch (const KeyedFailure& failure) {
        outcome.Keyed = failure;
    } catch (const HttpTimeoutError& timeout) {
        outcome.Keyed = KeyedFailure{"Code.Ai.ServiceDidNotAnswerInTime", {timeout.Address()}};
    } catch (const HttpRequestError&) {
        // Keeps the exception alive past this handler, so the caller can word it once the worker
        // has ended.
        outcome.Unreached = std::current_exception();
        outcome.Endpoint = EndpointOf(method, job);
    } catch (const std::exception& e) {
        outcome.Error = e.what();
        if (outcome.Error.empty()) outcome.Error = "?";
    }
    // A stop can arrive just as the step finishes or while it fails for another reason. Either way
    // the call then counts as cancelled, not as a fill or an error.
    if (job.Token->stop_requested()) throw OperationCanceledError();
    return outcome;
}

struct MethodTexts {
    // Keys into the locale tables, viewing string literals and so valid for the whole run. An
    // empty ErrorPrefix marks a method that takes the direct path in RunInpaintAsync; Refused is
    // filled in just for those, for a layer that changed meanwhile.
    std::string_view Applied, Refused, ErrorPrefix, ErrorDefault;
};

// The default covers Telea, PatchMatch and Criminisi, which share one success text that takes the
// method's description as its argument. A new method that goes through RunRemote needs a case here
// with an ErrorPrefix, or it would be run as a local fill.
MethodTexts TextsOf(InpaintMethod method) {
    switch (method) {
        case InpaintMethod::Annular:
            return {"Code.Status.SpotRemovalAnnularHealingAppliedSuccessfully",
                    "Code.Status.SpotRemovalCancelledTheTargetLayerChangedDuringT",
                    {},
                    {}};
        case InpaintMethod::AiLaMa:
            return {"Code.Status.InpaintAppliedWithTheLocalLaMaModel",
                    "Code.Status.AIInpaintCancelledTheTargetLayerChangedDuringThe",
                    {},
                    {}};
        case InpaintMethod::AiComfy:
            return {"Code.Status.AIInpaintAppliedSuccessfullyWithComfyUI",
                    {},
                    "Code.Status.ComfyUIError0",
                    "Code.Status.ServerUnreachable"};
        case InpaintMethod::AiOpenAi:
            return {"Code.Status.AIInpaintAppliedSuccessfullyWithOpenAICloud",
                    {},
                    "Code.Status.OpenAIError0",
                    "Code.Status.AnErrorOccurred"};
        case InpaintMethod::AiGemini:
            return {"Code.Status.AIInpaintAppliedSuccessfullyWithGoogleGemini",
                    {},
                    "Code.Status.GeminiError0",
                    "Code.Status.AnErrorOccurred"};
        case InpaintMethod::AiOllama:
            return {"Code.Status.InpaintAppliedWithTheLocalLaMaModel",
                    {},
                    "Code.Status.OllamaError0",
                    "Code.Status.CouldNotConnectToTheLocalModel"};
        default:
            return {"Code.Status.0AppliedSuccessfully",
                    "Code.Status.InpaintCancelledTheTargetLayerChangedDuringTheOp",
                    {},
                    {}};
    }
}

}  // namespace

// Any client the caller leaves out is created here, so the rest of the class can use all four
// without testing for null. Passing clients in lets the caller replace the network side.
AiPixelService::AiPixelService(IUiDispatcher& ui, I18nService& i18n, AiPixelClients clients)
    : ui_(ui), i18n_(i18n), clients_(std::move(clients)) {
    if (!clients_.Comfy) clients_.Comfy = std::make_shared<ComfyManager>();
    if (!clients_.OpenAi) clients_.OpenAi = std::make_shared<OpenAiVisionService>(std::make_shared<HttpClient>());
    if (!clients_.Gemini) clients_.Gemini = std::make_shared<GeminiVisionService>(std::make_shared<HttpClient>());
    if (!clients_.Ollama) clients_.Ollama = std::make_shared<OllamaVisionService>(std::make_shared<HttpClient>());
}

AiPixelService::~AiPixelService() = default;

// Builds two layer-sized masks: Hole says whether a pixel is to be filled, Coverage how strongly
// the result counts there. Brush points win over the selection. If all of them lie beside the
// layer, the selection is not tried and the hole should come out empty, which the caller refuses.
AiPixelService::HoleMasks AiPixelService::BuildHoleMask(const EngineService& engine, const Layer& layer,
                                                        const std::optional<std::vector<PixelPoint>>& strokePoints,
                                                        float strokeRadius) {
    const uint32_t w = layer.Width, h = layer.Height;
    HoleMasks masks;
    if (HasPoints(strokePoints)) {
        // The radius is raised to at least 1, so a zero or tiny brush still has some extent.
        masks.Hole =
            InpaintOps::BuildBrushedMask(LayerPoints(layer, *strokePoints), w, h, std::max(1.0f, strokeRadius));
        masks.Coverage.resize(masks.Hole.size());
        // A brush has no soft edge in the coverage: a pixel is either fully covered or not at all.
        for (size_t i = 0; i < masks.Hole.size(); ++i) masks.Coverage[i] = masks.Hole[i] ? 255 : 0;
        return masks;
    }
    masks.Hole.assign(size_t{w} * h, 0);
    masks.Coverage.assign(size_t{w} * h, 0);
    // Without a selection, with one that does not match the canvas size, or with one that is all
    // zero, both masks stay zero. The size test also keeps the lookups below inside the buffer.
    const std::vector<uint8_t>* selection = engine.GetSelectionMask();
    const int64_t cw = engine.CanvasWidth(), ch = engine.CanvasHeight();
    if (!selection || selection->size() != static_cast<size_t>(cw * ch) ||
        std::none_of(selection->begin(), selection->end(), [](uint8_t v) { return v != 0; }))
        return masks;
    const int64_t ox = Layer::WholePixels(layer.OffsetX), oy = Layer::WholePixels(layer.OffsetY);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            // The selection is in canvas pixels and the masks are in layer pixels. With a layer
            // offset of (10, -5), layer pixel (0, 5) reads canvas pixel (10, 0), and rows 0 to 4
            // lie above the canvas and stay unfilled.
            const int64_t cx = ox + x, cy = oy + y;
            if (cx < 0 || cy < 0 || cx >= cw || cy >= ch) continue;
            const uint8_t value = (*selection)[static_cast<size_t>(cy * cw + cx)];
            const auto at = static_cast<size_t>(y * w + x);
            // A selection value of 40 gives coverage 40 but a full hole, so soft edges are filled
            // completely and their strength is left to the coverage.
            masks.Coverage[at] = value;
            masks.Hole[at] = value != 0;
        }
    return masks;
}

// Validates and copies on the calling thread, awaits the worker, then applies. The parameters are
// taken by value because the coroutine frame must own them across the await. Expected problems
// come back as a Failure with a translated text; a null engine and a cancellation are thrown.
Task<AiPixelResult> AiPixelService::RunInpaintAsync(std::shared_ptr<EngineService> engine, AiPixelRequest request,
                                                    std::optional<std::vector<PixelPoint>> strokePoints,
                                                    float strokeRadius, std::stop_token token) {
    if (!engine) throw ArgumentNullError("engine");
    const auto text = [this](std::string_view key, std::vector<std::string> arguments = {}) {
        return i18n_.GetString(key, arguments);
    };
    // This pointer is for use before the await. The user may delete or replace the layer while the
    // worker runs, so later steps go by its id and the copies.
    const Layer* layer = engine->Document().ActiveLayerRef();
    if (!layer || layer->Type != LayerType::Raster)
        co_return AiPixelResult::Failure(text("Code.Status.AIInpaintActiveLayerIsNotARasterLayer"));
    if (layer->Width == 0 || layer->Height == 0 || layer->Pixels.empty())
        co_return AiPixelResult::Failure(text("Code.Status.AIInpaintActiveLayerIsEmpty"));
    HoleMasks masks = BuildHoleMask(*engine, *layer, strokePoints, strokeRadius);
    if (std::none_of(masks.Hole.begin(), masks.Hole.end(), [](uint8_t v) { return v != 0; }))
        co_return AiPixelResult::Failure(text("Code.Status.AIInpaintNoMaskedRegionMakeASelectionFirst"));
    const InpaintMethod method = request.Method;
    // The unsigned cast turns negative values into large ones, so one comparison rejects both
    // ends. It relies on AiOllama being the last enumerator.
    if (static_cast<uint32_t>(method) > static_cast<uint32_t>(InpaintMethod::AiOllama))
        co_return AiPixelResult::Failure(
            text("Code.Status.UnsupportedInpaintMethod0", {std::to_string(static_cast<int32_t>(method))}));
    // Annular healing works from the brush dabs themselves, so a selection is not enough. This
    // test is also what makes dereferencing strokePoints valid further down.
    if (method == InpaintMethod::Annular && !HasPoints(strokePoints))
        co_return AiPixelResult::Failure(text("Code.Status.AnnularHealingCanOnlyBeUsedOnSpotRemovalBrushStr"));
    const uint64_t targetLayerId = layer->Id;
    // A second copy beside the working one, since a local fill overwrites the working pixels. The
    // engine compares against this one to notice edits made during the fill.
    const std::vector<uint8_t> beforePixels = layer->Pixels.Bytes();
    const std::shared_ptr<Layer> working = Layer::CloneLayer(*layer);
    const std::string label =
        IsNullOrWhiteSpace(request.HistoryDescription) ? "AI Inpaint" : request.HistoryDescription;
    const MethodTexts texts = TextsOf(method);
    // Captures by reference, which holds because it is called within this coroutine, whose frame
    // keeps the locals. Masks and label are therefore the ones fixed before the await.
    const auto apply = [&](std::span<const uint8_t> result) {
        return engine->ApplyMaskedInpaintResult(targetLayerId, result, masks.Coverage, beforePixels, &label);
    };

    if (token.stop_requested()) throw OperationCanceledError();
    // The work runs on a worker over the working copy only. Only pointers
    // are captured: GCC 12 destroys non-trivial captures of a lambda built
    // inside a co_await twice.
    if (!texts.ErrorPrefix.empty()) {
        // Lives in the coroutine frame until the await is over, so the worker can follow its
        // pointers.
        const RemoteJob job{&request, working.get(), &masks, &beforePixels, &clients_, &token};
        const RemoteJob* const borrowed = &job;
        Outcome outcome = co_await RunInBackground(ui_, [borrowed, method] { return RunRemote(method, *borrowed); });
        // A stop may come after the worker's last check and before this code resumes. Testing
        // again ahead of apply keeps the layer untouched.
        if (token.stop_requested()) throw OperationCanceledError();
        // The last branch of the chain calls apply, so the engine is asked to write just when no
        // failure was recorded. An error still empty afterwards means that the layer was updated.
        std::string error;
        if (outcome.Keyed)
            error = text(outcome.Keyed->Key, outcome.Keyed->Arguments);
        else if (outcome.Unreached)
            // The HTTP library's words are English and name no server.
            error = AiFailureText(outcome.Unreached, outcome.Endpoint);
        else if (!outcome.Error.empty())
            error = outcome.Error;
        else if (!apply(outcome.Result))
            error = text("Code.Status.TheTargetLayerChangedDuringTheOperation");
        if (error.empty()) co_return AiPixelResult::Success(text(texts.Applied));
        co_return AiPixelResult::Failure(text(texts.ErrorPrefix, {error}));
    }

    // The dabs are moved into layer pixels, as the working copy has the same offset and size as
    // the layer. Other methods get an empty list and work from the hole mask.
    const std::vector<PixelPoint> dabs =
        method == InpaintMethod::Annular ? LayerPoints(*working, *strokePoints) : std::vector<PixelPoint>{};
    Layer* const target = working.get();
    const InpaintOps::HoleMask* const hole = &masks.Hole;
    const std::vector<PixelPoint>* const points = &dabs;
    // Spot removal takes a diameter: a radius of 16 gives a size of 32.
    const float size = strokeRadius * 2;
    // Just the LaMa branch can report false; the other two return true once their call ends.
    // Annular paints from the dabs and leaves the hole mask aside, which still limits what is
    // applied through the coverage.
    const bool filled = co_await RunInBackground(ui_, [target, hole, points, method, size] {
        switch (method) {
            case InpaintMethod::Annular: InpaintOps::DrawSpotRemoval(*target, std::nullopt, *points, size); return true;
            case InpaintMethod::AiLaMa: return LamaInpaintOps::TryInpaint(*target, *hole);
            default: InpaintOps::RunInpaint(*target, *hole, method, 3); return true;
        }
    });
    if (token.stop_requested()) throw OperationCanceledError();
    if (!filled) {
        // A new install has no model file: the message names the fills that
        // work without one, so the tool is not a dead end.
        const std::optional<std::string> reason = LamaInpaintOps::LastError();
        co_return AiPixelResult::Failure(
            text("Code.Status.LaMaModelCouldNotBeApplied0", {reason ? *reason : text("Code.Status.ModelUnavailable")}) +
            " " + text("Code.Status.PatchMatchTeleaCriminisiAndAnnularHealingBrushWo"));
    }
    // Back on the user-interface thread: the engine writes only when the
    // layer still holds the pixels the fill started from.
    if (!apply(std::as_const(working->Pixels))) co_return AiPixelResult::Failure(text(texts.Refused));
    // These three share a success text with a place for the method's description; the Annular and
    // LaMa texts take no argument.
    if (method == InpaintMethod::Telea || method == InpaintMethod::PatchMatch || method == InpaintMethod::Criminisi)
        co_return AiPixelResult::Success(text(texts.Applied, {text(DescriptionKey(method))}));
    co_return AiPixelResult::Success(text(texts.Applied));
}

// Finds the hole's bounding box, pads it by a quarter of its mean side and widens it to multiples
// of 8 within the layer. For a hole from 100 to 199 on both axes of a 1000 x 1000 layer, the
// padding is raised to 32, the start 68 goes down to 64 and the end up to 232, giving a 168 x 168
// region.
AiPixelService::Roi AiPixelService::ComputeHoleRoi(std::span<const uint8_t> hole, uint32_t w, uint32_t h) {
    // The starting values lie outside the layer, so the first hole pixel replaces all four, and
    // maxX staying -1 means that there was none.
    int64_t minX = w, minY = h, maxX = -1, maxY = -1;
    for (int64_t y = 0; y < int64_t{h}; ++y)
        for (int64_t x = 0; x < int64_t{w}; ++x)
            if (hole[size_t(y * w + x)]) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // Used when the hole is empty: the whole layer, cut down to multiples of 8.
    int64_t x0 = 0, y0 = 0, x1 = w / 8 * 8, y1 = h / 8 * 8;
    if (maxX >= 0) {
        const double area = double(std::max<int64_t>(0, maxX - minX)) * double(std::max<int64_t>(0, maxY - minY));
        // The geometric mean of the sides sets the padding, kept between 32 and 512 pixels so that
        // small holes still get context and huge ones do not grow without bound.
        const auto pad = static_cast<int64_t>(std::clamp(std::sqrt(area) * 0.25, 32.0, 512.0));
        // Integer division rounds towards zero, so negative values need their own branch to round
        // down: -5 becomes -8, which the max below then lifts to 0.
        const auto floor8 = [](int64_t v) { return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8); };
        x0 = std::max<int64_t>(0, floor8(minX - pad));
        y0 = std::max<int64_t>(0, floor8(minY - pad));
        // The end is exclusive. Adding 8 is one to step past the last pixel and seven to round up,
        // so 231 becomes 239 and then 232.
        x1 = std::min<int64_t>(w, (maxX + pad + 8) / 8 * 8);
        y1 = std::min<int64_t>(h, (maxY + pad + 8) / 8 * 8);
    }
    // Each side is at least 8, then cut back to what the layer has. A layer 5 pixels wide
    // therefore gives a width of 5, and near the right or bottom edge a side need not be a
    // multiple of 8.
    int64_t rw = x1 > x0 ? std::max<int64_t>(8, x1 - x0) : 8, rh = y1 > y0 ? std::max<int64_t>(8, y1 - y0) : 8;
    rw = std::min<int64_t>(rw, w - x0);
    rh = std::min<int64_t>(rh, h - y0);
    return {uint32_t(x0), uint32_t(y0), uint32_t(rw), uint32_t(rh)};
}

// Copies the region row by row into a packed buffer. A region reaching past the source is refused
// rather than clipped, so the result has exactly the size the caller asked for.
std::vector<uint8_t> AiPixelService::CropRgba(std::span<const uint8_t> src, uint32_t srcW, uint32_t srcH,
                                              const Roi& crop) {
    // The sums are made in 64 bits, since a large start plus a width could wrap in 32 bits and
    // pass the test.
    if (uint64_t{crop.X} + crop.W > srcW || uint64_t{crop.Y} + crop.H > srcH || src.size() < size_t{srcW} * srcH * 4)
        throw ArgumentOutOfRangeError("crop");
    std::vector<uint8_t> out(size_t{crop.W} * crop.H * 4);
    for (uint32_t i = 0; i < crop.H; ++i)
        std::copy_n(src.begin() + int64_t((size_t{crop.Y + i} * srcW + crop.X) * 4), size_t{crop.W} * 4,
                    out.begin() + int64_t(size_t{i} * crop.W * 4));
    return out;
}

// Picks the nearest source pixel at or before each target position, without blending. Going from 2
// to 4 pixels reads columns 0, 0, 1, 1; going from 4 to 2 reads 0 and 2.
std::vector<uint8_t> AiPixelService::ResampleRgba(std::vector<uint8_t> src, uint32_t srcW, uint32_t srcH, uint32_t dstW,
                                                  uint32_t dstH) {
    // An equal size returns the buffer as it is, without the length check below.
    if (srcW == dstW && srcH == dstH) return src;
    if (srcW == 0 || srcH == 0 || src.size() < size_t{srcW} * srcH * 4) throw ArgumentError("src");
    std::vector<uint8_t> out(size_t{dstW} * dstH * 4);
    const float sx = float(srcW) / float(dstW), sy = float(srcH) / float(dstH);
    for (uint32_t y = 0; y < dstH; ++y) {
        // The min keeps a product that float rounding pushed up to srcH inside the image; the
        // column below is held the same way.
        const uint32_t from = std::min(srcH - 1, static_cast<uint32_t>(float(y) * sy));
        for (uint32_t x = 0; x < dstW; ++x) {
            const uint32_t col = std::min(srcW - 1, static_cast<uint32_t>(float(x) * sx));
            std::copy_n(src.begin() + int64_t((size_t{from} * srcW + col) * 4), 4,
                        out.begin() + int64_t((size_t{y} * dstW + x) * 4));
        }
    }
    return out;
}

// Chooses landscape, portrait or square by the crop's proportions: 400 x 300 is about 1.33 and
// gives landscape, 300 x 400 is 0.75 and gives portrait, and 168 x 168 gives square. A height of
// zero counts as square instead of dividing by it.
std::string AiPixelService::PickOpenAiSize(uint32_t roiW, uint32_t roiH) {
    const float ratio = roiH == 0 ? 1.0f : float(roiW) / float(roiH);
    if (ratio > 1.3f) return "1536x1024";
    if (ratio < 0.77f) return "1024x1536";
    return "1024x1024";
}

// Passes no address or model, so ConfigureOllama receives an empty value for both.
Task<std::pair<std::string, std::string>> AiPixelService::AnalyzeSelectionAsync(std::shared_ptr<EngineService> engine,
                                                                                std::stop_token token) {
    return AnalyzeSelectionAsync(std::move(engine), std::nullopt, std::nullopt, std::move(token));
}

namespace {

// The crop of the selected object and the same crop with the object painted
// out by a faintly patterned average of its surroundings, both as PNG.
struct SelectionImages {
    // Both pictures have the same size and frame, so they differ just inside the object.
    std::vector<uint8_t> Object, Holed;
};

// Takes a pixel as part of the object when its mask value is above 128. A faint selection with no
// value above that gives no crops, even though the caller found it non-empty. The mask and the
// image must both be w x h.
std::optional<SelectionImages> SelectionCrops(const std::vector<uint8_t>& mask, const std::vector<uint8_t>& image,
                                              uint32_t w, uint32_t h) {
    int64_t minX = w, minY = h, maxX = -1, maxY = -1;
    for (int64_t y = 0; y < int64_t{h}; ++y)
        for (int64_t x = 0; x < int64_t{w}; ++x)
            if (mask[size_t(y * w + x)] > 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0) return std::nullopt;
    // Leaves a margin of 16 pixels around the object, as far as the canvas allows. The end is
    // exclusive, hence 17: an object from 100 to 149 gives 84 to 166, which is 82 pixels.
    const int64_t x0 = std::max<int64_t>(0, minX - 16), y0 = std::max<int64_t>(0, minY - 16);
    const int64_t x1 = std::min<int64_t>(w, maxX + 17), y1 = std::min<int64_t>(h, maxY + 17);
    const AiPixelService::Roi crop{uint32_t(x0), uint32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0)};
    std::vector<uint8_t> object = AiPixelService::CropRgba(image, w, h, crop), holed = object;
    // Averages the colour of the crop's pixels outside the object. Alpha plays no part, so
    // transparent surroundings count with whatever colour they store.
    uint64_t sum[3] = {}, count = 0;
    for (uint32_t cy = 0; cy < crop.H; ++cy)
        for (uint32_t cx = 0; cx < crop.W; ++cx)
            if (mask[size_t{crop.Y + cy} * w + crop.X + cx] <= 128) {
                for (int c = 0; c < 3; ++c) sum[c] += object[(size_t{cy} * crop.W + cx) * 4 + size_t(c)];
                ++count;
            }
    // When the object fills the whole crop there is nothing to average, and middle grey stands in,
    // which also avoids dividing by zero.
    const int64_t mean[3] = {count ? int64_t(sum[0] / count) : 128, count ? int64_t(sum[1] / count) : 128,
                             count ? int64_t(sum[2] / count) : 128};
    for (uint32_t cy = 0; cy < crop.H; ++cy)
        for (uint32_t cx = 0; cx < crop.W; ++cx)
            if (mask[size_t{crop.Y + cy} * w + crop.X + cx] > 128) {
                // A repeating offset from -10 to 9 that depends on the position alone, so the same
                // selection gives the same picture. At (2, 0) it is 14 - 10 = 4, which turns a
                // mean of 120 into 124.
                const int64_t k = int64_t((7 * uint64_t{cx} + 13 * uint64_t{cy}) % 20) - 10;
                uint8_t* p = &holed[(size_t{cy} * crop.W + cx) * 4];
                // The offset can carry a very dark or bright mean out of the byte range, where the
                // cast would wrap it.
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp<int64_t>(mean[c] + k, 0, 255));
                // Makes the patch opaque even where the object was partly transparent.
                p[3] = 255;
            }
    return SelectionImages{Png(object, crop.W, crop.H), Png(holed, crop.W, crop.H)};
}

}  // namespace

// Answers with the surrounding material first and the subject second. Without a usable layer or
// selection both are empty and no question is sent. The image is gathered before the await, so
// later edits to the document do not reach the worker.
Task<std::pair<std::string, std::string>> AiPixelService::AnalyzeSelectionAsync(std::shared_ptr<EngineService> engine,
                                                                                std::optional<std::string> ollamaUrl,
                                                                                std::optional<std::string> ollamaModel,
                                                                                std::stop_token token) {
    if (!engine) throw ArgumentNullError("engine");
    // Must come before the worker starts, because both questions go through this client. It takes
    // effect even if the selection then turns out to be empty.
    clients_.Comfy->ConfigureOllama(ollamaUrl ? std::optional<std::string_view>(*ollamaUrl) : std::nullopt,
                                    ollamaModel ? std::optional<std::string_view>(*ollamaModel) : std::nullopt);
    using Answer = std::pair<std::string, std::string>;
    const Layer* layer = engine->Document().ActiveLayerRef();
    const std::vector<uint8_t>* selection = engine->GetSelectionMask();
    const uint32_t w = engine->CanvasWidth(), h = engine->CanvasHeight();
    // The size test on the selection guards the indexing in SelectionCrops, which assumes one byte
    // per canvas pixel.
    if (!layer || layer->Width == 0 || layer->Height == 0 || !selection || selection->size() != size_t{w} * h ||
        std::none_of(selection->begin(), selection->end(), [](uint8_t v) { return v != 0; }))
        co_return Answer{};
    // Everything is read in the canvas frame: the published composite, or
    // else the layer placed at its offset, so a layer of another size or
    // position is never read past its pixels.
    std::vector<uint8_t> image;
    if (const auto composite = engine->DocumentCompositeBytes(); composite && composite->size() == size_t{w} * h * 4) {
        image = *composite;
    } else {
        // Starts as transparent black, so canvas areas that the layer does not reach have defined
        // values.
        image.assign(size_t{w} * h * 4, 0);
        const int64_t ox = Layer::WholePixels(layer->OffsetX), oy = Layer::WholePixels(layer->OffsetY);
        const uint8_t* px = std::as_const(layer->Pixels).data();
        for (int64_t y = 0; y < int64_t{layer->Height}; ++y)
            for (int64_t x = 0; x < int64_t{layer->Width}; ++x) {
                const int64_t cx = ox + x, cy = oy + y;
                // Parts of the layer that hang over the canvas edge are skipped. For an offset of
                // -20, the first 20 columns are left out.
                if (cx < 0 || cy < 0 || cx >= int64_t{w} || cy >= int64_t{h}) continue;
                std::copy_n(px + (y * layer->Width + x) * 4, 4, image.begin() + (cy * w + cx) * 4);
            }
    }
    std::optional<SelectionImages> crops = SelectionCrops(*selection, image, w, h);
    if (!crops) co_return Answer{};
    // The crops stay in the coroutine frame during the await, so the worker can borrow them
    // instead of copying both pictures.
    const SelectionImages* const borrowed = &crops.value();
    const ComfyManager* const comfy = clients_.Comfy.get();
    const std::stop_token* const stop = &token;
    // Each question's failure, cancellation included, leaves its answer empty.
    Answer found = co_await RunInBackground(ui_, [borrowed, comfy, stop] {
        Answer answer;
        // Each question has its own try block, so a failed subject query does not cost the answer
        // about the surroundings.
        try {
            answer.second = comfy->OllamaInterrogateSubject(borrowed->Object, *stop);
        } catch (...) {}
        try {
            answer.first = comfy->OllamaInterrogate(
                borrowed->Holed,
                "Analyze the texture EXACTLY at the border of the gray hole in this image. List ONLY 3-4 keywords "
                "describing that specific material (e.g., 'grey granite', 'dry soil', 'dark stone'). Ignore the rest "
                "of the image. Output ONLY a comma-separated list. No sentences.",
                30, *stop);
        } catch (...) {}
        return answer;
    });
    // A cancelled analysis says so rather than answering two empty texts.
    if (token.stop_requested()) throw OperationCanceledError();
    co_return found;
}

}  // namespace zamo
