#include "svg/SvgSceneWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "core/Unicode.h"
#include "svg/PathData.h"
#include "svg/RawSvg.h"
#include "svg/SvgMarkupText.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgPatternPaint.h"

namespace zamo::svg::SvgSceneWriter {

namespace {

void Format(std::string& out, float v) { SvgNumbers::AppendFormatted(out, v, 3); }

// "minX minY width height".
std::string ViewBoxText(const SvgViewBox& box) {
    std::string text;
    for (const float v : {box.MinX, box.MinY, box.Width, box.Height}) {
        if (!text.empty()) text.push_back(' ');
        Format(text, v);
    }
    return text;
}

void Escape(std::string& out, std::string_view v) { AppendEscaped(out, v, true); }
void EscapeText(std::string& out, std::string_view v) { AppendEscaped(out, v, false); }

void Attr(std::string& out, std::string_view name, std::string_view escapedValue) {
    AppendAttribute(out, name, escapedValue);
}

void AttrText(std::string& out, std::string_view name, std::string_view raw) {
    std::string value;
    Escape(value, raw);
    AppendAttribute(out, name, value);
}

void AttrNum(std::string& out, std::string_view name, float v) {
    std::string value;
    Format(value, v);
    AppendAttribute(out, name, value);
}

// Several numeric attributes in order.
void AttrNums(std::string& out, std::initializer_list<std::pair<std::string_view, float>> attributes) {
    for (const auto& [name, v] : attributes) AttrNum(out, name, v);
}

std::string PaintValue(const SvgPaint& p) {
    switch (p.Kind) {
        case SvgPaintKind::None: return "none";
        case SvgPaintKind::Solid: return ColorHex(p.Color);
        case SvgPaintKind::CurrentColor: return "currentColor";
        default: {
            std::string s = "url(#";
            Escape(s, p.ResourceId.value_or(""));
            s += ")";
            if (p.Color)
                s += " " + ColorHex(p.Color);
            else if (p.FallbackCurrentColor)
                s += " currentColor";
            return s;
        }
    }
}

bool Differs(float a, float b) { return !(a == b); }

bool DashArraysEqual(const SharedList<float>& a, const SharedList<float>& b) {
    if (a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i)
        if (!((*a)[i] == (*b)[i])) return false;
    return true;
}

const char* CapName(SvgLineCap c) {
    return c == SvgLineCap::Round ? "round" : c == SvgLineCap::Square ? "square" : "butt";
}
const char* JoinName(SvgLineJoin j) {
    return j == SvgLineJoin::Round ? "round" : j == SvgLineJoin::Bevel ? "bevel" : "miter";
}

// Writes what differs from the parent style, and the properties of `own`
// (SvgStyleProperty bits) even where they do not, and returns the style a
// reader will rebuild from it. Children compare against that, not against the
// model's parent style, so a cap or join that could not be written on a
// stroke-less parent is still written on its children.
SvgSceneStyle WriteStyle(std::string& out, const SvgSceneStyle& s, const SvgSceneStyle& parent, uint16_t own = 0,
                         uint8_t context = 0) {
    namespace P = SvgStyleProperty;
    namespace C = SvgContextPaint;
    SvgSceneStyle read = s;
    // A paint of the context element (context-fill, context-stroke) is held
    // as such beside the style's stand-in.
    if (context & (C::FillFromFill | C::FillFromStroke))
        Attr(out, "fill", context & C::FillFromFill ? "context-fill" : "context-stroke");
    else if (!s.Fill.PaintsLike(parent.Fill) || (own & P::Fill))
        Attr(out, "fill", PaintValue(s.Fill));
    if (context & (C::StrokeFromFill | C::StrokeFromStroke))
        Attr(out, "stroke", context & C::StrokeFromFill ? "context-fill" : "context-stroke");
    else if (!s.Stroke.PaintsLike(parent.Stroke) || (own & P::Stroke))
        Attr(out, "stroke", PaintValue(s.Stroke));
    if (Differs(s.StrokeWidth, parent.StrokeWidth) || (own & P::StrokeWidth))
        AttrNum(out, "stroke-width", s.StrokeWidth);
    const bool stroked = !s.Stroke.IsNone();
    if (s.LineCap != parent.LineCap || (own & P::LineCap)) {
        if (stroked)
            Attr(out, "stroke-linecap", CapName(s.LineCap));
        else
            read.LineCap = parent.LineCap;
    }
    if (s.LineJoin != parent.LineJoin || (own & P::LineJoin)) {
        if (stroked)
            Attr(out, "stroke-linejoin", JoinName(s.LineJoin));
        else
            read.LineJoin = parent.LineJoin;
    }
    if (Differs(s.MiterLimit, parent.MiterLimit) || (own & P::MiterLimit))
        AttrNum(out, "stroke-miterlimit", s.MiterLimit);
    if (!DashArraysEqual(s.DashArray, parent.DashArray) || (own & P::DashArray)) {
        if (!s.DashArray->empty()) {
            std::string dashes;
            for (float v : *s.DashArray) {
                if (!dashes.empty()) dashes.push_back(' ');
                Format(dashes, v);
            }
            Attr(out, "stroke-dasharray", dashes);
        } else if (own & P::DashArray) {
            Attr(out, "stroke-dasharray", "none");
        } else {
            read.DashArray = parent.DashArray;
        }
    }
    if (Differs(s.DashOffset, parent.DashOffset) || (own & P::DashOffset))
        AttrNum(out, "stroke-dashoffset", s.DashOffset);
    if (s.StrokeNonScaling) Attr(out, "vector-effect", "non-scaling-stroke");
    if (Differs(s.FillOpacity, parent.FillOpacity) || (own & P::FillOpacity))
        AttrNum(out, "fill-opacity", s.FillOpacity);
    if (Differs(s.StrokeOpacity, parent.StrokeOpacity) || (own & P::StrokeOpacity))
        AttrNum(out, "stroke-opacity", s.StrokeOpacity);
    if (s.FillRule != parent.FillRule || (own & P::FillRule))
        Attr(out, "fill-rule", s.FillRule == SvgFillRule::EvenOdd ? "evenodd" : "nonzero");
    return read;
}

void Reference(std::string& out, std::string_view name, const std::optional<std::string>& id) {
    if (!id || id->empty()) return;
    std::string v = "url(#";
    Escape(v, *id);
    v += ")";
    Attr(out, name, v);
}

// The font properties a group or use writes: each one none where it sets
// none or the same as around it.
struct SvgFontWritten {
    std::optional<float> Size;
    const std::string* Family = nullptr;
    const std::string* Weight = nullptr;
    const std::string* Style = nullptr;
};

// The transform and clip path an element is written with: its own, or,
// for a nested viewport, those of the svg element it was read from; and the
// style properties written even where they equal the parent's.
struct Placement {
    const SvgMatrix& Transform;
    const std::optional<std::string>& ClipPathId;
    uint16_t OwnStyle = 0;
    // The visibility written: none, or one the element sets.
    SvgVisibility Visibility = SvgVisibility::Inherit;
    // The font written on a group or use, which what a use draws inherits.
    SvgFontWritten Font{};
};

SvgSceneStyle WriteCommonAttributes(std::string& out, const SvgSceneNode& n, const SvgSceneStyle& parent,
                                    const Placement& placement) {
    if (n.SvgId && !n.SvgId->empty()) AttrText(out, "id", *n.SvgId);
    if (const SvgMatrix& t = placement.Transform; !t.IsIdentity()) {
        // The linear part with six decimals: with three, a rotation was no
        // longer one (45 degrees shrank by 1.5 in 10,000, and nested ones
        // by more); the offsets are lengths, as precise as coordinates. What
        // rounds to nothing is written 0: the sign of a zero (cos 90 degrees
        // is a tiny negative) does not survive the products a read-back
        // matrix goes through, so it would change on the next save.
        std::string m = "matrix(";
        const float c[] = {t.A, t.B, t.C, t.D, t.E, t.F};
        for (int i = 0; i < 6; ++i) {
            if (i) m.push_back(' ');
            const int decimals = i < 4 ? 6 : 3;
            const float nothing = i < 4 ? 5e-7f : 5e-4f;
            SvgNumbers::AppendFormatted(m, std::fabs(c[i]) < nothing ? 0.0f : c[i], decimals);
        }
        Attr(out, "transform", m + ")");
    }
    if (n.Opacity < 1) AttrNum(out, "opacity", n.Opacity);
    // A shape hidden by its visibility still bounds its group (an
    // objectBoundingBox clip or mask on it): it is written with visibility,
    // not display, which would make it neither. A symbol is never drawn
    // where it stands, and written hidden other programs would not draw its
    // uses either.
    if (!n.Visible && (n.AuthoredHidden || n.Kind() == SvgElementKind::Group) && !IsSymbolGroup(n))
        Attr(out, "display", "none");
    if (placement.Visibility != SvgVisibility::Inherit)
        Attr(out, "visibility", placement.Visibility == SvgVisibility::Hidden ? "hidden" : "visible");
    if (placement.Font.Family) AttrText(out, "font-family", *placement.Font.Family);
    if (placement.Font.Size) AttrNum(out, "font-size", *placement.Font.Size);
    if (placement.Font.Weight) AttrText(out, "font-weight", *placement.Font.Weight);
    if (placement.Font.Style) AttrText(out, "font-style", *placement.Font.Style);
    Reference(out, "clip-path", placement.ClipPathId);
    Reference(out, "mask", n.MaskId);
    Reference(out, "marker-start", n.MarkerStartId);
    Reference(out, "marker-mid", n.MarkerMidId);
    Reference(out, "marker-end", n.MarkerEndId);
    // Blending and isolation are properties without attributes of their own.
    std::string compositing;
    if (n.BlendMode != SvgBlendMode::Normal)
        compositing = std::string("mix-blend-mode:") + SvgBlendModeToken(n.BlendMode);
    if (n.Isolated) compositing += std::string(compositing.empty() ? "" : ";") + "isolation:isolate";
    if (!compositing.empty()) Attr(out, "style", compositing);
    const SvgSceneStyle read = WriteStyle(out, n.Style, parent, placement.OwnStyle, n.ContextPaints);
    if (n.ExtraAttributes) {
        // The element's start tag so far: values are escaped, so its '<' is
        // the last one. An attribute kept of a name the tag already has (a
        // property written from the model) is left out, as a tag with an
        // attribute written twice is no XML, and reads back with the first.
        // Every element is written in the SVG namespace the root declares: a
        // default namespace kept from the source (one that named no other
        // namespace, or the element would not have been read) would put it
        // and its children in another.
        const size_t tag = out.rfind('<');
        const auto written = [&](const std::string& name) {
            const std::string_view start = std::string_view(out).substr(tag == std::string::npos ? 0 : tag);
            for (size_t at = start.find(name); at != std::string_view::npos; at = start.find(name, at + 1))
                if (start[at - 1] == ' ' && start.substr(at + name.size(), 2) == "=\"") return true;
            return false;
        };
        for (const auto& [name, value] : *n.ExtraAttributes)
            if (IsXmlName(name) && name != "xmlns" && !written(name)) AttrText(out, name, value);
        // A filter kept as written (drop-shadow(currentColor 0.2em ...)) reads
        // the element's colour and font size, which paints and text have
        // taken in already: they are written for it.
        if (const std::string* filter = n.ExtraAttributes->Find("filter")) {
            const std::string lower = ToLowerInvariant(*filter);
            // A drop shadow without a colour of its own takes currentColor.
            const bool colour =
                lower.find("currentcolor") != std::string::npos || lower.find("drop-shadow") != std::string::npos;
            if (colour && !written("color")) Attr(out, "color", ColorHex(n.CurrentColor));
            bool ems = false;
            for (size_t at = lower.find("em"); at != std::string::npos && !ems; at = lower.find("em", at + 1))
                ems = at > 0 && (std::isdigit(static_cast<unsigned char>(lower[at - 1])) || lower[at - 1] == '.');
            if (ems && !written("font-size")) AttrNum(out, "font-size", n.EmSize);
        }
    }
    return read;
}

// A nested svg element's own attributes: its viewport (x, y, size, view box
// and its fit, whether it cuts what overflows), written so that a reader
// places and clips its content again. The clip path the viewport was read
// with stays out: it is no definition of the file's, and a reader makes it
// anew. The transform written is the group's with the viewport's placement
// taken off, which keeps a group moved since it was read where it was put.
SvgSceneStyle WriteViewportAttributes(std::string& out, const SvgGroupSceneNode& g,
                                      const SvgGroupSceneNode::NestedViewport& viewport, const SvgSceneStyle& parent,
                                      uint16_t ownStyle, SvgVisibility visibility, const SvgFontWritten& font) {
    if (viewport.X != 0) AttrNum(out, "x", viewport.X);
    if (viewport.Y != 0) AttrNum(out, "y", viewport.Y);
    AttrNum(out, "width", viewport.Width);
    AttrNum(out, "height", viewport.Height);
    SvgMatrix fit = SvgMatrix::Identity();
    if (viewport.Box) {
        Attr(out, "viewBox", ViewBoxText(*viewport.Box));
        if (!viewport.PreserveAspectRatio.empty()) AttrText(out, "preserveAspectRatio", viewport.PreserveAspectRatio);
        fit = SvgPatternResolver::FitViewBox(*viewport.Box, viewport.Width, viewport.Height,
                                             viewport.PreserveAspectRatio.empty()
                                                 ? std::string_view("xMidYMid")
                                                 : std::string_view(viewport.PreserveAspectRatio));
    }
    if (!viewport.Clips) Attr(out, "overflow", "visible");
    // Multiplied in the order the reader places the viewport, so that a group
    // left as read is found so exactly.
    const SvgMatrix offset{1, 0, 0, 1, viewport.X, viewport.Y};
    const SvgMatrix own =
        viewport.Own * offset * fit == g.Transform ? viewport.Own : g.Transform * (offset * fit).Invert();
    return WriteCommonAttributes(
        out, g, parent, {own, viewport.Clips ? viewport.OwnClipPathId : g.ClipPathId, ownStyle, visibility, font});
}

void Indent(std::string& out, int level) {
    for (int i = 0; i < level; ++i) out += "  ";
}

class Writer {
public:
    explicit Writer(const SvgSceneDocument& doc) : doc_(doc) {
        out_.reserve(1024);
        for (const auto& child : *doc.Root->Children) CollectWritten(*child, true);
        CollectUseTargets(*doc.Root);
        content_ = DefinitionContent();
        for (const SvgSceneNode* n : content_) CollectWritten(*n, false);
    }

    std::string Run() {
        out_ += "<svg";
        Attr(out_, "xmlns", "http://www.w3.org/2000/svg");
        Attr(out_, "xmlns:xlink", "http://www.w3.org/1999/xlink");
        Attr(out_, "viewBox", ViewBoxText(doc_.ViewBox));
        if (doc_.Width) AttrNum(out_, "width", *doc_.Width);
        if (doc_.Height) AttrNum(out_, "height", *doc_.Height);
        // A view box is kept of another shape than its size only when the
        // source stretched it to that size; any fit would have given it the
        // size's shape.
        if (doc_.Width && doc_.Height && *doc_.Width > 0 && *doc_.Height > 0 && doc_.ViewBox.Width > 0 &&
            doc_.ViewBox.Height > 0) {
            const float boxShape = doc_.ViewBox.Width / doc_.ViewBox.Height, shape = *doc_.Width / *doc_.Height;
            if (std::abs(boxShape - shape) > 1e-5f * shape) Attr(out_, "preserveAspectRatio", "none");
        }
        out_ += ">\n";
        WriteResources();
        for (const auto& child : *doc_.Root->Children) WriteNode(*child, SvgSceneStyle::Default(), 1);
        out_ += "</svg>\n";
        return std::move(out_);
    }

private:
    // Follows the tree as it will be written: a symbol definition that a
    // group written in place carries is left out of the resource block
    // (writing it twice would add one more copy on every save), and the
    // definitions groups whose content goes into the block are noted.
    void CollectWritten(const SvgSceneNode& n, bool noteDefinitions) {
        if (n.Kind() != SvgElementKind::Group) return;
        if (IsDefinitionsGroup(n)) {
            if (noteDefinitions) defsGroups_.push_back(&n);
            for (const auto& c : *n.Children)
                if (IsSymbolGroup(*c)) CollectWritten(*c, noteDefinitions);
            return;
        }
        if (IsSymbolGroup(n) && n.SvgId) symbolGroups_.insert(*n.SvgId);
        for (const auto& c : *n.Children) CollectWritten(*c, noteDefinitions);
    }

    // Shapes kept inside definitions (what use nodes draw) go back into the
    // definitions block, so they survive a save.
    std::vector<const SvgSceneNode*> DefinitionContent() const {
        std::vector<const SvgSceneNode*> content;
        for (const SvgSceneNode* defs : defsGroups_)
            for (const auto& c : *defs->Children) {
                if (IsSymbolGroup(*c) || IsDefinitionsGroup(*c)) continue;
                if (c->SvgId && doc_.Resources->Contains(*c->SvgId)) continue;
                content.push_back(c.get());
            }
        return content;
    }

    void WriteResources() {
        bool any = !content_.empty();
        for (const auto& [id, res] : *doc_.Resources)
            if (!(res.ElementKind == "symbol" && symbolGroups_.count(id))) any = true;
        if (!any) return;
        out_ += "  <defs>\n";
        for (const auto& [id, res] : *doc_.Resources) {
            if (res.ElementKind == "symbol" && symbolGroups_.count(id)) continue;
            out_ += "    <";
            out_ += res.ElementKind;
            AttrText(out_, "id", res.Id);
            for (const auto& [name, value] : *res.Attributes)
                if (name != "id" && name != "xmlns" && IsXmlName(name)) AttrText(out_, name, value);
            if (res.ChildMarkup->empty()) {
                out_ += "/>\n";
                continue;
            }
            out_ += ">\n";
            for (const auto& child : *res.ChildMarkup) {
                out_ += "      ";
                out_ += child;
                out_ += "\n";
            }
            out_ += "    </";
            out_ += res.ElementKind;
            out_ += ">\n";
        }
        // What a definition holds is drawn only where it is referred to
        // (a use, an image of it), inheriting from there: it says what it
        // set itself and nothing it took from where it stood, but for a
        // stroke width, whose starting point readers do not share (the
        // stored form starts from none, SVG from 1).
        const bool inUseTarget = inUseTarget_;
        inUseTarget_ = definitionContent_ = true;
        for (const SvgSceneNode* n : content_) {
            SvgSceneStyle around = n->Style;
            around.StrokeWidth = SvgSceneStyle::Default().StrokeWidth;
            WriteNode(*n, around, 2);
        }
        inUseTarget_ = inUseTarget;
        definitionContent_ = false;
        out_ += "  </defs>\n";
    }

    void WriteNode(const SvgSceneNode& n, const SvgSceneStyle& parent, int level) {
        const bool enters = !inUseTarget_ && n.SvgId && useTargets_.count(*n.SvgId) > 0;
        if (enters) inUseTarget_ = true;
        if (n.Kind() == SvgElementKind::Group)
            WriteGroup(n, parent, level);
        else
            WriteLeaf(n, parent, level);
        if (enters) inUseTarget_ = false;
    }

    // Drawn by a use, an element inherits from the use what it does not set
    // itself: there every property it set is written, even where its parent
    // here has the same (a fill-opacity of 1 under a use of opacity 0).
    //
    // A stroke width of nothing is the writer's starting point but no
    // reader's (SVG's initial width is 1): where nothing around an element
    // has written a width and its width is 0, it writes it when it strokes
    // or carries markers (which scale with the width).
    uint16_t OwnStyle(const SvgSceneNode& n) const {
        uint16_t own = inUseTarget_ ? static_cast<uint16_t>(~n.InheritedStyle) : uint16_t{0};
        const bool widthShows = !n.Style.Stroke.IsNone() || n.MarkerStartId || n.MarkerMidId || n.MarkerEndId;
        if (!strokeWidthWritten_ && n.Style.StrokeWidth == 0 && widthShows) own |= SvgStyleProperty::StrokeWidth;
        return own;
    }
    Placement AsRead(const SvgSceneNode& n) const {
        return {n.Transform, n.ClipPathId, OwnStyle(n), VisibilityWritten(n), FontWritten(n)};
    }

    // Texts write their font themselves. A group or use writes its own,
    // each property where it differs from what is written around it, for
    // the content a use draws to inherit: where it stands, what it has (the
    // root's, which is not written, included); drawn by a use, only what it
    // sets itself, as it takes the use's otherwise.
    SvgFontWritten FontWritten(const SvgSceneNode& n) const {
        namespace P = SvgStyleProperty;
        SvgFontWritten font;
        if (n.Kind() != SvgElementKind::Group && n.Kind() != SvgElementKind::Use) return font;
        const auto writes = [&](uint16_t property) { return !inUseTarget_ || !(n.InheritedStyle & property); };
        const SvgFontFace& face = n.FaceOrDefault();
        if (writes(P::FontSize) && Differs(n.EmSize, fontAround_.Size)) font.Size = n.EmSize;
        if (writes(P::FontFamily) && face.Family != fontAround_.Face.Family) font.Family = &face.Family;
        if (writes(P::FontWeight) && face.Weight != fontAround_.Face.Weight) font.Weight = &face.Weight;
        if (writes(P::FontStyle) && face.Style != fontAround_.Face.Style) font.Style = &face.Style;
        return font;
    }

    // A group, and what definitions hold (drawn only by uses, whose
    // visibility it takes where it sets none), says the visibility it set.
    // A shape where it stands says what its parent as written does not pass
    // on: hidden or shown, as read or as the editor left it, keeping the
    // visibility it set where that agrees (a use of it takes it along).
    SvgVisibility VisibilityWritten(const SvgSceneNode& n) const {
        using V = SvgVisibility;
        if (n.Kind() == SvgElementKind::Group || definitionContent_ || n.AuthoredHidden) return n.OwnVisibility;
        if (!n.Visible) return n.OwnVisibility == V::Hidden || !passesHidden_ ? V::Hidden : V::Inherit;
        return n.OwnVisibility == V::Visible || passesHidden_ ? V::Visible : V::Inherit;
    }

    void CollectUseTargets(const SvgSceneNode& n) {
        if (n.Kind() == SvgElementKind::Use) useTargets_.insert(static_cast<const SvgUseSceneNode&>(n).ReferenceId);
        for (const auto& c : *n.Children) CollectUseTargets(*c);
    }

    // Whether the node writes anything where it stands: a definitions group
    // does only for the symbols it holds.
    static bool WritesInPlace(const SvgSceneNode& n) {
        if (!IsDefinitionsGroup(n)) return true;
        return std::any_of(n.Children->begin(), n.Children->end(),
                           [](const SvgNodePtr& c) { return IsSymbolGroup(*c); });
    }

    void WriteGroup(const SvgSceneNode& g, const SvgSceneStyle& parent, int level) {
        if (IsDefinitionsGroup(g)) {
            for (const auto& c : *g.Children)
                if (IsSymbolGroup(*c)) WriteGroup(*c, parent, level);
            return;
        }
        const bool symbol = IsSymbolGroup(g);
        const auto& group = static_cast<const SvgGroupSceneNode&>(g);
        const std::string_view tag = symbol ? "symbol" : group.Viewport ? "svg" : "g";
        Indent(out_, level);
        out_ += '<';
        out_ += tag;
        const uint16_t own = OwnStyle(g);
        const SvgVisibility visibility = VisibilityWritten(g);
        const SvgFontWritten font = FontWritten(g);
        const SvgSceneStyle read =
            group.Viewport ? WriteViewportAttributes(out_, group, *group.Viewport, parent, own, visibility, font)
                           : WriteCommonAttributes(out_, g, parent, {g.Transform, g.ClipPathId, own, visibility, font});
        // Children that write as nothing here (definitions, which go among
        // the root's) leave the element closing itself, as it reads back.
        if (std::none_of(g.Children->begin(), g.Children->end(),
                         [](const SvgNodePtr& c) { return WritesInPlace(*c); })) {
            out_ += "/>\n";
            return;
        }
        out_ += ">\n";
        const bool widthWritten = strokeWidthWritten_, passesHidden = passesHidden_;
        const FontAround fontAround = fontAround_;
        if (font.Size) fontAround_.Size = *font.Size;
        if (font.Family) fontAround_.Face.Family = *font.Family;
        if (font.Weight) fontAround_.Face.Weight = *font.Weight;
        if (font.Style) fontAround_.Face.Style = *font.Style;
        strokeWidthWritten_ = widthWritten || Differs(g.Style.StrokeWidth, parent.StrokeWidth) ||
                              (own & SvgStyleProperty::StrokeWidth) != 0;
        if (visibility != SvgVisibility::Inherit) passesHidden_ = visibility == SvgVisibility::Hidden;
        for (const auto& c : *g.Children) WriteNode(*c, read, level + 1);
        strokeWidthWritten_ = widthWritten;
        passesHidden_ = passesHidden;
        fontAround_ = fontAround;
        Indent(out_, level);
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
    }

    void WriteLeaf(const SvgSceneNode& n, const SvgSceneStyle& parent, int level) {
        Indent(out_, level);
        switch (n.Kind()) {
            case SvgElementKind::Path: {
                out_ += "<path";
                AttrText(out_, "d", PathWriter::WritePathData(*static_cast<const SvgPathSceneNode&>(n).Path));
                break;
            }
            case SvgElementKind::Rect: {
                const auto& r = static_cast<const SvgRectSceneNode&>(n);
                out_ += "<rect";
                AttrNums(out_, {{"x", r.X}, {"y", r.Y}, {"width", r.Width}, {"height", r.Height}});
                if (r.RadiusX > 0) AttrNum(out_, "rx", r.RadiusX);
                if (r.RadiusY > 0) AttrNum(out_, "ry", r.RadiusY);
                break;
            }
            case SvgElementKind::Circle: {
                const auto& c = static_cast<const SvgCircleSceneNode&>(n);
                out_ += "<circle";
                AttrNums(out_, {{"cx", c.CenterX}, {"cy", c.CenterY}, {"r", c.Radius}});
                break;
            }
            case SvgElementKind::Ellipse: {
                const auto& e = static_cast<const SvgEllipseSceneNode&>(n);
                out_ += "<ellipse";
                AttrNums(out_, {{"cx", e.CenterX}, {"cy", e.CenterY}, {"rx", e.RadiusX}, {"ry", e.RadiusY}});
                break;
            }
            case SvgElementKind::Line: {
                const auto& l = static_cast<const SvgLineSceneNode&>(n);
                out_ += "<line";
                AttrNums(out_, {{"x1", l.X1}, {"y1", l.Y1}, {"x2", l.X2}, {"y2", l.Y2}});
                break;
            }
            case SvgElementKind::Polyline:
            case SvgElementKind::Polygon: {
                const auto& p = static_cast<const SvgPolySceneNode&>(n);
                out_ += p.Closed ? "<polygon" : "<polyline";
                std::string pts;
                for (const auto& pt : *p.Points) {
                    if (!pts.empty()) pts.push_back(' ');
                    Format(pts, pt.X);
                    pts.push_back(',');
                    Format(pts, pt.Y);
                }
                Attr(out_, "points", pts);
                break;
            }
            case SvgElementKind::Image: {
                const auto& i = static_cast<const SvgImageSceneNode&>(n);
                out_ += "<image";
                AttrNums(out_, {{"x", i.X}, {"y", i.Y}});
                if (!i.WidthAuto) AttrNums(out_, {{"width", i.Width}});
                if (!i.HeightAuto) AttrNums(out_, {{"height", i.Height}});
                AttrText(out_, "href", i.Href);
                break;
            }
            case SvgElementKind::Use: {
                const auto& u = static_cast<const SvgUseSceneNode&>(n);
                out_ += "<use";
                if (u.ExternalHref && !u.ExternalHref->empty()) {
                    AttrText(out_, "href", *u.ExternalHref);
                } else {
                    std::string ref = "#";
                    Escape(ref, u.ReferenceId);
                    Attr(out_, "href", ref);
                }
                if (u.X != 0) AttrNum(out_, "x", u.X);
                if (u.Y != 0) AttrNum(out_, "y", u.Y);
                if (u.Width) AttrNum(out_, "width", *u.Width);
                if (u.Height) AttrNum(out_, "height", *u.Height);
                break;
            }
            case SvgElementKind::Text:
                WriteText(static_cast<const SvgTextSceneNode&>(n), parent);
                out_ += "\n";
                return;
            default: break;
        }
        WriteCommonAttributes(out_, n, parent, AsRead(n));
        out_ += "/>\n";
    }

    // "wght=100,wdth=50" as CSS writes it: 'wght' 100, 'wdth' 50.
    static std::string VariationSettings(std::string_view axes) {
        std::string out;
        for (size_t at = 0; at < axes.size();) {
            const size_t comma = std::min(axes.find(',', at), axes.size());
            const std::string_view item = axes.substr(at, comma - at);
            out += (out.empty() ? "'" : ", '") + std::string(item.substr(0, 4)) + "' " + std::string(item.substr(5));
            at = comma + 1;
        }
        return out;
    }

    static bool TypographyDiffers(const SvgTextRun& r, const SvgTextSceneNode& t) {
        return (r.FontFamily && *r.FontFamily != t.FontFamily) || (r.FontSize && Differs(*r.FontSize, t.FontSize)) ||
               (r.FontWeight && *r.FontWeight != t.FontWeight) || (r.FontStyle && *r.FontStyle != t.FontStyle) ||
               (r.LetterSpacing && Differs(*r.LetterSpacing, t.LetterSpacing));
    }

    static const char* BaselineName(SvgTextBaseline b) {
        switch (b) {
            case SvgTextBaseline::Middle: return "middle";
            case SvgTextBaseline::Central: return "central";
            case SvgTextBaseline::Hanging: return "hanging";
            case SvgTextBaseline::Mathematical: return "mathematical";
            case SvgTextBaseline::TextTop: return "text-before-edge";
            case SvgTextBaseline::TextBottom: return "text-after-edge";
            case SvgTextBaseline::Alphabetic: break;
        }
        return "alphabetic";
    }

    static bool RunNeedsTspan(const SvgTextRun& r, const SvgTextSceneNode& t) {
        return r.X || r.Y || r.Dx != 0 || r.Dy != 0 || r.Rotate || r.Anchor || r.TextLength ||
               r.Baseline != SvgTextBaseline::Alphabetic || r.BaselineShift != 0 || r.ScriptShift != 0 ||
               r.SmallCaps != t.SmallCaps || r.NoKerning != t.NoKerning || r.Variations != t.Variations ||
               r.StrokeFirst != t.StrokeFirst || (r.Style && !r.Style->RendersLike(t.Style)) ||
               (r.Direction && *r.Direction != t.Direction) || TypographyDiffers(r, t) || !r.Decorations.empty();
    }

    // The lines drawn over a run, each a span around it in the style of the
    // element that asked for them, outermost first; the style the run then
    // stands in.
    SvgSceneStyle OpenDecorations(const SvgTextRun& r, const SvgSceneStyle& read) {
        SvgSceneStyle inner = read;
        for (const SvgTextDecoration& d : r.Decorations) {
            std::string lines;
            for (const auto& [bit, name] : {std::pair{SvgTextDecoration::Underline, "underline"},
                                            std::pair{SvgTextDecoration::Overline, "overline"},
                                            std::pair{SvgTextDecoration::LineThrough, "line-through"}})
                if (d.Lines & bit) lines += lines.empty() ? name : std::string(" ") + name;
            out_ += "<tspan";
            Attr(out_, "text-decoration", lines.empty() ? "none" : lines);
            inner = WriteStyle(out_, d.Style, inner);
            out_ += ">";
        }
        return inner;
    }
    void CloseDecorations(const SvgTextRun& r) {
        for (size_t k = 0; k < r.Decorations.size(); ++k) out_ += "</tspan>";
    }

    void WriteRunTypography(const SvgTextRun& r, const SvgTextSceneNode& t) {
        if (r.FontFamily && *r.FontFamily != t.FontFamily) AttrText(out_, "font-family", *r.FontFamily);
        if (r.FontSize && Differs(*r.FontSize, t.FontSize)) AttrNum(out_, "font-size", *r.FontSize);
        if (r.FontWeight && *r.FontWeight != t.FontWeight) AttrText(out_, "font-weight", *r.FontWeight);
        if (r.FontStyle && *r.FontStyle != t.FontStyle) AttrText(out_, "font-style", *r.FontStyle);
        if (r.LetterSpacing && Differs(*r.LetterSpacing, t.LetterSpacing))
            AttrNum(out_, "letter-spacing", *r.LetterSpacing);
        if (r.Direction && *r.Direction != t.Direction)
            Attr(out_, "direction", *r.Direction == SvgWritingDirection::RightToLeft ? "rtl" : "ltr");
    }

    // Text that is only spaces is written as references, so that compacting
    // the markup between tags cannot take it away.
    void WriteRunText(std::string_view text) {
        if (!text.empty() && text.find_first_not_of(' ') == std::string_view::npos) {
            for (size_t i = 0; i < text.size(); ++i) out_ += "&#32;";
            return;
        }
        EscapeText(out_, text);
    }

    void WriteText(const SvgTextSceneNode& t, const SvgSceneStyle& parent) {
        out_ += "<text";
        AttrNum(out_, "x", t.X);
        AttrNum(out_, "y", t.Y);
        // What a definition holds is drawn by uses, and takes a use's font
        // where it sets none itself.
        const auto own = [&](uint16_t property) { return !definitionContent_ || !(t.InheritedStyle & property); };
        if (!t.FontFamily.empty() && own(SvgStyleProperty::FontFamily)) AttrText(out_, "font-family", t.FontFamily);
        if (own(SvgStyleProperty::FontSize)) AttrNum(out_, "font-size", t.FontSize);
        // Weight and style where they differ from what a group around writes.
        const SvgFontFace& around = fontAround_.Face;
        if (t.FontWeight != around.Weight && own(SvgStyleProperty::FontWeight))
            AttrText(out_, "font-weight", t.FontWeight);
        if (t.FontStyle != around.Style && own(SvgStyleProperty::FontStyle)) AttrText(out_, "font-style", t.FontStyle);
        if (t.LetterSpacing != 0) AttrNum(out_, "letter-spacing", t.LetterSpacing);
        if (t.LineHeight != 0) AttrNum(out_, "line-height", t.LineHeight);
        if (t.TextAnchor != SvgTextAnchor::Start)
            Attr(out_, "text-anchor", t.TextAnchor == SvgTextAnchor::Middle ? "middle" : "end");
        if (t.Direction == SvgWritingDirection::RightToLeft) Attr(out_, "direction", "rtl");
        if (t.Vertical) Attr(out_, "writing-mode", "tb");
        if (t.SmallCaps) Attr(out_, "font-variant", "small-caps");
        if (t.NoKerning) Attr(out_, "kerning", "0");
        if (!t.Variations.empty()) Attr(out_, "font-variation-settings", VariationSettings(t.Variations));
        const SvgSceneStyle read = WriteCommonAttributes(out_, t, parent, AsRead(t));
        const auto& runs = *t.Runs;
        // Runs hold their white space as it is drawn; a run whose spaces the
        // reader would collapse or strip again keeps them with xml:space.
        const std::string* space = t.ExtraAttributes ? t.ExtraAttributes->Find("xml:space") : nullptr;
        const bool preserved = space && *space == "preserve";
        std::vector<bool> keepSpaces(runs.size(), false);
        bool afterSpace = true;
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::string_view text = runs[i].Text ? std::string_view(*runs[i].Text) : std::string_view();
            bool collapses = !text.empty() && i + 1 == runs.size() && text.back() == ' ';
            for (const char c : text) {
                collapses = collapses || (c == ' ' && afterSpace);
                afterSpace = c == ' ';
            }
            keepSpaces[i] = !preserved && collapses && !runs[i].TextPath;
        }
        const bool children =
            runs.size() > 1 || (runs.size() == 1 && (runs[0].TextPath || RunNeedsTspan(runs[0], t) || keepSpaces[0]));
        out_ += ">";
        for (size_t i = 0; i < runs.size(); ++i) {
            const SvgTextRun& r = runs[i];
            const std::string_view text = r.Text ? std::string_view(*r.Text) : std::string_view();
            if (children && r.TextPath) {
                const SvgTextPathData& p = *r.TextPath;
                out_ += "<textPath";
                if (!p.Reference.empty()) AttrText(out_, "href", p.Reference);
                if (p.StartOffset != 0 || p.StartOffsetIsPercent) {
                    std::string offset;
                    Format(offset, p.StartOffset);
                    if (p.StartOffsetIsPercent) offset += "%";
                    Attr(out_, "startOffset", offset);
                }
                if (p.Method) AttrText(out_, "method", *p.Method);
                if (p.Spacing) AttrText(out_, "spacing", *p.Spacing);
                if (r.Style) WriteStyle(out_, *r.Style, read);
                WriteRunTypography(r, t);
                out_ += ">";
                EscapeText(out_, text);
                out_ += "</textPath>";
            } else if (children && (RunNeedsTspan(r, t) || keepSpaces[i])) {
                const SvgSceneStyle decorated = OpenDecorations(r, read);
                // Each step to a superscript or subscript is a span around.
                const int32_t steps = r.ScriptShift < 0 ? -r.ScriptShift : r.ScriptShift;
                for (int32_t k = 0; k < steps; ++k)
                    out_ += r.ScriptShift > 0 ? "<tspan baseline-shift=\"super\">" : "<tspan baseline-shift=\"sub\">";
                out_ += "<tspan";
                if (r.X) AttrNum(out_, "x", *r.X);
                if (r.Y) AttrNum(out_, "y", *r.Y);
                if (r.Dx != 0) AttrNum(out_, "dx", r.Dx);
                if (r.Dy != 0) AttrNum(out_, "dy", r.Dy);
                if (r.Rotate) AttrNum(out_, "rotate", *r.Rotate);
                if (r.Anchor)
                    Attr(out_, "text-anchor",
                         *r.Anchor == SvgTextAnchor::Middle ? "middle"
                         : *r.Anchor == SvgTextAnchor::End  ? "end"
                                                            : "start");
                if (r.TextLength) AttrNum(out_, "textLength", *r.TextLength);
                if (r.TextLength && r.StretchGlyphs) Attr(out_, "lengthAdjust", "spacingAndGlyphs");
                if (r.Baseline != SvgTextBaseline::Alphabetic)
                    Attr(out_, "dominant-baseline", BaselineName(r.Baseline));
                if (r.BaselineShift != 0) AttrNum(out_, "baseline-shift", r.BaselineShift);
                if (r.SmallCaps != t.SmallCaps) Attr(out_, "font-variant", r.SmallCaps ? "small-caps" : "normal");
                if (r.NoKerning != t.NoKerning) Attr(out_, "kerning", r.NoKerning ? "0" : "auto");
                if (r.Variations != t.Variations)
                    Attr(out_, "font-variation-settings",
                         r.Variations.empty() ? "normal" : VariationSettings(r.Variations));
                if (r.StrokeFirst != t.StrokeFirst) Attr(out_, "paint-order", r.StrokeFirst ? "stroke" : "normal");
                if (keepSpaces[i]) Attr(out_, "xml:space", "preserve");
                // Within its lines' spans, a run of the text's own style
                // says so again where they differ.
                WriteStyle(out_, r.Style ? *r.Style : read, decorated);
                WriteRunTypography(r, t);
                out_ += ">";
                WriteRunText(text);
                out_ += "</tspan>";
                for (int32_t k = 0; k < steps; ++k) out_ += "</tspan>";
                CloseDecorations(r);
            } else {
                WriteRunText(text);
            }
        }
        out_ += "</text>";
    }

    const SvgSceneDocument& doc_;
    std::string out_;
    std::set<std::string> symbolGroups_;
    std::set<std::string> useTargets_;
    bool inUseTarget_ = false;
    // Whether a group around the element being written wrote a stroke width.
    bool strokeWidthWritten_ = false;
    // Whether the visibility the group being written passes on hides, and
    // whether what definitions hold is being written.
    bool passesHidden_ = false;
    bool definitionContent_ = false;
    // The font a reader gives what is written here: SVG's initial one at
    // the root, or what a group around it writes.
    struct FontAround {
        float Size = 16;
        SvgFontFace Face;
    };
    FontAround fontAround_;
    std::vector<const SvgSceneNode*> defsGroups_;
    std::vector<const SvgSceneNode*> content_;
};

}  // namespace

std::string WriteCore(const SvgSceneDocument& document) { return Writer(document).Run(); }

std::string Write(const SvgSceneDocument& document, bool indented) {
    const std::string markup = WriteCore(document);
    return indented ? markup : Compact(markup);
}

std::string Compact(std::string_view markup) {
    std::string out;
    out.reserve(markup.size());
    size_t i = 0;
    while (i < markup.size()) {
        const char c = markup[i++];
        out.push_back(c);
        if (c != '>') continue;
        size_t j = i;
        while (j < markup.size()) {
            const size_t n = SvgWhiteSpaceLength(markup, j);
            if (n == 0) break;
            j += n;
        }
        if (j < markup.size() && markup[j] == '<') i = j;
    }
    return out;
}

}  // namespace zamo::svg::SvgSceneWriter
