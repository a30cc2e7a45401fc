#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

#include "document/DocumentTransforms.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t W = 8, H = 6;
constexpr Rgba Red{200, 30, 40, 255}, Green{0, 200, 0, 255};
constexpr Rgba Transparent{0, 0, 0, 0};

Rgba PixelAt(const Bytes& rgba, int32_t width, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// On a transparent canvas, an artboard group with a coloured background at
// (1, 1)-(6, 4) holds a layer with a red block inside the frame and a green
// pixel outside it (cut away by the frame). The group's mask has a hole at
// (5, 2) and reveals everything outside its bytes. The document's list holds
// a second artboard at (4, 2)-(7, 5), the layer's own.
struct Fixture {
    Engine E{"Untitled", W, H, true};
    uint64_t GroupId = 0;
    uint64_t ArtId = 0;
    Guid SideId;

    Fixture() {
        const uint64_t art = E.LayerList().AddLayer("Art");
        ArtId = art;
        SideId = EngineTestAccess::Doc(E).AddArtboard("Side", 4, 2, 3, 3);
        EngineTestAccess::Doc(E).GetLayerByIdMut(art)->ArtboardId = SideId;
        GroupId = E.LayerList().AddGroup("Board");
        EXPECT_TRUE(E.LayerList().ReparentLayer(art, true, GroupId));
        Layer& group = Group();
        group.ArtboardFrame = ArtboardFrame{1, 1, 6, 4, ArtboardBackground::Color, {30, 60, 90}};
        group.Mask = Bytes{255, 0, 255, 255};
        group.MaskBounds = LayerMaskBounds{2, 4, 4, 6};
        group.MaskDefaultColor = 255;
        const int32_t index = EngineTestAccess::Doc(E).LayerIndexById(art);
        for (uint32_t y = 1; y < 3; ++y)
            for (uint32_t x = 2; x < 4; ++x) EngineTestAccess::PaintPixel(E, index, x, y, Red);
        EngineTestAccess::PaintPixel(E, index, 7, 0, Green);
    }

    Layer& Group() { return *EngineTestAccess::Doc(E).GetLayerByIdMut(GroupId); }
    int32_t Entries() const { return E.GetDocument().History.EntryCount(); }
    // The rectangle of the document's artboard with the id; none when the
    // list no longer holds it.
    std::optional<PixelRect> Board(const Guid& id) const {
        for (const Artboard& a : E.GetDocument().Artboards)
            if (a.Id == id) return PixelRect{a.X, a.Y, a.X + a.Width, a.Y + a.Height};
        return std::nullopt;
    }
};

// Each geometry change on the fixture: the frame it leaves, where the
// document's second artboard goes, and for every
// pixel of the new canvas the pixel of the old composite it must show (none
// where the canvas grew). A resampled image is compared only where the old
// composite is even around the source pixel.
struct Case {
    const char* Name;
    std::function<void(Engine&)> Change;
    ArtboardFrame Frame;
    PixelRect Side;
    std::function<std::optional<std::pair<int32_t, int32_t>>(int32_t, int32_t)> Source;
    bool Resampled = false;
};

std::optional<std::pair<int32_t, int32_t>> Inside(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return std::nullopt;
    return std::pair{x, y};
}

// Whether the old composite is the same over the 3 x 3 pixels around (x, y),
// the edges repeated as resampling repeats them.
bool EvenAround(const Bytes& composite, int32_t x, int32_t y) {
    const Rgba centre = PixelAt(composite, W, x, y);
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (PixelAt(composite, W, std::clamp(x + dx, 0, W - 1), std::clamp(y + dy, 0, H - 1)) != centre)
                return false;
    return true;
}

TEST(EngineArtboardGeometryTest, EveryGeometryChangeCarriesTheArtboardWithItsContentAndUndoBringsItBack) {
    const auto frame = [](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return ArtboardFrame{left, top, right, bottom, ArtboardBackground::Color, {30, 60, 90}};
    };
    const std::vector<Case> cases = {
        // The frame is cut to the new canvas as the content is.
        {"crop",
         [](Engine& e) { e.Geometry().Crop(2, 0, 5, 4); },
         frame(0, 1, 4, 4),
         {2, 2, 5, 4},
         [](int32_t x, int32_t y) { return Inside(x + 2, y); }},
        {"canvas size, centred",
         [](Engine& e) { e.Geometry().ResizeCanvasAnchored(12, 8, 0, 0, true); },
         frame(3, 2, 8, 5),
         {6, 3, 9, 6},
         [](int32_t x, int32_t y) { return Inside(x - 2, y - 1); }},
        {"canvas size, smaller from the end",
         [](Engine& e) { e.Geometry().ResizeCanvasAnchored(6, 5, 1, 1, true); },
         frame(0, 0, 4, 3),
         {2, 1, 5, 4},
         [](int32_t x, int32_t y) { return Inside(x + 2, y + 1); }},
        {"image size",
         [](Engine& e) { e.Geometry().ResizeImage(16, 12); },
         frame(2, 2, 12, 8),
         {8, 4, 14, 10},
         [](int32_t x, int32_t y) { return Inside(x / 2, y / 2); },
         true},
        {"rotate clockwise",
         [](Engine& e) { e.Geometry().RotateDocument90Cw(); },
         frame(2, 1, 5, 6),
         {1, 4, 4, 7},
         [](int32_t x, int32_t y) { return Inside(y, H - 1 - x); }},
        {"rotate counter-clockwise",
         [](Engine& e) { e.Geometry().RotateDocument90Ccw(); },
         frame(1, 2, 4, 7),
         {2, 1, 5, 4},
         [](int32_t x, int32_t y) { return Inside(W - 1 - y, x); }},
        {"rotate 180",
         [](Engine& e) { e.Geometry().RotateDocument180(); },
         frame(2, 2, 7, 5),
         {1, 1, 4, 4},
         [](int32_t x, int32_t y) { return Inside(W - 1 - x, H - 1 - y); }},
        {"flip horizontal",
         [](Engine& e) { e.Geometry().FlipDocumentHorizontal(); },
         frame(2, 1, 7, 4),
         {1, 2, 4, 5},
         [](int32_t x, int32_t y) { return Inside(W - 1 - x, y); }},
        {"flip vertical",
         [](Engine& e) { e.Geometry().FlipDocumentVertical(); },
         frame(1, 2, 6, 5),
         {4, 1, 7, 4},
         [](int32_t x, int32_t y) { return Inside(x, H - 1 - y); }},
        // An upright quad straightens as the rectangle crops, one twice the
        // canvas's size as the image resizes.
        {"perspective crop, upright",
         [](Engine& e) {
             ASSERT_TRUE(e.Geometry().PerspectiveCrop(
                 std::array{PointD{2, 0}, PointD{7, 0}, PointD{7, 4}, PointD{2, 4}}, 5, 4));
         },
         frame(0, 1, 4, 4),
         {2, 2, 5, 4},
         [](int32_t x, int32_t y) { return Inside(x + 2, y); }},
        {"perspective crop, scaled",
         [](Engine& e) {
             ASSERT_TRUE(e.Geometry().PerspectiveCrop(
                 std::array{PointD{0, 0}, PointD{8, 0}, PointD{8, 6}, PointD{0, 6}}, 16, 12));
         },
         frame(2, 2, 12, 8),
         {8, 4, 14, 10},
         [](int32_t x, int32_t y) { return Inside(x / 2, y / 2); },
         true},
        // The artboard's background and the green pixel bound the content:
        // (1, 0)-(8, 4).
        {"trim",
         [](Engine& e) {
             const std::optional<PixelRect> bounds = DocumentTransforms::ContentBounds(e.GetDocument(), 0);
             ASSERT_EQ(bounds, (PixelRect{1, 0, 8, 4}));
             e.Geometry().Crop(bounds->X0, bounds->Y0, bounds->Width(), bounds->Height());
         },
         frame(0, 1, 5, 4),
         {3, 2, 6, 4},
         [](int32_t x, int32_t y) { return Inside(x + 1, y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        const Bytes before = f.E.Rendering().GetCompositePixels();
        ASSERT_EQ(PixelAt(before, W, 1, 1), (Rgba{30, 60, 90, 255})) << "the background is drawn";
        ASSERT_EQ(PixelAt(before, W, 5, 2), Transparent) << "the mask's hole";
        ASSERT_EQ(PixelAt(before, W, 7, 0), Transparent) << "cut away by the frame";
        const int32_t entries = f.Entries();
        const std::vector<Artboard> boards = f.E.GetDocument().Artboards;

        c.Change(f.E);
        EXPECT_EQ(f.Entries(), entries + 1) << "one undo step";
        ASSERT_TRUE(f.Group().ArtboardFrame);
        EXPECT_EQ(*f.Group().ArtboardFrame, c.Frame);
        EXPECT_EQ(f.Board(f.SideId), c.Side);
        const auto [w, h] = f.E.GetCanvasSize();
        const Bytes after = f.E.Rendering().GetCompositePixels();
        ASSERT_EQ(after.size(), static_cast<size_t>(w) * h * 4);
        int32_t compared = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const auto source = c.Source(x, y);
                if (c.Resampled && source && !EvenAround(before, source->first, source->second)) continue;
                const Rgba expected = source ? PixelAt(before, W, source->first, source->second) : Transparent;
                EXPECT_EQ(PixelAt(after, w, x, y), expected) << "at " << x << ", " << y;
                ++compared;
            }
        EXPECT_GT(compared, w * h / 4);

        f.E.History().Undo();
        EXPECT_EQ(f.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{W, H}));
        ASSERT_TRUE(f.Group().ArtboardFrame);
        EXPECT_EQ(*f.Group().ArtboardFrame, frame(1, 1, 6, 4));
        EXPECT_EQ(f.Group().MaskBounds, (LayerMaskBounds{2, 4, 4, 6}));
        EXPECT_EQ(f.E.Rendering().GetCompositePixels(), before);
        ASSERT_EQ(f.E.GetDocument().Artboards.size(), boards.size());
        for (const Artboard& a : boards) EXPECT_EQ(f.Board(a.Id), (PixelRect{a.X, a.Y, a.X + a.Width, a.Y + a.Height}));
        f.E.History().Redo();
        EXPECT_EQ(*f.Group().ArtboardFrame, c.Frame);
        EXPECT_EQ(f.Board(f.SideId), c.Side);
        EXPECT_EQ(f.E.Rendering().GetCompositePixels(), after);
    }
}

// A crop that leaves none of the second artboard removes it from the list in
// the same step, its layer passing to the default artboard, which is cut as
// the content is; undo brings both back.
TEST(EngineArtboardGeometryTest, AnArtboardACropCutsAwayLeavesTheListWithItsLayers) {
    Fixture f;
    const Guid defaultId = f.E.GetDocument().Artboards.front().Id;
    const int32_t entries = f.Entries();
    f.E.Geometry().Crop(0, 0, 3, 2);
    EXPECT_EQ(f.Entries(), entries + 1);
    EXPECT_EQ(f.E.GetDocument().Artboards.size(), 1u);
    EXPECT_EQ(f.Board(defaultId), (PixelRect{0, 0, 3, 2}));
    EXPECT_FALSE(f.Board(f.SideId));
    EXPECT_FALSE(f.E.GetDocument().GetLayerById(f.ArtId)->ArtboardId);
    EXPECT_NO_THROW(f.E.GetDocument().ValidateArtboards());
    f.E.History().Undo();
    EXPECT_EQ(f.Board(defaultId), (PixelRect{0, 0, W, H}));
    EXPECT_EQ(f.Board(f.SideId), (PixelRect{4, 2, 7, 5}));
    EXPECT_EQ(f.E.GetDocument().GetLayerById(f.ArtId)->ArtboardId, f.SideId);
    EXPECT_NO_THROW(f.E.GetDocument().ValidateArtboards());
}

// Reveal all grows the canvas over an artboard that reaches past its edge,
// and the part of the frame that was off the canvas shows its background.
TEST(EngineArtboardGeometryTest, RevealAllShowsTheWholeArtboard) {
    Fixture f;
    f.Group().ArtboardFrame->Left = -2;
    f.E.Rendering().ResetTileLayersFromDocument();
    const Bytes before = f.E.Rendering().GetCompositePixels();
    ASSERT_TRUE(f.E.Geometry().RevealAll());
    EXPECT_EQ(f.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{W + 2, H}));
    EXPECT_EQ(f.Group().ArtboardFrame->Left, 0);
    EXPECT_EQ(f.Group().ArtboardFrame->Right, 8);
    const Bytes after = f.E.Rendering().GetCompositePixels();
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(PixelAt(after, W + 2, x, y), y >= 1 && y < 4 ? (Rgba{30, 60, 90, 255}) : Transparent);
        for (int32_t x = 0; x < W; ++x) EXPECT_EQ(PixelAt(after, W + 2, x + 2, y), PixelAt(before, W, x, y));
    }
    f.E.History().Undo();
    EXPECT_EQ(f.Group().ArtboardFrame->Left, -2);
}

}  // namespace
}  // namespace zamo
