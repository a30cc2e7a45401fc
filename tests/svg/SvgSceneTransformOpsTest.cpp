/*
 * Checks moves, scales, rotations and direct matrix changes on a scene node. A successful edit
 * yields a result whose Document holds the changed node, while a refusal returns the input scene
 * with a Reason. The tests share a fixture that puts the transform and the lock on a group above
 * the edited rect, so inherited effects are covered too.
 */
#include "svg/SvgSceneTransformOps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Errors.h"

namespace zamo::svg {
namespace {

struct Fixture {
    std::shared_ptr<SvgRectSceneNode> child = std::make_shared<SvgRectSceneNode>();
    std::shared_ptr<SvgGroupSceneNode> group = std::make_shared<SvgGroupSceneNode>();
    SvgScenePtr scene;

    explicit Fixture(SvgMatrix groupTransform, bool locked = false) {
        child->Width = child->Height = 10;
        group->Transform = groupTransform;
        // The lock sits on the group and not on the child, so a refusal to edit the child must
        // come from its ancestor.
        group->Locked = locked;
        group->Children = MakeList(std::vector<SvgNodePtr>{child});
        auto s = std::make_shared<SvgSceneDocument>();
        auto root = std::make_shared<SvgGroupSceneNode>();
        root->Children = MakeList(std::vector<SvgNodePtr>{group});
        s->Root = root;
        scene = s;
    }
    // Looks the child up by id in the edited document, because the fixture's own child keeps its
    // old transform. The id must exist there, as the lookup is dereferenced at once.
    SvgMatrix ChildTransform(const SvgSceneEditResult& r) const {
        return r.Document->FindNode(child->NodeId)->Transform;
    }
};

TEST(SvgSceneTransformOpsTest, MovesAreInDocumentSpace) {
    const Fixture f({2, 0, 0, 2, 0, 0});
    const auto moved = SvgSceneTransformOps::Translate(f.scene, f.child->NodeId, 10, 0);
    ASSERT_TRUE(moved.Success);
    // The offset is 10 document units and the group doubles its content, so the child's own matrix
    // gets 10 / 2 = 5.
    EXPECT_EQ(f.ChildTransform(moved), (SvgMatrix{1, 0, 0, 1, 5, 0}));
    EXPECT_EQ(SvgSceneTransformOps::AccumulatedAncestorTransform(f.scene, f.child->NodeId), f.group->Transform);
    EXPECT_EQ(SvgSceneTransformOps::AccumulatedAncestorTransform(f.scene, f.group->NodeId), SvgMatrix::Identity());
}

TEST(SvgSceneTransformOpsTest, RefusalsAndTheirOrder) {
    const Fixture plain(SvgMatrix::Identity());
    const Fixture collapsed({0, 0, 0, 0, 0, 0});
    const Fixture locked(SvgMatrix::Identity(), true);
    // Undoing this scale multiplies an offset by 10000, so the 1e35 move below becomes 1e39, past
    // the float maximum of about 3.4e38.
    const Fixture tiny({1e-4f, 0, 0, 1e-4f, 0, 0});
    const Guid c = plain.child->NodeId;
    // One scale by 1e30 still fits in a float; the second, applied to this result below, would
    // reach 1e60.
    const auto huge = SvgSceneTransformOps::Scale(plain.scene, c, 1e30f, 1e30f, 0, 0);
    ASSERT_TRUE(huge.Success);
    // Some rows fix the order of checks: a zero move under a lock reports "Nothing to move", so
    // that check precedes the lock.
    struct Case {
        SvgSceneEditResult result;
        SvgScenePtr scene;
        const char* reason;
    } cases[] = {
        {SvgSceneTransformOps::Translate(plain.scene, c, NAN, 0), plain.scene, "Offset is not finite"},
        {SvgSceneTransformOps::Translate(locked.scene, locked.child->NodeId, 0, 0), locked.scene, "Nothing to move"},
        {SvgSceneTransformOps::Translate(collapsed.scene, collapsed.child->NodeId, 1, 0), collapsed.scene,
         "Object not found"},
        {SvgSceneTransformOps::Translate(locked.scene, locked.child->NodeId, 1, 0), locked.scene, "Object is locked"},
        {SvgSceneTransformOps::Translate(plain.scene, Guid::NewGuid(), 1, 0), plain.scene, "Object not found"},
        {SvgSceneTransformOps::Scale(plain.scene, c, 2, INFINITY, 0, 0), plain.scene, "Scale factor is not finite"},
        {SvgSceneTransformOps::Scale(plain.scene, c, 0, 1, 0, 0), plain.scene,
         "A zero scale would collapse the object and cannot be undone"},
        {SvgSceneTransformOps::Scale(plain.scene, c, 1, 1, 5, 5), plain.scene, "Nothing to scale"},
        {SvgSceneTransformOps::Scale(huge.Document, c, 1e30f, 1, 0, 0), huge.Document, "Transform is not finite"},
        // A huge move under a small-scaled group maps to an infinite offset.
        {SvgSceneTransformOps::Translate(tiny.scene, tiny.child->NodeId, 1e35f, 0), tiny.scene,
         "Transform is not finite"},
        {SvgSceneTransformOps::Rotate(plain.scene, c, NAN, 0, 0), plain.scene, "Angle is not finite"},
        {SvgSceneTransformOps::Rotate(plain.scene, c, 0, 0, 0), plain.scene, "Nothing to rotate"},
        {SvgSceneTransformOps::Rotate(locked.scene, locked.child->NodeId, 1, 0, 0), locked.scene, "Object is locked"},
        {SvgSceneTransformOps::SetTransform(plain.scene, Guid::NewGuid(), SvgMatrix::Identity()), plain.scene,
         "Object not found"},
        {SvgSceneTransformOps::SetTransform(plain.scene, c, {NAN, 0, 0, 1, 0, 0}), plain.scene,
         "Transform is not finite"},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(k.result.Success) << k.reason;
        // This compares pointers: a refusal must return the very scene it was given, not an equal
        // copy.
        EXPECT_EQ(k.result.Document, k.scene) << k.reason;
        EXPECT_EQ(k.result.Reason.value_or(""), k.reason);
    }
    EXPECT_THROW(SvgSceneTransformOps::Translate(nullptr, c, 1, 1), ArgumentNullError);
    EXPECT_TRUE(SvgSceneTransformOps::IsLocked(locked.scene, locked.child->NodeId));
    EXPECT_FALSE(SvgSceneTransformOps::IsLocked(plain.scene, Guid::NewGuid()));
}

TEST(SvgSceneTransformOpsTest, ScalesRotationsAndSetTransform) {
    const Fixture f(SvgMatrix::Identity());
    // Mirroring about x = 50 sends 40 to 50 - (40 - 50) = 60, and the y factor of 1 leaves 7
    // alone.
    const SvgMatrix mirrored = f.ChildTransform(SvgSceneTransformOps::Scale(f.scene, f.child->NodeId, -1, 1, 50, 0));
    EXPECT_EQ(mirrored.Apply({40, 7}), (SvgPoint{60, 7}));

    // Angles are in radians. A full turn lands close to identity but not exactly on it, hence the
    // tolerance.
    const SvgMatrix turned =
        f.ChildTransform(SvgSceneTransformOps::Rotate(f.scene, f.child->NodeId, 6.2831855f, 10, 10));
    EXPECT_NEAR(turned.A, 1, 1e-5f);
    EXPECT_NEAR(turned.B, 0, 1e-5f);
    const SvgMatrix quarter =
        f.ChildTransform(SvgSceneTransformOps::Rotate(f.scene, f.child->NodeId, 1.5707964f, 0, 0));
    EXPECT_NEAR(quarter.Apply({1, 0}).Y, 1, 1e-6f);

    const Fixture locked(SvgMatrix::Identity(), true);
    // Unlike Translate and Rotate, SetTransform is expected to succeed under a locked group.
    const auto set = SvgSceneTransformOps::SetTransform(locked.scene, locked.child->NodeId, {3, 0, 0, 3, 1, 1});
    ASSERT_TRUE(set.Success);
    EXPECT_EQ(locked.ChildTransform(set), (SvgMatrix{3, 0, 0, 3, 1, 1}));
}

}  // namespace
}  // namespace zamo::svg
