/*
 * Feeds small SVG strings to SvgSceneParser::Parse and checks the scene tree, the resource and
 * clip tables and the ordered list of losses that come back. Most tests build their markup through
 * P, pick top-level nodes with Child and cast them to the node type that the markup should have
 * produced. Several also send the scene through SvgSceneWriter::Write and parse the text again, so
 * a change to reader or writer alone can break them. Nodes are handed around as references into a
 * parse result, so that result has to outlive them. The tests share no mutable state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <map>

#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneWriter.h"

namespace zamo::svg {
namespace {

// The attributes are pasted directly after the tag name, so a non-empty rootAttributes has to
// begin with a blank; without it "viewBox=..." would fuse with "svg". Nothing is escaped, so the
// body must already be markup.
SvgSceneParseResult P(const std::string& body, const std::string& rootAttributes = "") {
    return SvgSceneParser::Parse("<svg" + rootAttributes + ">" + body + "</svg>");
}

// Returns a reference into the scene held by r, so r must outlive it; a temporary result is good
// only within the same full expression. The index counts nodes in the scene, not elements in the
// markup, since style sheets, gradients and shapes without geometry leave no node. at() throws on
// an index past the end instead of reading stray memory.
const SvgSceneNode& Child(const SvgSceneParseResult& r, size_t i = 0) { return *(*r.Scene->Root->Children).at(i); }

// Paint that is none, a resource reference or an unresolved currentColor gives nullopt, so Color
// is dereferenced just for solid paint and a comparison with an expected colour fails cleanly.
std::optional<Rgba> FillOf(const SvgSceneNode& n) {
    if (n.Style.Fill.Kind != SvgPaintKind::Solid) return std::nullopt;
    return *n.Style.Fill.Color;
}

TEST(SvgSceneParserTest, UnreadableMarkupGivesTheEmptyScene) {
    for (const char* markup : {"", "   ", "no tags at all"}) {
        const auto r = SvgSceneParser::Parse(markup);
        EXPECT_EQ(r.Scene, SvgSceneDocument::Empty());
        EXPECT_TRUE(r.Diagnostics.empty());
    }
}

// The view box comes from the viewBox attribute if it is usable, else from width and height, else
// from the bounds of the content, else it is the unit box. The zero-width row shows the content
// step: its single rect gives {2, 3, 4, 5} while Width still reports the authored 0.
TEST(SvgSceneParserTest, Viewport) {
    const struct {
        const char* attributes;
        const char* body;
        // Worked rows: 4ex is 32 because an ex counts as half an em, 4 x 8. With font-size 5, 10em
        // by 2em is 50 by 10, so the 10 by 10 view box grows to a width of 50 around its middle at
        // x = 5, from -20 to 30.
        SvgViewBox viewBox;
        // Empty when the size cannot be settled: '2in' beside a percentage height reports no
        // width, and neither does a root that declares none.
        std::optional<float> width;
        const char* note;
    } cases[] = {
        {" viewBox='0 0 100 50' width='200' height='100'", "", {0, 0, 100, 50}, 200.0f, ""},
        {" width='200px' height='100PX'", "", {0, 0, 200, 100}, 200.0f, ""},
        {" width='2in' height='50%'", "", {0, 0, 1, 1}, std::nullopt, ""},
        // em and ex count from the root's font size (16 unless it sets one).
        {" width='10em' height='4ex'", "", {0, 0, 160, 32}, 160.0f, ""},
        // A size of another aspect widens the view box about its middle.
        {" width='10em' height='2em' font-size='5' viewBox='0 0 10 10'", "", {-20, 0, 50, 10}, 50.0f, ""},
        {" width='0' height='5'", "<rect x='2' y='3' width='4' height='5'/>", {2, 3, 4, 5}, 0.0f, ""},
        {" viewBox='0 0 0 10'", "", {0, 0, 1, 1}, std::nullopt, "Malformed viewBox '0 0 0 10'"},
    };
    for (const auto& c : cases) {
        const auto r = P(c.body, c.attributes);
        EXPECT_EQ(r.Scene->ViewBox, c.viewBox) << c.attributes;
        EXPECT_EQ(r.Scene->Width, c.width) << c.attributes;
        // Just the first reason is compared; an empty note stands for a parse without diagnostics.
        EXPECT_EQ(r.Diagnostics.empty() ? "" : r.Diagnostics[0].Reason, c.note) << c.attributes;
    }
}

// Shapes that cannot be drawn leave no node at all: a rect or image lacking a side, a zero radius,
// a polyline with a single whole point, a path without data or with an unreadable command. The
// indexes further down count the survivors.
TEST(SvgSceneParserTest, Geometry) {
    const auto r =
        P("<rect width='10'/><rect width='20' height='10' rx='30'/><rect style='width:10;height:5'/>"
          "<circle r='0'/><ellipse rx='3' ry='0'/><polygon points='0,0 10,0 10'/><polyline points='1 2 3'/>"
          "<path d='M0 0 L10 10'/><path/><path d='M 0 0 K'/><line/>"
          "<use href='#a'/><use xlink:href='other.svg#a'/><use href='a'/><image width='3'/>"
          "<image xlink:href='pic.png' width='3' height='4'/>");
    // Comparing the whole sequence of kinds shows at once which elements were dropped and fixes
    // the position of each survivor. The unchecked casts below depend on that order.
    std::vector<SvgElementKind> kinds;
    for (const auto& c : *r.Scene->Root->Children) kinds.push_back(c->Kind());
    using K = SvgElementKind;
    // A rect whose size only a style declares has none: geometry is read
    // from attributes.
    EXPECT_EQ(kinds, (std::vector{K::Rect, K::Polygon, K::Path, K::Line, K::Use, K::Use, K::Use, K::Image}));
    const auto& rounded = static_cast<const SvgRectSceneNode&>(Child(r, 0));
    // A missing ry takes the value of rx, and each radius is then limited to half its side: rx 30
    // on a 20 by 10 rect becomes 10 across and 5 down.
    EXPECT_EQ(rounded.RadiusX, 10);
    EXPECT_EQ(rounded.RadiusY, 5);
    // Five numbers make two points; the unpaired fifth is discarded and the polygon stays.
    EXPECT_EQ(static_cast<const SvgPolySceneNode&>(Child(r, 1)).Points->size(), 2u);
    EXPECT_EQ(static_cast<const SvgUseSceneNode&>(Child(r, 4)).ReferenceId, "a");
    // A reference with a document name before the '#' is kept whole in ExternalHref and leaves
    // ReferenceId empty, so it cannot be mistaken for the local element 'a'. The plain href='a'
    // after it, without a '#', still counts as a local id.
    const auto& external = static_cast<const SvgUseSceneNode&>(Child(r, 5));
    EXPECT_EQ(external.ReferenceId, "");
    EXPECT_EQ(external.ExternalHref, "other.svg#a");
    EXPECT_EQ(static_cast<const SvgUseSceneNode&>(Child(r, 6)).ReferenceId, "a");
    EXPECT_EQ(static_cast<const SvgImageSceneNode&>(Child(r, 7)).Href, "pic.png");
    // Of all the shapes dropped here, the unreadable path is the one that leaves a note; missing
    // or zero geometry is dropped silently.
    EXPECT_EQ(r.Diagnostics, (SvgLosses{{"path", "Unknown path command 'K'"}}));
}

// Only what is not drawn as written is noted: clip paths without geometry
// hide their element, elements SVG does not know and a blend mode that is
// none draw as SVG prescribes (svg:rect has an unbound prefix here).
TEST(SvgSceneParserTest, StructureAndDiagnosticsInOrder) {
    // The markup mixes constructs that are reported with ones that are passed over in silence,
    // such as svg:rect, lineargradient and the unknown blend mode. The nested definitions show
    // that collection reaches into groups and inner svg elements.
    const auto r =
        P("<style>rect:hover{fill:red}@media print{rect{fill:blue}}</style>"
          "<linearGradient id='g'/><linearGradient id='g'/><radialGradient/>"
          "<g><linearGradient id='inner'/><rect width='1' height='1'/></g>"
          "<defs><circle r='1'/></defs><symbol id='s' display='none'/><g display='none'/>"
          "<clipPath id='c'><g/></clipPath><clipPath id='u'><use href='#x'/></clipPath>"
          "<mask id='m' mask-type='ALPHA'><rect width='1' height='1'/></mask>"
          "<clipPath id='e' clip-rule='nonzero' fill-rule='evenodd'><text>t</text></clipPath>"
          "<clipPath id='i' style='clip-rule:evenodd'><rect width='1' height='1'/></clipPath>"
          "<rect width='1' height='1' filter='url(#blur)'/><svg:rect/><foreignObject><rect/></foreignObject>"
          "<lineargradient/><svg><rect width='1' height='1'/><pattern id='deep'/></svg><textPath/>"
          "<rect width='1' height='1' style='mix-blend-mode:wild'/>");
    // The full list is compared, so an extra, missing or reordered note fails the test. The
    // entries follow the markup from start to end, and the single filter attribute yields two:
    // first that its target is missing, then that it is not applied.
    const SvgLosses expected{
        {"style", "selector 'rect:hover' uses an unsupported construct"},
        {"style", "at-rule '@media' is not evaluated"},
        {"linearGradient", "Duplicate id 'g'; the first definition is used"},
        {"radialGradient", "Paint resource has no id and cannot be referenced"},
        {"filter reference", "Filter reference 'url(#blur)' names no filter definition in this document"},
        {"filter", "Filter 'url(#blur)' is not applied; the element renders without it"},
        {"foreignObject", "Element is not supported by the scene parser"},
        {"textPath", "Text on a path is not laid out; the run is not drawn"},
    };
    EXPECT_EQ(r.Diagnostics, expected);
    const auto& res = *r.Scene->Resources;
    // 'inner' sits in a group and 'deep' in a nested svg, yet both are found by id in the one
    // resource table. The symbol is listed there too, besides having a node in the tree.
    EXPECT_TRUE(res.Contains("g") && res.Contains("inner") && res.Contains("s") && res.Contains("deep"));
    // The style sheet and the three gradients before the group take no place among the root's
    // children, hence index 0. The gradient inside the group is likewise missing from its child
    // count.
    const auto& group = Child(r, 0);
    EXPECT_EQ(group.Name, "group");
    EXPECT_EQ(group.Children->size(), 1u);
    // defs keeps its node and its children but is marked invisible, so it shifts the index of
    // whatever follows it.
    const auto& defs = Child(r, 1);
    EXPECT_EQ(defs.Name, "defs");
    EXPECT_FALSE(defs.Visible);
    // A symbol is not drawn in place whatever its display says, so it is invisible without being
    // flagged as hidden by the document, even with display='none'. The group after it has both
    // marks, because there the attribute is what hides it.
    const auto& symbol = Child(r, 2);
    EXPECT_FALSE(symbol.Visible);
    EXPECT_FALSE(symbol.AuthoredHidden);
    EXPECT_FALSE(Child(r, 3).Visible);
    EXPECT_TRUE(Child(r, 3).AuthoredHidden);
    // Masks and clip paths share one table and are told apart by IsMask. The mask type is matched
    // without regard to case: 'ALPHA' switches LuminanceMask off.
    const auto& clips = *r.Scene->Clips;
    EXPECT_FALSE(clips.Find("m")->LuminanceMask);
    EXPECT_TRUE(clips.Find("m")->IsMask);
    // Either property can make a clip path even-odd: 'e' gets it from fill-rule beside a nonzero
    // clip-rule, 'i' from a clip-rule in its style.
    EXPECT_EQ(clips.Find("e")->FillRule, SvgFillRule::EvenOdd);
    EXPECT_EQ((*clips.Find("e")->Shapes)[0]->Kind(), SvgElementKind::Text);
    EXPECT_EQ(clips.Find("i")->FillRule, SvgFillRule::EvenOdd);
}

// Each row applies a sheet to a small tree and looks at the fill of the innermost element. An id
// outranks a class in either order, equal selectors let the later rule win, and a style sheet rule
// beats a presentation attribute.
TEST(SvgSceneParserTest, CssRulesMergeIntoInlineStyles) {
    const struct {
        // The sheet's text, without the style tags. Type names match in any case, an empty value
        // in [id*=''] matches nothing, and in a list such as "a[href], .a" one matching selector
        // is enough.
        const char* css;
        const char* element;
        // Opaque black is the initial fill, so a row expecting {0, 0, 0, 255} says that its rule
        // must not apply. Importance belongs to a single property: an important stroke leaves the
        // inline green fill alone.
        std::optional<Rgba> fill;
    } cases[] = {
        {".a{fill:red}", "<rect class='a' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {".a{fill:red}", "<rect class='a' style='fill:green' width='1' height='1'/>", Rgba{0, 128, 0, 255}},
        {"#r{fill:blue} .a{fill:red}", "<rect id='r' class='a' width='1' height='1'/>", Rgba{0, 0, 255, 255}},
        {".a{fill:red} #r{fill:blue}", "<rect id='r' class='a' width='1' height='1'/>", Rgba{0, 0, 255, 255}},
        {".a{fill:red}.a{fill:blue}", "<rect class='a' width='1' height='1'/>", Rgba{0, 0, 255, 255}},
        // An important declaration wins over the style attribute and over
        // rules of any specificity.
        {"rect{fill:red !important}", "<rect style='fill:green' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"rect{fill:red !important} #r{fill:blue}", "<rect id='r' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"rect{fill:red !important} rect{fill:blue !important}", "<rect width='1' height='1'/>", Rgba{0, 0, 255, 255}},
        {"rect{stroke:red !important}", "<rect style='fill:green;stroke:blue' width='1' height='1'/>",
         Rgba{0, 128, 0, 255}},
        // Attribute selectors, each with its operator; they count as classes.
        {"[x]{fill:red}", "<rect x='0' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"[y]{fill:red}", "<rect x='0' width='1' height='1'/>", Rgba{0, 0, 0, 255}},
        {"rect[id=\"a b\"]{fill:red}", "<rect id='a b' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"[class~=b]{fill:red}", "<rect class='a b c' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"[lang|=en]{fill:red}", "<rect lang='en-GB' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"[lang|=en]{fill:red}", "<rect lang='english' width='1' height='1'/>", Rgba{0, 0, 0, 255}},
        {"[id^=ab]{fill:red}", "<rect id='abc' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"[id$=bc]{fill:red}", "<rect id='abc' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"[id*=b]{fill:red}", "<rect id='abc' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"[id*='']{fill:red}", "<rect id='abc' width='1' height='1'/>", Rgba{0, 0, 0, 255}},
        {"[x] {fill:red} rect{fill:blue}", "<rect x='0' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"g [x]{fill:red}", "<g><rect x='0' width='1' height='1'/></g>", Rgba{255, 0, 0, 255}},
        {"RECT{fill:red}", "<svg:rect width='1' height='1'/><rect width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {".b.a{fill:red}", "<rect class=' a  b ' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"g > rect{fill:red}", "<g><a><rect width='1' height='1'/></a></g>", Rgba{0, 0, 0, 255}},
        {"g > rect{fill:red}", "<a><g><rect width='1' height='1'/></g></a>", Rgba{255, 0, 0, 255}},
        {"g rect{fill:red}", "<g><g><rect width='1' height='1'/></g></g>", Rgba{255, 0, 0, 255}},
        {"a[href], .a{fill:red}", "<rect class='a' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
        {"rect{fill:red}", "<rect fill='blue' width='1' height='1'/>", Rgba{255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        // CDATA lets the selectors carry quotes and '>' as plain characters, and it checks at the
        // same time that a sheet in such a section is read.
        const auto r = P(std::string("<style><![CDATA[") + c.css + "]]></style>" + c.element);
        // Some rows wrap the rect in groups or links, so the walk follows first children down to
        // the leaf. It ends because a leaf has an empty child list, and n stays valid only while r
        // does.
        const SvgSceneNode* n = &Child(r, 0);
        while (!n->Children->empty()) n = (*n->Children)[0].get();
        EXPECT_EQ(FillOf(*n), c.fill) << c.css << " " << c.element;
    }
    // A sheet typed as another language is not read.
    for (const auto& [type, fill] :
         {std::pair{"text/css", Rgba{255, 0, 0, 255}}, std::pair{"TEXT/CSS", Rgba{255, 0, 0, 255}},
          std::pair{"text/less", Rgba{0, 0, 0, 255}}}) {
        // The sheet's type is compared without regard to case. Under any type but CSS the rule is
        // ignored and the rect falls back to black.
        const auto typed =
            P(std::string("<style type='") + type + "'>rect{fill:red}</style><rect width='1' height='1'/>");
        EXPECT_EQ(FillOf(Child(typed, 0)), fill) << type;
    }
    // The inline style ends in a semicolon, and merging the class rule into it must leave the
    // stroke readable. The class attribute survives among the extra attributes even after its rule
    // has been applied.
    const auto semicolon = P("<style>.a{fill:red}</style><rect class='a' style='stroke:blue;' width='1' height='1'/>");
    EXPECT_EQ((*Child(semicolon).ExtraAttributes->Find("class")), "a");
    EXPECT_EQ(*Child(semicolon).Style.Stroke.Color, (Rgba{0, 0, 255, 255}));
}

// The lengths are resolved to plain numbers during parsing. The group supplies the font size, so
// the rect's em values also prove that the size is inherited.
TEST(SvgSceneParserTest, StrokeLengthsTakeUnitsEmsAndPercentages) {
    // The 100 x 700 view box has a normalised diagonal of 500; the group's
    // font size is 10.
    const struct {
        const char* attributes;
        // The diagonal is sqrt((100² + 700²) / 2) = 500, so 2% is 10 and 10% is 50. At 96 units to
        // the inch, 3pt is 4 and both 2.54cm and 6pc are 96.
        float width, offset;
        // Empty means a solid stroke. One unreadable entry discards the entire pattern: '1 2q'
        // does not leave a dash of 1.
        std::vector<float> dashes;
    } cases[] = {
        {"stroke-width='2%' stroke-dashoffset='1em' stroke-dasharray='1em, 2ex 10%'", 10, 10, {10, 10, 50}},
        {"stroke-width='1in' stroke-dashoffset='3pt' stroke-dasharray='2.54cm 6pc'", 96, 4, {96, 96}},
        {"style='stroke-width:0.5em;stroke-dasharray:2 1'", 5, 0, {2, 1}},
        // A dash that does not read, as a negative one, leaves the stroke solid.
        {"stroke-width='3' stroke-dasharray='1 2q'", 3, 0, {}},
    };
    for (const auto& c : cases) {
        const auto r = P(std::string("<g font-size='10'><rect width='1' height='1' ") + c.attributes + "/></g>",
                         " viewBox='0 0 100 700'");
        // The view box belongs to the root and the font size to the group, so the rect under test
        // is one level below Child(r).
        const auto& rect = *(*Child(r).Children)[0];
        EXPECT_FLOAT_EQ(rect.Style.StrokeWidth, c.width) << c.attributes;
        EXPECT_FLOAT_EQ(rect.Style.DashOffset, c.offset) << c.attributes;
        EXPECT_EQ(*rect.Style.DashArray, c.dashes) << c.attributes;
    }
}

// Each rect isolates a few rules about where a value comes from: its style, its own attribute or
// the enclosing group. The leaf indexes follow the order of the rects in the markup.
TEST(SvgSceneParserTest, StylesAndAttributes) {
    const auto r =
        P("<g color='#00ff00' stroke-width='1' stroke-dasharray='4 2'>"
          "<rect fill='currentColor' width='1' height='1'/>"
          "<rect fill='red' style='fill:blue;fill:red' stroke='red' stroke-linecap='Round' width='1' height='1'/>"
          "<rect fill='url(#g) red' stroke=\"url('#q')\" stroke-dasharray=' none' width='1' height='1'/>"
          "<rect fill='url(#g' stroke='lab(1 2 3)' width='1' height='1'/>"
          "<rect style='stroke-width:2px;opacity:0.5;fill-rule:evenodd' vector-effect='non-scaling-stroke' "
          "width='1' height='1'/>"
          "<rect clip-path=\"url( '#c' )\" mask='url(a.svg#m)' opacity='1.5' display='NONE' "
          "class='k' filter='x' inkscape:label='Named' data-x='1' width='1' height='1'/>"
          "<rect style='display:none;mix-blend-mode: Multiply ;isolation:isolate' width='1' height='1'/>"
          "<rect isolation='isolate' width='1' height='1'/>"
          "</g>");
    const auto& g = Child(r);
    // Captures g by reference, which in turn points into r; both live to the end of the test.
    auto leaf = [&](size_t i) -> const SvgSceneNode& { return *(*g.Children)[i]; };
    // With a colour in force, currentColor turns into solid paint at parse time. The colour itself
    // is also kept on the node for later use.
    EXPECT_EQ(FillOf(leaf(0)), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(*leaf(0).CurrentColor, (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(FillOf(leaf(1)), (Rgba{0, 0, 255, 255}));
    // The keyword 'Round' is not recognised with a capital, so the cap stays at its default. Width
    // and dashes are not set on this rect and come from the group.
    EXPECT_EQ(leaf(1).Style.LineCap, SvgLineCap::Butt);
    EXPECT_EQ(leaf(1).Style.StrokeWidth, 1);
    EXPECT_EQ(*leaf(1).Style.DashArray, (std::vector<float>{4, 2}));
    // A reference followed by a fallback colour still yields the resource id, here 'g'.
    EXPECT_EQ(leaf(2).Style.Fill.ResourceId, "g");
    EXPECT_EQ(leaf(2).Style.Stroke.ResourceId, "q");  // quotes are no part of the id
    // The rect's own 'none', read despite the leading blank, has to override the 4 2 pattern
    // inherited from the group.
    EXPECT_TRUE(leaf(2).Style.DashArray->empty());
    // A url without its closing parenthesis and a colour form that is not understood both end as
    // no paint, rather than as black or the inherited paint.
    EXPECT_TRUE(leaf(3).Style.Fill.IsNone());
    EXPECT_TRUE(leaf(3).Style.Stroke.IsNone());
    EXPECT_EQ(leaf(4).Style.StrokeWidth, 2);
    EXPECT_EQ(leaf(4).Opacity, 0.5f);
    EXPECT_EQ(leaf(4).Style.FillRule, SvgFillRule::EvenOdd);
    EXPECT_TRUE(leaf(4).Style.StrokeNonScaling);
    const auto& marked = leaf(5);
    // Blanks and quotes inside url() are stripped from the id. A mask in another document leaves
    // MaskId unset, and the opacity of 1.5 is capped at 1.
    EXPECT_EQ(marked.ClipPathId, "c");
    EXPECT_FALSE(marked.MaskId);
    EXPECT_EQ(marked.Opacity, 1);
    EXPECT_FALSE(marked.Visible);
    EXPECT_EQ(marked.Name, "Named");
    // A fatal check, because the next line dereferences the pointer; nodes with nothing extra,
    // such as leaf 6, have none.
    ASSERT_TRUE(marked.ExtraAttributes);
    EXPECT_EQ(marked.ExtraAttributes->Size(), 4u);
    // display:none in a style is recorded in AuthoredHidden alone, while the attribute form on
    // leaf 5 clears Visible. Code that asks whether a node is drawn therefore has to test both
    // flags.
    EXPECT_TRUE(leaf(6).Visible);
    EXPECT_TRUE(leaf(6).AuthoredHidden);
    // Blend mode names are trimmed and matched in any case, unlike the line cap keyword above.
    EXPECT_EQ(leaf(6).BlendMode, SvgBlendMode::Multiply);
    EXPECT_TRUE(leaf(6).Isolated);
    // Isolation has no presentation attribute.
    EXPECT_FALSE(leaf(7).Isolated);
    EXPECT_FALSE(leaf(6).ExtraAttributes);
    EXPECT_EQ(r.Diagnostics[1], (SvgStructuralLoss{"paint", "Malformed paint reference 'url(#g'"}));

    const auto noColour = P("<rect fill='currentColor' stroke='red' width='1' height='1'/>");
    // With no colour set on any ancestor, currentColor cannot be resolved: the paint keeps its own
    // kind and CurrentColor stays empty.
    EXPECT_EQ(Child(noColour).Style.Fill.Kind, SvgPaintKind::CurrentColor);
    EXPECT_FALSE(Child(noColour).CurrentColor);
    EXPECT_EQ(Child(noColour).Style.StrokeWidth, 0);
    // A stroke without a width is 0 wide by default, but markup parsed as Foreign gets SVG's
    // initial width of 1. P cannot pass an origin, so Parse is called directly.
    const auto foreign =
        SvgSceneParser::Parse("<svg><rect stroke='red' width='1' height='1'/></svg>", SvgMarkupOrigin::Foreign);
    EXPECT_EQ(Child(foreign).Style.StrokeWidth, 1);
}

// Text is flattened into a list of runs. A run stores just what differs from its text node, so an
// unset optional means that the node's value applies.
TEST(SvgSceneParserTest, TextRunsAndTextPaths) {
    const auto r =
        P("<text color='red' fill='currentColor' font-size='12px' text-anchor='Middle' direction='RTL'>\n"
          "  <tspan x='10' dy='5'>A</tspan>\n  <tspan x='10 20 30' font-size='20'>B<tspan>lost</tspan></tspan>\n"
          "<tspan fill='currentColor'>C</tspan><a>gone</a></text>"
          "<text><textPath href='#p' startOffset='50%' method='stretch' spacing='exact'>on <tspan fill='blue'>path"
          "</tspan></textPath><textPath startOffset='10px' spacing='wide'>x</textPath></text>");
    const auto& t = static_cast<const SvgTextSceneNode&>(Child(r, 0));
    EXPECT_EQ(FillOf(t), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(t.FontSize, 12);
    // 'Middle' with a capital is not recognised and leaves the default anchor, while the direction
    // is read in any case.
    EXPECT_EQ(t.TextAnchor, SvgTextAnchor::Start);
    EXPECT_EQ(t.Direction, SvgWritingDirection::RightToLeft);
    // White space collapses across the spans, newlines go and none leads or
    // trails; each character with a coordinate of its own starts a run, and
    // nested spans and links keep their text.
    const auto& runs = *t.Runs;
    std::vector<std::string> texts;
    for (const auto& run : runs) texts.push_back(*run.Text);
    // The list '10 20 30' spans the nested element: B takes 10, l takes 20 and o takes 30. The
    // list is then used up, so 's' and 't' stay in the run that 'o' began. The lone blank comes
    // from the indentation between the first two spans; between the later ones there is only a
    // newline, which vanishes.
    EXPECT_EQ(texts, (std::vector<std::string>{"A", " ", "B", "l", "ost", "C", "gone"}));
    EXPECT_EQ(runs[0].X, 10.0f);
    EXPECT_FALSE(runs[0].Y);
    EXPECT_EQ(runs[0].Dy, 5);
    EXPECT_FALSE(runs[1].X);
    EXPECT_EQ(runs[2].X, 10.0f);
    EXPECT_EQ(runs[3].X, 20.0f);
    EXPECT_EQ(runs[4].X, 30.0f);
    // A changed font size is stored on the run itself and needs no Style; the nested span inherits
    // the 20.
    EXPECT_FALSE(runs[2].Style);
    EXPECT_EQ(runs[2].FontSize, 20.0f);
    EXPECT_EQ(runs[4].FontSize, 20.0f);
    // On a span, currentColor stays unresolved, whereas the text element's own fill was already
    // turned into red above.
    EXPECT_EQ(runs[5].Style->Fill.Kind, SvgPaintKind::CurrentColor);
    EXPECT_EQ(t.PlainText(), "A BlostCgone");

    const auto& onPath = static_cast<const SvgTextSceneNode&>(Child(r, 1));
    // The content of a textPath becomes one segment: the inner span's text is joined in and its
    // blue fill is given up, which the first loss below reports.
    const auto& p = *(*onPath.Runs)[0].TextPath;
    EXPECT_EQ(*(*onPath.Runs)[0].Text, "on path");
    EXPECT_EQ(p.Reference, "#p");
    // The number is stored without its sign, so 50 means half the path only together with
    // StartOffsetIsPercent.
    EXPECT_EQ(p.StartOffset, 50);
    EXPECT_TRUE(p.StartOffsetIsPercent);
    EXPECT_EQ(p.Method, "stretch");
    // The first two entries belong to the first textPath, the other four to the second. For each
    // path the particular problems come before the general note that it is not laid out.
    const SvgLosses expected{
        {"textPath", "A span inside textPath declares overrides; the segment carries the textPath's own style"},
        {"textPath", "Text on a path is not laid out; the run is not drawn"},
        {"textPath", "Text on a path has no reference; the run cannot be placed"},
        {"textPath", "startOffset '10px' is not a number; the run starts at the beginning"},
        {"textPath", "spacing 'wide' is not supported; the authored value is kept and the run is not laid out"},
        {"textPath", "Text on a path is not laid out; the run is not drawn"},
    };
    EXPECT_EQ(r.Diagnostics, expected);

    // Font properties are inherited from the ancestors, relative sizes from
    // the size they inherit.
    const auto typography =
        P("<g font-family='serif' font-size='30' style='font-weight:bold'><g text-anchor='end'>"
          "<text font-size='150%' letter-spacing='0.1em'>x<tspan font-size='2em' font-family='inherit'>y</tspan></text>"
          "</g></g>");
    // Descends through both groups to the text; the outer cast to a group is not needed to reach
    // Children but states what the node must be.
    const auto& inner = static_cast<const SvgTextSceneNode&>(
        *(*static_cast<const SvgGroupSceneNode&>(*(*Child(typography).Children)[0]).Children)[0]);
    EXPECT_EQ(inner.FontFamily, "serif");
    // 150% of the inherited 30 is 45. The letter spacing counts from that new size, 0.1 x 45 =
    // 4.5, and so does the span's 2em, giving 90.
    EXPECT_EQ(inner.FontSize, 45);
    EXPECT_EQ(inner.FontWeight, "bold");
    EXPECT_FLOAT_EQ(inner.LetterSpacing, 4.5f);
    EXPECT_EQ(inner.TextAnchor, SvgTextAnchor::End);
    ASSERT_EQ(inner.Runs->size(), 2u);
    EXPECT_EQ((*inner.Runs)[1].FontSize, 90.0f);
    // 'inherit' stores no family on the run, which leaves the text node's serif in force.
    EXPECT_FALSE((*inner.Runs)[1].FontFamily);
    EXPECT_FALSE(Child(typography).ExtraAttributes);
}

// A tref stands for the character data of the element it points to. That element need not be text:
// the content of the rect 'r' counts, but that of the element 'foreign', which SVG does not know,
// does not.
TEST(SvgSceneParserTest, TrefTakesTheCharacterDataOfTheSvgElementItNames) {
    struct Case {
        const char* tref;
        const char* plain;
    };
    // The definitions form the root's first child, so the text under test is Child 1 throughout.
    const std::string defs =
        "<defs><text id='t'>Some <tspan fill='red'>styled</tspan> text</text><rect id='r'>Box</rect>"
        "<foreign id='f'>No</foreign><text id='n'><tref href='#t'/></text></defs>";
    // The tref's own content is discarded in favour of the target's. Where nothing is found the
    // result is 'a' without its blank, because that blank has then become trailing white space.
    for (const auto& c : std::vector<Case>{
             {"<tref xlink:href='#t'>own</tref>", "a Some styled text"},
             {"<tref href='#r'/>", "a Box"},
             {"<tref href='#f'/>", "a"},
             {"<tref href='#missing'/>", "a"},
             {"<tref href='other.svg#t'/>", "a"},
             // Only character data is taken, not a tref's text in turn.
             {"<tref href='#n'/>", "a"},
         }) {
        SCOPED_TRACE(c.tref);
        const auto r = P(defs + "<text>a " + c.tref + "</text>");
        EXPECT_EQ(static_cast<const SvgTextSceneNode&>(Child(r, 1)).PlainText(), c.plain);
    }
    // A tref places its characters like a span.
    const auto placed = P(defs + "<text y='5'>a<tref x='30' href='#r'/></text>");
    const auto& runs = *static_cast<const SvgTextSceneNode&>(Child(placed, 1)).Runs;
    // Two runs are expected because the tref's x begins a new one; the count is checked fatally
    // before runs[1] is read.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(*runs[1].Text, "Box");
    EXPECT_EQ(runs[1].X, 30.0f);
}

// The keywords are combined as bits and read in any case. A single unknown word, or a comma used
// as separator, voids the whole list: 'underline wavy' does not draw an underline.
TEST(SvgSceneParserTest, TextDecorationIsAListSeparatedByBlanks) {
    struct Case {
        const char* value;
        uint8_t lines;
    };
    for (const auto& c : std::vector<Case>{
             {"underline", SvgTextDecoration::Underline},
             {" Overline\tline-through ", SvgTextDecoration::Overline | SvgTextDecoration::LineThrough},
             {"underline,overline", 0},
             {"underline wavy", 0},
             {"none", 0},
         }) {
        SCOPED_TRACE(c.value);
        const auto r = P(std::string("<text text-decoration='") + c.value + "'>a</text>");
        const auto& runs = *static_cast<const SvgTextSceneNode&>(Child(r)).Runs;
        ASSERT_EQ(runs.size(), 1u);
        // Text without decoration has an empty list, not an entry with zero lines, so the empty
        // case is mapped to 0 before comparing.
        EXPECT_EQ(runs[0].Decorations.empty() ? 0 : runs[0].Decorations[0].Lines, c.lines);
    }
}

TEST(SvgSceneParserTest, FontVariationSettingsInheritAndSurviveWriting) {
    // A list of quoted axis tags and numbers, inherited; normal clears it,
    // and an invalid value (a bare tag, a tag not of four letters, no
    // number) leaves what the parent gave.
    const auto r =
        P("<g style=\"font-variation-settings: 'wght' 100, 'wdth' 62.5\"><text>a"
          "<tspan font-variation-settings='normal'>b</tspan><tspan style='font-variation-settings: wght 200'>c</tspan>"
          "<tspan style=\"font-variation-settings: 'wgh' 200\">d</tspan>"
          "<tspan style=\"font-variation-settings: 'wght'\">e</tspan>"
          "<tspan style='font-variation-settings: \"GRAD\" -200'>f</tspan></text></g>");
    // Run on the parsed scene and again on its written form. Comparing per letter keeps the check
    // independent of how either side cuts the text into runs.
    const auto check = [](const SvgSceneParseResult& parsed) {
        const auto& runs = *static_cast<const SvgTextSceneNode&>(*(*Child(parsed).Children)[0]).Runs;
        // Each letter's axes, whichever run holds it.
        std::map<char, std::string> axes;
        for (const auto& run : runs)
            for (const char letter : *run.Text) axes[letter] = run.Variations;
        // Axes are stored as tag=value pairs joined by commas, in the authored order here. A
        // span's own settings replace the inherited list instead of adding to it, so 'f' ends with
        // GRAD alone.
        const std::string parent = "wght=100,wdth=62.5";
        const std::map<char, std::string> expected{{'a', parent}, {'b', ""},     {'c', parent},
                                                   {'d', parent}, {'e', parent}, {'f', "GRAD=-200"}};
        EXPECT_EQ(axes, expected);
    };
    check(r);
    check(SvgSceneParser::Parse(SvgSceneWriter::Write(*r.Scene, false)));
    // font-stretch sets the width axis where the settings leave it alone.
    const struct {
        const char* attributes;
        // An axis derived from font-stretch goes in front of the authored ones, and an authored
        // 'wdth' wins over it: condensed alone is 75, but beside 'wdth' 30 just the 30 remains.
        // The normal width and an unknown keyword add no axis.
        const char* axes;
    } stretches[] = {
        {"font-stretch='condensed'", "wdth=75"},
        {"font-stretch='150%' style=\"font-variation-settings: 'wght' 300\"", "wdth=150,wght=300"},
        {"font-stretch='condensed' style=\"font-variation-settings: 'wdth' 30\"", "wdth=30"},
        {"font-stretch='normal'", ""},
        {"font-stretch='narrow'", ""},
    };
    for (const auto& c : stretches) {
        const auto parsed = P(std::string("<text ") + c.attributes + ">a</text>");
        const auto& text = static_cast<const SvgTextSceneNode&>(Child(parsed));
        EXPECT_EQ(text.Variations, c.axes) << c.attributes;
    }
}

// Letters a to f each stand for one way of setting or clearing the two flags, and the tables below
// are indexed by that order.
TEST(SvgSceneParserTest, SmallCapitalsAndKerningInheritAndSurviveWriting) {
    // font-variant inherits and the font shorthand sets it; kerning="0" and
    // the font-kerning style turn kerning off, a font-kerning attribute
    // does not.
    const auto r =
        P("<g font-variant='small-caps'><text>a<tspan font-variant='normal'>b</tspan><tspan kerning='0'>c</tspan>"
          "<tspan font-kerning='none'>d</tspan><tspan style='font-kerning:none'>e</tspan>"
          "<tspan style='font: small-caps 10px serif' kerning='auto'>f</tspan></text></g>");
    const auto check = [](const SvgSceneParseResult& parsed) {
        const auto& runs = *static_cast<const SvgTextSceneNode&>(*(*Child(parsed).Children)[0]).Runs;
        // The fixed tables are indexed by run, so a wrong count has to stop here. A fatal failure
        // returns from the lambda only; the test then continues with the next call.
        ASSERT_EQ(runs.size(), 6u);
        const bool small[] = {true, false, true, true, true, true};
        // Only 'c' and 'e' lose kerning. For 'd' the font-kerning attribute is ignored, and for
        // 'f' the kerning is explicitly auto.
        const bool unkerned[] = {false, false, true, false, true, false};
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(*runs[i].Text);
            EXPECT_EQ(runs[i].SmallCaps, small[i]);
            EXPECT_EQ(runs[i].NoKerning, unkerned[i]);
        }
    };
    check(r);
    check(SvgSceneParser::Parse(SvgSceneWriter::Write(*r.Scene, false)));
}

TEST(SvgSceneParserTest, TextColumnsBaselinesAndShifts) {
    // writing-mode and dominant-baseline inherit into the text; an
    // alignment baseline holds for its element's content; baseline shifts
    // add up over nested spans, "baseline" adding nothing, while the text
    // element's own shift moves nothing.
    const auto r =
        P("<g writing-mode='tb-rl' dominant-baseline='hanging'><text font-size='10' baseline-shift='30'>a"
          "<tspan baseline-shift='20%' alignment-baseline='middle'><tspan baseline-shift='baseline'>b"
          "<tspan baseline-shift='-3' dominant-baseline='central'>c</tspan></tspan></tspan>"
          "<tspan baseline-shift='super'><tspan baseline-shift='super'>d</tspan></tspan>"
          "<tspan baseline-shift='sub' alignment-baseline='bogus'>e</tspan></text></g>");
    // Takes the text node instead of the whole result and serves both the first parse and the one
    // after writing.
    const auto check = [](const SvgTextSceneNode& t) {
        EXPECT_TRUE(t.Vertical);
        const auto& runs = *t.Runs;
        ASSERT_EQ(runs.size(), 5u);
        // 'b' takes the middle baseline from the span around it, 'c' overrides that with a
        // dominant baseline of its own, and the unknown value on 'e' leaves the inherited hanging
        // one.
        const SvgTextBaseline baselines[] = {SvgTextBaseline::Hanging, SvgTextBaseline::Middle,
                                             SvgTextBaseline::Central, SvgTextBaseline::Hanging,
                                             SvgTextBaseline::Hanging};
        // At font size 10 a shift of 20% is 2 for 'b'; 'c' adds its -3 and arrives at -1. The 30
        // on the text element is ignored.
        const float shifts[] = {0, 2, -1, 0, 0};
        // super and sub are counted in steps, apart from the numeric shifts: two nested supers
        // give 2 and one sub gives -1, each with a BaselineShift of 0.
        const int32_t scripts[] = {0, 0, 0, 2, -1};
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(*runs[i].Text);
            EXPECT_EQ(runs[i].Baseline, baselines[i]);
            EXPECT_FLOAT_EQ(runs[i].BaselineShift, shifts[i]);
            EXPECT_EQ(runs[i].ScriptShift, scripts[i]);
        }
    };
    const auto& text = static_cast<const SvgTextSceneNode&>(*(*Child(r).Children)[0]);
    check(text);
    // Written and read again, the runs keep their columns and baselines.
    const auto again = SvgSceneParser::Parse(SvgSceneWriter::Write(*r.Scene, false));
    check(static_cast<const SvgTextSceneNode&>(*(*Child(again).Children)[0]));
    // An alignment baseline is not inherited unless asked for.
    const auto aligned =
        P("<g alignment-baseline='hanging'><text>a</text><text alignment-baseline='inherit'>b</text></g>");
    // The group's hanging alignment does not reach the first text, which keeps the alphabetic
    // default; the second asks for it with 'inherit'.
    EXPECT_EQ((*static_cast<const SvgTextSceneNode&>(*(*Child(aligned).Children)[0]).Runs)[0].Baseline,
              SvgTextBaseline::Alphabetic);
    EXPECT_EQ((*static_cast<const SvgTextSceneNode&>(*(*Child(aligned).Children)[1]).Runs)[0].Baseline,
              SvgTextBaseline::Hanging);
    // An unknown mode counts as horizontal. Each parse result is a temporary that survives until
    // the end of its statement, so the node is read there and not stored.
    for (const char* mode : {"lr-tb", "horizontal-tb", "sideways"})
        EXPECT_FALSE(
            static_cast<const SvgTextSceneNode&>(Child(P(std::string("<text writing-mode='") + mode + "'>a</text>")))
                .Vertical)
            << mode;
}

TEST(SvgSceneParserTest, TextWhiteSpaceSizesAndCoordinateLists) {
    // Returns a reference into r's scene, so callers keep the result in a local variable while
    // they use the node.
    const auto text = [](const SvgSceneParseResult& r) -> const SvgTextSceneNode& {
        return static_cast<const SvgTextSceneNode&>(Child(r));
    };
    struct Space {
        const char* markup;
        const char* plain;
    };
    // By default newlines are deleted and tabs become blanks, so 'a\nb\tc' reads 'ab c'; with
    // xml:space='preserve' both become blanks and none are merged. Each span can switch the mode
    // for its own characters. A hidden span contributes nothing, while a link's text is kept.
    for (const auto& c : std::vector<Space>{
             {"<text>  a \n b  </text>", "a b"},
             {"<text>a\nb\tc</text>", "ab c"},
             {"<text xml:space='preserve'> a\tb\n</text>", " a b "},
             {"<text>a <tspan> b </tspan> c</text>", "a b c"},
             {"<text>a<tspan xml:space='preserve'>  b  </tspan>c</text>", "a  b  c"},
             {"<text xml:space='preserve'>a<tspan xml:space='default'>  b  </tspan></text>", "a b"},
             {"<text><tspan display='none'>x</tspan>y<a>z</a></text>", "yz"},
         }) {
        SCOPED_TRACE(c.markup);
        const auto r = P(c.markup);
        EXPECT_EQ(text(r).PlainText(), c.plain);
        // The writer keeps what the reader made of it, compacted or not.
        const auto again = SvgSceneParser::Parse(SvgSceneWriter::Write(*r.Scene, false));
        // The written markup has to protect blanks that a second reading would otherwise collapse,
        // as in 'a  b  c'.
        EXPECT_EQ(text(again).PlainText(), c.plain);
    }

    struct Size {
        const char* value;
        float expected;
    };
    // The group's 20 is the base for relative sizes: 'larger' multiplies by 1.2 to give 24.
    // Absolute ones ignore it: 12pt is 12 x 96 / 72 = 16. Unknown and negative values fall back to
    // the inherited 20.
    for (const auto& c : std::vector<Size>{{"2em", 40},
                                           {"50%", 10},
                                           {"12pt", 16},
                                           {"1in", 96},
                                           {"larger", 24},
                                           {"medium", 16},
                                           {"bogus", 20},
                                           {"-3", 20},
                                           {"inherit", 20}}) {
        SCOPED_TRACE(c.value);
        const auto r = P(std::string("<g font-size='20'><text font-size='") + c.value + "'>a</text></g>");
        EXPECT_FLOAT_EQ(static_cast<const SvgTextSceneNode&>(*(*Child(r).Children)[0]).FontSize, c.expected);
    }
    // Relative sizes where no element above sets one count from 12, on the
    // root or the text; a text that nothing gives a size has 16.
    struct Rooted {
        const char* root;
        const char* text;
        float expected;
    };
    // From the base of 12, 5ex is 5 x 6 = 30 and 'larger' is 14.4. This base serves font-size
    // alone: em lengths on a root without a font size count from 16, as the Viewport test shows.
    for (const auto& c : std::vector<Rooted>{{" font-size='3em'", "", 36},
                                             {" font-size='5ex'", "", 30},
                                             {" style='font-size: 50%'", "", 6},
                                             {"", " font-size='300%'", 36},
                                             {"", " font-size='larger'", 14.4f},
                                             {" font-size='20'", " font-size='300%'", 60},
                                             {"", "", 16}}) {
        SCOPED_TRACE(std::string(c.root) + c.text);
        const auto r = P(std::string("<text") + c.text + ">a</text>", c.root);
        EXPECT_FLOAT_EQ(static_cast<const SvgTextSceneNode&>(Child(r)).FontSize, c.expected);
    }

    // Each list gives the characters of its element (and its spans) their
    // values in order; a span's own list wins over its parent's; the last
    // angle turns the rest; the text's own first x and y place the node.
    const auto r =
        P("<text x='1 2 3' dy='5,6' rotate='10 20' font-size='10'>ab<tspan dx='1em' rotate='0'>cd</tspan></text>");
    const auto& t = text(r);
    EXPECT_EQ(t.X, 1);
    std::vector<std::string> texts;
    for (const auto& run : *t.Runs) texts.push_back(*run.Text);
    // 'c' takes the third x value and 'd' has none left, so both stay in one run. The list is
    // checked fatally since the lines below index three runs.
    ASSERT_EQ(texts, (std::vector<std::string>{"a", "b", "cd"}));
    const auto& runs = *t.Runs;
    // The first x has moved to the text node, so the first run does not repeat it; its dy stays on
    // the run.
    EXPECT_FALSE(runs[0].X);
    EXPECT_EQ(runs[0].Dy, 5);
    EXPECT_EQ(runs[0].Rotate, 10.0f);
    EXPECT_EQ(runs[1].X, 2.0f);
    EXPECT_EQ(runs[1].Dy, 6);
    EXPECT_EQ(runs[1].Rotate, 20.0f);
    EXPECT_EQ(runs[2].X, 3.0f);
    EXPECT_EQ(runs[2].Dx, 10);
    // An angle of 0 is stored as no rotation. It still had to be written, or the span would have
    // gone on with the parent's last angle of 20.
    EXPECT_FALSE(runs[2].Rotate);

    // Percentages of positions and letter spacing are of the viewport's
    // width or height.
    const auto spaced = P("<g letter-spacing='5%'><text font-size='10'>a</text></g>", " width='300' height='40'");
    // 5% of the viewport width of 300.
    EXPECT_FLOAT_EQ(static_cast<const SvgTextSceneNode&>(*(*Child(spaced).Children)[0]).LetterSpacing, 15);
    const auto percent = P("<text x='10%' y='25%' dx='5% 1' dy='50%'>ab</text>", " width='300' height='40'");
    const auto& percentText = text(percent);
    // Horizontal values count from the width and vertical ones from the height: x is 10% of 300
    // and y is 25% of 40. In the same way dx is 5% of 300 = 15 and dy is 50% of 40 = 20.
    EXPECT_EQ(percentText.X, 30);
    EXPECT_EQ(percentText.Y, 10);
    // The second dx value gives 'b' an offset of its own and so a separate run.
    ASSERT_EQ(percentText.Runs->size(), 2u);
    EXPECT_EQ((*percentText.Runs)[0].Dx, 15);
    EXPECT_EQ((*percentText.Runs)[0].Dy, 20);
    EXPECT_EQ((*percentText.Runs)[1].Dx, 1);

    // textLength fits the run an element's characters make up (a
    // percentage of the viewport's width, zero kept, a negative length
    // not), and the writer keeps it on a span.
    const auto fitted =
        P("<text textLength='1in'>ab</text><text>a<tspan textLength='20' "
          "lengthAdjust='spacingAndGlyphs'>b</tspan><tspan textLength='50%'>c</tspan><tspan textLength='-1'>d</tspan>"
          "<tspan textLength='0'>e</tspan></text>",
          " width='300' height='40'");
    EXPECT_EQ((*static_cast<const SvgTextSceneNode&>(Child(fitted, 0)).Runs)[0].TextLength, 96.0f);
    const auto fittedAgain = SvgSceneParser::Parse(SvgSceneWriter::Write(*fitted.Scene, false));
    // Both results go through the same checks, so the written form must preserve the difference
    // between no length and a length of zero.
    for (const auto* scene : {&fitted, &fittedAgain}) {
        const auto& spans = *static_cast<const SvgTextSceneNode&>(Child(*scene, 1)).Runs;
        ASSERT_EQ(spans.size(), 5u);
        EXPECT_FALSE(spans[0].TextLength);
        EXPECT_EQ(spans[1].TextLength, 20.0f);
        EXPECT_TRUE(spans[1].StretchGlyphs);
        // Half the viewport width of 300; the percentage is already resolved, so the writer deals
        // with a plain length.
        EXPECT_EQ(spans[2].TextLength, 150.0f);
        EXPECT_FALSE(spans[3].TextLength);
        EXPECT_EQ(spans[4].TextLength, 0.0f);
    }

    // The font shorthand in the style sets style, weight, size (em of the
    // parent's size, 12 where no element above sets one) and family over
    // the attributes; a value without a family changes nothing.
    const auto font =
        P("<text style=\"font: italic 700 2em/3 'A B', serif\" font-size='10'>a</text>"
          "<text style='font: 20px' font-weight='bold'>a</text>");
    const auto& f = static_cast<const SvgTextSceneNode&>(Child(font, 0));
    EXPECT_EQ(f.FontStyle, "italic");
    EXPECT_EQ(f.FontWeight, "700");
    // The shorthand's 2em counts from the base of 12 and not from the font-size attribute of 10,
    // which it replaces. The line height after the slash is accepted without affecting the size.
    EXPECT_EQ(f.FontSize, 24);
    EXPECT_EQ(f.FontFamily, "'A B', serif");
    const auto& g = static_cast<const SvgTextSceneNode&>(Child(font, 1));
    // '20px' alone is no valid shorthand, so the size stays at the default and the weight from the
    // attribute survives.
    EXPECT_EQ(g.FontSize, 16);
    EXPECT_EQ(g.FontWeight, "bold");
}

// The expectations rest on an English reader: 'en-GB' and 'EN' match, 'ru' does not. Conditions
// work on any element, not just inside a switch.
TEST(SvgSceneParserTest, ConditionsAndSwitchesChooseWhatIsDrawn) {
    // Hiding may be recorded in either flag depending on its cause, so both are consulted.
    const auto drawn = [](const SvgSceneNode& n) { return n.Visible && !n.AuthoredHidden; };
    const auto r =
        P("<switch><random/><rect id='a' requiredExtensions='http://example.org/x' width='1' height='1'/>"
          "<rect id='b' systemLanguage='ru, en-GB' width='1' height='1'/><rect id='c' width='1' height='1'/></switch>"
          "<rect id='d' systemLanguage='ru-RU' width='1' height='1'/><rect id='e' systemLanguage='EN' width='1' "
          "height='1'/><text>A<tspan systemLanguage='ru'>B</tspan></text>");
    const auto& sw = *Child(r, 0).Children;
    // All three rects remain in the tree and the losers are merely hidden; the unknown element
    // leaves no node and does not count as the choice. 'a' fails on its extension, 'b' is the
    // first to pass, and 'c' loses because it comes later.
    ASSERT_EQ(sw.size(), 3u);
    EXPECT_FALSE(drawn(*sw[0]));
    EXPECT_TRUE(drawn(*sw[1]));
    EXPECT_FALSE(drawn(*sw[2]));
    EXPECT_FALSE(drawn(Child(r, 1)));
    EXPECT_TRUE(drawn(Child(r, 2)));
    // A span whose condition fails is left out of the text altogether rather than kept as a hidden
    // run.
    EXPECT_EQ(static_cast<const SvgTextSceneNode&>(Child(r, 3)).PlainText(), "A");
    // Written out and read again, the same elements are drawn.
    const auto again = SvgSceneParser::Parse(SvgSceneWriter::Write(*r.Scene, false));
    const auto& sw2 = *Child(again, 0).Children;
    ASSERT_EQ(sw2.size(), 3u);
    EXPECT_EQ((std::vector<bool>{drawn(*sw2[0]), drawn(*sw2[1]), drawn(*sw2[2]), drawn(Child(again, 1))}),
              (std::vector<bool>{false, true, false, false}));
}

// A nested svg becomes a group whose matrix combines its position, its transform and the fit of
// its view box. The matrix values are in SVG's order, a b c d e f, with the translation last.
TEST(SvgSceneParserTest, NestedViewportsPlaceTheirContent) {
    struct Case {
        const char* attributes;
        SvgMatrix expected;
    };
    // Fitting 10 by 10 into 50 by 20 scales by the smaller ratio, 2, and centring leaves (50 - 20)
    // / 2 = 15 beside x = 10. 'slice' takes the larger ratio, 5: the view box origin moves x by -5
    // x 5, and aligning the bottom moves y by 20 - 50. The percentage row takes half of the root's
    // 200.
    for (const auto& c : std::vector<Case>{
             {"x='10' y='20'", {1, 0, 0, 1, 10, 20}},
             {"x='10' width='50' height='20' viewBox='0 0 10 10'", {2, 0, 0, 2, 10 + 15, 0}},
             {"width='50' height='20' viewBox='5 0 10 10' preserveAspectRatio='xMinYMax slice'",
              {5, 0, 0, 5, -25, 20 - 50}},
             {"width='50%' height='20' viewBox='0 0 10 10' preserveAspectRatio='none'", {10, 0, 0, 2, 0, 0}},
             {"transform='translate(1 1)' width='20' height='20' viewBox='0 0 10 10' overflow='visible'",
              {2, 0, 0, 2, 1, 1}},
         }) {
        SCOPED_TRACE(c.attributes);
        const auto r =
            P(std::string("<svg ") + c.attributes + "><rect width='1' height='1'/></svg>", " viewBox='0 0 200 100'");
        EXPECT_EQ(Child(r).Kind(), SvgElementKind::Group);
        EXPECT_EQ(Child(r).Transform, c.expected);
        EXPECT_EQ(Child(r).Children->size(), 1u);
    }
    // A viewport without width draws nothing; its group is kept but hidden.
    EXPECT_TRUE(Child(P("<svg width='0'><rect width='1' height='1'/></svg>")).AuthoredHidden);
}

// Oversized, deeply nested, scripted and cut-off markup must come back as a scene with notes,
// without exhausting stack or time.
TEST(SvgSceneParserTest, HostileInputIsBounded) {
    std::string deep;
    // The groups are never closed, so each opens another level. Past 256 the markup is dropped
    // with a note.
    for (int i = 0; i < 50000; ++i) deep += "<g>";
    const auto r = SvgSceneParser::Parse("<svg>" + deep + "</svg>");
    EXPECT_EQ(r.Diagnostics.at(0), (SvgStructuralLoss{"svg", "Markup nested deeper than 256 levels was dropped"}));
    // The blank before 'javascript:' must not hide the scheme from the check. The notes name the
    // attribute as written, prefix included.
    const auto scripted = SvgSceneParser::Parse(
        "<svg onload='x()'><a xlink:href=' javascript:y()'><rect width='1' height='1' onclick='z()'/></a></svg>");
    EXPECT_EQ(scripted.Diagnostics,
              (SvgLosses{{"svg", "Script in attribute 'onload' is kept as markup and never run"},
                         {"a", "Script in attribute 'xlink:href' is kept as markup and never run"},
                         {"rect", "Script in attribute 'onclick' is kept as markup and never run"}}));
    // Work that grows with elements x rules, or with many short at-rules,
    // stays bounded.
    std::string sheet = "<style>";
    // 10,000 rules against 10,000 rects would make 100 million selector tests, which is what the
    // work limit has to cut short.
    for (int i = 0; i < 10000; ++i) sheet += ".c" + std::to_string(i) + "{fill:red}";
    for (int i = 0; i < 100000; ++i) sheet += "@a;";
    sheet += "</style>";
    for (int i = 0; i < 10000; ++i) sheet += "<rect class='c1' width='1' height='1'/>";
    const auto styled = SvgSceneParser::Parse("<svg>" + sheet + "</svg>");
    // One note for each of the 100,000 at-rules and a single one for reaching the limit, not one
    // for each unstyled element.
    EXPECT_EQ(styled.Diagnostics.size(), 100001u);
    EXPECT_EQ(styled.Diagnostics.back(),
              (SvgStructuralLoss{"style",
                                 "The style sheet is too large to apply to every element; the rest were left "
                                 "unstyled"}));
    // Elements are styled in document order until the limit is reached: the first rect gets its
    // rule, the last keeps the default black.
    EXPECT_EQ(FillOf(Child(styled, 0)), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(FillOf(Child(styled, 9999)), (Rgba{0, 0, 0, 255}));

    // Many attributes and definitions are looked up through an index.
    std::string wide = "<svg><rect width='1' height='1'";
    // The names are all distinct, so a search through the whole list for each attribute would grow
    // with the square of the count. Width and height are used as geometry and do not count among
    // the extras.
    for (int i = 0; i < 100000; ++i) wide += " data-" + std::to_string(i) + "='x'";
    wide += "/>";
    for (int i = 0; i < 50000; ++i) wide += "<linearGradient id='g" + std::to_string(i) + "'/>";
    const auto many = SvgSceneParser::Parse(wide + "</svg>");
    EXPECT_EQ(Child(many).ExtraAttributes->Size(), 100000u);
    EXPECT_EQ(many.Scene->Resources->Size(), 50000u);

    // Each segment adds six characters, so slightly more than 1 MiB holds about 175,000 of them.
    // That is below the limit of 4 MiB for an attribute value, so the path must survive whole.
    std::string longPath = "M 0 0";
    while (longPath.size() < (1u << 20)) longPath += " L 1 1";
    const auto big = SvgSceneParser::Parse("<svg><path d='" + longPath + "'/><rect data-x='" +
                                           std::string(5u << 20, 'x') + "' width='1' height='1'/></svg>");
    ASSERT_EQ(big.Scene->Root->Children->size(), 2u);
    EXPECT_GT(static_cast<const SvgPathSceneNode&>(Child(big)).Path->NodeCount(), 100000u);
    // Only the 5 MiB value is dropped. Its rect stays, with no extra attribute left to hold.
    EXPECT_FALSE(Child(big, 1).ExtraAttributes);
    EXPECT_EQ(big.Diagnostics, (SvgLosses{{"svg", "An attribute value longer than 4 MiB was dropped"}}));

    // The input breaks off inside a quoted attribute value, so the path's tag is never complete,
    // while everything read before it is kept.
    const auto truncated = SvgSceneParser::Parse("<svg><rect width='1' height='1'/><g><path d='M 0 0 L");
    // The unclosed group stays, empty: its path's tag never ends.
    ASSERT_EQ(truncated.Scene->Root->Children->size(), 2u);
    EXPECT_TRUE(Child(truncated, 1).Children->empty());
}

}  // namespace
}  // namespace zamo::svg
