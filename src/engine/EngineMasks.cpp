/*
 * Edits layer masks and layer locks, and records each finished edit as a history entry that finds
 * its layer by id. A brush stroke runs from BeginMaskStroke through MaskStrokeTo to EndMaskStroke
 * or CancelMaskStroke, with stroke_ holding the mask as it was before. The other painting tools
 * turn the mask into a grey picture, draw on that and read it back through PaintMaskAsPicture.
 * Strokes, pictures, adding and deleting all meet in ReplaceMask, which puts the new state in
 * place and pushes the entry. Applying a mask writes its own entry, because it changes the layer's
 * alpha as well.
 */
#include "engine/EngineMasks.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "brush/BrushCore.h"
#include "brush/DrawOps.h"
#include "composite/CompositePlan.h"
#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineSelection.h"
#include "engine/MaskDabs.h"
#include "engine/StrokeBand.h"

namespace zamo {
namespace {

// The list position a mask or lock entry acts on: that of the layer it was
// recorded for, so that unrecorded moves cannot send it to another layer,
// and the recorded position only once no layer has the id.
int32_t EntryPosition(const LayerList& layers, uint64_t id, int32_t recorded) {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->Id == id) return static_cast<int32_t>(i);
    return recorded;
}

// A colour the canvas handed over for a mask, as the opaque grey of its red channel.
Rgba Shade(const Rgba& colour) { return Rgba{colour[0], colour[0], colour[0], 255}; }

// Gives null for a position outside the list, so a -1 from LayerIndexById or an outdated recorded
// position can be passed as it is. The sign is tested before the cast, which would turn -1 into a
// huge index.
Layer* LayerAt(const LayerList& layers, int32_t position) {
    if (position < 0 || static_cast<size_t>(position) >= layers.size()) return nullptr;
    return layers[static_cast<size_t>(position)].get();
}

// The two fields are saved and restored together: Locked without any flag counts as a full lock in
// HasLock, so neither says enough alone.
struct LockState {
    bool Locked = false;
    LayerLockFlags Flags = LayerLockFlags::None;
};

}  // namespace

// A layer's mask as a whole, what its edits put back.
struct EngineMasks::MaskState {
    // Empty when the layer has no mask, so adding and deleting a mask are also just a change from
    // one state to another.
    std::optional<std::vector<uint8_t>> Mask;
    std::optional<LayerMaskBounds> Bounds;
    uint8_t DefaultColor = 0;
    bool Disabled = false;

    // Copies the mask's bytes, so later painting on the layer cannot reach a state already taken.
    static MaskState Of(const Layer& layer) {
        return {layer.Mask, layer.MaskBounds, layer.MaskDefaultColor, layer.MaskDisabled};
    }
};

// The caller gives both states; the layer need not hold the before state any more, as after a
// stroke, when it already holds the painted mask. The position must be the layer's current one,
// because the first application uses it directly.
void EngineMasks::ReplaceMask(Document& document, uint64_t id, int32_t position,
                              std::shared_ptr<const MaskState> before, std::shared_ptr<const MaskState> after,
                              std::string description) {
    ApplyLayerMaskState(document.Layers, position, after->Mask, after->Bounds, after->DefaultColor, after->Disabled);
    if (Layer* layer = document.GetLayerByIdMut(id)) document.MarkLayerPixelsChanged(*layer);
    engine_.MarkDocumentChanged();
    engine_.Rendering().BumpLayerPropertyGeneration(id);
    // Undo and redo use the same function with different states. It captures just the id and the
    // position and looks the layer up again on each run, so no layer pointer is kept in the
    // history.
    auto apply = [id, position](const MaskState& state, LayerList& layers) {
        ApplyLayerMaskState(layers, EntryPosition(layers, id, position), state.Mask, state.Bounds, state.DefaultColor,
                            state.Disabled);
    };
    document.PushAction([apply, before](LayerList& layers) { apply(*before, layers); },
                        [apply, after](LayerList& layers) { apply(*after, layers); }, std::move(description), 0);
}

// A stroke on a layer's mask: the layer, the mask as it was, the last dab.
struct EngineMasks::MaskStroke {
    uint64_t Id = 0;
    int32_t Position = 0;
    // Taken before the mask is laid out over the canvas, so undo and cancel also bring back the
    // original bounds.
    std::shared_ptr<const MaskState> Before;
    // The stroke's dabs, laid from its first point on.
    std::optional<MaskDabs::Stroke> Dabs;
    // Set once a dab has touched at least one pixel; until then ending the stroke records nothing.
    bool Changed = false;
};

EngineMasks::EngineMasks(Engine& engine) : engine_(engine) {}
// Defined here, where MaskStroke is complete, because the owning pointer in stroke_ needs the full
// type to delete it.
EngineMasks::~EngineMasks() = default;

namespace {

// The id while its layer still has a mask.
std::optional<uint64_t> WhileItHasAMask(const Document& document, std::optional<uint64_t> id) {
    // Tests both that the id still names a layer and that the layer has a mask, since either may
    // have gone since the id was stored.
    const Layer* layer = id ? document.GetLayerById(*id) : nullptr;
    return layer && layer->Mask ? id : std::nullopt;
}

// The brush's opacity (times the stroke's), flow, spacing, dynamics and, for
// a square, star or sampled tip, its shape, at the size and hardness given.
MaskDabs::Brush BrushOf(const BrushTip& tip, float size, float hardness, float opacity) {
    // The two opacities multiply: a tip at 0.5 in a stroke at 0.8 paints at 0.4. The tip is
    // cloned, so that changing the brush settings during a stroke does not alter it.
    MaskDabs::Brush brush;
    brush.Size = size;
    brush.Hardness = hardness;
    brush.Opacity = tip.Opacity * opacity;
    brush.Flow = tip.Flow;
    brush.Spacing = tip.Spacing;
    brush.Tip = std::make_shared<const BrushTip>(tip.Clone());
    const bool shaped = tip.Style == BrushStyle::Square || tip.Style == BrushStyle::Star ||
                        (tip.Style == BrushStyle::Bitmap && !tip.TipMask.empty());
    // The remaining styles, and sizes that are not finite or are below 2, leave the stamp empty.
    if (shaped && std::isfinite(size) && size >= 2) {
        BrushTip shape = tip.Clone();
        // The stamp is generated at half the given size, 20 for a size of 40; the lower limit of 2
        // keeps this at 1 or more.
        shape.Size = size * 0.5f;
        shape.Hardness = hardness;
        try {
            brush.Stamp = BrushCore::GenerateBrushStamp(shape);
        } catch (const ArgumentOutOfRangeError&) {
            brush.Stamp.clear();  // a tip that does not hold its sample: the round dab
        }
        // The stamp is square, so its side is the root of its byte count: 441 bytes give 21.
        // Rounding absorbs a root that comes out just below the whole number, and an empty stamp
        // gives 0.
        brush.StampSide = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(brush.Stamp.size()))));
    }
    return brush;
}

// The list position of a layer whose mask can be painted; -1 for an unknown
// id, a layer without a mask or whose pixels are locked, and an empty canvas.
int32_t PaintableMaskPosition(const Document& document, uint64_t id) {
    const Layer* layer = document.GetLayerById(id);
    const int32_t position = document.LayerIndexById(id);
    if (!layer || !layer->Mask || position < 0 || EngineMasks::HasLock(layer, LayerLockFlags::Paint) ||
        document.Width <= 0 || document.Height <= 0)
        return -1;
    // Multiplied in 64 bits, since the product of two 32-bit sides can overflow: 50000 by 50000 is
    // 2,500,000,000, above the limit of 2,147,483,647, and throws here.
    if (int64_t{document.Width} * document.Height > INT32_MAX)
        throw OverflowError("The canvas has too many pixels for a layer mask.");
    return position;
}

}  // namespace

std::optional<uint64_t> EngineMasks::EditingMask() const {
    // The mask of a layer that is no longer the active one (an undo chose
    // another) is not what the brush paints.
    const Document& document = engine_.GetDocument();
    // The empty case is tested first, because two empty optionals compare equal. The stored id is
    // not cleared, so the mask is edited again once its layer is active again.
    if (!editingMask_ || document.ActiveLayerId() != editingMask_) return std::nullopt;
    return WhileItHasAMask(document, editingMask_);
}

// The mask's bytes are laid out in rows as wide as its own bounds, while the result has rows as
// wide as the canvas. With bounds from left 20, top 10 to right 50, a row holds 30 bytes, and
// canvas pixel (25, 12) reads byte 2 * 30 + 5 = 65.
std::vector<uint8_t> EngineMasks::OverCanvas(const Layer& layer, int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint8_t> whole(static_cast<size_t>(width) * static_cast<size_t>(height), layer.MaskDefaultColor);
    if (!layer.Mask || !layer.MaskBounds) return whole;
    const LayerMaskBounds& b = *layer.MaskBounds;
    const int64_t rowPixels = int64_t{b.Right} - b.Left;
    const std::vector<uint8_t>& held = *layer.Mask;
    // The loops cover just the overlap of bounds and canvas, so bounds that reach past an edge are
    // cut off. Reversed or zero-width bounds give no overlap, and the result is the default colour
    // throughout.
    for (int64_t y = std::max(0, b.Top); rowPixels > 0 && y < std::min(height, b.Bottom); ++y)
        for (int64_t x = std::max(0, b.Left); x < std::min(width, b.Right); ++x) {
            const auto at = static_cast<size_t>((y - b.Top) * rowPixels + (x - b.Left));
            // A mask with fewer bytes than its bounds call for leaves the rest at the default
            // colour.
            if (at < held.size()) whole[static_cast<size_t>(y * width + x)] = held[at];
        }
    return whole;
}

// The weights add up to 1, so a grey keeps its value and the result stays within 0 to 255. Pure
// red gives 0.299 * 255 = 76.245, rounded to 76.
uint8_t EngineMasks::Luminance(const Rgba& colour) {
    return static_cast<uint8_t>(std::lround(0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2]));
}

// Unlike EditingMask, this does not ask for the layer to be the active one.
std::optional<uint64_t> EngineMasks::ShownMask() const { return WhileItHasAMask(engine_.GetDocument(), shownMask_); }

bool EngineMasks::BeginMaskStroke(uint64_t id) {
    // An unfinished stroke is undone first; otherwise its half-painted mask would be taken as the
    // state before this one.
    CancelMaskStroke();
    Document& document = engine_.MutableDocument();
    const int32_t position = PaintableMaskPosition(document, id);
    if (position < 0) return false;
    Layer* layer = document.GetLayerByIdMut(id);
    const int64_t count = int64_t{document.Width} * document.Height;
    stroke_ = std::make_unique<MaskStroke>();
    stroke_->Id = id;
    stroke_->Position = position;
    // Has to come before the layout over the canvas below, which replaces both the mask and its
    // bounds.
    stroke_->Before = std::make_shared<const MaskState>(MaskState::Of(*layer));
    // The brush reaches the whole canvas: a mask held over other bounds is
    // laid out over the canvas, its default colour around it.
    const LayerMaskBounds canvas{0, 0, document.Height, document.Width};
    // With the bounds equal to the canvas and one byte for each pixel, canvas positions can be
    // used as mask positions for the whole stroke.
    if (layer->MaskBounds != canvas || layer->Mask->size() != static_cast<size_t>(count)) {
        layer->Mask = OverCanvas(*layer, document.Width, document.Height);
        layer->MaskBounds = canvas;
    }
    return true;
}

// Lays the dabs from the last point to this one straight into the layer's mask, without history.
// Does nothing without a begun stroke, for a point that is not finite, or when the layer or its
// mask has gone in the meantime.
void EngineMasks::MaskStrokeTo(float x, float y, uint8_t value, float size, float hardness, float opacity,
                               float pressure) {
    if (!stroke_ || !std::isfinite(x) || !std::isfinite(y)) return;
    Document& document = engine_.MutableDocument();
    Layer* layer = document.GetLayerByIdMut(stroke_->Id);
    if (!layer || !layer->Mask) return;
    const auto w = static_cast<uint32_t>(document.Width), h = static_cast<uint32_t>(document.Height);
    // The brush is built at the first point and kept, so the size, hardness and opacity passed
    // with later points have no effect on this stroke. The value and the pressure are taken anew
    // at each point.
    if (!stroke_->Dabs) stroke_->Dabs.emplace(w, h, BrushOf(engine_.Painting().GetBrushTip(), size, hardness, opacity));
    const PixelRect touched = stroke_->Dabs->To(*layer->Mask, {x, y}, value, pressure);
    // Nothing was touched, for instance when the point adds no dab, so there is nothing to redraw.
    if (touched.IsEmpty()) return;
    stroke_->Changed = true;
    // The touched area is in canvas coordinates, as the mask is, but the layer's pixels start at
    // its offset: with an offset of 100, canvas column 130 is column 30 of the layer. The dirty
    // rectangle below stays in canvas coordinates.
    const int64_t ox = Layer::WholePixels(layer->OffsetX), oy = Layer::WholePixels(layer->OffsetY);
    document.MarkLayerPixelsChanged(*layer, PixelRect::Clamped(touched.X0 - ox, touched.Y0 - oy, touched.X1 - ox,
                                                               touched.Y1 - oy, layer->Width, layer->Height));
    document.ExpandDirtyRect(static_cast<uint32_t>(touched.X0), static_cast<uint32_t>(touched.Y0),
                             static_cast<uint32_t>(touched.X1), static_cast<uint32_t>(touched.Y1), 0, layer);
    engine_.Rendering().BumpLayerPropertyGeneration(stroke_->Id);
}

void EngineMasks::EndMaskStroke() {
    if (!stroke_) return;
    // The stroke leaves stroke_ at once, so each way out of this method ends it, and it is freed
    // on return.
    const std::unique_ptr<MaskStroke> stroke = std::move(stroke_);
    Document& document = engine_.RecordingDocument();
    const Layer* layer = document.GetLayerById(stroke->Id);
    if (!layer) return;
    auto after = std::make_shared<const MaskState>(MaskState::Of(*layer));
    // Dabs that left the same bytes behind, such as white painted on white, count as nothing
    // painted, unless the mask had to be laid out over the canvas at the start.
    if (!stroke->Changed || after->Mask == stroke->Before->Mask) {
        // Nothing painted: the mask keeps the bounds it had.
        PutBack(document, *stroke);
        return;
    }
    // The position is looked up again, because the one stored at the start may be out of date.
    ReplaceMask(document, stroke->Id, document.LayerIndexById(stroke->Id), stroke->Before, std::move(after),
                "Paint Layer Mask");
}

void EngineMasks::CancelMaskStroke() {
    if (!stroke_) return;
    const std::unique_ptr<MaskStroke> stroke = std::move(stroke_);
    Document& document = engine_.MutableDocument();
    // When the layer has gone there is no mask left to restore; the stroke is simply dropped.
    if (document.LayerIndexById(stroke->Id) < 0) return;
    PutBack(document, *stroke);
    if (Layer* layer = document.GetLayerByIdMut(stroke->Id)) document.MarkLayerPixelsChanged(*layer);
    // The restored mask may differ anywhere the stroke went, so the whole canvas is redrawn
    // instead of tracking the dabs.
    document.ExpandDirtyRect(0, 0, static_cast<uint32_t>(document.Width), static_cast<uint32_t>(document.Height), 0);
    engine_.Rendering().BumpLayerPropertyGeneration(stroke->Id);
}

// The picture is a free-standing layer outside the document: drawing on it changes nothing until
// PutMaskPicture reads it back. A running stroke is cancelled first, so that its unrecorded dabs
// do not end up in the picture.
std::shared_ptr<Layer> EngineMasks::MaskPicture(uint64_t id) {
    CancelMaskStroke();
    const Document& document = engine_.GetDocument();
    if (PaintableMaskPosition(document, id) < 0) return nullptr;
    const std::vector<uint8_t> mask = OverCanvas(*document.GetLayerById(id), document.Width, document.Height);
    // The mask as an opaque grey picture, so that its bytes take the tool
    // exactly as a layer's pixels do.
    auto picture = std::make_shared<Layer>();
    picture->Width = static_cast<uint32_t>(document.Width);
    picture->Height = static_cast<uint32_t>(document.Height);
    // Starts at 255 throughout and overwrites the first three bytes of each pixel, which leaves
    // alpha opaque. Mask bytes 10, 200 become 10, 10, 10, 255, 200, 200, 200, 255.
    std::vector<uint8_t> grey(mask.size() * 4, 255);
    for (size_t i = 0; i < mask.size(); ++i) std::fill_n(grey.begin() + static_cast<std::ptrdiff_t>(i * 4), 3, mask[i]);
    picture->Pixels = PixelBuffer(std::move(grey));
    return picture;
}

// The layer is tested again here, since the paint function has run since the picture was made. A
// picture of another size than the canvas is refused, as its pixels would not line up with the
// mask.
bool EngineMasks::PutMaskPicture(uint64_t id, const Layer& picture, std::string step) {
    Document& document = engine_.RecordingDocument();
    const int32_t position = PaintableMaskPosition(document, id);
    const size_t count = static_cast<size_t>(document.Width) * static_cast<size_t>(document.Height);
    if (position < 0 || picture.Width != static_cast<uint32_t>(document.Width) ||
        picture.Height != static_cast<uint32_t>(document.Height) || picture.Pixels.size() < count * 4)
        return false;
    const Layer* layer = document.GetLayerById(id);
    const std::span<const uint8_t> painted = picture.Pixels;
    std::vector<uint8_t> mask(count);
    // One channel is enough, because the tools here paint pure greys; the red one is read.
    for (size_t i = 0; i < count; ++i) mask[i] = painted[i * 4];
    const LayerMaskBounds canvas{0, 0, document.Height, document.Width};
    // False with no entry when the tool changed nothing. A mask held over other bounds goes on
    // even with the same look, since its stored form changes.
    if (layer->MaskBounds == canvas && *layer->Mask == mask) return false;
    auto before = std::make_shared<const MaskState>(MaskState::Of(*layer));
    auto after = std::make_shared<const MaskState>(
        MaskState{std::move(mask), canvas, layer->MaskDefaultColor, layer->MaskDisabled});
    ReplaceMask(document, id, position, std::move(before), std::move(after), std::move(step));
    return true;
}

// The common path of the fill, stroke, gradient and flood fill: mask to picture, paint, picture to
// mask. The paint function gets the selection, or nothing when there is none, and should keep the
// picture's size, or PutMaskPicture refuses it.
bool EngineMasks::PaintMaskAsPicture(uint64_t id, const MaskPicturePaint& paint, std::string step) {
    const std::shared_ptr<Layer> picture = MaskPicture(id);
    if (!picture) return false;
    const std::optional<SelectionMask>& selection = engine_.Selection().GetSelectionMask();
    paint(*picture, selection ? std::optional<std::span<const uint8_t>>(*selection) : std::nullopt);
    return PutMaskPicture(id, *picture, std::move(step));
}

bool EngineMasks::FillMask(uint64_t id, uint8_t grey, std::string step) {
    return PaintMaskAsPicture(
        id,
        [grey](Layer& picture, std::optional<std::span<const uint8_t>> selection) {
            DrawOps::DrawFilledRect(picture, Rgba{grey, grey, grey, 255}, selection, 0, 0,
                                    static_cast<float>(picture.Width), static_cast<float>(picture.Height));
        },
        std::move(step));
}

bool EngineMasks::StrokeSelectionOnMask(uint64_t id, uint8_t grey, float width) {
    // Without a selection there is no edge to stroke, so this returns before a picture is made.
    if (!engine_.Selection().GetSelectionMask()) return false;
    return PaintMaskAsPicture(
        id,
        [&](Layer& picture, std::optional<std::span<const uint8_t>> selection) {
            // A selection that does not have one byte for each pixel cannot be read as rows of
            // this picture, so the picture is left as it is.
            if (!selection || selection->size() != static_cast<size_t>(picture.Width) * picture.Height) return;
            // The band then serves as the selection for a fill of the whole picture, so the grey
            // lands just along the edge.
            const std::vector<uint8_t> band = StrokeBand(*selection, picture.Width, picture.Height, width);
            DrawOps::DrawFilledRect(picture, Rgba{grey, grey, grey, 255}, std::span<const uint8_t>(band), 0, 0,
                                    static_cast<float>(picture.Width), static_cast<float>(picture.Height));
        },
        "Stroke Selection");
}

bool EngineMasks::ApplyMaskGradient(uint64_t id, const GradientParams& params) {
    // Both end colours are turned into greys first, which keeps the three channels equal, so
    // reading back just the red loses nothing.
    return PaintMaskAsPicture(id, [&](Layer& picture, std::optional<std::span<const uint8_t>> selection) {
        GradientTool::ApplyGradient(picture.Pixels, picture.Width, picture.Height, params.Kind == 1,
                                    Shade(params.StartColor), Shade(params.EndColor), params.StartX, params.StartY,
                                    params.EndX, params.EndY, params.Opacity, selection);
    });
}

bool EngineMasks::FloodFillMask(uint64_t id, int32_t x, int32_t y, uint8_t grey, uint8_t tolerance) {
    // The fill compares the mask's greys, not the colours of the layer, so tolerance is measured
    // in mask values.
    return PaintMaskAsPicture(id, [&](Layer& picture, std::optional<std::span<const uint8_t>> selection) {
        DrawOps::FloodFill(picture, x, y, Rgba{grey, grey, grey, 255}, tolerance, selection);
    });
}

// Restores the state without recording anything. For a layer that has gone, the index is -1 and
// nothing happens.
void EngineMasks::PutBack(Document& document, const MaskStroke& stroke) {
    const MaskState& before = *stroke.Before;
    ApplyLayerMaskState(document.Layers, document.LayerIndexById(stroke.Id), before.Mask, before.Bounds,
                        before.DefaultColor, before.Disabled);
}

// Locked with no flags stands for a lock of everything, so it answers true for whichever bit is
// asked. Otherwise the bit has to be among the effective flags. No layer counts as not locked.
bool EngineMasks::HasLock(const Layer* layer, LayerLockFlags bit) {
    if (!layer) return false;
    if (layer->Locked && layer->LockFlags == LayerLockFlags::None) return true;
    return (layer->EffectiveLockFlags() & bit) != LayerLockFlags::None;
}

// Copies the state instead of moving it, because a history entry uses the same one each time it is
// undone or redone. A position outside the list changes nothing.
void EngineMasks::ApplyLayerMaskState(LayerList& layers, int32_t position,
                                      const std::optional<std::vector<uint8_t>>& mask,
                                      const std::optional<LayerMaskBounds>& bounds, uint8_t defaultColor,
                                      bool disabled) {
    Layer* layer = LayerAt(layers, position);
    if (!layer) return;
    layer->Mask = mask;
    layer->MaskBounds = bounds;
    layer->MaskDefaultColor = defaultColor;
    layer->MaskDisabled = disabled;
}

// A layer that already has a mask is refused, so an existing one is never overwritten.
bool EngineMasks::AddLayerMask(uint64_t id, std::optional<std::span<const uint8_t>> mask) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    const int32_t position = document.LayerIndexById(id);
    if (!layer || layer->Mask || document.Width <= 0 || document.Height <= 0 || position < 0) return false;
    const int64_t count = int64_t{document.Width} * document.Height;
    if (count > INT32_MAX) throw OverflowError("The canvas has too many pixels for a layer mask.");

    auto before = std::make_shared<const MaskState>(MaskState::Of(*layer));
    MaskState added;
    // A given mask is used when it has exactly one byte for each canvas pixel; one of another size
    // is passed over for a white mask that hides nothing. The default colour, used outside the
    // bounds, is black for a given mask and white for the plain one.
    if (mask && static_cast<int64_t>(mask->size()) == count) {
        added.Mask = std::vector<uint8_t>(mask->begin(), mask->end());
        added.DefaultColor = 0;
    } else {
        added.Mask = std::vector<uint8_t>(static_cast<size_t>(count), 255);
        added.DefaultColor = 255;
    }
    added.Bounds = LayerMaskBounds{0, 0, document.Height, document.Width};
    ReplaceMask(document, id, position, std::move(before), std::make_shared<const MaskState>(std::move(added)),
                "Add Layer Mask");
    return true;
}

bool EngineMasks::DeleteLayerMask(uint64_t id) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    const int32_t position = document.LayerIndexById(id);
    if (!layer || !layer->Mask || position < 0) return false;
    // The after state has neither mask nor bounds, with default colour 255 and disabled off, the
    // same values ApplyLayerMask leaves behind.
    ReplaceMask(document, id, position, std::make_shared<const MaskState>(MaskState::Of(*layer)),
                std::make_shared<const MaskState>(MaskState{std::nullopt, std::nullopt, 255, false}),
                "Delete Layer Mask");
    return true;
}

// Multiplies the mask into the layer's alpha and removes it. The tests run in a fixed order and
// the first that fails gives the result: a locked text layer with a mask answers NotPainted, not
// Locked.
EngineMasks::MaskApplication EngineMasks::ApplyLayerMask(uint64_t id) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    const int32_t position = document.LayerIndexById(id);
    if (!layer || !layer->Mask || !layer->MaskBounds || position < 0) return MaskApplication::NoMask;
    if (layer->Type != LayerType::Raster || !std::holds_alternative<RasterData>(layer->Data) || layer->IsGroup ||
        layer->Adjustment || layer->PlacedGraphicPlacement)
        return MaskApplication::NotPainted;
    if (HasLock(layer, LayerLockFlags::Paint)) return MaskApplication::Locked;
    // The alpha the mask takes away is kept, so that undo puts exactly it
    // back; redo multiplies again from the mask the entry holds.
    const size_t count = static_cast<size_t>(layer->Width) * layer->Height;
    if (layer->Pixels.size() < count * 4) return MaskApplication::NotPainted;
    // Saves one byte for each pixel, as the colours are not touched. The old alpha could not be
    // worked out again from the result: alpha 1 under mask value 100 becomes (100 + 127) / 255 =
    // 0.
    auto alpha = std::make_shared<std::vector<uint8_t>>(count);
    const uint8_t* pixels = std::as_const(layer->Pixels).data();
    for (size_t i = 0; i < count; ++i) (*alpha)[i] = pixels[i * 4 + 3];
    auto before = std::make_shared<const MaskState>(MaskState::Of(*layer));
    // Serves both the first application and redo. The state is put into the layer first, since
    // MaskRow reads the mask from there; after an undo it is the same one, but this way redo does
    // not depend on it.
    const auto multiply = [](Layer& target, const MaskState& state) {
        target.Mask = state.Mask;
        target.MaskBounds = state.Bounds;
        target.MaskDefaultColor = state.DefaultColor;
        target.MaskDisabled = false;
        const CompositeRows::Origin origin = CompositeRows::LayerOrigin(target);
        std::vector<uint8_t> row(target.Width);
        uint8_t* pixels = target.Pixels.data();
        for (uint32_t y = 0; y < target.Height; ++y) {
            // Row y of the layer lies at origin.Y + y on the canvas, and that is where the mask is
            // read.
            CompositeRows::MaskRow(target, static_cast<int32_t>(origin.X), static_cast<int32_t>(origin.Y + y),
                                   static_cast<int32_t>(target.Width), row.data());
            uint8_t* pixel = pixels + static_cast<size_t>(y) * target.Width * 4;
            // Adding 127 before dividing rounds to the nearest value: alpha 200 under mask value
            // 128 gives (25600 + 127) / 255 = 100. A mask value of 255 keeps the alpha and 0
            // clears it.
            for (uint32_t x = 0; x < target.Width; ++x)
                pixel[x * 4 + 3] = static_cast<uint8_t>((pixel[x * 4 + 3] * row[x] + 127) / 255);
        }
        // The mask is now part of the alpha; left in place it would be counted a second time.
        target.Mask.reset();
        target.MaskBounds.reset();
        target.MaskDefaultColor = 255;
    };
    multiply(*layer, *before);
    document.MarkLayerPixelsChanged(*layer);
    engine_.MarkDocumentChanged();
    engine_.Rendering().BumpLayerPropertyGeneration(id);
    // The closures are handed the layer list alone but must mark pixels through the document, so
    // they carry its address, which has to stay valid as long as the entry does.
    Document* const owner = &document;
    const auto find = [id, position](LayerList& layers) {
        return LayerAt(layers, EntryPosition(layers, id, position));
    };
    document.PushAction(
        [owner, find, id, position, before, alpha](LayerList& layers) {
            Layer* target = find(layers);
            // Skipped when the layer now has too few pixels for the saved alpha, since writing it
            // would run past the end.
            if (!target || target->Pixels.size() < alpha->size() * 4) return;
            uint8_t* pixels = target->Pixels.data();
            for (size_t i = 0; i < alpha->size(); ++i) pixels[i * 4 + 3] = (*alpha)[i];
            ApplyLayerMaskState(layers, EntryPosition(layers, id, position), before->Mask, before->Bounds,
                                before->DefaultColor, before->Disabled);
            owner->MarkLayerPixelsChanged(*target);
        },
        [owner, find, before, multiply](LayerList& layers) {
            Layer* target = find(layers);
            if (!target) return;
            multiply(*target, *before);
            owner->MarkLayerPixelsChanged(*target);
        },
        "Apply Layer Mask", static_cast<int64_t>(count));
    return MaskApplication::Applied;
}

bool EngineMasks::SetLayerMaskDisabled(uint64_t id, bool disabled) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    const int32_t position = document.LayerIndexById(id);
    // The equality test matters for undo as well: a recorded change is always a real switch, so
    // the earlier value is simply !disabled.
    if (!layer || !layer->Mask || layer->MaskDisabled == disabled || position < 0) return false;
    layer->MaskDisabled = disabled;
    engine_.MarkDocumentChanged();
    engine_.Rendering().BumpLayerPropertyGeneration(id);
    auto set = [id, position](bool value, LayerList& layers) {
        if (Layer* target = LayerAt(layers, EntryPosition(layers, id, position))) target->MaskDisabled = value;
    };
    document.PushAction([set, disabled](LayerList& layers) { set(!disabled, layers); },
                        [set, disabled](LayerList& layers) { set(disabled, layers); },
                        disabled ? "Disable Layer Mask" : "Enable Layer Mask", 0);
    return true;
}

namespace {

// Records a lock change the caller has already made; nothing is applied here. The states are small
// and are copied into the closures.
void PushLockEntry(Document& document, uint64_t id, int32_t position, LockState before, LockState after) {
    auto apply = [id, position](const LockState& state, LayerList& layers) {
        if (Layer* target = LayerAt(layers, EntryPosition(layers, id, position))) {
            target->Locked = state.Locked;
            target->LockFlags = state.Flags;
        }
    };
    document.PushAction([apply, before](LayerList& layers) { apply(before, layers); },
                        [apply, after](LayerList& layers) { apply(after, layers); }, "Lock Layer", 0);
}

}  // namespace

void EngineMasks::LockLayer(uint64_t id, bool locked) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    if (!layer) return;
    // Locking a layer that is locked changes nothing. Unlocking goes on while any flag remains,
    // even with Locked already false, so that no partial lock is left behind.
    if (layer->Locked == locked && (locked || layer->LockFlags == LayerLockFlags::None)) return;
    const int32_t position = document.LayerIndexById(id);
    if (position < 0) return;
    const LockState before{layer->Locked, layer->LockFlags};
    // Locking keeps the flags the layer has, while unlocking clears them along with Locked.
    const LockState after{locked, locked ? layer->LockFlags : LayerLockFlags::None};
    layer->Locked = after.Locked;
    layer->LockFlags = after.Flags;
    document.Modified = true;
    engine_.Rendering().BumpLayerPropertyGeneration(id);
    PushLockEntry(document, id, position, before, after);
}

// Sets Locked to follow the flags. Passing None has to clear it, because Locked with no flags
// would mean a full lock.
bool EngineMasks::SetLayerLockFlags(uint64_t id, LayerLockFlags flags) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    if (!layer) return false;
    const bool locked = flags != LayerLockFlags::None;
    // Both fields are compared, as LockLayer can leave a layer locked with no flags: None then
    // equals the stored flags, yet Locked still has to change.
    if (layer->LockFlags == flags && layer->Locked == locked) return false;
    const int32_t position = document.LayerIndexById(id);
    if (position < 0) return false;
    const LockState before{layer->Locked, layer->LockFlags};
    layer->LockFlags = flags;
    layer->Locked = locked;
    document.Modified = true;
    engine_.Rendering().BumpLayerPropertyGeneration(id);
    PushLockEntry(document, id, position, before, {locked, flags});
    return true;
}

// Locked alone is enough here, so a layer given just the Position flag through SetLayerLockFlags
// also answers true. The three queries below ask for a single kind of lock.
bool EngineMasks::IsLayerLocked(uint64_t layerId) const {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    return layer && (layer->Locked || layer->EffectiveLockFlags() == LayerLockFlags::All);
}

bool EngineMasks::IsLayerPositionLocked(uint64_t layerId) const {
    // An unknown id gives no layer, which HasLock answers with false; the same holds for the two
    // queries below.
    return HasLock(engine_.GetDocument().GetLayerById(layerId), LayerLockFlags::Position);
}

bool EngineMasks::IsLayerPaintLocked(uint64_t layerId) const {
    return HasLock(engine_.GetDocument().GetLayerById(layerId), LayerLockFlags::Paint);
}

bool EngineMasks::IsLayerTransparencyLocked(uint64_t layerId) const {
    return HasLock(engine_.GetDocument().GetLayerById(layerId), LayerLockFlags::Transparency);
}

}  // namespace zamo
