#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "composite/CompositeOps.h"
#include "composite/IccProfile.h"
#include "core/Files.h"
#include "core/Parallel.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/kra/KraArchive.h"
#include "io/kra/KraExchange.h"
#include "io/kra/KraExporter.h"
#include "io/kra/KraImportNotes.h"
#include "io/kra/KraImporter.h"
#include "io/psd/PsdFillLayers.h"
#include "text/TextRenderer.h"

namespace zamo::kra {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t W = 70;
constexpr int32_t H = 40;

std::shared_ptr<Layer> Raster(const std::string& name, uint32_t w, uint32_t h, uint32_t seed, uint64_t id) {
    Bytes pixels = test::NoiseImage(static_cast<int>(w), static_cast<int>(h), seed);
    // Some fully transparent pixels, whose colour the format does not keep.
    for (size_t i = 0; i < pixels.size(); i += 4 * 7) pixels[i + 3] = 0;
    auto layer = Layer::WithPixels(name, w, h, std::move(pixels), LayerType::Raster);
    layer->Id = id;
    return layer;
}

std::shared_ptr<Layer> Group(const std::string& name, uint64_t id) {
    auto layer = Layer::NewTransparent(name, W, H);
    layer->Type = LayerType::Group;
    layer->IsGroup = true;
    layer->Id = id;
    return layer;
}

// Back; Group A&B (pass-through) holding Child (offset past the canvas edge,
// masked, with a colour overlay) and Inner (a group holding Deep, with paint
// maps); Top (with a drop shadow and a stroke).
LayerList SampleDocument() {
    auto back = Raster("Back", W, H, 1, 11);
    auto child = Raster("Child <1>", 80, 30, 2, 12);
    child->OffsetX = 10;
    child->OffsetY = 15;
    child->BlendMode = BlendMode::Multiply;
    child->Opacity = 0.5f;
    child->Locked = true;
    child->LockFlags = LayerLockFlags::Transparency;
    child->ParentId = 15;
    child->Mask = Bytes(static_cast<size_t>(60 * 20));
    for (size_t i = 0; i < child->Mask->size(); ++i) (*child->Mask)[i] = static_cast<uint8_t>(i * 7);
    child->MaskBounds = LayerMaskBounds{10, 5, 30, 65};
    child->MaskDefaultColor = 255;
    ColorOverlayStyle overlay;
    overlay.Enabled = true;
    overlay.Opacity = 0.5f;
    overlay.Color = {10, 200, 30, 255};
    overlay.BlendMode = "Multiply";
    child->Styles = {overlay};
    auto deep = Raster("Deep", W, H, 3, 13);
    deep->ParentId = 14;
    deep->Visible = false;
    deep->Heightmap = Bytes(static_cast<size_t>(W * H), 9);
    deep->WetnessMap = Bytes(static_cast<size_t>(W * H), 4);
    deep->ImpastoDepth = 0.35f;
    deep->ImpastoAngle = 30;
    deep->ImpastoAltitude = 60;
    deep->WetnessUpdatedUnixMs = 1000;
    deep->DryingHalfLifeSecs = 30.5f;
    auto inner = Group("Inner", 14);
    inner->ParentId = 15;
    inner->BlendMode = BlendMode::Screen;
    auto group = Group("Group A&B", 15);
    group->BlendMode = BlendMode::PassThrough;
    group->Collapsed = true;
    auto top = Raster("Top", W, H, 4, 16);
    top->BlendMode = BlendMode::LinearBurn;
    top->Locked = true;
    DropShadowStyle shadow;
    shadow.Enabled = true;
    shadow.Opacity = 0.75f;
    shadow.Distance = 5;
    StrokeStyle stroke;
    stroke.Enabled = true;
    stroke.Size = 3;
    stroke.Position = "Outside";
    top->Styles = {shadow, stroke};
    return {back, child, deep, inner, group, top};
}

Bytes Export(const LayerList& layers, std::optional<Bytes> selection = std::nullopt) {
    MemorySink sink;
    std::optional<std::span<const uint8_t>> span;
    if (selection) span = std::span<const uint8_t>(*selection);
    KraExchange().SaveKraToStream(layers, W, H, test::NoiseImage(W, H, 9), "My doc", sink, span);
    return sink.Take();
}

// The largest difference of a channel between the composites of two
// layer lists over the sample canvas.
int WorstDifference(const LayerList& a, const LayerList& b) {
    const Bytes before = CompositeOps::CompositeTiled(a, {}, W, H);
    const Bytes after = CompositeOps::CompositeTiled(b, {}, W, H);
    int worst = 0;
    for (size_t i = 0; i < before.size(); ++i) worst = std::max(worst, std::abs(before[i] - after[i]));
    return worst;
}

// The layer's pixels as the canvas shows them, with transparent pixels zero.
Bytes OnCanvas(const Layer& layer) {
    Bytes canvas(static_cast<size_t>(W * H * 4), 0);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            uint8_t* out = canvas.data() + (y * W + x) * 4;
            std::array<uint8_t, 4> px{};
            if (layer.TryGetPixel(x, y, px) && px[3] != 0) std::copy(px.begin(), px.end(), out);
        }
    return canvas;
}

Bytes MaskOnCanvas(const Layer& layer) {
    Bytes mask(static_cast<size_t>(W * H), layer.MaskDefaultColor);
    const LayerMaskBounds& b = *layer.MaskBounds;
    for (int32_t y = std::max(b.Top, 0); y < std::min(b.Bottom, H); ++y)
        for (int32_t x = std::max(b.Left, 0); x < std::min(b.Right, W); ++x)
            mask[static_cast<size_t>(y * W + x)] =
                (*layer.Mask)[static_cast<size_t>((y - b.Top) * (b.Right - b.Left) + x - b.Left)];
    return mask;
}

std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (const uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
    return text;
}

std::string RunReference(const Bytes& file) {
    test::TempDir dir;
    const auto path = dir.Path() / "peer.kra";
    AtomicWriteFile(path, file);
    const std::string command =
        "/usr/bin/python3 " ZAMO_TEST_SOURCE_DIR "/io/kra/kra_reference.py '" + path.string() + "'";
    const std::optional<std::string> out = test::CommandOutput(command);
    EXPECT_TRUE(out) << command;
    return out.value_or("");
}

TEST(KraExchangeTest, AnIndependentReaderSeesTheArchiveTreeAndPixels) {
    const LayerList layers = SampleDocument();
    const std::string out = RunReference(Export(layers));
    std::istringstream lines(out);
    std::vector<std::string> entries;
    std::vector<std::string> tree;
    std::map<std::string, std::string> pixels;
    std::map<std::string, std::string> styleOf;
    std::map<std::string, std::string> effectKeys;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("entry ")) entries.push_back(line.substr(6));
        if (line.starts_with("layer ")) tree.push_back(line.substr(6));
        if (line.starts_with("layerstyle ")) {
            const size_t space = line.find(' ', 11);
            styleOf[line.substr(11, space - 11)] = line.substr(space + 1);
        }
        if (line.starts_with("style ")) {
            const size_t space = line.find(' ', 6);
            effectKeys["{" + line.substr(6, space - 6) + "}"] = line.substr(space + 1);
        }
        if (line.starts_with("pixels ")) {
            const size_t space = line.find(' ', 7);
            pixels[line.substr(7, space - 7)] = line.substr(space + 1);
        }
    }
    // zipfile's method numbers: 0 stored, 8 deflated.
    const std::vector<std::string> expectedEntries = {
        "mimetype 0",
        "maindoc.xml 8",
        "documentinfo.xml 8",
        "mergedimage.png 8",
        "preview.png 8",
        "My doc/layers/layer1 8",
        "My doc/layers/layer1.defaultpixel 8",
        "My doc/layers/layer1.icc 8",
        "My doc/layers/layer2 8",
        "My doc/layers/layer2_mask.pixelselection 8",
        "My doc/layers/layer2_mask.pixelselection.defaultpixel 8",
        "My doc/layers/layer2.defaultpixel 8",
        "My doc/layers/layer2.icc 8",
        "My doc/layers/layer3 8",
        "My doc/layers/layer3.defaultpixel 8",
        "My doc/layers/layer3.icc 8",
        "My doc/layers/durv_layer_13.durvraw 8",
        "My doc/layers/durv_layer_13.durvheightmap 8",
        "My doc/layers/durv_layer_13.durvimpasto 8",
        "My doc/layers/durv_layer_13.durvwetness 8",
        "My doc/layers/durv_layer_13.durvphysics 8",
        "My doc/layers/layer6 8",
        "My doc/layers/layer6.defaultpixel 8",
        "My doc/layers/layer6.icc 8",
        "My doc/annotations/icc 8",
        "My doc/annotations/layerstyles.asl 8",
        "durv_sidecar_manifest.json 8",
    };
    EXPECT_EQ(entries, expectedEntries);
    // Each styled layer names its own style of the library, in braces.
    ASSERT_EQ(styleOf.size(), 2u);
    EXPECT_NE(styleOf["layer2"], styleOf["layer6"]);
    EXPECT_EQ(effectKeys[styleOf["layer2"]], "Scl ,masterFXSwitch,SoFi");
    EXPECT_EQ(effectKeys[styleOf["layer6"]], "Scl ,masterFXSwitch,DrSh,FrFX");
    const std::vector<std::string> expectedTree = {
        "0 paintlayer linear_burn 255 1 layer6 Top",    "0 grouplayer normal 255 1 layer5 Group A&B",
        "1 grouplayer screen 255 1 layer4 Inner",       "2 paintlayer normal 255 0 layer3 Deep",
        "1 paintlayer multiply 128 1 layer2 Child <1>", "2 transparencymask normal 255 1 layer2_mask Transparency Mask",
        "0 paintlayer normal 255 1 layer1 Back",
    };
    EXPECT_EQ(tree, expectedTree);
    EXPECT_EQ(pixels["layer1"], Hex(OnCanvas(*layers[0])));
    EXPECT_EQ(pixels["layer2"], Hex(OnCanvas(*layers[1])));
    EXPECT_EQ(pixels["layer2_mask"], Hex(MaskOnCanvas(*layers[1])));
    EXPECT_EQ(pixels["layer6"], Hex(OnCanvas(*layers[5])));
}

// What Krita looks for in a file: a mask's pixels as its pixel selection
// with its own visible flag, inherit-alpha for a clipped layer, the patterns
// the styles name in the style library's pattern section, layers for
// adjustments it has no filter for, a selection for every filter layer (it
// filters nothing without one) and a profile file for every paint layer (it
// warns on opening without one).
TEST(KraExchangeTest, AnExportHoldsWhatKritaReads) {
    auto back = Layer::WithPixels("Back", W, H, test::NoiseImage(W, H, 1), LayerType::Raster);
    back->Id = 1;
    for (size_t i = 3; i < back->Pixels.size(); i += 4) back->Pixels[i] = 255;
    back->FillOpacity = 0.5f;
    auto clipped = Raster("Clipped", W, H, 2, 2);
    clipped->ClippingMask = true;
    clipped->Mask = Bytes(static_cast<size_t>(W * H), 40);
    clipped->MaskBounds = LayerMaskBounds{0, 0, H, W};
    clipped->MaskDisabled = true;
    auto pattern = std::make_shared<LayerEffect>();
    pattern->SetKind("PatternOverlay");
    pattern->SetEnabled(true);
    pattern->SetPatternName("Checks");
    pattern->SetPatternSource(std::make_shared<const EffectPixelSource>(
        EffectPixelSource{Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255}, 2, 2}));
    clipped->Effects = {pattern};
    // A pattern overlay whose pattern is nowhere in the document is left out.
    clipped->Styles = {PatternOverlayStyle{}};
    auto vibrance = Layer::NewTransparent("Vibrance", W, H);
    vibrance->Id = 3;
    vibrance->Adjustment = Adjustment{};
    vibrance->Adjustment->Kind = AdjustmentKind::Vibrance;
    vibrance->Adjustment->VibranceSaturation = -100;
    // Filter layers without a mask and with a disabled one.
    const auto curves = [](uint64_t id) {
        auto layer = Layer::NewTransparent("Curves", W, H);
        layer->Id = id;
        layer->Adjustment = Adjustment{};
        layer->Adjustment->Kind = AdjustmentKind::Curves;
        Bytes invert(256);
        for (size_t i = 0; i < 256; ++i) invert[i] = static_cast<uint8_t>(255 - i);
        layer->Adjustment->LutR = layer->Adjustment->LutG = layer->Adjustment->LutB = invert;
        return layer;
    };
    auto whole = curves(4);
    auto switchedOff = curves(5);
    switchedOff->Mask = Bytes(static_cast<size_t>(W * H), 0);
    switchedOff->MaskBounds = LayerMaskBounds{0, 0, H, W};
    switchedOff->MaskDisabled = true;
    const LayerList layers{back, clipped, vibrance, whole, switchedOff};
    const Bytes file = Export(layers);
    const KraArchiveReader archive(file);
    const std::vector<uint8_t> maindocBytes = archive.Read("maindoc.xml", 1 << 20);
    const std::string maindoc(maindocBytes.begin(), maindocBytes.end());
    EXPECT_NE(maindoc.find("<IMAGE width=\"70\" height=\"40\" name=\"My doc\" mime=\"application/x-kra\" "
                           "colorspacename=\"RGBA\" channeldepth=\"U8\" profile=\"sRGB built-in\""),
              std::string::npos);
    for (const char* entry : {"My doc/annotations/icc", "My doc/layers/layer1.icc", "My doc/layers/layer2.icc",
                              "My doc/layers/layer3.icc"}) {
        SCOPED_TRACE(entry);
        IccProfile profile;
        ASSERT_TRUE(IccProfile::TryParse(archive.Read(entry, 1 << 20), profile));
        EXPECT_EQ(profile.ColorSpace(), IccColorSpace::Rgb);
        EXPECT_EQ(profile.DeviceClass(), IccDeviceClass::Display);
    }
    for (const char* selection : {"My doc/layers/layer4.pixelselection", "My doc/layers/layer5.pixelselection"}) {
        SCOPED_TRACE(selection);
        const Bytes tiles = archive.Read(selection, 1 << 20);
        EXPECT_TRUE(std::string(tiles.begin(), tiles.end()).ends_with("DATA 0\n"));
        EXPECT_EQ(archive.Read(std::string(selection) + ".defaultpixel", 8), Bytes{255});
    }
    EXPECT_NE(maindoc.find("name=\"Clipped\" filename=\"layer2\" nodetype=\"paintlayer\""), std::string::npos);
    EXPECT_NE(maindoc.find("channelflags=\"1110\""), std::string::npos);
    EXPECT_NE(maindoc.find("filename=\"layer2_mask\" nodetype=\"transparencymask\" visible=\"0\""), std::string::npos);
    EXPECT_NE(maindoc.find("name=\"Vibrance\" filename=\"layer3\" nodetype=\"paintlayer\""), std::string::npos);
    EXPECT_TRUE(archive.Contains("My doc/layers/layer2_mask.pixelselection"));
    EXPECT_EQ(archive.Read("My doc/layers/layer2_mask.pixelselection.defaultpixel", 8), Bytes{0});

    // The library holds the overlay's pattern under the name and identifier
    // its record gives, moved one texel across: Krita tiles it from minus
    // the corner of the layer's pixels that are not clear (here one pixel
    // in, the first being clear), and so lays it where it lies here.
    const std::vector<uint8_t> asl = archive.Read("My doc/annotations/layerstyles.asl", 1 << 20);
    const uint32_t section = uint32_t{asl[8]} << 24 | uint32_t{asl[9]} << 16 | uint32_t{asl[10]} << 8 | asl[11];
    const std::vector<psd::PsdFillLayers::EmbeddedPattern> patterns =
        psd::PsdFillLayers::ParsePatternCollection(std::span(asl).subspan(12, section));
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].Name, "Checks");
    EXPECT_EQ(patterns[0].Rgba, (Bytes{0, 255, 0, 255, 255, 0, 0, 255, 9, 9, 9, 255, 0, 0, 255, 255}));
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
    const Layer& clippedBack = *result.Layers[1];
    ASSERT_EQ(clippedBack.Effects.size(), 1u);
    EXPECT_EQ(clippedBack.Effects[0]->PatternName(), "Checks");
    EXPECT_EQ(clippedBack.Effects[0]->PatternId(), patterns[0].Id);
    EXPECT_TRUE(clippedBack.MaskDisabled);
    EXPECT_EQ(clippedBack.Mask, Bytes(static_cast<size_t>(W * H), 40));
    // Fill opacity fades the layer's own pixels.
    EXPECT_EQ(result.Layers[0]->Pixels[7], static_cast<uint8_t>(std::nearbyint(255 * 0.5f)));
    // The vibrance layer holds the grey of the layer beneath it.
    const Layer& baked = *result.Layers[2];
    EXPECT_FALSE(baked.Adjustment);
    EXPECT_EQ(baked.Pixels[4], baked.Pixels[5]);
    EXPECT_EQ(baked.Pixels[5], baked.Pixels[6]);
    EXPECT_EQ(baked.Pixels[7], 255);
    // A selection of the whole canvas is no mask.
    for (size_t i : {3u, 4u}) {
        ASSERT_TRUE(result.Layers[i]->Adjustment);
        EXPECT_FALSE(result.Layers[i]->Mask);
    }

    // The document's resolution, which Krita also reads shape layers' points by.
    const Bytes hires = KraExporter::BuildKra({back}, W, H, test::NoiseImage(W, H, 9), "d", std::nullopt, 300);
    const std::vector<uint8_t> hiresMaindoc = KraArchiveReader(hires).Read("maindoc.xml", 1 << 20);
    EXPECT_NE(std::string(hiresMaindoc.begin(), hiresMaindoc.end()).find(" x-res=\"300\" y-res=\"300\""),
              std::string::npos);
    EXPECT_EQ(KraImporter::ImportKraDocumentFromBytes(hires).ResolutionPpi, 300);
}

// Krita fades a layer's own pixels for its fill and draws its styles from
// the faded pixels, so a layer with a lowered fill under effects is written
// as a paint layer of itself drawn with them (an enabled mask drawn in, a
// disabled one kept), with its name, opacity and place, and without a style;
// it draws as it did. A faded layer without effects keeps its own pixels.
TEST(KraExchangeTest, FadedFillUnderEffectsIsWrittenDrawnWithThem) {
    auto back = Layer::WithPixels("Back", W, H, Bytes(static_cast<size_t>(W * H) * 4, 255), LayerType::Raster);
    back->Id = 1;
    const auto effect = [](std::string_view kind, Rgba color, float opacity) {
        auto e = std::make_shared<LayerEffect>();
        e->SetKind(std::string(kind));
        e->SetEnabled(true);
        e->SetOpacity(opacity);
        e->SetColor(color);
        e->SetSize(3);
        e->SetDistance(4);
        e->SetAngle(120);
        return e;
    };
    const auto faded = [&](const std::string& name, uint64_t id, int32_t x, bool maskEnabled) {
        auto layer = Raster(name, 24, 20, static_cast<uint32_t>(id), id);
        layer->OffsetX = x, layer->OffsetY = 8;
        layer->FillOpacity = 0.25f;
        layer->Opacity = 0.8f;
        layer->Effects = {effect("ColorOverlay", {200, 30, 60, 255}, 0.6f), effect("DropShadow", {0, 0, 0, 255}, 0.7f)};
        layer->Mask = Bytes(24 * 20, 255);
        for (size_t i = 0; i < layer->Mask->size(); ++i)
            if (i % 24 < 6) (*layer->Mask)[i] = 0;
        layer->MaskBounds = LayerMaskBounds{8, x, 28, x + 24};
        layer->MaskDisabled = !maskEnabled;
        return layer;
    };
    const LayerList layers{back, faded("Masked", 2, 4, true), faded("Switched off", 3, 38, false)};
    const Bytes file = Export(layers);
    const std::vector<uint8_t> bytes = KraArchiveReader(file).Read("maindoc.xml", 1 << 20);
    const std::string maindoc(bytes.begin(), bytes.end());
    for (const char* name : {"Masked", "Switched off"}) {
        SCOPED_TRACE(name);
        const size_t at = maindoc.find("<layer name=\"" + std::string(name) + "\"");
        ASSERT_NE(at, std::string::npos);
        const std::string node = maindoc.substr(at, maindoc.find('>', at) - at);
        EXPECT_NE(node.find("nodetype=\"paintlayer\""), std::string::npos);
        EXPECT_NE(node.find("opacity=\"204\""), std::string::npos);
        EXPECT_EQ(node.find("layerstyle="), std::string::npos);
    }
    EXPECT_EQ(maindoc.find("filename=\"layer2_mask\""), std::string::npos);
    EXPECT_NE(maindoc.find("filename=\"layer3_mask\" nodetype=\"transparencymask\" visible=\"0\""), std::string::npos);

    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
    ASSERT_EQ(result.Layers.size(), 3u);
    EXPECT_EQ(result.Layers[1]->Name, "Masked");
    EXPECT_TRUE(result.Layers[1]->Effects.empty());
    EXPECT_TRUE(result.Layers[2]->MaskDisabled);
    EXPECT_LE(WorstDifference(layers, result.Layers), 1);
}

// A mask drawn with a density below full (a PSD's user mask density, and a
// group's vector mask density where its mask was rendered from it) shows
// part of what it hides; Krita's masks have no density, so the file holds
// the mask as it is drawn, and the layers read back draw as they did.
TEST(KraExchangeTest, AMaskKeepsTheDensityItIsDrawnWith) {
    const auto flat = [](const std::string& name, Rgba color, uint64_t id) {
        Bytes pixels(static_cast<size_t>(W * H) * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) std::copy(color.begin(), color.end(), pixels.begin() + i);
        auto layer = Layer::WithPixels(name, W, H, std::move(pixels), LayerType::Raster);
        layer->Id = id;
        return layer;
    };
    auto back = flat("Back", {255, 255, 255, 255}, 1);
    const auto masked = [](Layer& layer) {
        layer.Mask = Bytes(40 * 30, 255);
        for (size_t i = 0; i < layer.Mask->size(); ++i)
            if (i % 40 < 25) (*layer.Mask)[i] = static_cast<uint8_t>(i % 40 * 3);
        layer.MaskBounds = LayerMaskBounds{5, 10, 35, 50};
        layer.MaskDefaultColor = 0;
    };
    auto faded = flat("Faded", {200, 20, 20, 255}, 2);
    masked(*faded);
    faded->UserMaskDensity = 100;
    auto group = Group("Shaped", 4);
    masked(*group);
    group->MaskFromRenderedData = true;
    group->UserMaskDensity = 200;
    group->VectorMaskDensity = 60;
    auto child = flat("Child", {20, 20, 200, 255}, 3);
    child->ParentId = 4;
    const LayerList layers{back, faded, child, group};
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(Export(layers));
    ASSERT_EQ(result.Layers.size(), layers.size());
    EXPECT_LE(WorstDifference(layers, result.Layers), 1);
    EXPECT_EQ(faded->UserMaskDensity, uint8_t{100}) << "the caller's layer is not changed";
}

// An artboard draws its background under its content and nothing outside
// its rectangle; Krita has none, so it is written as a group cut to the
// rectangle by its mask (an enabled mask of its own within it), over a paint
// layer of its name holding the background, and reads back drawn as it was.
TEST(KraExchangeTest, AnArtboardIsWrittenAsAGroupThatDrawsAlike) {
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked);
        auto back = Raster("Back", W, H, 1, 1);
        auto child = Raster("Child", W, H, 2, 2);
        for (size_t i = 0; i < child->Pixels.size(); i += 4) child->Pixels[i + 3] = i / 4 % W < 35 ? 255 : 0;
        child->ParentId = 3;
        auto artboard = Group("Artboard 1", 3);
        artboard->BlendMode = BlendMode::PassThrough;
        artboard->ArtboardFrame = ArtboardFrame{10, 5, 50, 30, ArtboardBackground::Color, {20, 90, 200}};
        if (masked) {
            artboard->Mask = Bytes(static_cast<size_t>(W * H), 255);
            for (size_t i = 0; i < artboard->Mask->size(); ++i)
                if (i / W < 12) (*artboard->Mask)[i] = 40;
            artboard->MaskBounds = LayerMaskBounds{0, 0, H, W};
        }
        const LayerList layers{back, child, artboard};
        const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(Export(layers));
        ASSERT_EQ(result.Layers.size(), 4u);
        EXPECT_EQ(result.Layers[1]->Name, "Artboard 1");
        EXPECT_EQ(result.Layers[1]->ParentId, result.Layers[3]->Id);
        EXPECT_EQ(result.Layers[2]->Name, "Child");
        EXPECT_LE(WorstDifference(layers, result.Layers), 1);
        EXPECT_TRUE(artboard->ArtboardFrame) << "the caller's layer is not changed";
    }
}

// Krita draws a group that passes through without its mask: a masked one
// whose layers draw alike apart from what lies beneath is written as a
// group of its own, which Krita masks, and draws as it did; one whose
// layers blend otherwise passes through and, read back, has its mask
// switched off (with a note), as Krita draws it.
TEST(KraExchangeTest, MaskedPassThroughGroupsAreWrittenAsKritaDrawsThem) {
    for (const BlendMode inner : {BlendMode::Normal, BlendMode::Multiply}) {
        SCOPED_TRACE(static_cast<int>(inner));
        auto back = Raster("Back", W, H, 1, 1);
        for (size_t i = 3; i < back->Pixels.size(); i += 4) back->Pixels[i] = 255;
        auto group = Group("Passing", 2);
        group->BlendMode = BlendMode::PassThrough;
        group->Opacity = 0.7f;
        group->Mask = Bytes(static_cast<size_t>(W * H), 255);
        for (size_t i = 0; i < group->Mask->size(); ++i)
            if (i % W < 30) (*group->Mask)[i] = 0;
        group->MaskBounds = LayerMaskBounds{0, 0, H, W};
        auto nested = Group("Nested", 3);
        nested->ParentId = 2;
        nested->BlendMode = BlendMode::PassThrough;
        auto child = Raster("Child", W, H, 2, 4);
        child->ParentId = 3;
        child->BlendMode = inner;
        const LayerList layers{back, child, nested, group};
        const Bytes file = Export(layers);
        const std::vector<uint8_t> bytes = KraArchiveReader(file).Read("maindoc.xml", 1 << 20);
        const std::string maindoc(bytes.begin(), bytes.end());
        const size_t at = maindoc.find("<layer name=\"Passing\"");
        ASSERT_NE(at, std::string::npos);
        const bool apart = inner == BlendMode::Normal;
        EXPECT_EQ(maindoc.substr(at, maindoc.find('>', at) - at).find("passthrough=\"1\"") == std::string::npos, apart);
        const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
        const auto read = std::find_if(result.Layers.begin(), result.Layers.end(),
                                       [](const auto& layer) { return layer->Name == "Passing"; });
        ASSERT_NE(read, result.Layers.end());
        ASSERT_TRUE((*read)->Mask);
        EXPECT_EQ((*read)->MaskDisabled, !apart);
        EXPECT_EQ((*read)->ImportNotes.has_value(), !apart);
        if (!apart) continue;
        EXPECT_LE(WorstDifference(layers, result.Layers), 1);
    }
}

// A clipped layer of the format takes the alpha of all below it in its
// group: a clipping base with layers beneath it goes, with what it clips,
// into a group of its own (taking its blend mode and opacity); the lowest
// layer needs none, unless it has an overlay, which covers what it clips and
// so becomes its group's style. All come back clipped, and normal bases at
// full opacity draw alike.
TEST(KraExchangeTest, ClippingBasesAreKeptApartFromWhatLiesBelowThem) {
    const auto half = [](std::shared_ptr<Layer> layer) {
        for (size_t i = 0; i < layer->Pixels.size(); i += 8) layer->Pixels[i + 3] = 0;
        return layer;
    };
    auto back = Raster("Back", W, H, 1, 1);
    auto lowClip = Raster("Low clip", W, H, 2, 2);
    lowClip->ClippingMask = true;
    auto base = half(Raster("Base", W, H, 3, 3));
    base->Opacity = 0.6f;
    base->BlendMode = BlendMode::Screen;
    auto clip = Raster("Clip", W, H, 4, 4);
    clip->ClippingMask = true;
    auto bottom = Raster("Bottom", W, H, 5, 5);
    auto overlay = std::make_shared<LayerEffect>();
    overlay->SetKind("ColorOverlay");
    overlay->SetEnabled(true);
    overlay->SetOpacity(0.5f);
    overlay->SetColor({0, 200, 0, 255});
    bottom->Effects = {overlay};
    auto bottomClip = Raster("Bottom clip", W, H, 6, 6);
    bottomClip->ClippingMask = true;
    auto inner = Group("Inner", 7);
    bottom->ParentId = bottomClip->ParentId = 7;
    const LayerList layers{back, lowClip, base, clip, bottom, bottomClip, inner};
    const Bytes file = Export(layers);
    const KraArchiveReader archive(file);
    const std::vector<uint8_t> maindocBytes = archive.Read("maindoc.xml", 1 << 20);
    const std::string maindoc(maindocBytes.begin(), maindocBytes.end());
    const size_t group = maindoc.find("<layer name=\"Base\" filename=\"layer5\" nodetype=\"grouplayer\"");
    ASSERT_NE(group, std::string::npos) << maindoc;
    EXPECT_NE(maindoc.find("opacity=\"153\"", group), std::string::npos);
    EXPECT_NE(maindoc.find("compositeop=\"screen\"", group), std::string::npos);

    const size_t covering = maindoc.find("<layer name=\"Bottom\" filename=\"layer8\" nodetype=\"grouplayer\"");
    ASSERT_NE(covering, std::string::npos) << maindoc;
    EXPECT_NE(maindoc.substr(covering, maindoc.find('>', covering) - covering).find("layerstyle="), std::string::npos);

    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
    ASSERT_EQ(result.Layers.size(), 9u);
    // Read back, the overlay of the group that holds only a base and what
    // it clips is the base's again (a group draws no style of its own here).
    EXPECT_EQ(result.Layers[5]->Effects.size(), 1u);
    EXPECT_TRUE(result.Layers[6]->ClippingMask);
    EXPECT_TRUE(result.Layers[7]->Effects.empty());
    EXPECT_FALSE(result.Layers[0]->ClippingMask);
    EXPECT_TRUE(result.Layers[1]->ClippingMask);
    EXPECT_FALSE(result.Layers[2]->ClippingMask);
    EXPECT_TRUE(result.Layers[3]->ClippingMask);
    EXPECT_EQ(result.Layers[3]->ParentId, result.Layers[4]->Id);
    base->Opacity = 1;
    base->BlendMode = BlendMode::Normal;
    const Bytes before = CompositeOps::CompositeTiled(layers, {}, W, H);
    const Bytes after =
        CompositeOps::CompositeTiled(KraImporter::ImportKraDocumentFromBytes(Export(layers)).Layers, {}, W, H);
    ASSERT_EQ(before.size(), after.size());
    int worst = 0;
    for (size_t i = 0; i < before.size(); ++i) worst = std::max(worst, std::abs(before[i] - after[i]));
    EXPECT_LE(worst, 2);

    // A group's overlay stays the group's where it holds more than a base
    // and its clipped layers.
    auto styled = Group("Styled", 20);
    styled->Effects = {overlay};
    auto first = Raster("First", W, H, 7, 21), second = Raster("Second", W, H, 8, 22);
    first->ParentId = second->ParentId = 20;
    const KraImportResult kept = KraImporter::ImportKraDocumentFromBytes(Export({first, second, styled}));
    ASSERT_EQ(kept.Layers.size(), 3u);
    EXPECT_TRUE(kept.Layers[0]->Effects.empty());
    EXPECT_EQ(kept.Layers[2]->Effects.size(), 1u);
}

TEST(KraExchangeTest, ADocumentRoundTripsWithItsTreePixelsAndPaintData) {
    const LayerList source = SampleDocument();
    Bytes selection(static_cast<size_t>(W * H), 0);
    for (size_t i = 100; i < 900; ++i) selection[i] = static_cast<uint8_t>(i);
    const KraImportResult result = KraExchange().ImportKraDocumentFromBytes(Export(source, selection));
    EXPECT_EQ(result.CanvasWidth, W);
    EXPECT_EQ(result.CanvasHeight, H);
    EXPECT_EQ(result.Selection, selection);
    EXPECT_TRUE(result.ImportNotes.empty());
    ASSERT_EQ(result.Layers.size(), source.size());
    std::map<uint64_t, size_t> position;
    for (size_t i = 0; i < result.Layers.size(); ++i) position[result.Layers[i]->Id] = i;
    std::map<uint64_t, size_t> sourcePosition;
    for (size_t i = 0; i < source.size(); ++i) sourcePosition[source[i]->Id] = i;
    for (size_t i = 0; i < source.size(); ++i) {
        const Layer& in = *source[i];
        const Layer& out = *result.Layers[i];
        SCOPED_TRACE(in.Name);
        EXPECT_EQ(out.Name, in.Name);
        EXPECT_EQ(out.Type, in.Type);
        EXPECT_EQ(out.IsGroup, in.IsGroup);
        EXPECT_NE(out.Id, in.Id);
        EXPECT_EQ(out.ParentId.has_value(), in.ParentId.has_value());
        if (in.ParentId) {
            EXPECT_EQ(position.at(*out.ParentId), sourcePosition.at(*in.ParentId));
        }
        EXPECT_EQ(out.Visible, in.Visible);
        EXPECT_NEAR(out.Opacity, in.Opacity, 1.0 / 255);
        EXPECT_EQ(out.BlendMode, in.BlendMode);
        EXPECT_EQ(out.EffectiveLockFlags(), in.EffectiveLockFlags());
        EXPECT_EQ(out.Collapsed, in.Collapsed);
        EXPECT_TRUE(out.Styles.empty());
        EXPECT_EQ(out.Effects.size(), in.Styles.size());
        EXPECT_FALSE(out.ImportNotes);
        EXPECT_EQ(out.Width, static_cast<uint32_t>(W));
        if (in.Type == LayerType::Raster && !in.Heightmap) {
            EXPECT_EQ(out.Pixels, OnCanvas(in));
        }
        EXPECT_EQ(out.Mask.has_value(), in.Mask.has_value());
        if (in.Mask) {
            EXPECT_EQ(MaskOnCanvas(out), MaskOnCanvas(in));
        }
    }
    // The paint maps and the exact pixels come back from the sidecar files.
    const Layer& deep = *result.Layers[2];
    EXPECT_EQ(deep.Pixels, source[2]->Pixels);
    EXPECT_EQ(deep.Heightmap, source[2]->Heightmap);
    EXPECT_EQ(deep.WetnessMap, source[2]->WetnessMap);
    EXPECT_EQ(deep.ImpastoDepth, 0.35f);
    EXPECT_EQ(deep.ImpastoAngle, 30);
    EXPECT_EQ(deep.ImpastoAltitude, 60);
    EXPECT_EQ(deep.WetnessUpdatedUnixMs, 1000);
    EXPECT_EQ(deep.DryingHalfLifeSecs, 30.5f);
}

// The archive with each entry the edit returns: the bytes to keep, or none
// to leave the entry out.
Bytes Rewritten(const Bytes& file, const std::function<std::optional<Bytes>(const std::string&, Bytes)>& edit) {
    const KraArchiveReader archive(file);
    KraArchiveWriter zip;
    for (const std::string& name : archive.Names()) {
        if (name.ends_with('/')) {
            zip.AddDirectory(name);
            continue;
        }
        if (std::optional<Bytes> bytes = edit(name, archive.Read(name, 1 << 24)))
            zip.Add(name, std::move(*bytes), name != "mimetype");
    }
    return zip.Finish();
}

// Krita lays text out in a fallback font of its own when the font is not
// installed, so such a text layer is written as a paint layer of the pixels
// shown here (with its name, opacity, blend mode, mask, style and place in
// the tree; its pattern placed as for a paint layer of those pixels where
// they lie) and its text beside them: a reader without the sidecar files,
// as Krita is, draws it as this system does, and this system reopens it as
// the same text. Text in an installed font stays a shape layer, whose SVG
// holds the plain text in one style, so its whole record (runs, leading,
// tracking, a place between pixels) travels beside it too; a sidecar that
// cannot be read leaves the layer its pixels.
TEST(KraExchangeTest, TextIsReopenedAsItsWholeRecordAndInAMissingFontWrittenAsItsPixels) {
    const text::TextRenderer renderer;
    const auto text = [&](const std::string& name, uint64_t id, const std::string& font) {
        TextData data;
        data.Text = "Ab";
        data.Font = font;
        data.Size = 18;
        data.Color = {200, 30, 60, 255};
        data.X = 6, data.Y = 4;
        auto layer = renderer.CreateTextLayer(data);
        layer->Name = name;
        layer->Id = id;
        return layer;
    };
    auto back = Layer::WithPixels("Back", W, H, Bytes(static_cast<size_t>(W * H) * 4, 255), LayerType::Raster);
    back->Id = 1;
    auto missing = text("Missing", 2, "NoSuchFontAnywhere-Bold");
    missing->Opacity = 0.6f;
    missing->BlendMode = BlendMode::Multiply;
    missing->Mask = Bytes(static_cast<size_t>(W * H), 255);
    for (size_t i = 0; i < missing->Mask->size(); ++i)
        if (i % W < 12) (*missing->Mask)[i] = 0;
    missing->MaskBounds = LayerMaskBounds{0, 0, H, W};
    StrokeStyle stroke;
    stroke.Enabled = true;
    stroke.Size = 2;
    stroke.Position = "Outside";
    missing->Styles = {stroke};
    // A pattern overlay, which Krita tiles from the corner of the pixels.
    auto pattern = std::make_shared<LayerEffect>();
    pattern->SetKind("PatternOverlay");
    pattern->SetEnabled(true);
    pattern->SetPatternName("Dots");
    Bytes texels(7 * 5 * 4, 255);
    for (size_t i = 0; i < texels.size(); i += 4) texels[i] = static_cast<uint8_t>(i * 3), texels[i + 1] = 40;
    pattern->SetPatternSource(std::make_shared<const EffectPixelSource>(EffectPixelSource{std::move(texels), 7, 5}));
    missing->Effects = {pattern};
    auto group = Group("Group", 3);
    auto faded = text("Faded", 4, "NoSuchFontAnywhere");
    faded->OffsetX += 30;
    faded->FillOpacity = 0.5f;
    faded->ParentId = 3;
    auto installed = text("Installed", 5, "DejaVu Sans");
    // Styled as the SVG Krita reads cannot say: the record travels beside it.
    TextData& styled = std::get<TextData>(installed->Data);
    styled.Text = "Ab cd";
    styled.X = 6.5f, styled.Leading = 20, styled.Tracking = 3;
    TextStyleRun run;
    run.Start = 3, run.Length = 2, run.Color = Rgba{10, 120, 30, 255}, run.Style = TextFontStyle::Bold;
    styled.StyleRuns = {run};
    renderer.RefreshTextLayer(*installed);
    installed->OffsetY += 16;
    const LayerList layers{back, missing, faded, group, installed};
    const Bytes file = Export(layers);

    const KraArchiveReader archive(file);
    const std::vector<uint8_t> bytes = archive.Read("maindoc.xml", 1 << 20);
    const std::string maindoc(bytes.begin(), bytes.end());
    const auto node = [&](const std::string& name) {
        const size_t at = maindoc.find("<layer name=\"" + name + "\"");
        return at == std::string::npos ? std::string() : maindoc.substr(at, maindoc.find('>', at) - at);
    };
    EXPECT_NE(node("Missing").find("nodetype=\"paintlayer\" visible=\"1\" opacity=\"153\""), std::string::npos);
    EXPECT_NE(node("Missing").find("compositeop=\"multiply\""), std::string::npos);
    EXPECT_NE(node("Missing").find("layerstyle="), std::string::npos);
    EXPECT_NE(maindoc.find("filename=\"layer2_mask\" nodetype=\"transparencymask\""), std::string::npos);
    EXPECT_NE(node("Faded").find("nodetype=\"paintlayer\""), std::string::npos);
    EXPECT_NE(node("Installed").find("nodetype=\"shapelayer\""), std::string::npos);

    // Its pattern is written as for a paint layer of those pixels.
    const auto patterns = [](const Bytes& kra) {
        const std::vector<uint8_t> asl = KraArchiveReader(kra).Read("My doc/annotations/layerstyles.asl", 1 << 20);
        const uint32_t section = uint32_t{asl[8]} << 24 | uint32_t{asl[9]} << 16 | uint32_t{asl[10]} << 8 | asl[11];
        std::vector<Bytes> pixels;
        for (const auto& p : psd::PsdFillLayers::ParsePatternCollection(std::span(asl).subspan(12, section)))
            pixels.push_back(p.Rgba);
        return pixels;
    };
    auto painted = Layer::WithPixels("Painted", missing->Width, missing->Height, missing->Pixels, LayerType::Raster);
    std::tie(painted->OffsetX, painted->OffsetY) = missing->CanvasOrigin();
    painted->Id = 9;
    painted->Effects = {pattern};
    painted->Mask = missing->Mask, painted->MaskBounds = missing->MaskBounds;
    EXPECT_EQ(patterns(file), patterns(Export({back, painted})));

    // As a reader without the sidecar files sees it: the pixels shown here,
    // the fill fading them.
    const KraImportResult plain =
        KraImporter::ImportKraDocumentFromBytes(Rewritten(file, [](const std::string& name, Bytes entry) {
            return name.find("durv_") == std::string::npos ? std::optional(std::move(entry)) : std::nullopt;
        }));
    ASSERT_EQ(plain.Layers.size(), layers.size());
    for (const size_t i : {1u, 2u}) {
        SCOPED_TRACE(layers[i]->Name);
        const Layer& out = *plain.Layers[i];
        EXPECT_EQ(out.Type, LayerType::Raster);
        Bytes shown = OnCanvas(*layers[i]);
        for (size_t k = 3; i == 2 && k < shown.size(); k += 4)
            shown[k] = static_cast<uint8_t>(std::nearbyint(shown[k] * 0.5f));
        for (size_t k = 0; k < shown.size(); k += 4)
            if (shown[k + 3] == 0) std::fill_n(shown.begin() + static_cast<ptrdiff_t>(k), 4, 0);
        EXPECT_EQ(OnCanvas(out), shown);
    }
    EXPECT_EQ(plain.Layers[1]->Effects.size(), 2u);
    EXPECT_TRUE(plain.Layers[1]->Mask);

    // This system reopens both as their text, drawn as before.
    const KraImportResult back2 = KraImporter::ImportKraDocumentFromBytes(file);
    ASSERT_EQ(back2.Layers.size(), layers.size());
    for (const size_t i : {1u, 2u, 4u}) {
        SCOPED_TRACE(layers[i]->Name);
        const Layer& out = *back2.Layers[i];
        EXPECT_EQ(out.Name, layers[i]->Name);
        EXPECT_EQ(out.Type, LayerType::Text);
        ASSERT_TRUE(std::holds_alternative<TextData>(out.Data));
        // Its pixels lie over the canvas, the layout's offsets left to the
        // renderer.
        TextData expected = std::get<TextData>(layers[i]->Data);
        expected.OffsetX = expected.OffsetY = 0;
        EXPECT_EQ(std::get<TextData>(out.Data), expected);
        EXPECT_EQ(out.FillOpacity, layers[i]->FillOpacity);
    }
    EXPECT_EQ(back2.Layers[2]->ParentId, back2.Layers[3]->Id);
    EXPECT_LE(WorstDifference(layers, back2.Layers), 1);
    // Laid out again, the text lands where it was.
    auto again = Layer::CloneLayer(*back2.Layers[1]);
    renderer.RefreshTextLayer(*again);
    EXPECT_EQ(OnCanvas(*again), OnCanvas(*missing));

    const KraImportResult damaged =
        KraImporter::ImportKraDocumentFromBytes(Rewritten(file, [](const std::string& name, Bytes entry) {
            return std::optional(name.ends_with(".durvtext") ? Bytes{'{', '"'} : std::move(entry));
        }));
    ASSERT_EQ(damaged.Layers.size(), layers.size());
    EXPECT_EQ(damaged.Layers[1]->Type, LayerType::Raster);
    EXPECT_EQ(damaged.Layers[1]->Pixels, OnCanvas(*layers[1]));
}

TEST(KraExchangeTest, HierarchyFaultsAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(LayerList&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"duplicate id", [](LayerList& l) { l[5]->Id = 11; }, "Cannot export KRA hierarchy with duplicate layer id 11"},
        {"missing parent", [](LayerList& l) { l[0]->ParentId = 99; },
         "Cannot export KRA layer 'Back' with missing parent 99"},
        {"parent not a group", [](LayerList& l) { l[5]->ParentId = 11; },
         "Cannot export KRA layer 'Top' because parent 11 is not a group"},
        {"a cycle", [](LayerList& l) { l[4]->ParentId = 14; },
         "Cannot export KRA hierarchy because one or more layers are unreachable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerList layers = SampleDocument();
        c.change(layers);
        MemorySink sink;
        EXPECT_EQ(test::MessageOf([&] {
                      KraExchange().SaveKraToStream(layers, W, H, test::NoiseImage(W, H, 9), "d", sink, std::nullopt);
                  }),
                  c.message);
        EXPECT_TRUE(sink.Bytes().empty());
    }
    MemorySink sink;
    const Bytes shortSelection(10);
    EXPECT_EQ(test::MessageOf([&] {
                  KraExchange().SaveKraToStream(SampleDocument(), W, H, test::NoiseImage(W, H, 9), "d", sink,
                                                std::span<const uint8_t>(shortSelection));
              }),
              "Selection mask length 10 does not match canvas area 2800.");
    EXPECT_TRUE(sink.Bytes().empty());
}

// A hand-made archive for the importer's tolerance.
Bytes Archive(const std::string& maindoc, std::vector<std::pair<std::string, Bytes>> entries = {}) {
    KraArchiveWriter zip;
    zip.Add("mimetype", std::string_view("application/x-krita"), false);
    if (!maindoc.empty()) zip.Add("maindoc.xml", maindoc);
    for (auto& [name, bytes] : entries) zip.Add(name, std::move(bytes));
    return zip.Finish();
}

std::string Maindoc(const std::string& layers, const std::string& image = "width=\"4\" height=\"2\"") {
    return "<?xml version=\"1.0\"?><DOC xmlns=\"http://www.calligra.org/DTD/krita\"><IMAGE " + image + "><layers>" +
           layers + "</layers></IMAGE></DOC>";
}

Bytes Png(int w, int h, uint32_t seed) { return ImageCodecs::EncodePng(test::NoiseImage(w, h, seed), w, h); }

TEST(KraExchangeTest, LayerAttributesAreReadAsWritersVaryThem) {
    struct Case {
        std::string attributes;
        float opacity;
        bool visible;
        LayerLockFlags locks;
        BlendMode mode;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"opacity=\"255\"", 1, true, LayerLockFlags::None, BlendMode::Normal, {}},
        {"opacity=\"0.5\"", 0.5f, true, LayerLockFlags::None, BlendMode::Normal, {}},
        {"opacity=\"1\" visible=\"False\" locked=\"True\"", 1, true, LayerLockFlags::None, BlendMode::Normal, {}},
        {"visible=\"0\" locked=\"1\"", 1, false, LayerLockFlags::All, BlendMode::Normal, {}},
        {"channellockflags=\"1110\" colorspacename=\"RGBA\"",
         1,
         true,
         LayerLockFlags::Transparency,
         BlendMode::Normal,
         {}},
        {"channellockflags=\"1110\" colorspacename=\"RGB\"", 1, true, LayerLockFlags::None, BlendMode::Normal, {}},
        {"compositeop=\"pass through\"",
         1,
         true,
         LayerLockFlags::None,
         BlendMode::Normal,
         {"kra.blend.substituted:pass through->Normal (pass-through is group-only)"}},
        {"compositeop=\"add\"",
         1,
         true,
         LayerLockFlags::None,
         BlendMode::LinearDodge,
         {"kra.blend.substituted:add->LinearDodge"}},
        {"compositeop=\"zap\" profile=\"Chemical proof\"",
         1,
         true,
         LayerLockFlags::None,
         BlendMode::Normal,
         {"kra.blend.unrecognized:zap->Normal", "kra.profile.unsupported:Chemical proof"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const Bytes file =
            Archive(Maindoc("<layer name=\"L\" filename=\"p\" nodetype=\"paintlayer\" " + c.attributes + "/>",
                            "width=\"4\" height=\"2\" profile=\"sRGB built-in\""),
                    {{"d/layers/p.png", Png(4, 2, 1)}});
        const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
        ASSERT_EQ(result.Layers.size(), 1u);
        const Layer& layer = *result.Layers[0];
        EXPECT_FLOAT_EQ(layer.Opacity, c.opacity);
        EXPECT_EQ(layer.Visible, c.visible);
        EXPECT_EQ(layer.EffectiveLockFlags(), c.locks);
        EXPECT_EQ(layer.BlendMode, c.mode);
        EXPECT_EQ(layer.ImportNotes.value_or(std::vector<std::string>{}), c.notes);
        EXPECT_EQ(layer.Pixels, test::NoiseImage(4, 2, 1));
    }
}

// The colour channels a layer blends into are Krita's channel flags (blue,
// green, red, then alpha, which a clipped layer leaves off); written and
// read back, the layer blends into the same channels.
TEST(KraExchangeTest, BlendChannelsTravelAsChannelFlags) {
    const struct {
        uint8_t Channels;
        bool Clipped;
        const char* Flags;
    } cases[] = {{7, false, nullptr}, {3, false, "0111"}, {5, true, "1010"}, {7, true, "1110"}, {0, false, "0001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.Channels} << (c.Clipped ? " clipped" : ""));
        auto layer = Raster("L", W, H, 4, 2);
        layer->BlendChannels = c.Channels;
        layer->ClippingMask = c.Clipped;
        const LayerList layers{Raster("Back", W, H, 3, 1), layer};
        const Bytes file = Export(layers);
        const Bytes bytes = KraArchiveReader(file).Read("maindoc.xml", 1 << 20);
        const std::string maindoc(bytes.begin(), bytes.end());
        const size_t at = maindoc.find("<layer name=\"L\"");
        ASSERT_NE(at, std::string::npos);
        const std::string element = maindoc.substr(at, maindoc.find('>', at) - at);
        if (c.Flags)
            EXPECT_NE(element.find(std::string("channelflags=\"") + c.Flags + "\""), std::string::npos) << element;
        else
            EXPECT_EQ(element.find("channelflags"), std::string::npos) << element;
        const KraImportResult back = KraImporter::ImportKraDocumentFromBytes(file);
        ASSERT_EQ(back.Layers.size(), 2u);
        EXPECT_EQ(back.Layers[1]->BlendChannels, c.Channels);
        EXPECT_EQ(back.Layers[1]->ClippingMask, c.Clipped);
        EXPECT_EQ(CompositeOps::CompositeTiled(back.Layers, {}, W, H), CompositeOps::CompositeTiled(layers, {}, W, H));
    }
}

TEST(KraExchangeTest, ImagesProfilesMasksAndSelectionsAsOtherWritersStoreThem) {
    // A PNG entry placed at (-1, 1); a linear-light profile; a mask element
    // inside a masks list; two active selections, the second noted.
    const std::string layers =
        "<layer name=\"Lin\" filename=\"p\" nodetype=\"paintlayer\" x=\"-1\" y=\"1\" profile=\"sRGB-elle-V2-g10.icc\">"
        "<masks><mask name=\"m\" filename=\"m1\" nodetype=\"transparencymask\"/></masks></layer>"
        "<mask nodetype=\"selectionmask\" active=\"1\" name=\"first\" filename=\"s1\"/>"
        "<mask nodetype=\"selectionmask\" active=\"1\" name=\"second\" filename=\"s2\"/>"
        "<mask nodetype=\"selectionmask\" active=\"0\" name=\"off\" filename=\"s3\"/>";
    const Bytes grey = ImageCodecs::EncodePng(Bytes{139, 139, 139, 200, 0, 0, 0, 255}, 2, 1);
    // One-byte tile files without tiles: their default pixel fills them.
    const auto single = [] {
        const std::string head = "VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 1\nDATA 0\n";
        return Bytes(head.begin(), head.end());
    };
    const Bytes file = Archive(Maindoc(layers), {{"d/layers/p.png", grey},
                                                 {"d/layers/m1", single()},
                                                 {"d/layers/m1.defaultpixel", Bytes{200}},
                                                 {"d/layers/s1.pixelselection", single()},
                                                 {"d/layers/s1.pixelselection.defaultpixel", Bytes{77}}});
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
    ASSERT_EQ(result.Layers.size(), 1u);
    const Layer& layer = *result.Layers[0];
    const Bytes expected = {0, 0, 0, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(layer.Pixels, expected);
    ASSERT_TRUE(layer.Mask);
    EXPECT_EQ(*layer.Mask, Bytes(8, 200));
    EXPECT_EQ(result.Selection, Bytes(8, 77));
    EXPECT_EQ(result.ImportNotes,
              (std::vector<std::string>{"kra.selection.inactive:second", "kra.selection.inactive:off"}));
    // The linear value 139 shows as 195 once encoded.
    const Bytes lit = Archive(Maindoc("<layer name=\"Lin\" filename=\"p\" nodetype=\"paintlayer\" "
                                      "profile=\"sRGB-elle-V2-g10.icc\"/>"),
                              {{"d/layers/p.png", grey}});
    const Bytes litPixels = KraImporter::ImportKraDocumentFromBytes(lit).Layers[0]->Pixels;
    EXPECT_EQ(Bytes(litPixels.begin(), litPixels.begin() + 4), (Bytes{195, 195, 195, 200}));
}

// Krita keeps a mask's pixels as its pixel selection and says whether it is
// on; a mask whose pixels are not in the file is dropped with a note.
TEST(KraExchangeTest, KritaMasksAreReadFromTheirPixelSelections) {
    const std::string layers =
        "<layer name=\"P\" filename=\"p\" nodetype=\"paintlayer\"><masks>"
        "<mask name=\"Off\" filename=\"mask1\" nodetype=\"transparencymask\" visible=\"0\"/></masks></layer>"
        "<layer name=\"Q\" filename=\"q\" nodetype=\"paintlayer\"><masks>"
        "<mask name=\"Gone\" filename=\"mask2\" nodetype=\"transparencymask\"/></masks></layer>";
    const std::string head = "VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 1\nDATA 0\n";
    const Bytes empty(head.begin(), head.end());
    const Bytes file = Archive(Maindoc(layers, "width=\"4\" height=\"2\" profile=\"sRGB IEC61966-2.1\""),
                               {{"d/layers/p.png", Png(4, 2, 1)},
                                {"d/layers/q.png", Png(4, 2, 2)},
                                {"d/layers/mask1.pixelselection", empty},
                                {"d/layers/mask1.pixelselection.defaultpixel", Bytes{90}}});
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
    ASSERT_EQ(result.Layers.size(), 2u);
    const Layer& off = *result.Layers[1];
    ASSERT_TRUE(off.Mask);
    EXPECT_EQ(*off.Mask, Bytes(8, 90));
    EXPECT_TRUE(off.MaskDisabled);
    const Layer& gone = *result.Layers[0];
    EXPECT_FALSE(gone.Mask);
    EXPECT_EQ(gone.ImportNotes, (std::vector<std::string>{"kra.mask.missing:Gone"}));
}

TEST(KraExchangeTest, DamagedAndHostileArchives) {
    // Without maindoc.xml the merged image is the one layer.
    const KraImportResult merged =
        KraImporter::ImportKraDocumentFromBytes(Archive("", {{"mergedimage.png", Png(3, 2, 5)}}));
    ASSERT_EQ(merged.Layers.size(), 1u);
    EXPECT_EQ(merged.Layers[0]->Name, "Krita Import");
    EXPECT_EQ(merged.Layers[0]->Pixels, test::NoiseImage(3, 2, 5));
    EXPECT_EQ(merged.CanvasWidth, 3);
    EXPECT_EQ(merged.CanvasHeight, 2);

    EXPECT_EQ(test::MessageOf([] { KraImporter::ImportKraDocumentFromBytes(Archive("")); }),
              "No maindoc.xml or mergedimage.png found in KRA file");
    EXPECT_EQ(test::MessageOf([] { KraImporter::ImportKraDocumentFromBytes(Archive(Maindoc(""))); }),
              "No valid layers found in maindoc.xml");
    EXPECT_EQ(test::MessageOf([] {
                  KraImporter::ImportKraDocumentFromBytes(Archive(Maindoc(
                      "<layer filename=\"g\" nodetype=\"grouplayer\"/>", "width=\"1000000\" height=\"1000000\"")));
              }),
              "KRA canvas 1000000 x 1000000 is larger than this editor can open");
    EXPECT_EQ(test::MessageOf([] {
                  KraImporter::ImportKraDocumentFromBytes(Bytes{'P', 'K', 3, 4, 0});
              }),
              "Not a KRA archive: Not a zip archive");

    // Layers are counted against the import's memory limit before they are
    // allocated: three groups of 4 x 2 need 96 bytes.
    KraImportLimits tight;
    tight.MaxTotalPixelBytes = 95;
    EXPECT_EQ(test::MessageOf([&] {
                  KraImporter::ImportKraDocumentFromBytes(
                      Archive(Maindoc("<layer filename=\"a\" nodetype=\"grouplayer\"/><layer filename=\"b\" "
                                      "nodetype=\"grouplayer\"/><layer filename=\"c\" nodetype=\"grouplayer\"/>")),
                      tight);
              }),
              "KRA file needs more layer memory than this editor allows");

    // 40 MiB of zeros deflate to little, but a 4 x 2 canvas caps its
    // entries far below that.
    const Bytes bomb = Archive(Maindoc("<layer name=\"B\" filename=\"p\" nodetype=\"paintlayer\"/>"),
                               {{"d/layers/p", Bytes(40u << 20, 0)}});
    EXPECT_LT(bomb.size(), 1u << 20);
    EXPECT_EQ(test::MessageOf([&] { KraImporter::ImportKraDocumentFromBytes(bomb); }),
              "KRA member 'd/layers/p' is larger than 16777344 bytes");

    // A tile cut short leaves a note and the rest of the layer.
    std::string tiles = "VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 4\nDATA 1\n0,0,LZF,900\n\1\3";
    const Bytes cut =
        Archive(Maindoc("<layer name=\"Cut\" filename=\"p\" nodetype=\"paintlayer\" profile=\"sRGB built-in\"/>"),
                {{"d/layers/p", Bytes(tiles.begin(), tiles.end())}});
    const KraImportResult damaged = KraImporter::ImportKraDocumentFromBytes(cut);
    ASSERT_EQ(damaged.Layers.size(), 1u);
    EXPECT_EQ(damaged.Layers[0]->ImportNotes, (std::vector<std::string>{"kra.pixels.damaged:Cut"}));
    EXPECT_EQ(damaged.Layers[0]->Pixels, Bytes(32, 0));

    // A stored entry whose bytes no longer match its checksum is a damaged
    // layer, not a failed import.
    const Bytes png = Png(4, 2, 3);
    KraArchiveWriter zip;
    zip.Add("maindoc.xml",
            Maindoc("<layer name=\"C\" filename=\"p\" nodetype=\"paintlayer\" profile=\"sRGB built-in\"/>"));
    zip.Add("d/layers/p.png", png, false);
    Bytes corrupt = zip.Finish();
    const auto at = std::search(corrupt.begin(), corrupt.end(), png.begin(), png.end());
    ASSERT_NE(at, corrupt.end());
    at[png.size() - 20] ^= 0xFF;
    const KraImportResult broken = KraImporter::ImportKraDocumentFromBytes(corrupt);
    ASSERT_EQ(broken.Layers.size(), 1u);
    EXPECT_EQ(broken.Layers[0]->ImportNotes, (std::vector<std::string>{"kra.pixels.damaged:C"}));
}

// The central directory record of an entry: its checksum lies 16 bytes in,
// its stored size 20.
size_t CentralRecord(const Bytes& archive, const std::string& name) {
    for (size_t at = 0; at + 46 + name.size() <= archive.size(); ++at)
        if (archive[at] == 'P' && archive[at + 1] == 'K' && archive[at + 2] == 1 && archive[at + 3] == 2 &&
            std::string(archive.begin() + static_cast<long>(at) + 46,
                        archive.begin() + static_cast<long>(at + 46 + name.size())) == name)
            return at;
    ADD_FAILURE() << name;
    return 0;
}

// What an import gives: each layer's name, notes and pixels, or its failure.
std::string ImportedAs(const Bytes& file, bool serial) {
    const ScopedForceSerial force(serial);
    std::ostringstream out;
    try {
        const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
        for (const auto& layer : result.Layers) {
            out << layer->Name << ":";
            for (const std::string& note : layer->ImportNotes.value_or(std::vector<std::string>{})) out << note << ",";
            for (const uint8_t byte : layer->Pixels) out << int{byte} << " ";
            out << "\n";
        }
    } catch (const ZamoException& e) {
        out << "failed: " << e.what();
    }
    return out.str();
}

// Paint layers' entries are inflated on the thread pool a few layers ahead
// of the one being built: an entry with a wrong checksum, one cut short and
// one whose stream is damaged each leave their own layer transparent with a
// note, the rest intact, and of two entries past the bound the first one
// the import reaches (the lower layer) is the one it fails on, as when the
// layers are read one at a time.
TEST(KraExchangeTest, LayersReadAheadFailAsReadOneAtATime) {
    std::string layers;
    std::vector<std::pair<std::string, Bytes>> entries;
    for (int i = 0; i < 10; ++i) {
        const std::string file = "p" + std::to_string(i);
        layers += "<layer name=\"L" + std::to_string(i) + "\" filename=\"" + file +
                  "\" nodetype=\"paintlayer\" profile=\"sRGB built-in\"/>";
        if (i == 5) layers += "<layer name=\"G\" filename=\"g\" nodetype=\"grouplayer\"/>";
        entries.emplace_back("d/layers/" + file + ".png", Png(4, 2, static_cast<uint32_t>(i + 1)));
    }
    Bytes file = Archive(Maindoc(layers), entries);
    // L7's checksum, L4's stored size and L2's stream.
    file[CentralRecord(file, "d/layers/p7.png") + 16] ^= 1;
    file[CentralRecord(file, "d/layers/p4.png") + 20] -= 9;
    const size_t record = CentralRecord(file, "d/layers/p2.png");
    const size_t local = file[record + 42] | file[record + 43] << 8 | file[record + 44] << 16;
    file[local + 30 + 15 + 12] ^= 0xFF;
    const std::string read = ImportedAs(file, false);
    EXPECT_EQ(read, ImportedAs(file, true));
    for (const int damaged : {2, 4, 7})
        EXPECT_NE(read.find("L" + std::to_string(damaged) + ":kra.pixels.damaged:L" + std::to_string(damaged) + ",0 0"),
                  std::string::npos)
            << damaged;
    EXPECT_EQ(std::count(read.begin(), read.end(), ','), 3);

    entries[3].second = Bytes(40u << 20, 0);
    entries[8].second = Bytes(40u << 20, 0);
    Bytes large = Archive(Maindoc(layers), entries);
    large[CentralRecord(large, "d/layers/p9.png") + 16] ^= 1;
    EXPECT_EQ(ImportedAs(large, false), "failed: KRA member 'd/layers/p8.png' is larger than 16777344 bytes");
    EXPECT_EQ(ImportedAs(large, true), ImportedAs(large, false));
}

TEST(KraExchangeTest, AdjustmentLayersTheEditorCannotModelKeepTheirPlace) {
    const Bytes file =
        Archive(Maindoc("<layer name=\"Blur\" filename=\"f\" nodetype=\"adjustmentlayer\" filtername=\"blur\"/>"));
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
    ASSERT_EQ(result.Layers.size(), 1u);
    EXPECT_EQ(result.Layers[0]->ImportNotes, (std::vector<std::string>{"kra.adjustment.unsupported:blur->0"}));
    EXPECT_EQ(KraImportNotes::Describe(result.Layers[0]->ImportNotes->front()),
              "Unsupported KRA adjustment filter 'blur' (version 0); imported as a pass-through layer.");
    EXPECT_EQ(result.Layers[0]->Pixels, Bytes(32, 0));
    EXPECT_EQ(test::MessageOf([] {
                  KraImporter::ImportKraDocumentFromBytes(
                      Archive(Maindoc("<layer name=\"A\" filename=\"f\" nodetype=\"adjustmentlayer\"/>")));
              }),
              "Malformed KRA adjustment layer 'A' has no filtername");
}

// A fill layer whose pattern Krita keeps among its own resources (its
// configuration names it, the file holds no pixels of it) opens empty with
// a note naming the pattern; a generator this system does not draw, or a
// pattern the file carries under a transform it cannot draw, with a note
// naming the generator.
TEST(KraExchangeTest, FillsThatCannotBeDrawnOpenEmptyWithANote) {
    const std::string pattern =
        "<params version=\"1\"><param name=\"fileName\" type=\"string\"><![CDATA[01_canvas.png]]></param>"
        "<param name=\"pattern\" type=\"string\"><![CDATA[01_canvas.png]]></param></params>";
    const std::string sheared =
        "<params version=\"1\"><param name=\"fileName\" type=\"string\"><![CDATA[p.png]]></param>"
        "<param name=\"transform_shear_x\" type=\"string\"><![CDATA[0.5]]></param></params>";
    const Bytes file = Archive(
        Maindoc("<layer name=\"Canvas\" filename=\"c\" nodetype=\"generatorlayer\" generatorname=\"pattern\"/>"
                "<layer name=\"Noise\" filename=\"n\" nodetype=\"generatorlayer\" generatorname=\"noise\"/>"
                "<layer name=\"Sheared\" filename=\"s\" nodetype=\"generatorlayer\" generatorname=\"pattern\"/>"
                "</layers><resources><resource filename=\"p.png\" type=\"patterns\" md5sum=\"\"/></resources><layers>"),
        {{"d/layers/c.filterconfig", Bytes(pattern.begin(), pattern.end())},
         {"d/layers/s.filterconfig", Bytes(sheared.begin(), sheared.end())},
         {"resources/patterns/p.png", Png(2, 2, 7)}});
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(file);
    ASSERT_EQ(result.Layers.size(), 3u);
    std::map<std::string, std::vector<std::string>> notes;
    for (const auto& layer : result.Layers) {
        EXPECT_EQ(layer->Pixels, Bytes(32, 0)) << layer->Name;
        notes[layer->Name] = layer->ImportNotes.value_or(std::vector<std::string>{});
    }
    EXPECT_EQ(notes["Canvas"], (std::vector<std::string>{"kra.generator.pattern-missing:Canvas->01_canvas.png"}));
    EXPECT_EQ(notes["Noise"], (std::vector<std::string>{"kra.generator.unsupported:Noise->noise"}));
    EXPECT_EQ(notes["Sheared"], (std::vector<std::string>{"kra.generator.unsupported:Sheared->pattern"}));
}

}  // namespace
}  // namespace zamo::kra

namespace zamo::kra {
namespace {

// A file another program wrote (Python's zipfile, tiles as LZF literal runs).
TEST(KraExchangeTest, AFileWrittenElsewhereImportsWithItsTree) {
    const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(test::Fixture("kra/seed.kra"));
    EXPECT_EQ(result.CanvasWidth, 90);
    EXPECT_EQ(result.CanvasHeight, 50);
    ASSERT_EQ(result.Layers.size(), 3u);
    const Layer& adjustment = *result.Layers[0];
    const Layer& paint = *result.Layers[1];
    const Layer& group = *result.Layers[2];
    EXPECT_EQ(paint.Name, "P");
    EXPECT_EQ(paint.ParentId, group.Id);
    EXPECT_EQ(paint.BlendMode, BlendMode::Multiply);
    EXPECT_NEAR(paint.Opacity, 128 / 255.0, 1e-6);
    EXPECT_EQ(paint.EffectiveLockFlags(), LayerLockFlags::Transparency);
    // Tile cell (0, 2) lies at canvas (3, 0); its planes hold B, G, R, A.
    const size_t cell = 2 * 64 + 0;
    const size_t at = (0 * 90 + 3) * 4;
    EXPECT_EQ(paint.Pixels[at], static_cast<uint8_t>(cell * 5));
    EXPECT_EQ(paint.Pixels[at + 1], static_cast<uint8_t>(cell * 3));
    EXPECT_EQ(paint.Pixels[at + 2], static_cast<uint8_t>(cell * 7));
    EXPECT_EQ(paint.Pixels[at + 3], 255);
    // Past the two tiles the layer is transparent.
    EXPECT_EQ(paint.Pixels[(10 * 90 + 2) * 4 + 3], 0);
    ASSERT_TRUE(paint.Mask);
    EXPECT_EQ((*paint.Mask)[0 * 90 + 5], 5);
    EXPECT_EQ((*paint.Mask)[0 * 90 + 80], 255);
    EXPECT_EQ(group.Type, LayerType::Group);
    EXPECT_EQ(group.BlendMode, BlendMode::PassThrough);
    EXPECT_TRUE(group.Collapsed);
    EXPECT_EQ(adjustment.ImportNotes->size(), 1u);
    ASSERT_TRUE(result.Selection);
    EXPECT_EQ((*result.Selection)[7], 7);
}

}  // namespace
}  // namespace zamo::kra
