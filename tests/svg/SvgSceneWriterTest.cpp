/*
 * Sends SVG markup through the parser and writer and compares the resulting text, mostly character
 * by character. Further tests repeat that cycle to show that definitions neither vanish nor
 * multiply. Markup alone does not keep node ids, so the identity tests capture them as JSON and
 * put them back on a freshly parsed tree by child path. The last test covers the stored payload,
 * the building of scene markup from a flat path, and the reasons a scene cannot be flattened into
 * one.
 */
#include <gtest/gtest.h>

#include "svg/SvgFlatDocument.h"
#include "svg/SvgSceneIdentity.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneSupport.h"
#include "svg/SvgSceneWriter.h"

namespace zamo::svg {
namespace {

// The opening line the writer produces for this viewBox when the document has no width or height.
// The migration check below swaps the nine characters of the viewBox value for its own.
constexpr const char* kHead =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 10 10\">\n";

// Returns what lies between the opening svg line and the closing tag. It relies on the opening tag
// ending at the first newline and on the text ending in "</svg>" plus a newline; "<svg ...>", "
// <g/>", "</svg>" on three lines gives just the middle one, with its indent and newline.
std::string Body(const std::string& markup) {
    const std::string written = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(markup).Scene);
    const size_t start = written.find('\n') + 1;
    return written.substr(start, written.size() - start - std::string("</svg>\n").size());
}

SvgScenePtr Reparse(const SvgSceneDocument& scene) {
    return SvgSceneParser::Parse(SvgSceneWriter::WriteCore(scene)).Scene;
}

// An attribute is written where it differs from what the parent already supplies. In the red and
// blue group, the path repeats neither paint, while the rect must say stroke="none" or it would
// inherit the blue stroke.
TEST(SvgSceneWriterTest, WritesElementsAgainstTheParentStyle) {
    // The expected text is in normalised form. Colours become upper-case hex with any alpha kept,
    // and rotate(45) becomes a matrix of sines and cosines, 0.707107 at six digits. A tspan that
    // changes nothing melts into its parent's text, so A and B become AB, but one with dx, a fill
    // or a paint-order stays. An attribute name holding the byte 0xFF is dropped, while data-t is
    // kept and escaped again.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<g/>", "  <g/>\n"},
        {"<rect width='4' height='2' ry='1' rx='0'/>",
         "  <rect x=\"0\" y=\"0\" width=\"4\" height=\"2\" rx=\"1\" ry=\"1\"/>\n"},
        {"<g fill='red' stroke='blue' stroke-width='2'><path d='M0 0L1 1'/><rect width='1' height='1' "
         "stroke='none'/></g>",
         "  <g fill=\"#FF0000\" stroke=\"#0000FF\" stroke-width=\"2\">\n    <path d=\"M 0 0 L 1 1\"/>\n"
         "    <rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" stroke=\"none\"/>\n  </g>\n"},
        {"<circle r='1' fill='#ff000080' opacity='0.5' transform='rotate(45)'/>",
         "  <circle cx=\"0\" cy=\"0\" r=\"1\" transform=\"matrix(0.707107 0.707107 -0.707107 0.707107 0 0)\" "
         "opacity=\"0.5\" "
         "fill=\"#FF000080\"/>\n"},
        // A currentColor fallback is written as such until a colour is known.
        {"<rect width='1' height='1' fill='url(#g) currentColor'/><rect width='1' height='1' color='red' "
         "fill='url(#g) currentColor'/>",
         "  <rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"url(#g) currentColor\"/>\n"
         "  <rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"url(#g) #FF0000\"/>\n"},
        {"<use href='#a' x='2'/><use href='x.svg#b'/>", "  <use href=\"#a\" x=\"2\"/>\n  <use href=\"x.svg#b\"/>\n"},
        {"<text x='1'>A &amp; \"B\"</text>", "  <text x=\"1\" y=\"0\" font-size=\"16\">A &amp; \"B\"</text>\n"},
        {"<text>A<tspan>B</tspan></text>", "  <text x=\"0\" y=\"0\" font-size=\"16\">AB</text>\n"},
        {"<text>A<tspan dx='2' fill='red'>B</tspan></text>",
         "  <text x=\"0\" y=\"0\" font-size=\"16\">A<tspan dx=\"2\" fill=\"#FF0000\">B</tspan></text>\n"},
        {"<text>A<tspan paint-order='stroke'>B</tspan></text>",
         "  <text x=\"0\" y=\"0\" font-size=\"16\">A<tspan paint-order=\"stroke\">B</tspan></text>\n"},
        {"<text/>", "  <text x=\"0\" y=\"0\" font-size=\"16\"></text>\n"},
        {"<rect width='1' height='1' data-t='a&lt;&quot;' b\xff='x'/>",
         "  <rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" data-t=\"a&lt;&quot;\"/>\n"},
        // A cap set on a stroke-less group is still written on its stroked
        // child, and so is its width of nothing, which no other reader
        // starts from.
        {"<g stroke-linecap='round'><path d='M0 0L1 1' stroke='red'/></g>",
         "  <g>\n    <path d=\"M 0 0 L 1 1\" stroke=\"#FF0000\" stroke-width=\"0\" stroke-linecap=\"round\"/>\n  "
         "</g>\n"},
        {"<rect width='1' height='1' style='mix-blend-mode:screen;isolation:isolate' display='none' "
         "clip-path='url(#c)'/>",
         "  <rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" display=\"none\" clip-path=\"url(#c)\" "
         "style=\"mix-blend-mode:screen;isolation:isolate\"/>\n"},
        {"<g style='isolation:isolate'><rect width='1' height='1'/></g>",
         "  <g style=\"isolation:isolate\">\n    <rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>\n  </g>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(std::string("<svg viewBox='0 0 10 10'>") + c.in + "</svg>"), c.out) << c.in;
}

TEST(SvgSceneWriterTest, DocumentResourcesAndCompactForm) {
    const auto scene =
        SvgSceneParser::Parse(
            "<svg width='20' height='10'><linearGradient id='g' x1='0'><stop offset='1'/></linearGradient>"
            "<rect fill='url(#g)' width='1' height='1'/><rect width='1' height='1'/></svg>")
            .Scene;
    const std::string w = SvgSceneWriter::WriteCore(*scene);
    // The source has no viewBox, so one is derived from the size: 20 by 10 gives "0 0 20 10". The
    // gradient moves into a defs block ahead of the shapes that refer to it.
    EXPECT_EQ(w.substr(0, w.find("  <rect")),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 20 "
              "10\" width=\"20\" height=\"10\">\n  <defs>\n    <linearGradient id=\"g\" x1=\"0\">\n"
              "      <stop offset=\"1\"/>\n    </linearGradient>\n  </defs>\n");
    const auto again = Reparse(*scene);
    // After the round trip the defs block is itself a child of the root, so two rects make three
    // children. It is marked invisible.
    ASSERT_EQ(again->Root->Children->size(), 3u);
    EXPECT_EQ((*again->Root->Children)[0]->Name, "defs");
    EXPECT_FALSE((*again->Root->Children)[0]->Visible);

    const std::string compact = SvgSceneWriter::Write(*scene, false);
    // The first tag followed by a newline must be the last one, so no line break is left between
    // tags.
    EXPECT_EQ(compact.find(">\n"), compact.size() - 2);
    // Whitespace is removed only where it separates two tags. Beside text it is content and could
    // change what is drawn, so the breaks around "text" stay.
    EXPECT_EQ(SvgSceneWriter::Compact("<a>\n  <b/>\n  text\n</a>\n"), "<a><b/>\n  text\n</a>\n");

    SvgSceneDocument nan;
    // Numbers that are not finite are written as 0, since NaN and infinity have no form in SVG:
    // {NAN, 0, INFINITY, 1} becomes "0 0 0 1".
    nan.ViewBox = {NAN, 0, INFINITY, 1};
    EXPECT_EQ(SvgSceneWriter::WriteCore(nan).substr(0, 120).find("viewBox=\"0 0 0 1\"") != std::string::npos, true);
}

TEST(SvgSceneWriterTest, DefinitionsSurviveRepeatedCycles) {
    // A shape inside defs that a use draws stays; a clone definition written
    // in place is not multiplied by the resource block.
    std::string markup =
        "<svg><defs><path id='p' d='M0 0L5 5'/></defs><use href='#p'/>"
        "<symbol id='s'><rect width='1' height='1'/></symbol><use href='#s'/></svg>";
    std::string first;
    // Each pass feeds the last output back in, so a definition that gained one copy per cycle
    // would show up as several by the end.
    for (int cycle = 0; cycle < 5; ++cycle) {
        markup = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(markup).Scene);
        if (cycle == 0) first = markup;
        EXPECT_NE(markup.find("id=\"p\""), std::string::npos) << markup;
    }
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = markup.find(what); at != std::string::npos; at = markup.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<symbol"), 1u);
    EXPECT_EQ(count("id=\"p\""), 1u);
    // Parsing and writing the first output gives the second, so this requires the fifth to equal
    // the second: the text has settled by then.
    EXPECT_EQ(markup, SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(first).Scene));

    // Definitions inside a symbol's own content: the symbol is written raw,
    // and its copy in the tree adds nothing more to the block on each cycle.
    std::string nested = "<svg><symbol id='s'><defs><g id='g1'/></defs></symbol></svg>";
    std::string once;
    for (int cycle = 0; cycle < 5; ++cycle) {
        nested = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(nested).Scene);
        // The second output is the reference here, which leaves the first pass free to rearrange
        // the markup before it must hold still.
        if (cycle == 1) once = nested;
    }
    EXPECT_EQ(nested, once);
}

TEST(SvgSceneIdentityTest, CaptureAndRestore) {
    // Child indexes form the paths used below: the root is the empty path, the group 0, its rect
    // 0.0, its circle 0.1, and the path element 1.
    const std::string markup = "<svg><g><rect width='1' height='1'/><circle r='1'/></g><path d='M0 0L1 1'/></svg>";
    auto scene = SvgSceneParser::Parse(markup).Scene;
    // Name and lock some nodes, as the edit mode does.
    auto group = With(static_cast<const SvgGroupSceneNode&>(*(*scene->Root->Children)[0]), [](SvgGroupSceneNode& g) {
        g.Name = "Layer";
        g.Locked = true;
        g.Visible = false;
    });
    auto edited = std::make_shared<SvgSceneDocument>(*scene);
    edited->Root = With(*scene->Root, [&](SvgGroupSceneNode& r) {
        r.Children = MakeList(std::vector<SvgNodePtr>{group, (*scene->Root->Children)[1]});
    });
    const std::string json = SvgSceneSupport::SerializeIdentity(*edited);
    // The prefix stops at 60 characters, just before the first id value, because ids differ from
    // run to run.
    EXPECT_EQ(json.substr(0, 60), "{\"schema_version\":1,\"node_ids\":[{\"path\":[],\"kind\":0,\"node_id");
    // Parsing creates new node ids, so the equal JSON on the next line shows that the captured
    // ones were put back.
    const auto back = SvgSceneSupport::ParseShapeScene(SvgSceneWriter::WriteCore(*edited), json);
    EXPECT_EQ(SvgSceneSupport::SerializeIdentity(*back.Scene), json);
    const auto& restoredGroup = *(*back.Scene->Root->Children)[0];
    EXPECT_EQ(restoredGroup.NodeId, group->NodeId);
    EXPECT_TRUE(restoredGroup.Locked);
    EXPECT_FALSE(restoredGroup.Visible);

    // Entries are stored depth first, a parent before its children, so index 0 is the root, 3 the
    // circle at 0.1 and 4 the path element at 1.
    auto payload = SvgSceneIdentity::Capture(*edited);
    std::vector<std::string> messages;
    auto newer = payload;
    newer.SchemaVersion = 2;
    // A payload from a newer schema is refused as a whole: the same scene pointer comes back, with
    // one message.
    EXPECT_EQ(SvgSceneIdentity::Restore(scene, &newer, &messages), scene);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Scene identity schema 2 is newer than this build supports; object identity was reset"});

    // Kind changed at 0.1 (a circle was captured, a rect stands there), and a
    // duplicate id at 1.
    auto changed = payload;
    (*changed.NodeIds)[3].Kind = SvgElementKind::Rect;
    (*changed.NodeIds)[4].NodeId = (*changed.NodeIds)[0].NodeId;
    messages.clear();
    const auto partly = SvgSceneIdentity::Restore(scene, &changed, &messages);
    // Two bad entries do not spoil the rest. The other ids are still applied, which needs a new
    // scene object.
    EXPECT_NE(partly, scene);
    // The order of messages is part of the check: the duplicate at 1 is reported first, although
    // the entry for 0.1 comes earlier in the payload.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Object identity at 1 was not restored: the identity is a duplicate",
                            "Object identity at 0.1 was not restored: the node kind changed",
                        }));

    // The root has two children, so path 9 matches no node. With nothing to apply, the input scene
    // itself is returned, and a null message list is accepted.
    SvgSceneIdentityPayload nothing;
    nothing.NodeIds = std::vector<SvgSceneIdentityEntry>{
        {std::vector<int32_t>{9}, SvgElementKind::Rect, Guid::NewGuid(), std::nullopt, false, false}};
    EXPECT_EQ(SvgSceneIdentity::Restore(scene, &nothing, nullptr), scene);

    // Identity that cannot be read does not fail the load: the scene is still parsed, and no
    // diagnostic is added.
    const auto bad = SvgSceneSupport::ParseShapeScene(markup, "{\"node_ids\":[{\"path\":[],\"kind\":\"Group\"}]}");
    EXPECT_NE(bad.Scene->Root->NodeId, scene->Root->NodeId);
    EXPECT_TRUE(bad.Diagnostics.empty());
    EXPECT_TRUE(SvgSceneSupport::ParseShapeScene(markup, "not json").Diagnostics.empty());
}

TEST(SvgSceneSupportTest, PayloadsAdaptersAndMigration) {
    // Starts as true so that the check below proves the call overwrites it when a lone path is not
    // worth storing as a scene.
    bool isScene = true;
    std::optional<std::string> identity;
    EXPECT_FALSE(SvgSceneSupport::BuildPayloadAndIdentity("<svg><path d='M0 0L1 1'/></svg>", isScene, identity));
    EXPECT_FALSE(isScene);
    const auto stored = SvgSceneSupport::BuildPayloadAndIdentity(
        "<svg><rect width='1' height='1'/><circle r='1' display='none'/><linearGradient id='g'/></svg>", isScene,
        identity);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(isScene);
    // Captured from the stored form: four entries (root, defs, rect, circle),
    // each paired with the node it reads back as.
    const auto restored = SvgSceneSupport::ParseShapeScene(*stored, *identity).Scene;
    // The three children are the defs block holding the gradient, the rect and the circle, so
    // index 2 below is the hidden circle.
    EXPECT_EQ(restored->Root->Children->size(), 3u);
    EXPECT_FALSE((*restored->Root->Children)[2]->Visible);
    EXPECT_EQ(SvgSceneSupport::SerializeIdentity(*restored), *identity);

    // A plain group around a path does not count as structure, but a group opacity does.
    EXPECT_FALSE(SvgSceneSupport::IsStructuralScene("<svg/>"));
    EXPECT_FALSE(SvgSceneSupport::IsStructuralScene("<svg><g><path d='M0 0L1 1'/></g></svg>"));
    EXPECT_TRUE(SvgSceneSupport::IsStructuralScene("<svg><g opacity='0.5'><path d='M0 0L1 1'/></g></svg>"));

    const auto path = SvgDocumentParser::Parse("<svg><path d='M0 0L1 1'/></svg>");
    // The viewBox comes from the path's bounds, 0 0 1 1. The blue stroke has width 0 and is left
    // out, and the opacity of 1.5 is treated as 1, the default, so it is not written either.
    EXPECT_EQ(SvgSceneMigration::BuildSceneMarkup(path, MakeColor(255, 0, 0), MakeColor(0, 0, 255), 0, 1.5f),
              std::string(kHead).replace(std::string(kHead).find("0 0 10 10"), 9, "0 0 1 1") +
                  "  <path d=\"M 0 0 L 1 1\" fill=\"#FF0000\"/>\n</svg>\n");
    // An opacity below the range is raised to 0 and written; null colours are accepted.
    EXPECT_NE(SvgSceneMigration::BuildSceneMarkup(path, nullptr, nullptr, 1, -1).find("opacity=\"0\""),
              std::string::npos);

    // The first row has both a gradient and text and expects the gradient reason, so that check
    // takes precedence. An empty group with an opacity is refused as well, even though it draws
    // nothing.
    const struct {
        const char* markup;
        bool ok;
        const char* reason;
    } flatten[] = {
        {"<svg><linearGradient id='g'/><text>t</text></svg>", false, "it uses a gradient or a pattern"},
        {"<svg><clipPath id='c'><rect width='1' height='1'/></clipPath></svg>", false,
         "it uses a gradient or a pattern"},
        {"<svg><text>t</text></svg>", false, "it contains text"},
        {"<svg><g opacity='0.5'/></svg>", false, "it fades a group of its objects"},
        {"<svg><path d='M0 0L1 1' marker-end='url(#m)'/></svg>", false, "it uses an arrow marker"},
        {"<svg><rect width='1' height='1' fill='red'/><rect width='1' height='1'/></svg>", false,
         "its parts are painted differently, and a flat path carries only one fill and one stroke"},
        {"<svg><rect width='1' height='1'/><circle r='2'/></svg>", true, ""},
        {"<svg/>", false, "no path geometry could be produced from it"},
    };
    for (const auto& c : flatten) {
        std::shared_ptr<const SvgPathDocument> flat;
        std::optional<std::string> reason;
        EXPECT_EQ(SvgSceneAdapter::TryFlattenToPathDocument(*SvgSceneParser::Parse(c.markup).Scene, flat, reason), c.ok)
            << c.markup;
        // On success the reason must be unset or empty, which value_or turns into the same empty
        // text.
        EXPECT_EQ(reason.value_or(""), c.reason) << c.markup;
        if (c.ok) {
            // The one row that succeeds holds a rect and a circle, and each supplies one subpath.
            EXPECT_EQ(flat->SubPaths->size(), 2u);
        }
    }
}

}  // namespace
}  // namespace zamo::svg
