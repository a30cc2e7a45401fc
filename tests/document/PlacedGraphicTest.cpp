/*
 * Checks placed graphics as plain data: which source kinds are raw-only, how a flat list of warp
 * points becomes a mesh with grid positions, and whether a copied placement can be edited without
 * touching its source. The first two tests run a table through a loop and name the failing entry
 * in the message. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "document/PlacedGraphicPlacement.h"
#include "document/PlacedGraphicSource.h"

namespace zamo {
namespace {

TEST(PlacedGraphicTest, RawOnlyKinds) {
    const std::pair<PlacedGraphicSourceKind, bool> cases[] = {
        {PlacedGraphicSourceKind::Unknown, true},    {PlacedGraphicSourceKind::Psd, false},
        {PlacedGraphicSourceKind::Psb, true},        {PlacedGraphicSourceKind::Png, false},
        {PlacedGraphicSourceKind::Jpeg, false},      {PlacedGraphicSourceKind::Pdf, true},
        {PlacedGraphicSourceKind::PostScript, true},
    };
    for (const auto& [kind, rawOnly] : cases) {
        PlacedGraphicSource source;
        source.Kind = kind;
        EXPECT_EQ(source.IsRawOnly(), rawOnly) << static_cast<int>(kind);
    }
}

TEST(PlacedGraphicTest, MeshPointsGetTheirGridPositions) {
    const std::vector<PointD> six = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    struct Case {
        int32_t uOrder;
        std::vector<std::pair<int32_t, int32_t>> expected;  // (column, row) per point
    };
    // Points run along a row first, so for a usable order point k sits in column k % uOrder and
    // row k / uOrder. With uOrder 2, point 3 gives 3 % 2 = 1 and 3 / 2 = 1, hence (1, 1).
    const Case cases[] = {
        {3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        // An order that does not divide the count, or none at all: one row.
        {4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {-3, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        const auto mesh = PlacedGraphicWarp::MeshFromPoints(six, c.uOrder);
        ASSERT_EQ(mesh.size(), six.size());
        for (size_t k = 0; k < mesh.size(); ++k) {
            EXPECT_EQ(mesh[k].X, six[k].X);
            EXPECT_EQ(mesh[k].Y, six[k].Y);
            EXPECT_EQ(std::make_pair(mesh[k].Column, mesh[k].Row), c.expected[k])
                << "uOrder " << c.uOrder << " point " << k;
        }
    }
    // No points together with an order of 0 must give an empty mesh rather than a division by
    // zero.
    EXPECT_TRUE(PlacedGraphicWarp::MeshFromPoints({}, 0).empty());
}

TEST(PlacedGraphicTest, CopiesOfAPlacementAreIndependent) {
    PlacedGraphicWarp warp;
    warp.Style = 1;
    warp.MeshPoints = PlacedGraphicWarp::MeshFromPoints(std::vector<PointD>{{0, 0}, {1, 1}}, 2);
    PlacedGraphicPlacement placement;
    placement.Quad = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    placement.Warp = warp;

    // The warp sits in an optional and holds a list, so both levels must be duplicated: the
    // push_back below grows the copy's mesh to three points while the source keeps two.
    PlacedGraphicPlacement copy = placement;
    ASSERT_TRUE(copy.Warp.has_value());
    copy.Quad.BottomRight = {50, 35};
    copy.Warp->MeshPoints.push_back({});
    EXPECT_EQ(placement.Quad.BottomRight, (PointD{40, 30}));
    EXPECT_EQ(placement.Warp->MeshPoints.size(), 2u);
}

}  // namespace
}  // namespace zamo
