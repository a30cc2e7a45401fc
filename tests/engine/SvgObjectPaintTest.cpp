// The solid fill and outline of scene objects read and written through an
// SVG edit session opened on a real imported file.

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "svg/SvgScene.h"

namespace zamo {
namespace {

// A group with one rectangle, a gradient-filled rectangle, a stroked circle,
// a path whose solid outline has no width, and a text.
const std::string Scene =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"40\" viewBox=\"0 0 60 40\">"
    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
    "<stop offset=\"1\" stop-color=\"blue\"/></linearGradient></defs>"
    "<g id=\"grp\"><rect id=\"inner\" x=\"1\" y=\"1\" width=\"8\" height=\"8\" fill=\"#102030\"/></g>"
    "<rect id=\"grad\" x=\"12\" y=\"2\" width=\"10\" height=\"10\" fill=\"url(#g)\"/>"
    "<circle id=\"ring\" cx=\"32\" cy=\"10\" r=\"6\" fill=\"none\" stroke=\"#00ff00\" stroke-width=\"2\" "
    "stroke-dasharray=\"3 1\" stroke-linecap=\"round\"/>"
    "<path id=\"thin\" d=\"M2 20 L20 20 L20 30 Z\" fill=\"#890000\" stroke=\"#0000ff\" stroke-width=\"0\"/>"
    "<text id=\"label\" x=\"30\" y=\"35\">Hi</text>"
    "</svg>";

// gtest builds a new fixture for each test, so every test starts with its own engine, a fresh
// import and an untouched session. The helpers translate the ids written in the markup into the
// node ids that the session's methods take.
class SvgObjectPaintTest : public ::testing::Test {
protected:
    // The import has to come first, since the layer id and the session both depend on what it
    // creates. A fatal failure here keeps the test body from running on a null session.
    void SetUp() override {
        engine.Svg().ImportSvgDocument(std::span(reinterpret_cast<const uint8_t*>(Scene.data()), Scene.size()),
                                       "paint.svg");
        layerId = engine.GetDocument().Layers.at(0)->Id;
        session = engine.Svg().OpenSvgEditSession(layerId, 0, nullptr, false);
        ASSERT_TRUE(session);
        // The helpers dereference the scene without a check, so a session that has none must stop
        // the test at this point.
        ASSERT_TRUE(session->Scene());
    }
    // Walks the whole scene and keeps the node whose SVG id matches. An unknown id is recorded as
    // a failure but still returns the empty Guid, so the calling test goes on.
    Guid Id(const char* svgId) const {
        Guid found;
        session->Scene()->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == svgId) found = node.NodeId;
        });
        EXPECT_FALSE(found.IsEmpty()) << svgId;
        return found;
    }
    // The id must exist in the scene, because the node found is dereferenced directly.
    const svg::SvgSceneStyle& StyleOf(const char* svgId) const { return session->Scene()->FindNode(Id(svgId))->Style; }

    Engine engine{"x", 1, 1, false};
    uint64_t layerId = 0;
    std::shared_ptr<SvgEditSession> session;
};

TEST_F(SvgObjectPaintTest, ObjectsReadTheirSolidPaintOrSayWhyNot) {
    // Both variables are reused by the reads below, so each call has to overwrite what the
    // previous one left.
    SvgObjectPaint paint;
    std::string reason;
    ASSERT_TRUE(session->TryGetObjectPaint(Id("ring"), paint, reason));
    EXPECT_EQ(reason, "");
    EXPECT_FALSE(paint.Fill);
    // The ring has fill="none", so there is no colour to read and the default white is reported.
    EXPECT_EQ(paint.FillColor, (Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(paint.Stroke);
    EXPECT_EQ(paint.StrokeColor, (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(paint.StrokeWidth, 2.0f);
    EXPECT_EQ(paint.DashArray, (std::vector<float>{3, 1}));
    EXPECT_EQ(paint.LineCap, svg::SvgLineCap::Round);

    // A solid outline without width reads as no outline, its colour kept.
    ASSERT_TRUE(session->TryGetObjectPaint(Id("thin"), paint, reason));
    EXPECT_TRUE(paint.Fill);
    // Hexadecimal 89 is 137.
    EXPECT_EQ(paint.FillColor, (Rgba{137, 0, 0, 255}));
    EXPECT_FALSE(paint.Stroke);
    EXPECT_EQ(paint.StrokeColor, (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(paint.StrokeWidth, 0.0f);

    const struct {
        Guid Node;
        const char* Reason;
    } refusals[] = {
        {Id("grp"), "A group has no geometry of its own; select one of its contents."},
        {Id("grad"), "A gradient or pattern paint is read-only here; this panel edits solid colours."},
        {Id("label"), "Text objects cannot be painted independently."},
        {Guid::NewGuid(), "The object is no longer in the scene."},
    };
    for (const auto& r : refusals) {
        // Makes the paint differ from the default before each call; otherwise the comparison below
        // would also pass if a refusal left the argument untouched.
        paint.Fill = false;
        EXPECT_FALSE(session->TryGetObjectPaint(r.Node, paint, reason));
        EXPECT_EQ(reason, r.Reason);
        EXPECT_EQ(paint, SvgObjectPaint()) << "a refusal leaves the default paint";
    }
}

TEST_F(SvgObjectPaintTest, APaintThatRendersAlikeIsRefusedWithoutAnEdit) {
    // Writing back exactly what was read must change nothing, neither revision nor dirty flag. For
    // "thin" this is more than an equality check: the read reports no outline while the node still
    // has a solid one of width 0, and the two draw the same.
    for (const char* object : {"ring", "thin", "inner"}) {
        SCOPED_TRACE(object);
        SvgObjectPaint paint;
        std::string reason;
        ASSERT_TRUE(session->TryGetObjectPaint(Id(object), paint, reason));
        const int32_t revision = session->Revision();
        EXPECT_FALSE(session->TrySetObjectPaint(Id(object), paint));
        EXPECT_EQ(session->Revision(), revision);
        EXPECT_FALSE(session->IsDirty());
    }
    // An outline switched on without width draws nothing either.
    SvgObjectPaint paint;
    std::string reason;
    ASSERT_TRUE(session->TryGetObjectPaint(Id("thin"), paint, reason));
    paint.Stroke = true;
    paint.StrokeWidth = 0;
    EXPECT_FALSE(session->TrySetObjectPaint(Id("thin"), paint));
    // Groups, missing objects and a flat session take no paint.
    EXPECT_FALSE(session->TrySetObjectPaint(Id("grp"), SvgObjectPaint()));
    EXPECT_FALSE(session->TrySetObjectPaint(Guid::NewGuid(), SvgObjectPaint()));
    EXPECT_FALSE(session->IsDirty());
}

TEST_F(SvgObjectPaintTest, AWrittenPaintReplacesTheStyleIsPreviewedAndCommitsAsOneStep) {
    // A copy, not a reference, since the preview below changes the layer's pixels and the undo is
    // compared with this state.
    const std::vector<uint8_t> opened = engine.GetDocument().Layers[0]->Pixels;
    SvgObjectPaint paint;
    paint.FillColor = {255, 0, 0, 255};
    paint.Stroke = true;
    paint.StrokeColor = {0, 0, 0, 255};
    paint.StrokeWidth = -3;  // no drawable width: the outline goes
    // Out of range; it is expected to be stored as 1.
    paint.FillOpacity = 7;
    ASSERT_TRUE(session->TrySetObjectPaint(Id("ring"), paint));
    EXPECT_EQ(session->HistoryLabel(), "Set object paint");
    // The ring had a 3 1 dash pattern and round caps. Both are gone afterwards, because the paint
    // replaces the style as a whole instead of being merged field by field.
    const svg::SvgSceneStyle& ring = StyleOf("ring");
    EXPECT_TRUE(ring.Fill.PaintsLike(svg::SvgPaint::Solid(Rgba{255, 0, 0, 255})));
    EXPECT_TRUE(ring.Stroke.IsNone());
    EXPECT_EQ(ring.StrokeWidth, 0.0f);
    EXPECT_EQ(ring.FillOpacity, 1.0f);
    EXPECT_TRUE(ring.DashArray->empty()) << "the default paint has no dashes";
    EXPECT_EQ(ring.LineCap, svg::SvgLineCap::Butt);

    // A gradient fill is replaced by the solid one, under the caller's label.
    ASSERT_TRUE(session->TrySetObjectPaint(Id("grad"), SvgObjectPaint(), "Paste style"));
    EXPECT_TRUE(StyleOf("grad").Fill.PaintsLike(svg::SvgPaint::Solid(Rgba{255, 255, 255, 255})));
    EXPECT_EQ(session->HistoryLabel(), "Paste style");

    // The preview already shows in the document's layer while the session is still open.
    ASSERT_TRUE(engine.Svg().PreviewSvgEditSession(*session));
    const std::vector<uint8_t> previewed = engine.GetDocument().Layers[0]->Pixels;
    EXPECT_NE(previewed, opened);
    ASSERT_EQ(engine.Svg().EndSvgEditSession(*session, false), SvgSessionEndStatus::Applied);
    const Document& doc = engine.GetDocument();
    // Two edits were made, yet closing the session leaves one history entry, labelled after the
    // later edit.
    ASSERT_EQ(doc.History.EntryCount(), 1);
    EXPECT_EQ(doc.History.EntryDescription(0), "Paste style");
    engine.History().Undo();
    // A single undo takes back both edits and the preview, down to the exact pixels from before.
    EXPECT_EQ(doc.Layers[0]->Pixels, opened);
    // A closed session takes nothing more.
    EXPECT_FALSE(session->TrySetObjectPaint(Id("ring"), SvgObjectPaint()));
}

}  // namespace
}  // namespace zamo
