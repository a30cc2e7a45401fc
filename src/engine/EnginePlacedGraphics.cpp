/*
 * Turns PSD, PNG or JPEG bytes into layers that remember their source, and converts, refills,
 * rasterizes and queries such layers. Source bytes are classified and decoded to RGBA, then drawn
 * through a quad in canvas coordinates into the layer's own buffer. The layer keeps a placement
 * (source id, quad, source size) beside a source binding, which carries either the embedded bytes
 * or a link path. Edits to an existing layer check their refusals first, clone the layer before
 * changing it and then push one history step holding both states, so the clone has to come before
 * the first change.
 */
#include <algorithm>
#include <filesystem>

#include "composite/SmartObjectRenderer.h"
#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Unicode.h"
#include "document/PlacedGraphicGeometry.h"
#include "document/PsdContentSignature.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"
#include "engine/EnginePlacedGraphics.h"
#include "io/png/PngCodec.h"
#include "io/psd/PsdFlatten.h"
#include "io/psd/PsdImportNotes.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdPlacedGraphics.h"

namespace zamo {
namespace {

// A source larger than this on either side is not decoded: the layer would
// take gigabytes, and the size comes from an untrusted file.
constexpr int64_t MaxSourceSide = 16384;
// Linked files larger than this are not read.
constexpr uint64_t MaxSourceFileBytes = uint64_t{1} << 30;

// The size a PNG's header declares, read before anything is decoded.
bool PngHeaderWithinLimits(std::span<const uint8_t> bytes) {
    if (bytes.size() < 24) return true;  // the decoder refuses it
    // The 8-byte PNG signature and the 8 bytes of length and type that open the first chunk put
    // the width at offset 16 and the height at offset 20, both big-endian. Widening to 64 bits
    // keeps a declared value above 2^31 positive, so it fails the limit instead of passing as a
    // negative number.
    const int64_t width = LoadU32BE(bytes.data() + 16);
    const int64_t height = LoadU32BE(bytes.data() + 20);
    return width <= MaxSourceSide && height <= MaxSourceSide;
}

// The quad a new source of width x height takes in an old placement: its own
// proportions, fitted into the old source's box and centred there, mapped
// through the old quad so its turn and skew stay. A source of the old size
// keeps the quad as it was.
PlacedGraphicQuad FitSourceIntoPlacement(const PlacedGraphicPlacement& old, double width, double height) {
    // Written as !(x > 0) so that NaN is caught along with zero and negative sizes; the divisions
    // below need all four to be positive.
    if (!(old.Width > 0) || !(old.Height > 0) || !(width > 0) || !(height > 0)) return old.Quad;
    // The smaller ratio makes the whole source fit. For an old box of 200 x 100 and a new source
    // of 100 x 100 the scale is min(2, 1) = 1, so u runs from (200 - 100) / 2 / 200 = 0.25 to 0.75
    // and v from 0 to 1: the new picture takes the middle half of the old quad's width and its
    // full height.
    const double scale = std::min(old.Width / width, old.Height / height);
    const double u0 = (old.Width - width * scale) / 2 / old.Width, u1 = 1 - u0;
    const double v0 = (old.Height - height * scale) / 2 / old.Height, v1 = 1 - v0;
    const PlacedGraphicQuad& q = old.Quad;
    // Bilinear across the old quad: exact for its parallelograms.
    auto at = [&q](double u, double v) {
        const auto mix = [](const PointD& a, const PointD& b, double t) {
            return PointD{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
        };
        return mix(mix(q.TopLeft, q.TopRight, u), mix(q.BottomLeft, q.BottomRight, u), v);
    };
    // The corners go clockwise from the top left, the order in which PlacedGraphicQuad is filled
    // throughout this code; another order would flip or twist the picture.
    return {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
}

// At the largest size allowed, 16384 x 16384, the RGBA buffer is exactly 1 GiB. The positive lower
// bound also makes the later casts to unsigned sizes valid.
bool WithinLimits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= MaxSourceSide && height <= MaxSourceSide;
}

// Replaces NUL and '/' with '_', byte by byte, so the length stays the same and multi-byte UTF-8
// characters pass through intact.
std::string ReplaceUnsafeNameCharacters(std::string name) {
    for (char& c : name)
        if (c == '\0' || c == '/') c = '_';
    return name;
}

// The width is widened before multiplying, so the byte count cannot wrap at 32 bits. A buffer
// longer than needed is accepted, which is why callers work on the first Width * Height * 4 bytes
// rather than on the whole vector.
bool HasPixelBuffer(const Layer& layer) {
    return layer.Width > 0 && layer.Height > 0 &&
           layer.Pixels.size() >= static_cast<uint64_t>(layer.Width) * layer.Height * 4;
}

}  // namespace

std::string EnginePlacedGraphics::NewPlacedGraphicSourceId() { return Guid::NewGuid().ToString(); }

// Derives the layer name from the file name without its last extension: "photo.tar.gz" gives
// "photo.tar". A blank name becomes "Smart Object", so the trimmed text is never empty and front()
// below is valid. Where there is no stem, as in "dir/", the whole text is used and becomes "dir_".
std::string EnginePlacedGraphics::PlacedGraphicLayerName(std::string_view fileName) {
    const std::string trimmed(IsNullOrWhiteSpace(fileName) ? std::string_view("Smart Object") : Trim(fileName));
    const std::string stem = std::filesystem::path(trimmed).stem().string();
    // A name that is only an extension (".png") keeps it.
    const bool onlyExtension = trimmed.front() == '.' && trimmed.find('.', 1) == std::string::npos;
    return ReplaceUnsafeNameCharacters(stem.empty() || onlyExtension ? trimmed : stem);
}

// The counterpart of PlacedGraphicLayerName for a layer that becomes its own source. The extension
// is fixed because ConvertLayerToSmartObject embeds the pixels as PNG. Nothing is stripped first,
// so a layer called "a.jpg" gives "a.jpg.png".
std::string EnginePlacedGraphics::PlacedGraphicSourceFileName(std::string_view layerName) {
    const std::string trimmed(IsNullOrWhiteSpace(layerName) ? std::string_view("layer") : Trim(layerName));
    return ReplaceUnsafeNameCharacters(trimmed) + ".png";
}

// Narrows the classifier's answer to the values 1 to 6; empty data and any value outside that
// range are reported as Unknown.
PlacedGraphicSourceKind EnginePlacedGraphics::ToCanonicalSourceKind(std::span<const uint8_t> data) {
    if (data.empty()) return PlacedGraphicSourceKind::Unknown;
    const PlacedGraphicSourceKind kind = psd::PsdPlacedGraphic::Classify(data);
    const auto value = static_cast<int32_t>(kind);
    return value >= 1 && value <= 6 ? kind : PlacedGraphicSourceKind::Unknown;
}

// Fills Rgba, Width and Height only when the decoded size is within limits and the buffer length
// matches it exactly. Recognised is settled before decoding and survives a failure, which lets
// callers tell a damaged file of a known kind (DecodeFailed) from a kind that is not handled
// (UnsupportedSource). Success is set on the last step alone, so each early return means failure.
DecodedPlacedGraphicSource EnginePlacedGraphics::TryDecodePlacedGraphicSource(std::span<const uint8_t> bytes) const {
    DecodedPlacedGraphicSource result;
    const PlacedGraphicSourceKind kind = psd::PsdPlacedGraphic::Classify(bytes);
    result.Recognised = kind == PlacedGraphicSourceKind::Psd || kind == PlacedGraphicSourceKind::Png ||
                        kind == PlacedGraphicSourceKind::Jpeg;
    if (bytes.empty() || !result.Recognised) return result;
    try {
        if (kind == PlacedGraphicSourceKind::Psd) {
            const PsdImportResult psd = engine_.Files().GetFormatServices().Psd()->ImportPsdDocumentFromBytes(bytes);
            // The canvas size is checked before flattening, because the flattened buffer is
            // allocated from it.
            if (!WithinLimits(psd.CanvasWidth, psd.CanvasHeight)) return result;
            const auto w = static_cast<uint32_t>(psd.CanvasWidth), h = static_cast<uint32_t>(psd.CanvasHeight);
            std::vector<uint8_t> rgba = psd::PsdFlatten::FlattenLayersRgba(w, h, psd.Layers);
            if (rgba.size() != static_cast<uint64_t>(w) * h * 4) return result;
            result.Rgba = std::move(rgba);
            result.Width = psd.CanvasWidth;
            result.Height = psd.CanvasHeight;
        } else {
            // Only PNG has its declared size checked ahead of decoding; a JPEG's size is checked
            // on the decoded image below.
            if (kind == PlacedGraphicSourceKind::Png && !PngHeaderWithinLimits(bytes)) return result;
            std::optional<psd::PsdSmartObjectSourceImage> image = psd::PsdPlacedGraphic::TryDecodeImage(bytes, kind);
            // A file that ended partway through its pixels is damaged, not a
            // source: placing the rows that arrived would embed a half-empty
            // picture reported as placed.
            if (!image || image->RowsDecoded || !WithinLimits(image->Width, image->Height) ||
                image->Rgba.size() != static_cast<uint64_t>(image->Width) * static_cast<uint64_t>(image->Height) * 4)
                return result;
            result.Rgba = std::move(image->Rgba);
            result.Width = image->Width;
            result.Height = image->Height;
        }
    } catch (const std::exception&) {
        // Decoder exceptions, running out of memory included, end here as an ordinary failed
        // result with no partial pixels or size left in it.
        result.Rgba.clear();
        result.Width = result.Height = 0;
        return result;
    }
    result.Success = true;
    return result;
}

// Redraws the layer's whole buffer from the source. The buffer starts fully transparent, so
// whatever the quad does not cover stays empty, and its size comes from the layer, whose Width and
// Height must already be set. The old pixels are replaced only once the drawing is complete.
void EnginePlacedGraphics::RenderPlacedGraphicSourcePixels(Layer& layer, std::span<const uint8_t> rgba, int32_t width,
                                                           int32_t height, const PlacedGraphicQuad& quad) {
    std::vector<uint8_t> pixels(static_cast<size_t>(layer.Width) * layer.Height * 4, 0);
    // The quad is in canvas coordinates and the buffer starts at the layer's offset. With an
    // offset of (10, 20), a corner at (15, 30) on the canvas is drawn at (5, 10) in the buffer.
    const double dx = layer.OffsetX, dy = layer.OffsetY;
    SmartObjectRenderer::RenderQuad(rgba, width, height, pixels, quad.TopLeft.X - dx, quad.TopLeft.Y - dy,
                                    quad.TopRight.X - dx, quad.TopRight.Y - dy, quad.BottomRight.X - dx,
                                    quad.BottomRight.Y - dy, quad.BottomLeft.X - dx, quad.BottomLeft.Y - dy,
                                    static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height));
    layer.Pixels = std::move(pixels);
    layer.MarkContentChanged();
}

// Looks at alpha alone, the fourth byte of each pixel, and stops at the first that is not zero. A
// layer with colour values but no coverage therefore counts as not rendered.
bool EnginePlacedGraphics::HasRenderedPixels(const Layer& layer) {
    if (!HasPixelBuffer(layer)) return false;
    const size_t n = static_cast<size_t>(layer.Width) * layer.Height * 4;
    for (size_t i = 3; i < n; i += 4)
        if (layer.Pixels[i] != 0) return true;
    return false;
}

// Used by undo and redo of conversions and content replacements, which change the source binding
// and may change pixels. Size and offset are not restored: those edits leave them alone, so the
// saved pixels fit the target provided that it has the size it had at that step.
void EnginePlacedGraphics::RestorePlacedGraphicEditState(Layer& target, const Layer& copy) {
    target.PlacedGraphicPlacement = copy.PlacedGraphicPlacement;
    target.PlacedGraphicSource = copy.PlacedGraphicSource;
    target.Data = copy.Data;
    target.Pixels = copy.Pixels;
    // Only the four round-trip fields that these edits touch are copied; anything else in the
    // target's PsdRoundTrip stays as it is. When the copy has none, the same four are emptied
    // instead of dropping the whole record.
    if (copy.PsdRoundTrip) {
        if (!target.PsdRoundTrip) target.PsdRoundTrip.emplace();
        target.PsdRoundTrip->PristineBlocks = copy.PsdRoundTrip->PristineBlocks;
        target.PsdRoundTrip->ContentSignature = copy.PsdRoundTrip->ContentSignature;
        target.PsdRoundTrip->PixelSignature = copy.PsdRoundTrip->PixelSignature;
        target.PsdRoundTrip->ImportedOffset = copy.PsdRoundTrip->ImportedOffset;
    } else if (target.PsdRoundTrip) {
        target.PsdRoundTrip->PristineBlocks.clear();
        target.PsdRoundTrip->ContentSignature.reset();
        target.PsdRoundTrip->PixelSignature.reset();
        target.PsdRoundTrip->ImportedOffset.reset();
    }
    target.MarkContentChanged();
}

// The narrower restore, for rasterizing: that edit changes the placement, the layer data and the
// pristine blocks but neither pixels nor source binding, so those keep their current values here.
// An edit that changes more must pass editState = true to PushPlacedGraphicStep, or undo would
// bring back only part of it.
void EnginePlacedGraphics::RestorePlacedGraphicState(Layer& target, const Layer& copy) {
    target.PlacedGraphicPlacement = copy.PlacedGraphicPlacement;
    target.Data = copy.Data;
    if (copy.PsdRoundTrip) {
        if (!target.PsdRoundTrip) target.PsdRoundTrip.emplace();
        target.PsdRoundTrip->PristineBlocks = copy.PsdRoundTrip->PristineBlocks;
    } else if (target.PsdRoundTrip) {
        target.PsdRoundTrip->PristineBlocks.clear();
    }
    target.MarkContentChanged();
}

// Records an edit that has already been made to the layer. Both states are cloned, so later
// changes to the live layer do not reach the history, and undo and redo run the same restore with
// a different copy.
void EnginePlacedGraphics::PushPlacedGraphicStep(const Layer& before, const Layer& after, std::string label,
                                                 bool editState) {
    const uint64_t id = after.Id;
    std::shared_ptr<const Layer> saved[] = {Layer::CloneLayer(before), Layer::CloneLayer(after)};
    auto restore = [this, id, editState](const Layer& copy, LayerList& layers) {
        // The layer is looked up by id at each undo or redo instead of being held by pointer,
        // since the list passed in may no longer contain it; then the step does nothing.
        Layer* target = LayerOps::FindLayerIn(layers, id);
        if (!target) return;
        editState ? RestorePlacedGraphicEditState(*target, copy) : RestorePlacedGraphicState(*target, copy);
        engine_.MutableDocument().MarkLayerPixelsChanged(*target);
    };
    // The action keeps both snapshots alive, so their combined size is what is reported to the
    // history as its cost.
    const int64_t bytes =
        LayerOps::EstimateLayerSnapshotBytes(*saved[0]) + LayerOps::EstimateLayerSnapshotBytes(*saved[1]);
    engine_.RecordingDocument().PushAction([restore, b = saved[0]](LayerList& layers) { restore(*b, layers); },
                                           [restore, a = saved[1]](LayerList& layers) { restore(*a, layers); },
                                           std::move(label), bytes);
    engine_.MarkDocumentChanged();
}

PlacedGraphicPlaceStatus EnginePlacedGraphics::PlaceEmbeddedSmartObjectFromBytes(
    std::span<const uint8_t> sourceData, std::string_view fileName, const DecodedPlacedGraphicSource* decoded) {
    return PlaceSmartObject(sourceData, fileName, "", "Place Embedded", decoded);
}

// Reports a missing file and an unusable one with different exceptions, which
// PrepareLinkedSmartObject turns into different statuses. The status query follows symbolic links,
// so a link to a regular file is accepted.
std::vector<uint8_t> EnginePlacedGraphics::ReadPlacedGraphicSourceFile(const std::filesystem::path& filePath) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(filePath, error);
    if (!std::filesystem::exists(status))
        throw FileNotFoundError("Could not open '" + filePath.string() + "': No such file or directory");
    // Devices and pipes are not sources, however they are named: opening a
    // pipe would wait for a writer.
    if (!std::filesystem::is_regular_file(status))
        throw IoError("Could not read '" + filePath.string() + "': not a regular file");
    return ReadFileBytes(filePath, MaxSourceFileBytes);
}

// Reads and decodes without changing the document. Status Placed here means only that the file
// could be read; whether it decoded is judged later by PlaceSmartObject from Decoded. A blank path
// or a missing file returns with Status at its initial value.
PreparedLinkedPlacedGraphic EnginePlacedGraphics::PrepareLinkedSmartObject(
    const std::filesystem::path& filePath) const {
    PreparedLinkedPlacedGraphic prepared;
    if (IsNullOrWhiteSpace(filePath.native())) return prepared;
    try {
        // The stored link is made absolute, so it does not depend on the working directory at a
        // later time. Normalizing is purely textual: "/a/b/../c" becomes "/a/c" without looking at
        // the disk.
        prepared.FullPath = std::filesystem::absolute(filePath).lexically_normal().string();
        prepared.Bytes = ReadPlacedGraphicSourceFile(prepared.FullPath);
    } catch (const FileNotFoundError&) {
        return prepared;
    } catch (const IoError&) {
        prepared.Status = PlacedGraphicPlaceStatus::UnreadableSource;
        return prepared;
    } catch (const std::filesystem::filesystem_error&) {
        prepared.Status = PlacedGraphicPlaceStatus::UnreadableSource;
        return prepared;
    }
    prepared.Decoded = TryDecodePlacedGraphicSource(prepared.Bytes);
    prepared.Status = PlacedGraphicPlaceStatus::Placed;
    return prepared;
}

PlacedGraphicPlaceStatus EnginePlacedGraphics::PlaceLinkedSmartObjectFromFile(const std::filesystem::path& filePath) {
    return PlaceLinkedSmartObject(PrepareLinkedSmartObject(filePath));
}

PlacedGraphicPlaceStatus EnginePlacedGraphics::PlaceLinkedSmartObject(const PreparedLinkedPlacedGraphic& prepared) {
    if (prepared.Status != PlacedGraphicPlaceStatus::Placed) return prepared.Status;
    return PlaceSmartObject(prepared.Bytes, std::filesystem::path(prepared.FullPath).filename().string(),
                            prepared.FullPath, "Place Linked", &prepared.Decoded);
}

// Shared by embedded and linked placing; a non-empty linkPath makes the layer linked. When decoded
// is given it must come from the same sourceData, because its pixels are shown while sourceData is
// what gets embedded. Nothing in the document changes until the source has decoded.
PlacedGraphicPlaceStatus EnginePlacedGraphics::PlaceSmartObject(std::span<const uint8_t> sourceData,
                                                                std::string_view fileName, const std::string& linkPath,
                                                                std::string label,
                                                                const DecodedPlacedGraphicSource* decoded) {
    if (sourceData.empty()) return PlacedGraphicPlaceStatus::EmptySource;
    if (engine_.GetDocument().Width <= 0 || engine_.GetDocument().Height <= 0)
        return PlacedGraphicPlaceStatus::NoCanvas;
    const DecodedPlacedGraphicSource own =
        decoded ? DecodedPlacedGraphicSource{} : TryDecodePlacedGraphicSource(sourceData);
    const DecodedPlacedGraphicSource& source = decoded ? *decoded : own;
    if (!source.Success)
        return source.Recognised ? PlacedGraphicPlaceStatus::DecodeFailed : PlacedGraphicPlaceStatus::UnsupportedSource;

    const auto w = static_cast<double>(source.Width), h = static_cast<double>(source.Height);
    PlacedGraphicPlacement placement;
    placement.SourceId = NewPlacedGraphicSourceId();
    // The new layer shows the source at its own size with its top left corner at the canvas
    // origin, even when that is larger than the canvas.
    placement.Quad = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    placement.Width = w;
    placement.Height = h;
    std::shared_ptr<Layer> layer =
        Layer::WithPixels(PlacedGraphicLayerName(fileName), static_cast<uint32_t>(source.Width),
                          static_cast<uint32_t>(source.Height), {}, LayerType::Raster);
    layer->PlacedGraphicPlacement = placement;
    layer->PlacedGraphicSource = PlacedGraphicSourceBinding{
        std::string(fileName),
        linkPath.empty() ? std::vector<uint8_t>(sourceData.begin(), sourceData.end()) : std::vector<uint8_t>{},
        linkPath};
    RenderPlacedGraphicSourcePixels(*layer, source.Rgba, source.Width, source.Height, placement.Quad);

    // The local layer serves only as a template: the id to publish is the one returned here, and
    // the tile layers are rebuilt after the document has the new layer.
    const uint64_t id = engine_.RecordingDocument().AddLayerFromTemplate(*layer, std::move(label));
    engine_.Rendering().ResetTileLayersFromDocument();
    engine_.PromoteRasterDocumentIfNeeded();
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("layer_added", Object({UInt("id", id), String("name", layer->Name)}));
    return PlacedGraphicPlaceStatus::Placed;
}

// Makes a raster layer its own embedded source. The pixels are encoded to PNG but not redrawn, so
// the layer looks the same afterwards. Encoding runs before the layer is touched, so an exception
// there leaves it unchanged.
PlacedGraphicConvertStatus EnginePlacedGraphics::ConvertLayerToSmartObject(uint64_t layerId) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId);
    if (!layer) return PlacedGraphicConvertStatus::MissingLayer;
    if (layer->Locked) return PlacedGraphicConvertStatus::Locked;
    if (layer->PlacedGraphicPlacement) return PlacedGraphicConvertStatus::AlreadyPlacedGraphic;
    if (!std::holds_alternative<RasterData>(layer->Data) || layer->Adjustment || layer->IsGroup)
        return PlacedGraphicConvertStatus::NotRasterLayer;
    if (!HasPixelBuffer(*layer)) return PlacedGraphicConvertStatus::EmptyRaster;

    const auto width = static_cast<int32_t>(layer->Width), height = static_cast<int32_t>(layer->Height);
    std::vector<uint8_t> png = PngCodec::EncodeWithOptions(
        std::span(layer->Pixels).first(static_cast<size_t>(layer->Width) * layer->Height * 4), width, height, nullptr);
    const std::shared_ptr<Layer> before = Layer::CloneLayer(*layer);
    const double x = layer->OffsetX, y = layer->OffsetY, w = layer->Width, h = layer->Height;
    PlacedGraphicPlacement placement;
    placement.SourceId = NewPlacedGraphicSourceId();
    // The quad is the layer's rectangle on the canvas: a 100 x 50 layer at offset (10, 20) gets
    // corners from (10, 20) to (110, 70). QuadOrigin notes the offset at which the quad was taken,
    // so the two have to be set together.
    placement.Quad = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    placement.QuadOrigin = {x, y};
    placement.Width = w;
    placement.Height = h;
    layer->PlacedGraphicPlacement = std::move(placement);
    layer->PlacedGraphicSource =
        PlacedGraphicSourceBinding{PlacedGraphicSourceFileName(layer->Name), std::move(png), ""};
    layer->Dirty = true;
    PushPlacedGraphicStep(*before, *layer, "Convert to Smart Object", true);
    return PlacedGraphicConvertStatus::Converted;
}

// Swaps the source of a placed layer and redraws it in the same buffer, giving the placement a new
// source id. With keepLink an existing link path is kept and sourceData is shown but not stored;
// otherwise the bytes are embedded. The refusals and the decoding come first, so a failed call
// leaves the layer as it was.
PlacedGraphicReplaceStatus EnginePlacedGraphics::ReplacePlacedGraphicContentsCore(
    uint64_t layerId, std::span<const uint8_t> sourceData, std::string_view fileName, const std::string& label,
    bool keepLink, const DecodedPlacedGraphicSource* decoded) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId);
    if (!layer) return PlacedGraphicReplaceStatus::MissingLayer;
    if (layer->Locked) return PlacedGraphicReplaceStatus::Locked;
    if (!layer->PlacedGraphicPlacement) return PlacedGraphicReplaceStatus::NotPlacedGraphic;
    if (!HasPixelBuffer(*layer)) return PlacedGraphicReplaceStatus::NoRenderTarget;
    const DecodedPlacedGraphicSource own =
        decoded ? DecodedPlacedGraphicSource{} : TryDecodePlacedGraphicSource(sourceData);
    const DecodedPlacedGraphicSource& source = decoded ? *decoded : own;
    if (!source.Success)
        return source.Recognised ? PlacedGraphicReplaceStatus::DecodeFailed
                                 : PlacedGraphicReplaceStatus::UnsupportedSource;

    // Signatures, offset and clone have to be taken before the redraw below, as they describe the
    // layer with its old contents.
    const uint64_t signature = PsdContentSignature::Compute(*layer);
    const uint64_t pixelSignature = PsdContentSignature::ComputePixelContent(*layer);
    const PointF offset{layer->OffsetX, layer->OffsetY};
    const std::shared_ptr<Layer> before = Layer::CloneLayer(*layer);
    PlacedGraphicPlacement old = *layer->PlacedGraphicPlacement;
    // Where the layer shows its source now, however it was moved since.
    old.Quad = *PlacedGraphicGeometry::QuadOnCanvas(*layer);
    // The layer keeps its size and offset; the new source keeps its own
    // proportions inside the old placement.
    const PlacedGraphicQuad quad = FitSourceIntoPlacement(old, source.Width, source.Height);
    RenderPlacedGraphicSourcePixels(*layer, source.Rgba, source.Width, source.Height, quad);
    if (layer->PsdRoundTrip) {
        layer->PsdRoundTrip->PristineBlocks.clear();
        layer->PsdRoundTrip->ContentSignature = signature;
        layer->PsdRoundTrip->PixelSignature = pixelSignature;
        layer->PsdRoundTrip->ImportedOffset = offset;
    }
    // Has to be read before the binding is overwritten on the next statement, which would lose the
    // old path.
    const std::string linkPath = keepLink && layer->PlacedGraphicSource ? layer->PlacedGraphicSource->LinkPath : "";
    layer->PlacedGraphicSource = PlacedGraphicSourceBinding{
        std::string(fileName),
        linkPath.empty() ? std::vector<uint8_t>(sourceData.begin(), sourceData.end()) : std::vector<uint8_t>{},
        linkPath};
    // Starts from a copy of the old placement so that fields not set below carry over. QuadOrigin
    // is renewed because the quad was computed for the layer's current offset.
    PlacedGraphicPlacement placement = old;
    placement.SourceId = NewPlacedGraphicSourceId();
    placement.Quad = quad;
    placement.QuadOrigin = {layer->OffsetX, layer->OffsetY};
    placement.Width = source.Width;
    placement.Height = source.Height;
    layer->PlacedGraphicPlacement = std::move(placement);
    layer->Dirty = true;
    engine_.MutableDocument().MarkLayerPixelsChanged(*layer);
    PushPlacedGraphicStep(*before, *layer, label, true);
    return PlacedGraphicReplaceStatus::Replaced;
}

// Drops the placement and keeps the pixels as they are. A layer with no visible pixel is refused,
// since nothing would be left to show once it is no longer redrawn from its source.
PlacedGraphicRasterizeStatus EnginePlacedGraphics::RasterizePlacedGraphicLayer(uint64_t layerId) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId);
    if (!layer) return PlacedGraphicRasterizeStatus::MissingLayer;
    if (layer->Locked) return PlacedGraphicRasterizeStatus::Locked;
    if (!layer->PlacedGraphicPlacement) return PlacedGraphicRasterizeStatus::NotPlacedGraphic;
    if (!HasRenderedPixels(*layer)) return PlacedGraphicRasterizeStatus::NoRenderedPixels;
    const std::shared_ptr<Layer> before = Layer::CloneLayer(*layer);
    if (!std::holds_alternative<RasterData>(layer->Data)) layer->Data = RasterData{};
    layer->PlacedGraphicPlacement.reset();
    if (layer->PsdRoundTrip) layer->PsdRoundTrip->PristineBlocks.clear();
    layer->Dirty = true;
    PushPlacedGraphicStep(*before, *layer, "Rasterize Layer", false);
    return PlacedGraphicRasterizeStatus::Rasterized;
}

// Returns a copy whose quad is where the layer sits now, with QuadOrigin matched to it. The
// layer's own binding wins; the PSD blocks are searched only when it has none. For a linked layer
// Data is empty, so Kind comes out as Unknown and the path has to be asked for separately.
std::optional<PlacedGraphicSource> EnginePlacedGraphics::TryGetPlacedGraphicSource(uint64_t layerId) const {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    if (!layer || !layer->PlacedGraphicPlacement) return std::nullopt;
    PlacedGraphicSource source;
    source.Placement = *layer->PlacedGraphicPlacement;
    source.Placement.Quad = *PlacedGraphicGeometry::QuadOnCanvas(*layer);
    source.Placement.QuadOrigin = {layer->OffsetX, layer->OffsetY};
    if (layer->PlacedGraphicSource) {
        source.FileName = layer->PlacedGraphicSource->FileName;
        source.Data = layer->PlacedGraphicSource->Data;
    } else if (std::optional<psd::PsdLinkedSource> bound = FindBoundPlacedGraphicSource(source.Placement.SourceId)) {
        source.FileName = std::move(bound->Name);
        source.Data = std::move(bound->Data);
    }
    source.Kind = ToCanonicalSourceKind(source.Data);
    return source;
}

// Searches the global PSD blocks kept by the document's layers, in layer order, and reads each
// region as version 1 and then version 2; the first source with the id wins. The blocks are parsed
// again on each call, so the match can be moved out of the temporary list.
std::optional<psd::PsdLinkedSource> EnginePlacedGraphics::FindBoundPlacedGraphicSource(
    std::string_view sourceId) const {
    for (const auto& layer : engine_.GetDocument().Layers) {
        if (!layer->PsdRoundTrip || !layer->PsdRoundTrip->GlobalBlocks || layer->PsdRoundTrip->GlobalBlocks->empty())
            continue;
        const std::span<const uint8_t> region(*layer->PsdRoundTrip->GlobalBlocks);
        for (const uint16_t version : {uint16_t{1}, uint16_t{2}}) {
            std::vector<psd::PsdLinkedSource> sources = psd::PsdPlacedGraphic::ReadLinkedSources(region, version);
            const auto found = std::find_if(sources.begin(), sources.end(),
                                            [&](const psd::PsdLinkedSource& s) { return s.Id == sourceId; });
            if (found != sources.end()) return std::move(*found);
        }
    }
    return std::nullopt;
}

std::optional<std::string> EnginePlacedGraphics::TryGetPlacedGraphicLinkTarget(uint64_t layerId) const {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    if (!layer || !layer->PlacedGraphicSource || layer->PlacedGraphicSource->LinkPath.empty()) return std::nullopt;
    return layer->PlacedGraphicSource->LinkPath;
}

// Gives a note only for a linked layer whose target cannot be found; no value means either that
// there is no link or that the file exists. The check does not throw, and a path that cannot be
// examined may count as missing.
std::optional<std::string> EnginePlacedGraphics::TryGetPlacedGraphicLinkNote(uint64_t layerId) const {
    const std::optional<std::string> target = TryGetPlacedGraphicLinkTarget(layerId);
    if (!target) return std::nullopt;
    std::error_code error;
    if (std::filesystem::exists(*target, error)) return std::nullopt;
    return PsdImportNotes::SmartObjectLinkMissingNote(engine_.GetDocument().GetLayerById(layerId)->Name, *target);
}

}  // namespace zamo
