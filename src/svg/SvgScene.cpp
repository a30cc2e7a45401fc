/*
 * Gives the scene model its behaviour: blend mode tokens, paint construction, style inheritance
 * and clean-up, node equality, paint-order parsing and walks over the node tree. Node equality
 * runs in two stages, the shared fields first and then the class's own through OwnFieldsEqual,
 * which may cast because the classes have already been matched. Two notions of sameness live side
 * by side: the equality operators compare lists and colours by identity, while PaintsLike and
 * RendersLike look at the values behind them. Tree walks use an explicit stack instead of
 * recursion, and normalising builds new nodes and leaves the shared ones untouched.
 */
#include "svg/SvgScene.h"

#include <cmath>

#include "core/Errors.h"

namespace zamo::svg {

namespace {
// Indexed by the numeric value of SvgBlendMode, so the order must follow the enum: entry 6 is
// "color-dodge" because ColorDodge is 6. A new mode also needs the bound of 16 raised in both
// functions below.
constexpr const char* kBlendTokens[] = {
    "normal",     "multiply",   "screen",     "overlay",   "darken", "lighten",    "color-dodge", "color-burn",
    "hard-light", "soft-light", "difference", "exclusion", "hue",    "saturation", "color",       "luminosity"};

// Two unset values are equal; an unset one never equals a set one, not even zero.
bool SameOptFloat(const std::optional<float>& a, const std::optional<float>& b) {
    return a.has_value() == b.has_value() && (!a || SameFloat(*a, *b));
}
}  // namespace

const char* SvgBlendModeToken(SvgBlendMode mode) {
    const int i = static_cast<int>(mode);
    return i >= 0 && i < 16 ? kBlendTokens[i] : "normal";
}

// The match is exact and case-sensitive, with no trimming, so "Multiply" or " multiply" gives
// nothing. The caller can thus tell an unknown token from a real "normal".
std::optional<SvgBlendMode> SvgBlendModeFromToken(std::string_view token) {
    for (int i = 0; i < 16; ++i)
        if (token == kBlendTokens[i]) return static_cast<SvgBlendMode>(i);
    return std::nullopt;
}

const SvgPaint& SvgPaint::None() {
    // Built on first use, so it is ready even when default member initialisers elsewhere call it
    // during static start-up.
    static const SvgPaint none{};
    return none;
}

const SvgPaint& SvgPaint::CurrentColor() {
    static const SvgPaint current{SvgPaintKind::CurrentColor, nullptr, std::nullopt};
    return current;
}

SvgPaint SvgPaint::Solid(const std::vector<uint8_t>& bytes) {
    // Three bytes get an alpha of 255, so {10, 20, 30} becomes 10, 20, 30, 255; a fourth byte is
    // the alpha and later ones are ignored.
    if (bytes.size() < 3) return None();
    return Solid(Rgba{bytes[0], bytes[1], bytes[2], bytes.size() > 3 ? bytes[3] : uint8_t{255}});
}

SvgPaint SvgPaint::Solid(const Rgba& color) {
    // Each call allocates its own colour, so two solid paints of the same bytes are not equal by
    // operator==, though PaintsLike matches them.
    return {SvgPaintKind::Solid, std::make_shared<const Rgba>(color), std::nullopt};
}

// Only the gradient and pattern kinds with a non-empty id yield a paint; anything else falls back
// to None, so a resource paint made here has an id to look up.
SvgPaint SvgPaint::Resource(SvgPaintKind kind, const std::optional<std::string>& id) {
    if (!id || id->empty() || kind == SvgPaintKind::None || kind == SvgPaintKind::Solid ||
        kind == SvgPaintKind::CurrentColor)
        return None();
    return {kind, nullptr, id};
}

bool SvgPaint::PaintsLike(const SvgPaint& other) const {
    return Kind == other.Kind && ResourceId == other.ResourceId && SameBytes(Color, other.Color) &&
           FallbackCurrentColor == other.FallbackCurrentColor;
}

const SvgSceneStyle& SvgSceneStyle::Default() {
    // A freshly constructed style allocates its own black fill, so two of them would differ by
    // identity. Copies of this one instance share that colour and compare equal, which is why
    // nodes start from it.
    static const SvgSceneStyle style{};
    return style;
}

// The strict test: paints and the dash list must be the same shared objects, not just hold the
// same values. Use RendersLike to ask whether two styles draw the same.
bool operator==(const SvgSceneStyle& a, const SvgSceneStyle& b) {
    return a.Fill == b.Fill && a.Stroke == b.Stroke && SameFloat(a.StrokeWidth, b.StrokeWidth) &&
           a.StrokeNonScaling == b.StrokeNonScaling && a.LineCap == b.LineCap && a.LineJoin == b.LineJoin &&
           SameFloat(a.MiterLimit, b.MiterLimit) && a.DashArray == b.DashArray &&
           SameFloat(a.DashOffset, b.DashOffset) && SameFloat(a.FillOpacity, b.FillOpacity) &&
           SameFloat(a.StrokeOpacity, b.StrokeOpacity) && a.FillRule == b.FillRule;
}

SvgSceneStyle InheritInInstance(const SvgSceneNode& node, const SvgSceneStyle& parent, const SvgSceneStyle& context) {
    namespace P = SvgStyleProperty;
    namespace C = SvgContextPaint;
    // Starts from the node's own values and overwrites only the flagged ones: InheritedStyle of 5
    // (Fill 1 plus StrokeWidth 4) takes those two from the parent and keeps the rest.
    // StrokeNonScaling has no flag and stays the node's own.
    SvgSceneStyle s = node.Style;
    const uint16_t from = node.InheritedStyle;
    if (from & P::Fill) s.Fill = parent.Fill;
    if (from & P::Stroke) s.Stroke = parent.Stroke;
    if (from & P::StrokeWidth) s.StrokeWidth = parent.StrokeWidth;
    if (from & P::FillOpacity) s.FillOpacity = parent.FillOpacity;
    if (from & P::StrokeOpacity) s.StrokeOpacity = parent.StrokeOpacity;
    if (from & P::LineCap) s.LineCap = parent.LineCap;
    if (from & P::LineJoin) s.LineJoin = parent.LineJoin;
    if (from & P::MiterLimit) s.MiterLimit = parent.MiterLimit;
    if (from & P::DashArray) s.DashArray = parent.DashArray;
    if (from & P::DashOffset) s.DashOffset = parent.DashOffset;
    if (from & P::FillRule) s.FillRule = parent.FillRule;
    // Context paints come last so that they win over an inherited fill or stroke. They read from
    // context and not from s, so bits 2 and 4 together swap the two paints correctly.
    if (node.ContextPaints & C::FillFromFill) s.Fill = context.Fill;
    if (node.ContextPaints & C::FillFromStroke) s.Fill = context.Stroke;
    if (node.ContextPaints & C::StrokeFromFill) s.Stroke = context.Fill;
    if (node.ContextPaints & C::StrokeFromStroke) s.Stroke = context.Stroke;
    return s;
}

namespace {
// Clamps to 0..1. Anything not finite becomes 1, fully opaque, and that includes negative
// infinity.
float Unit(float v) {
    if (!std::isfinite(v)) return 1;
    return v < 0 ? 0.0f : (v > 1 ? 1.0f : v);
}
}  // namespace

SvgSceneStyle SvgSceneStyle::Normalized() const {
    SvgSceneStyle s = *this;
    s.StrokeWidth = std::isfinite(StrokeWidth) && StrokeWidth > 0 ? StrokeWidth : 0.0f;
    // A limit that is not finite returns to the default of 4, while a finite one below 1 is raised
    // to 1.
    s.MiterLimit = !std::isfinite(MiterLimit) ? 4.0f : (MiterLimit < 1 ? 1.0f : MiterLimit);
    s.DashOffset = std::isfinite(DashOffset) ? DashOffset : 0.0f;
    s.FillOpacity = Unit(FillOpacity);
    s.StrokeOpacity = Unit(StrokeOpacity);
    if (!DashArray->empty()) {
        std::vector<float> kept;
        // Tracks whether some dash has length. A list of zeros alone, such as {0, 0}, is replaced
        // by the empty list, while {5, -1, 3} becomes {5, 3} and {0, 4} stays as it is.
        bool positive = false;
        for (float v : *DashArray)
            if (std::isfinite(v) && v >= 0) {
                kept.push_back(v);
                positive = positive || v > 0;
            }
        s.DashArray = positive ? MakeList(std::move(kept)) : EmptyList<float>();
    }
    return s;
}

// Compares by value, so separately built styles can match. A NaN differs even from itself, so a
// style with one in these scalar fields does not match its own copy; Normalized removes such
// values first.
bool SvgSceneStyle::RendersLike(const SvgSceneStyle& o) const {
    if (!Fill.PaintsLike(o.Fill) || !Stroke.PaintsLike(o.Stroke)) return false;
    if (!(StrokeWidth == o.StrokeWidth) || StrokeNonScaling != o.StrokeNonScaling || LineCap != o.LineCap ||
        LineJoin != o.LineJoin)
        return false;
    if (!(MiterLimit == o.MiterLimit) || !(DashOffset == o.DashOffset) || !(FillOpacity == o.FillOpacity) ||
        !(StrokeOpacity == o.StrokeOpacity))
        return false;
    if (FillRule != o.FillRule) return false;
    // The same shared list needs no walk; otherwise the lengths must agree before the loop indexes
    // both lists.
    if (DashArray == o.DashArray) return true;
    if (DashArray->size() != o.DashArray->size()) return false;
    for (size_t i = 0; i < DashArray->size(); ++i)
        if (!((*DashArray)[i] == (*o.DashArray)[i])) return false;
    return true;
}

bool SvgSceneNode::IsIsolating() const {
    // One of these is enough. A NaN opacity does not count as below 1, which agrees with
    // Normalized turning it into 1.
    return Isolated || Opacity < 1 || ClipPathId.has_value() || MaskId.has_value() || BlendMode != SvgBlendMode::Normal;
}

std::shared_ptr<SvgSceneNode> SvgSceneNode::Normalized() const {
    // The clone keeps the node id and shares the original's child list, so this covers one node
    // only; NormalizeTree puts the normalised children in.
    auto copy = Clone();
    copy->Opacity = Unit(Opacity);
    copy->Style = Style.Normalized();
    return copy;
}

// The reference points either into Face or at a static default, so it must not outlive the node's
// hold on its face.
const SvgFontFace& SvgSceneNode::FaceOrDefault() const {
    static const SvgFontFace defaults;
    return Face ? *Face : defaults;
}

bool SvgSceneNode::operator==(const SvgSceneNode& o) const {
    // Must come first: OwnFieldsEqual casts the other node to its own class without checking.
    // Polylines and polygons share a class and are told apart later by Closed.
    if (typeid(*this) != typeid(o)) return false;
    // Children and ExtraAttributes compare by identity, so the test does not descend into the
    // tree, and a rebuilt child list makes the nodes differ. Faces compare by value, so a node
    // without one equals a node whose face spells out the defaults.
    return NodeId == o.NodeId && Name == o.Name && SvgId == o.SvgId && Visible == o.Visible &&
           AuthoredHidden == o.AuthoredHidden && Locked == o.Locked && OwnVisibility == o.OwnVisibility &&
           Transform == o.Transform && Style == o.Style && SameFloat(Opacity, o.Opacity) &&
           ClipPathId == o.ClipPathId && MaskId == o.MaskId && MarkerStartId == o.MarkerStartId &&
           MarkerMidId == o.MarkerMidId && MarkerEndId == o.MarkerEndId && BlendMode == o.BlendMode &&
           Isolated == o.Isolated && CurrentColor == o.CurrentColor && SameFloat(EmSize, o.EmSize) &&
           FaceOrDefault() == o.FaceOrDefault() && ExtraAttributes == o.ExtraAttributes && Children == o.Children &&
           OwnFieldsEqual(o);
}

bool SvgPathSceneNode::OwnFieldsEqual(const SvgSceneNode& o) const {
    const auto& p = static_cast<const SvgPathSceneNode&>(o);
    // The same document or two missing ones match at once; otherwise both must be present and
    // equal in content.
    return Path == p.Path || (Path && p.Path && *Path == *p.Path);
}

bool SvgRectSceneNode::OwnFieldsEqual(const SvgSceneNode& o) const {
    const auto& r = static_cast<const SvgRectSceneNode&>(o);
    return SameFloat(X, r.X) && SameFloat(Y, r.Y) && SameFloat(Width, r.Width) && SameFloat(Height, r.Height) &&
           SameFloat(RadiusX, r.RadiusX) && SameFloat(RadiusY, r.RadiusY);
}

bool SvgCircleSceneNode::OwnFieldsEqual(const SvgSceneNode& o) const {
    const auto& c = static_cast<const SvgCircleSceneNode&>(o);
    return SameFloat(CenterX, c.CenterX) && SameFloat(CenterY, c.CenterY) && SameFloat(Radius, c.Radius);
}

bool SvgEllipseSceneNode::OwnFieldsEqual(const SvgSceneNode& o) const {
    const auto& e = static_cast<const SvgEllipseSceneNode&>(o);
    return SameFloat(CenterX, e.CenterX) && SameFloat(CenterY, e.CenterY) && SameFloat(RadiusX, e.RadiusX) &&
           SameFloat(RadiusY, e.RadiusY);
}

bool SvgLineSceneNode::OwnFieldsEqual(const SvgSceneNode& o) const {
    const auto& l = static_cast<const SvgLineSceneNode&>(o);
    return SameFloat(X1, l.X1) && SameFloat(Y1, l.Y1) && SameFloat(X2, l.X2) && SameFloat(Y2, l.Y2);
}

bool SvgPolySceneNode::OwnFieldsEqual(const SvgSceneNode& o) const {
    const auto& p = static_cast<const SvgPolySceneNode&>(o);
    // Points is a shared list compared by identity, so equal coordinates in another list count as
    // a change.
    return Points == p.Points && Closed == p.Closed;
}

bool SvgTextSceneNode::OwnFieldsEqual(const SvgSceneNode& o) const {
    const auto& t = static_cast<const SvgTextSceneNode&>(o);
    // Runs compare by list identity too; SvgTextRun has no equality of its own. An edit must
    // therefore install a new list to be noticed.
    return Runs == t.Runs && FontFamily == t.FontFamily && SameFloat(FontSize, t.FontSize) &&
           FontWeight == t.FontWeight && FontStyle == t.FontStyle && SameFloat(LetterSpacing, t.LetterSpacing) &&
           SameFloat(LineHeight, t.LineHeight) && TextAnchor == t.TextAnchor && Direction == t.Direction &&
           Vertical == t.Vertical && SmallCaps == t.SmallCaps && NoKerning == t.NoKerning &&
           Variations == t.Variations && StrokeFirst == t.StrokeFirst && SameFloat(X, t.X) && SameFloat(Y, t.Y) &&
           TextPathId == t.TextPathId;
}

std::optional<SvgPaintOrder> ParsePaintOrder(std::string_view value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    std::vector<std::string_view> words;
    for (size_t i = 0; i < value.size();) {
        if (blank(value[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < value.size() && !blank(value[end])) ++end;
        words.push_back(value.substr(i, end - i));
        i = end;
    }
    // "normal" is valid only alone; beside other words it fails below as an unknown layer.
    if (words.size() == 1 && words[0] == "normal") return SvgNormalPaintOrder;
    if (words.empty() || words.size() > 3) return std::nullopt;
    SvgPaintOrder order{};
    size_t count = 0;
    bool named[3] = {false, false, false};
    for (const std::string_view word : words) {
        // These numbers are the SvgPaintLayer values and also index named, so all three must stay
        // in step.
        const int part = word == "fill" ? 0 : word == "stroke" ? 1 : word == "markers" ? 2 : -1;
        if (part < 0 || named[part]) return std::nullopt;
        named[part] = true;
        order[count++] = static_cast<SvgPaintLayer>(part);
    }
    // Each layer was either named or is added here, so exactly three slots get filled. For
    // "stroke", the loop above writes Stroke, then this one adds Fill and Markers.
    for (const SvgPaintLayer part : SvgNormalPaintOrder)
        if (!named[static_cast<int>(part)]) order[count++] = part;
    return order;
}

std::string SvgTextSceneNode::PlainText() const {
    std::string text;
    // Runs are joined in order with nothing between them, and a run without text adds nothing.
    for (const auto& run : *Runs)
        if (run.Text) text += *run.Text;
    return text;
}

bool SvgImageSceneNode::OwnFieldsEqual(const SvgSceneNode& o) const {
    const auto& i = static_cast<const SvgImageSceneNode&>(o);
    return SameFloat(X, i.X) && SameFloat(Y, i.Y) && SameFloat(Width, i.Width) && SameFloat(Height, i.Height) &&
           WidthAuto == i.WidthAuto && HeightAuto == i.HeightAuto && AssetId == i.AssetId && Href == i.Href &&
           Fit == i.Fit;
}

bool SvgUseSceneNode::OwnFieldsEqual(const SvgSceneNode& o) const {
    const auto& u = static_cast<const SvgUseSceneNode&>(o);
    // An unset width or height is distinct from one set to 0.
    return ReferenceId == u.ReferenceId && ExternalHref == u.ExternalHref && SameFloat(X, u.X) && SameFloat(Y, u.Y) &&
           SameOptFloat(Width, u.Width) && SameOptFloat(Height, u.Height);
}

const SvgScenePtr& SvgSceneDocument::Empty() {
    static const SvgScenePtr empty = std::make_shared<const SvgSceneDocument>();
    return empty;
}

void SvgSceneDocument::Visit(const SvgSceneNode& node, const std::function<void(const SvgSceneNode&)>& visitor) {
    if (!visitor) throw ArgumentNullError("visitor");
    std::vector<const SvgSceneNode*> stack{&node};
    // The stack holds plain pointers, so the visited tree must stay alive and unchanged until the
    // walk ends.
    while (!stack.empty()) {
        const SvgSceneNode* n = stack.back();
        stack.pop_back();
        visitor(*n);
        const auto& children = *n->Children;
        // Pushed in reverse so that the first child is popped first: for children B and C, the
        // whole of B's subtree is visited before C.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
}

void SvgSceneDocument::Visit(const std::function<void(const SvgSceneNode&)>& visitor) const {
    // Checked here as well, so that an empty visitor fails before Root is dereferenced.
    if (!visitor) throw ArgumentNullError("visitor");
    Visit(*Root, visitor);
}

namespace {
// Pre-order search returning the first node the predicate accepts.
SvgNodePtr FindFirst(const SvgNodePtr& root, const std::function<bool(const SvgSceneNode&)>& accept) {
    // Holds shared pointers, unlike Visit, because the match is returned as an owning pointer. The
    // search stops at the first match, and null means none was found.
    std::vector<SvgNodePtr> stack{root};
    while (!stack.empty()) {
        SvgNodePtr n = std::move(stack.back());
        stack.pop_back();
        if (accept(*n)) return n;
        const auto& children = *n->Children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

SvgNodePtr NormalizeTree(const SvgSceneNode& root) {
    // Post-order, iteratively: each node's children are normalised first.
    struct Frame {
        // The node in work, the index of its next child to descend into, and its finished children
        // in their original order.
        const SvgSceneNode* node;
        size_t next = 0;
        std::vector<SvgNodePtr> done;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{&root, 0, {}});
    SvgNodePtr result;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& children = *f.node->Children;
        if (f.next < children.size()) {
            const SvgSceneNode* child = children[f.next++].get();
            // Pushing may move the stack's storage and leave f dangling, so the child is read
            // beforehand and the loop restarts at once.
            stack.push_back(Frame{child, 0, {}});
            continue;
        }
        auto normalized = f.node->Normalized();
        // An empty group keeps the list it shares with the original. A node that cannot have
        // children also keeps its list as it was.
        if (f.node->CanHaveChildren() && !children.empty()) normalized->Children = MakeList(std::move(f.done));
        SvgNodePtr finished = std::move(normalized);
        // The frame is popped before its result is handed on, so that the top of the stack is now
        // the parent; an empty stack means the root is done.
        stack.pop_back();
        if (stack.empty())
            result = std::move(finished);
        else
            stack.back().done.push_back(std::move(finished));
    }
    return result;
}
}  // namespace

SvgNodePtr SvgSceneDocument::FindNode(const Guid& id) const {
    // Should an id occur twice, the first node in pre-order is returned.
    return FindFirst(Root, [&](const SvgSceneNode& n) { return n.NodeId == id; });
}

SvgNodePtr SvgSceneDocument::FindParent(const Guid& id) const {
    // Tests each node's direct children, so the root's own id gives null, just as an unknown one
    // does.
    return FindFirst(Root, [&](const SvgSceneNode& n) {
        for (const auto& c : *n.Children)
            if (c->NodeId == id) return true;
        return false;
    });
}

SvgScenePtr SvgSceneDocument::Normalized() const {
    // The copy shares the resource and clip maps with this scene; only the tree is rebuilt.
    auto copy = std::make_shared<SvgSceneDocument>(*this);
    // The cast holds because Clone keeps the class, so a normalised group is still a group.
    copy->Root = std::static_pointer_cast<const SvgGroupSceneNode>(NormalizeTree(*Root));
    return copy;
}

}  // namespace zamo::svg
