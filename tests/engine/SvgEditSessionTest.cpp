// The rules every SVG edit session follows, on sessions opened by the
// engine over imported files: what counts as a change, the selection, the
// edits over it, the flat style, flatten to path with its pixel gate, and
// filters on the scene.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "svg/SvgFilterOps.h"
#include "svg/SvgFixtures.h"
#include "svg/SvgSceneEquivalence.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgSceneSupport.h"

namespace zamo {
namespace {

// With the default box, 100 view box units fill a width and height of 100, so the coordinates in
// the test markup are not scaled by the view box.
std::string Svg(const std::string& content, const std::string& box = "0 0 100 100") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"" + box + "\">" + content +
           "</svg>";
}

// An engine holding one imported file, with a session open on its shape.
struct Opened {
    // The optional sizes overwrite those of the imported layer before the session opens, so the
    // session sees them; zero keeps the imported size. The session can come back null, which is
    // why the tests assert it before use.
    explicit Opened(const std::string& markup, int32_t width = 0, int32_t height = 0) {
        engine.Svg().ImportSvgDocument(std::span(reinterpret_cast<const uint8_t*>(markup.data()), markup.size()),
                                       "file.svg");
        if (width > 0) EngineTestAccess::Doc(engine).Layers.at(0)->Width = static_cast<uint32_t>(width);
        if (height > 0) EngineTestAccess::Doc(engine).Layers.at(0)->Height = static_cast<uint32_t>(height);
        session = engine.Svg().OpenSvgEditSession(engine.GetDocument().Layers.at(0)->Id, 0, &notes, true);
    }
    // Translates an id from the markup into the node's Guid by walking the whole scene. An unknown
    // id fails the test but does not stop it, and the caller then goes on with an empty Guid. Were
    // an id used twice, the last node visited would win.
    Guid Id(const char* svgId) const {
        Guid found;
        session->Scene()->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == svgId) found = node.NodeId;
        });
        EXPECT_FALSE(found.IsEmpty()) << svgId;
        return found;
    }
    // The scene with one node's copy changed by `change`.
    template <class F>
    svg::SvgScenePtr With(const char* svgId, F change) const {
        // The clone keeps its NodeId, which is what lets ReplaceNode put it in the place of the
        // original. The session itself is not changed: the new scene takes effect only when a test
        // passes it to ReplaceScene. The id must exist, since the found node is dereferenced at
        // once.
        auto copy = session->Scene()->FindNode(Id(svgId))->Clone();
        change(*copy);
        return svg::SvgSceneOps::ReplaceNode(session->Scene(), copy->NodeId, copy);
    }
    // Reads the shape from the document, not from the session, so it shows what has reached the
    // layer. std::get throws if the layer holds no vector data or its first shape is not an SVG
    // shape.
    const SvgShape& Shape() const {
        return std::get<SvgShape>(std::get<VectorData>(engine.GetDocument().Layers.at(0)->Data).Shapes.at(0));
    }
    const Document& Doc() const { return engine.GetDocument(); }

    // Members are destroyed in reverse order, so the session pointer is released before the engine
    // goes.
    Engine engine{"x", 1, 1, false};
    std::vector<std::string> notes;
    std::shared_ptr<SvgEditSession> session;
};

// One object inside a group and one beside it: enough to test ancestors against descendants, and a
// root with exactly two children.
const std::string Grouped =
    Svg("<g id=\"grp\"><rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/></g>"
        "<rect id=\"b\" x=\"50\" y=\"50\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>");

TEST(SvgEditSessionTest, OnlyAnEditThatChangesTheSceneIsAccepted) {
    Opened o(Grouped);
    ASSERT_TRUE(o.session && o.session->Scene());
    // Keeps the opening scene as the baseline for the comparisons below. The cases only compare
    // scenes and hand none to the session, so its revision is still 0 when the edits start.
    const svg::SvgScenePtr opened = o.session->Scene();
    struct Case {
        const char* Name;
        svg::SvgScenePtr Scene;
        bool Changes;
    };
    // Builds two scenes with the same two resources, added in opposite order. They must compare as
    // equivalent, so the order of definitions alone is no edit.
    auto resources = [&](bool swapped) {
        svg::SvgResourceMap map;
        svg::SvgPaintResource one{"one", "linearGradient"}, two{"two", "radialGradient"};
        if (swapped) std::swap(one, two);
        map.Set(one.Id, one);
        map.Set(two.Id, two);
        auto scene = std::make_shared<svg::SvgSceneDocument>(*opened);
        scene->Resources = std::make_shared<const svg::SvgResourceMap>(std::move(map));
        return svg::SvgScenePtr(scene);
    };
    // A clone that nothing was done to, and an empty attribute map in place of a null one, must
    // count as equal; otherwise an edit that alters nothing would be accepted as a step.
    const Case cases[] = {
        {"the same scene", opened, false},
        {"the node renamed to its name", o.With("a", [](svg::SvgSceneNode&) {}), false},
        {"extra attributes empty instead of none",
         o.With("a", [](svg::SvgSceneNode& n) { n.ExtraAttributes = std::make_shared<const svg::AttributeMap>(); }),
         false},
        {"a new name", o.With("a", [](svg::SvgSceneNode& n) { n.Name = "renamed"; }), true},
        {"a NaN opacity", o.With("b", [](svg::SvgSceneNode& n) { n.Opacity = std::nanf(""); }), true},
        {"a moved leaf", o.With("b", [](svg::SvgSceneNode& n) { n.Transform = svg::SvgMatrix{1, 0, 0, 1, 3, 0}; }),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(!svg::SvgSceneEquivalence::DocumentsAreEquivalent(*opened, *c.Scene), c.Changes);
    }
    EXPECT_TRUE(svg::SvgSceneEquivalence::DocumentsAreEquivalent(*resources(false), *resources(true)));

    // A refused edit leaves the count, the flag and the label alone.
    EXPECT_FALSE(o.session->ReplaceScene(o.With("a", [](svg::SvgSceneNode&) {}), "Nothing"));
    EXPECT_EQ(o.session->Revision(), 0);
    EXPECT_FALSE(o.session->IsDirty());
    // An empty path is refused as well. The revision of 3 further down proves it, since only the
    // three accepted replacements have raised the count.
    EXPECT_FALSE(o.session->ReplaceScenePath(o.Id("a"), svg::SvgPathDocument::Empty()));
    // The last accepted label names the step; a blank one keeps it.
    ASSERT_TRUE(o.session->ReplaceScene(o.With("a", [](svg::SvgSceneNode& n) { n.Name = "x"; }), "Edit object"));
    ASSERT_TRUE(o.session->ReplaceScene(o.With("a", [](svg::SvgSceneNode& n) { n.Name = "y"; }), "Set object paint"));
    ASSERT_TRUE(o.session->ReplaceScene(o.With("a", [](svg::SvgSceneNode& n) { n.Name = "z"; }), " "));
    EXPECT_EQ(o.session->HistoryLabel(), "Set object paint");
    EXPECT_EQ(o.session->Revision(), 3);

    // Null arguments are named before anything else is looked at.
    const auto throwsNaming = [](auto call, const char* name) {
        // A call that returns normally reaches ADD_FAILURE, and an exception of another type
        // escapes the handler and fails the test, so only the expected error with the right
        // parameter name passes.
        try {
            call();
            ADD_FAILURE() << name;
        } catch (const ArgumentNullError& e) {
            EXPECT_EQ(e.ParamName(), name);
        }
    };
    throwsNaming([&] { o.session->ReplaceScene(nullptr); }, "scene");
    throwsNaming([&] { o.session->ReplaceDocument(nullptr); }, "document");
    throwsNaming([&] { o.session->ReplaceScenePath(o.Id("a"), nullptr); }, "document");
}

TEST(SvgEditSessionTest, TheSelectionKeepsSceneNodesOnceWithoutTheirDescendants) {
    Opened o(Grouped);
    ASSERT_TRUE(o.session && o.session->Scene());
    const Guid group = o.Id("grp"), child = o.Id("a"), other = o.Id("b");
    // Four entries shrink to one: the child goes because its group is selected too, the new Guid
    // because no node has it, and the second mention of the group because it is a duplicate.
    EXPECT_TRUE(o.session->SetSelectedObjects({child, group, Guid::NewGuid(), group}));
    EXPECT_EQ(o.session->SelectedObjects(), std::vector<Guid>{group});
    EXPECT_FALSE(o.session->SetSelectedObjects({group}));
    EXPECT_TRUE(o.session->SetSelectedObjects({other, child}));
    // The order is the one given by the caller, not that of the scene, where the child comes
    // before the other rectangle.
    EXPECT_EQ(o.session->SelectedObjects(), (std::vector<Guid>{other, child}));
    // The two accepted selections raise the revision and the repeated one does not. A selection is
    // no edit, though, so the session stays clean of changes to save.
    EXPECT_EQ(o.session->Revision(), 2);
    EXPECT_FALSE(o.session->IsDirty());

    // A flat session has no objects to select.
    Opened flat(Svg("<path d=\"M10 10 L90 10 L90 90 Z\" fill=\"#00ff00\"/>"));
    ASSERT_TRUE(flat.session);
    ASSERT_FALSE(flat.session->Scene());
    EXPECT_FALSE(flat.session->SetSelectedObjects({Guid::NewGuid()}));
    EXPECT_TRUE(flat.session->SelectedObjects().empty());
}

TEST(SvgEditSessionTest, DuplicateCloneAndMakeUniqueEditTheSelectionAndSelectTheResult) {
    Opened o(Grouped);
    ASSERT_TRUE(o.session && o.session->Scene());
    std::string reason;
    // With nothing selected, each operation gives its own reason, so the text tells the user what
    // that command needs.
    EXPECT_FALSE(o.session->TryDuplicateSelection(reason));
    EXPECT_EQ(reason, "Select an object first");
    EXPECT_FALSE(o.session->TryMakeUniqueSelection(reason));
    EXPECT_EQ(reason, "Select a clone instance to make unique");

    const Guid b = o.Id("b");
    o.session->SetSelectedObjects({b});
    ASSERT_TRUE(o.session->TryDuplicateSelection(reason)) << reason;
    // Success clears the reason, which still held the text of the refusal before.
    EXPECT_EQ(reason, "");
    EXPECT_EQ(o.session->HistoryLabel(), "Duplicate selection");
    // The selection moves from the original to the copy, and the root grows from two children to
    // three.
    ASSERT_EQ(o.session->SelectedObjects().size(), 1u);
    EXPECT_NE(o.session->SelectedObjects()[0], b);
    EXPECT_EQ(o.session->Scene()->Root->Children->size(), 3u);

    // A plain object is no instance: the first refusal is reported.
    o.session->SetSelectedObjects({b});
    EXPECT_FALSE(o.session->TryMakeUniqueSelection(reason));
    EXPECT_FALSE(reason.empty());
    // The refused call before this left the selection alone, so it is still the plain rectangle
    // that gets cloned.
    ASSERT_TRUE(o.session->TryCloneSelection(reason)) << reason;
    EXPECT_EQ(o.session->HistoryLabel(), "Clone selection");
    // Of a clone and a plain object, the clone becomes its own copy.
    std::vector<Guid> pair = o.session->SelectedObjects();
    // Adding a plain object makes a mixed selection. The operation succeeds if at least one member
    // can be made unique, and only the resulting copy is selected afterwards.
    pair.push_back(o.Id("a"));
    o.session->SetSelectedObjects(pair);
    ASSERT_TRUE(o.session->TryMakeUniqueSelection(reason)) << reason;
    EXPECT_EQ(o.session->HistoryLabel(), "Make unique");
    EXPECT_EQ(o.session->SelectedObjects().size(), 1u);

    // A flat session and a closed one refuse scene edits with their reason.
    Opened flat(Svg("<path d=\"M10 10 L90 10 L90 90 Z\" fill=\"#00ff00\"/>"));
    EXPECT_FALSE(flat.session->TryCloneSelection(reason));
    EXPECT_EQ(reason, "This shape is edited as a flat path");
    // Ending closes the session, but the fixture still holds the object. Calls on it must answer
    // with a refusal, and being closed is the reason reported.
    ASSERT_EQ(o.engine.Svg().EndSvgEditSession(*o.session, true), SvgSessionEndStatus::Applied);
    EXPECT_FALSE(o.session->TryDuplicateSelection(reason));
    EXPECT_EQ(reason, "The SVG session is closed");
}

TEST(SvgEditSessionTest, TheFlatStyleIsNormalisedAndAStyleUndoneAfterAPreviewLeavesTheLayerAsItWas) {
    Opened o(Svg("<path d=\"M10 10 L90 10 L90 90 Z\" fill=\"#00ff00\"/>"));
    ASSERT_TRUE(o.session && !o.session->Scene());
    // A copy, not a reference: the preview below redraws the layer, and both later comparisons
    // need the pixels from before it.
    const auto openedPixels = o.Doc().Layers.at(0)->Pixels;
    SvgShapeStyle style = o.session->Style();
    style.Opacity = std::nanf("");
    style.Stroke = -3;
    style.FillColor = {1, 2, 3, 255};
    ASSERT_TRUE(o.session->ReplaceStyle(style));
    // Values that cannot be drawn are replaced when the style is stored: a NaN opacity becomes 1
    // and a stroke of -3 becomes 0.
    EXPECT_EQ(o.session->Style().Opacity, 1);
    EXPECT_EQ(o.session->Style().Stroke, 0);
    EXPECT_TRUE(o.session->StyleChanged());
    // A changed style is tracked by its own flag and does not set the dirty flag, so code that
    // looks for unsaved work has to ask for both.
    EXPECT_FALSE(o.session->IsDirty());
    ASSERT_TRUE(o.engine.Svg().PreviewSvgEditSession(*o.session));
    EXPECT_NE(o.Doc().Layers.at(0)->Pixels, openedPixels);

    // Back to the opening style: the layer shows it again, and the end
    // records nothing.
    ASSERT_TRUE(o.session->ReplaceStyle(o.session->Origin().BaselineStyle()));
    EXPECT_FALSE(o.session->StyleChanged());
    // The outcome is judged against the opening style, not by whether edits took place. Two
    // accepted style changes and a preview still end as no change, and the preview's pixels must
    // be gone by then.
    EXPECT_EQ(o.engine.Svg().EndSvgEditSession(*o.session, false), SvgSessionEndStatus::NoChanges);
    EXPECT_EQ(o.Doc().History.EntryCount(), 0);
    EXPECT_EQ(o.Doc().Layers.at(0)->Pixels, openedPixels);
    EXPECT_EQ(o.Shape().FillColor, o.session->Origin().BaselineStyle().FillColor);

    svg::SvgStyle filled;
    filled.Fill = std::make_shared<const Rgba>(Rgba{10, 20, 30, 255});
    filled.StrokeWidth = 5;
    // A width without a stroke paint gives no stroke: 5 becomes 0, and the stroke colour falls
    // back to opaque black.
    const SvgShapeStyle fromFill = SvgShapeStyle::FromSvgStyle(filled, 2);
    EXPECT_TRUE(fromFill.Fill);
    EXPECT_EQ(fromFill.FillColor, (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(fromFill.Color, (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(fromFill.Stroke, 0);
    filled.Stroke = std::make_shared<const Rgba>(Rgba{1, 1, 1, 255});
    // A NaN scale acts as 1 and leaves the width at 5, while a scale of 2 gives 5 * 2 = 10.
    EXPECT_EQ(SvgShapeStyle::FromSvgStyle(filled, std::nanf("")).Stroke, 5);
    EXPECT_EQ(SvgShapeStyle::FromSvgStyle(filled, 2).Stroke, 10);
}

TEST(SvgEditSessionTest, FlattenTakesOnePaintedPathAndRefusesWhatItCannotDrawAlike) {
    const std::string two =
        "<rect id=\"r\" x=\"10\" y=\"10\" width=\"30\" height=\"30\" fill=\"#ff0000\"/>"
        "<rect id=\"s\" x=\"50\" y=\"50\" width=\"30\" height=\"30\" fill=\"#ff0000\"/>";
    {
        // Both rectangles share one fill and do not overlap, so a single path with one style can
        // draw them alike.
        Opened o(Svg(two));
        ASSERT_TRUE(o.session && o.session->Scene());
        std::string reason;
        ASSERT_TRUE(o.session->TryFlattenToPath(reason)) << reason;
        EXPECT_EQ(reason, "");
        EXPECT_TRUE(o.session->FlattenedToPath());
        EXPECT_FALSE(o.session->Scene());
        EXPECT_EQ(o.session->HistoryLabel(), "Flatten to path");
        EXPECT_FALSE(o.session->TryFlattenToPath(reason));
        EXPECT_EQ(reason, "it is already a flat path");
        // Copied before the session ends, because the end writes the flattened shape to the layer
        // and the comparison needs the imported drawing.
        const auto before = o.Doc().Layers.at(0)->Pixels;
        ASSERT_EQ(o.engine.Svg().EndSvgEditSession(*o.session, false), SvgSessionEndStatus::Applied);
        EXPECT_EQ(o.Doc().History.EntryCount(), 1);
        // The one path is kept as scene markup the scene renderer draws, as
        // the gate did; it is no structure, so it reopens as a flat path.
        ASSERT_TRUE(o.Shape().Scene);
        EXPECT_FALSE(svg::SvgSceneSupport::IsStructuralScene(*o.Shape().Scene));
        const auto reopened = o.engine.Svg().OpenSvgEditSession(o.Doc().Layers.at(0)->Id, 0, nullptr, false);
        ASSERT_TRUE(reopened);
        EXPECT_FALSE(reopened->Scene());
        // The two rectangles live on as two subpaths of the one path.
        EXPECT_EQ(reopened->SubPathCount(), 2u);
        EXPECT_TRUE(o.Shape().Fill);
        EXPECT_EQ(o.Shape().FillColor, (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(o.Shape().Stroke, 0);
        const auto& after = o.Doc().Layers.at(0)->Pixels;
        ASSERT_EQ(after.size(), before.size());
        // The bytes are promoted to int before the subtraction, so a negative difference does not
        // wrap round. One unit of rounding is allowed for each byte.
        for (size_t i = 0; i < after.size(); ++i) ASSERT_LE(std::abs(after[i] - before[i]), 1) << i;
    }
    struct Case {
        const char* Name;
        std::string Markup;
        const char* Reason;
        // Only the last case sets this. Its markup is the pair that flattened above, so the
        // refusal comes from the placement and not from the content.
        bool OffTheLayer = false;
    };
    const Case cases[] = {
        {"two fills",
         Svg("<rect x=\"1\" y=\"1\" width=\"9\" height=\"9\" fill=\"#ff0000\"/>"
             "<rect x=\"20\" y=\"20\" width=\"9\" height=\"9\" fill=\"#00ff00\"/>"),
         "its parts are painted differently, and a flat path carries only one fill and one stroke"},
        {"a gradient",
         Svg("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient></defs>"
             "<rect x=\"1\" y=\"1\" width=\"9\" height=\"9\" fill=\"url(#g)\"/><rect x=\"20\" y=\"20\" width=\"9\" "
             "height=\"9\" fill=\"url(#g)\"/>"),
         "it uses a gradient or a pattern"},
        // A translucent group fades its overlap once; one path fades each part.
        {"a faded group",
         Svg("<g opacity=\"0.5\"><rect x=\"1\" y=\"1\" width=\"50\" height=\"50\" fill=\"#ff0000\"/>"
             "<rect x=\"20\" y=\"20\" width=\"50\" height=\"50\" fill=\"#ff0000\"/></g>"),
         "it fades a group of its objects"},
        {"an empty window", Svg(two), "its drawn extent is empty", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Opened o(c.Markup);
        ASSERT_TRUE(o.session && o.session->Scene());
        if (c.OffTheLayer) {
            // The shape wholly left of the layer.
            auto& shape = std::get<SvgShape>(
                std::get<VectorData>(EngineTestAccess::Doc(o.engine).Layers.at(0)->Data).Shapes.at(0));
            // Both edges move by the same amount, so the shape keeps its width. The session opened
            // by the fixture predates the move, hence the new one on the next line.
            shape.X1 -= 1000, shape.X2 -= 1000;
            o.session = o.engine.Svg().OpenSvgEditSession(o.Doc().Layers.at(0)->Id, 0, nullptr, true);
        }
        std::string reason;
        // Taken before the attempt, to show that a refusal is free of side effects: the scene, its
        // markup and the revision must all be as they were.
        const std::string markup = o.session->CurrentMarkup();
        EXPECT_FALSE(o.session->TryFlattenToPath(reason));
        EXPECT_EQ(reason, c.Reason);
        EXPECT_TRUE(o.session->Scene());
        EXPECT_EQ(o.session->CurrentMarkup(), markup);
        EXPECT_EQ(o.session->Revision(), 0);
    }
}

// The scale that carries stroke widths from the scene onto the layer is the
// mean of the placement's two axes: a 100 x 100 view box in a 400 x 100 box
// doubles them.
TEST(SvgEditSessionTest, StrokesScaleByTheGeometricMeanOfThePlacement) {
    Opened o(Grouped);
    ASSERT_TRUE(o.session && o.session->Scene());
    auto& shape =
        std::get<SvgShape>(std::get<VectorData>(EngineTestAccess::Doc(o.engine).Layers.at(0)->Data).Shapes.at(0));
    // The box stretches x by 400 / 100 = 4 and y by 100 / 100 = 1. The geometric mean is sqrt(4 *
    // 1) = 2, where an arithmetic mean would give 2.5. A fresh session is opened afterwards to
    // pick up the new box.
    shape.X1 = 0, shape.Y1 = 0, shape.X2 = 400, shape.Y2 = 100;
    const auto wide = o.engine.Svg().OpenSvgEditSession(o.Doc().Layers.at(0)->Id, 0, nullptr, true);
    ASSERT_TRUE(wide);
    EXPECT_FLOAT_EQ(wide->PlacementStrokeScale(*wide->Scene()), 2.0f);
}

// Every file of the public suite's shape folder that flattens draws, after
// the flatten, what it drew before (within one unit a byte): the gate lets
// nothing through that it cannot vouch for.
TEST(SvgEditSessionTest, SuiteShapesThatFlattenDrawTheSamePixels) {
    const auto dir = test::SvgFixtureDir();
    if (!dir) GTEST_SKIP() << "the SVG suite is not beside the checkout";
    int flattened = 0, scenes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(*dir / "shapes")) {
        if (entry.path().extension() != ".svg") continue;
        SCOPED_TRACE(entry.path().string());
        Opened o(test::ReadText(entry.path()));
        // Files that open no session, or open as a flat path, have no scene to flatten and are
        // left out of both counts.
        if (!o.session || !o.session->Scene()) continue;
        ++scenes;
        const auto before = o.Doc().Layers.at(0)->Pixels;
        std::string reason;
        // A refusal is a valid outcome for a suite file as long as it gives a reason; only the
        // shapes that do flatten are compared by pixel.
        if (!o.session->TryFlattenToPath(reason)) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        ++flattened;
        // Draws the flattened path onto the layer while the session stays open, which gives the
        // pixels to hold against the copy taken before the flatten.
        ASSERT_TRUE(o.engine.Svg().PreviewSvgEditSession(*o.session));
        const auto& after = o.Doc().Layers.at(0)->Pixels;
        ASSERT_EQ(after.size(), before.size());
        // Keeping only the largest difference gives one message for each file instead of one for
        // each differing byte.
        size_t worst = 0;
        for (size_t i = 0; i < after.size(); ++i)
            worst = std::max<size_t>(worst, static_cast<size_t>(std::abs(after[i] - before[i])));
        EXPECT_LE(worst, 1u);
    }
    // Without these two checks the test would pass if the folder held no usable file or if every
    // flatten were refused.
    EXPECT_GT(scenes, 0);
    EXPECT_GT(flattened, 0);
}

// Two objects share the first filter, a third is alone with the second and a fourth has none. The
// extra data-note attribute reveals whether a definition was rewritten or replaced.
const std::string Filtered =
    Svg("<defs><filter id=\"filter\" x=\"-0.1\" y=\"-0.1\" width=\"1.2\" height=\"1.2\" data-note=\"kept\">"
        "<feGaussianBlur stdDeviation=\"2\"/></filter>"
        "<filter id=\"other\"><feGaussianBlur stdDeviation=\"1\"/></filter></defs>"
        "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" filter=\"url(#filter)\"/>"
        "<rect id=\"b\" x=\"40\" y=\"10\" width=\"20\" height=\"20\" filter=\"url(#filter)\"/>"
        "<rect id=\"c\" x=\"70\" y=\"10\" width=\"20\" height=\"20\" filter=\"url(#other)\"/>"
        "<rect id=\"d\" x=\"10\" y=\"40\" width=\"20\" height=\"20\"/>");

// The region starts at -0.2 where the markup has -0.1, so a rewritten definition can be told from
// the old one by its x.
svg::SvgFilterDefinition Blur(float deviation) {
    svg::SvgFilterDefinition definition;
    definition.Region = {{-0.2f, false}, {-0.2f, false}, {1.4f, false}, {1.4f, false}};
    svg::SvgFilterPrimitive blur;
    blur.Kind = svg::SvgFilterPrimitiveKind::GaussianBlur;
    blur.StdDeviationX = blur.StdDeviationY = deviation;
    definition.Primitives = svg::MakeList(std::vector<svg::SvgFilterPrimitive>{blur});
    return definition;
}

TEST(SvgEditSessionTest, AFilterIsWrittenOnceForTheSelectionAndOrphansGo) {
    struct Case {
        const char* Name;
        std::vector<const char*> Selected;
        std::string Expected;
        std::vector<std::string> Gone;
    };
    // A filter is rewritten in place only when the selection holds all of its users; otherwise the
    // others would change too, so a new id is taken. In the third case the first rectangle still
    // uses filter, which stays, while other loses its last user and goes. In the last case both
    // are orphaned, yet the new one is still named filter2.
    const Case cases[] = {
        {"the only users of filter", {"a", "b"}, "filter", {}},
        {"one of two users", {"a"}, "filter2", {}},
        {"users of two filters", {"b", "c"}, "filter2", {"other"}},
        {"all users of both", {"a", "b", "c"}, "filter2", {"filter", "other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Opened o(Filtered);
        ASSERT_TRUE(o.session && o.session->Scene());
        std::vector<Guid> ids;
        for (const char* id : c.Selected) ids.push_back(o.Id(id));
        o.session->SetSelectedObjects(ids);
        std::string reason;
        ASSERT_TRUE(o.session->TryApplyFilter(Blur(5), reason)) << reason;
        EXPECT_EQ(o.session->HistoryLabel(), "Assign SVG filter");
        // This reference is good only while the session keeps the scene. Nothing later in the loop
        // edits it, and an edit added there would need the scene read again.
        const svg::SvgSceneDocument& scene = *o.session->Scene();
        for (const Guid& id : ids) {
            std::string reference;
            ASSERT_TRUE(svg::SvgFilterOps::TryReadFilterReference(*scene.FindNode(id), reference));
            EXPECT_EQ(reference, "url(#" + c.Expected + ")");
        }
        const svg::SvgPaintResource* written = scene.Resources->Find(c.Expected);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->ElementKind, "filter");
        for (const std::string& gone : c.Gone) EXPECT_FALSE(scene.Resources->Contains(gone)) << gone;
        if (c.Expected == "filter") {
            // Rewritten in place: what the definition does not model stays.
            ASSERT_TRUE(written->Attributes->Find("data-note"));
            EXPECT_NE(*written->Attributes->Find("x"), "-0.1");
        }
        std::optional<svg::SvgFilterDefinition> read;
        bool editable = false;
        ASSERT_TRUE(o.session->TryGetFilter(read, editable, reason)) << reason;
        // An attribute the definition does not model keeps the panel away.
        EXPECT_EQ(editable, c.Expected != "filter");
    }

    Opened o(Filtered);
    std::string reason;
    o.session->SetSelectedObjects({o.Id("c")});
    ASSERT_TRUE(o.session->TryRemoveFilter(reason)) << reason;
    // The filter reference was the rectangle's only extra attribute, so removing it leaves no map
    // at all rather than an empty one.
    EXPECT_FALSE(o.session->Scene()->FindNode(o.Id("c"))->ExtraAttributes);
    EXPECT_FALSE(o.session->Scene()->Resources->Contains("other"));
    EXPECT_TRUE(o.session->Scene()->Resources->Contains("filter"));
    // The same object is still selected but has lost its filter, so a second removal finds nothing
    // to do.
    EXPECT_FALSE(o.session->TryRemoveFilter(reason));
    EXPECT_EQ(reason, "The selection has no filter");
    o.session->SetSelectedObjects({o.Id("d")});
    std::optional<svg::SvgFilterDefinition> none;
    bool editable = true;
    EXPECT_FALSE(o.session->TryGetFilter(none, editable, reason));
    EXPECT_EQ(reason, "The selection has no filter");
    EXPECT_FALSE(none);
    // An object is selected at this point, so the refusal is about the empty definition and not
    // about the selection.
    EXPECT_FALSE(o.session->TryApplyFilter(svg::SvgFilterDefinition{}, reason));
    EXPECT_EQ(reason, "A filter needs at least one primitive");
}

TEST(SvgEditSessionTest, OnlyHexadecimalShadowsAndModelledMatricesAreEditable) {
    using Kind = svg::SvgFilterPrimitiveKind;
    struct Case {
        Kind PrimitiveKind;
        std::optional<std::string> Flood, Matrix;
        bool Editable;
    };
    // A drop shadow may have no colour or a hexadecimal one, but a colour name is refused. Matrix
    // types are matched with their case, so hueRotate passes and HueRotate does not. Flood is
    // refused for its kind alone.
    const Case cases[] = {
        {Kind::GaussianBlur, std::nullopt, std::nullopt, true},
        {Kind::DropShadow, std::string("red"), std::nullopt, false},
        {Kind::DropShadow, std::string("#f00"), std::nullopt, true},
        {Kind::DropShadow, std::nullopt, std::nullopt, true},
        {Kind::ColorMatrix, std::nullopt, std::string("hueRotate"), true},
        {Kind::ColorMatrix, std::nullopt, std::string("HueRotate"), false},
        {Kind::Flood, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        svg::SvgFilterPrimitive primitive;
        primitive.Kind = c.PrimitiveKind;
        primitive.FloodColor = c.Flood;
        primitive.ColorMatrixType = c.Matrix;
        EXPECT_EQ(svg::SvgFilterOps::IsParameterEditablePrimitive(primitive), c.Editable)
            << static_cast<int>(c.PrimitiveKind) << " " << c.Flood.value_or("") << c.Matrix.value_or("");
    }
}

TEST(SvgEditSessionTest, PaintServersNeedAnOpenSceneAndASelection) {
    Opened flat(Svg("<path d=\"M10 10 L90 10 L90 90 Z\" fill=\"#00ff00\"/>"));
    Opened scene(Grouped);
    svg::SvgGradientPaint gradient;
    std::string reason;
    // The same call is refused for two reasons in turn: the flat session has no scene to edit, and
    // the other has a scene but nothing selected.
    EXPECT_FALSE(flat.session->TryApplyGradient(svg::SvgPaintRole::Fill, gradient, reason));
    EXPECT_EQ(reason, "This shape is edited as a flat path");
    EXPECT_FALSE(scene.session->TryApplyGradient(svg::SvgPaintRole::Fill, gradient, reason));
    EXPECT_EQ(reason, "Select an object first");
    // The scene model's own refusal passes through unchanged.
    scene.session->SetSelectedObjects({scene.Id("b")});
    EXPECT_FALSE(scene.session->TryApplyGradient(svg::SvgPaintRole::Fill, gradient, reason));
    EXPECT_FALSE(reason.empty());
    // The one step comes from selecting the rectangle; the refused gradients added none.
    EXPECT_EQ(scene.session->Revision(), 1);
}

}  // namespace
}  // namespace zamo
