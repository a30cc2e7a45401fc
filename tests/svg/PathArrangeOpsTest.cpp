/*
 * Exercises the operations that move whole subpaths or single anchors: transforms, paint order,
 * alignment and even spacing. Documents are immutable inputs here, and each operation hands back a
 * document pointer. Many checks therefore compare pointers: getting the same one back means that
 * nothing changed, which covers bad indices, items already in place and requests that cannot be
 * met. Lefts reduces a document to one number per subpath, so order and horizontal position can be
 * compared in one go.
 */
#include "svg/PathArrangeOps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SvgPathTestUtil.h"
#include "core/Errors.h"
#include "svg/PathOrderOps.h"

namespace zamo::svg {
namespace {

using namespace test;

// A 10 × 10 square at (x, y), named by its first point.
SvgSubPath Box(float x, float y = 0) { return Square(x, y, 10); }

// Left edges in paint order. Boxes built at distinct x values can be told apart by them after a
// reorder.
std::vector<float> Lefts(const SvgPathDocumentPtr& d) {
    std::vector<float> xs;
    for (const auto& s : *d->SubPaths) xs.push_back(SvgGeometry::GetBounds({s}).MinX);
    return xs;
}

TEST(PathArrangeOpsTest, TranslateScaleAndApply) {
    const SvgSubPath box = Box(0);
    EXPECT_TRUE(Same(PathTransformOps::Translate(box, 0, 0), box));
    // A translation that is not finite leaves the shape alone instead of spreading NaN into its
    // points.
    EXPECT_TRUE(Same(PathTransformOps::Translate(box, NAN, 1), box));
    EXPECT_TRUE(Same(PathTransformOps::Scale(box, 1, 1, 3, 3), box));
    // Mirroring about x = 50 maps x to 100 - x, so the edges 0 and 10 become 100 and 90, and the
    // bounds still come out ordered.
    const SvgSubPath flipped = PathTransformOps::Scale(box, -1, 1, 50, 0);
    EXPECT_EQ(SvgGeometry::GetBounds({flipped}), (SvgBounds{90, 0, 100, 10}));

    const auto doc = DocumentOf({box});
    // Index 1 is past the only subpath, so the same pointer returns. With a valid index a new
    // document is made even though the function changes nothing.
    EXPECT_EQ(PathTransformOps::ApplyToSubPath(doc, 1, [](const SvgSubPath& s) { return s; }), doc);
    EXPECT_NE(PathTransformOps::ApplyToSubPath(doc, 0, [](const SvgSubPath& s) { return s; }), doc);
    EXPECT_THROW(PathTransformOps::ApplyToSubPath(doc, 0, nullptr), ArgumentNullError);
}

TEST(PathArrangeOpsTest, PaintOrder) {
    const auto doc = DocumentOf({Box(0), Box(1), Box(2), Box(3)});
    // Index 0 is the back. The moved subpath is taken out and put in again, and the others keep
    // their relative order.
    EXPECT_EQ(Lefts(PathOrderOps::Move(doc, 2, SvgZOrderMove::ToBack)), (std::vector<float>{2, 0, 1, 3}));
    EXPECT_EQ(Lefts(PathOrderOps::Move(doc, 0, SvgZOrderMove::Forward)), (std::vector<float>{1, 0, 2, 3}));
    EXPECT_EQ(Lefts(PathOrderOps::Move(doc, 1, SvgZOrderMove::ToFront)), (std::vector<float>{0, 2, 3, 1}));
    // Already at the end it would move towards, or not there at all: the document itself comes
    // back.
    EXPECT_EQ(PathOrderOps::Move(doc, 3, SvgZOrderMove::Forward), doc);
    EXPECT_EQ(PathOrderOps::Move(doc, 0, SvgZOrderMove::Backward), doc);
    EXPECT_EQ(PathOrderOps::Move(doc, 7, SvgZOrderMove::ToBack), doc);
    EXPECT_EQ(Lefts(PathOrderOps::ReverseOrder(doc)), (std::vector<float>{3, 2, 1, 0}));
    const auto single = DocumentOf({Box(0)});
    EXPECT_EQ(PathOrderOps::ReverseOrder(single), single);
}

TEST(PathArrangeOpsTest, AlignAndDistribute) {
    const auto doc = DocumentOf({Box(5, 0), Box(20, 30), Box(-3, 7)});
    EXPECT_EQ(Lefts(PathArrangeOps::Align(doc, SvgAlignTarget::Left, SvgArrangeReference::First)),
              (std::vector<float>{5, 5, 5}));
    EXPECT_EQ(Lefts(PathArrangeOps::Align(doc, SvgAlignTarget::Left, SvgArrangeReference::Combined)),
              (std::vector<float>{-3, -3, -3}));
    // The lowest edge is 30 + 10 = 40, so the first box moves from 0..10 to 30..40.
    const auto top = PathArrangeOps::Align(doc, SvgAlignTarget::Bottom, SvgArrangeReference::Combined);
    EXPECT_EQ(SvgGeometry::GetBounds({(*top->SubPaths)[0]}).MaxY, 40);
    const auto aligned = DocumentOf({Box(0), Box(0, 20)});
    EXPECT_EQ(PathArrangeOps::Align(aligned, SvgAlignTarget::Left, SvgArrangeReference::Combined), aligned);

    // The span is 100 and the boxes fill 30 of it, which leaves two gaps of 35. The middle box
    // starts at 10 + 35 = 45 and the outer two stay.
    const auto row = DocumentOf({Box(0), Box(15), Box(90)});
    EXPECT_EQ(Lefts(PathArrangeOps::Distribute(row, SvgDistributeAxis::Horizontal, SvgArrangeReference::Combined)),
              (std::vector<float>{0, 45, 90}));
    EXPECT_EQ(PathArrangeOps::Distribute(row, SvgDistributeAxis::Horizontal, SvgArrangeReference::First), row);
    // Three widths of 10 do not fit side by side into the span of 14, and the document comes back
    // as it was.
    const auto crowded = DocumentOf({Box(0), Box(2), Box(4)});
    EXPECT_EQ(PathArrangeOps::Distribute(crowded, SvgDistributeAxis::Horizontal, SvgArrangeReference::Combined),
              crowded);
}

TEST(PathArrangeOpsTest, NodesAlignAndSpace) {
    const auto doc = DocumentOf({Polyline({{0, 0}, {3, 5}, {10, 2}, {20, 0}}), Square(0, 0, 1)});
    // Only the y of node 1 changes, from 5 to the top edge 0; its x stays 3.
    const auto aligned = PathArrangeOps::AlignNode(doc, 0, 1, SvgAlignTarget::Top, SvgArrangeReference::Combined);
    EXPECT_EQ((*(*aligned->SubPaths)[0].Nodes)[1].Point, (SvgPoint{3, 0}));
    EXPECT_EQ(PathArrangeOps::AlignNode(doc, 0, 0, SvgAlignTarget::Left, SvgArrangeReference::Combined), doc);
    EXPECT_EQ(PathArrangeOps::AlignNode(doc, 0, 9, SvgAlignTarget::Left, SvgArrangeReference::Combined), doc);

    std::optional<std::string> reason;
    const auto spaced = PathArrangeOps::DistributeNodes(doc, 0, SvgDistributeAxis::Horizontal, reason);
    EXPECT_FALSE(reason);
    std::vector<float> xs;
    for (const auto& n : *(*spaced->SubPaths)[0].Nodes) xs.push_back(n.Point.X);
    // Four anchors make three equal intervals of 20 / 3. The comparison is exact, so the expected
    // values are written as float divisions.
    EXPECT_EQ(xs, (std::vector<float>{0, 20.0f / 3, 40.0f / 3, 20}));

    struct Case {
        SvgPathDocumentPtr doc;
        int index;
        const char* reason;
    } cases[] = {
        {doc, 5, "Subpath not found"},
        {doc, 1, "A closed subpath's anchors cannot be spaced without tearing it open"},
        {DocumentOf({Polyline({{0, 0}, {1, 1}})}), 0,
         "Spacing anchors needs an open subpath with at least three nodes"},
        {DocumentOf({Polyline({{0, 0}, {INFINITY, 1}, {2, 2}})}), 0,
         "The anchors have no measurable span to space across"},
    };
    // The same reason variable serves every case, so each refusal has to overwrite the text of the
    // one before.
    for (const Case& c : cases) {
        EXPECT_EQ(PathArrangeOps::DistributeNodes(c.doc, c.index, SvgDistributeAxis::Horizontal, reason), c.doc);
        EXPECT_EQ(reason.value_or(""), c.reason);
    }
}

}  // namespace
}  // namespace zamo::svg
