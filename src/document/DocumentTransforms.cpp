#include "document/DocumentTransforms.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "core/ByteOrder.h"
#include "core/LargeBuffer.h"
#include "core/Numerics.h"
#include "document/PlacedGraphicGeometry.h"
#include "document/RasterGridOps.h"
#include "document/VectorShapeExtensions.h"

namespace zamo {

std::string_view DocumentTransformName(DocumentTransform kind) {
    switch (kind) {
        case DocumentTransform::Rotate90Clockwise: return "Rotate90Clockwise";
        case DocumentTransform::Rotate90CounterClockwise: return "Rotate90CounterClockwise";
        case DocumentTransform::Rotate180: return "Rotate180";
        case DocumentTransform::FlipHorizontal: return "FlipHorizontal";
        case DocumentTransform::FlipVertical: return "FlipVertical";
    }
    return {};
}

namespace DocumentTransforms {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

uint32_t Extent(int64_t size) { return static_cast<uint32_t>(std::clamp<int64_t>(size, 0, UINT32_MAX)); }

// Every buffer of a layer (pixels, mask, paint maps) is held to the largest
// pixel buffer.
bool FitsBuffer(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
    const std::optional<uint64_t> bytes = RasterGridOps::GridBytes(width, height, bytesPerPixel);
    return bytes && *bytes <= Layer::MaxPixelBytes;
}

bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Layers whose rectangle is content of the canvas: text and vector layers
// are drawn from their data, groups hold no pixels.
bool IsRasterContent(const Layer& layer) {
    return layer.Type != LayerType::Group && layer.Type != LayerType::Text &&
           !std::holds_alternative<VectorData>(layer.Data);
}

bool HoldsPixels(const Layer& layer) {
    const std::optional<uint64_t> bytes = RasterGridOps::GridBytes(layer.Width, layer.Height, 4);
    return bytes && *bytes <= layer.Pixels.size();
}

bool MatchesLayer(const Bytes& map, const Layer& layer) {
    return static_cast<uint64_t>(map.size()) == uint64_t{layer.Width} * layer.Height;
}

// Replaces each plane of one byte per layer pixel by make of its grid, before
// the layer's geometry changes: the paint maps, and the effect shape and
// shape stroke while they belong to the pixels. One that does not match its
// layer is dropped. Returns the generation MarkReplaced carries the effect
// planes from.
template <typename Make>
uint64_t ReplacePlanes(Layer& layer, Make&& make) {
    for (std::optional<Bytes>* map : {&layer.Heightmap, &layer.WetnessMap}) {
        if (!*map) continue;
        if (MatchesLayer(**map, layer))
            **map = make(ConstGrid{**map, layer.Width, layer.Height});
        else
            map->reset();
    }
    const uint32_t width = layer.Width, height = layer.Height;
    const Layer::PlaneMap plane = [&](std::span<const uint8_t> bytes) { return make(ConstGrid{bytes, width, height}); };
    return layer.MapEffectPlanes(plane, plane);
}

// Places the layer so that CanvasOrigin() becomes (x, y).
void SetCanvasOrigin(Layer& layer, int64_t x, int64_t y) {
    if (const auto* text = std::get_if<TextData>(&layer.Data)) {
        x -= Layer::WholePixels(text->OffsetX);
        y -= Layer::WholePixels(text->OffsetY);
    }
    layer.OffsetX = static_cast<float>(x);
    layer.OffsetY = static_cast<float>(y);
}

// A layer whose pixels and size were replaced: its old dirty rectangle no
// longer fits it. Effect planes that were made for the new pixels from those
// of generation kept belong to them.
void MarkReplaced(Document& doc, Layer& layer, uint64_t kept) {
    doc.LayerDirtyRects.erase(layer.Id);
    doc.MarkLayerPixelsChanged(layer);
    layer.CarryEffectShape(kept);
}

// The effect shape and shape stroke buffers a layer holds, to tell whether a
// change replaced them (held, so that no new buffer can take their place).
struct EffectPlanes {
    std::shared_ptr<const Bytes> Shape;
    std::shared_ptr<const Bytes> Stroke;
};

EffectPlanes PlanesOf(const Layer& layer) {
    return {layer.EffectShape ? layer.EffectShape->Alpha : nullptr,
            layer.ShapeStroke ? layer.ShapeStroke->Share : nullptr};
}

void DropPlanesLeftAsTheyWere(Layer& layer, const EffectPlanes& was) {
    const EffectPlanes is = PlanesOf(layer);
    if (is.Shape && is.Shape == was.Shape) layer.EffectShape.reset();
    if (is.Stroke && is.Stroke == was.Stroke) layer.ShapeStroke.reset();
}

void RemoveMask(Layer& layer) {
    layer.Mask.reset();
    layer.MaskBounds.reset();
}

bool IsEmpty(const LayerMaskBounds& b) { return b.Bottom <= b.Top || b.Right <= b.Left; }

// A rectangle of the canvas (a mask's bounds, an artboard's frame) with
// 64-bit edges, so that moving, scaling or turning it cannot overflow.
struct Box {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;

    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool Fits32() const { return FitsInt32(Left) && FitsInt32(Top) && FitsInt32(Right) && FitsInt32(Bottom); }
};

Box BoxOf(const LayerMaskBounds& b) { return {b.Left, b.Top, b.Right, b.Bottom}; }
Box BoxOf(const ArtboardFrame& f) { return {f.Left, f.Top, f.Right, f.Bottom}; }
Box BoxOf(const Artboard& a) { return {a.X, a.Y, int64_t{a.X} + a.Width, int64_t{a.Y} + a.Height}; }
Box BoxOf(const PixelRect& r) { return {r.X0, r.Y0, r.X1, r.Y1}; }

// Both for a box that fits 32 bits.
LayerMaskBounds MaskBoundsOf(const Box& b) {
    return {static_cast<int32_t>(b.Top), static_cast<int32_t>(b.Left), static_cast<int32_t>(b.Bottom),
            static_cast<int32_t>(b.Right)};
}
void SetFrameEdges(ArtboardFrame& frame, const Box& b) {
    frame.Left = static_cast<int32_t>(b.Left);
    frame.Top = static_cast<int32_t>(b.Top);
    frame.Right = static_cast<int32_t>(b.Right);
    frame.Bottom = static_cast<int32_t>(b.Bottom);
}

// The mask bytes over its rectangle, or absent when the array is too short.
std::optional<ConstGrid> MaskGrid(const Layer& layer) {
    const LayerMaskBounds& b = *layer.MaskBounds;
    const uint64_t width = static_cast<uint64_t>(int64_t{b.Right} - b.Left);
    const uint64_t height = static_cast<uint64_t>(int64_t{b.Bottom} - b.Top);
    if (!layer.Mask || layer.Mask->size() / std::max<uint64_t>(width, 1) < height) return std::nullopt;
    return ConstGrid{*layer.Mask, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

// Each shape with its points mapped: a free path's points, every other
// kind's two corners.
template <typename Map>
VectorShape MapPoints(const VectorShape& shape, Map&& map) {
    if (const auto* path = std::get_if<FreePathShape>(&shape)) {
        FreePathShape result = *path;
        for (PointF& point : result.Pts) point = map(point);
        return result;
    }
    const VectorShapeBase& base = ShapeBase(shape);
    const PointF first = map(PointF{base.X1, base.Y1});
    const PointF second = map(PointF{base.X2, base.Y2});
    return VectorShapeExtensions::WithCoordsDirect(shape, first.X, first.Y, second.X, second.Y);
}

template <typename Change>
void ChangeShapes(Layer& layer, Change&& change) {
    if (auto* data = std::get_if<VectorData>(&layer.Data))
        for (VectorShape& shape : data->Shapes) shape = change(shape);
}

// False when an artboard of the document's list, placed by place, would
// leave the 32-bit range.
template <typename Place>
bool ArtboardsFit(const Document& doc, Place&& place) {
    return std::all_of(doc.Artboards.begin(), doc.Artboards.end(),
                       [&](const Artboard& a) { return BoxOf(a).Empty() || place(BoxOf(a)).Fits32(); });
}

// The document's artboards moved with the content as the group frames are:
// place gives each rectangle's place on the new canvas of width x height (an
// empty rectangle, read from a file, is left as it is). One that a cut
// leaves empty leaves the list, its layers passing to the default artboard,
// which is never removed and then covers the whole canvas.
template <typename Place>
void PlaceArtboards(Document& doc, int64_t width, int64_t height, Place&& place) {
    std::vector<Guid> gone;
    for (size_t i = 0; i < doc.Artboards.size(); ++i) {
        Artboard& a = doc.Artboards[i];
        if (BoxOf(a).Empty()) continue;
        Box b = place(BoxOf(a));
        if (b.Empty()) {
            if (i != 0) {
                gone.push_back(a.Id);
                continue;
            }
            b = {0, 0, width, height};
        }
        a.X = static_cast<int32_t>(b.Left);
        a.Y = static_cast<int32_t>(b.Top);
        a.Width = static_cast<int32_t>(b.Right - b.Left);
        a.Height = static_cast<int32_t>(b.Bottom - b.Top);
    }
    if (gone.empty()) return;
    const auto isGone = [&](const Guid& id) { return std::find(gone.begin(), gone.end(), id) != gone.end(); };
    std::erase_if(doc.Artboards, [&](const Artboard& a) { return isGone(a.Id); });
    for (const auto& layer : doc.Layers)
        if (layer->ArtboardId && isGone(*layer->ArtboardId)) layer->ArtboardId.reset();
}

// The document's guides moved with the content: move gives each guide's
// place (and direction) on the new canvas. A guide the new canvas leaves
// outside stays where it lands, off the canvas, as it could be drawn there.
template <typename Move>
void PlaceGuides(Document& doc, Move&& move) {
    if (!doc.Guides) return;
    for (DocumentGuide& guide : doc.Guides->Guides) guide = move(guide);
}

// A point kept as fractions of the canvas, as paths are, moved with the
// content: move gives a point's place in pixels on the new canvas of
// newWidth x newHeight from its place in pixels on the old one.
template <typename Move>
auto FractionMove(const Document& doc, int64_t newWidth, int64_t newHeight, Move& move) {
    return [&doc, newWidth, newHeight, &move](double& x, double& y) {
        const auto [px, py] = move(x * doc.Width, y * doc.Height);
        // A point a perspective takes to no place is left as it was.
        if (!std::isfinite(px) || !std::isfinite(py)) return;
        x = px / static_cast<double>(newWidth);
        y = py / static_cast<double>(newHeight);
    };
}

// The document's paths and the vector masks of PSD layers moved with the
// content. Their knots are fractions of the canvas, so a new canvas of
// another size or turn takes them elsewhere unless they are mapped; the
// vector masks are the file's path records, which the PSD save writes back.
template <typename Move>
void PlacePaths(Document& doc, int64_t newWidth, int64_t newHeight, Move&& move) {
    if (doc.Width <= 0 || doc.Height <= 0 || newWidth <= 0 || newHeight <= 0) return;
    const auto place = FractionMove(doc, newWidth, newHeight, move);
    if (doc.Paths)
        for (DocumentPath& path : doc.Paths->Paths)
            for (PathContour& contour : path.Contours)
                for (PathKnot& knot : contour.Knots) {
                    place(knot.AnchorX, knot.AnchorY);
                    place(knot.PrecedingX, knot.PrecedingY);
                    place(knot.LeavingX, knot.LeavingY);
                }
    // A vector mask block: version and flags, then 26-byte records; a knot
    // record holds three points, each y then x in signed 8.24 fixed point.
    constexpr size_t Record = 26;
    for (const auto& layer : doc.Layers) {
        if (!layer->PsdRoundTrip || !layer->PsdRoundTrip->VectorMask) continue;
        std::vector<uint8_t>& block = *layer->PsdRoundTrip->VectorMask;
        for (size_t at = 8; at + Record <= block.size(); at += Record) {
            const uint16_t selector = LoadU16BE(block.data() + at);
            if (selector != 1 && selector != 2 && selector != 4 && selector != 5) continue;
            for (size_t point = at + 2; point < at + Record; point += 8) {
                const auto fixed = [&](size_t o) {
                    return static_cast<int32_t>(LoadU32BE(block.data() + o)) / 16777216.0;
                };
                double y = fixed(point), x = fixed(point + 4);
                place(x, y);
                const auto store = [&](size_t o, double v) {
                    StoreU32BE(block.data() + o,
                               static_cast<uint32_t>(SaturateToInt32(RoundAwayFromZero(v * 16777216.0))));
                };
                store(point, y);
                store(point + 4, x);
            }
        }
    }
}

// The document's slices moved with the content: place gives each slice's
// rectangle on the new canvas of width x height. A slice the change leaves
// empty (one a crop cuts away) leaves the list; one that was empty, read so
// from a file, is left as it is. The bounds of the slice set move the same
// way, except that bounds which covered the old canvas cover the new one.
template <typename Place>
void PlaceSlices(Document& doc, int64_t width, int64_t height, Place&& place) {
    if (!doc.Slices) return;
    const auto edge = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    std::vector<DocumentSlice>& slices = doc.Slices->Slices;
    std::vector<DocumentSlice> kept;
    kept.reserve(slices.size());
    for (DocumentSlice& slice : slices) {
        const Box was{slice.Left, slice.Top, slice.Right, slice.Bottom};
        if (!was.Empty()) {
            const Box b = place(was);
            if (b.Empty()) continue;
            slice.Left = edge(b.Left);
            slice.Top = edge(b.Top);
            slice.Right = edge(b.Right);
            slice.Bottom = edge(b.Bottom);
        }
        kept.push_back(std::move(slice));
    }
    slices = std::move(kept);
    DocumentSlices& set = *doc.Slices;
    if (!set.GroupLeft || !set.GroupTop || !set.GroupRight || !set.GroupBottom) return;
    const Box was{*set.GroupLeft, *set.GroupTop, *set.GroupRight, *set.GroupBottom};
    if (was.Empty()) return;
    const bool wholeCanvas = was.Left == 0 && was.Top == 0 && was.Right == doc.Width && was.Bottom == doc.Height;
    const Box b = wholeCanvas ? Box{0, 0, width, height} : place(was);
    set.GroupLeft = edge(b.Left);
    set.GroupTop = edge(b.Top);
    set.GroupRight = edge(b.Right);
    set.GroupBottom = edge(b.Bottom);
}

// A guide through a map that takes lines to lines (a perspective crop): the
// images of two of its points tell whether it is still a guide of the new
// canvas, an upright or a level line, and where; one that is neither (or
// that the map takes to no place) is removed.
std::optional<DocumentGuide> MappedGuide(const DocumentGuide& g, double oldWidth, double oldHeight,
                                         const PointPlace& point) {
    const bool vertical = g.Direction == GuideDirection::Vertical;
    const auto [ax, ay] = vertical ? point(g.Position, 0) : point(0, g.Position);
    const auto [bx, by] = vertical ? point(g.Position, oldHeight) : point(oldWidth, g.Position);
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return std::nullopt;
    // Within a thousandth of a pixel, as an upright crop keeps its edges.
    constexpr double slack = 1e-3;
    if (std::fabs(ax - bx) <= slack) return DocumentGuide{(ax + bx) / 2, GuideDirection::Vertical};
    if (std::fabs(ay - by) <= slack) return DocumentGuide{(ay + by) / 2, GuideDirection::Horizontal};
    return std::nullopt;
}

void PlaceGuidesThrough(Document& doc, const PointPlace& point) {
    if (!doc.Guides) return;
    std::vector<DocumentGuide> kept;
    for (const DocumentGuide& g : doc.Guides->Guides)
        if (std::optional<DocumentGuide> mapped = MappedGuide(g, doc.Width, doc.Height, point)) kept.push_back(*mapped);
    doc.Guides->Guides = std::move(kept);
}

// --- The undo entry: complete layer lists, canvas sizes, artboards, guides, paths and slices. ---

struct CanvasState {
    std::shared_ptr<const LayerList> Layers;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<Artboard> Artboards;
    std::optional<DocumentGuides> Guides;
    std::optional<DocumentPaths> Paths;
    std::optional<DocumentSlices> Slices;
};

// Clones of the layers with their pixels left out, for the caller to fill:
// the buffers are moved aside while each layer is cloned.
LayerList ClonesWithoutPixels(Document& doc) {
    LayerList clones;
    clones.reserve(doc.Layers.size());
    for (const auto& layer : doc.Layers) {
        Bytes pixels = std::move(layer->Pixels);
        clones.push_back(Layer::CloneLayer(*layer));
        layer->Pixels = std::move(pixels);
    }
    return clones;
}

// The whole state, layer-sized pixels copied into huge pages.
CanvasState Capture(Document& doc) {
    LayerList clones = ClonesWithoutPixels(doc);
    for (size_t i = 0; i < clones.size(); ++i) clones[i]->Pixels = CopyLargeBuffer(doc.Layers[i]->Pixels);
    return {std::make_shared<const LayerList>(std::move(clones)),
            doc.Width,
            doc.Height,
            doc.Artboards,
            doc.Guides,
            doc.Paths,
            doc.Slices};
}

// The state before an operation that hands every layer a new pixel buffer:
// clones of the layers, each given the buffer its layer gave up (replace
// returns it) instead of a copy; a layer that kept its buffer has it copied.
// The layers are cloned before any of them changes.
template <typename Replace>
CanvasState CaptureHandingOverPixels(Document& doc, Replace&& replace) {
    LayerList clones = ClonesWithoutPixels(doc);
    const int32_t width = doc.Width, height = doc.Height;
    std::vector<Artboard> artboards = doc.Artboards;
    std::optional<DocumentGuides> guides = doc.Guides;
    std::optional<DocumentPaths> paths = doc.Paths;
    std::optional<DocumentSlices> slices = doc.Slices;
    for (size_t i = 0; i < doc.Layers.size(); ++i) {
        Layer& layer = *doc.Layers[i];
        std::optional<Bytes> old = replace(layer);
        clones[i]->Pixels = old ? std::move(*old) : CopyLargeBuffer(layer.Pixels);
    }
    return {std::make_shared<const LayerList>(std::move(clones)),
            width,
            height,
            std::move(artboards),
            std::move(guides),
            std::move(paths),
            std::move(slices)};
}

void SetCanvas(Document& doc, int64_t width, int64_t height) {
    doc.Width = static_cast<int32_t>(width);
    doc.Height = static_cast<int32_t>(height);
    doc.Dirty = true;
    ++doc.ChangeCounter;
    doc.DirtyRect = PixelRect{0, 0, doc.Width, doc.Height};
}

void Restore(Document& doc, LayerList& layers, const CanvasState& state) {
    layers = LayerOps::CloneLayers(*state.Layers);
    for (const auto& layer : layers) layer->RenewContentGeneration();
    doc.LayerDirtyRects.clear();
    doc.Artboards = state.Artboards;
    doc.Guides = state.Guides;
    doc.Paths = state.Paths;
    doc.Slices = state.Slices;
    SetCanvas(doc, state.Width, state.Height);
}

void Record(Document& doc, CanvasState before, std::string label) {
    doc.Modified = true;
    CanvasState after = Capture(doc);
    const int64_t bytes = LayerOps::EstimateLayerListSnapshotBytes(*before.Layers) +
                          LayerOps::EstimateLayerListSnapshotBytes(*after.Layers);
    Document* target = &doc;
    doc.PushAction([target, before](LayerList& layers) { Restore(*target, layers, before); },
                   [target, after](LayerList& layers) { Restore(*target, layers, after); }, std::move(label), bytes);
}

// --- Rebasing onto a new canvas (canvas size, crop, reveal all). ---

// A box moved by (dx, dy) and clipped to a width x height canvas; one that
// leaves the canvas becomes empty at its edge.
Box ShiftedOnto(const Box& b, int64_t width, int64_t height, int64_t dx, int64_t dy) {
    const int64_t left = std::clamp<int64_t>(b.Left + dx, 0, width);
    const int64_t top = std::clamp<int64_t>(b.Top + dy, 0, height);
    return {left, top, std::clamp<int64_t>(b.Right + dx, left, width), std::clamp<int64_t>(b.Bottom + dy, top, height)};
}

// The mask moves with the content and is clipped to the new canvas.
void RebaseMask(Layer& layer, uint32_t width, uint32_t height, int64_t dx, int64_t dy) {
    if (!layer.MaskBounds || IsEmpty(*layer.MaskBounds)) return;
    const LayerMaskBounds old = *layer.MaskBounds;
    const Box moved = ShiftedOnto(BoxOf(old), width, height, dx, dy);
    const std::optional<ConstGrid> source = MaskGrid(layer);
    if (moved.Empty() || !source) {
        RemoveMask(layer);
        return;
    }
    const LayerMaskBounds bounds = MaskBoundsOf(moved);
    if (dx == 0 && dy == 0 && bounds == old) return;
    const auto maskWidth = static_cast<uint32_t>(moved.Right - moved.Left);
    const auto maskHeight = static_cast<uint32_t>(moved.Bottom - moved.Top);
    Bytes mask(static_cast<size_t>(uint64_t{maskWidth} * maskHeight), layer.MaskDefaultColor);
    RasterGridOps::CopyShifted(*source, {mask, maskWidth, maskHeight}, 1, old.Left + dx - moved.Left,
                               old.Top + dy - moved.Top);
    layer.Mask = std::move(mask);
    layer.MaskBounds = bounds;
}

// A group holds no pixels of its own; its mask and its artboard's frame move
// with its content and are clipped to the new canvas as the content is.
void RebaseGroup(Layer& group, uint32_t width, uint32_t height, int64_t dx, int64_t dy) {
    RebaseMask(group, width, height, dx, dy);
    if (group.ArtboardFrame)
        SetFrameEdges(*group.ArtboardFrame, ShiftedOnto(BoxOf(*group.ArtboardFrame), width, height, dx, dy));
    group.MarkContentChanged();
}

// The layer redrawn onto a width x height canvas with its content shifted by
// (dx, dy); it becomes canvas-sized at offset (0, 0).
void RebaseLayer(Document& doc, Layer& layer, uint32_t width, uint32_t height, int64_t dx, int64_t dy) {
    const PlacedGraphicGeometry::CanvasQuad quad(layer);
    const int64_t x = Layer::WholePixels(layer.OffsetX) + dx;
    const int64_t y = Layer::WholePixels(layer.OffsetY) + dy;
    Bytes pixels(static_cast<size_t>(uint64_t{width} * height * 4), 0);
    if (HoldsPixels(layer))
        RasterGridOps::CopyShifted({layer.Pixels, layer.Width, layer.Height}, {pixels, width, height}, 4, x, y);
    const uint64_t kept = ReplacePlanes(layer, [&](ConstGrid map) {
        Bytes moved(static_cast<size_t>(uint64_t{width} * height), 0);
        RasterGridOps::CopyShifted(map, {moved, width, height}, 1, x, y);
        return moved;
    });
    RebaseMask(layer, width, height, dx, dy);
    layer.Pixels = std::move(pixels);
    layer.Width = width;
    layer.Height = height;
    layer.OffsetX = 0;
    layer.OffsetY = 0;
    quad.Place(layer, [&](const PointD& p) {
        return PointD{p.X + static_cast<double>(dx), p.Y + static_cast<double>(dy)};
    });
    MarkReplaced(doc, layer, kept);
}

bool IsCanvasAligned(const Layer& layer, const TextData& text, int64_t oldWidth, int64_t oldHeight) {
    constexpr float tolerance = 0.001f;
    return layer.Width == oldWidth && layer.Height == oldHeight && std::fabs(layer.OffsetX) < tolerance &&
           std::fabs(layer.OffsetY) < tolerance && std::fabs(text.OffsetX) < tolerance &&
           std::fabs(text.OffsetY) < tolerance;
}

// Every layer onto a new canvas of width x height, its content moved by
// (dx, dy). Text layers laid out on the old canvas are rebased; other text
// layers keep their pixels and only move.
void RebaseAll(Document& doc, uint32_t width, uint32_t height, int64_t dx, int64_t dy) {
    const int64_t oldWidth = doc.Width;
    const int64_t oldHeight = doc.Height;
    const auto fx = static_cast<float>(dx);
    const auto fy = static_cast<float>(dy);
    for (const auto& shared : doc.Layers) {
        Layer& layer = *shared;
        if (layer.Type == LayerType::Group) {
            RebaseGroup(layer, width, height, dx, dy);
            continue;
        }
        auto* text = layer.Type == LayerType::Text ? std::get_if<TextData>(&layer.Data) : nullptr;
        if (!text) {
            ChangeShapes(layer, [&](const VectorShape& shape) {
                return MapPoints(shape, [&](const PointF& p) { return PointF{p.X + fx, p.Y + fy}; });
            });
            RebaseLayer(doc, layer, width, height, dx, dy);
            continue;
        }
        const bool aligned = IsCanvasAligned(layer, *text, oldWidth, oldHeight);
        text->X += fx;
        text->Y += fy;
        if (aligned) {
            RebaseLayer(doc, layer, width, height, dx, dy);
        } else {
            layer.OffsetX += fx;
            layer.OffsetY += fy;
            RebaseMask(layer, width, height, dx, dy);
            layer.RenewContentGeneration();
        }
    }
}

// A new canvas for the content: refused when it is empty, unchanged or too
// large for its layers.
bool AcceptsCanvas(const Document& doc, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return false;
    if (width == doc.Width && height == doc.Height) return false;
    return FitsPixelLimit(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
}

// Rebases every layer onto the new canvas and records the change.
void ChangeCanvas(Document& doc, const CanvasShift& shift, bool recordHistory, const char* label) {
    std::optional<CanvasState> before;
    if (recordHistory) before = Capture(doc);
    RebaseAll(doc, Extent(shift.Width), Extent(shift.Height), shift.Dx, shift.Dy);
    PlaceArtboards(doc, shift.Width, shift.Height,
                   [&](const Box& b) { return ShiftedOnto(b, shift.Width, shift.Height, shift.Dx, shift.Dy); });
    PlaceGuides(doc, [&](DocumentGuide g) {
        g.Position += static_cast<double>(g.Direction == GuideDirection::Vertical ? shift.Dx : shift.Dy);
        return g;
    });
    PlacePaths(doc, shift.Width, shift.Height, [&](double x, double y) {
        return std::pair{x + static_cast<double>(shift.Dx), y + static_cast<double>(shift.Dy)};
    });
    PlaceSlices(doc, shift.Width, shift.Height,
                [&](const Box& b) { return ShiftedOnto(b, shift.Width, shift.Height, shift.Dx, shift.Dy); });
    SetCanvas(doc, shift.Width, shift.Height);
    if (before) Record(doc, std::move(*before), label);
}

int64_t AnchorShift(int32_t code, int64_t growth) {
    if (code == 1) return growth / 2;
    if (code == 2) return growth;
    return 0;
}

// --- Image size. ---

// An edge at v on a canvas of oldSize, moved onto one of newSize (nearest
// pixel); kept well inside 64 bits so that differences cannot overflow.
int64_t ScaleEdge(int64_t v, int64_t newSize, int64_t oldSize) {
    constexpr int64_t limit = int64_t{1} << 60;
    const double scaled =
        std::floor(static_cast<double>(v) * static_cast<double>(newSize) / static_cast<double>(oldSize) + 0.5);
    return std::clamp(SaturatingCast<int64_t>(scaled), -limit, limit);
}

// The start and length of a span scaled by newSize / oldSize; a span that
// had pixels keeps at least one.
std::pair<int64_t, int64_t> ScaleSpan(int64_t start, int64_t length, int64_t newSize, int64_t oldSize) {
    const int64_t first = ScaleEdge(start, newSize, oldSize);
    const int64_t last = ScaleEdge(start + length, newSize, oldSize);
    return {first, std::max<int64_t>(last - first, 1)};
}

// A non-empty box scaled with the image; it keeps at least one pixel.
Box ScaledBox(const Box& b, int64_t newWidth, int64_t newHeight, int64_t oldWidth, int64_t oldHeight) {
    const auto [left, width] = ScaleSpan(b.Left, b.Right - b.Left, newWidth, oldWidth);
    const auto [top, height] = ScaleSpan(b.Top, b.Bottom - b.Top, newHeight, oldHeight);
    return {left, top, left + width, top + height};
}

// Where a layer's pixels, mask and artboard frame go in a resized image.
struct ResizePlan {
    // False for a group and a layer of no pixels, which keep their pixels.
    bool Resamples = false;
    int64_t X = 0;
    int64_t Y = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::optional<LayerMaskBounds> Mask;
    std::optional<Box> Frame;
};

// The layer's scaled geometry, or absent when a buffer of it would not fit
// or a rectangle would leave the 32-bit range.
std::optional<ResizePlan> PlanResize(const Layer& layer, int64_t newWidth, int64_t newHeight, int64_t oldWidth,
                                     int64_t oldHeight) {
    ResizePlan plan;
    if (layer.Type != LayerType::Group && layer.Width != 0 && layer.Height != 0) {
        const auto [x, y] = layer.CanvasOrigin();
        const auto [px, width] = ScaleSpan(x, layer.Width, newWidth, oldWidth);
        const auto [py, height] = ScaleSpan(y, layer.Height, newHeight, oldHeight);
        if (!FitsPixelLimit(static_cast<uint64_t>(width), static_cast<uint64_t>(height))) return std::nullopt;
        plan = {true, px, py, static_cast<uint32_t>(width), static_cast<uint32_t>(height), std::nullopt, std::nullopt};
    }
    if (layer.MaskBounds && !IsEmpty(*layer.MaskBounds)) {
        const Box mask = ScaledBox(BoxOf(*layer.MaskBounds), newWidth, newHeight, oldWidth, oldHeight);
        if (!mask.Fits32() || !FitsBuffer(static_cast<uint64_t>(mask.Right - mask.Left),
                                          static_cast<uint64_t>(mask.Bottom - mask.Top), 1))
            return std::nullopt;
        plan.Mask = MaskBoundsOf(mask);
    }
    if (layer.ArtboardFrame && !BoxOf(*layer.ArtboardFrame).Empty()) {
        plan.Frame = ScaledBox(BoxOf(*layer.ArtboardFrame), newWidth, newHeight, oldWidth, oldHeight);
        if (!plan.Frame->Fits32()) return std::nullopt;
    }
    return plan;
}

void ResampleMask(Layer& layer, const LayerMaskBounds& bounds, bool bilinear) {
    const std::optional<ConstGrid> source = MaskGrid(layer);
    if (!source) {
        RemoveMask(layer);
        return;
    }
    const auto width = static_cast<uint32_t>(int64_t{bounds.Right} - bounds.Left);
    const auto height = static_cast<uint32_t>(int64_t{bounds.Bottom} - bounds.Top);
    Bytes mask(static_cast<size_t>(uint64_t{width} * height), 0);
    RasterGridOps::Resample(*source, {mask, width, height}, 1, bilinear);
    layer.Mask = std::move(mask);
    layer.MaskBounds = bounds;
}

// The text renderer lays a text out this many pixels inside its raster from
// the anchor, along the text's own axes, whatever the text's size.
constexpr float kTextLayoutMargin = 4;

// A text grows or shrinks with the image: its anchor, its layout's offsets
// and every measure it is set in, so the text laid out again, or drawn from
// its data at the display's scale, is as large as its resampled pixels and
// lies on them. The layout's margin from the anchor grew or shrank with the
// pixels but is laid out again at its own size, so the anchor takes up the
// difference: scaling the anchor alone put a text laid out after a doubling
// 4 pixels up and left of its pixels (12 after a quadrupling). A text
// stretched more one way than the other is no layout of its data: it is
// kept as its pixels.
void ScaleText(Layer& layer, float sx, float sy, int64_t oldWidth, int64_t oldHeight) {
    auto* text = layer.Type == LayerType::Text ? std::get_if<TextData>(&layer.Data) : nullptr;
    if (!text) return;
    text->X *= sx;
    text->Y *= sy;
    // Within a pixel across the canvas, as a size kept in proportion rounds.
    const double spread = std::fabs(static_cast<double>(sx) - sy) * static_cast<double>(std::max(oldWidth, oldHeight));
    if (spread > 1.0) {
        text->IsEditable = false;
        return;
    }
    const float scale = (sx + sy) * 0.5f;
    text->ScaleWithPixels(scale);
    // The margin runs along the text's axes, turned clockwise by its angle
    // about the anchor's pixel centre, half a pixel inside the corner.
    const double turn = static_cast<double>(text->Angle) * std::numbers::pi / 180.0;
    const double c = std::cos(turn), s = std::sin(turn), inside = kTextLayoutMargin - 0.5;
    const double grown = static_cast<double>(scale) - 1.0;
    text->X += static_cast<float>(grown * (inside * (c - s) + 0.5));
    text->Y += static_cast<float>(grown * (inside * (s + c) + 0.5));
}

// Returns the pixel buffer the layer had, when it was replaced.
std::optional<Bytes> ResizeLayer(Document& doc, Layer& layer, const ResizePlan& plan, bool bilinear) {
    if (plan.Mask) ResampleMask(layer, *plan.Mask, bilinear);
    if (plan.Frame) SetFrameEdges(*layer.ArtboardFrame, *plan.Frame);
    if (!plan.Resamples) {
        if (plan.Mask || plan.Frame) layer.MarkContentChanged();
        return std::nullopt;
    }
    // A placed source is scaled as the layer's pixels are, so that drawn
    // again it fills the resampled buffer as it filled the old one.
    const PlacedGraphicGeometry::CanvasQuad quad(layer);
    const auto origin = layer.CanvasOrigin();
    const auto oldX = static_cast<double>(origin.first), oldY = static_cast<double>(origin.second);
    const double kx = static_cast<double>(plan.Width) / layer.Width,
                 ky = static_cast<double>(plan.Height) / layer.Height;
    Bytes pixels = NewLargeBuffer(static_cast<size_t>(uint64_t{plan.Width} * plan.Height * 4));
    if (HoldsPixels(layer))
        RasterGridOps::Resample({layer.Pixels, layer.Width, layer.Height}, {pixels, plan.Width, plan.Height}, 4,
                                bilinear);
    const uint64_t kept = ReplacePlanes(layer, [&](ConstGrid map) {
        Bytes scaled(static_cast<size_t>(uint64_t{plan.Width} * plan.Height), 0);
        RasterGridOps::Resample(map, {scaled, plan.Width, plan.Height}, 1, bilinear);
        return scaled;
    });
    Bytes old = std::exchange(layer.Pixels, std::move(pixels));
    layer.Width = plan.Width;
    layer.Height = plan.Height;
    SetCanvasOrigin(layer, plan.X, plan.Y);
    quad.Place(layer, [&](const PointD& p) {
        return PointD{static_cast<double>(plan.X) + (p.X - oldX) * kx, static_cast<double>(plan.Y) + (p.Y - oldY) * ky};
    });
    MarkReplaced(doc, layer, kept);
    return old;
}

// --- Rotate and flip. ---

// Where the canvas mapping of the kind takes a rectangle of a width x height
// canvas: its new top-left corner.
std::pair<int64_t, int64_t> MapRect(DocumentTransform kind, int64_t canvasWidth, int64_t canvasHeight, int64_t x,
                                    int64_t y, int64_t width, int64_t height) {
    switch (kind) {
        case DocumentTransform::Rotate90Clockwise: return {canvasHeight - (y + height), x};
        case DocumentTransform::Rotate90CounterClockwise: return {y, canvasWidth - (x + width)};
        case DocumentTransform::Rotate180: return {canvasWidth - (x + width), canvasHeight - (y + height)};
        case DocumentTransform::FlipHorizontal: return {canvasWidth - (x + width), y};
        case DocumentTransform::FlipVertical: return {x, canvasHeight - (y + height)};
    }
    return {x, y};
}

// A box turned or flipped with a canvas of canvasWidth x canvasHeight.
Box OrientedBox(DocumentTransform kind, int64_t canvasWidth, int64_t canvasHeight, const Box& b) {
    const int64_t width = b.Right - b.Left;
    const int64_t height = b.Bottom - b.Top;
    const auto [left, top] = MapRect(kind, canvasWidth, canvasHeight, b.Left, b.Top, width, height);
    return {left, top, left + (SwapsAxes(kind) ? height : width), top + (SwapsAxes(kind) ? width : height)};
}

// A guide turned or flipped with a canvas of canvasWidth x canvasHeight: a
// turn by a quarter makes a vertical guide horizontal and the other way round.
DocumentGuide OrientedGuide(DocumentTransform kind, int64_t canvasWidth, int64_t canvasHeight, DocumentGuide g) {
    const bool vertical = g.Direction == GuideDirection::Vertical;
    const double across = static_cast<double>(vertical ? canvasWidth : canvasHeight) - g.Position;
    switch (kind) {
        case DocumentTransform::Rotate90Clockwise:
            // (x, y) goes to (height - y, x).
            return vertical ? DocumentGuide{g.Position, GuideDirection::Horizontal}
                            : DocumentGuide{across, GuideDirection::Vertical};
        case DocumentTransform::Rotate90CounterClockwise:
            // (x, y) goes to (y, width - x).
            return vertical ? DocumentGuide{across, GuideDirection::Horizontal}
                            : DocumentGuide{g.Position, GuideDirection::Vertical};
        case DocumentTransform::Rotate180: return {across, g.Direction};
        case DocumentTransform::FlipHorizontal: return vertical ? DocumentGuide{across, g.Direction} : g;
        case DocumentTransform::FlipVertical: return vertical ? g : DocumentGuide{across, g.Direction};
    }
    return g;
}

// False when the layer's mask or frame would leave the 32-bit range.
bool CanOrient(const Layer& layer, DocumentTransform kind, int64_t canvasWidth, int64_t canvasHeight) {
    if (layer.MaskBounds && !IsEmpty(*layer.MaskBounds) &&
        !OrientedBox(kind, canvasWidth, canvasHeight, BoxOf(*layer.MaskBounds)).Fits32())
        return false;
    return !layer.ArtboardFrame || OrientedBox(kind, canvasWidth, canvasHeight, BoxOf(*layer.ArtboardFrame)).Fits32();
}

// The mask turns in its own size and moves to where the canvas mapping
// takes its rectangle.
void OrientMask(Layer& layer, DocumentTransform kind, int64_t canvasWidth, int64_t canvasHeight) {
    if (!layer.MaskBounds || IsEmpty(*layer.MaskBounds)) return;
    const std::optional<ConstGrid> mask = MaskGrid(layer);
    if (!mask) {
        RemoveMask(layer);
        return;
    }
    layer.Mask = RasterGridOps::Orient(*mask, 1, kind);
    layer.MaskBounds = MaskBoundsOf(OrientedBox(kind, canvasWidth, canvasHeight, BoxOf(*layer.MaskBounds)));
}

void OrientGroup(Layer& group, DocumentTransform kind, int64_t canvasWidth, int64_t canvasHeight) {
    OrientMask(group, kind, canvasWidth, canvasHeight);
    if (group.ArtboardFrame)
        SetFrameEdges(*group.ArtboardFrame, OrientedBox(kind, canvasWidth, canvasHeight, BoxOf(*group.ArtboardFrame)));
    group.MarkContentChanged();
}

struct ShapeMapping {
    DocumentTransform Kind;
    float W;
    float H;

    PointF operator()(const PointF& p) const {
        const auto [x, y] = Point(p.X, p.Y, W, H);
        return {x, y};
    }

    // The mapping on a canvas of w x h, in the precision of T.
    template <typename T>
    std::pair<T, T> Point(T x, T y, T w, T h) const {
        switch (Kind) {
            case DocumentTransform::Rotate90Clockwise: return {h - y, x};
            case DocumentTransform::Rotate90CounterClockwise: return {y, w - x};
            case DocumentTransform::Rotate180: return {w - x, h - y};
            case DocumentTransform::FlipHorizontal: return {w - x, y};
            case DocumentTransform::FlipVertical: return {x, h - y};
        }
        return {x, y};
    }

    float Angle(float angle) const {
        switch (Kind) {
            case DocumentTransform::Rotate90Clockwise: return angle + kHalfPi;
            case DocumentTransform::Rotate90CounterClockwise: return angle - kHalfPi;
            case DocumentTransform::Rotate180: return angle + kPi;
            case DocumentTransform::FlipHorizontal: return kPi - angle;
            case DocumentTransform::FlipVertical: return -angle;
        }
        return angle;
    }
};

// A text turns with its pixels: its anchor follows the canvas and its angle
// (degrees, clockwise on the canvas) the quarter turns, so the text laid out
// again, or drawn from its data at the display's scale, lies as its pixels
// do. A mirrored text is no layout of its data: it is kept as its pixels.
void OrientText(Layer& layer, const ShapeMapping& mapping) {
    auto* text = layer.Type == LayerType::Text ? std::get_if<TextData>(&layer.Data) : nullptr;
    if (!text) return;
    // A turned text is laid out about its anchor's pixel centre, half a pixel
    // inside the corner the canvas mapping carries: the anchor moves by the
    // turn of that half pixel, or an edit laid the text out a pixel off its
    // turned pixels.
    float turn = 0;
    PointF centre{};
    switch (mapping.Kind) {
        case DocumentTransform::Rotate90Clockwise: turn = 90, centre = {-1, 0}; break;
        case DocumentTransform::Rotate90CounterClockwise: turn = -90, centre = {0, -1}; break;
        case DocumentTransform::Rotate180: turn = 180, centre = {-1, -1}; break;
        case DocumentTransform::FlipHorizontal:
        case DocumentTransform::FlipVertical: text->IsEditable = false; return;
    }
    const PointF anchor = mapping({text->X, text->Y});
    text->X = anchor.X + centre.X;
    text->Y = anchor.Y + centre.Y;
    float angle = std::fmod(text->Angle + turn, 360.0f);
    if (angle > 180) angle -= 360;
    if (angle <= -180) angle += 360;
    text->Angle = angle;
}

// Returns the pixel buffer the layer had, when it was replaced.
std::optional<Bytes> OrientLayer(Document& doc, Layer& layer, DocumentTransform kind, int64_t canvasWidth,
                                 int64_t canvasHeight) {
    const PlacedGraphicGeometry::CanvasQuad quad(layer);
    const auto [x, y] = layer.CanvasOrigin();
    const auto [newX, newY] = MapRect(kind, canvasWidth, canvasHeight, x, y, layer.Width, layer.Height);
    // A buffer that does not hold the layer (an empty one from a file) has
    // nothing to turn and is kept as it is.
    const uint64_t kept = ReplacePlanes(layer, [&](ConstGrid map) { return RasterGridOps::Orient(map, 1, kind); });
    std::optional<Bytes> old;
    if (HoldsPixels(layer))
        old = std::exchange(layer.Pixels, RasterGridOps::Orient({layer.Pixels, layer.Width, layer.Height}, 4, kind));
    OrientMask(layer, kind, canvasWidth, canvasHeight);
    if (SwapsAxes(kind)) std::swap(layer.Width, layer.Height);
    SetCanvasOrigin(layer, newX, newY);
    const ShapeMapping mapping{kind, 0, 0};
    quad.Place(layer, [&](const PointD& p) {
        const auto [px, py] =
            mapping.Point(p.X, p.Y, static_cast<double>(canvasWidth), static_cast<double>(canvasHeight));
        return PointD{px, py};
    });
    MarkReplaced(doc, layer, kept);
    return old;
}

// Whether a crop to the whole canvas would leave everything as it is: every
// layer's pixels already fill the canvas exactly, and no mask, artboard or
// slice reaches past it. A layer that hangs over an edge is cut by such a
// crop, which is a change worth its step.
bool FitsCanvasExactly(const Document& doc) {
    const int64_t width = doc.Width, height = doc.Height;
    const auto inside = [&](const Box& b) {
        const Box on = ShiftedOnto(b, width, height, 0, 0);
        return on.Left == b.Left && on.Top == b.Top && on.Right == b.Right && on.Bottom == b.Bottom;
    };
    for (const auto& shared : doc.Layers) {
        const Layer& layer = *shared;
        if (layer.MaskBounds && !IsEmpty(*layer.MaskBounds) && (!MaskGrid(layer) || !inside(BoxOf(*layer.MaskBounds))))
            return false;
        if (layer.ArtboardFrame && !inside(BoxOf(*layer.ArtboardFrame))) return false;
        if (layer.Type == LayerType::Group) continue;
        // A text placed apart from the canvas only moves with it.
        const auto* text = layer.Type == LayerType::Text ? std::get_if<TextData>(&layer.Data) : nullptr;
        if (text && !IsCanvasAligned(layer, *text, width, height)) continue;
        if (layer.Width != width || layer.Height != height || layer.OffsetX != 0 || layer.OffsetY != 0 ||
            !HoldsPixels(layer))
            return false;
        for (const std::optional<Bytes>* map : {&layer.Heightmap, &layer.WetnessMap})
            if (*map && !MatchesLayer(**map, layer)) return false;
    }
    for (const Artboard& artboard : doc.Artboards)
        if (!BoxOf(artboard).Empty() && !inside(BoxOf(artboard))) return false;
    if (doc.Slices)
        for (const DocumentSlice& slice : doc.Slices->Slices) {
            const Box b{slice.Left, slice.Top, slice.Right, slice.Bottom};
            if (!b.Empty() && !inside(b)) return false;
        }
    return true;
}

}  // namespace

bool FitsPixelLimit(uint64_t width, uint64_t height) { return FitsBuffer(width, height, 4); }

std::optional<CanvasShift> ResizeCanvasAnchoredShift(const Document& doc, int32_t width, int32_t height,
                                                     CanvasAnchor anchor) {
    if (!AcceptsCanvas(doc, width, height)) return std::nullopt;
    return CanvasShift{width, height, AnchorShift(anchor.Horizontal, int64_t{width} - doc.Width),
                       AnchorShift(anchor.Vertical, int64_t{height} - doc.Height)};
}

std::optional<CanvasShift> CropShift(const Document& doc, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= doc.Width || y >= doc.Height) return std::nullopt;
    const int64_t w = std::min<int64_t>(int64_t{doc.Width} - x, width);
    const int64_t h = std::min<int64_t>(int64_t{doc.Height} - y, height);
    if (!FitsPixelLimit(static_cast<uint64_t>(w), static_cast<uint64_t>(h))) return std::nullopt;
    if (x == 0 && y == 0 && w == doc.Width && h == doc.Height && FitsCanvasExactly(doc)) return std::nullopt;
    return CanvasShift{w, h, -int64_t{x}, -int64_t{y}};
}

std::optional<CanvasShift> RevealAllShift(const Document& doc) {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = doc.Width;
    int64_t bottom = doc.Height;
    const auto reveal = [&](const Box& b) {
        left = std::min(left, b.Left);
        top = std::min(top, b.Top);
        right = std::max(right, b.Right);
        bottom = std::max(bottom, b.Bottom);
    };
    for (const auto& layer : doc.Layers) {
        // An artboard draws its background over the whole of its frame.
        if (layer->ArtboardFrame && !BoxOf(*layer->ArtboardFrame).Empty()) reveal(BoxOf(*layer->ArtboardFrame));
        if (!IsRasterContent(*layer) || layer->Width == 0 || layer->Height == 0) continue;
        const auto [x, y] = layer->CanvasOrigin();
        reveal({x, y, x + layer->Width, y + layer->Height});
    }
    if (!AcceptsCanvas(doc, right - left, bottom - top)) return std::nullopt;
    return CanvasShift{right - left, bottom - top, -left, -top};
}

bool ResizeCanvasAnchored(Document& doc, int32_t width, int32_t height, CanvasAnchor anchor, bool recordHistory) {
    const std::optional<CanvasShift> shift = ResizeCanvasAnchoredShift(doc, width, height, anchor);
    if (!shift) return false;
    ChangeCanvas(doc, *shift, recordHistory, "Canvas Size");
    return true;
}

bool Crop(Document& doc, int32_t x, int32_t y, int32_t width, int32_t height) {
    const std::optional<CanvasShift> shift = CropShift(doc, x, y, width, height);
    if (!shift) return false;
    ChangeCanvas(doc, *shift, true, "Crop");
    return true;
}

bool ReplaceCanvas(Document& doc, int32_t width, int32_t height, const LayerChange& change,
                   const CanvasPlacement& place, std::string label) {
    if (width <= 0 || height <= 0 || !FitsPixelLimit(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
        return false;
    CanvasState before = CaptureHandingOverPixels(doc, [&](Layer& layer) -> std::optional<Bytes> {
        const uint64_t kept = layer.ContentGeneration();
        const EffectPlanes planes = PlanesOf(layer);
        std::optional<Bytes> old = change(layer);
        // New pixels keep only the planes the change made for them.
        if (old) DropPlanesLeftAsTheyWere(layer, planes);
        MarkReplaced(doc, layer, kept);
        return old;
    });
    const auto placed = [&](const Box& b) {
        const auto edge = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        return BoxOf(place.Rect(PixelRect{edge(b.Left), edge(b.Top), edge(b.Right), edge(b.Bottom)}));
    };
    PlaceArtboards(doc, width, height, placed);
    PlaceSlices(doc, width, height, placed);
    if (place.Point) {
        PlaceGuidesThrough(doc, place.Point);
        PlacePaths(doc, width, height, place.Point);
    }
    SetCanvas(doc, width, height);
    Record(doc, std::move(before), std::move(label));
    return true;
}

bool RevealAll(Document& doc) {
    const std::optional<CanvasShift> shift = RevealAllShift(doc);
    if (!shift) return false;
    ChangeCanvas(doc, *shift, true, "Reveal All");
    return true;
}

bool ResizeImage(Document& doc, int32_t width, int32_t height, bool bilinear) {
    if (doc.Width <= 0 || doc.Height <= 0 || !AcceptsCanvas(doc, width, height)) return false;
    // Every new buffer and rectangle is sized before anything changes.
    std::vector<ResizePlan> plans;
    plans.reserve(doc.Layers.size());
    for (const auto& layer : doc.Layers) {
        std::optional<ResizePlan> plan = PlanResize(*layer, width, height, doc.Width, doc.Height);
        if (!plan) return false;
        plans.push_back(std::move(*plan));
    }
    const auto scaled = [&](const Box& b) { return ScaledBox(b, width, height, doc.Width, doc.Height); };
    if (!ArtboardsFit(doc, scaled)) return false;

    const float sx = static_cast<float>(width) / static_cast<float>(doc.Width);
    const float sy = static_cast<float>(height) / static_cast<float>(doc.Height);
    size_t i = 0;
    CanvasState before = CaptureHandingOverPixels(doc, [&](Layer& layer) -> std::optional<Bytes> {
        const ResizePlan& plan = plans[i++];
        ChangeShapes(layer, [&](const VectorShape& shape) {
            VectorShape scaled = MapPoints(shape, [&](const PointF& p) { return PointF{p.X * sx, p.Y * sy}; });
            if (std::holds_alternative<FreePathShape>(shape)) return scaled;
            return VectorShapeExtensions::WithStroke(scaled, (sx + sy) * 0.5f * ShapeBase(shape).Stroke);
        });
        ScaleText(layer, sx, sy, doc.Width, doc.Height);
        return ResizeLayer(doc, layer, plan, bilinear);
    });
    PlaceArtboards(doc, width, height, scaled);
    PlaceGuides(doc, [&](DocumentGuide g) {
        const bool vertical = g.Direction == GuideDirection::Vertical;
        g.Position = g.Position * (vertical ? width : height) / (vertical ? doc.Width : doc.Height);
        return g;
    });
    PlaceSlices(doc, width, height, scaled);
    SetCanvas(doc, width, height);
    Record(doc, std::move(before), "Image Size");
    return true;
}

bool TransformDocument(Document& doc, DocumentTransform kind) {
    const std::string_view name = DocumentTransformName(kind);
    if (name.empty()) return false;
    const int64_t width = doc.Width;
    const int64_t height = doc.Height;
    for (const auto& layer : doc.Layers)
        if (!CanOrient(*layer, kind, width, height)) return false;
    const auto oriented = [&](const Box& b) { return OrientedBox(kind, width, height, b); };
    if (!ArtboardsFit(doc, oriented)) return false;

    const ShapeMapping mapping{kind, static_cast<float>(width), static_cast<float>(height)};
    CanvasState before = CaptureHandingOverPixels(doc, [&](Layer& layer) -> std::optional<Bytes> {
        if (layer.Type == LayerType::Group) {
            OrientGroup(layer, kind, width, height);
            return std::nullopt;
        }
        ChangeShapes(layer, [&](const VectorShape& shape) {
            VectorShape mapped = MapPoints(shape, mapping);
            return VectorShapeExtensions::WithAngle(mapped, mapping.Angle(ShapeBase(shape).Angle));
        });
        OrientText(layer, mapping);
        return OrientLayer(doc, layer, kind, width, height);
    });
    PlaceArtboards(doc, SwapsAxes(kind) ? height : width, SwapsAxes(kind) ? width : height, oriented);
    PlaceGuides(doc, [&](const DocumentGuide& g) { return OrientedGuide(kind, width, height, g); });
    PlacePaths(doc, SwapsAxes(kind) ? height : width, SwapsAxes(kind) ? width : height, [&](double x, double y) {
        return mapping.Point(x, y, static_cast<double>(width), static_cast<double>(height));
    });
    PlaceSlices(doc, SwapsAxes(kind) ? height : width, SwapsAxes(kind) ? width : height, oriented);
    if (SwapsAxes(kind))
        SetCanvas(doc, height, width);
    else
        SetCanvas(doc, width, height);
    Record(doc, std::move(before), "Transform: " + std::string(name));
    return true;
}

std::optional<PixelRect> ContentBounds(const Document& doc, uint8_t alphaThreshold) {
    int64_t minX = INT64_MAX;
    int64_t minY = INT64_MAX;
    int64_t maxX = -1;
    int64_t maxY = -1;
    for (const auto& shared : doc.Layers) {
        const Layer& layer = *shared;
        // An artboard's background covers its frame.
        if (layer.ArtboardFrame && layer.ArtboardFrame->BackgroundRgba()[3] > alphaThreshold) {
            const Box shown = ShiftedOnto(BoxOf(*layer.ArtboardFrame), doc.Width, doc.Height, 0, 0);
            if (!shown.Empty()) {
                minX = std::min(minX, shown.Left);
                minY = std::min(minY, shown.Top);
                maxX = std::max(maxX, shown.Right - 1);
                maxY = std::max(maxY, shown.Bottom - 1);
            }
        }
        // A text's and a shape's pixels are their drawing: content too.
        if (layer.Type == LayerType::Group || layer.Width == 0) continue;
        const auto [ox, oy] = layer.CanvasOrigin();
        // The part of the layer on the canvas, in layer pixels, and only rows
        // the buffer holds.
        const uint64_t rowBytes = uint64_t{layer.Width} * 4;
        const int64_t rows = static_cast<int64_t>(std::min<uint64_t>(layer.Height, layer.Pixels.size() / rowBytes));
        const int64_t x0 = std::clamp<int64_t>(-ox, 0, layer.Width);
        const int64_t x1 = std::clamp<int64_t>(int64_t{doc.Width} - ox, x0, layer.Width);
        const int64_t y0 = std::clamp<int64_t>(-oy, 0, rows);
        const int64_t y1 = std::clamp<int64_t>(int64_t{doc.Height} - oy, y0, rows);
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* row = layer.Pixels.data() + static_cast<uint64_t>(y) * rowBytes;
            for (int64_t x = x0; x < x1; ++x) {
                if (row[x * 4 + 3] <= alphaThreshold) continue;
                minX = std::min(minX, ox + x);
                maxX = std::max(maxX, ox + x);
                minY = std::min(minY, oy + y);
                maxY = std::max(maxY, oy + y);
            }
        }
    }
    if (maxX < 0) return std::nullopt;
    return PixelRect{static_cast<int32_t>(minX), static_cast<int32_t>(minY), static_cast<int32_t>(maxX + 1),
                     static_cast<int32_t>(maxY + 1)};
}

}  // namespace DocumentTransforms
}  // namespace zamo
