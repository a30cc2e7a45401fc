#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "svg/SvgFilters.h"
#include "svg/SvgGradientPaint.h"
#include "svg/SvgImageSource.h"
#include "svg/SvgPatternPaint.h"
#include "svg/SvgScene.h"

// The render plan: a scene placed on a layer, reduced to polygons in layer
// pixels with resolved paints, ready for the rasteriser. Lists are shared
// and compare by identity, like the scene model's.
namespace zamo::svg {

using SvgPointList = SharedList<SvgPoint>;
using SvgPolygonList = SharedList<SvgPointList>;

class SvgSceneRenderNode;
using SvgRenderNodePtr = std::shared_ptr<const SvgSceneRenderNode>;
using SvgRenderNodeList = SharedList<SvgRenderNodePtr>;

// A pattern's tile for one painted shape: its content planned in the tile's
// pixels (Width x Height, drawn once at about layer resolution) and the
// lattice, in layer pixels, that repeats it from Origin by steps U and V.
// Without content it draws nothing (the pattern has nothing to show there).
struct SvgPatternTile {
    SvgRenderNodeList Content = EmptyList<SvgRenderNodePtr>();
    uint32_t Width = 0, Height = 0;
    SvgPoint Origin, U, V;
};

namespace PlanEquality {
inline bool Same(float a, float b) { return SameFloat(a, b); }
inline bool Same(const std::optional<float>& a, const std::optional<float>& b) {
    return a.has_value() == b.has_value() && (!a || SameFloat(*a, *b));
}
template <class T>
bool Same(const T& a, const T& b) {
    return a == b;
}
}  // namespace PlanEquality

// A raster image painted through a fill's coverage, sampled at the centre
// of each layer pixel mapped into the image.
struct SvgImagePaint {
    std::shared_ptr<const SvgRasterImage> Image;
    SvgMatrix LayerToImage = SvgMatrix::Identity();
    // Bilinear sampling; false (image-rendering: pixelated and the like)
    // takes the nearest pixel.
    bool Smooth = true;
    friend bool operator==(const SvgImagePaint& a, const SvgImagePaint& b) {
        return a.Image == b.Image && a.LayerToImage == b.LayerToImage && a.Smooth == b.Smooth;
    }
};

// The user-to-layer matrix of a context element (a use) and the contours,
// in layer pixels, whose box its paint servers span.
struct SvgScenePaintPlace {
    SvgMatrix Transform = SvgMatrix::Identity();
    SvgPolygonList Box = EmptyList<SvgPointList>();
    friend bool operator==(const SvgScenePaintPlace&, const SvgScenePaintPlace&) = default;
};

struct SvgSceneFillCommand {
    SvgPointList Contour = EmptyList<SvgPoint>();
    SvgPaint Paint;
    float Alpha = 1;
    SvgFillRule FillRule = SvgFillRule::NonZero;
    std::optional<SvgGradientPaint> Gradient;
    SvgPolygonList Contours = EmptyList<SvgPointList>();
    // A pattern paint, as the tile laid out for the shape.
    std::shared_ptr<const SvgPatternTile> Pattern;
    SvgMatrix Transform = SvgMatrix::Identity();
    std::optional<SvgImagePaint> Image;
    // Where a paint server taken from a context element lies; none is the
    // shape's own space and box.
    std::optional<SvgScenePaintPlace> ContextPlace{};
    friend bool operator==(const SvgSceneFillCommand& a, const SvgSceneFillCommand& b) {
        return a.Contour == b.Contour && a.Paint == b.Paint && SameFloat(a.Alpha, b.Alpha) &&
               a.FillRule == b.FillRule && a.Gradient == b.Gradient && a.Contours == b.Contours &&
               a.Pattern == b.Pattern && a.Transform == b.Transform && a.Image == b.Image &&
               a.ContextPlace == b.ContextPlace;
    }
};

struct SvgSceneStrokeCommand {
    SvgPointList Polyline = EmptyList<SvgPoint>();
    SvgPaint Paint;
    float Width = 0;
    float Alpha = 1;
    SvgLineCap LineCap = SvgLineCap::Butt;
    SvgLineJoin LineJoin = SvgLineJoin::Miter;
    SharedList<float> DashArray = EmptyList<float>();
    float DashOffset = 0;
    float MiterLimit = 4;
    bool Closed = false;
    std::optional<SvgGradientPaint> Gradient;
    std::shared_ptr<const SvgPatternTile> Pattern;
    // What the shape's markers draw at its vertices, in layer pixels.
    SvgRenderNodeList Markers = EmptyList<SvgRenderNodePtr>();
    // The shape's user-to-layer matrix, which places user-space gradients.
    SvgMatrix Transform = SvgMatrix::Identity();
    // As a fill's; none is the shape's space and the polyline's box.
    std::optional<SvgScenePaintPlace> ContextPlace{};
    // Outlined in user space and carried to the layer by Transform: under
    // a skew or an uneven scale the stroke's width turns with the shape.
    bool OutlineInUserSpace = false;
    friend bool operator==(const SvgSceneStrokeCommand& a, const SvgSceneStrokeCommand& b) {
        return a.Polyline == b.Polyline && a.Paint == b.Paint && SameFloat(a.Width, b.Width) &&
               SameFloat(a.Alpha, b.Alpha) && a.LineCap == b.LineCap && a.LineJoin == b.LineJoin &&
               a.DashArray == b.DashArray && SameFloat(a.DashOffset, b.DashOffset) &&
               SameFloat(a.MiterLimit, b.MiterLimit) && a.Closed == b.Closed && a.Gradient == b.Gradient &&
               a.Pattern == b.Pattern && a.Markers == b.Markers && a.Transform == b.Transform &&
               a.ContextPlace == b.ContextPlace && a.OutlineInUserSpace == b.OutlineInUserSpace;
    }
};

struct SvgSceneTextPathPlacement {
    SvgPointList Points = EmptyList<SvgPoint>();
    float StartOffset = 0;
    bool StartOffsetIsPercent = false;
    std::optional<std::string> Method, Spacing;
    friend bool operator==(const SvgSceneTextPathPlacement& a, const SvgSceneTextPathPlacement& b) {
        return a.Points == b.Points && SameFloat(a.StartOffset, b.StartOffset) &&
               a.StartOffsetIsPercent == b.StartOffsetIsPercent && a.Method == b.Method && a.Spacing == b.Spacing;
    }
};

// A decoration of a run: its lines (SvgTextDecoration's bits) and the solid
// paints of the element that declared it.
struct SvgSceneTextDecorationCommand {
    uint8_t Lines = 0;
    SvgPaint Paint;
    float Alpha = 1;
    SvgPaint StrokePaint;
    float StrokeWidth = 0;
    float StrokeAlpha = 1;
    friend bool operator==(const SvgSceneTextDecorationCommand& a, const SvgSceneTextDecorationCommand& b) {
        return a.Lines == b.Lines && a.Paint == b.Paint && SameFloat(a.Alpha, b.Alpha) &&
               a.StrokePaint == b.StrokePaint && SameFloat(a.StrokeWidth, b.StrokeWidth) &&
               SameFloat(a.StrokeAlpha, b.StrokeAlpha);
    }
};

struct SvgSceneTextRunCommand {
    std::string Text;
    std::optional<float> X, Y;
    float Dx = 0, Dy = 0;
    std::string FontFamily;
    float FontSize = 16;
    std::string FontWeight, FontStyle;
    float LetterSpacing = 0;
    float LineHeight = 0;
    SvgPaint Paint;
    float Alpha = 1;
    SvgPaint StrokePaint;
    float StrokeWidth = 0;
    float StrokeAlpha = 1;
    SvgTextAnchor Anchor = SvgTextAnchor::Start;
    std::optional<SvgGradientPaint> Gradient;
    std::shared_ptr<const SvgPatternTile> Pattern;
    SvgWritingDirection Direction = SvgWritingDirection::LeftToRight;
    std::optional<SvgSceneTextPathPlacement> PathPlacement;
    std::optional<float> Rotate;
    std::vector<SvgSceneTextDecorationCommand> Decorations;
    std::optional<float> TextLength;
    bool StretchGlyphs = false;
    SvgTextBaseline Baseline = SvgTextBaseline::Alphabetic;
    float BaselineShift = 0;
    int32_t ScriptShift = 0;
    bool Vertical = false;
    bool SmallCaps = false, NoKerning = false;
    std::string Variations;
    bool StrokeFirst = false;
    // Paint servers of the stroke.
    std::optional<SvgGradientPaint> StrokeGradient;
    std::shared_ptr<const SvgPatternTile> StrokePattern;
    friend bool operator==(const SvgSceneTextRunCommand& a, const SvgSceneTextRunCommand& b) {
        using PlanEquality::Same;
        return a.Text == b.Text && Same(a.X, b.X) && Same(a.Y, b.Y) && Same(a.Dx, b.Dx) && Same(a.Dy, b.Dy) &&
               a.FontFamily == b.FontFamily && Same(a.FontSize, b.FontSize) && a.FontWeight == b.FontWeight &&
               a.FontStyle == b.FontStyle && Same(a.LetterSpacing, b.LetterSpacing) &&
               Same(a.LineHeight, b.LineHeight) && a.Paint == b.Paint && Same(a.Alpha, b.Alpha) &&
               a.StrokePaint == b.StrokePaint && Same(a.StrokeWidth, b.StrokeWidth) &&
               Same(a.StrokeAlpha, b.StrokeAlpha) && a.Anchor == b.Anchor && a.Gradient == b.Gradient &&
               a.Pattern == b.Pattern && a.Direction == b.Direction && a.PathPlacement == b.PathPlacement &&
               Same(a.Rotate, b.Rotate) && a.Decorations == b.Decorations && a.StrokeGradient == b.StrokeGradient &&
               a.StrokePattern == b.StrokePattern && Same(a.TextLength, b.TextLength) &&
               a.StretchGlyphs == b.StretchGlyphs && a.Baseline == b.Baseline &&
               Same(a.BaselineShift, b.BaselineShift) && a.ScriptShift == b.ScriptShift && a.Vertical == b.Vertical &&
               a.SmallCaps == b.SmallCaps && a.NoKerning == b.NoKerning && a.Variations == b.Variations &&
               a.StrokeFirst == b.StrokeFirst;
    }
};

struct SvgSceneTextCommand {
    float X = 0, Y = 0;
    SharedList<SvgSceneTextRunCommand> Runs = EmptyList<SvgSceneTextRunCommand>();
    SvgTextAnchor Anchor = SvgTextAnchor::Start;
    SvgMatrix Transform = SvgMatrix::Identity();
    // The box, in the text's own space, that its gradients in bounding-box
    // units span (its lines, not only its glyphs' ink); none: the glyphs'.
    std::optional<SvgBounds> PaintBox{};
    friend bool operator==(const SvgSceneTextCommand& a, const SvgSceneTextCommand& b) {
        return SameFloat(a.X, b.X) && SameFloat(a.Y, b.Y) && a.Runs == b.Runs && a.Anchor == b.Anchor &&
               a.Transform == b.Transform && a.PaintBox == b.PaintBox;
    }
};

struct SvgSceneClipCommand {
    SvgPolygonList Contours = EmptyList<SvgPointList>();
    SvgFillRule FillRule = SvgFillRule::NonZero;
    // A clip this one is itself clipped by: what shows is the intersection.
    std::shared_ptr<const SvgSceneClipCommand> Within{};
    // The shapes of a clip path, each with its own clip rule and clip: the
    // clip is the union of these and the contours.
    SharedList<SvgSceneClipCommand> Parts = EmptyList<SvgSceneClipCommand>();
    friend bool operator==(const SvgSceneClipCommand&, const SvgSceneClipCommand&) = default;
};

struct SvgSceneMaskCommand;

struct SvgSceneMaskShape {
    SvgPolygonList Contours = EmptyList<SvgPointList>();
    ColorPtr Color = MakeColor(0, 0, 0);
    // A gradient-filled mask shape (masks fading out are mostly drawn so)
    // with the shape's user-to-layer matrix; Color is then unused.
    std::optional<SvgGradientPaint> Gradient;
    SvgMatrix Transform = SvgMatrix::Identity();
    // The mask of the shape itself, weighing what it adds to its mask.
    std::shared_ptr<const SvgSceneMaskCommand> Mask{};
    // What an image, a group, a use or a stroked or pattern-filled shape in
    // the mask draws, in layer pixels. Contours then hold the box an image
    // covers, and stay empty for the rest.
    SvgRenderNodeList Drawn{};
    friend bool operator==(const SvgSceneMaskShape& a, const SvgSceneMaskShape& b);
};

struct SvgSceneMaskCommand {
    SharedList<SvgSceneMaskShape> Shapes = EmptyList<SvgSceneMaskShape>();
    bool Luminance = true;
    SvgFillRule FillRule = SvgFillRule::NonZero;
    // The mask that masks this one, weighing its result in turn.
    std::shared_ptr<const SvgSceneMaskCommand> Within{};
    friend bool operator==(const SvgSceneMaskCommand&, const SvgSceneMaskCommand&) = default;
};

inline bool operator==(const SvgSceneMaskShape& a, const SvgSceneMaskShape& b) {
    return a.Contours == b.Contours && a.Color == b.Color && a.Gradient == b.Gradient && a.Transform == b.Transform &&
           a.Mask == b.Mask && a.Drawn == b.Drawn;
}

struct SvgSceneFilterCommand {
    std::shared_ptr<const SvgFilterDefinition> Definition;
    int32_t X = 0, Y = 0, Width = 1, Height = 1;
    // Layer pixels per user unit along x and y, and the linear part of the
    // user-to-layer matrix: blur deviations and offsets are authored in
    // user units.
    float ScaleX = 1, ScaleY = 1;
    SvgMatrix Linear = SvgMatrix::Identity();
    // The whole user-to-layer matrix: noise is a function of user space.
    SvgMatrix UserToLayer = SvgMatrix::Identity();
    // The region in user units, whose sides a subregion's missing ones
    // take; the layer region above is its axis-aligned box.
    SvgBounds UserRegion;
    // The document's view box size, which percentages of subregions are of.
    float ViewportWidth = 100, ViewportHeight = 100;
    // What each feImage primitive draws, in layer pixels, by the
    // primitive's place in the chain (empty for the other primitives).
    SharedList<SvgRenderNodeList> Images = EmptyList<SvgRenderNodeList>();
    // The next filter of a list, which works on this one's result.
    std::shared_ptr<const SvgSceneFilterCommand> Then;
    friend bool operator==(const SvgSceneFilterCommand& a, const SvgSceneFilterCommand& b) {
        return a.Definition == b.Definition && a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height &&
               SameFloat(a.ScaleX, b.ScaleX) && SameFloat(a.ScaleY, b.ScaleY) && a.Linear == b.Linear &&
               a.UserToLayer == b.UserToLayer && a.UserRegion == b.UserRegion &&
               SameFloat(a.ViewportWidth, b.ViewportWidth) && SameFloat(a.ViewportHeight, b.ViewportHeight) &&
               a.Images == b.Images && (a.Then == b.Then || (a.Then && b.Then && *a.Then == *b.Then));
    }
};

struct SvgSceneDrawItem {
    SvgPaintOrder PaintOrder = SvgNormalPaintOrder;
    std::optional<SvgSceneFillCommand> Fill;
    std::optional<SvgSceneStrokeCommand> Stroke;
    std::optional<SvgSceneTextCommand> Text;
    std::optional<SvgSceneClipCommand> Clip;
    std::optional<SvgSceneMaskCommand> Mask;
    SvgBlendMode BlendMode = SvgBlendMode::Normal;
    std::optional<SvgSceneFilterCommand> Filter;
    friend bool operator==(const SvgSceneDrawItem&, const SvgSceneDrawItem&) = default;
};

class SvgSceneRenderNode {
public:
    virtual ~SvgSceneRenderNode() = default;
    bool operator==(const SvgSceneRenderNode& other) const { return typeid(*this) == typeid(other) && Equals(other); }

protected:
    virtual bool Equals(const SvgSceneRenderNode& other) const = 0;
};

class SvgSceneLeafRenderNode final : public SvgSceneRenderNode {
public:
    explicit SvgSceneLeafRenderNode(SvgSceneDrawItem item) : Item(std::move(item)) {}
    SvgSceneDrawItem Item;

protected:
    bool Equals(const SvgSceneRenderNode& other) const override {
        return Item == static_cast<const SvgSceneLeafRenderNode&>(other).Item;
    }
};

class SvgSceneGroupRenderNode final : public SvgSceneRenderNode {
public:
    SvgSceneGroupRenderNode(SvgRenderNodeList children, float opacity, SvgBlendMode blendMode,
                            std::optional<SvgSceneClipCommand> clip, std::optional<SvgSceneMaskCommand> mask,
                            bool clipsAll = false, std::optional<SvgSceneFilterCommand> filter = std::nullopt)
        : Children(std::move(children)),
          Opacity(opacity),
          BlendMode(blendMode),
          Clip(std::move(clip)),
          Mask(std::move(mask)),
          ClipsAll(clipsAll),
          Filter(std::move(filter)) {}
    SvgRenderNodeList Children;
    float Opacity = 1;
    SvgBlendMode BlendMode = SvgBlendMode::Normal;
    std::optional<SvgSceneClipCommand> Clip;
    std::optional<SvgSceneMaskCommand> Mask;
    // A clip path that resolved but has no geometry: nothing of the group
    // shows, as a browser shows nothing.
    bool ClipsAll = false;
    // A filter over the group's content, run before its clip, mask and
    // opacity apply; what falls outside the filter region is lost.
    std::optional<SvgSceneFilterCommand> Filter;

protected:
    bool Equals(const SvgSceneRenderNode& other) const override {
        const auto& o = static_cast<const SvgSceneGroupRenderNode&>(other);
        return Children == o.Children && SameFloat(Opacity, o.Opacity) && BlendMode == o.BlendMode && Clip == o.Clip &&
               Mask == o.Mask && ClipsAll == o.ClipsAll && Filter == o.Filter;
    }
};

struct SvgSceneRenderPlan {
    SharedList<SvgSceneDrawItem> Items = EmptyList<SvgSceneDrawItem>();
    SharedList<std::string> UnsupportedPaints = EmptyList<std::string>();
    std::shared_ptr<const SvgGradientMap> Gradients = std::make_shared<const SvgGradientMap>();
    SvgRenderNodeList Nodes = EmptyList<SvgRenderNodePtr>();
    std::shared_ptr<const SvgPatternMap> Patterns = std::make_shared<const SvgPatternMap>();
    std::shared_ptr<const SvgMarkerMap> Markers = std::make_shared<const SvgMarkerMap>();
    friend bool operator==(const SvgSceneRenderPlan&, const SvgSceneRenderPlan&) = default;
};

using SvgRenderPlanPtr = std::shared_ptr<const SvgSceneRenderPlan>;

}  // namespace zamo::svg
