#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Guid.h"
#include "svg/SvgGeometryTypes.h"
#include "svg/SvgPath.h"
#include "svg/SvgShared.h"

// The structured SVG scene an SVG shape carries: a view box, a tree of
// immutable nodes and the raw resources they refer to by id. Edits build
// new scenes that share unchanged parts; lists, maps and colour arrays
// compare by identity, so "nothing changed" is an identity test.
namespace zamo::svg {

enum class SvgElementKind : int32_t {
    Group = 0,
    Path = 1,
    Rect = 2,
    Circle = 3,
    Ellipse = 4,
    Line = 5,
    Polyline = 6,
    Polygon = 7,
    Text = 8,
    Image = 9,
    Use = 10,
};

// The visibility an element sets itself; without one it takes its parent's.
enum class SvgVisibility : uint8_t { Inherit, Visible, Hidden };

enum class SvgBlendMode : int32_t {
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Darken = 4,
    Lighten = 5,
    ColorDodge = 6,
    ColorBurn = 7,
    HardLight = 8,
    SoftLight = 9,
    Difference = 10,
    Exclusion = 11,
    Hue = 12,
    Saturation = 13,
    Color = 14,
    Luminosity = 15,
};
// The CSS mix-blend-mode token of a mode; "normal" for any other value.
const char* SvgBlendModeToken(SvgBlendMode mode);
std::optional<SvgBlendMode> SvgBlendModeFromToken(std::string_view token);

enum class SvgTextAnchor : int32_t { Start = 0, Middle = 1, End = 2 };
enum class SvgWritingDirection : int32_t { LeftToRight = 0, RightToLeft = 1 };
// The baseline of a run that sits on the text's pen line.
enum class SvgTextBaseline : int32_t {
    Alphabetic = 0,
    Middle = 1,
    Central = 2,
    Hanging = 3,
    Mathematical = 4,
    TextTop = 5,
    TextBottom = 6
};
enum class SvgImageFit : int32_t { Stretch = 0, Contain = 1, Cover = 2 };
enum class SvgPaintKind : int32_t {
    None = 0,
    Solid = 1,
    LinearGradient = 2,
    RadialGradient = 3,
    Pattern = 4,
    CurrentColor = 5,
};

struct SvgPaint {
    SvgPaintKind Kind = SvgPaintKind::None;
    ColorPtr Color;
    std::optional<std::string> ResourceId;
    // A resource's fallback is currentColor: the colour where the paint is
    // used, once known (Color then holds it).
    bool FallbackCurrentColor = false;

    bool IsNone() const { return Kind == SvgPaintKind::None; }
    bool IsResourceBacked() const {
        return Kind == SvgPaintKind::LinearGradient || Kind == SvgPaintKind::RadialGradient ||
               Kind == SvgPaintKind::Pattern;
    }
    static const SvgPaint& None();
    static const SvgPaint& CurrentColor();
    // A solid paint of the first three or four bytes; None for fewer.
    static SvgPaint Solid(const std::vector<uint8_t>& bytes);
    static SvgPaint Solid(const Rgba& color);
    static SvgPaint Resource(SvgPaintKind kind, const std::optional<std::string>& id);
    // Same kind, resource id and colour bytes.
    bool PaintsLike(const SvgPaint& other) const;

    friend bool operator==(const SvgPaint&, const SvgPaint&) = default;
};

struct SvgSceneStyle {
    SvgPaint Fill = SvgPaint::Solid(Rgba{0, 0, 0, 255});
    SvgPaint Stroke = SvgPaint::None();
    float StrokeWidth = 0;
    bool StrokeNonScaling = false;
    SvgLineCap LineCap = SvgLineCap::Butt;
    SvgLineJoin LineJoin = SvgLineJoin::Miter;
    float MiterLimit = 4;
    SharedList<float> DashArray = EmptyList<float>();
    float DashOffset = 0;
    float FillOpacity = 1;
    float StrokeOpacity = 1;
    SvgFillRule FillRule = SvgFillRule::NonZero;

    static const SvgSceneStyle& Default();
    // Every number made safe (see the scene model's rules).
    SvgSceneStyle Normalized() const;
    bool RendersLike(const SvgSceneStyle& other) const;

    friend bool operator==(const SvgSceneStyle& a, const SvgSceneStyle& b);
};

namespace SvgStyleProperty {
constexpr uint16_t Fill = 1, Stroke = 2, StrokeWidth = 4, FillOpacity = 8, StrokeOpacity = 16, LineCap = 32,
                   LineJoin = 64, MiterLimit = 128, DashArray = 256, DashOffset = 512, FillRule = 1024, Color = 2048,
                   FontSize = 4096, FontFamily = 8192, FontWeight = 16384, FontStyle = 32768;
}  // namespace SvgStyleProperty

// The font family, weight and style a group or use gives the text it
// holds or draws, its own or inherited.
struct SvgFontFace {
    std::string Family;
    std::string Weight = "normal", Style = "normal";
    friend bool operator==(const SvgFontFace&, const SvgFontFace&) = default;
};

// Which paints name currentColor, as themselves or as the colour after a
// reference: they take the colour where the element is drawn.
namespace SvgColorPaint {
constexpr uint8_t Fill = 1, Stroke = 2;
}  // namespace SvgColorPaint

// Which paint of the context element (the use, or the shape a marker
// sits on) stands for a fill or stroke of "context-fill"/"context-stroke".
namespace SvgContextPaint {
constexpr uint8_t FillFromFill = 1, FillFromStroke = 2, StrokeFromFill = 4, StrokeFromStroke = 8;
}  // namespace SvgContextPaint

// What a shape or text paints, in the order its paint-order gives.
enum class SvgPaintLayer : uint8_t { Fill = 0, Stroke = 1, Markers = 2 };
using SvgPaintOrder = std::array<SvgPaintLayer, 3>;
inline constexpr SvgPaintOrder SvgNormalPaintOrder{SvgPaintLayer::Fill, SvgPaintLayer::Stroke, SvgPaintLayer::Markers};

// A paint-order value: the layers it names first, in their order, then the
// others in the normal order; "normal" is the normal order. Nothing for a
// list that names something else or a layer twice.
std::optional<SvgPaintOrder> ParsePaintOrder(std::string_view value);

struct SvgTextPathData {
    std::string Reference;
    float StartOffset = 0;
    bool StartOffsetIsPercent = false;
    std::optional<std::string> Method;
    std::optional<std::string> Spacing;
    friend bool operator==(const SvgTextPathData& a, const SvgTextPathData& b) {
        return a.Reference == b.Reference && SameFloat(a.StartOffset, b.StartOffset) &&
               a.StartOffsetIsPercent == b.StartOffsetIsPercent && a.Method == b.Method && a.Spacing == b.Spacing;
    }
};

// Lines that a text element or span (or a group around the text) draws
// under, over or through the text within it, in that element's style.
struct SvgTextDecoration {
    static constexpr uint8_t Underline = 1, Overline = 2, LineThrough = 4;
    uint8_t Lines = 0;
    SvgSceneStyle Style;
};

struct SvgTextRun {
    std::optional<std::string> Text = std::string();
    std::optional<float> X, Y;
    float Dx = 0, Dy = 0;
    std::optional<SvgSceneStyle> Style;
    std::optional<std::string> FontFamily;
    std::optional<float> FontSize;
    std::optional<std::string> FontWeight, FontStyle;
    std::optional<float> LetterSpacing;
    std::optional<SvgWritingDirection> Direction;
    std::optional<SvgTextPathData> TextPath;
    // Degrees the run's glyphs turn about their origins.
    std::optional<float> Rotate;
    // The anchor of the chunk that an absolutely placed run starts.
    std::optional<SvgTextAnchor> Anchor;
    // Outermost first.
    std::vector<SvgTextDecoration> Decorations;
    // The advance the run is fitted to (textLength), by its spacing or, with
    // StretchGlyphs (lengthAdjust="spacingAndGlyphs"), by its glyphs too.
    std::optional<float> TextLength;
    bool StretchGlyphs = false;
    // The baseline put on the pen line and how far the run then rises above
    // it: user units and steps to superscript (positive) or subscript, its
    // spans' shifts included.
    SvgTextBaseline Baseline = SvgTextBaseline::Alphabetic;
    float BaselineShift = 0;
    int32_t ScriptShift = 0;
    // Small capitals from the font (font-variant) and kerning turned off
    // (font-kerning none, kerning 0).
    bool SmallCaps = false, NoKerning = false;
    // The font's variation axes (font-variation-settings) as HarfBuzz
    // writes them, "wght=100,wdth=50"; empty for the font's defaults.
    std::string Variations;
    // The stroke is painted before the fill (paint-order).
    bool StrokeFirst = false;
};

class SvgSceneNode;
using SvgNodePtr = std::shared_ptr<const SvgSceneNode>;
using SvgNodeList = SharedList<SvgNodePtr>;

class SvgSceneNode {
public:
    virtual ~SvgSceneNode() = default;

    Guid NodeId = Guid::NewGuid();
    std::string Name;
    std::optional<std::string> SvgId;
    bool Visible = true;
    bool AuthoredHidden = false;
    bool Locked = false;
    // Its own visibility as read. Visible already says what it gives a
    // shape where it stands; content drawn by a use takes the use's
    // visibility where it sets none of its own.
    SvgVisibility OwnVisibility = SvgVisibility::Inherit;
    SvgMatrix Transform = SvgMatrix::Identity();
    SvgSceneStyle Style = SvgSceneStyle::Default();
    // The style properties (SvgStyleProperty bits) the element took from
    // its parent rather than set itself, and its fill or stroke given as
    // the paint of its context element. Content drawn by a use inherits
    // these from the use instead; nodes made in the editor set everything.
    uint16_t InheritedStyle = 0;
    uint8_t ContextPaints = 0;
    // SvgColorPaint bits: the paints that are currentColor, baked into the
    // style with the colour the element has where it is written.
    uint8_t ColorPaints = 0;
    float Opacity = 1;
    std::optional<std::string> ClipPathId, MaskId;
    std::optional<std::string> MarkerStartId, MarkerMidId, MarkerEndId;
    SvgBlendMode BlendMode = SvgBlendMode::Normal;
    bool Isolated = false;
    ColorPtr CurrentColor = MakeColor(0, 0, 0);
    // The font size, own or inherited, that em lengths in the element's
    // unmodelled attributes (a filter's drop shadow) count from.
    float EmSize = 16;
    // The font face of a group or use; none is SvgFontFace's defaults.
    std::shared_ptr<const SvgFontFace> Face;
    const SvgFontFace& FaceOrDefault() const;
    std::shared_ptr<const AttributeMap> ExtraAttributes;
    // Only a group holds children.
    SvgNodeList Children = EmptyList<SvgNodePtr>();

    virtual SvgElementKind Kind() const = 0;
    virtual bool CanHaveChildren() const { return false; }
    virtual bool HasEditableGeometry() const { return false; }
    // A copy of the same class (node id included) to change before sharing.
    virtual std::shared_ptr<SvgSceneNode> Clone() const = 0;

    bool IsIsolating() const;
    // Opacity and style made safe; children untouched.
    std::shared_ptr<SvgSceneNode> Normalized() const;

    bool operator==(const SvgSceneNode& other) const;

protected:
    SvgSceneNode() = default;
    SvgSceneNode(const SvgSceneNode&) = default;
    virtual bool OwnFieldsEqual(const SvgSceneNode& other) const = 0;
};

// The style a node inside a use draws with: what it set itself from its
// own style, the rest from the context (the use's style or the enclosing
// node's within the instance).
SvgSceneStyle InheritInInstance(const SvgSceneNode& node, const SvgSceneStyle& parent, const SvgSceneStyle& context);

// Copy-with-changes: a copy of the node (id kept) with `change` applied.
template <class T, class F>
std::shared_ptr<const T> With(const T& node, F&& change) {
    auto copy = std::static_pointer_cast<T>(node.Clone());
    change(*copy);
    return copy;
}

template <class Derived, SvgElementKind K>
class SvgSceneNodeOf : public SvgSceneNode {
public:
    SvgElementKind Kind() const override { return K; }
    std::shared_ptr<SvgSceneNode> Clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

class SvgGroupSceneNode final : public SvgSceneNodeOf<SvgGroupSceneNode, SvgElementKind::Group> {
public:
    // A symbol: drawn only through a use, which gives it a viewport of its
    // own that cuts what overflows it.
    bool Symbol = false;
    // A defs element: what it holds is drawn only where referred to. (Its
    // Name is the element's label or id when it has one, as any group's.)
    bool Definitions = false;
    // A nested svg: how its viewport was placed from its attributes, so
    // that a use giving it another width or height places it anew. The
    // group's transform and clip path hold the placement as read.
    struct NestedViewport {
        // The element's own transform and clip path, before the viewport's.
        SvgMatrix Own = SvgMatrix::Identity();
        std::optional<std::string> OwnClipPathId;
        float X = 0, Y = 0, Width = 0, Height = 0;
        std::optional<SvgViewBox> Box;
        std::string PreserveAspectRatio;
        // Whether what overflows the viewport is cut.
        bool Clips = true;
        friend bool operator==(const NestedViewport&, const NestedViewport&) = default;
    };
    std::shared_ptr<const NestedViewport> Viewport;
    bool CanHaveChildren() const override { return true; }

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override {
        const auto& other = static_cast<const SvgGroupSceneNode&>(o);
        return Symbol == other.Symbol && Definitions == other.Definitions &&
               (Viewport == other.Viewport || (Viewport && other.Viewport && *Viewport == *other.Viewport));
    }
};

// A symbol or defs element, known by what it is rather than by its Name.
inline bool IsSymbolGroup(const SvgSceneNode& n) {
    return n.Kind() == SvgElementKind::Group && static_cast<const SvgGroupSceneNode&>(n).Symbol;
}
inline bool IsDefinitionsGroup(const SvgSceneNode& n) {
    return n.Kind() == SvgElementKind::Group && static_cast<const SvgGroupSceneNode&>(n).Definitions;
}

class SvgPathSceneNode final : public SvgSceneNodeOf<SvgPathSceneNode, SvgElementKind::Path> {
public:
    std::shared_ptr<const SvgPathDocument> Path = SvgPathDocument::Empty();
    bool HasEditableGeometry() const override { return true; }

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override;
};

class SvgRectSceneNode final : public SvgSceneNodeOf<SvgRectSceneNode, SvgElementKind::Rect> {
public:
    float X = 0, Y = 0, Width = 0, Height = 0, RadiusX = 0, RadiusY = 0;
    bool HasEditableGeometry() const override { return true; }

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override;
};

class SvgCircleSceneNode final : public SvgSceneNodeOf<SvgCircleSceneNode, SvgElementKind::Circle> {
public:
    float CenterX = 0, CenterY = 0, Radius = 0;
    bool HasEditableGeometry() const override { return true; }

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override;
};

class SvgEllipseSceneNode final : public SvgSceneNodeOf<SvgEllipseSceneNode, SvgElementKind::Ellipse> {
public:
    float CenterX = 0, CenterY = 0, RadiusX = 0, RadiusY = 0;
    bool HasEditableGeometry() const override { return true; }

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override;
};

class SvgLineSceneNode final : public SvgSceneNodeOf<SvgLineSceneNode, SvgElementKind::Line> {
public:
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool HasEditableGeometry() const override { return true; }

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override;
};

// One class for polyline and polygon; Closed tells them apart.
class SvgPolySceneNode final : public SvgSceneNode {
public:
    SharedList<SvgPoint> Points = EmptyList<SvgPoint>();
    bool Closed = false;
    SvgElementKind Kind() const override { return Closed ? SvgElementKind::Polygon : SvgElementKind::Polyline; }
    bool HasEditableGeometry() const override { return true; }
    std::shared_ptr<SvgSceneNode> Clone() const override { return std::make_shared<SvgPolySceneNode>(*this); }

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override;
};

class SvgTextSceneNode final : public SvgSceneNodeOf<SvgTextSceneNode, SvgElementKind::Text> {
public:
    SharedList<SvgTextRun> Runs = EmptyList<SvgTextRun>();
    std::string FontFamily;
    float FontSize = 16;
    std::string FontWeight = "normal";
    std::string FontStyle = "normal";
    float LetterSpacing = 0;
    float LineHeight = 0;
    SvgTextAnchor TextAnchor = SvgTextAnchor::Start;
    SvgWritingDirection Direction = SvgWritingDirection::LeftToRight;
    // Lines run top to bottom (writing-mode tb and its kin).
    bool Vertical = false;
    // What the text's own characters take (its runs hold their own).
    bool SmallCaps = false, NoKerning = false;
    std::string Variations;
    bool StrokeFirst = false;
    float X = 0, Y = 0;
    std::optional<std::string> TextPathId;

    std::string PlainText() const;

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override;
};

class SvgImageSceneNode final : public SvgSceneNodeOf<SvgImageSceneNode, SvgElementKind::Image> {
public:
    float X = 0, Y = 0, Width = 0, Height = 0;
    // A size left out of the markup: the image's own, kept in its aspect.
    bool WidthAuto = false, HeightAuto = false;
    std::optional<Guid> AssetId;
    std::string Href;
    SvgImageFit Fit = SvgImageFit::Stretch;

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override;
};

class SvgUseSceneNode final : public SvgSceneNodeOf<SvgUseSceneNode, SvgElementKind::Use> {
public:
    std::string ReferenceId;
    std::optional<std::string> ExternalHref;
    float X = 0, Y = 0;
    std::optional<float> Width, Height;

protected:
    bool OwnFieldsEqual(const SvgSceneNode& o) const override;
};

struct SvgPaintResource {
    std::string Id;
    std::string ElementKind;
    std::shared_ptr<const AttributeMap> Attributes = std::make_shared<const AttributeMap>();
    SharedList<std::string> ChildMarkup = EmptyList<std::string>();
    friend bool operator==(const SvgPaintResource&, const SvgPaintResource&) = default;
};

// A mask's region: x, y, width and height, each a number or a percentage,
// in user units (maskUnits="userSpaceOnUse", percentages of the viewport)
// or in fractions of the masked element's bounding box.
struct SvgMaskRegion {
    bool UserSpace = false;
    std::array<float, 4> Values{-10, -10, 120, 120};
    std::array<bool, 4> Percent{true, true, true, true};
    friend bool operator==(const SvgMaskRegion&, const SvgMaskRegion&) = default;
};

struct SvgClipResource {
    std::string Id;
    SvgNodeList Shapes = EmptyList<SvgNodePtr>();
    SvgFillRule FillRule = SvgFillRule::NonZero;
    bool IsMask = false;
    bool LuminanceMask = true;
    // The clip path's own transform (a mask's has no effect), and whether
    // the content is in fractions of the clipped element's bounding box
    // (clipPathUnits, maskContentUnits).
    SvgMatrix Transform = SvgMatrix::Identity();
    bool BoundingBoxUnits = false;
    // A clip path clipped in turn by another (the intersection of both).
    std::optional<std::string> ClipPathId;
    // What a mask shows at most; nothing outside it.
    SvgMaskRegion Region;
    // A mask masked in turn by another: both weigh what shows.
    std::optional<std::string> MaskId;
    friend bool operator==(const SvgClipResource&, const SvgClipResource&) = default;
};

using SvgResourceMap = OrderedMap<SvgPaintResource>;
using SvgClipMap = OrderedMap<SvgClipResource>;

class SvgSceneDocument;
using SvgScenePtr = std::shared_ptr<const SvgSceneDocument>;

class SvgSceneDocument {
public:
    SvgViewBox ViewBox = SvgViewBox::Default();
    std::optional<float> Width, Height;
    std::shared_ptr<const SvgGroupSceneNode> Root = std::make_shared<const SvgGroupSceneNode>();
    std::shared_ptr<const SvgResourceMap> Resources = std::make_shared<const SvgResourceMap>();
    std::shared_ptr<const SvgClipMap> Clips = std::make_shared<const SvgClipMap>();

    static const SvgScenePtr& Empty();

    // Pre-order over the tree, root first. Iterative, so depth is no limit.
    void Visit(const std::function<void(const SvgSceneNode&)>& visitor) const;
    static void Visit(const SvgSceneNode& node, const std::function<void(const SvgSceneNode&)>& visitor);
    SvgNodePtr FindNode(const Guid& id) const;
    SvgNodePtr FindParent(const Guid& id) const;
    // A copy whose tree is normalised node by node (ids kept).
    SvgScenePtr Normalized() const;
};

// The result of a refusable scene edit: the new scene, or the unchanged
// input with an English reason.
struct SvgSceneEditResult {
    SvgScenePtr Document;
    bool Success = false;
    std::optional<std::string> Reason;
};

// One diagnostic: the element, attribute or category, and an English reason.
struct SvgStructuralLoss {
    std::string ElementName;
    std::string Reason;
    friend bool operator==(const SvgStructuralLoss&, const SvgStructuralLoss&) = default;
};

using SvgLosses = std::vector<SvgStructuralLoss>;

}  // namespace zamo::svg
