/*
 * Estimates the bytes a history snapshot holds by walking a layer's members and adding up their
 * sizes. Small helpers size one buffer, string or list, larger ones combine them for one part of a
 * layer, and LayerBytes joins the parts. Bytes that belong to the layer are returned up the calls,
 * while shared buffers go into a SharedTally passed down by reference. The public functions create
 * that tally and add its total once at the end.
 */
#include <unordered_set>

#include "core/Unicode.h"
#include "document/LayerOps.h"

// What history snapshots hold, in bytes. The base counts (a fixed 256 per
// layer, the pixel and map buffers, 4 bytes per name character, 256 per
// effect) are extended by everything else a layer copy really duplicates:
// text, adjustment tables, styles, placement meshes and the per-layer part of
// the PSD round-trip payload. Immutable buffers that copies share (the PSD
// document resources, effect cache records) are held, not copied: they count
// once per estimate, however many layers refer to them.

namespace zamo::LayerOps {
namespace {

int64_t Size(const std::vector<uint8_t>& bytes) { return static_cast<int64_t>(bytes.size()); }
int64_t Size(const PixelBuffer& bytes) { return static_cast<int64_t>(bytes.size()); }
int64_t Size(const std::optional<std::vector<uint8_t>>& bytes) { return bytes ? Size(*bytes) : 0; }
// Four bytes for each unit Utf16Length counts, so "Sky" comes to 12.
int64_t TextBytes(std::string_view text) { return 4 * static_cast<int64_t>(Utf16Length(text)); }
// Counts the fixed size of each element only. Strings or buffers that an element owns must be
// added by the caller, as TextDataBytes does for the font of each style run.
template <typename T>
int64_t Records(const std::vector<T>& list) {
    return static_cast<int64_t>(list.size() * sizeof(T));
}

// Shared buffers seen so far, each counted once.
class SharedTally {
public:
    void Add(const void* key, int64_t bytes) {
        // insert reports true only for a key not seen before, so a repeated buffer adds nothing.
        // The key is the address: two buffers with equal content at different addresses both
        // count.
        if (key != nullptr && seen_.insert(key).second) total_ += bytes;
    }
    int64_t Total() const { return total_; }

private:
    std::unordered_set<const void*> seen_;
    int64_t total_ = 0;
};

int64_t TextDataBytes(const TextData& text) {
    int64_t bytes = TextBytes(text.Text) + TextBytes(text.Font) + Records(text.Effects) + Records(text.StyleRuns) +
                    Records(text.ParagraphRuns) + TextBytes(text.Warp.Kind) + Size(text.TyShRaw);
    // Records above covered the run structures themselves; this adds the font names they refer to.
    for (const TextStyleRun& run : text.StyleRuns) bytes += TextBytes(run.Font);
    for (const std::string& note : text.ParseDiagnostics) bytes += TextBytes(note);
    return bytes;
}

int64_t AdjustmentBytes(const Adjustment& adjustment) {
    return Size(adjustment.LutR) + Size(adjustment.LutG) + Size(adjustment.LutB) + Size(adjustment.FilterColor);
}

// Block keys are counted at their raw length, not at four bytes per character as names are.
int64_t BlockBytes(const std::vector<PsdRawTaggedBlock>& blocks) {
    int64_t bytes = 0;
    for (const PsdRawTaggedBlock& block : blocks) bytes += static_cast<int64_t>(block.Key.size()) + Size(block.Data);
    return bytes;
}

int64_t PathsBytes(const DocumentPaths& paths) {
    int64_t bytes = 0;
    for (const DocumentPath& path : paths.Paths) {
        bytes += TextBytes(path.Name);
        for (const PathContour& contour : path.Contours) bytes += Records(contour.Knots);
    }
    return bytes;
}

// Returns only what this payload owns. The parts held through pointers to shared objects go into
// the tally instead, so the caller has to add shared.Total() to get the full figure.
int64_t PsdRoundTripBytes(const PsdRoundTripPayload& psd, SharedTally& shared) {
    int64_t bytes = BlockBytes(psd.PristineBlocks) + BlockBytes(psd.EffectBlocks) + BlockBytes(psd.UnknownBlocks) +
                    Size(psd.VectorMask) + Size(psd.BlendingRestrictions) + Size(psd.BlendingRanges) +
                    Size(psd.NameSource) + (psd.RealUserMask ? Size(psd.RealUserMask->Pixels) : 0);
    for (const ExtraChannelInfo& info : psd.ExtraChannelInfos) bytes += TextBytes(info.Name);
    for (const ExtraChannelPlane& plane : psd.ExtraChannels) bytes += Size(plane.Data);
    if (psd.ImageResources) shared.Add(psd.ImageResources.get(), Size(*psd.ImageResources));
    if (psd.GlobalBlocks) shared.Add(psd.GlobalBlocks.get(), Size(*psd.GlobalBlocks));
    if (psd.Guides) shared.Add(psd.Guides.get(), Records(psd.Guides->Guides));
    if (psd.Paths) shared.Add(psd.Paths.get(), PathsBytes(*psd.Paths));
    if (psd.Slices) shared.Add(psd.Slices.get(), Records(psd.Slices->Slices));
    for (const auto* inks : {psd.InkPlanes.get(), psd.MergedInkPlanes.get()})
        if (inks) {
            // The planes are summed before the tally is asked, so a set already seen is measured
            // again but not added again. The same holds if both pointers name one set.
            int64_t planes = 0;
            for (const ExtraChannelPlane& plane : *inks) planes += Size(plane.Data);
            shared.Add(inks, planes);
        }
    if (psd.UnmaskedAlpha) shared.Add(psd.UnmaskedAlpha.get(), Size(psd.UnmaskedAlpha->Plane.Data));
    return bytes;
}

// The result leaves out everything put into the tally. A layer with 40,000 bytes of pixels, the
// name "Sky" and nothing else gives 256 + 40,000 + 12 = 40,268.
int64_t LayerBytes(const Layer& layer, SharedTally& shared) {
    int64_t bytes = 256 + Size(layer.Pixels) + Size(layer.Mask) + Size(layer.Heightmap) + Size(layer.WetnessMap) +
                    (layer.AdjustmentRawKey ? 4 : 0) + Size(layer.AdjustmentRawData) +
                    (layer.PlacedGraphicSource ? Size(layer.PlacedGraphicSource->Data) : 0) + TextBytes(layer.Name) +
                    256 * static_cast<int64_t>(layer.Effects.size());
    if (const auto* vector = std::get_if<VectorData>(&layer.Data))
        bytes += EstimateShapesBytes(vector->Shapes);
    else if (const auto* text = std::get_if<TextData>(&layer.Data))
        bytes += TextDataBytes(*text);

    bytes += Records(layer.Styles) + Records(layer.CurvePoints);
    if (layer.Adjustment) bytes += AdjustmentBytes(*layer.Adjustment);
    // The source's data is already in the sum above; only its strings are added here.
    if (layer.PlacedGraphicSource)
        bytes += TextBytes(layer.PlacedGraphicSource->FileName) + TextBytes(layer.PlacedGraphicSource->LinkPath);
    if (layer.PlacedGraphicPlacement) {
        bytes += TextBytes(layer.PlacedGraphicPlacement->SourceId);
        if (layer.PlacedGraphicPlacement->Warp) bytes += Records(layer.PlacedGraphicPlacement->Warp->MeshPoints);
    }
    if (layer.ImportNotes)
        for (const std::string& note : *layer.ImportNotes) bytes += TextBytes(note);
    if (layer.PsdRoundTrip) bytes += PsdRoundTripBytes(*layer.PsdRoundTrip, shared);
    // The loaded record is kept in a local, so that the key and the byte count come from the same
    // record.
    if (auto cache = layer.EffectCache.Load()) shared.Add(cache.get(), cache->ByteCount());
    return bytes;
}

}  // namespace

int64_t EstimateLayerSnapshotBytes(const Layer& layer) {
    SharedTally shared;
    // A separate statement, because C++ does not fix which operand of + is evaluated first:
    // Total() must be read after LayerBytes has filled the tally.
    const int64_t own = LayerBytes(layer, shared);
    return own + shared.Total();
}

int64_t EstimateLayerListSnapshotBytes(const LayerList& layers) {
    // One tally serves the whole list. Two layers that refer to the same 1,000-byte resource block
    // add 1,000 bytes here, whereas two single-layer estimates would add 2,000. Null entries are
    // skipped.
    SharedTally shared;
    int64_t bytes = 0;
    for (const auto& layer : layers)
        if (layer) bytes += LayerBytes(*layer, shared);
    return bytes + shared.Total();
}

// Each entry costs 8 bytes on top of its shape's own estimate; an empty span gives 0.
int64_t EstimateShapesBytes(std::span<const VectorShape> shapes) {
    int64_t bytes = 8 * static_cast<int64_t>(shapes.size());
    for (const VectorShape& shape : shapes) bytes += EstimateShapeBytes(shape);
    return bytes;
}

// A shape with an empty name and label costs 128 + 4 + 4 = 136 bytes, and a free path with ten
// points 136 + 160 = 296. Kinds other than free paths and SVG shapes end with the base sum.
int64_t EstimateShapeBytes(const VectorShape& shape) {
    const VectorShapeBase& base = ShapeBase(shape);
    // Colours are four bytes each; every kind carries its label.
    int64_t bytes = 128 + TextBytes(base.Name) + 4 + 4 + TextBytes(base.Label.Text);
    if (const auto* path = std::get_if<FreePathShape>(&shape)) {
        bytes += 16 * static_cast<int64_t>(path->Pts.size());
    } else if (const auto* svg = std::get_if<SvgShape>(&shape)) {
        bytes += TextBytes(svg->Kind) + TextBytes(svg->Svg) + (svg->Scene ? TextBytes(*svg->Scene) : 0) +
                 (svg->SceneIdentity ? TextBytes(*svg->SceneIdentity) : 0);
    }
    return bytes;
}

// An absent side counts as 0, so a map that the edit created costs only its After bytes.
int64_t EstimateAuxSnapshotBytes(const AuxMapSnapshot& aux) { return Size(aux.Before) + Size(aux.After); }

int64_t EstimateGeometryStateBytes(const LayerGeometryState& state) {
    return 256 + Size(state.Pixels) + Size(state.WetnessMap) + Size(state.Heightmap);
}

}  // namespace zamo::LayerOps
