#include "shell/engine/EngineService.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <utility>

#include "core/Errors.h"
#include "core/LargeBuffer.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "engine/Engine.h"
#include "io/DocumentMemory.h"
#include "shell/engine/NewDocumentNames.h"
#include "shell/engine/PluginEvents.h"
#include "shell/mvvm/UiInvoke.h"

namespace zamo {

namespace {

// A canvas side as the presentation counts it; the document never holds a
// negative one.
uint32_t Side(int32_t v) { return v > 0 ? static_cast<uint32_t>(v) : 0u; }

std::optional<DirtyBounds> ToBounds(const std::optional<PixelRect>& rect) {
    if (!rect) return std::nullopt;
    return DirtyBounds{Side(rect->X0), Side(rect->Y0), Side(rect->X1), Side(rect->Y1)};
}

LayerIdSetPtr EmptyIds() { return std::make_shared<const std::unordered_set<uint64_t>>(); }

LayerIdSetPtr Shared(Engine::LayerIdSet ids) {
    return std::make_shared<const std::unordered_set<uint64_t>>(std::move(ids));
}

bool SameIds(const LayerIdSetPtr& a, const LayerIdSetPtr& b) {
    if (a == b) return true;
    const bool aEmpty = !a || a->empty();
    const bool bEmpty = !b || b->empty();
    if (aEmpty || bEmpty) return aEmpty == bEmpty;
    return *a == *b;
}

std::atomic<uint64_t> nextBitmapId{1};

// The bitmap's pixels as the composite's bytes, kept alive by the bitmap.
std::shared_ptr<const std::vector<uint8_t>> BytesOf(const std::shared_ptr<PresentationBitmap>& bitmap) {
    const std::vector<uint8_t>* bytes = bitmap ? bitmap->Pixels.HeldVector() : nullptr;
    if (!bytes) return nullptr;
    return {bitmap, bytes};
}

// A layer's pixels as bytes that keep the layer's storage alive, without a copy.
std::shared_ptr<const std::vector<uint8_t>> BytesOf(PixelBuffer pixels) {
    auto held = std::make_shared<const PixelBuffer>(std::move(pixels));
    const std::vector<uint8_t>* bytes = held->HeldVector();
    if (!bytes) return nullptr;
    return {held, bytes};
}

// The rows of a canvas-sized image `width` wide outside `region` (above,
// below and on either side of it), from `from` into `to`.
void CopyAround(std::span<const uint8_t> from, uint8_t* to, uint32_t width, PreviewDirtyRegion region) {
    const size_t stride = static_cast<size_t>(width) * 4;
    const auto height = static_cast<int64_t>(from.size() / stride);
    const size_t left = static_cast<size_t>(region.X0) * 4, right = static_cast<size_t>(region.X1) * 4;
    ParallelFor(
        0, height,
        [&](int64_t first, int64_t last) {
            for (int64_t y = first; y < last; ++y) {
                const size_t offset = static_cast<size_t>(y) * stride;
                if (y < region.Y0 || y >= region.Y1) {
                    std::memcpy(to + offset, from.data() + offset, stride);
                } else {
                    std::memcpy(to + offset, from.data() + offset, left);
                    std::memcpy(to + offset + right, from.data() + offset + right, stride - right);
                }
            }
        },
        std::max<int64_t>(1, (int64_t{1} << 20) / static_cast<int64_t>(stride)));
}

}  // namespace

bool operator==(const PublishedPresentationState& a, const PublishedPresentationState& b) {
    return a.Bitmap == b.Bitmap && a.Composite == b.Composite && a.TransparentPixelCount == b.TransparentPixelCount &&
           a.Width == b.Width && a.Height == b.Height && a.DocumentRevision == b.DocumentRevision &&
           a.PresentationGeneration == b.PresentationGeneration &&
           SameIds(a.DisplayTextLayerIds, b.DisplayTextLayerIds) &&
           SameIds(a.DisplayVectorLayerIds, b.DisplayVectorLayerIds);
}

bool operator==(const PreparedPresentation& a, const PreparedPresentation& b) {
    return a.Generation == b.Generation && a.DocumentRevision == b.DocumentRevision && a.Width == b.Width &&
           a.Height == b.Height && a.Pixels == b.Pixels && a.TransparentPixelCount == b.TransparentPixelCount &&
           SameIds(a.DisplayTextLayerIds, b.DisplayTextLayerIds) &&
           SameIds(a.DisplayVectorLayerIds, b.DisplayVectorLayerIds);
}

// ---- Construction ----

EngineService::EngineService(IUiDispatcher& ui, uint32_t width, uint32_t height, bool transparent) : ui_(ui) {
    if (width > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) throw ArgumentOutOfRangeError("width");
    if (height > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) throw ArgumentOutOfRangeError("height");
    engine_ = std::make_unique<zamo::Engine>(NewDocumentNames::Untitled(), static_cast<int32_t>(width),
                                             static_cast<int32_t>(height), transparent);
    // The first layer is named in the user's language too.
    zamo::Document& document = engine_->MutableDocument();
    if (!document.Layers.empty()) document.Layers.front()->Name = NewDocumentNames::Background();
    Construct();
}

EngineService::EngineService(IUiDispatcher& ui, std::unique_ptr<zamo::Engine> engine)
    : ui_(ui), engine_(std::move(engine)) {
    if (!engine_) throw ArgumentNullError("engine");
    Construct();
}

EngineService::~EngineService() = default;

std::shared_ptr<EngineService> EngineService::Duplicate() {
    return std::make_shared<EngineService>(ui_, engine_->DuplicateDocument());
}

void EngineService::Construct() {
    // Plugins hear of every document's edits.
    engine_->SetPluginEvents(PluginEvents::Bus());
    Changed.Subscribe([this] { ++changeCount_; });
    displayTextLayerIds_ = EmptyIds();
    displayVectorLayerIds_ = EmptyIds();
    excludedLayerIds_ = EmptyIds();
    previewHost_ = std::make_unique<PreviewRendererHost>(nullptr, PreviewBackendMode::Cpu);
}

const zamo::Document& EngineService::Document() const { return engine_->GetDocument(); }
const zamo::CompositeServices& EngineService::CompositeServices() const {
    return engine_->Rendering().GetCompositeServices();
}

uint32_t EngineService::CanvasWidth() const { return Side(engine_->GetDocument().Width); }
uint32_t EngineService::CanvasHeight() const { return Side(engine_->GetDocument().Height); }

// ---- Reading the presentation ----

std::shared_ptr<const PublishedPresentationState> EngineService::PublishedPresentation() const {
    return publishedPresentation_.load();
}

PresentationBitmapPtr EngineService::Bitmap() const {
    auto state = publishedPresentation_.load();
    if (state && state->Bitmap) return state->Bitmap;
    return bitmap_;
}

std::shared_ptr<const std::vector<uint8_t>> EngineService::CompositeBytes() const {
    auto state = publishedPresentation_.load();
    if (state && state->Composite) return state->Composite;
    // The service's composite always equals its bitmap's pixels once a
    // frame was uploaded, so the bitmap's buffer is what a reader gets.
    if (!Composite().empty()) return BytesOf(bitmap_);
    return nullptr;
}

std::shared_ptr<const std::vector<uint8_t>> EngineService::DocumentCompositeBytes() const {
    const std::shared_ptr<const PublishedPresentationState> state = publishedPresentation_.load();
    if (!state || !state->Composite) return CompositeBytes();
    const zamo::Document& document = engine_->GetDocument();
    // An edit the next frame has not drawn yet makes both the published
    // frame and a composite made for it stale.
    const bool current = !document.Dirty && state->DocumentRevision == document.ChangeCounter;
    const bool leftOut = (state->DisplayTextLayerIds && !state->DisplayTextLayerIds->empty()) ||
                         (state->DisplayVectorLayerIds && !state->DisplayVectorLayerIds->empty());
    if (current && !leftOut) return state->Composite;
    if (current && documentComposite_.State == state && documentComposite_.Revision == document.ChangeCounter &&
        documentComposite_.Pixels)
        return documentComposite_.Pixels;
    const uint32_t w = Side(document.Width);
    const uint32_t h = Side(document.Height);
    size_t bytes = 0;
    if (w == 0 || h == 0 || !CheckedRgbaSize(w, h, std::numeric_limits<size_t>::max(), bytes)) return nullptr;
    const int64_t generation = current ? state->PresentationGeneration : -1;
    // Only the publishes since the last full composite changed it: where they
    // changed the presentation is recomposited over it (in place when no
    // reader holds it any more, into a copy otherwise). The composite is made
    // whole when that is not known (the publishes since have rolled out of
    // the log, or one of them redrew everything).
    std::optional<PreviewDirtyRegion> changed;
    if (current && documentComposite_.Pixels && documentComposite_.Pixels->size() == bytes &&
        documentComposite_.Generation >= 0)
        changed = PresentationChanges.Since(documentComposite_.Generation);
    if (changed && !(changed->X0 == 0 && changed->Y0 == 0 && changed->X1 >= w && changed->Y1 >= h)) {
        std::shared_ptr<std::vector<uint8_t>> pixels =
            documentComposite_.Pixels.use_count() == 1
                ? std::const_pointer_cast<std::vector<uint8_t>>(std::move(documentComposite_.Pixels))
                : std::make_shared<std::vector<uint8_t>>(*documentComposite_.Pixels);
        const PreviewDirtyRegion r{std::min(changed->X0, w), std::min(changed->Y0, h), std::min(changed->X1, w),
                                   std::min(changed->Y1, h)};
        if (r.X0 < r.X1 && r.Y0 < r.Y1)
            engine_->Rendering().CompositeRegionInto(*pixels, static_cast<int32_t>(r.X0), static_cast<int32_t>(r.Y0),
                                                     static_cast<int32_t>(r.X1), static_cast<int32_t>(r.Y1));
        documentComposite_ = {state, document.ChangeCounter, generation, std::move(pixels)};
        return documentComposite_.Pixels;
    }
    auto pixels = std::make_shared<std::vector<uint8_t>>(bytes);
    engine_->Rendering().CompositeInto(*pixels, 0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h));
    documentComposite_ = {state, document.ChangeCounter, generation, std::move(pixels)};
    return documentComposite_.Pixels;
}

bool EngineService::HasTransparency() const {
    auto state = publishedPresentation_.load();
    return state ? state->HasTransparency() : hasTransparency_;
}

std::vector<uint8_t> EngineService::CompositePixels() { return engine_->Rendering().GetCompositePixels(); }

void EngineService::CompositeRegionInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    engine_->Rendering().CompositeRegionInto(output, x0, y0, x1, y1);
}

std::optional<Rgba> EngineService::PickCompositePixel(float x, float y, int32_t sampleSize) const {
    const uint32_t w = CanvasWidth();
    const uint32_t h = CanvasHeight();
    // Negative and NaN coordinates count as the first row or column, like
    // every point the canvas hands over.
    const uint32_t px = SaturatingCast<uint32_t>(x);
    const uint32_t py = SaturatingCast<uint32_t>(y);
    if (w == 0 || h == 0 || px >= w || py >= h) return std::nullopt;
    // The document as shown, with the layers drawn at the display scale.
    const std::shared_ptr<const std::vector<uint8_t>> bytes = DocumentCompositeBytes();
    const std::span<const uint8_t> composite = bytes ? std::span<const uint8_t>(*bytes) : Composite();
    if (sampleSize <= 1) {
        const size_t offset = (static_cast<size_t>(py) * w + px) * 4;
        if (composite.size() < offset + 4) return std::nullopt;
        return Rgba{composite[offset], composite[offset + 1], composite[offset + 2], composite[offset + 3]};
    }
    const int64_t half = sampleSize / 2;
    const int64_t rowFirst = std::max<int64_t>(0, py - half);
    const int64_t rowLast = std::min<int64_t>(py + half, h - 1);
    const int64_t colFirst = std::max<int64_t>(0, px - half);
    const int64_t colLast = std::min<int64_t>(px + half, w - 1);
    // The colours are weighed by their alpha: a clear pixel, whatever colour
    // its bytes hold, adds no colour to the mean, only transparency. Beside a
    // red edge the pick is a translucent red, not a darker one.
    std::array<uint64_t, 3> weighted{};
    uint64_t alpha = 0;
    uint64_t n = 0;
    for (int64_t row = rowFirst; row <= rowLast; ++row) {
        for (int64_t col = colFirst; col <= colLast; ++col) {
            const size_t offset = (static_cast<size_t>(row) * w + static_cast<size_t>(col)) * 4;
            if (composite.size() < offset + 4) continue;
            const uint64_t a = composite[offset + 3];
            for (size_t c = 0; c < 3; ++c) weighted[c] += composite[offset + c] * a;
            alpha += a;
            ++n;
        }
    }
    if (n == 0) return std::nullopt;
    Rgba mean{};
    if (alpha > 0)
        for (size_t c = 0; c < 3; ++c) mean[c] = static_cast<uint8_t>((weighted[c] + alpha / 2) / alpha);
    mean[3] = static_cast<uint8_t>((alpha + n / 2) / n);
    return mean;
}

std::vector<DisplayTextPreview> EngineService::GetDisplayTextPreviews(float targetScale) {
    return engine_->Text().GetDisplayTextPreviews(targetScale);
}

std::vector<DisplayVectorPreview> EngineService::GetDisplayVectorPreviews(float targetScale) {
    return engine_->Text().GetDisplayVectorPreviews(targetScale);
}

std::span<const uint8_t> EngineService::Composite() const {
    if (!composite_.empty()) return composite_;
    if (compositeIsBitmap_ && bitmap_) return bitmap_->Pixels;
    return {};
}

// ---- Refresh ----

void EngineService::RefreshComposite() { RefreshReporting(); }

bool EngineService::RefreshReporting() {
    if (!ui_.IsUiThread()) {
        // Nothing of the user interface's state is touched here: the full
        // frame is made on this thread and adopted on the user-interface one.
        const PreparedPresentation prepared = PrepareFullPresentation();
        return InvokeOnUiThread(ui_, [this, &prepared] { return PublishPreparedOnUiThread(prepared); });
    }
    return RefreshOnUiThread();
}

bool EngineService::RefreshOnUiThread() {
    const zamo::Document& document = engine_->GetDocument();
    const uint32_t w = Side(document.Width);
    const uint32_t h = Side(document.Height);
    if (w == 0 || h == 0) return false;

    const bool fullNeeded = !bitmap_ || Composite().empty();
    // The layers drawn at the display scale are left out of the composite.
    // A change of that set (a lock, a layer put on top) redraws the whole
    // frame, even where nothing is dirty: layers join or leave the
    // composite wherever they lie.
    LayerIdSetPtr text = Shared(engine_->Text().GetDisplayTextLayerIds());
    LayerIdSetPtr vector = Shared(engine_->Text().GetDisplayVectorLayerIds());
    const LayerIdSetPtr excluded = UnionDisplayLayerIds(text, vector);
    const bool excludedChanged = !SameIds(excluded, excludedLayerIds_);
    if (!fullNeeded && !document.Dirty && !excludedChanged) return false;
    // The CPU renderer draws into the bitmap's own pixels, so the composite
    // is held once, where it is shown: the bitmap is made before the
    // renderer would make a frame of its own.
    if (previewHost_->IsDisposed() || !CpuPreviewRenderer::Fits(w, h)) return false;
    // A first frame that is one layer's pixels shows them without a copy (an
    // opened picture is then held once until it or the frame changes).
    if (fullNeeded && excluded->empty() && previewHost_->ActiveBackend() == PreviewBackendKind::Cpu) {
        if (std::optional<PixelBuffer> shared = engine_->Rendering().CompositeSharedWithLayer())
            return PresentSharedLayer(std::move(*shared), w, h, std::move(text), std::move(vector),
                                      ++presentationGeneration_);
    }
    OwnBitmapPixels();
    const bool newBitmap = EnsureBitmap(w, h);
    previewHost_->Cpu().LendFrame(bitmap_->Pixels, w, h);
    if (!previewHost_->Resize(w, h)) return false;
    // A new bitmap replaced the retained frame the composite views.
    if (!composite_.empty() && previewHost_->Cpu().Frame().data() != composite_.data()) composite_ = {};

    const auto bounds = UnionDirtyBounds(ToBounds(document.DirtyRect), ToBounds(document.EffectDirtyRect));
    displayTextLayerIds_ = std::move(text);
    displayVectorLayerIds_ = std::move(vector);
    PreviewInvalidation invalidation = PreviewInvalidation::Full();
    if (!fullNeeded && !newBitmap && bounds && !excludedChanged) {
        const PreviewDirtyRegion region{std::min((*bounds)[0], w), std::min((*bounds)[1], h), std::min((*bounds)[2], w),
                                        std::min((*bounds)[3], h)};
        // An empty or off-canvas rectangle recomposites everything rather
        // than leaving a clean frame behind.
        if (region.X0 < region.X1 && region.Y0 < region.Y1) invalidation = PreviewInvalidation::Bounded(region);
    }

    PreviewFrameRequest request;
    request.DocumentGeneration = {++previewDocumentGeneration_};
    request.FrameGeneration = {++previewFrameGeneration_};
    request.CanvasWidth = w;
    request.CanvasHeight = h;
    request.Viewport = {0, 0, static_cast<double>(w), static_cast<double>(h), 1.0};
    request.Invalidation = invalidation;

    frameDelta_ = {};
    const PreviewFrameResult result = previewHost_->Render(
        request, [this, &excluded](std::span<uint8_t> rgba, uint32_t fw, uint32_t fh, PreviewDirtyRegion region) {
            ComposeFrame(rgba, fw, fh, region, excluded);
        });
    if (result.Status != PreviewFrameStatus::Rendered) return false;

    const bool cpu = previewHost_->ActiveBackend() == PreviewBackendKind::Cpu;
    if (cpu)
        UpdateBitmap(result.UpdatedRegion.Y0, result.UpdatedRegion.X0, result.UpdatedRegion.Y1,
                     result.UpdatedRegion.X1);

    const int64_t area = static_cast<int64_t>(w) * h;
    if (invalidation.Kind == PreviewInvalidationKind::Bounded && frameDelta_.Bounded)
        transparentPixelCount_ = std::clamp<int64_t>(transparentPixelCount_ + frameDelta_.Delta, 0, area);
    else
        transparentPixelCount_ = CountTransparentPixels(Composite(), w, h, {0, 0, w, h});
    hasTransparency_ = transparentPixelCount_ > 0;

    engine_->MutableDocument().ClearDirty();
    publishedGeneration_.store(++presentationGeneration_);
    PublishPresentationState(cpu && !newBitmap ? std::optional(result.UpdatedRegion) : std::nullopt);
    Changed();
    return true;
}

void EngineService::ComposeFrame(std::span<uint8_t> rgba, uint32_t width, uint32_t height, PreviewDirtyRegion region,
                                 const LayerIdSetPtr& excluded) {
    const bool whole = region.X0 == 0 && region.Y0 == 0 && region.X1 == width && region.Y1 == height;
    // After an adopted presentation the retained frame does not hold the
    // document yet: seed it, so the pixels outside a bounded region stay
    // those of the document rather than whatever the frame held.
    const std::span<const uint8_t> previous = Composite();
    if (!whole && previous.data() != rgba.data() && previous.size() == rgba.size())
        std::memcpy(rgba.data(), previous.data(), rgba.size());
    composite_ = rgba;
    compositeIsBitmap_ = false;
    excludedLayerIds_ = excluded;

    const Engine::LayerIdSet* leftOut = excluded->empty() ? nullptr : excluded.get();
    const auto x0 = static_cast<int32_t>(region.X0);
    const auto y0 = static_cast<int32_t>(region.Y0);
    const auto x1 = static_cast<int32_t>(region.X1);
    const auto y1 = static_cast<int32_t>(region.Y1);
    if (whole) {
        engine_->Rendering().CompositeInto(rgba, 0, 0, x1, y1, leftOut);
        return;
    }
    const int64_t before = CountTransparentPixels(rgba, width, height, region);
    engine_->Rendering().CompositeRegionInto(rgba, x0, y0, x1, y1, leftOut);
    frameDelta_.Delta = CountTransparentPixels(rgba, width, height, region) - before;
    frameDelta_.Bounded = true;
}

bool EngineService::EnsureBitmap(uint32_t width, uint32_t height) {
    if (bitmap_ && bitmap_->Width == width && bitmap_->Height == height) return false;
    bitmap_.reset();
    auto bitmap = std::make_shared<PresentationBitmap>();
    bitmap->Width = width;
    bitmap->Height = height;
    // The renderer draws into these pages: faulted in on all cores first,
    // not one at a time by the first frame.
    bitmap->Pixels = NewLargeBuffer(static_cast<size_t>(width) * height * 4);
    bitmap->Id = nextBitmapId.fetch_add(1);
    bitmap_ = std::move(bitmap);
    return true;
}

bool EngineService::PresentSharedLayer(PixelBuffer pixels, uint32_t width, uint32_t height, LayerIdSetPtr text,
                                       LayerIdSetPtr vector, int64_t generation) {
    bitmap_.reset();
    auto bitmap = std::make_shared<PresentationBitmap>();
    bitmap->Width = width;
    bitmap->Height = height;
    bitmap->Pixels = std::move(pixels);
    bitmap->Id = nextBitmapId.fetch_add(1);
    bitmap_ = std::move(bitmap);
    // The renderer is lent no frame until the bitmap's pixels are its own
    // (OwnBitmapPixels, at the next frame): it must never write the layer's.
    previewHost_->Cpu().Reset();
    composite_ = {};
    compositeIsBitmap_ = true;
    displayTextLayerIds_ = std::move(text);
    displayVectorLayerIds_ = std::move(vector);
    excludedLayerIds_ = EmptyIds();
    // The layer is opaque.
    transparentPixelCount_ = 0;
    hasTransparency_ = false;
    LastPresentationUploadRegion = PreviewDirtyRegion{0, 0, width, height};
    engine_->MutableDocument().ClearDirty();
    publishedGeneration_.store(generation);
    PublishPresentationState(std::nullopt);
    Changed();
    return true;
}

void EngineService::OwnBitmapPixels() {
    if (!bitmap_ || !bitmap_->Pixels.IsShared()) return;
    bitmap_ = CreatePresentationBitmap(bitmap_->Pixels, bitmap_->Width, bitmap_->Height);
}

void EngineService::UpdateBitmap(uint32_t y0, uint32_t x0, uint32_t y1, uint32_t x1) {
    const uint32_t w = CanvasWidth();
    const uint32_t h = CanvasHeight();
    if (w < 1 || h < 1) return;
    if (EnsureBitmap(w, h)) {
        x0 = 0;
        y0 = 0;
        x1 = w;
        y1 = h;
    }
    x0 = std::min(x0, w);
    x1 = std::min(x1, w);
    y0 = std::min(y0, h);
    y1 = std::min(y1, h);
    const std::span<const uint8_t> composite = Composite();
    if (x0 >= x1 || y0 >= y1 || composite.size() < static_cast<size_t>(w) * h * 4) return;
    if (composite.data() != std::as_const(bitmap_->Pixels).data()) {
        const size_t stride = bitmap_->Stride();
        const size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
        uint8_t* bitmap = bitmap_->Pixels.data();
        ParallelFor(
            y0, y1,
            [&](int64_t first, int64_t last) {
                for (int64_t y = first; y < last; ++y) {
                    const size_t offset = static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
                    std::memcpy(bitmap + offset, composite.data() + offset, rowBytes);
                }
            },
            std::max<int64_t>(1, (int64_t{1} << 20) / static_cast<int64_t>(rowBytes)));
    }
    LastPresentationUploadRegion = PreviewDirtyRegion{x0, y0, x1, y1};
}

void EngineService::PublishPresentationState(std::optional<PreviewDirtyRegion> changed) {
    PresentationChanges.Note(publishedGeneration_.load(), changed);
    auto state = std::make_shared<PublishedPresentationState>();
    state->Bitmap = bitmap_;
    if (!Composite().empty()) state->Composite = BytesOf(bitmap_);
    state->TransparentPixelCount = transparentPixelCount_;
    const zamo::Document& document = engine_->GetDocument();
    state->Width = Side(document.Width);
    state->Height = Side(document.Height);
    state->DocumentRevision = document.ChangeCounter;
    state->PresentationGeneration = publishedGeneration_.load();
    state->DisplayTextLayerIds = displayTextLayerIds_;
    state->DisplayVectorLayerIds = displayVectorLayerIds_;
    publishedPresentation_.store(std::move(state));
}

// ---- Prepared presentations ----

PreparedPresentation EngineService::PrepareFullPresentation() {
    const int64_t generation = ++presentationGeneration_;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const zamo::Document& document = engine_->GetDocument();
        const uint32_t w = Side(document.Width);
        const uint32_t h = Side(document.Height);
        if (w == 0 || h == 0) throw InvalidOperationError("Cannot prepare a zero-area presentation.");
        const uint64_t revision = document.ChangeCounter;
        const LayerIdSetPtr text = Shared(engine_->Text().GetDisplayTextLayerIds());
        const LayerIdSetPtr vector = Shared(engine_->Text().GetDisplayVectorLayerIds());
        const LayerIdSetPtr excluded = UnionDisplayLayerIds(text, vector);
        // The composite, the bitmap and the frame are weighed before the
        // first of them is made.
        DocumentMemory::Require("document", w, h, 0);
        PreparedPresentation prepared;
        prepared.Generation = generation;
        prepared.DocumentRevision = revision;
        prepared.Width = w;
        prepared.Height = h;
        prepared.DisplayTextLayerIds = text;
        prepared.DisplayVectorLayerIds = vector;
        // A document that is one opaque layer drawn plainly is presented as
        // that layer's own bytes, which publishing keeps shared (an opened
        // picture is then held once, as a refresh on this thread holds it).
        if (excluded->empty() && previewHost_->ActiveBackend() == PreviewBackendKind::Cpu &&
            CpuPreviewRenderer::Fits(w, h)) {
            if (std::optional<PixelBuffer> shared = engine_->Rendering().CompositeSharedWithLayer()) {
                prepared.Pixels = BytesOf(std::move(*shared));
                if (prepared.Pixels && engine_->GetDocument().ChangeCounter == revision) return prepared;
            }
        }
        auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h * 4);
        engine_->Rendering().CompositeInto(*pixels, 0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h),
                                           excluded->empty() ? nullptr : excluded.get());
        if (engine_->GetDocument().ChangeCounter != revision) continue;
        prepared.TransparentPixelCount = CountTransparentPixels(*pixels, w, h, {0, 0, w, h});
        prepared.Pixels = std::move(pixels);
        return prepared;
    }
    // The document kept changing: a presentation that is never adopted.
    const zamo::Document& document = engine_->GetDocument();
    PreparedPresentation stale;
    stale.DocumentRevision = document.ChangeCounter;
    stale.Width = Side(document.Width);
    stale.Height = Side(document.Height);
    stale.Pixels = std::make_shared<const std::vector<uint8_t>>();
    stale.DisplayTextLayerIds = EmptyIds();
    stale.DisplayVectorLayerIds = EmptyIds();
    return stale;
}

bool EngineService::PublishPreparedPresentation(const PreparedPresentation& prepared) {
    return InvokeOnUiThread(ui_, [this, &prepared] { return PublishPreparedOnUiThread(prepared); });
}

bool EngineService::PublishPreparedOnUiThread(const PreparedPresentation& prepared) {
    const zamo::Document& document = engine_->GetDocument();
    const uint32_t w = Side(document.Width);
    const uint32_t h = Side(document.Height);
    if (prepared.Generation <= publishedGeneration_.load() || prepared.Width != w || prepared.Height != h ||
        !prepared.Pixels || prepared.Pixels->size() != static_cast<size_t>(w) * h * 4 ||
        prepared.DocumentRevision != document.ChangeCounter)
        return false;
    // Prepared as the one layer's bytes, unchanged since: shown shared.
    if (document.Layers.size() == 1 && document.Layers.front()->Pixels.HeldVector() == prepared.Pixels.get())
        return PresentSharedLayer(document.Layers.front()->Pixels, w, h, prepared.DisplayTextLayerIds,
                                  prepared.DisplayVectorLayerIds, prepared.Generation);

    bitmap_ = CreatePresentationBitmap(*prepared.Pixels, w, h);
    // The bitmap holds the adopted pixels and becomes the CPU renderer's
    // frame: the next bounded frame draws over them in place.
    previewHost_->Cpu().LendFrame(bitmap_->Pixels, w, h);
    composite_ = {};
    compositeIsBitmap_ = true;
    displayTextLayerIds_ = prepared.DisplayTextLayerIds ? prepared.DisplayTextLayerIds : EmptyIds();
    displayVectorLayerIds_ = prepared.DisplayVectorLayerIds ? prepared.DisplayVectorLayerIds : EmptyIds();
    excludedLayerIds_ = UnionDisplayLayerIds(displayTextLayerIds_, displayVectorLayerIds_);
    transparentPixelCount_ = prepared.TransparentPixelCount;
    hasTransparency_ = transparentPixelCount_ > 0;
    publishedGeneration_.store(prepared.Generation);
    LastPresentationUploadRegion = PreviewDirtyRegion{0, 0, w, h};
    engine_->MutableDocument().ClearDirty();
    PublishPresentationState(std::nullopt);
    Changed();
    return true;
}

std::optional<std::shared_ptr<PresentationBitmap>> EngineService::PresentComposite(
    std::shared_ptr<PresentationBitmap> composite, PreviewDirtyRegion region, int64_t transparentPixelCount,
    const LayerIdSetPtr& excluded) {
    zamo::Document& document = engine_->MutableDocument();
    const uint32_t w = Side(document.Width);
    const uint32_t h = Side(document.Height);
    if (!composite || composite->Width != w || composite->Height != h ||
        composite->Pixels.size() != static_cast<size_t>(w) * h * 4 || region.X1 > w || region.Y1 > h ||
        region.X0 >= region.X1 || region.Y0 >= region.Y1)
        return std::nullopt;
    LayerIdSetPtr text = Shared(engine_->Text().GetDisplayTextLayerIds());
    LayerIdSetPtr vector = Shared(engine_->Text().GetDisplayVectorLayerIds());
    if (!SameIds(excluded, UnionDisplayLayerIds(text, vector))) return std::nullopt;
    const bool whole = region.X0 == 0 && region.Y0 == 0 && region.X1 == w && region.Y1 == h;
    std::shared_ptr<PresentationBitmap> reusable;
    const int64_t regionCount = transparentPixelCount;
    if (whole) {
        composite->Id = nextBitmapId.fetch_add(1);
        reusable = std::exchange(bitmap_, std::move(composite));
        // The CPU renderer draws into the shown bitmap, never into the one
        // handed back for the next frame.
        previewHost_->Cpu().LendFrame(bitmap_->Pixels, w, h);
    } else {
        // Outside the region the presentation already shows the document
        // (the bitmap holds the host's frame after every CPU refresh).
        const auto dirty = UnionDirtyBounds(ToBounds(document.DirtyRect), ToBounds(document.EffectDirtyRect));
        const std::span<const uint8_t> shown = Composite();
        if (!bitmap_ || bitmap_->Width != w || bitmap_->Height != h || shown.size() != bitmap_->Pixels.size() ||
            previewHost_->ActiveBackend() != PreviewBackendKind::Cpu || (document.Dirty && !dirty) ||
            (dirty && ((*dirty)[0] < region.X0 || (*dirty)[1] < region.Y0 || (*dirty)[2] > region.X1 ||
                       (*dirty)[3] > region.Y1)))
            return std::nullopt;
        // The bitmap the last frame of this part handed back differs from
        // the shown one there alone, and the shown one's count there is
        // known; any other takes the shown pixels around the part first.
        // Either way it is shown as it is, and the one it replaces, which
        // differs from it in the part alone, goes back for the next frame.
        const bool known = regionSpare_.Generation == publishedGeneration_.load() && regionSpare_.Region == region;
        transparentPixelCount +=
            transparentPixelCount_ - (known ? regionSpare_.Transparent : CountTransparentPixels(shown, w, h, region));
        if (!known || regionSpare_.Bitmap.lock() != composite) CopyAround(shown, composite->Pixels.data(), w, region);
        composite->Id = nextBitmapId.fetch_add(1);
        reusable = std::exchange(bitmap_, std::move(composite));
        previewHost_->Cpu().LendFrame(bitmap_->Pixels, w, h);
    }
    // As after an adopted presentation, the next bounded frame seeds the
    // host's frame from the bitmap.
    composite_ = {};
    compositeIsBitmap_ = true;
    displayTextLayerIds_ = std::move(text);
    displayVectorLayerIds_ = std::move(vector);
    excludedLayerIds_ = excluded;
    transparentPixelCount_ = std::clamp<int64_t>(transparentPixelCount, 0, int64_t{w} * h);
    hasTransparency_ = transparentPixelCount_ > 0;
    publishedGeneration_.store(++presentationGeneration_);
    LastPresentationUploadRegion = region;
    // The presentation is current; the layers keep their own dirty marks,
    // which tell the tile mirror what to sync at the next composite.
    document.Dirty = false;
    document.DirtyRect.reset();
    document.EffectDirtyRect.reset();
    PublishPresentationState(whole ? std::nullopt : std::optional(region));
    Changed();
    if (reusable && reusable.use_count() > 1) reusable.reset();
    regionSpare_ = {};
    if (!whole) regionSpare_ = {reusable, region, publishedGeneration_.load(), regionCount};
    return reusable;
}

// ---- Static helpers ----

std::optional<DirtyBounds> EngineService::UnionDirtyBounds(const std::optional<DirtyBounds>& source,
                                                           const std::optional<DirtyBounds>& derived) {
    if (!source) return derived;
    if (!derived) return source;
    return DirtyBounds{std::min((*source)[0], (*derived)[0]), std::min((*source)[1], (*derived)[1]),
                       std::max((*source)[2], (*derived)[2]), std::max((*source)[3], (*derived)[3])};
}

int64_t EngineService::CountTransparentPixels(std::span<const uint8_t> composite, uint32_t width, uint32_t height,
                                              PreviewDirtyRegion region) {
    if (width == 0 || height == 0 || composite.size() / 4 / width < height) return 0;
    const uint32_t x0 = std::min(region.X0, width);
    const uint32_t x1 = std::min(region.X1, width);
    const uint32_t y0 = std::min(region.Y0, height);
    const uint32_t y1 = std::min(region.Y1, height);
    if (x0 >= x1 || y0 >= y1) return 0;
    const size_t stride = static_cast<size_t>(width) * 4;
    // Rows in bands of about a quarter of a million pixels, counted apart.
    const int64_t grain = std::max<int64_t>(1, (int64_t{1} << 18) / (x1 - x0));
    std::atomic<int64_t> count{0};
    ParallelFor(
        y0, y1,
        [&](int64_t first, int64_t last) {
            int64_t band = 0;
            for (int64_t y = first; y < last; ++y) {
                band += CountNotOpaque(composite.data() + static_cast<size_t>(y) * stride + size_t{x0} * 4, x1 - x0);
            }
            count.fetch_add(band, std::memory_order_relaxed);
        },
        grain);
    return count.load();
}

bool EngineService::ScanTransparencyExact(std::span<const uint8_t> composite, uint32_t width, uint32_t height) {
    return CountTransparentPixels(composite, width, height, {0, 0, width, height}) > 0;
}

LayerIdSetPtr EngineService::UnionDisplayLayerIds(const LayerIdSetPtr& text, const LayerIdSetPtr& vector) {
    if (!vector || vector->empty()) return text ? text : EmptyIds();
    if (!text || text->empty()) return vector;
    auto both = std::make_shared<std::unordered_set<uint64_t>>(*text);
    both->insert(vector->begin(), vector->end());
    return both;
}

std::shared_ptr<PresentationBitmap> EngineService::CreatePresentationBitmap(std::span<const uint8_t> pixels,
                                                                            uint32_t width, uint32_t height) {
    size_t bytes = 0;
    if (!CheckedRgbaSize(width, height, std::numeric_limits<int32_t>::max(), bytes)) throw OverflowError();
    if (pixels.size() < bytes) throw ArgumentError("pixels", "The pixel buffer is smaller than the bitmap.");
    auto bitmap = std::make_shared<PresentationBitmap>();
    bitmap->Width = width;
    bitmap->Height = height;
    bitmap->Pixels = CopyLargeBuffer(pixels.first(bytes));
    bitmap->Id = nextBitmapId.fetch_add(1);
    return bitmap;
}

std::shared_ptr<PresentationBitmap> EngineService::CreateRgbaBitmap(std::span<const uint8_t> pixels, uint32_t width,
                                                                    uint32_t height) {
    return CreatePresentationBitmap(pixels, width, height);
}

// ---- Layer thumbnails ----

PresentationBitmapPtr EngineService::GetLayerThumbnail(uint64_t layerId, uint32_t maxDimension) {
    const std::optional<LayerThumbnailInfo> info = engine_->Thumbnails().GetLayerThumbnail(layerId, maxDimension);
    auto cached = layerThumbnailCache_.find(layerId);
    if (!info || !info->Pixels) {
        if (cached != layerThumbnailCache_.end()) layerThumbnailCache_.erase(cached);
        return nullptr;
    }
    if (cached != layerThumbnailCache_.end() && cached->second.Revision == info->Revision &&
        cached->second.Width == info->Width && cached->second.Height == info->Height)
        return cached->second.Bitmap;
    PresentationBitmapPtr bitmap = CreateRgbaBitmap(*info->Pixels, info->Width, info->Height);
    layerThumbnailCache_[layerId] = {info->Revision, info->Width, info->Height, bitmap};
    return bitmap;
}

std::optional<LayerThumbnailInfo> EngineService::LayerMaskThumbnail(uint64_t layerId, uint32_t maxDimension) {
    return engine_->Thumbnails().GetLayerMaskThumbnail(layerId, maxDimension);
}

void EngineService::SyncTileLayers() { engine_->Rendering().SyncTileLayers(); }

uint64_t EngineService::LayerContentGeneration(uint64_t layerId) const {
    return engine_->Rendering().LayerContentGeneration(layerId);
}

void EngineService::PruneLayerThumbnails(const std::unordered_set<uint64_t>& liveLayerIds) {
    std::erase_if(layerThumbnailCache_, [&](const auto& entry) { return !liveLayerIds.contains(entry.first); });
}

// ---- Release ----

void EngineService::ReleaseBitmap() {
    InvokeOnUiThread(ui_, [this] { ReleaseBitmapOnUiThread(); });
}

void EngineService::ReleaseBitmapOnUiThread() {
    publishedGeneration_.store(++presentationGeneration_);
    bitmap_.reset();
    layerThumbnailCache_.clear();
    if (!previewHost_->IsDisposed()) previewHost_->Cpu().Reset();
    composite_ = {};
    compositeIsBitmap_ = false;
    displayTextLayerIds_ = EmptyIds();
    displayVectorLayerIds_ = EmptyIds();
    excludedLayerIds_ = EmptyIds();
    documentComposite_ = {};
    transparentPixelCount_ = 0;
    hasTransparency_ = false;
    PublishPresentationState(std::nullopt);
}

void EngineService::ReleaseDocumentResources() {
    InvokeOnUiThread(ui_, [this] { ReleaseDocumentResourcesOnUiThread(); });
}

void EngineService::ReleaseDocumentResourcesOnUiThread() {
    ReleaseBitmapOnUiThread();
    previewHost_->Dispose();
    engine_->PurgeResources();
}

}  // namespace zamo
