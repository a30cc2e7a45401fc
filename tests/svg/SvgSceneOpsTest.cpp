/*
 * Exercises the edits on an SVG scene: inserting, removing, replacing, grouping, duplicating,
 * cloning and detaching, plus the polygon and star point builders. An edit takes a scene and
 * returns a new document that shares its untouched nodes with the old one; a refused edit returns
 * the scene it was given together with a reason. Edits are therefore chained by passing on the
 * document of the previous result. One test also draws the scene before and after its edits, and
 * again after writing and parsing it, and compares the pixels.
 */
#include "svg/SvgSceneOps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SvgSceneTestUtil.h"
#include "core/Errors.h"
#include "document/Layer.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneWriter.h"

namespace zamo::svg {
namespace {

// The rectangles all have the same geometry, so the tests tell them apart by name.
std::shared_ptr<SvgRectSceneNode> Rect(std::string name) {
    auto r = test::RectNode(0, 0, 10, 10);
    r->Name = std::move(name);
    return r;
}

using test::GroupOf;
using test::SceneOf;

// Lists the names of the direct children in document order. The parent must have a child list,
// because it is dereferenced without a check.
std::vector<std::string> Names(const SvgSceneNode& parent) {
    std::vector<std::string> names;
    for (const auto& c : *parent.Children) names.push_back(c->Name);
    return names;
}

// The reference points into the node itself, so the document that holds the node must outlive it.
const SvgUseSceneNode& AsUse(const SvgNodePtr& n) {
    EXPECT_EQ(n->Kind(), SvgElementKind::Use);
    return static_cast<const SvgUseSceneNode&>(*n);
}

TEST(SvgSceneOpsTest, RefusalsKeepTheSceneAndGiveTheReason) {
    constexpr const char* kChangesRender =
        "This group carries a transform, opacity, clip, mask, filter, blend mode, isolation or hidden state; its "
        "children cannot be promoted without changing the render";
    // Each node below sets up one kind of refusal: groups whose own state affects their children,
    // a group that an instance refers to, and instances that are unresolved, resized or placed
    // inside their own definition.
    auto a = Rect("A"), b = Rect("B");
    auto inner = Rect("inner");
    auto moved = GroupOf({inner});
    moved->Transform = {2, 0, 0, 2, 0, 0};
    auto clipped = GroupOf({Rect("c")});
    clipped->ClipPathId = "clip";
    auto isolated = GroupOf({Rect("i")});
    isolated->Isolated = true;
    auto shared = GroupOf({Rect("s")});
    shared->SvgId = "shared";
    auto instance = std::make_shared<SvgUseSceneNode>();
    instance->ReferenceId = "shared";
    auto use = std::make_shared<SvgUseSceneNode>();
    use->ReferenceId = "missing";
    auto sized = std::make_shared<SvgUseSceneNode>();
    sized->Width = 5;
    auto looping = std::make_shared<SvgUseSceneNode>();
    looping->ReferenceId = "loop";
    auto loop = GroupOf({looping});
    loop->SvgId = "loop";
    const auto scene = SceneOf({a, b, moved, clipped, isolated, shared, instance, use, sized, loop});
    const Guid root = scene->Root->NodeId, stranger = Guid::NewGuid();
    std::vector<Guid> ids;
    std::optional<Guid> id;

    // Every edit starts from the same scene. Since edits do not change their input, no case
    // influences another and their order is free.
    struct Case {
        SvgSceneEditResult result;
        const char* reason;
    } cases[] = {
        {SvgSceneOps::Insert(scene, stranger, Rect("x")), "Container not found"},
        {SvgSceneOps::Insert(scene, a->NodeId, Rect("x")), "Target node cannot contain children"},
        {SvgSceneOps::Insert(scene, root, b), "A node with this identity is already in the document"},
        {SvgSceneOps::Remove(scene, root), "The document root cannot be removed"},
        {SvgSceneOps::Remove(scene, stranger), "Node not found"},
        {SvgSceneOps::Group(scene, {a->NodeId}, "g"), "Select at least two objects to group"},
        {SvgSceneOps::Group(scene, {stranger, a->NodeId}, "g"), "Selected object not found"},
        {SvgSceneOps::Group(scene, {root, a->NodeId}, "g"), "Top-level objects cannot be grouped by this command"},
        {SvgSceneOps::Group(scene, {a->NodeId, inner->NodeId}, "g"), "All grouped objects must share the same parent"},
        {SvgSceneOps::Ungroup(scene, root), "The document root cannot be dissolved"},
        {SvgSceneOps::Ungroup(scene, a->NodeId), "Group not found"},
        {SvgSceneOps::Ungroup(scene, moved->NodeId), kChangesRender},
        {SvgSceneOps::Ungroup(scene, clipped->NodeId), kChangesRender},
        {SvgSceneOps::Ungroup(scene, isolated->NodeId), kChangesRender},
        {SvgSceneOps::Ungroup(scene, shared->NodeId),
         "Clone instances refer to this group; its children cannot be promoted without changing the render"},
        {SvgSceneOps::Duplicate(scene, {}, ids), "Nothing is selected to duplicate"},
        {SvgSceneOps::Duplicate(scene, {stranger}, ids), "Node not found"},
        {SvgSceneOps::Duplicate(scene, {root}, ids), "The document root cannot be copied"},
        {SvgSceneOps::Clone(scene, {}, ids), "Nothing is selected to clone"},
        {SvgSceneOps::Clone(scene, {root}, ids), "The document root cannot be cloned"},
        {SvgSceneOps::MakeUnique(scene, a->NodeId, id), "The selected object is not a clone instance"},
        {SvgSceneOps::MakeUnique(scene, sized->NodeId, id),
         "The instance overrides the definition's size, so it cannot be detached losslessly"},
        {SvgSceneOps::MakeUnique(scene, use->NodeId, id), "The reference \"missing\" cannot be resolved"},
        {SvgSceneOps::MakeUnique(scene, looping->NodeId, id), "The instance lies inside the definition it refers to"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.Success) << c.reason;
        // The very same document pointer comes back, so a caller can tell by comparing pointers
        // that nothing changed.
        EXPECT_EQ(c.result.Document, scene) << c.reason;
        EXPECT_EQ(c.result.Reason.value_or(""), c.reason);
    }
    // Null arguments throw, unlike the refusals above, which are returned as results with a
    // reason.
    EXPECT_THROW(SvgSceneOps::Remove(nullptr, root), ArgumentNullError);
    EXPECT_THROW(SvgSceneOps::Insert(scene, root, nullptr), ArgumentNullError);
}

TEST(SvgSceneOpsTest, InsertRemoveAndReplaceShareUntouchedSubtrees) {
    auto a = Rect("A"), inner = Rect("inner");
    auto group = GroupOf({inner});
    const auto scene = SceneOf({a, group});
    const auto inserted = SvgSceneOps::InsertAt(scene, group->NodeId, -5, Rect("first"));
    ASSERT_TRUE(inserted.Success);
    const auto newGroup = inserted.Document->FindNode(group->NodeId);
    // The index of -5 is clamped to the front, so the new node comes before the existing one.
    EXPECT_EQ(Names(*newGroup), (std::vector<std::string>{"first", "inner"}));
    // The nodes on the way to the change are rebuilt; the sibling is the same object in both
    // documents.
    EXPECT_EQ((*inserted.Document->Root->Children)[0], a);
    EXPECT_EQ(scene->Root->Children->size(), 2u);

    const auto removed = SvgSceneOps::Remove(inserted.Document, inner->NodeId);
    EXPECT_EQ(Names(*removed.Document->FindNode(group->NodeId)), (std::vector<std::string>{"first"}));

    auto renamed = With(*a, [](SvgRectSceneNode& r) { r.Name = "renamed"; });
    // The replacement must carry the id of the node it replaces. A different id or an unknown
    // target returns the scene itself.
    EXPECT_EQ(SvgSceneOps::ReplaceNode(scene, a->NodeId, Rect("other")), scene);
    EXPECT_EQ(SvgSceneOps::ReplaceNode(scene, Guid::NewGuid(), Rect("other")), scene);
    // Here the id matches, but a rectangle cannot take the place of the root, so the scene comes
    // back unchanged.
    EXPECT_EQ(SvgSceneOps::ReplaceNode(scene, scene->Root->NodeId,
                                       With(*a, [&](SvgRectSceneNode& r) { r.NodeId = scene->Root->NodeId; })),
              scene);
    // The renamed copy was made by With and so kept the id of the original, which makes the
    // replacement valid.
    const auto replaced = SvgSceneOps::ReplaceNode(scene, a->NodeId, renamed);
    EXPECT_EQ(replaced->FindNode(a->NodeId)->Name, "renamed");
    EXPECT_EQ((*replaced->Root->Children)[1], group);
}

TEST(SvgSceneOpsTest, GroupingKeepsDocumentOrderAndUngroupingPromotes) {
    auto a = Rect("A"), x = Rect("X"), b = Rect("B");
    const auto scene = SceneOf({a, x, b});
    const auto grouped = SvgSceneOps::Group(scene, {b->NodeId, a->NodeId}, "pair");
    ASSERT_TRUE(grouped.Success);
    const auto& root = *grouped.Document->Root;
    // The ids were passed as B, A, but the group holds A, B in document order. It takes the place
    // of the first member, ahead of X.
    EXPECT_EQ(Names(root), (std::vector<std::string>{"pair", "X"}));
    EXPECT_EQ(Names(*(*root.Children)[0]), (std::vector<std::string>{"A", "B"}));

    auto almost = GroupOf({Rect("1"), Rect("2")});
    almost->Opacity = 0.99f;
    // There is no tolerance for opacity: even 0.99 would change the picture if the group
    // disappeared.
    EXPECT_FALSE(SvgSceneOps::Ungroup(SceneOf({almost}), almost->NodeId).Success);
    auto plain = GroupOf({Rect("1"), Rect("2")});
    plain->Name = "plain";
    const auto promoted = SvgSceneOps::Ungroup(SceneOf({x, plain, b}), plain->NodeId);
    ASSERT_TRUE(promoted.Success);
    // The children take over the group's position, so they appear between X and B in their old
    // order.
    EXPECT_EQ(Names(*promoted.Document->Root), (std::vector<std::string>{"X", "1", "2", "B"}));
}

TEST(SvgSceneOpsTest, DuplicatesGetFreshIdentities) {
    auto a = Rect("A");
    a->SvgId = "a";
    auto taken = Rect("T");
    taken->SvgId = "aCopy1";
    const auto scene = SceneOf({a, taken});
    std::vector<Guid> ids;
    const auto result = SvgSceneOps::Duplicate(scene, {a->NodeId, taken->NodeId}, ids);
    ASSERT_TRUE(result.Success);
    ASSERT_EQ(ids.size(), 2u);
    const auto& children = *result.Document->Root->Children;
    ASSERT_EQ(children.size(), 4u);
    // A copy is placed directly after its original, giving A, its copy, T, its copy.
    EXPECT_EQ(children[1]->NodeId, ids[0]);
    // The first candidate, aCopy1, is already used in the scene, so the number goes up to 2. The
    // copy of aCopy1 adds a suffix to the whole name instead of counting on from it.
    EXPECT_EQ(children[1]->SvgId, "aCopy2");
    EXPECT_EQ(children[3]->SvgId, "aCopy1Copy1");
    EXPECT_NE(ids[0], a->NodeId);
}

TEST(SvgSceneOpsTest, ClonesShareADefinitionAndDetachBack) {
    auto rect = Rect("R");
    const auto scene = SceneOf({rect});
    std::vector<Guid> ids;
    const auto cloned = SvgSceneOps::Clone(scene, {rect->NodeId}, ids);
    ASSERT_TRUE(cloned.Success);
    const auto& children = *cloned.Document->Root->Children;
    // Cloning a plain shape turns one node into three: an instance in its old place, a hidden
    // group serving as the definition, and the new instance.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(AsUse(children[0]).ReferenceId, "symbol");
    EXPECT_EQ(children[1]->Name, "symbol");
    EXPECT_FALSE(children[1]->Visible);
    // The original node moves into the definition as the same object, so its id now belongs to the
    // definition's content.
    EXPECT_EQ((*children[1]->Children)[0], rect);
    EXPECT_EQ(AsUse(children[2]).ReferenceId, "symbol");
    EXPECT_EQ(ids, std::vector<Guid>{children[2]->NodeId});

    // Cloning an instance adds another beside it.
    const auto again = SvgSceneOps::Clone(cloned.Document, {children[0]->NodeId}, ids);
    // The existing definition is reused, so one node is added and not three. The new instance
    // follows directly after the one it was cloned from.
    ASSERT_EQ(again.Document->Root->Children->size(), 4u);
    EXPECT_EQ(AsUse((*again.Document->Root->Children)[1]).ReferenceId, "symbol");

    // The clone structure survives writing and reading back.
    const auto parsed = SvgSceneParser::Parse(SvgSceneWriter::WriteCore(*cloned.Document)).Scene;
    int uses = 0;
    parsed->Visit([&](const SvgSceneNode& n) { uses += n.Kind() == SvgElementKind::Use; });
    EXPECT_EQ(uses, 2);

    // Detaching the instance at (10, 5): the content moves there.
    auto shifted = std::static_pointer_cast<const SvgUseSceneNode>(children[2]);
    auto placed = With(*shifted, [](SvgUseSceneNode& u) { u.X = 10, u.Y = 5; });
    // The changed instance has kept its id, so it can be swapped in for the old one.
    const auto withPlaced = SvgSceneOps::ReplaceNode(cloned.Document, placed->NodeId, placed);
    std::optional<Guid> newId;
    const auto first = SvgSceneOps::MakeUnique(withPlaced, placed->NodeId, newId);
    ASSERT_TRUE(first.Success);
    const auto copy = first.Document->FindNode(*newId);
    // The instance's X and Y become a translation on the copy.
    EXPECT_EQ(copy->Transform, (SvgMatrix{1, 0, 0, 1, 10, 5}));
    EXPECT_NE(copy->NodeId, rect->NodeId);
    EXPECT_EQ(first.Document->Root->Children->size(), 3u);  // the other instance keeps the symbol
    const auto last = SvgSceneOps::MakeUnique(first.Document, children[0]->NodeId, newId);
    ASSERT_TRUE(last.Success);
    // Detaching the last instance removes the definition as well, since nothing refers to it any
    // more. Two ordinary rectangles remain.
    EXPECT_EQ(Names(*last.Document->Root), (std::vector<std::string>{"R", "R"}));
}

TEST(SvgSceneOpsTest, DetachingKeepsTheInstancesOwnPlacementAndOpacity) {
    auto rect = Rect("R");
    std::vector<Guid> ids;
    const auto cloned = SvgSceneOps::Clone(SceneOf({rect}), {rect->NodeId}, ids);
    auto use = std::static_pointer_cast<const SvgUseSceneNode>(cloned.Document->FindNode(ids[0]));
    const auto moved = With(*use, [](SvgUseSceneNode& u) {
        u.Transform = {2, 0, 0, 2, 0, 0};
        u.X = 3;
    });
    std::optional<Guid> newId;
    const auto plain =
        SvgSceneOps::MakeUnique(SvgSceneOps::ReplaceNode(cloned.Document, use->NodeId, moved), use->NodeId, newId);
    // X is applied inside the instance's transform, so an offset of 3 under a scale of 2 becomes a
    // translation of 6.
    EXPECT_EQ(plain.Document->FindNode(*newId)->Transform, (SvgMatrix{2, 0, 0, 2, 6, 0}));

    const auto faded = With(*moved, [](SvgUseSceneNode& u) { u.Opacity = 0.5f; });
    const auto wrapped =
        SvgSceneOps::MakeUnique(SvgSceneOps::ReplaceNode(cloned.Document, use->NodeId, faded), use->NodeId, newId);
    const auto group = wrapped.Document->FindNode(*newId);
    // With an opacity of its own the instance becomes a group. The group keeps the opacity and the
    // scale, and the offset of 3 stays on the child, where the scale of the group acts on it as
    // before.
    ASSERT_EQ(group->Kind(), SvgElementKind::Group);
    EXPECT_EQ(group->Opacity, 0.5f);
    EXPECT_EQ(group->Transform, (SvgMatrix{2, 0, 0, 2, 0, 0}));
    EXPECT_EQ((*group->Children)[0]->Transform, (SvgMatrix{1, 0, 0, 1, 3, 0}));
}

// Draws the scene onto a 40 by 40 layer, the size of the view box used below, and returns the
// pixels. They are copied out because the layer ends with this function.
std::vector<uint8_t> Draw(const SvgSceneDocument& scene) {
    const auto plan =
        SvgSceneRenderer::BuildPlan(&scene, SvgSceneRenderer::BuildPlacementTransform(&scene, 0, 0, 40, 40, 0));
    auto layer = Layer::NewVector("svg", 40, 40);
    SvgSceneRasterizer::Rasterize(*layer, *plan);
    return {layer->Pixels.begin(), layer->Pixels.end()};
}

TEST(SvgSceneOpsTest, DetachingAndUngroupingKeepThePicture) {
    // Each file is drawn, every use in it detached (or every group
    // dissolved), and drawn again.
    const char* head = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                       R"(viewBox="0 0 40 40">)";
    // The last field chooses the edit: true dissolves the groups, false detaches the instances.
    const struct {
        const char* name;
        const char* body;
        bool ungroup;
    } cases[] = {
        {"symbol read from a file",
         R"(<symbol id="s"><rect x="5" y="5" width="20" height="20" fill="green"/>)"
         R"(</symbol><use xlink:href="#s" x="10"/>)",
         false},
        {"shape inside defs", R"(<defs><rect id="r" width="20" height="20" fill="green"/></defs><use href="#r"/>)",
         false},
        {"hidden instance",
         R"(<defs><rect id="r" width="20" height="20" fill="green"/></defs>)"
         R"(<use href="#r" display="none"/>)",
         false},
        {"instance of an instance",
         R"(<rect id="r" width="20" height="10" fill="green"/>)"
         R"(<use id="u1" href="#r" y="12"/><use href="#u1" x="20"/>)",
         false},
        {"plain groups", R"(<g><g><rect width="20" height="10" fill="green"/></g><circle cx="30" cy="30" r="5"/></g>)",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SvgScenePtr scene =
            SvgSceneParser::Parse(std::string(head) + c.body + "</svg>", SvgMarkupOrigin::Foreign).Scene;
        const auto before = Draw(*scene);
        // The ids are collected before any edit, because every edit produces a new document. They
        // remain valid in later documents for the nodes not yet edited.
        std::vector<Guid> targets;
        scene->Visit([&](const SvgSceneNode& n) {
            // The root is a group too but cannot be dissolved, so it is left out by comparing
            // addresses.
            if (n.Kind() == (c.ungroup ? SvgElementKind::Group : SvgElementKind::Use) && &n != scene->Root.get())
                targets.push_back(n.NodeId);
        });
        // Without a target the comparisons below would pass with nothing edited.
        ASSERT_FALSE(targets.empty());
        for (const Guid& id : targets) {
            std::optional<Guid> newId;
            // Targets come in document order. With an instance of an instance, the inner one is
            // detached first, and the second must still find its reference afterwards. With nested
            // groups the outer one is dissolved first.
            const auto edit = c.ungroup ? SvgSceneOps::Ungroup(scene, id) : SvgSceneOps::MakeUnique(scene, id, newId);
            ASSERT_TRUE(edit.Success) << edit.Reason.value_or("");
            scene = edit.Document;
        }
        EXPECT_EQ(Draw(*scene), before);
        // And once more after a save.
        EXPECT_EQ(Draw(*SvgSceneParser::Parse(SvgSceneWriter::WriteCore(*scene)).Scene), before);
    }
}

TEST(SvgSceneOpsTest, PolygonAndStarPoints) {
    const auto square = SvgSceneOps::BuildRegularPolygon(4, 0, 0, 100, 100);
    // The points start at the top centre of the box and go round by way of the right side.
    const SvgPoint expected[] = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
    ASSERT_EQ(square.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(square[i].X, expected[i].X, 1e-4f);
        EXPECT_NEAR(square[i].Y, expected[i].Y, 1e-4f);
    }
    EXPECT_TRUE(SvgSceneOps::BuildRegularPolygon(0, 0, 0, 1, 1).empty());
    const auto tight = SvgSceneOps::BuildStarPoints(5, 0, 0, 100, 100, 0);
    ASSERT_EQ(tight.size(), 10u);
    // Outer and inner points alternate, so odd indices are inner ones. A ratio of 0 is raised to
    // 0.01, which gives 0.5 for the outer radius of 50 and keeps the inner points from falling
    // together.
    EXPECT_NEAR(std::hypot(tight[1].X - 50, tight[1].Y - 50), 0.5f, 1e-4f);
    const auto full = SvgSceneOps::BuildStarPoints(5, 0, 0, 100, 100, 2);
    // A ratio of 2 is lowered to 1, which puts the inner points at the outer radius.
    EXPECT_NEAR(std::hypot(full[1].X - 50, full[1].Y - 50), 50, 1e-4f);
    EXPECT_NEAR(full[0].Y, 0, 1e-4f);
}

}  // namespace
}  // namespace zamo::svg
