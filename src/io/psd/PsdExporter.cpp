#include "io/psd/PsdExporter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <unordered_map>

#include "composite/CompositeOps.h"
#include "composite/CompositePlan.h"
#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "document/PsdContentSignature.h"
#include "io/OpaqueAlpha.h"
#include "io/psd/PsdAdjustmentsWriter.h"
#include "io/psd/PsdArtboards.h"
#include "io/psd/PsdEffectsWriter.h"
#include "io/psd/PsdFillLayers.h"
#include "io/psd/PsdHeaderValues.h"
#include "io/psd/PsdImageResources.h"
#include "io/psd/PsdInks.h"
#include "io/psd/PsdPatternBlock.h"
#include "io/psd/PsdPlacedGraphics.h"
#include "io/psd/PsdTypeReader.h"
#include "io/psd/PsdTypeWriter.h"
#include "io/psd/PsdWriter.h"

namespace zamo::psd::PsdExporter {

bool IsKeptFillLayer(const Layer& layer);

namespace {

// PSD (version 1) limits: a side of 30000 pixels and 2-byte row lengths.
constexpr uint32_t MaxPsdSide = 30000;

// Raised while writing version 1 when something needs PSB's wider fields;
// the export then starts again as PSB.
struct NeedsPsb {};

// Blocks the codec writes or interprets itself, so never written again as
// kept unknown blocks.
bool IsHandledKey(std::string_view key) {
    static const std::set<std::string, std::less<>> Keys = {
        "lsct", "curv", "grdm", "hue2", "brit", "levl", "phfl", "iOpa", "TySh", "lfx2", "lmfx", "lfxs",
        "lrFX", "luni", "lspf", "fxrp", "knko", "infx", "clbl", "PlLd", "SoLd", "SoLE", "brst", "lyid",
        "lclr", "lnsr", "lyvr", "ZAMO", "DURV", "vmsk", "SoCo", "blnc", "mixr", "selc", "invr", "thrs",
        "post", "expA", "blwh", "vibA", "clrL", "nvrt", "glbl", "artb", "CgEd"};
    return Keys.count(key) != 0;
}

// An artboard's block: the one read, with all it holds beyond the model,
// while it still says what the frame is; else one made from the frame.
std::vector<uint8_t> ArtboardBlock(const ArtboardFrame& frame, const PsdRoundTripPayload* p) {
    if (p)
        for (const PsdRawTaggedBlock& b : p->UnknownBlocks)
            if (b.Key == "artb" && PsdArtboards::ParseArtboardBlock(b.Data) == frame) return b.Data;
    return PsdArtboards::BuildArtboardBlock(frame);
}

bool IsGroupLayer(const Layer& layer) { return layer.IsGroup || layer.Type == LayerType::Group; }

// How a layer whose import multiplied its vector mask into its alpha is
// written: with the alpha the mask turns back into the layer's, beside the
// mask; where no alpha does (the layer was painted past what the mask lets
// through), with its own alpha and the mask switched off, which every reader
// leaves unapplied.
struct MaskedAlpha {
    std::optional<std::vector<uint8_t>> Alpha;
};

std::optional<MaskedAlpha> PlanMaskedAlpha(const Layer& layer, uint32_t canvasWidth, uint32_t canvasHeight) {
    const PsdRoundTripPayload* p = layer.PsdRoundTrip ? &*layer.PsdRoundTrip : nullptr;
    if (!p || !p->UnmaskedAlpha || !p->VectorMask || p->VectorMask->empty() || IsKeptFillLayer(layer))
        return std::nullopt;
    const PsdFillLayers::VectorMask mask = PsdFillLayers::ParseVectorMask(*p->VectorMask);
    if (mask.Disabled || mask.Paths.empty()) return std::nullopt;
    return MaskedAlpha{PsdFillLayers::AlphaUnderVectorMask(layer, mask, static_cast<int32_t>(canvasWidth),
                                                           static_cast<int32_t>(canvasHeight))};
}

// An unedited shape layer whose import spread its colour past the stored
// pixels (its vector mask softened): the rectangle it stored, with that
// alpha in its colour, which the next import spreads the same way.
std::shared_ptr<Layer> StoredShape(const Layer& layer) {
    const PsdRoundTripPayload* p = layer.PsdRoundTrip ? &*layer.PsdRoundTrip : nullptr;
    if (!p || !p->UnmaskedAlpha || layer.Pixels.size() < 4 || !IsKeptFillLayer(layer)) return nullptr;
    const PsdStoredAlpha& stored = *p->UnmaskedAlpha;
    const uint64_t count =
        uint64_t(static_cast<uint32_t>(stored.Plane.Width)) * static_cast<uint32_t>(stored.Plane.Height);
    if (stored.Plane.BytesPerSample != 1 || stored.Plane.Data.size() != count) return nullptr;
    std::shared_ptr<Layer> shape = Layer::CloneLayer(layer);
    std::vector<uint8_t> pixels(static_cast<size_t>(count) * 4);
    for (size_t i = 0; i < stored.Plane.Data.size(); ++i) {
        std::copy_n(layer.Pixels.begin(), 3, pixels.begin() + 4 * i);
        pixels[4 * i + 3] = stored.Plane.Data[i];
    }
    shape->Pixels = std::move(pixels);
    shape->Width = static_cast<uint32_t>(stored.Plane.Width);
    shape->Height = static_cast<uint32_t>(stored.Plane.Height);
    shape->OffsetX = static_cast<float>(stored.Left);
    shape->OffsetY = static_cast<float>(stored.Top);
    shape->MarkContentChanged();
    return shape;
}

// Whether the layer keeps a shape's stroke block with the stroke on.
bool KeepsOwnStroke(const PsdRoundTripPayload& p) {
    return std::any_of(p.UnknownBlocks.begin(), p.UnknownBlocks.end(), [](const PsdRawTaggedBlock& b) {
        return b.Key == "vstk" && PsdFillLayers::VectorStrokeIsOn(b.Data);
    });
}

// The vector mask's block with its disable flag set.
std::vector<uint8_t> DisabledVectorMask(std::vector<uint8_t> block) {
    if (block.size() >= 8) block[7] |= 4;
    return block;
}

// The colour planes of `count` RGBA pixels in the mode's stored form.
// The composite's alpha as one big-endian plane of 1, 2 or 4 bytes a sample
// (a 32-bit sample is a float of 0..1).
std::vector<uint8_t> TransparencyPlane(std::span<const uint8_t> rgba, uint64_t count, int bytesPerSample) {
    std::vector<uint8_t> plane(static_cast<size_t>(count) * static_cast<size_t>(bytesPerSample));
    const uint64_t whole = std::min<uint64_t>(count, rgba.size() / 4);
    for (uint64_t i = 0; i < whole; ++i) {
        const uint8_t a = rgba[4 * i + 3];
        uint8_t* out = plane.data() + i * static_cast<uint64_t>(bytesPerSample);
        if (bytesPerSample == 1) {
            out[0] = a;
        } else if (bytesPerSample == 2) {
            out[0] = out[1] = a;  // a x 257
        } else {
            StoreU32BE(out, std::bit_cast<uint32_t>(static_cast<float>(a) / 255.0f));
        }
    }
    return plane;
}

// CMYK goes through the document's profile when there is one, else by the
// direct conversion.
std::vector<std::vector<uint8_t>> ColourPlanes(std::span<const uint8_t> rgba, uint64_t count, ColorMode mode,
                                               const PsdInks::InkTransform* inks) {
    const int channels = PsdChannelCount(mode);
    std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(channels),
                                             std::vector<uint8_t>(static_cast<size_t>(count)));
    const uint64_t whole = std::min<uint64_t>(count, rgba.size() / 4);
    if (HeaderMode(mode) == 4 && inks) inks->ToStoredInks(rgba, whole, planes);
    ParallelFor(
        0, static_cast<int64_t>(whole),
        [&](int64_t from, int64_t to) {
            for (int64_t i = from; i < to; ++i) {
                const uint8_t* p = rgba.data() + 4 * i;
                switch (HeaderMode(mode)) {
                    case 1: planes[0][i] = RgbToGray(p[0], p[1], p[2]); break;
                    case 4: {
                        if (inks) break;
                        const std::array<uint8_t, 4> ink = RgbToStoredInks(p[0], p[1], p[2]);
                        for (size_t c = 0; c < 4; ++c) planes[c][i] = ink[c];
                        break;
                    }
                    case 9: {
                        const uint32_t lab = RgbToLab(p[0], p[1], p[2]);
                        planes[0][i] = static_cast<uint8_t>(lab);
                        planes[1][i] = static_cast<uint8_t>(lab >> 8);
                        planes[2][i] = static_cast<uint8_t>(lab >> 16);
                        break;
                    }
                    default:
                        planes[0][i] = p[0];
                        planes[1][i] = p[1];
                        planes[2][i] = p[2];
                }
            }
        },
        4096);
    // Pixels the buffer does not hold are transparent black.
    if (HeaderMode(mode) == 4)
        for (uint64_t i = whole; i < count; ++i) planes[0][i] = planes[1][i] = planes[2][i] = 255, planes[3][i] = 0;
    return planes;
}

std::vector<uint8_t> Rle(std::span<const uint8_t> samples, uint64_t rowBytes, uint64_t rows, int rowLengthBytes) {
    try {
        return PsdWriter::RleCompressRows(samples, rowBytes, rows, rowLengthBytes);
    } catch (const ZamoException&) {
        // Only a row too long for the 2-byte table fails here.
        if (rowLengthBytes == 2) throw NeedsPsb{};
        throw;
    }
}

// The layer rectangle: whole pixels by floor, so the rectangle always has
// the width and height the channels are encoded with.
struct Rect {
    int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
};

// Where the layer's pixels are drawn: a text layer's bitmap sits at its
// layout offset from the layer's own.
Rect LayerRect(const Layer& layer) {
    const CompositeRows::Origin origin = CompositeRows::LayerOrigin(layer);
    const int64_t left = origin.X;
    const int64_t top = origin.Y;
    const int64_t right = left + layer.Width;
    const int64_t bottom = top + layer.Height;
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (left < lo || top < lo || right > hi || bottom > hi)
        throw OverflowError("The layer \"" + layer.Name + "\" lies outside the coordinates a PSD file can hold.");
    return {static_cast<int32_t>(top), static_cast<int32_t>(left), static_cast<int32_t>(bottom),
            static_cast<int32_t>(right)};
}

void WriteTaggedBlock(PsdWriter& w, int version, std::string_view key, std::span<const uint8_t> data) {
    w.WriteAscii(PsdLengthReader::WrittenSignature(version, key));
    w.WriteAscii(key);
    const uint64_t length = (data.size() + 1) / 2 * 2;
    w.WriteSized(length, PsdLengthReader::WrittenTaggedBlockLengthWidth(version, key),
                 "tagged block '" + std::string(key) + "'");
    w.WriteBytes(data);
    if (data.size() & 1) w.WriteU8(0);
}

// "luni" and kept unknown blocks: the exact length, one pad byte after an
// odd length that the length does not count.
void WriteExactBlock(PsdWriter& w, int version, std::string_view key, std::span<const uint8_t> data) {
    w.WriteAscii(PsdLengthReader::WrittenSignature(version, key));
    w.WriteAscii(key);
    w.WriteSized(data.size(), PsdLengthReader::WrittenTaggedBlockLengthWidth(version, key),
                 "tagged block '" + std::string(key) + "'");
    w.WriteBytes(data);
    if (data.size() & 1) w.WriteU8(0);
}

std::vector<uint8_t> U32Bytes(uint32_t v) {
    std::vector<uint8_t> b(4);
    StoreU32BE(b.data(), v);
    return b;
}

void WriteRange(PsdWriter& w, const BlendIfRange& r) {
    w.WriteU8(r.BlackStart);
    w.WriteU8(r.BlackEnd);
    w.WriteU8(r.WhiteStart);
    w.WriteU8(r.WhiteEnd);
}

// The model's ranges, else a kept field of another length than the 40 bytes
// the model reads, else full ranges.
void WriteBlendingRanges(PsdWriter& w, const std::optional<BlendIfRanges>& model, const std::vector<uint8_t>* kept) {
    PsdWriter ranges;
    const BlendIfRanges defaults;
    if (!model && kept && !kept->empty() && kept->size() != 40) {
        ranges.WriteBytes(*kept);
    } else {
        const BlendIfRanges& r = model ? *model : defaults;
        WriteRange(ranges, r.ThisLayer);
        WriteRange(ranges, r.Underlying);
        for (size_t i = 0; i < 4; ++i) {
            WriteRange(ranges, r.ThisLayerChannels[i]);
            WriteRange(ranges, r.UnderlyingChannels[i]);
        }
    }
    w.WriteU32(static_cast<uint32_t>(ranges.Size()));
    w.WriteBytes(ranges.Bytes());
}

bool HasMaskParameters(const Layer& layer) {
    return layer.UserMaskDensity || layer.UserMaskFeather || layer.VectorMaskDensity || layer.VectorMaskFeather;
}

// With parameters the body is long enough that readers take it for the long
// form, so it is written in the long form with an empty real mask, as
// Photoshop does.
bool NeedsEmptyRealMask(const Layer& layer, bool includeReal) {
    const bool real = includeReal && layer.PsdRoundTrip && layer.PsdRoundTrip->RealUserMask;
    return layer.MaskBounds && HasMaskParameters(layer) && !real;
}

MaskInfo MaskFromLayer(const Layer& layer, const LayerMaskBounds& b, bool includeReal) {
    MaskInfo info;
    info.Top = b.Top, info.Left = b.Left, info.Bottom = b.Bottom, info.Right = b.Right;
    info.DefaultColor = layer.MaskDefaultColor;
    info.Flags = static_cast<uint8_t>((layer.MaskPositionRelative ? 1 : 0) | (layer.MaskDisabled ? 2 : 0) |
                                      (layer.MaskInvertOnBlend ? 4 : 0) | (layer.MaskFromRenderedData ? 8 : 0) |
                                      (layer.PsdRoundTrip ? layer.PsdRoundTrip->MaskFlags & 0xE0 : 0));
    info.UserMaskDensity = layer.UserMaskDensity;
    info.UserMaskFeather = layer.UserMaskFeather;
    info.VectorMaskDensity = layer.VectorMaskDensity;
    info.VectorMaskFeather = layer.VectorMaskFeather;
    if (includeReal && layer.PsdRoundTrip && layer.PsdRoundTrip->RealUserMask) {
        const PsdRealUserMask& real = *layer.PsdRoundTrip->RealUserMask;
        info.HasReal = true;
        info.RealFlags = real.Flags;
        info.RealBackground = real.DefaultColor;
        info.RealTop = real.Top, info.RealLeft = real.Left, info.RealBottom = real.Bottom, info.RealRight = real.Right;
    }
    if (NeedsEmptyRealMask(layer, includeReal)) info.HasReal = true;
    return info;
}

std::optional<std::vector<uint8_t>> BuildDurvSidecar(const Layer& layer) {
    if (!layer.Heightmap && !layer.WetnessMap) return std::nullopt;
    PsdWriter w;
    const size_t h = layer.Heightmap ? layer.Heightmap->size() : 0;
    const size_t wet = layer.WetnessMap ? layer.WetnessMap->size() : 0;
    w.WriteAscii("DURV");
    w.WriteU16(1);
    w.WriteU32(layer.Width);
    w.WriteU32(layer.Height);
    w.WriteU32(static_cast<uint32_t>(layer.Pixels.size()));
    w.WriteU32(static_cast<uint32_t>(h));
    w.WriteU32(static_cast<uint32_t>(wet));
    w.WriteU64(static_cast<uint64_t>(layer.WetnessUpdatedUnixMs));
    w.WriteF32(layer.DryingHalfLifeSecs);
    w.WriteF32(layer.ImpastoDepth);
    w.WriteF32(layer.ImpastoAngle);
    w.WriteF32(layer.ImpastoAltitude);
    w.WriteBytes(layer.Pixels);
    if (layer.Heightmap) w.WriteBytes(*layer.Heightmap);
    if (layer.WetnessMap) w.WriteBytes(*layer.WetnessMap);
    return w.Take();
}

uint32_t LockBits(const Layer& layer) {
    // The file's own value while it still says what the layer's locks say.
    if (layer.PsdRoundTrip && layer.PsdRoundTrip->ProtectionFlags) {
        const auto kept = static_cast<uint32_t>(*layer.PsdRoundTrip->ProtectionFlags);
        const ProtectionLocks locks = LocksFromProtection(kept);
        if (locks.Flags == layer.LockFlags && locks.Locked == layer.Locked) return kept;
    }
    if (layer.LockFlags != LayerLockFlags::None || layer.Locked) {
        const auto flags = static_cast<uint32_t>(layer.EffectiveLockFlags());
        // "Lock all" is its own bit; bit 3 would mean the artboard nesting lock.
        return (flags & 7u) | ((flags & 7u) == 7u ? 0x80000000u : 0u);
    }
    return layer.PsdRoundTrip && layer.PsdRoundTrip->ProtectionFlags
               ? static_cast<uint32_t>(*layer.PsdRoundTrip->ProtectionFlags)
               : 0u;
}

// A one-byte flag followed by three bytes of padding, read as four bytes.
constexpr uint32_t FlagOn = 0x01000000u;

// A layer's kept "knko" value while it still says what the layer's flag
// says, else the flag.
uint32_t GroupBlendValue(const std::optional<int32_t>& kept, bool flag) {
    if (kept && (*kept != 0) == flag) return static_cast<uint32_t>(*kept);
    return flag ? FlagOn : 0u;
}

// A group's "blend clipped layers as group" and "blend interior effects as
// group" are kept as read but never set on import (the editor does not apply
// a group's values), so a cleared flag on a read group is no edit: the file's
// value is written back. A flag the user set is written as set. A layer's
// follow its flags, which the import sets.
uint32_t KeptGroupBlendValue(const Layer& layer, const std::optional<int32_t>& kept, bool flag) {
    if (layer.Type != LayerType::Group) return GroupBlendValue(kept, flag);
    if (kept && (!flag || *kept != 0)) return static_cast<uint32_t>(*kept);
    return flag ? FlagOn : 0u;
}

enum class RecordKind { Plain, Divider, Opener };

struct RecordPlan {
    const Layer* Source = nullptr;
    RecordKind Kind = RecordKind::Plain;
};

// Layer records bottom first: every group is written as a divider below its
// first member and an opener above its last, as PSD readers rebuild groups
// from such pairs.
std::vector<RecordPlan> PlanRecords(const LayerList& layers) {
    std::unordered_map<uint64_t, const Layer*> groups;
    for (const auto& layer : layers)
        if (layer && IsGroupLayer(*layer)) groups.emplace(layer->Id, layer.get());
    std::set<uint64_t> closed;
    auto chain = [&](const Layer& layer) {
        std::vector<uint64_t> ids;
        std::optional<uint64_t> parent = layer.ParentId;
        while (parent && groups.count(*parent) && !closed.count(*parent) && ids.size() <= layers.size()) {
            if (std::find(ids.begin(), ids.end(), *parent) != ids.end()) break;  // a cycle
            ids.push_back(*parent);
            parent = groups.at(*parent)->ParentId;
        }
        std::reverse(ids.begin(), ids.end());
        return ids;
    };
    std::vector<RecordPlan> plan;
    std::vector<uint64_t> open;
    auto close = [&] {
        closed.insert(open.back());
        plan.push_back({groups.at(open.back()), RecordKind::Opener});
        open.pop_back();
    };
    for (const auto& layer : layers) {
        if (!layer || layer->IsSectionDivider) continue;
        const bool group = IsGroupLayer(*layer);
        if (group && closed.count(layer->Id)) continue;
        std::vector<uint64_t> target = chain(*layer);
        if (group) target.push_back(layer->Id);
        auto isPrefix = [&] {
            return open.size() <= target.size() && std::equal(open.begin(), open.end(), target.begin());
        };
        while (!isPrefix()) close();
        for (size_t k = open.size(); k < target.size(); ++k) {
            plan.push_back({groups.at(target[k]), RecordKind::Divider});
            open.push_back(target[k]);
        }
        if (group)
            close();
        else
            plan.push_back({layer.get(), RecordKind::Plain});
    }
    while (!open.empty()) close();
    return plan;
}

struct Inputs {
    const LayerList& Layers;
    uint32_t Width, Height;
    std::span<const uint8_t> Composite;
    ColorMode Mode;
    BitsPerChannel Depth;
    std::span<const PsdRawTaggedBlock> DocumentRoundTrip;
    double ResolutionPpi = 72;
    const PsdTypeLookup& Type;
    // The document's CMYK profile's conversion, for a CMYK export.
    std::shared_ptr<const PsdInks::InkTransform> Inks = nullptr;
    // The document's guides as they are now (none leaves those of the
    // file), its paths and its slices.
    const PsdDocumentRecords& Records;
};

// The document's extra channels when they still fit the canvas and depth.
const PsdRoundTripPayload* ResolveExtraChannels(const Inputs& in) {
    for (const auto& layer : in.Layers) {
        if (!layer || !layer->PsdRoundTrip || layer->PsdRoundTrip->ExtraChannels.empty()) continue;
        const PsdRoundTripPayload& p = *layer->PsdRoundTrip;
        const int bps = PsdBytesPerSample(in.Depth);
        for (const ExtraChannelPlane& plane : p.ExtraChannels)
            if (plane.Width != static_cast<int32_t>(in.Width) || plane.Height != static_cast<int32_t>(in.Height) ||
                plane.BytesPerSample != bps || plane.Data.size() < uint64_t{in.Width} * in.Height * bps)
                return nullptr;
        return &p;
    }
    return nullptr;
}

// The resolution block alone: the document's pixels per inch in 16.16 fixed
// point (half away from zero, saturated; 72 for a value that is no number).
std::vector<uint8_t> ResolutionSection(double ppi) {
    if (!(ppi > 0) || !std::isfinite(ppi)) ppi = 72;
    const double fixed = std::round(ppi * 65536);
    const int32_t stored = fixed >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(fixed);
    PsdWriter w;
    w.WriteAscii("8BIM");
    w.WriteU16(1005);
    w.WriteU16(0);
    w.WriteU32(16);
    for (int i = 0; i < 2; ++i) {
        w.WriteI32(stored);
        w.WriteU16(1);  // pixels per inch
        w.WriteU16(1);  // inches
    }
    return w.Take();
}

void WriteResourceBlock(PsdWriter& w, uint16_t id, std::span<const uint8_t> data) {
    w.WriteAscii("8BIM");
    w.WriteU16(id);
    w.WriteU16(0);
    w.WriteU32(static_cast<uint32_t>(data.size()));
    w.WriteBytes(data);
    if (data.size() & 1) w.WriteU8(0);
}

std::vector<uint8_t> EncodeGuides(const DocumentGuides& guides) {
    PsdWriter w;
    w.WriteU32(guides.Version);
    w.WriteU32(guides.HorizontalGridCycle);
    w.WriteU32(guides.VerticalGridCycle);
    w.WriteU32(static_cast<uint32_t>(guides.Guides.size()));
    for (const DocumentGuide& g : guides.Guides) {
        // The location is signed: a guide left of or above the canvas stays there.
        w.WriteI32(SaturateToInt32(std::round(g.Position * 32)));
        w.WriteU8(static_cast<uint8_t>(g.Direction));
    }
    return w.Take();
}

std::vector<uint8_t> EncodeLayerComps(const PsdLayerComps& comps) {
    PsdWriter w;
    w.WriteU32(comps.DescriptorVersion);
    w.WriteUnicodeString(comps.DescriptorName);
    w.WriteU32(static_cast<uint32_t>(comps.ClassId.size()));
    w.WriteBytes(comps.ClassId);
    w.WriteU32(1);
    w.WriteU32(static_cast<uint32_t>(comps.ListKey.size()));
    w.WriteBytes(comps.ListKey);
    w.WriteAscii("VlLs");
    w.WriteU32(static_cast<uint32_t>(comps.CompCount));
    return w.Take();
}

// The imported section with the resources that describe the document as it
// was dropped, or rewritten from the model; unchanged when it does not walk
// to its end.
std::vector<uint8_t> RewriteResources(std::span<const uint8_t> resources, const std::set<uint16_t>& drop,
                                      const DocumentGuides* guides, const PsdLayerComps* comps) {
    std::vector<ResourceBlock> blocks;
    uint64_t at = 0;
    while (at < resources.size()) {
        std::optional<ResourceBlock> b = PsdExtraChannels::TryParseBlock(resources, at);
        if (!b) return {resources.begin(), resources.end()};
        at = b->Next;
        blocks.push_back(*b);
    }
    PsdWriter w;
    for (const ResourceBlock& b : blocks) {
        if (drop.count(b.Id)) continue;
        if (b.Id == 1032 && guides)
            WriteResourceBlock(w, 1032, EncodeGuides(*guides));
        else if (b.Id == 1065 && comps && comps->CompCount == 0)
            WriteResourceBlock(w, 1065, EncodeLayerComps(*comps));
        else
            w.WriteBytes(resources.subspan(static_cast<size_t>(b.Start), static_cast<size_t>(b.Next - b.Start)));
    }
    return w.Take();
}

// The version-info resource (1057) says whether the file has a real merged
// image; an export always writes one, so a kept "no" becomes "yes".
std::vector<uint8_t> MarkMergedImageReal(std::vector<uint8_t> resources) {
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources))
        if (b.Id == 1057 && b.Data.size() >= 5 && b.Data[4] == 0)
            resources[static_cast<size_t>(b.Data.data() - resources.data()) + 4] = 1;
    return resources;
}

// The resources hold an ICC profile of CMYK colour.
bool CarriesCmykProfile(std::span<const uint8_t> resources) {
    const std::optional<std::vector<uint8_t>> icc = PsdEmbeddedProfile::TryReadIccProfileBytes(resources);
    return icc && PsdInks::IsCmykProfile(*icc);
}

// The payload whose image resources the document was read with: the first
// that holds any.
const PsdRoundTripPayload* ResourceSource(const LayerList& layers) {
    for (const auto& layer : layers)
        if (layer && layer->PsdRoundTrip && layer->PsdRoundTrip->ImageResources &&
            !layer->PsdRoundTrip->ImageResources->empty())
            return &*layer->PsdRoundTrip;
    return nullptr;
}

// The kept profile's conversion into inks, for a CMYK export.
std::shared_ptr<const PsdInks::InkTransform> DocumentInks(const LayerList& layers, ColorMode mode) {
    const PsdRoundTripPayload* source = mode == ColorMode::Cmyk ? ResourceSource(layers) : nullptr;
    if (!source) return nullptr;
    const std::optional<std::vector<uint8_t>> icc = PsdEmbeddedProfile::TryReadIccProfileBytes(*source->ImageResources);
    return icc ? PsdInks::InkTransform::TryCreate(*icc) : nullptr;
}

// The document's global light where an effect follows it: the angle the
// layers carry and the altitude of the first bevel that follows it (else the
// kept one, else 30 degrees).
struct GlobalLight {
    int32_t Angle = 120;
    std::optional<int32_t> Altitude;
};
std::optional<GlobalLight> FollowedGlobalLight(const LayerList& layers) {
    std::optional<GlobalLight> light;
    for (const auto& layer : layers) {
        if (!layer) continue;
        for (const auto& effect : layer->Effects) {
            if (!effect || !effect->UseGlobalLight()) continue;
            if (!light)
                light = GlobalLight{SaturateToInt32(std::nearbyint(CompositeOps::ResolveGlobalLightAngle(layers))), {}};
            if (!light->Altitude && effect->Kind() == "BevelEmboss")
                light->Altitude = SaturateToInt32(std::nearbyint(effect->Altitude()));
        }
    }
    return light;
}

// The resources with the global light's angle (1037) and altitude (1049)
// where effects follow it: a kept block that says the same stays as it is,
// and a missing one that would read as the same stays missing.
std::vector<uint8_t> WithGlobalLight(std::vector<uint8_t> resources, const LayerList& layers) {
    const std::optional<GlobalLight> light = FollowedGlobalLight(layers);
    if (!light) return resources;
    std::optional<int32_t> keptAltitude;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources))
        if (b.Id == 1049 && b.Data.size() >= 4) keptAltitude = static_cast<int32_t>(LoadU32BE(b.Data.data()));
    const int32_t altitude = light->Altitude.value_or(keptAltitude.value_or(30));
    // Blocks this reader does not walk are kept whole, the light's after them.
    uint64_t walked = 0;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) walked = b.Next;
    PsdWriter w;
    if (walked != resources.size()) {
        w.WriteBytes(resources);
        WriteResourceBlock(w, 1037, U32Bytes(static_cast<uint32_t>(light->Angle)));
        WriteResourceBlock(w, 1049, U32Bytes(static_cast<uint32_t>(altitude)));
        return w.Take();
    }
    bool angleWritten = false, altitudeWritten = false;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        if (b.Id == 1037 || b.Id == 1049) {
            const int32_t value = b.Id == 1037 ? light->Angle : altitude;
            (b.Id == 1037 ? angleWritten : altitudeWritten) = true;
            if (b.Data.size() != 4 || static_cast<int32_t>(LoadU32BE(b.Data.data())) != value) {
                WriteResourceBlock(w, b.Id, U32Bytes(static_cast<uint32_t>(value)));
                continue;
            }
        }
        w.WriteBytes(std::span<const uint8_t>(resources).subspan(static_cast<size_t>(b.Start),
                                                                 static_cast<size_t>(b.Next - b.Start)));
    }
    // A missing block reads as 120 and 30 degrees.
    if (!angleWritten && light->Angle != 120)
        WriteResourceBlock(w, 1037, U32Bytes(static_cast<uint32_t>(light->Angle)));
    if (!altitudeWritten && altitude != 30) WriteResourceBlock(w, 1049, U32Bytes(static_cast<uint32_t>(altitude)));
    return w.Take();
}

// The resources with the document's guides (1032) as they are now: a kept
// block that reads as the same guides stays as it is, and a document without
// guides adds none. A section this reader does not walk to its end is kept
// as it is.
std::vector<uint8_t> WithGuides(std::vector<uint8_t> resources, const DocumentGuides* guides) {
    if (!guides) return resources;
    const std::optional<DocumentGuides> kept = PsdDocumentResources::TryReadGuides(resources);
    if (kept ? *kept == *guides : guides->Guides.empty()) return resources;
    uint64_t walked = 0;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) walked = b.Next;
    if (walked != resources.size()) return resources;
    PsdWriter w;
    bool written = false;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        if (b.Id == 1032) {
            // Readers take the first block; a later one would only contradict it.
            if (!written) WriteResourceBlock(w, 1032, EncodeGuides(*guides));
            written = true;
            continue;
        }
        w.WriteBytes(std::span<const uint8_t>(resources).subspan(static_cast<size_t>(b.Start),
                                                                 static_cast<size_t>(b.Next - b.Start)));
    }
    if (!written) WriteResourceBlock(w, 1032, EncodeGuides(*guides));
    return w.Take();
}

// The resources with the document's paths and slices added where they hold
// none of either: kept path (1025, 2000 to 2999) or slice (1050) resources
// are written as they were read (a kept path's points and a kept slice's
// rectangle then follow the model: WithPoints, WithBounds). A section this reader does not walk to its
// end is kept as it is.
std::vector<uint8_t> WithPathsAndSlices(std::vector<uint8_t> resources, const PsdDocumentRecords& records) {
    const bool hasPaths = records.Paths && (!records.Paths->Paths.empty() || !records.Paths->ClippingPathName.empty());
    const bool hasSlices = records.Slices && !records.Slices->Slices.empty();
    if (!hasPaths && !hasSlices) return resources;
    uint64_t walked = 0;
    bool keptPaths = false, keptSlices = false;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(resources)) {
        walked = b.Next;
        keptPaths = keptPaths || b.Id == 1025 || (b.Id >= 2000 && b.Id <= 2999);
        keptSlices = keptSlices || b.Id == 1050;
    }
    if (walked != resources.size()) return resources;
    PsdWriter w;
    w.WriteBytes(resources);
    if (hasPaths && !keptPaths) w.WriteBytes(PsdDocumentPaths::WriteBlocks(*records.Paths));
    if (hasSlices && !keptSlices) w.WriteBytes(PsdDocumentSlices::WriteBlock(*records.Slices));
    return w.Take();
}

std::vector<uint8_t> KeptImageResources(const Inputs& in, bool writesExtraChannels);

std::vector<uint8_t> ImageResources(const Inputs& in, bool writesExtraChannels) {
    std::vector<uint8_t> resources = WithPathsAndSlices(
        WithGuides(WithGlobalLight(KeptImageResources(in, writesExtraChannels), in.Layers), in.Records.Guides),
        in.Records);
    // Kept path and slice blocks take the points and rectangles where a crop
    // or a turn moved them.
    if (in.Records.Paths) resources = PsdDocumentPaths::WithPoints(std::move(resources), *in.Records.Paths);
    if (in.Records.Slices) resources = PsdDocumentSlices::WithBounds(std::move(resources), *in.Records.Slices);
    return resources;
}

std::vector<uint8_t> KeptImageResources(const Inputs& in, bool writesExtraChannels) {
    const PsdRoundTripPayload* source = ResourceSource(in.Layers);
    if (!source) return ResolutionSection(in.ResolutionPpi);
    const bool pristine = AreImportedResourcesPristine(in.Layers);
    std::set<uint16_t> drop;
    // Channel names, identifiers and display info must match the channels written.
    // Only when the import had extra channels that are not written now: a
    // file whose names describe no channel keeps them as it had them.
    bool hadExtraChannels = false;
    for (const auto& layer : in.Layers)
        hadExtraChannels =
            hadExtraChannels || (layer && layer->PsdRoundTrip && !layer->PsdRoundTrip->ExtraChannels.empty());
    if (!writesExtraChannels && hadExtraChannels) drop = {1006, 1045, 1053, 1077};
    // The profile stays with the CMYK inks converted through it. Inks written
    // by the direct conversion, or colour of another mode, would be shifted
    // by it for every reader that honours it (this importer among them).
    if (in.Mode == ColorMode::Cmyk ? !in.Inks : CarriesCmykProfile(*source->ImageResources)) drop.insert(1039);
    if (pristine) {
        if (drop.empty()) return MarkMergedImageReal(*source->ImageResources);
        return MarkMergedImageReal(RewriteResources(*source->ImageResources, drop, nullptr, nullptr));
    }
    // Group information, thumbnail and layer selection describe the document as imported.
    drop.insert({1026, 1036, 1069});
    return MarkMergedImageReal(
        RewriteResources(*source->ImageResources, drop, source->Guides.get(), source->LayerComps.get()));
}

std::vector<uint8_t> GlobalRegion(const Inputs& in, int version) {
    PsdWriter w;
    // Sources no placed layer shows any more are left behind; the layers'
    // link groups are written as they are now.
    // The patterns the effects draw from go with them.
    const std::vector<PsdRawTaggedBlock> blocks = PsdPatternBlock::WithEffectPatterns(
        PsdLinkGroups::MergeIntoBlocks(
            PsdOrphanLinkRecords::Prune({in.DocumentRoundTrip.begin(), in.DocumentRoundTrip.end()}, in.Layers),
            in.Layers),
        in.Layers, in.Depth);
    for (const PsdRawTaggedBlock& b : blocks) {
        if (b.Key.size() != 4) continue;
        w.WriteAscii(PsdLengthReader::WrittenSignature(version, b.Key));
        w.WriteAscii(b.Key);
        w.WriteSized(b.Data.size(), PsdLengthReader::WrittenTaggedBlockLengthWidth(version, b.Key),
                     "tagged block '" + b.Key + "'");
        w.WriteBytes(b.Data);
        w.WriteZeros((4 - b.Data.size() % 4) % 4);
    }
    return w.Take();
}

// The channels of an empty rectangle: no rows, so no data after the
// compression field.
std::vector<LayerChannel> EmptyChannels(ColorMode mode) {
    std::vector<LayerChannel> channels;
    channels.push_back({-1, {}});
    for (int c = 0; c < PsdChannelCount(mode); ++c) channels.push_back({static_cast<int16_t>(c), {}});
    return channels;
}

std::vector<uint8_t> ExtraData(const Layer& layer, RecordKind kind, const Rect& rect, int version, ColorMode mode,
                               const PsdTypeLookup& type, const std::optional<MaskedAlpha>& masked,
                               const PsdAdjustments::DocumentTone& tone) {
    PsdWriter x;
    const PsdRoundTripPayload* p = layer.PsdRoundTrip ? &*layer.PsdRoundTrip : nullptr;
    const bool pristine = IsRoundTripPayloadPristine(layer);
    if (kind == RecordKind::Divider) {
        x.WriteU32(0);
        WriteBlendingRanges(x, std::nullopt, nullptr);
        const std::string name = "</Layer group>";
        x.WritePascalString(name, 4);
        PsdWriter luni;
        luni.WriteUnicodeString(name);
        WriteExactBlock(x, version, "luni", luni.Bytes());
        WriteTaggedBlock(x, version, "lsct", U32Bytes(3));
        return x.Take();
    }
    // 1. Mask data.
    if (layer.MaskBounds) {
        const std::vector<uint8_t> body =
            BuildMaskBody(MaskFromLayer(layer, *layer.MaskBounds, pristine), rect.Left, rect.Top);
        x.WriteU32(static_cast<uint32_t>(body.size()));
        x.WriteBytes(body);
    } else if (layer.Adjustment || layer.AdjustmentRawKey) {
        MaskInfo info;
        info.DefaultColor = 255;
        info.UserMaskDensity = 255;
        info.UserMaskFeather = 0.0;
        const std::vector<uint8_t> body = BuildMaskBody(info, 0, 0);
        x.WriteU32(static_cast<uint32_t>(body.size()));
        x.WriteBytes(body);
    } else if (layer.VectorMaskDensity || layer.VectorMaskFeather) {
        // A vector mask's density and feather live in the mask record, which
        // a layer without a user mask still writes: empty, with them alone.
        MaskInfo info;
        info.DefaultColor = 255;
        info.VectorMaskDensity = layer.VectorMaskDensity;
        info.VectorMaskFeather = layer.VectorMaskFeather;
        const std::vector<uint8_t> body = BuildMaskBody(info, 0, 0);
        x.WriteU32(static_cast<uint32_t>(body.size()));
        x.WriteBytes(body);
    } else {
        x.WriteU32(0);
    }
    // 2-4. Blending ranges and names.
    WriteBlendingRanges(x, layer.BlendIf, p && p->BlendingRanges ? &*p->BlendingRanges : nullptr);
    x.WritePascalString(layer.Name, 4);
    PsdWriter luni;
    luni.WriteUnicodeString(layer.Name);
    WriteExactBlock(x, version, "luni", luni.Bytes());
    // 5-10. Layer properties PSD has.
    WriteTaggedBlock(
        x, version, "clbl",
        U32Bytes(KeptGroupBlendValue(layer, p ? p->BlendClippedElements : std::nullopt, layer.BlendClippedAsGroup)));
    WriteTaggedBlock(
        x, version, "infx",
        U32Bytes(KeptGroupBlendValue(layer, p ? p->BlendInteriorElements : std::nullopt, layer.BlendInteriorAsGroup)));
    // A group's knockout is not applied, only kept; a layer's follows its flag.
    const std::optional<int32_t> knockout = p ? p->Knockout : std::nullopt;
    WriteTaggedBlock(x, version, "knko",
                     U32Bytes(layer.Type == LayerType::Group ? static_cast<uint32_t>(knockout.value_or(0))
                                                             : GroupBlendValue(knockout, layer.Knockout)));
    WriteTaggedBlock(x, version, "lspf", U32Bytes(LockBits(layer)));
    std::vector<uint8_t> label(8, 0);
    label[1] = static_cast<uint8_t>(layer.ColorLabel);
    WriteTaggedBlock(x, version, "lclr", label);
    {
        // A pattern overlay's tiles start at the reference point; its phase
        // is kept as the point's place on the layer, so the point is written
        // from it and the layer's origin.
        double refX = pristine && p && p->ReferencePoint ? p->ReferencePoint->X : 0.0;
        double refY = pristine && p && p->ReferencePoint ? p->ReferencePoint->Y : 0.0;
        const auto pattern = std::find_if(layer.Effects.begin(), layer.Effects.end(),
                                          [](const auto& e) { return e && e->Kind() == "PatternOverlay"; });
        if (pattern != layer.Effects.end() && std::isfinite((*pattern)->OffsetHorizontal()) &&
            std::isfinite((*pattern)->OffsetVertical())) {
            refX = static_cast<double>(Layer::WholePixels(layer.OffsetX)) + (*pattern)->OffsetHorizontal();
            refY = static_cast<double>(Layer::WholePixels(layer.OffsetY)) + (*pattern)->OffsetVertical();
        }
        PsdWriter fxrp;
        fxrp.WriteF64(refX);
        fxrp.WriteF64(refY);
        WriteTaggedBlock(x, version, "fxrp", fxrp.Bytes());
    }
    WriteTaggedBlock(x, version, "lyvr", U32Bytes(p && p->LayerVersion ? static_cast<uint32_t>(*p->LayerVersion) : 1u));
    if (p && p->NameSource && p->NameSource->size() == 4) WriteTaggedBlock(x, version, "lnsr", *p->NameSource);
    // 11-12. Id and section.
    WriteTaggedBlock(x, version, "lyid", U32Bytes(layer.Id == 0 ? 1u : static_cast<uint32_t>(layer.Id)));
    if (kind == RecordKind::Opener) {
        PsdWriter lsct;
        lsct.WriteU32(layer.Collapsed ? 2 : 1);
        lsct.WriteAscii("8BIM");
        lsct.WriteAscii(BlendModeToPsdKey(layer.BlendMode));
        WriteTaggedBlock(x, version, "lsct", lsct.Bytes());
    }
    // 13. Effects: the model's, else the blocks kept from the import.
    if (!layer.Effects.empty()) {
        WriteTaggedBlock(x, version, "lfx2", PsdEffectsWriter::WriteLfx2Block(layer));
    } else if (p) {
        for (const PsdRawTaggedBlock& b : p->EffectBlocks)
            if (b.Key.size() == 4 && !b.Data.empty()) WriteTaggedBlock(x, version, b.Key, b.Data);
    }
    // 14. Type from the model's text; without it a kept record is written below.
    const TextData* text = layer.Type == LayerType::Text ? std::get_if<TextData>(&layer.Data) : nullptr;
    const bool writesText = text != nullptr;
    // Imported type that was not edited keeps its own block, with everything
    // in it that the model does not hold.
    if (text) {
        const std::optional<PointF> origin = type.Origin ? type.Origin(*text) : std::nullopt;
        // Framed as the other blocks, an odd length rounded up with its pad
        // byte counted: readers that step by the length alone (psd_tools
        // among them) found no block after an odd-length type block.
        WriteTaggedBlock(
            x, version, "TySh",
            TyShParser::IsAsRead(*text, origin)
                ? *text->TyShRaw
                : PsdTypeWriter::BuildTyShBlock(*text, type.FontName ? type.FontName(*text) : text->Font, origin));
    }
    // 15. Adjustment.
    for (const PsdRawTaggedBlock& block : PsdAdjustmentEncoder::AdjustmentBlocks(layer, tone))
        WriteTaggedBlock(x, version, block.Key, block.Data);
    // 17. Content-dependent kept blocks; a placed layer that was only moved
    // keeps its placed-layer blocks with their corners moved along.
    if (p) {
        std::optional<PsdPlacedGraphicGeometry::GeometryEdit> moved;
        if (!pristine) moved = PsdPlacedGraphicGeometry::PlanGeometryOnlyEdit(layer);
        if (pristine || moved)
            for (const PsdRawTaggedBlock& b : moved ? moved->Blocks : p->PristineBlocks)
                if (b.Key.size() == 4 && !b.Data.empty()) WriteTaggedBlock(x, version, b.Key, b.Data);
    }
    // 18. The program's own paint data.
    if (std::optional<std::vector<uint8_t>> sidecar = BuildDurvSidecar(layer))
        WriteTaggedBlock(x, version, "ZAMO", *sidecar);
    // 19-20. Fill opacity and blending restrictions.
    const uint8_t fill = ToFillOpacityWireByte(layer.FillOpacity);
    if (fill != 255 || !layer.Effects.empty())
        WriteTaggedBlock(x, version, "iOpa", std::vector<uint8_t>{fill, 0, 0, 0});
    // The block as read while it still says what the layer's blend channels
    // do, else the layer's own.
    const bool restrictionsHold = p && p->BlendingRestrictions &&
                                  BlendChannelsFromRestrictions(*p->BlendingRestrictions, mode) == layer.BlendChannels;
    const std::vector<uint8_t> restrictions =
        restrictionsHold ? *p->BlendingRestrictions : RestrictionsFromBlendChannels(layer.BlendChannels, mode);
    if (!layer.Effects.empty() || !restrictions.empty()) WriteTaggedBlock(x, version, "brst", restrictions);
    // 21. What only an unedited layer may carry. A group's artboard is
    // written where its block was read, else after them.
    const bool artboard = kind == RecordKind::Opener && layer.ArtboardFrame;
    bool artboardWritten = false;
    auto writeArtboard = [&] {
        if (!artboard || artboardWritten) return;
        WriteTaggedBlock(x, version, "artb", ArtboardBlock(*layer.ArtboardFrame, p));
        artboardWritten = true;
    };
    if (p && pristine) {
        // A kept type record stands until the layer holds text of its own.
        for (const PsdRawTaggedBlock& b : p->UnknownBlocks) {
            if (b.Key == "artb") writeArtboard();
            if (b.Key.size() == 4 && (!IsHandledKey(b.Key) || (b.Key == "TySh" && !writesText)))
                WriteExactBlock(x, version, b.Key, b.Data);
        }
    }
    // A vector mask the import drew into the pixels stays with an edited
    // layer: its alpha is written for it.
    if (p && p->VectorMask && !p->VectorMask->empty() && (pristine || masked))
        WriteTaggedBlock(x, version, "vmsk",
                         masked && !masked->Alpha ? DisabledVectorMask(*p->VectorMask) : *p->VectorMask);
    writeArtboard();
    return x.Take();
}

struct EncodedRecord {
    RecordPlan Plan;
    Rect Bounds;
    std::vector<LayerChannel> Channels;
    std::optional<MaskedAlpha> Masked;
};

std::vector<uint8_t> Export(const Inputs& in, int version) {
    const int rowWidth = version == 2 ? 4 : 2;
    const int sectionWidth = version == 2 ? 8 : 4;
    const PsdRoundTripPayload* extra = ResolveExtraChannels(in);
    // The merged image's transparency is its first extra channel: the kept
    // channels' own when the file had it, else one written for a composite
    // that is not opaque everywhere (without it readers that show the merged
    // image show black where the document is clear).
    const bool mergedTransparency = extra ? extra->FirstExtraIsMergedTransparency : HasTransparency(in.Composite);
    const size_t extraCount = extra ? extra->ExtraChannels.size() : mergedTransparency ? 1 : 0;

    PsdWriter file;
    // Header.
    file.WriteAscii("8BPS");
    file.WriteU16(static_cast<uint32_t>(version));
    file.WriteZeros(6);
    file.WriteU16(static_cast<uint32_t>(PsdChannelCount(in.Mode) + extraCount));
    file.WriteU32(in.Height);
    file.WriteU32(in.Width);
    file.WriteU16(static_cast<uint32_t>(PsdBytesPerSample(in.Depth) * 8));
    file.WriteU16(HeaderMode(in.Mode));
    // Colour mode data: none, as no mode written needs a table.
    file.WriteU32(0);
    // Image resources.
    const std::vector<uint8_t> resources = ImageResources(in, extra != nullptr);
    file.WriteU32(static_cast<uint32_t>(resources.size()));
    file.WriteBytes(resources);
    // Adjustments are written as a reader of this file reads them back.
    const PsdAdjustments::DocumentTone tone = PsdAdjustments::DocumentToneOf(
        in.Mode, PsdEmbeddedProfile::TryReadIccProfileBytes(resources).value_or(std::vector<uint8_t>{}));

    // Layer records with their channels, encoded in parallel.
    const std::vector<RecordPlan> plan = PlanRecords(in.Layers);
    if (plan.size() > 32767)
        throw ZamoException("A PSD file holds at most 32767 layer records; this document needs " +
                            std::to_string(plan.size()) + ".");
    std::vector<EncodedRecord> records(plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        records[i].Plan = plan[i];
        records[i].Bounds = plan[i].Kind == RecordKind::Plain ? LayerRect(*plan[i].Source) : Rect{};
        if (plan[i].Kind == RecordKind::Opener) {
            const Rect r = LayerRect(*plan[i].Source);
            records[i].Bounds = {r.Top, r.Left, r.Top, r.Left};
        }
    }
    std::exception_ptr failure;
    std::atomic<bool> needsPsb{false};
    ParallelFor(0, static_cast<int64_t>(records.size()), [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            EncodedRecord& r = records[static_cast<size_t>(i)];
            try {
                if (r.Plan.Kind == RecordKind::Divider) {
                    r.Channels = EmptyChannels(in.Mode);
                } else {
                    const Layer& source = *r.Plan.Source;
                    const bool plain = r.Plan.Kind == RecordKind::Plain;
                    const std::shared_ptr<Layer> shape = plain ? StoredShape(source) : nullptr;
                    if (shape) r.Bounds = LayerRect(*shape);
                    // An unedited CMYK fill the file stored no inks for is
                    // written so again: a reader draws it from its settings in
                    // the document's inks, which our drawing would only reach
                    // through the profile's press gamut.
                    // A shape's own stroke is no part of its fill's
                    // settings: a stroked shape keeps its pixels.
                    const bool drawnInks = plain && HeaderMode(in.Mode) == 4 && IsKeptFillLayer(source) &&
                                           !source.PsdRoundTrip->InkPlanes && !KeepsOwnStroke(*source.PsdRoundTrip);
                    if (drawnInks) r.Bounds = Rect{};
                    if (plain) r.Masked = PlanMaskedAlpha(source, in.Width, in.Height);
                    const Layer& layer = shape ? *shape : source;
                    // A group's pixels (editor groups hold a transparent canvas) have no PSD form.
                    r.Channels =
                        CreateLayerChannels(layer, in.Mode, in.Depth, IsRoundTripPayloadPristine(source), rowWidth,
                                            plain && !drawnInks, in.Inks.get(),
                                            r.Masked && r.Masked->Alpha ? std::span<const uint8_t>(*r.Masked->Alpha)
                                                                        : std::span<const uint8_t>{});
                }
            } catch (const NeedsPsb&) {
                needsPsb = true;
            } catch (...) {
                static std::mutex guard;
                std::lock_guard lock(guard);
                if (!failure) failure = std::current_exception();
            }
        }
    });
    if (failure) std::rethrow_exception(failure);
    if (needsPsb) throw NeedsPsb{};

    // Reserved up front: the channel data is most of the file.
    size_t channelBytes = 0;
    for (const EncodedRecord& r : records)
        for (const LayerChannel& c : r.Channels) channelBytes += c.Data.size() + 2;
    PsdWriter info;
    info.Reserve(channelBytes + records.size() * 1024);
    // A negative count says the first extra channel is the merged image's
    // transparency.
    info.WriteI16(mergedTransparency ? -static_cast<int32_t>(records.size()) : static_cast<int32_t>(records.size()));
    for (const EncodedRecord& r : records) {
        const Layer& layer = *r.Plan.Source;
        info.WriteI32(r.Bounds.Top);
        info.WriteI32(r.Bounds.Left);
        info.WriteI32(r.Bounds.Bottom);
        info.WriteI32(r.Bounds.Right);
        info.WriteU16(static_cast<uint32_t>(r.Channels.size()));
        for (const LayerChannel& c : r.Channels) {
            info.WriteI16(c.Id);
            if (version == 1 && c.Data.size() + 2 > 0xFFFFFFFFull) throw NeedsPsb{};
            info.WriteSized(c.Data.size() + 2, sectionWidth, "layer channel data");
        }
        info.WriteAscii("8BIM");
        const bool divider = r.Plan.Kind == RecordKind::Divider;
        info.WriteAscii(divider ? "norm" : BlendModeToPsdKey(layer.BlendMode));
        info.WriteU8(divider ? 255 : OpacityToByte(layer.Opacity));
        info.WriteU8(!divider && layer.ClippingMask ? 1 : 0);
        info.WriteU8(divider ? static_cast<uint8_t>(24 | (layer.Visible ? 0 : 2)) : ComputeLayerFlags(layer));
        info.WriteU8(0);
        const std::vector<uint8_t> extraData =
            ExtraData(layer, r.Plan.Kind, r.Bounds, version, in.Mode, in.Type, r.Masked, tone);
        info.WriteU32(static_cast<uint32_t>(extraData.size()));
        info.WriteBytes(extraData);
    }
    for (const EncodedRecord& r : records)
        for (const LayerChannel& c : r.Channels) {
            info.WriteU16(1);
            info.WriteBytes(c.Data);
        }

    // The layer channels are no longer needed once copied.
    records.clear();
    const std::vector<uint8_t> region = GlobalRegion(in, version);
    const uint64_t total = static_cast<uint64_t>(sectionWidth) + info.Size() + 4 + region.size();
    if (version == 1 && total > 0xFFFFFFFFull) throw NeedsPsb{};
    file.Reserve(file.Size() + static_cast<size_t>(total) + 16 + static_cast<size_t>(in.Width) * in.Height * 4);
    file.WriteSized(total, sectionWidth, "layer and mask information section");
    file.WriteSized(info.Size(), sectionWidth, "layer info");
    file.WriteBytes(info.Bytes());
    file.WriteU32(0);
    file.WriteBytes(region);

    // Merged image: the colour planes of the composite, then the extra channels.
    const uint64_t pixels = uint64_t{in.Width} * in.Height;
    std::vector<std::vector<uint8_t>> merged;
    {
        // The file's own inks while the composite is the one it showed.
        const std::vector<ExtraChannelPlane>* keptInks =
            HeaderMode(in.Mode) == 4
                ? PsdInks::KeptMergedInks(in.Layers, in.Composite, in.Width, in.Height, PsdBytesPerSample(in.Depth))
                : nullptr;
        std::vector<std::vector<uint8_t>> planes;
        if (keptInks) {
            planes.resize(keptInks->size());
        } else if (mergedTransparency && MergedColourIsMatted(in.Mode)) {
            std::vector<uint8_t> matted(in.Composite.begin(), in.Composite.end());
            MatteOnWhite(matted);
            planes = ColourPlanes(matted, pixels, in.Mode, in.Inks.get());
        } else {
            planes = ColourPlanes(in.Composite, pixels, in.Mode, in.Inks.get());
        }
        merged.resize(planes.size() + extraCount);
        std::atomic<bool> tooLong{false};
        ParallelFor(0, static_cast<int64_t>(merged.size()), [&](int64_t from, int64_t to) {
            for (int64_t c = from; c < to; ++c) {
                try {
                    if (keptInks && static_cast<size_t>(c) < planes.size()) {
                        const ExtraChannelPlane& plane = (*keptInks)[static_cast<size_t>(c)];
                        merged[c] = Rle(plane.Data, uint64_t{in.Width} * plane.BytesPerSample, in.Height, rowWidth);
                    } else if (static_cast<size_t>(c) < planes.size()) {
                        merged[c] = EncodePsdChannel(planes[c], in.Width, in.Height, in.Depth, rowWidth);
                    } else if (mergedTransparency && static_cast<size_t>(c) == planes.size()) {
                        // The transparency of the composite written now, not the one read.
                        const int bps = PsdBytesPerSample(in.Depth);
                        merged[c] = Rle(TransparencyPlane(in.Composite, pixels, bps), uint64_t{in.Width} * bps,
                                        in.Height, rowWidth);
                    } else {
                        const ExtraChannelPlane& plane = extra->ExtraChannels[c - planes.size()];
                        merged[c] = Rle(plane.Data, uint64_t{in.Width} * plane.BytesPerSample, in.Height, rowWidth);
                    }
                } catch (const NeedsPsb&) {
                    tooLong = true;
                }
            }
        });
        if (tooLong) throw NeedsPsb{};
    }
    file.WriteU16(1);
    const uint64_t tableBytes = uint64_t{in.Height} * rowWidth;
    for (const auto& channel : merged) file.WriteBytes(std::span(channel).first(static_cast<size_t>(tableBytes)));
    for (const auto& channel : merged) file.WriteBytes(std::span(channel).subspan(static_cast<size_t>(tableBytes)));
    return file.Take();
}

}  // namespace

uint16_t HeaderMode(ColorMode mode) {
    switch (mode) {
        case ColorMode::Grayscale:
        case ColorMode::Bitmap:
        case ColorMode::Duotone: return 1;
        case ColorMode::Cmyk: return 4;
        case ColorMode::Multichannel: return 7;
        case ColorMode::Lab: return 9;
        default: return 3;
    }
}

int PsdChannelCount(ColorMode mode) {
    switch (HeaderMode(mode)) {
        case 1: return 1;
        case 4: return 4;
        default: return 3;
    }
}

int PsdBytesPerSample(BitsPerChannel depth) {
    switch (depth) {
        case BitsPerChannel::Sixteen: return 2;
        case BitsPerChannel::ThirtyTwo: return 4;
        default: return 1;
    }
}

std::string BlendModeToPsdKey(BlendMode mode) {
    static constexpr const char* Keys[] = {
        "norm", "diss", "dark", "mul ", "idiv", "lbrn", "dkCl", "lite", "scrn", "div ", "lddg", "lgCl", "over", "sLit",
        "hLit", "vLit", "lLit", "pLit", "hMix", "diff", "smud", "fsub", "fdiv", "hue ", "sat ", "colr", "lum ", "pass"};
    const auto i = static_cast<int32_t>(mode);
    return i >= 0 && i < 28 ? Keys[i] : "norm";
}

// An unedited fill or shape layer written with its kept fill block (solid,
// gradient, pattern or a shape's vector content): its pixels are only the
// fill's rendering.
bool IsKeptFillLayer(const Layer& layer) {
    if (!layer.PsdRoundTrip || !IsRoundTripPayloadPristine(layer)) return false;
    const PsdRoundTripPayload& p = *layer.PsdRoundTrip;
    auto has = [](const std::vector<PsdRawTaggedBlock>& blocks, std::string_view key) {
        return std::any_of(blocks.begin(), blocks.end(), [&](const PsdRawTaggedBlock& b) { return b.Key == key; });
    };
    return has(p.PristineBlocks, "SoCo") || has(p.UnknownBlocks, "GdFl") || has(p.UnknownBlocks, "PtFl") ||
           has(p.UnknownBlocks, "vscg");
}

uint8_t ComputeLayerFlags(const Layer& layer) {
    uint8_t flags = 8;
    if (IsGroupLayer(layer) || IsKeptFillLayer(layer)) {
        flags = 24;
    } else if (layer.Adjustment || layer.AdjustmentRawKey) {
        bool visible = false;
        for (size_t i = 3; i < layer.Pixels.size() && !visible; i += 4) visible = layer.Pixels[i] > 0;
        flags = !visible && layer.MaskBounds ? 56 : 24;
    }
    return static_cast<uint8_t>(flags | (layer.Visible ? 0 : 2));
}

uint8_t ToFillOpacityWireByte(float fill) { return OpacityToByte(fill); }

uint8_t RgbToGray(uint8_t r, uint8_t g, uint8_t b) {
    const float v = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
}

std::array<uint8_t, 4> RgbToStoredInks(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t rgb[3] = {r, g, b};
    const uint8_t m = std::max({r, g, b});
    std::array<uint8_t, 4> ink{};
    for (size_t c = 0; c < 3; ++c) ink[c] = m == 0 ? 255 : static_cast<uint8_t>((uint32_t{rgb[c]} * 255 + m / 2) / m);
    ink[3] = m;
    return ink;
}

uint32_t RgbToLab(uint8_t r8, uint8_t g8, uint8_t b8) {
    auto linear = [](uint8_t v) {
        const float c = v / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    const float r = linear(r8), g = linear(g8), b = linear(b8);
    // PSD's Lab is relative to D50: sRGB adapted with the Bradford matrix.
    const float x = (0.4360747f * r + 0.3850649f * g + 0.1430804f * b) / 0.9642f;
    const float y = 0.2225045f * r + 0.7168786f * g + 0.0606169f * b;
    const float z = (0.0139322f * r + 0.0970760f * g + 0.7139452f * b) / 0.8251f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 0.13793103f; };
    const float l = std::clamp(116 * f(y) - 16, 0.0f, 100.0f);
    const float a = std::clamp(500 * (f(x) - f(y)) + 128, 0.0f, 255.0f);
    const float bb = std::clamp(200 * (f(y) - f(z)) + 128, 0.0f, 255.0f);
    const auto L = static_cast<uint32_t>(std::nearbyint(l * 2.55f));
    const auto A = static_cast<uint32_t>(std::nearbyint(a));
    const auto B = static_cast<uint32_t>(std::nearbyint(bb));
    return std::min(L, 255u) | (A << 8) | (B << 16);
}

std::vector<uint8_t> EncodePsdChannel(std::span<const uint8_t> plane, uint32_t width, uint32_t height,
                                      BitsPerChannel depth, int rowLengthBytes) {
    const int bps = PsdBytesPerSample(depth);
    if (bps == 1) return Rle(plane, width, height, rowLengthBytes);
    const uint64_t count = uint64_t{width} * height;
    std::vector<uint8_t> samples(static_cast<size_t>(count * bps));
    for (uint64_t i = 0; i < count && i < plane.size(); ++i) {
        uint8_t* s = samples.data() + i * bps;
        if (bps == 2) {
            s[0] = s[1] = plane[i];
        } else {
            StoreU32BE(s, std::bit_cast<uint32_t>(plane[i] / 255.0f));
        }
    }
    return Rle(samples, uint64_t{width} * bps, height, rowLengthBytes);
}

std::vector<LayerChannel> CreateLayerChannels(const Layer& layer, ColorMode mode, BitsPerChannel depth,
                                              bool includeRealUserMask, int rowLengthBytes, bool includePixels,
                                              const PsdInks::InkTransform* inks, std::span<const uint8_t> alphaPlane) {
    const uint32_t w = includePixels ? layer.Width : 0, h = includePixels ? layer.Height : 0;
    const uint64_t count = uint64_t{w} * h;
    std::vector<LayerChannel> channels;
    // A CMYK layer whose colour is still the one it was read with keeps its
    // inks; only its transparency is written from the pixels.
    const int bps = PsdBytesPerSample(depth);
    const std::vector<ExtraChannelPlane>* keptInks =
        includePixels && HeaderMode(mode) == 4 ? PsdInks::KeptLayerInks(layer, bps) : nullptr;
    std::vector<std::vector<uint8_t>> planes;
    if (!keptInks) planes = ColourPlanes(layer.Pixels, count, mode, inks);
    std::vector<uint8_t> alpha;
    if (alphaPlane.size() != count) {
        alpha.resize(static_cast<size_t>(count));
        for (uint64_t i = 0; i < count && 4 * i + 3 < layer.Pixels.size(); ++i) alpha[i] = layer.Pixels[4 * i + 3];
        alphaPlane = alpha;
    }
    channels.push_back({-1, EncodePsdChannel(alphaPlane, w, h, depth, rowLengthBytes)});
    if (keptInks)
        for (size_t c = 0; c < keptInks->size(); ++c)
            channels.push_back({static_cast<int16_t>(c),
                                Rle((*keptInks)[c].Data, uint64_t{w} * static_cast<uint64_t>(bps), h, rowLengthBytes)});
    for (size_t c = 0; c < planes.size(); ++c)
        channels.push_back({static_cast<int16_t>(c), EncodePsdChannel(planes[c], w, h, depth, rowLengthBytes)});
    if (layer.Mask && !layer.Mask->empty() && layer.MaskBounds) {
        const LayerMaskBounds& b = *layer.MaskBounds;
        const int64_t mw = int64_t{b.Right} - b.Left, mh = int64_t{b.Bottom} - b.Top;
        if (mw > 0 && mh > 0) {
            if (static_cast<uint64_t>(mw * mh) > layer.Mask->size())
                throw ArgumentOutOfRangeError("src", "The sample buffer is smaller than width times height.");
            // Mask samples are stored at the document's depth like colour.
            channels.push_back({-2, EncodePsdChannel(*layer.Mask, static_cast<uint32_t>(mw), static_cast<uint32_t>(mh),
                                                     depth, rowLengthBytes)});
        }
    }
    if (includeRealUserMask && layer.PsdRoundTrip && layer.PsdRoundTrip->RealUserMask) {
        const PsdRealUserMask& real = *layer.PsdRoundTrip->RealUserMask;
        const int64_t rw = int64_t{real.Right} - real.Left, rh = int64_t{real.Bottom} - real.Top;
        if (rw > 0 && rh > 0 && !real.Pixels.empty() && static_cast<uint64_t>(rw * rh) <= real.Pixels.size())
            channels.push_back({-3, EncodePsdChannel(real.Pixels, static_cast<uint32_t>(rw), static_cast<uint32_t>(rh),
                                                     depth, rowLengthBytes)});
    }
    if (NeedsEmptyRealMask(layer, includeRealUserMask) ||
        (includeRealUserMask && layer.MaskBounds && layer.PsdRoundTrip && layer.PsdRoundTrip->RealUserMask &&
         std::none_of(channels.begin(), channels.end(), [](const LayerChannel& c) { return c.Id == -3; })))
        channels.push_back({-3, {}});
    return channels;
}

std::vector<uint8_t> BuildMaskBody(const MaskInfo& m, int32_t layerLeft, int32_t layerTop) {
    const bool params =
        m.UserMaskDensity.has_value() || m.UserMaskFeather || m.VectorMaskDensity.has_value() || m.VectorMaskFeather;
    const size_t valueBytes = (m.UserMaskDensity ? 1 : 0) + (m.UserMaskFeather ? 8 : 0) +
                              (m.VectorMaskDensity ? 1 : 0) + (m.VectorMaskFeather ? 8 : 0);
    const size_t size = (18 + (m.HasReal ? 18 : 0) + (params ? 1 + valueBytes : 0) + 3) / 4 * 4;
    PsdWriter w;
    const bool relative = m.Flags & 1;
    w.WriteI32(m.Top - (relative ? layerTop : 0));
    w.WriteI32(m.Left - (relative ? layerLeft : 0));
    w.WriteI32(m.Bottom - (relative ? layerTop : 0));
    w.WriteI32(m.Right - (relative ? layerLeft : 0));
    w.WriteU8(m.DefaultColor);
    w.WriteU8(static_cast<uint8_t>(params ? (m.Flags | 16) : (m.Flags & ~16)));
    if (m.HasReal) {
        const bool realRelative = m.RealFlags & 1;
        w.WriteU8(m.RealFlags);
        w.WriteU8(m.RealBackground);
        w.WriteI32(m.RealTop - (realRelative ? layerTop : 0));
        w.WriteI32(m.RealLeft - (realRelative ? layerLeft : 0));
        w.WriteI32(m.RealBottom - (realRelative ? layerTop : 0));
        w.WriteI32(m.RealRight - (realRelative ? layerLeft : 0));
    }
    if (params) {
        w.WriteU8(static_cast<uint8_t>((m.UserMaskDensity ? 1 : 0) | (m.UserMaskFeather ? 2 : 0) |
                                       (m.VectorMaskDensity ? 4 : 0) | (m.VectorMaskFeather ? 8 : 0)));
        if (m.UserMaskDensity) w.WriteU8(*m.UserMaskDensity);
        if (m.UserMaskFeather) w.WriteF64(*m.UserMaskFeather);
        if (m.VectorMaskDensity) w.WriteU8(*m.VectorMaskDensity);
        if (m.VectorMaskFeather) w.WriteF64(*m.VectorMaskFeather);
    }
    std::vector<uint8_t> body = w.Take();
    body.resize(std::max(size, body.size()), 0);
    return body;
}

bool IsRoundTripPayloadPristine(const Layer& layer) {
    if (!layer.PsdRoundTrip || !layer.PsdRoundTrip->ContentSignature) return true;
    return *layer.PsdRoundTrip->ContentSignature == PsdContentSignature::Compute(layer);
}

bool AreImportedResourcesPristine(const LayerList& layers) {
    for (const auto& layer : layers) {
        if (!layer || !layer->PsdRoundTrip) return false;
        const auto& signature = layer->PsdRoundTrip->ContentSignature;
        if (signature && *signature != PsdContentSignature::Compute(*layer)) return false;
    }
    return true;
}

std::vector<uint8_t> ExportPsdBytes(const LayerList& layers, int32_t width, int32_t height,
                                    std::span<const uint8_t> compositeRgba, ColorMode mode, BitsPerChannel depth,
                                    std::span<const PsdRawTaggedBlock> documentRoundTrip, bool forcePsb,
                                    double resolutionPpi, const PsdTypeLookup& type,
                                    const PsdDocumentRecords& records) {
    if (width <= 0 || height <= 0 || width > 300000 || height > 300000)
        throw ArgumentOutOfRangeError("width", "A PSB canvas is 1 to 300000 pixels on each side.");
    const uint64_t bytes = uint64_t(static_cast<uint32_t>(width)) * static_cast<uint32_t>(height) * 4;
    // A short composite would be written as a blank image: refuse it.
    if (compositeRgba.size() < bytes)
        throw ArgumentError("The composite image is smaller than width times height RGBA pixels.", "compositeRgba");
    const Inputs in{layers,
                    static_cast<uint32_t>(width),
                    static_cast<uint32_t>(height),
                    compositeRgba,
                    mode,
                    depth,
                    documentRoundTrip,
                    resolutionPpi,
                    type,
                    DocumentInks(layers, mode),
                    records};
    bool psb = forcePsb || in.Width > MaxPsdSide || in.Height > MaxPsdSide;
    for (const auto& layer : layers)
        if (layer && (layer->Width > MaxPsdSide || layer->Height > MaxPsdSide)) psb = true;
    if (!psb) {
        try {
            return Export(in, 1);
        } catch (const NeedsPsb&) {}
    }
    return Export(in, 2);
}

}  // namespace zamo::psd::PsdExporter
