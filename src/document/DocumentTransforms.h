#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/Document.h"
#include "document/DocumentTransform.h"
#include "document/PixelRect.h"

// Whole-document operations: canvas size around an anchor, reveal all, image
// size, rotate and flip, crop, and the bounds of the visible content. Each
// operation that changes the document records one undo entry that swaps
// complete copies of the layer list and the canvas size (canvas size only
// when asked to). They refuse bad arguments by returning false with nothing
// changed: sizes of 0 or below, and any result whose layer buffers would
// exceed Layer::MaxPixelBytes, checked before anything is allocated.
// A group holds no pixels; its mask and its artboard frame move, scale and
// turn with the content as a layer's mask does, and so do the rectangles of
// the document's artboard list, in the same entry (an artboard a cut leaves
// empty is removed, its layers passing to the default artboard, which then
// covers the canvas). The guides, paths and slices keep their place on the
// content too (a quarter turn turns them with it; a slice a crop cuts away
// is removed); the other records are not touched.

namespace zamo {

// Where the old content sits on a resized canvas, per axis: 0 pins it to the
// left (top) edge, 1 centres it, 2 pins it to the right (bottom) edge; any
// other code acts like 0.
struct CanvasAnchor {
    int32_t Horizontal = 0;
    int32_t Vertical = 0;
};

namespace DocumentTransforms {

// True when one layer of width x height RGBA pixels fits Layer::MaxPixelBytes.
bool FitsPixelLimit(uint64_t width, uint64_t height);

// The new canvas of a canvas size, crop or reveal all, and where the old
// canvas's top-left corner lands on it, so that what the engine keeps per
// canvas pixel (the selection) can move with the content.
struct CanvasShift {
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t Dx = 0;
    int64_t Dy = 0;
};

// The change each operation below would make; absent when it would refuse.
std::optional<CanvasShift> ResizeCanvasAnchoredShift(const Document& doc, int32_t width, int32_t height,
                                                     CanvasAnchor anchor);
std::optional<CanvasShift> RevealAllShift(const Document& doc);
std::optional<CanvasShift> CropShift(const Document& doc, int32_t x, int32_t y, int32_t width, int32_t height);

// Changes the canvas to width x height with the content placed by the anchor;
// every layer is rebased onto the new canvas and what falls outside is
// dropped. Without recordHistory the change is neither recorded nor marks
// the document modified (previews that are reverted the same way).
bool ResizeCanvasAnchored(Document& doc, int32_t width, int32_t height, CanvasAnchor anchor, bool recordHistory);

// Grows the canvas to the union of the canvas, every raster layer's
// rectangle on it (text, vector and group layers do not count) and every
// artboard's frame, moving the content right and down when one reaches past
// the left or top edge. False when the canvas already holds them all.
bool RevealAll(Document& doc);

// Resamples every layer with the canvas to width x height: pixels, offsets,
// masks, paint maps and a shape's effect shape and shape stroke scale
// together; vector shapes scale with their
// strokes. Layers of zero size keep their (empty) pixels.
bool ResizeImage(Document& doc, int32_t width, int32_t height, bool bilinear);

// Rotates or flips the canvas. Every layer turns in its own size and moves to
// where the canvas mapping takes its rectangle; masks, paint maps and a
// shape's effect shape and shape stroke turn with it and vector shapes are mapped point by point. False for a value
// outside the enumeration or a mask that would leave the 32-bit range.
bool TransformDocument(Document& doc, DocumentTransform kind);

// Crops the canvas to the rectangle, clipped to the canvas; false when the
// origin is negative or outside the canvas, and when the rectangle is the
// whole canvas and nothing reaches past it (the crop would change nothing).
bool Crop(Document& doc, int32_t x, int32_t y, int32_t width, int32_t height);

// Where a change of the whole canvas takes what the document keeps on it:
// Rect gives an artboard's or a slice's rectangle on the new canvas; Point,
// when given, a point of the old canvas (pixels) on the new one, a map that
// takes lines to lines, for the paths, the vector masks and the guides.
using ArtboardPlace = std::function<PixelRect(const PixelRect&)>;
using PointPlace = std::function<std::pair<double, double>(double x, double y)>;
struct CanvasPlacement {
    ArtboardPlace Rect;
    PointPlace Point{};
};

// Gives every layer new content for a canvas of width x height (change
// returns the pixel buffer it replaced, or none when the layer kept its own;
// for a group, which holds no pixels, it moves the mask and artboard frame),
// places each artboard of the document's list and each slice where
// place.Rect puts its rectangle on the new canvas, and the paths, vector
// masks and guides where place.Point takes their points (a guide that does
// not stay upright or level on the new canvas is removed; without Point they
// stay as they are), then sets the canvas size, all as one undo entry. A
// layer whose pixels change keeps only the effect shape and shape stroke the
// change made for the new ones (Layer::MapEffectPlanes).
// False, with nothing changed, for a size of 0 or below or one whose layers
// would exceed Layer::MaxPixelBytes.
using LayerChange = std::function<std::optional<std::vector<uint8_t>>(Layer&)>;
bool ReplaceCanvas(Document& doc, int32_t width, int32_t height, const LayerChange& change,
                   const CanvasPlacement& place, std::string label);

// The bounds of the canvas pixels whose alpha is above alphaThreshold, over
// every layer that is not a group (a text's and a shape's drawn pixels
// included) and every artboard's background, visible or not; absent when
// there are none. Canvas pixels, ends exclusive.
std::optional<PixelRect> ContentBounds(const Document& doc, uint8_t alphaThreshold);

}  // namespace DocumentTransforms
}  // namespace zamo
