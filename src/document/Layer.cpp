/*
 * Builds layers of several kinds over four-byte-per-pixel buffers, and reads, writes, measures and
 * copies them. The factories size a filled buffer and hand it to one shared constructor function,
 * while pixel access goes through one bounds check that tests both the layer size and the real
 * buffer length. A content generation number ties pixels to the effect records derived from them:
 * an edit takes a new number, and a record holding another number counts as stale. Code that
 * changes pixels directly must therefore mark the change, or carry the records over when they
 * still fit.
 */
#include "document/Layer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo {
namespace {

std::vector<uint8_t> FilledBuffer(uint32_t width, uint32_t height, uint8_t value) {
    uint64_t pixels = 0;
    uint64_t bytes = 0;
    // Both products are checked before the limit is tested, so a wrapped size can't pass as a
    // small one. The later narrowing to size_t relies on this.
    if (!CheckedMultiply(width, height, pixels) || !CheckedMultiply(pixels, 4, bytes) || bytes > Layer::MaxPixelBytes)
        throw OverflowError("The layer size exceeds the largest pixel buffer.");
    return std::vector<uint8_t>(static_cast<size_t>(bytes), value);
}

// Byte index of layer pixel (x, y), or absent when the pixel lies outside the
// layer's size or its buffer.
std::optional<size_t> PixelIndex(const Layer& layer, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= layer.Width || y >= layer.Height) return std::nullopt;
    // In a layer 2 wide and 2 high, pixel (1, 1) gives (1 * 2 + 1) * 4 = 12, and its last byte,
    // 15, must still lie within the buffer.
    const uint64_t index = (static_cast<uint64_t>(y) * layer.Width + static_cast<uint64_t>(x)) * 4;
    if (layer.Pixels.size() < 4 || index + 3 >= layer.Pixels.size()) return std::nullopt;
    return static_cast<size_t>(index);
}

bool CopyPixel(const Layer& layer, int64_t x, int64_t y, std::span<uint8_t> rgba) {
    if (rgba.size() < 4) throw ArgumentError("The destination must contain four bytes.", "rgba");
    // Cleared before the lookup, so a miss leaves transparent black rather than the caller's old
    // bytes.
    std::fill_n(rgba.begin(), 4, uint8_t{0});
    std::optional<size_t> index = PixelIndex(layer, x, y);
    if (!index) return false;
    std::memcpy(rgba.data(), layer.Pixels.data() + *index, 4);
    return true;
}

}  // namespace

// Specific flags win over the plain Locked switch, which counts as a full lock only when no flag
// is set.
LayerLockFlags Layer::EffectiveLockFlags() const {
    if (LockFlags != LayerLockFlags::None) return LockFlags;
    return Locked ? LayerLockFlags::All : LayerLockFlags::None;
}

// Takes the buffer as given, without comparing its length to width and height; readers have to
// test the length themselves.
std::shared_ptr<Layer> Layer::WithPixels(std::string name, uint32_t width, uint32_t height, std::vector<uint8_t> rgba,
                                         LayerType kind) {
    auto layer = std::make_shared<Layer>();
    layer->Name = std::move(name);
    layer->Type = kind;
    layer->Pixels = std::move(rgba);
    layer->Width = width;
    layer->Height = height;
    if (kind == LayerType::Vector)
        layer->Data = VectorData{};
    else if (kind == LayerType::Text)
        layer->Data = TextData{};
    return layer;
}

std::shared_ptr<Layer> Layer::NewBlank(std::string name, uint32_t width, uint32_t height) {
    return WithPixels(std::move(name), width, height, FilledBuffer(width, height, 255), LayerType::Raster);
}

std::shared_ptr<Layer> Layer::NewTransparent(std::string name, uint32_t width, uint32_t height) {
    return WithPixels(std::move(name), width, height, FilledBuffer(width, height, 0), LayerType::Raster);
}

std::shared_ptr<Layer> Layer::NewVector(std::string name, uint32_t width, uint32_t height) {
    return WithPixels(std::move(name), width, height, FilledBuffer(width, height, 0), LayerType::Vector);
}

std::shared_ptr<Layer> Layer::NewText(std::string name, uint32_t width, uint32_t height) {
    return WithPixels(std::move(name), width, height, FilledBuffer(width, height, 0), LayerType::Text);
}

std::shared_ptr<Layer> Layer::NewGroup(std::string name, uint32_t width, uint32_t height) {
    // Made as a transparent raster and then retagged, so a group also owns a full-size pixel
    // buffer.
    std::shared_ptr<Layer> group = NewTransparent(std::move(name), width, height);
    group->Type = LayerType::Group;
    group->IsGroup = true;
    group->BlendMode = BlendMode::PassThrough;
    return group;
}

bool Layer::TryGetLocalPixel(int32_t x, int32_t y, std::span<uint8_t> rgba) const {
    return CopyPixel(*this, x, y, rgba);
}

// Each offset is turned into whole pixels before the sum, so fractions of the layer and text
// offsets never add up to an extra pixel.
std::pair<int64_t, int64_t> Layer::CanvasOrigin() const {
    int64_t x = WholePixels(OffsetX);
    int64_t y = WholePixels(OffsetY);
    if (const auto* text = std::get_if<TextData>(&Data)) {
        x += WholePixels(text->OffsetX);
        y += WholePixels(text->OffsetY);
    }
    return {x, y};
}

bool Layer::TryGetPixel(int32_t x, int32_t y, std::span<uint8_t> rgba) const {
    const auto [originX, originY] = CanvasOrigin();
    // The origin is 64-bit, so the subtraction is done in 64 bits and far-off canvas positions
    // simply miss the layer.
    return CopyPixel(*this, x - originX, y - originY, rgba);
}

// Takes canvas coordinates, and yields four zeros outside the layer, which looks the same as a
// stored transparent black pixel. Use TryGetPixel to tell them apart.
Rgba Layer::GetPixel(int32_t x, int32_t y) const {
    Rgba rgba{};
    TryGetPixel(x, y, rgba);
    return rgba;
}

// Takes layer coordinates, unlike GetPixel. A position outside is ignored and leaves the
// generation alone, so cached effect records stay current.
void Layer::SetPixel(int32_t x, int32_t y, const Rgba& rgba) {
    std::optional<size_t> index = PixelIndex(*this, x, y);
    if (!index) return;
    std::memcpy(Pixels.data() + *index, rgba.data(), 4);
    MarkContentChanged();
}

uint64_t Layer::NextContentGeneration() {
    // Shared by every document: layers move between documents (duplicates,
    // imports) and history copies are installed back, so a number must never
    // be handed out twice in the process. Each thread takes its numbers in
    // blocks: a mark of every edit is then a plain increment, not an atomic
    // one, which waits for the edit's stores to drain first.
    static std::atomic<uint64_t> next{0};
    constexpr uint64_t Block = 4096;
    thread_local uint64_t at = 0, end = 0;
    if (at == end) {
        // The first block starts at 0 and yields 1 to 4096, the next yields 4097 to 8192, so 0 is
        // never handed out. Numbers are unique but not ordered in time across threads; relaxed
        // order is enough because only the addition must be atomic.
        at = next.fetch_add(Block, std::memory_order_relaxed);
        end = at + Block;
    }
    return ++at;
}

// An empty span means there is no usable plane: absent, stale, or not matching one byte per pixel
// of the present size.
std::span<const uint8_t> Layer::CurrentEffectShape() const {
    if (!EffectShape || !EffectShape->Alpha || EffectShape->Generation != contentGeneration_) return {};
    const uint64_t n = uint64_t{Width} * Height;
    if (EffectShape->Alpha->size() != n || Pixels.size() != n * 4) return {};
    return *EffectShape->Alpha;
}

std::span<const uint8_t> Layer::CurrentShapeStrokeShare() const {
    if (!ShapeStroke || !ShapeStroke->Share || ShapeStroke->Generation != contentGeneration_) return {};
    const uint64_t n = uint64_t{Width} * Height;
    if (ShapeStroke->Share->size() != n || Pixels.size() != n * 4) return {};
    return *ShapeStroke->Share;
}

std::optional<PixelRect> Layer::CurrentEffectFrame() const {
    if (!EffectFrame || EffectFrame->Generation != contentGeneration_ || EffectFrame->Box.IsEmpty())
        return std::nullopt;
    return EffectFrame->Box;
}

void Layer::MarkContentChanged() {
    Dirty = true;
    contentGeneration_ = NextContentGeneration();
}

// Takes a new number yet keeps the records that were current, by moving them from the old number
// to the new. Records that were already stale stay stale.
void Layer::RenewContentGeneration() {
    const uint64_t kept = contentGeneration_;
    MarkContentChanged();
    CarryEffectShape(kept);
}

void Layer::CarryEffectShape(uint64_t generation) {
    if (EffectShape && EffectShape->Generation == generation) EffectShape->Generation = contentGeneration_;
    if (ShapeStroke && ShapeStroke->Generation == generation) ShapeStroke->Generation = contentGeneration_;
    if (EffectFrame && EffectFrame->Generation == generation) EffectFrame->Generation = contentGeneration_;
}

// Must run while the pixels and size still match the planes, since a plane that isn't current is
// dropped instead of mapped. The records keep their old generation; the returned number is what
// CarryEffectShape needs to move them on once the content has been marked changed.
uint64_t Layer::MapEffectPlanes(const PlaneMap& coverage, const PlaneMap& share) {
    const auto mapped = [](std::span<const uint8_t> plane, const PlaneMap& map) {
        return plane.empty() ? nullptr : std::make_shared<const std::vector<uint8_t>>(map(plane));
    };
    if (EffectShape) {
        EffectShape->Alpha = mapped(CurrentEffectShape(), coverage);
        if (!EffectShape->Alpha) EffectShape.reset();
    }
    if (ShapeStroke) {
        ShapeStroke->Share = mapped(CurrentShapeStrokeShare(), share);
        if (!ShapeStroke->Share) ShapeStroke.reset();
    }
    return contentGeneration_;
}

// Any nonzero alpha counts as opaque here. A layer with no such pixel reports its whole rectangle,
// not an empty one.
RectF Layer::GetOpaqueBounds() const {
    const RectF whole{OffsetX, OffsetY, static_cast<float>(Width), static_cast<float>(Height)};
    if (Pixels.empty() || Width == 0 || Height == 0) return whole;
    // Only rows the buffer really holds are visited.
    const uint64_t rowBytes = static_cast<uint64_t>(Width) * 4;
    const uint64_t rows = std::min<uint64_t>(Height, Pixels.size() / rowBytes);
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = -1, maxY = -1;
    for (uint64_t y = 0; y < rows; ++y) {
        const uint8_t* row = Pixels.data() + y * rowBytes;
        for (uint64_t x = 0; x < Width; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            minX = std::min<int64_t>(minX, static_cast<int64_t>(x));
            maxX = std::max<int64_t>(maxX, static_cast<int64_t>(x));
            minY = std::min<int64_t>(minY, static_cast<int64_t>(y));
            maxY = static_cast<int64_t>(y);
        }
    }
    if (maxX < 0) return whole;
    // The maxima are inclusive, hence the added one: columns 2 to 5 give a width of 4.
    return {static_cast<float>(minX) + OffsetX, static_cast<float>(minY) + OffsetY, static_cast<float>(maxX - minX + 1),
            static_cast<float>(maxY - minY + 1)};
}

uint8_t Layer::ApplyMaskDensity(uint8_t value, std::optional<uint8_t> density) {
    const int d = density.value_or(255);
    if (d >= 255) return value;
    if (d == 0) return 255;
    // Lower density pulls the mask value towards 255, with rounding to nearest. Density 128 and
    // value 0 give 255 - (32640 + 127) / 255 = 127, while value 255 stays 255.
    return static_cast<uint8_t>(255 - (d * (255 - value) + 127) / 255);
}

// The content generation is copied too, so effect records current in the source are current in the
// clone.
std::shared_ptr<Layer> Layer::CloneLayer(const Layer& layer) {
    // Every member is a value (the pixels copy on write) except the shared
    // effects and the immutable cache record, so the member-wise copy is the
    // deep copy.
    return std::shared_ptr<Layer>(new Layer(layer));
}

LayerData Layer::CloneData(const Layer& layer) { return layer.Data; }

}  // namespace zamo
