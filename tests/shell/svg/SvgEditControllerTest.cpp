// The SVG edit controller over real engine sessions: the placement mapping,
// snapping, how presses route by tool and session kind, the node keys, the
// object gestures, the anchor and pen tools, freeform strokes, scene shapes,
// the overlay's draw list and the gradient knobs. Pointer positions are
// given in user space and taken to the canvas through the shape's mapping.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/Engine.h"
#include "engine/SvgEditSession.h"
#include "shell/svg/SvgCanvasMapping.h"
#include "shell/svg/SvgEditController.h"
#include "shell/svg/SvgSnap.h"
#include "svg/PathNodeOps.h"
#include "svg/SvgGradientPaint.h"
#include "svg/SvgSceneOps.h"

namespace zamo {
namespace {

using svg::SvgPoint;
constexpr KeyModifiers None = KeyModifiers::None;
constexpr KeyModifiers Alt = KeyModifiers::Alt;
constexpr KeyModifiers Ctrl = KeyModifiers::Control;
constexpr KeyModifiers Shift = KeyModifiers::Shift;

// The view box has the size of the document, so a user unit is one pixel and coordinates in the
// markup can be used as pointer positions directly.
std::string Svg(const std::string& content) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\" viewBox=\"0 0 400 400\">" + content +
           "</svg>";
}

// An engine with one session, and a controller on it.
class Rig {
public:
    // A structured scene from the markup, placed 1:1 on a 400 x 400 canvas.
    static std::unique_ptr<Rig> Scene(const std::string& markup) {
        auto rig = std::make_unique<Rig>();
        rig->engine.Svg().ImportSvgDocument(std::span(reinterpret_cast<const uint8_t*>(markup.data()), markup.size()),
                                            "file.svg");
        // Taking the layer by at() makes an import that produced no layer throw here, before a
        // session is opened on it.
        rig->Open(rig->engine.GetDocument().Layers.at(0)->Id);
        return rig;
    }
    // An empty flat path whose 100-unit view box is stretched over `size`
    // canvas pixels.
    static std::unique_ptr<Rig> Flat(float size = 100) {
        auto rig = std::make_unique<Rig>();
        rig->Open(rig->engine.Svg().CreateEditableSvgPath("p", 0, 0, size, size));
        return rig;
    }
    void Open(uint64_t layer) {
        // The session has to exist before the controller refreshes its mapping below, because the
        // controller reaches it only through the host callback.
        session = engine.Svg().OpenSvgEditSession(layer, 0, nullptr, true);
        SvgEditHost host;
        // The callbacks read the rig's fields when they are called, so a test can change the tool,
        // the zoom or even the session between two events without building a new controller. They
        // capture this, so a rig has to stay at one address; the factories therefore hand it out
        // by pointer.
        host.Session = [this] { return session; };
        host.CurrentTool = [this] { return tool; };
        host.SetStatus = [this](const std::string& s) { status = s; };
        host.EditedDocument = [this] { return &engine.GetDocument(); };
        host.Preview = [this](SvgEditSession& s) { return engine.Svg().PreviewSvgEditSession(s); };
        host.SessionEdited = [this] { ++edits; };
        host.GradientSlot = [] { return 0; };
        host.SnapSettings = [this] { return snap; };
        host.GridStep = [this] { return grid; };
        SvgEditView view;
        view.EffectiveZoom = [this] { return zoom; };
        // The screen is the canvas scaled by the zoom and then shifted by (5, 7), and the shift
        // itself is not scaled. Canvas point (10, 10) at zoom 2 lands on (25, 27).
        view.ToScreen = [this](float x, float y) { return std::optional<PointD>(PointD{x * zoom + 5, y * zoom + 7}); };
        controller = std::make_unique<SvgEditController>(std::move(host), std::move(view));
        controller->RefreshMappingIfNeeded();
        // A failed assertion leaves only this function; the calling test runs on, and C() would
        // then read a mapping that is not there.
        ASSERT_TRUE(controller->Context().Mapping());
    }
    // Goes through the mapping that the controller holds now. On Flat(200), user point (10.5,
    // 10.5) becomes canvas point (21, 21).
    std::pair<float, float> C(float ux, float uy) const { return controller->Context().Mapping()->ToCanvas(ux, uy); }
    bool Press(float ux, float uy, KeyModifiers m = None) {
        const auto [x, y] = C(ux, uy);
        return controller->HandlePress(x, y, m);
    }
    bool Move(float ux, float uy, KeyModifiers m = None) {
        const auto [x, y] = C(ux, uy);
        return controller->HandleMove(x, y, m);
    }
    void Drag(SvgPoint from, SvgPoint to, KeyModifiers m = None) { Drag(from, to, m, m); }
    // Makes the whole gesture with a single move, so no positions in between reach the controller.
    // The two modifier sets matter where a key means one thing at the press and another during the
    // drag, as with Shift on an object.
    void Drag(SvgPoint from, SvgPoint to, KeyModifiers atPress, KeyModifiers whileMoving) {
        Press(from.X, from.Y, atPress);
        Move(to.X, to.Y, whileMoving);
        controller->HandleRelease();
    }
    void Click(float ux, float uy, KeyModifiers m = None) {
        Press(ux, uy, m);
        controller->HandleRelease();
    }
    // Walks the whole scene and keeps the last match. An unknown id records a failure and returns
    // an empty id, which TransformOf cannot resolve to a node.
    Guid Id(const char* svgId) const {
        Guid found;
        session->Scene()->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == svgId) found = node.NodeId;
        });
        EXPECT_FALSE(found.IsEmpty()) << svgId;
        return found;
    }
    svg::SvgMatrix TransformOf(const char* svgId) const { return session->Scene()->FindNode(Id(svgId))->Transform; }
    const svg::SvgSubPath& SubPath(size_t i) const { return (*session->Document()->SubPaths).at(i); }
    void SetDocument(std::vector<svg::SvgSubPath> subPaths) {
        // Copies the current document and swaps only the list of subpaths, so the rest of it stays
        // as the session had it.
        auto doc = std::make_shared<svg::SvgPathDocument>(*session->Document());
        doc->SubPaths = svg::MakeList(std::move(subPaths));
        ASSERT_TRUE(session->ReplaceDocument(doc));
    }

    // Declared before the session and the controller, so it is destroyed after both.
    Engine engine{"x", 400, 400, false};
    std::shared_ptr<SvgEditSession> session;
    std::unique_ptr<SvgEditController> controller;
    std::optional<ToolKind> tool = ToolKind::VectorSelect;
    std::string status;
    int edits = 0;
    double zoom = 1;
    SvgSnapSettings snap;
    float grid = 0;
};

// Joins the points with straight segments between corner nodes. Three points make two segments; a
// closed path has one more, back to the first node.
svg::SvgSubPath Open(std::initializer_list<SvgPoint> points, bool closed = false) {
    std::vector<svg::SvgPathNode> nodes;
    for (SvgPoint p : points) nodes.push_back(svg::SvgPathNode::Corner(p.X, p.Y));
    return {svg::MakeList(std::move(nodes)), closed, nullptr};
}

void ExpectNear(SvgPoint actual, SvgPoint expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

// ---- Mapping ----

TEST(SvgCanvasMappingTest, StretchesTheViewBoxOntoThePlacementAndTurnsAboutItsCentre) {
    // The placement is 200 by 50 pixels for a view box of 100 by 50, hence the scales 2 and 1.
    // Point (50, 25) goes to 10 + 50 * 2 = 110 and 20 + 25 * 1 = 45.
    const SvgCanvasMapping plain(0, 0, 100, 50, 10, 20, 210, 70, 0);
    EXPECT_EQ(plain.ScaleX, 2);
    EXPECT_EQ(plain.ScaleY, 1);
    EXPECT_EQ(plain.ToCanvas(50, 25), std::make_pair(110.0f, 45.0f));
    EXPECT_EQ(plain.ToUser(110, 45), std::make_pair(50.0f, 25.0f));
    // Corners given the other way round map alike.
    const SvgCanvasMapping swapped(0, 0, 100, 50, 210, 70, 10, 20, 0);
    EXPECT_EQ(swapped.ToCanvas(50, 25), plain.ToCanvas(50, 25));

    const SvgCanvasMapping turned(0, 0, 100, 50, 10, 20, 210, 70, std::numbers::pi_v<float> / 2);
    // Unturned, (100, 25) would lie at (210, 45), 100 pixels right of the centre (110, 45). A
    // quarter turn with y pointing down puts it 100 pixels below the centre, at (110, 145).
    const auto [x, y] = turned.ToCanvas(100, 25);
    EXPECT_NEAR(x, 110, 1e-4);
    EXPECT_NEAR(y, 145, 1e-4);
    const auto [ux, uy] = turned.ToUser(x, y);
    EXPECT_NEAR(ux, 100, 1e-4);
    EXPECT_NEAR(uy, 25, 1e-4);

    // Angles that are not finite or are next to nothing count as no turn at all, so the results
    // equal those of the plain mapping exactly, not just nearly.
    for (float angle : {std::nanf(""), INFINITY, -INFINITY, 1e-7f}) {
        const SvgCanvasMapping m(0, 0, 100, 50, 10, 20, 210, 70, angle);
        EXPECT_FALSE(m.IsRotated()) << angle;
        EXPECT_EQ(m.ToCanvas(50, 25), plain.ToCanvas(50, 25)) << angle;
    }
    // Both widths are zero here. The target is widened to one pixel and the view box to 0.001
    // units, which keeps the scale finite, while the centre stays on the given line x = 30.
    const SvgCanvasMapping thin(0, 0, 0, 50, 30, 20, 30, 70, 0);
    EXPECT_EQ(thin.TargetWidth, 1);
    EXPECT_EQ(thin.CenterX, 30);
    EXPECT_EQ(thin.ViewBoxWidth, 0.001f);

    // The scales are 2 and 0.5. A distance is divided by the smaller one, 8 / 0.5 = 16, so it
    // covers at least the asked pixels along both axes.
    const SvgCanvasMapping uneven(0, 0, 100, 100, 0, 0, 200, 50, 0);
    EXPECT_EQ(uneven.ToUserDistance(8), 16);
    EXPECT_EQ(uneven.ToUserDistance(0), 0);
    EXPECT_EQ(uneven.ToUserDistance(-3), 0);
    // Eight screen pixels at zoom 2 are four canvas pixels, and 100 units over 200 pixels make
    // that two units. A zoom of zero gives no tolerance in place of a division by zero.
    EXPECT_EQ(SvgCanvasMapping::ScreenToleranceToUser(8, 2, 100, 200), 2);
    EXPECT_EQ(SvgCanvasMapping::ScreenToleranceToUser(8, 0, 100, 200), 0);
}

// ---- Snapping ----

TEST(SvgSnapTest, ModifiersPickTheSourcesWithinTheAllowedOnes) {
    const SvgSnapSettings all;
    SvgSnapSettings some;
    some.Modes = SvgSnapMode::Grid | SvgSnapMode::PathAnchors;
    SvgSnapSettings off;
    off.Enabled = false;
    // The held keys ask for sources and the settings then filter them: Shift asks for anchors and
    // canvas, but "some" allows grid and anchors, so only anchors remain. Alt cancels whatever the
    // other keys ask for. The rows refer to the settings objects above instead of copying them.
    const struct {
        KeyModifiers Held;
        const SvgSnapSettings& Settings;
        SvgSnapMode Expected;
    } cases[] = {
        {None, all, SvgSnapMode::None},
        {Shift, all, SvgSnapMode::PathAnchors | SvgSnapMode::Canvas},
        {Ctrl, all, SvgSnapMode::Grid},
        {KeyModifiers::Meta, all, SvgSnapMode::Grid},
        {Shift | Ctrl, all, SvgSnapMode::Grid | SvgSnapMode::PathAnchors | SvgSnapMode::Canvas},
        {Alt | Shift, all, SvgSnapMode::None},
        {Shift, some, SvgSnapMode::PathAnchors},
        {Shift, off, SvgSnapMode::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SvgSnap::ResolveModes(c.Held, true, c.Settings), c.Expected) << static_cast<int>(c.Held);
    EXPECT_EQ(SvgSnap::ResolveModes(Shift, false, all), SvgSnapMode::None);
}

TEST(SvgSnapTest, PointsSnapPerAxisToAnchorsCanvasGridAndGuides) {
    svg::SvgPathDocument doc;
    // The anchors at x = 100 and x = 106 are both 3 units from the probe at 103. The probe's y of
    // 300 is far from every anchor, so only x can snap.
    doc.SubPaths = svg::MakeList<svg::SvgSubPath>({Open({{100, 0}, {106, 50}, {500, 500}})});
    SvgSnapSettings settings;
    // Equal distances go to the later anchor; the dragged anchor is no candidate.
    EXPECT_EQ(SvgSnap::Snap(doc, 103, 300, 8, SvgSnapMode::PathAnchors, settings).X, 106);
    SvgSnapReferences excluding;
    excluding.ExcludedSubPath = 0;
    excluding.ExcludedNode = 1;
    EXPECT_EQ(SvgSnap::Snap(doc, 103, 300, 8, SvgSnapMode::PathAnchors, settings, excluding).X, 100);
    // The settings' distance overrides the caller's tolerance.
    SvgSnapSettings tight;
    // The probe at 95 is 5 units from the nearest anchor: inside the caller's 20, outside the 2
    // set here.
    tight.Distance = 2;
    EXPECT_FALSE(SvgSnap::Snap(doc, 95, 300, 20, SvgSnapMode::PathAnchors, tight).Snapped());

    SvgSnapReferences canvas;
    // Puts the middle of the canvas at x = 400, which is 3 units from the probe at 397. Its y of 3
    // snaps to the line at 0 in the same call.
    canvas.CanvasMaxX = 800;
    EXPECT_EQ(SvgSnap::Snap(doc, 397, 3, 8, SvgSnapMode::Canvas, settings, canvas),
              (SvgSnapResult{400, 0, SvgSnapMode::Canvas}));
    EXPECT_FALSE(SvgSnap::Snap(doc, 397, 30, 8, SvgSnapMode::Canvas, settings).Snapped());
    EXPECT_FALSE(SvgSnap::Snap(doc, 47, 30, 8, SvgSnapMode::Grid, settings).Snapped()) << "no grid step";

    // Grid, canvas lines and guides are canvas pixels: with the view box
    // (0, 0, 100, 100) on (0, 0)-(200, 200) the 50-pixel grid is every 25
    // units and the guide at x = 120 pixels is x = 60.
    const SvgCanvasMapping twice(0, 0, 100, 100, 0, 0, 200, 200, 0);
    const std::vector<DocumentGuide> guides{{120, GuideDirection::Vertical}};
    SvgSnapReferences framed;
    framed.GridStep = 50;
    framed.Guides = &guides;
    framed.Frame = &twice;
    EXPECT_EQ(SvgSnap::Snap(doc, 27, 48, 4, SvgSnapMode::Grid, settings, framed),
              (SvgSnapResult{25, 50, SvgSnapMode::Grid}));
    // The guide acts although the requested modes are None, so guides do not depend on the held
    // keys. A vertical guide moves x only: 58 goes to 60 and y stays at 90.
    EXPECT_EQ(SvgSnap::Snap(doc, 58, 90, 4, SvgSnapMode::None, settings, framed),
              (SvgSnapResult{60, 90, SvgSnapMode::Guides}));
    // A turned placement has no user-space axis lines for them.
    const SvgCanvasMapping turned(0, 0, 100, 100, 0, 0, 200, 200, 0.5f);
    // The probe below is 2 units from both the guide and a grid line, close enough to snap on the
    // unturned frame. The turn alone is what rules it out.
    framed.Frame = &turned;
    EXPECT_FALSE(SvgSnap::Snap(doc, 58, 48, 4, SvgSnapMode::Grid, settings, framed).Snapped());
}

TEST(SvgSnapTest, AMovingBoxLinesUpWithVisibleEditableObjectsOnly) {
    // "late" lines up as well as "ref" and, being later, would win if it
    // counted; it is hidden.
    const auto rig =
        Rig::Scene(Svg("<rect id=\"ref\" x=\"50\" y=\"0\" width=\"40\" height=\"40\"/>"
                       "<rect id=\"late\" x=\"200\" y=\"0\" width=\"40\" height=\"40\"/>"));
    // Works on a clone and puts it into a scene of the test's own. That scene is passed to the
    // snapping calls directly and is not given to the session.
    auto late = rig->session->Scene()->FindNode(rig->Id("late"))->Clone();
    late->Visible = false;
    const svg::SvgScenePtr scene = svg::SvgSceneOps::ReplaceNode(rig->session->Scene(), late->NodeId, late);
    SvgSnapSettings settings;
    const SvgObjectSnapResult r = SvgSnap::SnapObjects(scene, 10, 10, 30, 30, 8, nullptr, settings);
    // The moving box spans 10 to 30 on both axes, so its middle is at y = 20, the same as the
    // middle of "ref", which runs from 0 to 40. It therefore stays in place and gets a horizontal
    // guide at 20 that spans the width of "ref", 50 to 90. Across, the nearest lines are 20 units
    // apart, beyond the tolerance of 8.
    EXPECT_EQ(r, (SvgObjectSnapResult{10, 10, {{20, false, 50, 90}}})) << ToString(r.Guides.at(0));
    const std::vector<Guid> excluded{rig->Id("ref")};
    EXPECT_TRUE(SvgSnap::SnapObjects(scene, 10, 10, 30, 30, 8, &excluded, settings).Guides.empty());
    settings.Modes = SvgSnapMode::Guides;
    EXPECT_TRUE(SvgSnap::SnapObjects(scene, 10, 10, 30, 30, 8, nullptr, settings).Guides.empty());
}

// ---- Routing and keys ----

TEST(SvgEditControllerTest, ToolsThatDoNotFitTheSessionAreRefusedWithTheirMessage) {
    const auto flat = Rig::Flat();
    flat->tool = ToolKind::Rectangle;
    // A refused press still counts as handled, so the caller does not pass it on to something
    // else.
    EXPECT_TRUE(flat->Press(10, 10));
    EXPECT_EQ(flat->status, "Scene shapes are drawn on a scene object; this shape is edited as a flat path.");

    const auto scene =
        Rig::Scene(Svg("<path id=\"p\" d=\"M10 10 L90 10 L90 90\"/>"
                       "<path id=\"q\" d=\"M200 200 L300 200\" transform=\"translate(5 0)\"/>"));
    // The anchor tools need exactly one path without a transform. Two selected paths fail, and so
    // does "q" alone, because it is translated.
    const struct {
        ToolKind Tool;
        std::vector<const char*> Selected;
        const char* Status;
    } cases[] = {
        {ToolKind::Pen,
         {},
         "The Pen tool draws on a flat path; this object is a scene group. Use Direct Select to move objects."},
        {ToolKind::SvgAddAnchor,
         {"p", "q"},
         "Anchor tools edit a flat path; this object is a scene group. Use Direct Select to move objects."},
        {ToolKind::SvgDeleteAnchor,
         {"q"},
         "Anchor tools edit a flat path; this object is a scene group. Use Direct Select to move objects."},
        {ToolKind::SvgFreeform,
         {},
         "Freeform drawing edits a flat path; this object is a scene group. Use Direct Select to move objects."},
    };
    for (const auto& c : cases) {
        std::vector<Guid> ids;
        for (const char* id : c.Selected) ids.push_back(scene->Id(id));
        scene->session->SetSelectedObjects(ids);
        scene->tool = c.Tool;
        // Several rows expect the same words, so a message left from the row before would hide a
        // tool that reported nothing.
        scene->status.clear();
        EXPECT_TRUE(scene->Press(150, 150));
        EXPECT_EQ(scene->status, c.Status);
    }
    // With one untransformed path selected, Direct Select drags its nodes
    // and the edit lands in that object's path.
    scene->tool = ToolKind::VectorSelect;
    scene->session->SetSelectedObjects({scene->Id("p")});
    // This is the path's second node, index 1. The press selects it and starts the drag, and the
    // changed path is read from the scene after the release.
    scene->Press(90, 10);
    EXPECT_EQ(scene->controller->Nodes().DragKind(), SvgDragKind::Anchor);
    EXPECT_EQ(scene->controller->Nodes().SelectedNode(), 1);
    scene->Move(95, 20);
    scene->controller->HandleRelease();
    const auto* path =
        dynamic_cast<const svg::SvgPathSceneNode*>(scene->session->Scene()->FindNode(scene->Id("p")).get());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ((*(*path->Path->SubPaths)[0].Nodes)[1].Point, (SvgPoint{95, 20}));
}

TEST(SvgEditControllerTest, KeysCycleDeleteAndNudgeTheSelectedNode) {
    const auto rig = Rig::Flat(200);  // two canvas pixels per unit
    rig->SetDocument({Open({{10, 10}, {20, 10}}), Open({{50, 50}, {60, 50}, {60, 60}})});
    SvgEditController& c = *rig->controller;
    EXPECT_TRUE(c.HandleKey(CanvasKey::Tab, None));
    EXPECT_EQ(std::make_pair(c.Nodes().SelectedSubPath(), c.Nodes().SelectedNode()), std::make_pair(0, 0));
    // The last node of the last subpath, from where Tab has nowhere to go but back to the first.
    c.Nodes().SelectNode(1, 2);
    EXPECT_TRUE(c.HandleKey(CanvasKey::Tab, None));
    EXPECT_EQ(std::make_pair(c.Nodes().SelectedSubPath(), c.Nodes().SelectedNode()), std::make_pair(0, 0)) << "wraps";
    // With nothing selected, Tab starts at the first node and Shift+Tab at the last.
    c.Nodes().SelectNode(-1, -1);
    EXPECT_TRUE(c.HandleKey(CanvasKey::Tab, Shift));
    EXPECT_EQ(std::make_pair(c.Nodes().SelectedSubPath(), c.Nodes().SelectedNode()), std::make_pair(1, 2));

    c.Nodes().SelectNode(0, 1);
    // The key is taken even though the deletion is refused, and the open subpath keeps the two
    // nodes it needs.
    EXPECT_TRUE(c.HandleKey(CanvasKey::Backspace, None));
    EXPECT_EQ(rig->status, "Cannot delete: the subpath needs at least 2 nodes (3 when closed)");
    EXPECT_EQ(rig->SubPath(0).NodeCount(), 2u);

    // Shift+Right at zoom 2: ten screen pixels are five canvas pixels, 2.5 units.
    rig->zoom = 2;
    c.Nodes().SelectNode(1, 0);
    EXPECT_TRUE(c.WouldHandleKey(CanvasKey::Right, Shift));
    EXPECT_TRUE(c.HandleKey(CanvasKey::Right, Shift));
    EXPECT_EQ((*rig->SubPath(1).Nodes)[0].Point, (SvgPoint{52.5f, 50}));
    EXPECT_EQ(rig->session->HistoryLabel(), "Edit path");
    // Three nodes allow one deletion. It also clears the selection, which is why the arrow key
    // below is no longer claimed.
    EXPECT_TRUE(c.HandleKey(CanvasKey::Delete, None));
    EXPECT_EQ(rig->SubPath(1).NodeCount(), 2u);
    EXPECT_EQ(c.Nodes().SelectedNode(), -1);
    EXPECT_FALSE(c.WouldHandleKey(CanvasKey::Up, None)) << "no node selected";
}

TEST(SvgEditControllerTest, ASessionChangeDropsTheGestureUnapplied) {
    const auto rig = Rig::Scene(Svg("<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>"));
    // Starts on empty ground and drags back over the rectangle, so that releasing this marquee
    // normally would select "a".
    rig->Press(200, 200);
    rig->Move(5, 5);
    EXPECT_TRUE(rig->controller->Objects().HasMarquee());
    const auto previous = rig->session;
    // Opens the same layer again. The layer id is unchanged, so the controller has to notice the
    // different session object, drop the marquee and leave the old session's selection alone.
    rig->session = rig->engine.Svg().OpenSvgEditSession(rig->engine.GetDocument().Layers.at(0)->Id, 0, nullptr, true);
    EXPECT_TRUE(rig->controller->HandleRelease() == false);
    EXPECT_FALSE(rig->controller->Objects().HasMarquee());
    EXPECT_TRUE(previous->SelectedObjects().empty());
    rig->session = nullptr;
    EXPECT_FALSE(rig->Press(1, 1));
}

// ---- Objects ----

const std::string TwoApart =
    Svg("<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>"
        "<rect id=\"b\" x=\"110\" y=\"10\" width=\"20\" height=\"20\"/>"
        "<g id=\"turned\" transform=\"rotate(90 200 200)\"><rect id=\"inner\" x=\"200\" y=\"200\" width=\"20\" "
        "height=\"20\"/></g>"
        "<rect id=\"locked\" x=\"300\" y=\"300\" width=\"20\" height=\"20\"/>");

TEST(SvgEditControllerTest, PressesSelectAndTheSelectionBoxMovesEveryObjectAlongThePointer) {
    const auto rig = Rig::Scene(TwoApart);
    // Inside "a", which covers 10 to 30 on both axes. The Shift+click that follows hits "b" and
    // adds it.
    rig->Click(20, 20);
    ASSERT_EQ(rig->session->SelectedObjects(), std::vector<Guid>{rig->Id("a")});
    rig->Click(120, 20, Shift);
    ASSERT_EQ(rig->session->SelectedObjects().size(), 2u);
    // Between the two, inside their box: both move, and the last move decides.
    rig->Press(70, 20);
    EXPECT_EQ(rig->controller->Objects().ObjectDragHandle(), SvgObjectHandle::Body);
    // This first move is 20 right and 50 down from the press, the second 5 and 40. Each is
    // measured from the press and replaces the one before, so the result is (5, 40) and not the
    // sum (25, 90).
    rig->Move(90, 70);
    rig->Move(75, 60);
    rig->controller->HandleRelease();
    EXPECT_EQ(rig->TransformOf("a"), (svg::SvgMatrix{1, 0, 0, 1, 5, 40}));
    EXPECT_EQ(rig->TransformOf("b"), (svg::SvgMatrix{1, 0, 0, 1, 5, 40}));
    EXPECT_EQ(rig->session->HistoryLabel(), "Move object");
    // Shift+click on a selected object takes it out without a drag.
    rig->Press(125, 65, Shift);
    EXPECT_FALSE(rig->controller->Objects().HasObjectDrag());
    EXPECT_EQ(rig->session->SelectedObjects(), std::vector<Guid>{rig->Id("a")});
    rig->controller->HandleRelease();

    // An object in a turned group follows the pointer in user space.
    rig->session->SetSelectedObjects({rig->Id("inner")});
    // The quarter turn places the square at 180 to 200 across and 200 to 220 down. Ten units to
    // the right must take its left edge to 190. Applied inside the turned group, the same step
    // would have moved it down instead.
    rig->Drag({190, 210}, {200, 210});
    svg::SvgBounds moved = SvgObjectController::SelectionBounds(*rig->session, *rig->session->Scene());
    EXPECT_NEAR(moved.MinX, 190, 1e-3);
    EXPECT_NEAR(moved.MinY, 200, 1e-3);

    // A locked object keeps its place.
    auto locked = rig->session->Scene()->FindNode(rig->Id("locked"))->Clone();
    locked->Locked = true;
    ASSERT_TRUE(
        rig->session->ReplaceScene(svg::SvgSceneOps::ReplaceNode(rig->session->Scene(), locked->NodeId, locked)));
    rig->session->SetSelectedObjects({rig->Id("locked")});
    // The press does hit the object, but the drag writes no transform and the status gives the
    // reason.
    rig->Drag({310, 310}, {350, 350});
    EXPECT_TRUE(rig->TransformOf("locked").IsIdentity());
    EXPECT_EQ(rig->status, "Object is locked");
}

TEST(SvgEditControllerTest, HandlesResizeSkewAndRotateFromThePressState) {
    const auto rig = Rig::Scene(Svg("<rect id=\"a\" x=\"100\" y=\"100\" width=\"100\" height=\"50\"/>"));
    // Puts the rectangle back to its untransformed place before the next gesture, so each expected
    // matrix can be worked out from the box 100 to 200 by 100 to 150. This replaces the scene, so
    // a revision to compare with is read after it.
    const auto select = [&] {
        auto node = rig->session->Scene()->FindNode(rig->Id("a"))->Clone();
        node->Transform = svg::SvgMatrix::Identity();
        rig->session->ReplaceScene(svg::SvgSceneOps::ReplaceNode(rig->session->Scene(), node->NodeId, node));
        rig->session->SetSelectedObjects({rig->Id("a")});
    };
    select();
    // Shift on a corner keeps the proportions with the larger factor.
    rig->Drag({200, 150}, {250, 160}, None, Shift);
    EXPECT_EQ(rig->TransformOf("a"), (svg::SvgMatrix{1.5f, 0, 0, 1.5f, -50, -50}));
    select();
    // Control on the top edge skews horizontally about the bottom edge.
    rig->Drag({150, 100}, {175, 100}, Ctrl);
    const svg::SvgMatrix skew = rig->TransformOf("a");
    // With C = -0.5 and E = 75, a point at y = 100 shifts by -50 + 75 = 25, as far as the pointer
    // went, and one on the bottom edge at y = 150 by nothing.
    EXPECT_NEAR(skew.C, -0.5f, 1e-5);
    EXPECT_NEAR(skew.E, 75, 1e-3);
    EXPECT_EQ(rig->session->HistoryLabel(), "Skew object");
    select();
    const int revision = rig->session->Revision();
    rig->Drag({200, 100}, {240, 120}, Ctrl);
    EXPECT_EQ(rig->session->Revision(), revision) << "corners do not skew";
    // Shift snaps the turn to 15 degrees; a snapped zero writes nothing.
    const svg::SvgPoint rotate{150, 100 - 16};
    // One pixel sideways, 41 pixels from the box centre, is a turn of about 1.4 degrees. It snaps
    // to zero, and the revision stays as it was.
    rig->Drag(rotate, {151, 84}, None, Shift);
    EXPECT_EQ(rig->session->Revision(), revision);
    // The end point is level with the box centre (150, 125), so the knob goes from straight above
    // it to its right: 90 degrees, already a multiple of 15.
    rig->Drag(rotate, {200, 125}, None, Shift);
    const svg::SvgMatrix turned = rig->TransformOf("a");
    EXPECT_NEAR(std::atan2(turned.B, turned.A), std::numbers::pi / 2, 1e-4);
    EXPECT_EQ(rig->session->HistoryLabel(), "Rotate object");
}

TEST(SvgEditControllerTest, HandleHitsPreferRotateThenTheNearestThenTheEarlier) {
    const auto rig = Rig::Scene(Svg("<rect id=\"a\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"));
    const SvgCanvasMapping& m = *rig->controller->Context().Mapping();
    // On a box this small the handles are 3 pixels apart and their reaches overlap. At x = 102 the
    // top centre handle at 103 is nearer than the corner at 100. At 101.5 both are 1.5 away and
    // the corner wins by coming first.
    const svg::SvgBounds tiny{100, 100, 106, 106};
    EXPECT_EQ(rig->controller->Objects().HitTestHandle(tiny, m, 100, 100), SvgObjectHandle::TopLeft);
    EXPECT_EQ(rig->controller->Objects().HitTestHandle(tiny, m, 102, 100), SvgObjectHandle::TopCenter);
    EXPECT_EQ(rig->controller->Objects().HitTestHandle(tiny, m, 101.5f, 100), SvgObjectHandle::TopLeft) << "tie";
    // The knob sits 16 above the box at (103, 84), 4 pixels from this point.
    EXPECT_EQ(rig->controller->Objects().HitTestHandle(tiny, m, 103, 88), SvgObjectHandle::Rotate);
    EXPECT_EQ(rig->controller->Objects().HitTestHandle({0, 0, 0, 0}, m, 0, 0), SvgObjectHandle::None);
}

TEST(SvgEditControllerTest, MarqueeSelectsWhatItTouchesAndShiftAddsToTheSelection) {
    const auto rig =
        Rig::Scene(Svg("<g id=\"g\"><rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>"
                       "<rect id=\"a2\" x=\"40\" y=\"10\" width=\"20\" height=\"20\"/></g>"
                       "<rect id=\"hid\" x=\"10\" y=\"100\" width=\"20\" height=\"20\" display=\"none\"/>"
                       "<rect id=\"b\" x=\"200\" y=\"200\" width=\"20\" height=\"20\"/>"));
    // The box covers part of "a" and not "a2", yet the whole group is selected, since objects
    // inside a group count as the group. It also runs over "hid", which is not displayed and so is
    // left out.
    rig->Drag({0, 0}, {15, 150});
    EXPECT_EQ(rig->session->SelectedObjects(), std::vector<Guid>{rig->Id("g")});
    rig->Drag({190, 190}, {205, 205}, Shift);
    EXPECT_EQ(rig->session->SelectedObjects(), (std::vector<Guid>{rig->Id("g"), rig->Id("b")}));
    // A click on empty ground without Shift is a marquee of no size and clears the selection.
    rig->Click(300, 300);
    EXPECT_TRUE(rig->session->SelectedObjects().empty());
}

TEST(SvgEditControllerTest, ThePivotComesFromAltOrAnOffsetAndTheTurnUsesIt) {
    const auto rig = Rig::Scene(Svg("<rect id=\"a\" x=\"100\" y=\"100\" width=\"100\" height=\"50\"/>"));
    rig->session->SetSelectedObjects({rig->Id("a")});
    SvgEditController& c = *rig->controller;
    // The offset counts from the top left corner of the selection box: 100 + 4 and 100 + 2.
    c.Objects().PlacePivotFromOffset("4,2");
    EXPECT_EQ(c.Objects().Pivot(), (SvgPoint{104, 102}));
    // Anything other than two numbers with one comma between them is ignored and the pivot stays.
    // "1,000,2" fails because a comma separates values and does not group digits.
    for (const char* text : {"4;2", "4", "4,2,1", "1,000,2", "a,b"}) {
        c.Objects().PlacePivotFromOffset(text);
        EXPECT_EQ(c.Objects().Pivot(), (SvgPoint{104, 102})) << text;
    }
    // An Alt+click away from the selection removes the pivot; one on it, as below, places the
    // pivot there. At the corner this takes precedence over the resize handle.
    rig->Click(300, 300, Alt);
    EXPECT_FALSE(c.Objects().Pivot());
    rig->Click(100, 100, Alt);
    EXPECT_EQ(c.Objects().Pivot(), (SvgPoint{100, 100}));
    EXPECT_FALSE(c.Objects().HasObjectDrag());
    // Carries the knob around the pivot by about 125 degrees. A point that a turn leaves in place
    // is its centre, so the check below shows that the pivot was used and not the middle of the
    // box.
    rig->Drag({150, 84}, {84, 150});
    ExpectNear(svg::SvgMatrix(rig->TransformOf("a")).Apply({100, 100}), {100, 100});
}

// ---- Anchor and pen tools ----

TEST(SvgEditControllerTest, ThePenDrawsClosesResumesAndShapesHandles) {
    const auto rig = Rig::Flat(200);
    rig->tool = ToolKind::Pen;
    rig->Click(10, 10);
    rig->Click(50, 10);
    rig->Click(50, 50);
    const int edits = rig->edits;
    // Half a unit from the first anchor is one canvas pixel along each axis, near enough to count
    // as a click on it. The path closes and no fourth node is added.
    rig->Click(10.5f, 10.5f);
    ASSERT_EQ(rig->session->Document()->SubPaths->size(), 1u);
    EXPECT_TRUE(rig->SubPath(0).Closed);
    EXPECT_EQ(rig->SubPath(0).NodeCount(), 3u);
    EXPECT_EQ(rig->session->HistoryLabel(), "Close pen subpath");
    EXPECT_EQ(rig->edits, edits + 1) << "the objects panel and the status hear of the close";

    // Two anchors and a click on the first: still open, and the pen ends.
    rig->Click(100, 100);
    rig->Click(150, 100);
    // Closing takes three nodes, so this click only ends the subpath, and the next one starts
    // another.
    rig->Click(100, 100);
    EXPECT_FALSE(rig->SubPath(1).Closed);
    rig->Click(170, 170);
    EXPECT_EQ(rig->session->Document()->SubPaths->size(), 3u) << "a new subpath";

    // A drag from the first anchor of a new path leaves a pending out
    // handle; the next anchor's segment is a cubic that starts with it.
    const auto fresh = Rig::Flat(200);
    fresh->tool = ToolKind::Pen;
    fresh->Drag({10, 10}, {20, 0});
    EXPECT_EQ(fresh->controller->Nodes().PenPendingHandle(), (SvgPoint{20, 0}));
    fresh->Click(60, 10);
    const auto& nodes = *fresh->SubPath(0).Nodes;
    EXPECT_EQ(nodes[0].OutControl, (SvgPoint{20, 0}));
    EXPECT_EQ(nodes[1].SegmentKind, svg::SvgSegmentKind::Cubic);
    // The plain click gives this end no handle of its own, so its control falls on the pending
    // handle.
    EXPECT_EQ(nodes[1].InControl, (SvgPoint{20, 0}));
    // Dragging out of the second anchor mirrors the in handle; Alt keeps
    // only that one.
    fresh->Drag({100, 10}, {110, 20}, Alt);
    // Reads the list from the session again, because "nodes" was taken before the third anchor
    // existed.
    const auto& third = (*fresh->SubPath(0).Nodes)[2];
    EXPECT_EQ(third.InControl, (SvgPoint{90, 0}));
    EXPECT_FALSE(third.OutControl);
}

TEST(SvgEditControllerTest, AnchorToolsInsertDeleteAndConvertWithinTheirReach) {
    const auto rig = Rig::Flat();
    rig->SetDocument({Open({{10, 50}, {90, 50}, {90, 90}})});
    rig->tool = ToolKind::SvgAddAnchor;
    rig->Click(50, 50 + 26);  // 26 screen pixels off the segment
    EXPECT_EQ(rig->SubPath(0).NodeCount(), 4u);
    EXPECT_EQ(rig->session->HistoryLabel(), "Insert anchor");
    // Forty pixels from both the horizontal and the vertical segment, so no anchor is inserted.
    // The click is dropped and the count stays at four.
    rig->Click(50, 50 + 40);
    EXPECT_EQ(rig->SubPath(0).NodeCount(), 4u);

    rig->tool = ToolKind::SvgDeleteAnchor;
    rig->Click(90, 90 + 10);
    EXPECT_EQ(rig->SubPath(0).NodeCount(), 4u) << "10 px is beyond reach";
    // A distance of exactly 8 pixels still reaches the anchor, while 10 did not.
    rig->Click(90, 90 + 8);
    EXPECT_EQ(rig->SubPath(0).NodeCount(), 3u);

    rig->tool = ToolKind::SvgConvertAnchor;
    rig->SetDocument({Open({{0, 50}, {20, 50}, {90, 80}})});
    // Each click moves the same anchor one step on from the kind the last click left, so the order
    // of this list matters. The third click brings it back to the corner it began as.
    for (const char* kind : {"smooth", "symmetric", "corner"}) {
        rig->Click(20, 50);
        EXPECT_EQ(rig->status, std::string("Anchor is now ") + kind);
    }
}

// ---- Freeform, shapes ----

TEST(SvgEditControllerTest, FreeformStrokesKeepSpacedSamplesAndCloseNearTheirStart) {
    const auto rig = Rig::Flat();
    rig->tool = ToolKind::SvgFreeform;
    rig->Press(10, 10);
    EXPECT_FALSE(rig->Move(11, 10)) << "closer than 2 px";
    // With the press this makes five samples, the skipped one not counted. The last is about 5.4
    // pixels from the first, which closes the stroke and folds the two into one, leaving four
    // nodes.
    for (SvgPoint p : {SvgPoint{40, 10}, {40, 40}, {10, 40}, {15, 12}}) rig->Move(p.X, p.Y);
    rig->controller->HandleRelease();
    ASSERT_EQ(rig->session->Document()->SubPaths->size(), 1u);
    EXPECT_TRUE(rig->SubPath(0).Closed);
    EXPECT_EQ(rig->SubPath(0).NodeCount(), 4u) << "the last sample merged into the first";
    EXPECT_EQ(rig->session->HistoryLabel(), "Draw freeform stroke");

    rig->Press(60, 60);
    rig->Move(90, 60);
    // Less than 3 pixels from the start, so the stroke closes too. Merging would leave two nodes,
    // fewer than a closed path needs, so all three are kept.
    rig->Move(62, 62);
    rig->controller->HandleRelease();
    EXPECT_TRUE(rig->SubPath(1).Closed);
    EXPECT_EQ(rig->SubPath(1).NodeCount(), 3u) << "three nodes close without merging";
}

TEST(SvgEditControllerTest, ShapeToolsInsertSceneObjectsOfTheDraggedBox) {
    const auto rig = Rig::Scene(Svg("<rect id=\"a\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"));
    // Relies on a shape tool selecting what it has just inserted. Call it again after each drag,
    // as it looks up the selection of that moment.
    const auto added = [&]() { return rig->session->Scene()->FindNode(rig->session->SelectedObjects().at(0)); };
    rig->tool = ToolKind::Rectangle;
    // Dragged from the bottom right to the top left. The box is put in order first, so its origin
    // is (50, 20) and its size stays positive.
    rig->Drag({150, 120}, {50, 20});
    const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(added().get());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(std::make_tuple(rect->X, rect->Y, rect->Width, rect->Height), std::make_tuple(50.f, 20.f, 100.f, 100.f));
    EXPECT_EQ(rig->status, "Added rectangle");
    EXPECT_EQ(rig->session->HistoryLabel(), "Draw rectangle");

    rig->tool = ToolKind::Star;
    rig->Drag({0, 0}, {100, 100});
    const auto* star = dynamic_cast<const svg::SvgPolySceneNode*>(added().get());
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Name, "Star");
    EXPECT_TRUE(star->Closed);
    // Five tips with an inner corner after each.
    EXPECT_EQ(star->Points->size(), 10u);

    rig->tool = ToolKind::Line;
    rig->Drag({0, 0}, {30, 40});
    const auto line = added();
    // A line encloses nothing to fill, so it gets no fill, and a black stroke one unit wide makes
    // it visible.
    EXPECT_TRUE(line->Style.Fill.IsNone());
    EXPECT_TRUE(line->Style.Stroke.PaintsLike(svg::SvgPaint::Solid(Rgba{0, 0, 0, 255})));
    EXPECT_EQ(line->Style.StrokeWidth, 1);

    rig->tool = ToolKind::Ellipse;
    const int revision = rig->session->Revision();
    // One unit wide is too thin for a shape even at a height of 30. Nothing is inserted, and the
    // status tells the user how to draw one.
    rig->Drag({0, 0}, {1, 30});
    EXPECT_EQ(rig->status, "Drag to draw an ellipse");
    EXPECT_EQ(rig->session->Revision(), revision);
}

// ---- Overlay ----

TEST(SvgEditOverlayTest, TheNodeOverlayListsContoursSquaresHandlesAndTheSnapMark) {
    const auto rig = Rig::Flat();
    rig->zoom = 2;
    rig->SetDocument({Open({{10, 10}, {50, 10}, {50, 50}}), Open({{80, 80}})});
    SvgEditController& c = *rig->controller;
    auto count = [](const std::vector<SvgOverlayItem>& items, SvgOverlayItem::Shape shape, Rgba fill) {
        return std::count_if(items.begin(), items.end(), [&](const SvgOverlayItem& i) {
            return i.Kind == shape && i.Brush == std::optional<Rgba>(fill);
        });
    };
    std::vector<SvgOverlayItem> items = c.BuildOverlay();
    // Two contour lines for the open three-node path, none for the lone node, and a square for
    // each of the four nodes. The lines come first, so the squares start at index 2.
    ASSERT_EQ(items.size(), 6u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(items[i].Kind, SvgOverlayItem::Shape::Line);
        EXPECT_EQ(items[i].PenColor, SvgOverlayColors::Accent);
        EXPECT_EQ(items[i].PenWidth, 1.5f);
    }
    EXPECT_EQ(count(items, SvgOverlayItem::Shape::Rect, SvgOverlayColors::White), 4);
    // The squares are 6 px on screen wherever the zoom is; the first sits at
    // the node's screen point (10, 10) * 2 + (5, 7).
    EXPECT_EQ(items[2].Points, (std::vector<PointD>{{22, 24}, {28, 30}}));
    EXPECT_EQ(c.Nodes().ContourBuilds(), 1);
    c.BuildOverlay();
    EXPECT_EQ(c.Nodes().ContourBuilds(), 1) << "cached per revision";

    // A smooth middle node shows its two handles; its square turns accent.
    std::vector<svg::SvgPathNode> curve{svg::SvgPathNode::Corner(10, 10),
                                        svg::SvgPathNode::Smooth(50, 10, 40, 10, 60, 10),
                                        svg::SvgPathNode::Corner(90, 10)};
    rig->SetDocument({{svg::MakeList(std::move(curve)), true, nullptr}});
    c.Nodes().SelectNode(0, 1);
    items = c.BuildOverlay();
    EXPECT_EQ(count(items, SvgOverlayItem::Shape::Ellipse, SvgOverlayColors::White), 2);
    EXPECT_EQ(count(items, SvgOverlayItem::Shape::Rect, SvgOverlayColors::Accent), 1);
    // The new document forced one more build.
    EXPECT_EQ(c.Nodes().ContourBuilds(), 2);

    // A drag that snaps shows the orange diamond until the release.
    rig->Press(90, 10);
    // Shift turns on snapping to anchors, and x = 49 is one unit from the middle anchor at 50. The
    // dragged node itself does not count as a target.
    rig->Move(49, 30, Shift);
    items = c.BuildOverlay();
    EXPECT_EQ(count(items, SvgOverlayItem::Shape::Polygon, SvgOverlayColors::Snap), 1);
    c.HandleRelease();
    EXPECT_EQ(count(c.BuildOverlay(), SvgOverlayItem::Shape::Polygon, SvgOverlayColors::Snap), 0);
}

TEST(SvgEditOverlayTest, TheSceneOverlayShowsTheBoxPivotAndMarqueeAtTheirScreenPlaces) {
    const auto rig =
        Rig::Scene(Svg("<rect id=\"a\" x=\"100\" y=\"100\" width=\"100\" height=\"50\"/>"
                       "<line id=\"dot\" x1=\"5\" y1=\"5\" x2=\"5\" y2=\"5\"/>"));
    rig->zoom = 2;
    SvgEditController& c = *rig->controller;
    EXPECT_TRUE(c.BuildOverlay().empty());
    rig->session->SetSelectedObjects({rig->Id("dot")});
    // The line has no length in either direction, so there is no box to draw handles around.
    EXPECT_TRUE(c.BuildOverlay().empty()) << "a point-sized selection";
    rig->session->SetSelectedObjects({rig->Id("a")});
    // Box, rotate stem and knob, eight handles.
    EXPECT_EQ(c.BuildOverlay().size(), 11u);
    c.Objects().PlacePivotFromOffset("0,0");
    // The pivot mark adds three items to the eleven.
    EXPECT_EQ(c.BuildOverlay().size(), 14u);

    rig->session->SetSelectedObjects({});
    // With the selection emptied first, the marquee is the only item in the list. Its corners go
    // through the zoom and the shift: (40, 30) becomes 40 * 2 + 5 = 85 and 30 * 2 + 7 = 67.
    rig->Press(10, 10);
    rig->Move(40, 30);
    const std::vector<SvgOverlayItem> items = c.BuildOverlay();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Brush, SvgOverlayColors::MarqueeFill);
    EXPECT_EQ(items[0].PenColor, SvgOverlayColors::MarqueePen);
    EXPECT_EQ(items[0].Points, (std::vector<PointD>{{25, 27}, {85, 67}}));
}

TEST(SvgEditOverlayTest, GradientKnobsSitOnTheObjectAndDraggingThemRewritesTheGradient) {
    const auto rig = Rig::Scene(
        Svg("<defs><linearGradient id=\"lin\" x1=\"0\" y1=\"0.5\" x2=\"1\" y2=\"0.5\">"
            "<stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/></linearGradient>"
            "<radialGradient id=\"rad\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\">"
            "<stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/></radialGradient></defs>"
            "<rect id=\"a\" x=\"100\" y=\"100\" width=\"200\" height=\"100\" fill=\"url(#lin)\"/>"
            "<rect id=\"b\" x=\"100\" y=\"250\" width=\"200\" height=\"100\" fill=\"url(#rad)\"/>"
            "<g transform=\"translate(0 -90)\"><rect id=\"c\" x=\"0\" y=\"100\" width=\"50\" height=\"50\" "
            "fill=\"url(#lin)\"/></g>"));
    SvgEditController& c = *rig->controller;
    // Selects the object as well as reading its gradient, so each call also decides which object's
    // knobs the next drag takes hold of. The result is a reading of that moment and has to be
    // fetched again after a drag.
    const auto gradientOf = [&](const char* id) {
        rig->session->SetSelectedObjects({rig->Id(id)});
        return c.GradientKnobs().SelectedGradientForHandles(*rig->session, *rig->session->Scene());
    };
    auto lin = gradientOf("a");
    ASSERT_TRUE(lin);
    // Gradient coordinates are fractions of the object's box. The start (0, 0.5) on a box of 200
    // by 100 at (100, 100) is the middle of its left edge, (100, 150).
    ExpectNear(lin->ToUser.Apply(SvgGradientKnobController::GradientHandlePoint(
                   lin->Gradient, SvgGradientKnobController::GradientHandle::LinearStart)),
               {100, 150});
    ExpectNear(lin->ToUser.Apply({lin->Gradient.X2, lin->Gradient.Y2}), {300, 150});
    // The new end is (250 - 100) / 200 = 0.75 across and (100 - 100) / 100 = 0 down.
    rig->Drag({300, 150}, {250, 100});
    lin = gradientOf("a");
    EXPECT_NEAR(lin->Gradient.X2, 0.75f, 1e-5);
    EXPECT_NEAR(lin->Gradient.Y2, 0, 1e-5);
    EXPECT_EQ(rig->session->HistoryLabel(), "Move gradient handle");

    // Centre and focal point travel together unless Control holds the focal.
    auto rad = gradientOf("b");
    // Picks up the centre of the box, where the focal point lies too. Fifty units on a width of
    // 200 add 0.25 to both.
    rig->Drag({200, 300}, {250, 300});
    rad = gradientOf("b");
    EXPECT_NEAR(rad->Gradient.Cx, 0.75f, 1e-5);
    EXPECT_NEAR(rad->Gradient.Fx, 0.75f, 1e-5);
    // Centre and focal point share this spot as well; the press takes the centre, and Control
    // leaves the focal point behind at 0.75.
    rig->Drag({250, 300}, {200, 300}, Ctrl);
    rad = gradientOf("b");
    EXPECT_NEAR(rad->Gradient.Cx, 0.5f, 1e-5);
    EXPECT_NEAR(rad->Gradient.Fx, 0.75f, 1e-5);
    // The radius knob dragged 50 units right of the centre on a 200-wide box.
    rig->Drag({300, 300}, {250, 300});
    EXPECT_NEAR(gradientOf("b")->Gradient.R, 0.25f, 1e-5);

    // The knobs follow the object's groups.
    lin = gradientOf("c");
    // In its group the start is at (0, 125), the middle of the left edge, and the group's shift of
    // -90 brings it to 35. The drag on "a" changed only the end point, so it has no bearing here.
    ExpectNear(lin->ToUser.Apply({lin->Gradient.X1, lin->Gradient.Y1}), {0, 35});

    // Knobs belong to one object, so a selection of two offers none, although both have a
    // gradient.
    rig->session->SetSelectedObjects({rig->Id("a"), rig->Id("b")});
    EXPECT_FALSE(c.GradientKnobs().SelectedGradientForHandles(*rig->session, *rig->session->Scene()));
}

}  // namespace
}  // namespace zamo
