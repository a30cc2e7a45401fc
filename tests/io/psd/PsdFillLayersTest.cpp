#include "io/psd/PsdFillLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include <unistd.h>

#include "core/Errors.h"
#include "core/Files.h"
#include "io/psd/EffectDescriptorBytes.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdOracle.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;
using test::Desc;
using Bytes = std::vector<uint8_t>;

// ---- Gradient and pattern fill descriptors ----

Desc Cmyk(double c, double m, double y, double k) {
    return test::Obj(
        {{"Cyn ", test::Doub(c)}, {"Mgnt", test::Doub(m)}, {"Ylw ", test::Doub(y)}, {"Blck", test::Doub(k)}}, "CMYC");
}

Bytes GradientBlock(std::string_view type, std::vector<Desc> colourStops, bool withTransparency = true,
                    uint32_t version = 16) {
    std::vector<Desc> stops;
    for (size_t i = 0; i < colourStops.size(); ++i)
        stops.push_back(test::Obj(
            {{"Clr ", colourStops[i]},
             {"Type", test::Enum("Clry", "UsrS")},
             {"Lctn", test::Long(static_cast<uint32_t>(i * 4096 / std::max<size_t>(1, colourStops.size() - 1)))},
             {"Mdpn", test::Long(50)}},
            "Clrt"));
    std::vector<test::Item> gradient = {{"Nm  ", test::Text(u"Test")}, {"Clrs", test::List(stops)}};
    if (withTransparency)
        gradient.push_back({"Trns", test::List({test::Obj({{"Opct", test::UntF(100)}, {"Lctn", test::Long(0)}}),
                                                test::Obj({{"Opct", test::UntF(50)}, {"Lctn", test::Long(4096)}})})});
    return Desc{}
        .U32(version)
        .Append(test::Body({{"Angl", test::UntF(0, "#Ang")},
                            {"Type", test::Enum("GrdT", type)},
                            {"Grad", test::Obj(gradient, "Grdn")}}))
        .Bytes;
}

TEST(PsdFillLayersTest, GradientFillDescriptors) {
    const Desc red = test::Rgb(255, 0, 0), cyan = Cmyk(100, 0, 0, 0);
    struct Case {
        const char* What;
        Bytes Block;
        std::optional<GradientStyle> Style;
    };
    std::vector<Case> cases = {
        {"linear", GradientBlock("Lnr ", {red, cyan}), GradientStyle::Linear},
        {"radial", GradientBlock("Rdl ", {red, cyan}), GradientStyle::Radial},
        {"diamond", GradientBlock("Dmnd", {red, cyan}), GradientStyle::Diamond},
        {"unknown geometry", GradientBlock("Wave", {red, cyan}), std::nullopt},
        {"one colour stop", GradientBlock("Lnr ", {red}), std::nullopt},
        {"no transparency stop", GradientBlock("Lnr ", {red, cyan}, false), std::nullopt},
        {"version 15", GradientBlock("Lnr ", {red, cyan}, true, 15), std::nullopt},
    };
    const Bytes whole = GradientBlock("Lnr ", {red, cyan});
    cases.push_back({"cut short", Bytes(whole.begin(), whole.begin() + 40), std::nullopt});
    for (const Case& c : cases) {
        const auto fill = PsdFillLayers::TryParseGradientFill(c.Block);
        ASSERT_EQ(fill.has_value(), c.Style.has_value()) << c.What;
        if (!fill) continue;
        EXPECT_EQ(fill->Gradient.GradientType, static_cast<uint32_t>(*c.Style)) << c.What;
        // Photoshop leaves the scale and the offset out at their defaults.
        EXPECT_EQ(fill->Gradient.Scale, 100) << c.What;
        EXPECT_EQ(fill->OffsetHorizontal, 0) << c.What;
        ASSERT_EQ(fill->Gradient.ColorStops.size(), 2u);
        EXPECT_EQ(fill->Gradient.ColorStops[0].Color, (Rgba{255, 0, 0, 255}));
        // A CMYK stop converts from ink: full cyan leaves no red.
        EXPECT_EQ(fill->Gradient.ColorStops[1].Color, (Rgba{0, 255, 255, 255}));
        EXPECT_EQ(fill->Gradient.ColorStops[1].Location, 4096u);
        ASSERT_EQ(fill->Gradient.TransparencyStops.size(), 2u);
        EXPECT_EQ(fill->Gradient.TransparencyStops[1].Opacity, 127);
    }
    // Lab documents store Lab stops.
    auto lab = [](double l, double a, double b) {
        return test::Obj({{"Lmnc", test::Doub(l)}, {"A   ", test::Doub(a)}, {"B   ", test::Doub(b)}}, "LbCl");
    };
    const auto labFill = PsdFillLayers::TryParseGradientFill(GradientBlock("Lnr ", {lab(100, 0, 0), lab(0, 0, 0)}));
    ASSERT_TRUE(labFill);
    EXPECT_EQ(labFill->Gradient.ColorStops[0].Color, (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(labFill->Gradient.ColorStops[1].Color, (Rgba{0, 0, 0, 255}));
}

// A noise gradient fill holds no stops: it reads with its settings and
// fills the layer with its random bands.
TEST(PsdFillLayersTest, NoiseGradientFillDrawsItsBands) {
    const Bytes block = Desc{}
                            .U32(16)
                            .Append(test::Body({{"Angl", test::UntF(0, "#Ang")},
                                                {"Type", test::Enum("GrdT", "Lnr ")},
                                                {"Grad", test::Obj({{"GrdF", test::Enum("GrdF", "ClNs")},
                                                                    {"RndS", test::Long(9052369)},
                                                                    {"Smth", test::Long(4096)}},
                                                                   "Grdn")}}))
                            .Bytes;
    const auto fill = PsdFillLayers::TryParseGradientFill(block);
    ASSERT_TRUE(fill);
    ASSERT_TRUE(fill->Gradient.Noise);
    EXPECT_EQ(fill->Gradient.Noise->Seed, 9052369);
    EXPECT_EQ(fill->Gradient.Noise->Roughness, 4096);
    auto layer = Layer::WithPixels("fill", 0, 0, {}, LayerType::Raster);
    PsdFillLayers::RasterizeGradientFillLayer(*layer, nullptr, *fill, 64, 1, 0, 0);
    ASSERT_EQ(layer->Width, 64u);
    std::set<std::array<uint8_t, 4>> colours;
    for (size_t i = 0; i + 3 < layer->Pixels.size(); i += 4)
        colours.insert({layer->Pixels[i], layer->Pixels[i + 1], layer->Pixels[i + 2], layer->Pixels[i + 3]});
    EXPECT_GT(colours.size(), 30u);
    EXPECT_TRUE(std::all_of(colours.begin(), colours.end(), [](const auto& c) { return c[3] == 255; }));
}

TEST(PsdFillLayersTest, LinearGradientFillCoversTheCanvas) {
    const auto fill =
        PsdFillLayers::TryParseGradientFill(GradientBlock("Lnr ", {test::Rgb(255, 0, 0), test::Rgb(0, 0, 255)}));
    ASSERT_TRUE(fill);
    auto layer = Layer::WithPixels("fill", 0, 0, {}, LayerType::Raster);
    PsdFillLayers::RasterizeGradientFillLayer(*layer, nullptr, *fill, 16, 2, 0, 0);
    ASSERT_EQ(layer->Width, 16u);
    ASSERT_EQ(layer->Height, 2u);
    const auto& p = layer->Pixels;
    // Angle 0 runs left to right: red and opaque at the left, blue and half
    // transparent at the right, and the rows alike.
    EXPECT_GT(p[0], 200);
    EXPECT_LT(p[2], 60);
    EXPECT_GT(p[4 * 15 + 2], 200);
    EXPECT_LT(p[4 * 15], 60);
    EXPECT_GT(p[3], 240);
    EXPECT_NEAR(p[4 * 15 + 3], 135, 10);
    for (size_t x = 1; x < 16; ++x) EXPECT_LE(p[4 * x], p[4 * (x - 1)]) << x;
    EXPECT_TRUE(std::equal(p.begin(), p.begin() + 64, p.begin() + 64));
}

// A Lab or CMYK document's gradient mixes its stops in the document's own
// channels, which then convert as its pixels do; stops of another model, or
// of several, mix in RGB.
TEST(PsdFillLayersTest, GradientStopsMixInTheDocumentsChannels) {
    using PsdFillLayers::StopModel;
    auto lab = [](double l, double a, double b) {
        return test::Obj({{"Lmnc", test::Doub(l)}, {"A   ", test::Doub(a)}, {"B   ", test::Doub(b)}}, "LbCl");
    };
    using Channels = std::array<uint8_t, 4>;
    const struct {
        const char* What;
        std::vector<Desc> Stops;
        StopModel Document;
        std::optional<std::pair<Channels, Channels>> Stored;  // at both stops; none when mixed in RGB
    } cases[] = {
        {"Lab stops", {lab(100, 80, -60), lab(0, -80, 60)}, StopModel::Lab, {{{255, 208, 68, 0}, {0, 48, 188, 0}}}},
        // Stored inks are 255 where there is none; black mixes too.
        {"CMYK stops",
         {Cmyk(100, 0, 0, 0), Cmyk(0, 0, 100, 100)},
         StopModel::Cmyk,
         {{{0, 255, 255, 255}, {255, 255, 0, 0}}}},
        {"an RGB stop among Lab ones", {lab(100, 80, -60), test::Rgb(0, 0, 255)}, StopModel::Lab, std::nullopt},
        {"CMYK stops in a Lab document", {Cmyk(100, 0, 0, 0), Cmyk(0, 0, 100, 100)}, StopModel::Lab, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto fill = PsdFillLayers::TryParseGradientFill(GradientBlock("Lnr ", c.Stops));
        ASSERT_TRUE(fill) << c.What;
        std::vector<uint8_t> seen;
        PsdFillLayers::DocumentChannels document;
        document.Model = c.Document;
        // Shows the first, second and fourth channel, so black is seen too.
        document.ToRgb = [&seen](std::span<const uint8_t> channels, std::span<uint8_t> rgba) {
            seen.assign(channels.begin(), channels.end());
            for (size_t i = 0; i + 3 < channels.size(); i += 4)
                rgba[i] = channels[i], rgba[i + 1] = channels[i + 1], rgba[i + 2] = channels[i + 3];
        };
        auto layer = Layer::WithPixels("fill", 0, 0, {}, LayerType::Raster);
        PsdFillLayers::RasterizeGradientFillLayer(*layer, nullptr, *fill, 16, 1, 0, 0, &document);
        ASSERT_EQ(layer->Pixels.size(), 16u * 4) << c.What;
        if (!c.Stored) {
            EXPECT_TRUE(seen.empty()) << c.What;
            // The first stop's own RGB.
            const Rgba first = fill->Gradient.ColorStops[0].Color;
            EXPECT_TRUE(std::equal(first.begin(), first.begin() + 3, layer->Pixels.begin())) << c.What;
            continue;
        }
        ASSERT_EQ(seen.size(), 16u * 4) << c.What;
        const auto& [left, right] = *c.Stored;
        for (size_t k = 0; k < 4; ++k) {
            // The ends hold the stops; halfway lies halfway between them.
            EXPECT_EQ(seen[k], left[k]) << c.What << ", channel " << k;
            EXPECT_NEAR(seen[4 * 15 + k], right[k], 16) << c.What << ", channel " << k;
            EXPECT_NEAR(seen[4 * 8 + k], (left[k] + right[k]) / 2.0, 1) << c.What << ", channel " << k;
        }
        // The layer holds the document's conversion, its alpha the gradient's.
        EXPECT_EQ(layer->Pixels[4 * 8 + 2], seen[4 * 8 + 3]) << c.What;
        EXPECT_NEAR(layer->Pixels[4 * 8 + 3], 191, 10) << c.What;
    }
}

// ---- Embedded patterns ----

struct PatternRecord {
    uint32_t Mode = 3;
    int32_t Width = 2, Height = 2;
    uint32_t Depth = 8;
    uint8_t Compression = 0;
    uint32_t Channels = 3;
    std::string Id = "id-1";
    std::u16string Name = u"Checks";
    std::optional<int32_t> ListLength;         // overrides the true length
    std::optional<uint32_t> DeclaredChannels;  // overrides the channel count the list declares
    uint32_t TrailingBytes = 0;                // zero bytes at the list's end

    // Sample s of channel c (8-bit value).
    static uint8_t Sample(uint32_t c, size_t s) { return static_cast<uint8_t>(40 * c + 10 * s + 5); }

    Bytes Encode() const {
        Desc channels;
        const size_t n = size_t(Width) * size_t(Height);
        for (uint32_t c = 0; c < Channels; ++c) {
            Desc data;
            if (Compression == 1) {
                // Each row a literal run.
                for (int32_t y = 0; y < Height; ++y) data.U16(static_cast<uint16_t>(1 + Width * Depth / 8));
                for (int32_t y = 0; y < Height; ++y) {
                    data.U8(static_cast<uint8_t>(Width * Depth / 8 - 1));
                    for (int32_t x = 0; x < Width; ++x) data.U8(Sample(c, size_t(y * Width + x)));
                }
            } else {
                for (size_t s = 0; s < n; ++s) {
                    if (Depth == 16)
                        data.U16(static_cast<uint16_t>(Sample(c, s) * 257));
                    else
                        data.U8(Sample(c, s));
                }
            }
            channels.U32(1).U32(static_cast<uint32_t>(23 + data.Bytes.size())).U32(Depth);
            channels.U32(0).U32(0).U32(static_cast<uint32_t>(Height)).U32(static_cast<uint32_t>(Width));
            channels.U16(static_cast<uint16_t>(Depth)).U8(Compression).Append(data);
        }
        Desc list;
        list.U32(0).U32(0).U32(static_cast<uint32_t>(Height)).U32(static_cast<uint32_t>(Width));
        list.U32(DeclaredChannels.value_or(Channels)).Append(channels);
        for (uint32_t i = 0; i < TrailingBytes; ++i) list.U8(0);
        Desc record;
        record.U32(1).U32(Mode).U16(static_cast<uint16_t>(Height)).U16(static_cast<uint16_t>(Width)).Name(Name);
        record.U8(static_cast<uint8_t>(Id.size())).Raw(Id);
        if (Mode == 2) {
            // A palette that maps index i to (255 - i, i, 7).
            for (int i = 0; i < 256; ++i) record.U8(static_cast<uint8_t>(255 - i)).U8(static_cast<uint8_t>(i)).U8(7);
            record.U32(0);
        }
        record.U32(3).U32(ListLength ? static_cast<uint32_t>(*ListLength) : static_cast<uint32_t>(list.Bytes.size()));
        record.Append(list);
        return record.Bytes;
    }
};

Bytes Collection(const std::vector<Bytes>& records) {
    Desc d;
    for (const Bytes& r : records) {
        d.U32(static_cast<uint32_t>(r.size())).Bytes.insert(d.Bytes.end(), r.begin(), r.end());
        while (d.Bytes.size() % 4) d.U8(0);
    }
    return d.Bytes;
}

// ---- Vector masks ----

// A "vmsk" block of one subpath through the given knots (x, y as fractions
// of the canvas: preceding control, anchor, leaving control).
Bytes VectorMaskBlock(bool open, const std::vector<std::array<std::array<double, 2>, 3>>& knots,
                      bool startsFull = false, uint16_t operation = 1) {
    Bytes b;
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v >> 16)), u16(uint16_t(v)); };
    auto record = [&](uint16_t selector, uint16_t a, uint16_t c) {
        u16(selector), u16(a), u16(c);
        b.resize(b.size() + 20);
    };
    u32(3), u32(0);
    record(6, 0, 0);                   // path fill rule
    record(8, startsFull ? 1 : 0, 0);  // the initial fill
    if (!knots.empty()) record(open ? 3 : 0, static_cast<uint16_t>(knots.size()), operation);
    for (const auto& knot : knots) {
        u16(open ? 4 : 1);
        for (const auto& point : knot)
            for (double v : {point[1], point[0]}) u32(static_cast<uint32_t>(static_cast<int32_t>(v * 16777216.0)));
    }
    return b;
}

// A pen path left open fills as though a straight edge joined its ends.
TEST(PsdFillLayersTest, OpenSubpathsFillAsClosedByAStraightEdge) {
    // A triangle; the end knots' outer controls bulge past the joining edge
    // (x = 0.1), which only a curve through them would follow.
    const std::vector<std::array<std::array<double, 2>, 3>> knots{
        {{{0.0, 0.0}, {0.1, 0.1}, {0.9, 0.1}}},
        {{{0.9, 0.1}, {0.9, 0.1}, {0.9, 0.1}}},
        {{{0.1, 0.9}, {0.1, 0.9}, {-0.5, 0.5}}},
    };
    for (bool open : {true, false}) {
        const PsdFillLayers::VectorMask mask = PsdFillLayers::ParseVectorMask(VectorMaskBlock(open, knots));
        ASSERT_EQ(mask.Paths.size(), 1u) << open;
        auto layer = Layer::WithPixels("Shape", 0, 0, {}, LayerType::Raster);
        PsdFillLayers::RasterizeShapeLayer(*layer, &mask, {10, 20, 30}, 20, 20, 0, 0);
        auto alpha = [&](int x, int y) {
            const int lx = x - static_cast<int>(layer->OffsetX), ly = y - static_cast<int>(layer->OffsetY);
            if (lx < 0 || ly < 0 || lx >= int(layer->Width) || ly >= int(layer->Height)) return 0;
            return int{layer->Pixels[(size_t(ly) * layer->Width + size_t(lx)) * 4 + 3]};
        };
        EXPECT_EQ(alpha(5, 5), 255) << open;
        EXPECT_EQ(alpha(16, 16), 0) << open;
        // Left of the joining edge: empty when open, inside the closing curve when closed.
        EXPECT_EQ(alpha(1, 9) == 0, open) << open;
    }
}

// The initial fill reveals everything only while the mask has no subpath.
TEST(PsdFillLayersTest, InitialFillRevealsAllWithoutSubpathsOrUnderAFirstCut) {
    const std::vector<std::array<std::array<double, 2>, 3>> triangle{{{{0.1, 0.1}, {0.1, 0.1}, {0.1, 0.1}}},
                                                                     {{{0.9, 0.1}, {0.9, 0.1}, {0.9, 0.1}}},
                                                                     {{{0.1, 0.9}, {0.1, 0.9}, {0.1, 0.9}}}};
    const PsdFillLayers::VectorMask shaped = PsdFillLayers::ParseVectorMask(VectorMaskBlock(false, triangle, true));
    EXPECT_FALSE(shaped.FillAll);
    auto layer = Layer::WithPixels("Shape", 0, 0, {}, LayerType::Raster);
    PsdFillLayers::RasterizeShapeLayer(*layer, &shaped, {10, 20, 30}, 20, 20, 0, 0);
    EXPECT_LT(layer->Width, 20u);
    EXPECT_TRUE(PsdFillLayers::ParseVectorMask(VectorMaskBlock(false, {}, true)).FillAll);
    // A first subpath that subtracts (2) or intersects (3) cuts the full
    // mask: the canvas less the triangle, or the triangle alone.
    for (const uint16_t operation : {uint16_t{2}, uint16_t{3}}) {
        const auto cut = PsdFillLayers::ParseVectorMask(VectorMaskBlock(false, triangle, true, operation));
        EXPECT_TRUE(cut.FillAll) << operation;
        auto filled = Layer::WithPixels("Shape", 0, 0, {}, LayerType::Raster);
        PsdFillLayers::RasterizeShapeLayer(*filled, &cut, {10, 20, 30}, 20, 20, 0, 0);
        ASSERT_EQ(filled->Width, 20u) << operation;
        auto alpha = [&](int x, int y) { return int{filled->Pixels[(size_t(y) * 20 + size_t(x)) * 4 + 3]}; };
        EXPECT_EQ(alpha(18, 18), operation == 2 ? 255 : 0) << "off the triangle, op " << operation;
        EXPECT_EQ(alpha(4, 4), operation == 2 ? 0 : 255) << "inside the triangle, op " << operation;
    }
}

// The subpaths of one shape (the later ones marked -1) fill together
// even-odd, so an inner outline cuts a hole, as a ring's stored pixels show;
// separate shapes still combine. The coverage is what a faded shape's
// effects measure, while the pixels it was kept for stand.
TEST(PsdFillLayersTest, AShapesSubpathsFillEvenOddAndItsCoverageIsKeptForItsEffects) {
    auto square = [](float x0, float y0, float x1, float y1) {
        return PsdFillLayers::Subpath{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    const std::vector<PsdFillLayers::Subpath> paths{square(2, 2, 18, 18), square(6, 6, 14, 14), square(22, 2, 28, 8)};
    const std::vector<int16_t> operations{1, -1, 1};
    const std::vector<uint8_t> coverage = PsdFillLayers::BuildPolygonCoverage(paths, false, 0, 0, 30, 20, operations);
    auto at = [&](int x, int y) { return int{coverage[size_t(y) * 30 + size_t(x)]}; };
    EXPECT_EQ(at(4, 10), 255) << "the ring";
    EXPECT_EQ(at(10, 10), 0) << "its hole";
    EXPECT_EQ(at(25, 5), 255) << "a shape of its own";
    EXPECT_EQ(at(20, 10), 0);

    // A fill faded from left to right inside a square path: its effects
    // measure the path's coverage, never below the stored alpha, until the
    // pixels change.
    std::vector<uint8_t> pixels(20 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t* px = pixels.data() + 4 * (size_t(y) * 20 + size_t(x));
            px[0] = 255;
            px[3] = x >= 4 && x < 16 && y >= 4 && y < 16 ? static_cast<uint8_t>(250 - 20 * (x - 4)) : (x == 2 ? 90 : 0);
        }
    auto layer = Layer::WithPixels("Shape", 20, 20, pixels, LayerType::Raster);
    PsdFillLayers::VectorMask mask;
    mask.Paths = {{{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}, {0.2f, 0.8f}}};
    mask.Operations = {1};
    ASSERT_TRUE(PsdFillLayers::KeepPathShapeForEffects(*layer, mask, 20, 20));
    const std::span<const uint8_t> shape = layer->CurrentEffectShape();
    ASSERT_EQ(shape.size(), 400u);
    EXPECT_EQ(shape[10 * 20 + 14], 255) << "the faint end of the fill";
    EXPECT_EQ(shape[10 * 20 + 2], 90) << "a stored pixel beyond the path";
    EXPECT_EQ(shape[10 * 20 + 18], 0);
    EXPECT_EQ(std::vector<uint8_t>(layer->Pixels.begin(), layer->Pixels.end()), pixels);
    EXPECT_EQ(Layer::CloneLayer(*layer)->CurrentEffectShape().size(), 400u);
    layer->MarkContentChanged();
    EXPECT_TRUE(layer->CurrentEffectShape().empty());
    mask.Disabled = true;
    auto other = Layer::WithPixels("Shape", 20, 20, pixels, LayerType::Raster);
    EXPECT_FALSE(PsdFillLayers::KeepPathShapeForEffects(*other, mask, 20, 20));
    EXPECT_FALSE(other->EffectShape);
}

// A shape's effect frame is the whole pixels its path touches, in the
// layer's own pixels; a mask that covers no box of its own gives none.
TEST(PsdFillLayers, AShapesEffectFrameIsThePixelsItsPathTouches) {
    // A 32 x 32 layer at (-1, -1), one pixel wider than the path on each
    // side, as shapes are stored.
    const std::vector<std::array<float, 2>> polygon = {{0.92f / 32, 13.6f / 32},
                                                       {13.6f / 32, 0.93f / 32},
                                                       {29.6f / 32, 9.1f / 32},
                                                       {26.8f / 32, 26.8f / 32},
                                                       {9.1f / 32, 29.6f / 32}};
    const struct {
        const char* Name;
        std::function<void(PsdFillLayers::VectorMask&)> Edit;
        std::optional<PixelRect> Frame;
    } cases[] = {
        {"a polygon", [](PsdFillLayers::VectorMask&) {}, PixelRect{1, 1, 31, 31}},
        {"whole-pixel edges",
         [](PsdFillLayers::VectorMask& m) {
             m.Paths = {{{0, 0}, {0.5f, 0}, {0.5f, 0.25f}, {0, 0.25f}}};
         },
         PixelRect{1, 1, 17, 9}},
        {"disabled", [](PsdFillLayers::VectorMask& m) { m.Disabled = true; }, std::nullopt},
        {"inverted", [](PsdFillLayers::VectorMask& m) { m.Inverted = true; }, std::nullopt},
        {"initially full", [](PsdFillLayers::VectorMask& m) { m.FillAll = true; }, std::nullopt},
        {"no subpath", [](PsdFillLayers::VectorMask& m) { m.Paths.clear(); }, std::nullopt},
        {"past the layer",
         [](PsdFillLayers::VectorMask& m) {
             m.Paths[0][0] = {-0.1f, 0.5f};
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        auto layer = Layer::NewTransparent("Shape", 32, 32);
        layer->OffsetX = -1;
        layer->OffsetY = -1;
        PsdFillLayers::VectorMask mask;
        mask.Paths = {polygon};
        mask.Operations = {1};
        c.Edit(mask);
        EXPECT_EQ(PsdFillLayers::KeepPathFrameForEffects(*layer, mask, 32, 32), c.Frame.has_value()) << c.Name;
        EXPECT_EQ(layer->CurrentEffectFrame(), c.Frame) << c.Name;
    }
}

// ---- A shape's own stroke ----

// A "vstk" block as the authoring application writes it: widths in points,
// which the strict descriptor reader refuses.
Bytes VectorStrokeBlock(bool enabled, bool fillEnabled, Desc content, std::string_view mode = "Nrml",
                        double opacity = 100) {
    return Desc{}
        .U32(16)
        .Append(test::Body({{"strokeStyleVersion", test::Long(2)},
                            {"strokeEnabled", test::Bool(enabled)},
                            {"fillEnabled", test::Bool(fillEnabled)},
                            {"strokeStyleLineWidth", test::UntF(3, "#Pnt")},
                            {"strokeStyleBlendMode", test::Enum("BlnM", mode)},
                            {"strokeStyleOpacity", test::UntF(opacity)},
                            {"strokeStyleContent", test::Obj({{"Clr ", content}}, "solidColorLayer")}},
                           "strokeStyle"))
        .Bytes;
}

TEST(PsdFillLayersTest, AShapesOwnStrokeIsKeptAsItsShareOfEachPixel) {
    const Desc red = test::Rgb(255, 0, 0);
    const struct {
        const char* What;
        Bytes Block;
        bool Reads;
    } blocks[] = {
        {"a colour stroke", VectorStrokeBlock(true, true, red), true},
        {"switched off", VectorStrokeBlock(false, true, red), false},
        {"a gradient stroke", VectorStrokeBlock(true, true, test::Obj({{"Nm  ", test::Text(u"g")}}, "Grdn")), false},
        {"version 15",
         [&] {
             Bytes b = VectorStrokeBlock(true, true, red);
             b[3] = 15;
             return b;
         }(),
         false},
    };
    for (const auto& b : blocks) EXPECT_EQ(PsdFillLayers::TryParseVectorStroke(b.Block).has_value(), b.Reads) << b.What;
    const auto stroke = PsdFillLayers::TryParseVectorStroke(VectorStrokeBlock(true, true, red, "Mltp", 40));
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->Color.Rgb, (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_FLOAT_EQ(stroke->Opacity, 0.4f);
    EXPECT_FALSE(stroke->Normal);
    EXPECT_TRUE(stroke->FillEnabled);

    // Four pixels of a grey shape with a red stroke: all fill, all stroke, a
    // pixel half and half, a clear one.
    const Bytes pixels{204, 204, 204, 255, 255, 0, 0, 255, 230, 102, 102, 128, 0, 0, 0, 0};
    auto share = [&](PsdFillLayers::VectorStroke s, std::array<uint8_t, 3> fill) -> std::vector<int> {
        auto layer = Layer::WithPixels("Shape", 4, 1, pixels, LayerType::Raster);
        if (!PsdFillLayers::KeepShapeStroke(*layer, s, fill)) return {};
        EXPECT_EQ(layer->ShapeStroke->Color, (Rgba{s.Color.Rgb[0], s.Color.Rgb[1], s.Color.Rgb[2], 255}));
        EXPECT_EQ(std::vector<uint8_t>(layer->Pixels.begin(), layer->Pixels.end()), pixels) << "the pixels stay";
        const std::span<const uint8_t> kept = layer->CurrentShapeStrokeShare();
        return {kept.begin(), kept.end()};
    };
    PsdFillLayers::VectorStroke normal = *PsdFillLayers::TryParseVectorStroke(VectorStrokeBlock(true, true, red));
    EXPECT_EQ(share(normal, {204, 204, 204}), (std::vector<int>{0, 255, 128, 0}));
    PsdFillLayers::VectorStroke unfilled = normal;
    unfilled.FillEnabled = false;
    EXPECT_EQ(share(unfilled, {204, 204, 204}), (std::vector<int>{255, 255, 255, 0})) << "no fill: all stroke";
    EXPECT_TRUE(share(normal, {245, 10, 10}).empty()) << "colours too close to tell apart";
    EXPECT_TRUE(share(*stroke, {204, 204, 204}).empty()) << "a stroke in another mode";

    auto layer = Layer::WithPixels("Shape", 4, 1, pixels, LayerType::Raster);
    ASSERT_TRUE(PsdFillLayers::KeepShapeStroke(*layer, normal, {204, 204, 204}));
    EXPECT_EQ(Layer::CloneLayer(*layer)->CurrentShapeStrokeShare().size(), 4u);
    layer->MarkContentChanged();
    EXPECT_TRUE(layer->CurrentShapeStrokeShare().empty()) << "edited pixels hold their own colours";
}

// ---- Mask density and feather ----

// The alpha plane of a layer's RGBA pixels.
std::vector<int> Alphas(const Layer& layer) {
    std::vector<int> a;
    for (size_t i = 3; i < layer.Pixels.size(); i += 4) a.push_back(layer.Pixels[i]);
    return a;
}

TEST(PsdFillLayersTest, ASoftenedVectorMaskShowsAStoredShapeOverTheCanvas) {
    // A 4 x 4 shape layer at (2, 2) on an 8 x 8 canvas whose path covers its
    // middle 2 x 2 pixels.
    auto stored = [] {
        std::vector<uint8_t> px(4 * 4 * 4, 0);
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 3; ++x) px[4 * (y * 4 + x) + 3] = 255;
        auto layer = Layer::WithPixels("shape", 4, 4, std::move(px), LayerType::Raster);
        layer->OffsetX = layer->OffsetY = 2;
        return layer;
    };
    const std::array<uint8_t, 3> rgb{10, 20, 30};

    auto plain = stored();
    EXPECT_FALSE(PsdFillLayers::SpreadStoredShapeLayer(*plain, rgb, 8, 8)) << "a full, sharp mask keeps the pixels";
    EXPECT_EQ(plain->Width, 4u);

    // Density 204 lets a fifth of the colour through everywhere off the path.
    auto dense = stored();
    dense->VectorMaskDensity = 204;
    ASSERT_TRUE(PsdFillLayers::SpreadStoredShapeLayer(*dense, rgb, 8, 8));
    ASSERT_EQ(dense->Width, 8u);
    ASSERT_EQ(dense->Height, 8u);
    EXPECT_EQ(dense->OffsetX, 0);
    const auto a = Alphas(*dense);
    EXPECT_EQ(a[0], 51) << "a canvas corner, outside the stored pixels";
    EXPECT_EQ(a[2 * 8 + 2], 51) << "inside the stored pixels, off the path";
    EXPECT_EQ(a[3 * 8 + 3], 255) << "on the path";
    EXPECT_EQ(dense->Pixels[0], 10);
    EXPECT_EQ(dense->Pixels[2], 30);

    // A feather blurs the edge symmetrically and keeps the shape's weight.
    auto feathered = stored();
    feathered->VectorMaskFeather = 1.0;
    ASSERT_TRUE(PsdFillLayers::SpreadStoredShapeLayer(*feathered, rgb, 8, 8));
    const auto f = Alphas(*feathered);
    int sum = 0;
    for (int v : f) sum += v;
    EXPECT_NEAR(sum, 4 * 255, 4 * 255 * 0.03);
    EXPECT_LT(f[3 * 8 + 3], 255);
    EXPECT_GT(f[2 * 8 + 3], 0) << "the blur reaches past the path";
    EXPECT_EQ(f[3 * 8 + 3], f[4 * 8 + 4]);
    EXPECT_EQ(f[2 * 8 + 3], f[5 * 8 + 4]);
}

TEST(PsdFillLayersTest, AUserMaskFeatherIsBlurredIntoTheMaskOnce) {
    auto layer = Layer::WithPixels("masked", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 255), LayerType::Raster);
    layer->Mask = std::vector<uint8_t>(4 * 4, 255);
    layer->MaskBounds = LayerMaskBounds{2, 2, 6, 6};
    layer->MaskDefaultColor = 0;
    layer->UserMaskFeather = 1.0;
    PsdFillLayers::FeatherUserMask(*layer);
    EXPECT_FALSE(layer->UserMaskFeather) << "the mask holds its feather now";
    ASSERT_TRUE(layer->MaskBounds);
    EXPECT_EQ(layer->MaskBounds->Left, -1);
    EXPECT_EQ(layer->MaskBounds->Top, -1);
    EXPECT_EQ(layer->MaskBounds->Right, 9);
    EXPECT_EQ(layer->MaskBounds->Bottom, 9);
    const std::vector<uint8_t>& m = *layer->Mask;
    ASSERT_EQ(m.size(), 100u);
    int sum = 0;
    for (uint8_t v : m) sum += v;
    EXPECT_NEAR(sum, 16 * 255, 16 * 255 * 0.03);
    EXPECT_EQ(m[0], 0) << "three deviations out, the default colour";
    EXPECT_GT(m[5 * 10 + 5], 200);
    EXPECT_LT(m[3 * 10 + 3], 255);
    EXPECT_GT(m[2 * 10 + 5], 0);
    // A second call finds no feather and changes nothing.
    const auto before = m;
    PsdFillLayers::FeatherUserMask(*layer);
    EXPECT_EQ(*layer->Mask, before);
}

TEST(PsdFillLayersTest, EmbeddedPatternRecords) {
    struct Case {
        const char* What;
        PatternRecord Record;
        // The RGB of sample 1, or none when the record is skipped.
        std::optional<std::array<uint8_t, 3>> Second;
    };
    const auto s = [](uint32_t c) { return PatternRecord::Sample(c, 1); };
    PatternRecord grey;
    grey.Mode = 1, grey.Channels = 1, grey.Compression = 1;
    PatternRecord indexed;
    indexed.Mode = 2, indexed.Channels = 1;
    PatternRecord deep;
    deep.Depth = 16;
    PatternRecord wide;
    wide.Width = PsdFillLayers::MaxPatternSide + 1, wide.Height = 1;
    PatternRecord cut;
    cut.ListLength = 4000;
    // Too few bytes after the channels for another one, and a count that
    // asks for two billion more: the read stops at once.
    PatternRecord endless;
    endless.DeclaredChannels = 2147483645u, endless.TrailingBytes = 3;
    const std::vector<Case> cases = {
        {"raw RGB", PatternRecord{}, std::array{s(0), s(1), s(2)}},
        {"RLE grey", grey, std::array{s(0), s(0), s(0)}},
        {"indexed through its palette", indexed, std::array{uint8_t(255 - s(0)), s(0), uint8_t(7)}},
        {"16-bit samples", deep, std::array{s(0), s(1), s(2)}},
        {"wider than a pattern may be", wide, std::nullopt},
        {"image list past the record", cut, std::nullopt},
        {"a channel count beyond the list", endless, std::array{s(0), s(1), s(2)}},
    };
    for (const Case& c : cases) {
        const auto pattern = PsdFillLayers::ParseEmbeddedPattern(c.Record.Encode());
        ASSERT_EQ(pattern.has_value(), c.Second.has_value()) << c.What;
        if (!pattern) continue;
        EXPECT_EQ(pattern->Id, "id-1") << c.What;
        EXPECT_EQ(pattern->Name, "Checks") << c.What;
        ASSERT_EQ(pattern->Rgba.size(), 16u) << c.What;
        EXPECT_EQ((std::array{pattern->Rgba[4], pattern->Rgba[5], pattern->Rgba[6]}), *c.Second) << c.What;
        EXPECT_EQ(pattern->Rgba[7], 255) << c.What;
        const auto [r, g, b] = *c.Second;
        EXPECT_EQ(pattern->Gray[1], c.Record.Mode == 1 ? r : (r * 77 + g * 150 + b * 29 + 128) >> 8) << c.What;
    }
    PatternRecord negative;
    negative.ListLength = -8;
    EXPECT_THROW(PsdFillLayers::ParseEmbeddedPattern(negative.Encode()), OverflowError);

    // A collection keeps the readable records around a damaged one, and a
    // record length past the end stops it.
    const Bytes collection = Collection({PatternRecord{}.Encode(), wide.Encode(), grey.Encode()});
    EXPECT_EQ(PsdFillLayers::ParsePatternCollection(collection).size(), 2u);
    Bytes overlong = collection;
    overlong[0] = 0x7F;
    EXPECT_TRUE(PsdFillLayers::ParsePatternCollection(overlong).empty());
}

TEST(PsdFillLayersTest, PatternFillTilesFromItsPhase) {
    auto pattern = PsdFillLayers::ParseEmbeddedPattern(PatternRecord{}.Encode());
    ASSERT_TRUE(pattern);
    PsdFillLayers::PatternFill fill;
    fill.PatternId = "id-1";
    fill.PhaseX = 1;
    auto layer = Layer::WithPixels("fill", 0, 0, {}, LayerType::Raster);
    PsdFillLayers::RasterizePatternFillLayer(*layer, nullptr, fill, *pattern, 5, 3, 0, 0);
    ASSERT_EQ(layer->Width, 5u);
    ASSERT_EQ(layer->Height, 3u);
    auto red = [&](size_t x, size_t y) { return layer->Pixels[4 * (y * 5 + x)]; };
    const uint8_t a = PatternRecord::Sample(0, 0), b = PatternRecord::Sample(0, 1);
    const uint8_t c = PatternRecord::Sample(0, 2), d = PatternRecord::Sample(0, 3);
    // Shifted one pixel right: column 0 shows the pattern's column 1.
    EXPECT_EQ((std::vector{red(0, 0), red(1, 0), red(2, 0), red(3, 0), red(4, 0)}), (std::vector{b, a, b, a, b}));
    EXPECT_EQ((std::vector{red(0, 1), red(1, 1), red(0, 2)}), (std::vector{d, c, b}));

    // Found by id or by name, never by an empty value.
    const std::vector<PsdFillLayers::EmbeddedPattern> patterns = {*pattern};
    EXPECT_TRUE(PsdFillLayers::FindPattern(patterns, "id-1", ""));
    EXPECT_TRUE(PsdFillLayers::FindPattern(patterns, "other", "Checks"));
    EXPECT_FALSE(PsdFillLayers::FindPattern(patterns, "", ""));
}

TEST(PsdFillLayersTest, EffectsGetTheirPatternPixels) {
    auto pattern = PsdFillLayers::ParseEmbeddedPattern(PatternRecord{}.Encode());
    ASSERT_TRUE(pattern);
    const std::vector<PsdFillLayers::EmbeddedPattern> patterns = {*pattern};
    auto overlay = std::make_shared<LayerEffect>();
    overlay->SetKind("PatternOverlay");
    overlay->SetPatternName("Checks");
    auto bevel = std::make_shared<LayerEffect>();
    bevel->SetKind("BevelEmboss");
    bevel->SetUseTexture(true);
    bevel->SetTexturePatternId("id-1");
    auto unmatched = std::make_shared<LayerEffect>();
    unmatched->SetKind("PatternOverlay");
    unmatched->SetPatternId("id-2");
    std::vector<std::string> raised;
    for (const auto& e : {overlay, bevel, unmatched})
        e->PropertyChanged.Subscribe([&raised](const LayerEffect& effect, std::string_view name) {
            raised.push_back(effect.Kind() + "." + std::string(name));
        });
    const std::vector<std::shared_ptr<LayerEffect>> effects = {overlay, bevel, unmatched};
    PsdFillLayers::AttachEmbeddedTextures(effects, patterns);
    ASSERT_TRUE(overlay->PatternSource());
    EXPECT_EQ(overlay->PatternSource()->Samples, pattern->Rgba);
    ASSERT_TRUE(bevel->TextureSource());
    EXPECT_EQ(bevel->TextureSource()->Samples, pattern->Gray);
    EXPECT_FALSE(unmatched->PatternSource());
    // The same pixels again change nothing and raise nothing.
    PsdFillLayers::AttachEmbeddedTextures(effects, patterns);
    EXPECT_EQ(raised, (std::vector<std::string>{"PatternOverlay.PatternSource", "BevelEmboss.TextureSource"}));
}

// ---- Against psd_tools ----

// The layer over the canvas, its user mask applied, as straight RGBA8.
std::vector<uint8_t> OnCanvas(const Layer& layer, int32_t width, int32_t height) {
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4, 0);
    const auto ox = static_cast<int64_t>(std::floor(layer.OffsetX)),
               oy = static_cast<int64_t>(std::floor(layer.OffsetY));
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            const int64_t lx = x - ox, ly = y - oy;
            if (lx < 0 || ly < 0 || lx >= int64_t(layer.Width) || ly >= int64_t(layer.Height)) continue;
            uint8_t* o = out.data() + 4 * (y * width + x);
            std::memcpy(o, layer.Pixels.data() + 4 * (ly * int64_t(layer.Width) + lx), 4);
            if (layer.Mask && layer.MaskBounds && !layer.MaskDisabled) {
                const LayerMaskBounds& m = *layer.MaskBounds;
                const int64_t mw = int64_t(m.Right) - m.Left;
                const bool inside = x >= m.Left && x < m.Right && y >= m.Top && y < m.Bottom;
                const uint8_t v =
                    inside ? (*layer.Mask)[size_t((y - m.Top) * mw + (x - m.Left))] : layer.MaskDefaultColor;
                o[3] = static_cast<uint8_t>(o[3] * v / 255);
            }
        }
    return out;
}

// Layers that store no pixels, drawn from their fill, against psd_tools'
// rendering of them: the covered area (alpha above 0) must agree, and the
// colour where both are mostly opaque.
TEST(PsdFillLayersTest, DrawnFillsMatchPsdTools) {
    const std::vector<fs::path> files = test::PsdFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const fs::path scratch = fs::temp_directory_path() / ("zamo-psd-fills-" + std::to_string(::getpid()));
    int compared = 0;
    std::vector<std::string> differences;
    fs::create_directories(scratch);
    ForEachListedFixture(
        files, "psd_fills.py",
        [&](const ListedFixture& fixture) {
            const fs::path& path = fixture.Path;
            const PsdImportResult& result = fixture.Result;
            const std::vector<const Layer*>& ours = fixture.Leaves;
            for (const std::string& line : fixture.Listing) {
                const size_t bar = line.find('|');
                const int index = std::stoi(line.substr(0, bar));
                const std::string what = path.filename().string() + " '" + line.substr(bar + 1) + "'";
                const Bytes theirs = ReadFileBytes(scratch / (std::to_string(index) + ".rgba"), uint64_t{1} << 30);
                ASSERT_LE(static_cast<size_t>(index), ours.size()) << what;
                const Bytes mine = OnCanvas(*ours[size_t(index) - 1], result.CanvasWidth, result.CanvasHeight);
                ASSERT_EQ(mine.size(), theirs.size()) << what;
                ++compared;
                uint64_t both = 0, either = 0, opaque = 0, colourError = 0;
                for (size_t i = 0; i < mine.size(); i += 4) {
                    const bool a = mine[i + 3] > 0, b = theirs[i + 3] > 0;
                    both += a && b;
                    either += a || b;
                    if (mine[i + 3] > 128 && theirs[i + 3] > 128) {
                        ++opaque;
                        for (int c = 0; c < 3; ++c)
                            colourError += uint64_t(std::abs(int(mine[i + c]) - int(theirs[i + c])));
                    }
                }
                const double overlap = either ? double(both) / double(either) : 1.0;
                const double meanError = opaque ? double(colourError) / double(opaque * 3) : 0.0;
                // Colours are compared on solid fills and on gradients that span at
                // least 16 pixels (psd_tools samples a gradient at pixel centres
                // across the span, we at pixel corners); psd_tools tiles patterns
                // from the layer's corner, Photoshop from the canvas origin.
                const Layer& layer = *ours[size_t(index) - 1];
                const bool pattern = line.ends_with("|patternfill") || layer.Name.find("Ellipse") != std::string::npos;
                // A gradient under a user mask that hides the rest spans the
                // mask's rectangle, as the merged image shows; psd_tools spans
                // the canvas.
                const bool spansMask = line.ends_with("|gradientfill") && layer.Mask && layer.MaskDefaultColor == 0;
                const bool colourComparable = !pattern && !spansMask && layer.Width >= 16 && layer.Height >= 16;
                // psd_tools sizes the span of a gradient at a multiple of 90
                // degrees by the width whatever the angle: on a shape whose sides
                // differ the colours drift further apart.
                const double tolerance = line.ends_with("|shape") ? 16 : 6;
                // Known and kept: psd_tools closes an open pen path through
                // its end knots' controls; the merged image (compared by the
                // composite suite) joins its ends with a straight edge.
                if (path.filename().string().starts_with("pen-text.ps")) {
                    std::printf("known difference, %s: overlap %.3f\n", what.c_str(), overlap);
                    continue;
                }
                if (overlap < 0.97 || (colourComparable && meanError > tolerance)) {
                    std::ostringstream text;
                    text << what << ": overlap " << overlap << ", mean colour error " << meanError << '\n';
                    differences.push_back(text.str());
                }
            }
        },
        scratch);
    fs::remove_all(scratch);
    EXPECT_GE(compared, 8);
    std::string all;
    for (const auto& d : differences) all += d;
    EXPECT_TRUE(differences.empty()) << all;
}

}  // namespace
}  // namespace zamo::psd
