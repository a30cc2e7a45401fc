#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"
#include "engine/EngineTestAccess.h"
#include "fx/FxTestSupport.h"
#include "io/FilePictures.h"
#include "io/ImageCodecs.h"
#include "io/ImageSaveOptions.h"

namespace zamo {
namespace {

using Lines = std::vector<std::string>;

// The warnings for a document whose only layer, named name, is changed by
// setUp.
Lines LossesOfOneLayer(std::string name, const std::function<void(Layer&)>& setUp) {
    Engine engine("Untitled", 4, 4, true);
    Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
    layer.Name = std::move(name);
    setUp(layer);
    return engine.Files().GetFlatSaveLosses();
}

TEST(EngineSaveLossesTest, EachPropertyAFlatSaveLosesGivesItsLine) {
    const auto mask = [](Layer& l) { l.Mask = std::vector<uint8_t>(16, 255); };
    const auto withPsd = [](const std::function<void(PsdRoundTripPayload&)>& set) {
        return [set](Layer& l) {
            l.PsdRoundTrip.emplace();
            set(*l.PsdRoundTrip);
        };
    };
    const struct {
        const char* Name;
        std::function<void(Layer&)> SetUp;
        Lines Expected;
    } cases[] = {
        {"Photo", [](Layer&) {}, {}},
        {"Photo", [](Layer& l) { l.Opacity = 0.9995f; }, {}},
        {"Photo", [](Layer& l) { l.PsdRoundTrip.emplace(); }, {}},
        {"Photo", [](Layer& l) { l.Opacity = 0.998f; }, {R"(Layer opacity on "Photo" is baked into pixels.)"}},
        {"Photo",
         [](Layer& l) { l.Opacity = l.FillOpacity = 0.5f; },
         {R"(Layer opacity on "Photo" is baked into pixels.)"}},
        {"Photo", [](Layer& l) { l.FillOpacity = 0.5f; }, {R"(Layer opacity on "Photo" is baked into pixels.)"}},
        {"   ", [](Layer& l) { l.ClippingMask = true; }, {R"(Clipping mask "layer" is applied permanently.)"}},
        {"",
         [](Layer& l) { l.ColorLabel = LayerColorLabel::Red; },
         {R"(Layer colour label on "layer" is not stored.)"}},
        {"Burn",
         [](Layer& l) { l.BlendMode = BlendMode::ColorBurn; },
         {R"(Blend mode "ColorBurn" on "Burn" is applied permanently.)"}},
        {"Pass",
         [](Layer& l) { l.BlendMode = BlendMode::PassThrough; },
         {R"(Blend mode "PassThrough" on "Pass" is applied permanently.)"}},
        {"Shapes",
         [](Layer& l) { l.Type = LayerType::Vector; },
         {R"(Vector layer "Shapes" will be rasterized (shapes no longer editable).)"}},
        {"Title",
         [](Layer& l) { l.Type = LayerType::Text; },
         {R"(Text layer "Title" will be rasterized (text no longer editable).)"}},
        {"Mask", [](Layer& l) { l.Type = LayerType::Mask; }, {}},
        {"Curves",
         [](Layer& l) { l.Adjustment = Adjustment{}; },
         {R"(Adjustment layer "Curves" will be baked into pixels (non-destructive edit lost).)"}},
        {"Styled",
         [](Layer& l) { l.Styles.emplace_back(DropShadowStyle{}); },
         {R"(Layer styles on "Styled" will be baked into pixels.)"}},
        {"Masked", mask, {R"(Layer mask on "Masked" will be applied permanently (mask removed).)"}},
        {"Smart",
         withPsd([](PsdRoundTripPayload& p) {
             p.PristineBlocks.push_back({"SoLd", {}});
         }),
         {R"(Smart Object "Smart" is flattened into pixels (editable source and placement lost).)"}},
        {"Fx",
         [](Layer& l) {
             l.PsdRoundTrip.emplace().ReferencePoint = PointD{1, 2};
             l.Effects = {fxtest::Effect("DropShadow")};
         },
         {R"(Layer effects on "Fx" will be baked into pixels (non-destructive effects lost).)",
          R"(Layer effect reference point on "Fx" is not stored (effects may shift).)"}},
        // A pattern overlay takes the reference point into its phase.
        {"Fx",
         [](Layer& l) {
             l.PsdRoundTrip.emplace().ReferencePoint = PointD{1, 2};
             l.Effects = {fxtest::Effect("PatternOverlay")};
         },
         {R"(Layer effects on "Fx" will be baked into pixels (non-destructive effects lost).)"}},
        {"Fx",
         withPsd([](PsdRoundTripPayload& p) {
             p.EffectBlocks.push_back({"lfx2", {}});
             p.ReferencePoint = PointD{1, 2};
         }),
         {R"(Layer effect reference point on "Fx" is not stored (effects may shift).)",
          R"(Layer effects on "Fx" that ZAMO could not interpret are baked into pixels.)"}},
        {"Group",
         [](Layer& l) {
             l.Type = LayerType::Group;
             l.IsGroup = true;
             l.Effects.push_back(std::make_shared<LayerEffect>());
         },
         {R"(Layer group "Group" will be flattened.)",
          R"(Layer effects on "Group" will be baked into pixels (non-destructive effects lost).)"}},
        {"All",
         [&](Layer& l) {
             l.Type = LayerType::Text;
             l.ColorLabel = LayerColorLabel::Gray;
             l.PsdRoundTrip.emplace();
             l.PsdRoundTrip->EffectBlocks.push_back({"lrFX", {}});
             l.ClippingMask = true;
             l.Opacity = 0;
             l.BlendMode = BlendMode::Multiply;
             mask(l);
             l.Styles.emplace_back(DropShadowStyle{});
             l.Effects.push_back(std::make_shared<LayerEffect>());
             l.Adjustment = Adjustment{};
         },
         {R"(Text layer "All" will be rasterized (text no longer editable).)",
          R"(Adjustment layer "All" will be baked into pixels (non-destructive edit lost).)",
          R"(Layer effects on "All" will be baked into pixels (non-destructive effects lost).)",
          R"(Layer styles on "All" will be baked into pixels.)",
          R"(Layer mask on "All" will be applied permanently (mask removed).)",
          R"(Blend mode "Multiply" on "All" is applied permanently.)",
          R"(Layer opacity on "All" is baked into pixels.)", R"(Clipping mask "All" is applied permanently.)",
          R"(Layer colour label on "All" is not stored.)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(LossesOfOneLayer(c.Name, c.SetUp), c.Expected) << c.Name;
}

TEST(EngineSaveLossesTest, SeveralLayersAreMergedBottomFirst) {
    Engine engine("Untitled", 4, 4, true);
    engine.LayerList().AddGroup("Folder");
    engine.LayerList().AddLayer("Top");
    Document& doc = EngineTestAccess::Doc(engine);
    doc.Layers[0]->Opacity = 0.25f;
    doc.Layers[2]->ColorLabel = LayerColorLabel::Blue;
    const Lines expected = {
        "3 layers will be merged into one (single layer survives).",
        R"(Layer opacity on "Background" is baked into pixels.)",
        R"(Layer group "Folder" will be flattened.)",
        R"(Blend mode "PassThrough" on "Folder" is applied permanently.)",
        R"(Layer colour label on "Top" is not stored.)",
    };
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(), expected);
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(), expected) << "asking changes nothing";
}

// The flat image leaves hidden layers out, those in a hidden group too: they
// are said to be left out, not rasterized or baked in.
TEST(EngineSaveLossesTest, HiddenLayersAreSaidToBeLeftOut) {
    Engine engine("Untitled", 4, 4, true);
    engine.LayerList().AddGroup("Folder");
    engine.LayerList().AddLayer("Top");
    Document& doc = EngineTestAccess::Doc(engine);
    doc.Layers[0]->Type = LayerType::Vector;
    doc.Layers[0]->Visible = false;
    doc.Layers[1]->Visible = false;
    doc.Layers[2]->Type = LayerType::Text;
    doc.Layers[2]->Opacity = 0.5f;
    doc.Layers[2]->ParentId = doc.Layers[1]->Id;
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(),
              (Lines{
                  "3 layers will be merged into one (single layer survives).",
                  R"(Hidden layer "Background" is left out of the flattened image.)",
                  R"(Hidden layer "Folder" is left out of the flattened image.)",
                  R"(Hidden layer "Top" is left out of the flattened image.)",
              }));
    doc.Layers[1]->Visible = true;
    EXPECT_EQ(engine.Files().GetFlatSaveLosses()[3], R"(Blend mode "PassThrough" on "Folder" is applied permanently.)");
    EXPECT_EQ(engine.Files().GetFlatSaveLosses()[4],
              R"(Text layer "Top" will be rasterized (text no longer editable).)");
}

// A flat file has no place for guides: a document with any is told so, after
// its layers' lines, and stays unsaved after the save. The guides went
// without a word, and the document was marked saved without them.
TEST(EngineSaveLossesTest, GuidesAreNamedAmongWhatAFlatSaveLoses) {
    ScratchFolder folder;
    Engine engine("Untitled", 4, 4, false);
    Document& doc = EngineTestAccess::Doc(engine);
    doc.Guides = DocumentGuides{DefaultGuidesVersion, DefaultGridCycle, DefaultGridCycle, {}};
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(), Lines{}) << "no guide, nothing lost";
    doc.Guides->Guides = {{1, GuideDirection::Vertical}, {2.5, GuideDirection::Horizontal}};
    doc.Layers[0]->ColorLabel = LayerColorLabel::Blue;
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(),
              (Lines{R"(Layer colour label on "Background" is not stored.)", "Guides are not stored by this format."}));
    doc.Layers[0]->ColorLabel = LayerColorLabel::None;
    doc.Modified = true;
    engine.Files().SaveAs(folder / "flat.png", "png", nullptr);
    EXPECT_TRUE(engine.GetDocument().Modified) << "the guides are not in the file";
    doc.Guides.reset();
    engine.Files().SaveAs(folder / "flat.png", "png", nullptr);
    EXPECT_FALSE(engine.GetDocument().Modified);
}

// A Krita file keeps the layers but not the guides: saving one asks about
// them, and the native and PSD files, which keep them, do not.
TEST(EngineSaveLossesTest, AKritaFileIsTheLayeredFormatThatLosesTheGuides) {
    Engine engine("Untitled", 4, 4, false);
    Document& doc = EngineTestAccess::Doc(engine);
    EXPECT_TRUE(engine.Files().PreviewConversionLosses("art.kra").IsLossless());
    doc.Guides =
        DocumentGuides{DefaultGuidesVersion, DefaultGridCycle, DefaultGridCycle, {{1, GuideDirection::Vertical}}};
    const ConversionResult kra = engine.Files().PreviewConversionLosses("art.kra");
    EXPECT_EQ(kra.Losses, (std::vector<ConversionLoss>{{"Guides", "Guides are not stored by this format.", {}}}));
    for (const char* kept : {"art.psd", "art.zamo"})
        EXPECT_TRUE(engine.Files().PreviewConversionLosses(kept).IsLossless()) << kept;
}

// A PSD file of a grey mode holds one grey channel: colour painted or
// placed since the mode was chosen would be saved as grey without a word.
// Saving says which layers show colour; grey layers, colour under clear
// pixels and the modes that keep colour say nothing.
TEST(EngineSaveLossesTest, ColourInAGreyDocumentIsNamedBeforeAPsdSave) {
    Engine engine("Untitled", 2, 1, false);
    Document& doc = EngineTestAccess::Doc(engine);
    doc.Layers[0]->Pixels = {90, 90, 90, 255, 200, 200, 200, 128};
    auto top = Layer::NewTransparent("Paint", 2, 1);
    top->Pixels = {255, 0, 0, 0, 40, 40, 40, 255};
    doc.Layers.push_back(top);
    doc.ColorMode = ColorMode::Grayscale;
    EXPECT_TRUE(engine.Files().PreviewConversionLosses("art.psd").IsLossless());
    top->Pixels[4] = 41;
    const std::vector<ConversionLoss> colour{{"Colour",
                                              "Colours are stored as greys in this document's colour mode: choose "
                                              "Image > Mode > RGB Color to keep them.",
                                              {"Paint"}}};
    doc.ColorMode = ColorMode::Grayscale;
    EXPECT_EQ(engine.Files().PreviewConversionLosses("art.psd").Losses, colour);
    // Bitmap and duotone are written as grey, and say so besides.
    std::vector<ConversionLoss> greyMode = colour;
    greyMode.push_back(
        {"ColorMode", "The colour mode is stored as Grayscale: the file opens as a Grayscale document.", {}});
    for (const ColorMode grey : {ColorMode::Bitmap, ColorMode::Duotone}) {
        doc.ColorMode = grey;
        EXPECT_EQ(engine.Files().PreviewConversionLosses("art.psd").Losses, greyMode) << static_cast<int>(grey);
    }
    for (const ColorMode keeps : {ColorMode::Rgb, ColorMode::Cmyk, ColorMode::Lab}) {
        doc.ColorMode = keeps;
        EXPECT_TRUE(engine.Files().PreviewConversionLosses("art.psd").IsLossless()) << static_cast<int>(keeps);
    }
    doc.ColorMode = ColorMode::Grayscale;
    EXPECT_TRUE(engine.Files().PreviewConversionLosses("art.zamo").IsLossless()) << "the native file keeps colour";
}

// A layered file that cannot declare the document's mode or depth opens as
// another kind of document: saving to it says so. An indexed or bitmap
// document saved as PSD came back RGB or grey, and every mode but RGB came
// back RGB from a Krita file, without a word.
TEST(EngineSaveLossesTest, AModeOrDepthTheLayeredFileCannotDeclareIsNamedBeforeTheSave) {
    Engine engine("Untitled", 2, 1, false);
    Document& doc = EngineTestAccess::Doc(engine);
    const ConversionLoss asRgb{"ColorMode", "The colour mode is stored as RGB: the file opens as an RGB document.", {}};
    const ConversionLoss asGrey{
        "ColorMode", "The colour mode is stored as Grayscale: the file opens as a Grayscale document.", {}};
    const ConversionLoss depth{"BitDepth", "The bit depth is stored as 8 bits per channel.", {}};
    const struct {
        ColorMode Mode;
        BitsPerChannel Depth;
        const char* File;
        std::vector<ConversionLoss> Losses;
    } cases[] = {
        {ColorMode::Indexed, BitsPerChannel::Eight, "art.psd", {asRgb}},
        {ColorMode::Bitmap, BitsPerChannel::Eight, "art.psd", {asGrey}},
        {ColorMode::Cmyk, BitsPerChannel::Sixteen, "art.psd", {}},
        {ColorMode::Grayscale, BitsPerChannel::ThirtyTwo, "art.psd", {}},
        {ColorMode::Lab, BitsPerChannel::Eight, "art.psd", {}},
        {ColorMode::Cmyk, BitsPerChannel::Eight, "art.kra", {asRgb}},
        {ColorMode::Grayscale, BitsPerChannel::Sixteen, "art.kra", {asRgb, depth}},
        {ColorMode::Rgb, BitsPerChannel::Sixteen, "art.kra", {depth}},
        {ColorMode::Rgb, BitsPerChannel::Eight, "art.kra", {}},
        {ColorMode::Indexed, BitsPerChannel::Sixteen, "art.zamo", {}},
    };
    for (const auto& c : cases) {
        doc.ColorMode = c.Mode;
        doc.BitsPerChannel = c.Depth;
        EXPECT_EQ(engine.Files().PreviewConversionLosses(c.File).Losses, c.Losses)
            << c.File << " " << static_cast<int>(c.Mode) << " " << static_cast<int>(c.Depth);
    }
}

// A document's paths (the Paths panel) and the slices its user made have no
// place in a flat or a Krita file: saving to one says so, and a flat save
// leaves the document unsaved. The automatic slice of the whole canvas that
// nearly every PSD carries is no loss. Both went without a word.
TEST(EngineSaveLossesTest, PathsAndTheUsersSlicesAreNamedWhereTheyAreLost) {
    ScratchFolder folder;
    Engine engine("Untitled", 4, 4, false);
    Document& doc = EngineTestAccess::Doc(engine);
    DocumentSlice automatic;
    automatic.SliceId = 0;
    automatic.Right = 4;
    automatic.Bottom = 4;
    doc.Slices = DocumentSlices{6, "Web", 0, 0, 4, 4, {automatic}};
    doc.Paths = DocumentPaths{};
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(), Lines{}) << "no path, only the automatic slice";
    EXPECT_TRUE(engine.Files().PreviewConversionLosses("art.kra").IsLossless());

    DocumentPath outline;
    outline.Name = "Outline";
    outline.Contours = {PathContour{true, 0, 0, {PathKnot{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}}}};
    doc.Paths->Paths = {outline};
    // Slices made by the user and those based on a layer, as the file records them.
    for (const int32_t origin : {1, 2}) {
        SCOPED_TRACE(origin);
        DocumentSlice own = automatic;
        own.SliceId = 1;
        own.Origin = origin;
        doc.Slices->Slices = {automatic, own};
        EXPECT_EQ(engine.Files().GetFlatSaveLosses(),
                  (Lines{"Paths are not stored by this format.", "Slices are not stored by this format."}));
        EXPECT_EQ(engine.Files().PreviewConversionLosses("art.kra").Losses,
                  (std::vector<ConversionLoss>{{"Paths", "Paths are not stored by this format.", {}},
                                               {"Slices", "Slices are not stored by this format.", {}}}));
        for (const char* kept : {"art.psd", "art.zamo"})
            EXPECT_TRUE(engine.Files().PreviewConversionLosses(kept).IsLossless()) << kept;
    }
    doc.Modified = true;
    engine.Files().SaveAs(folder / "flat.png", "png", nullptr);
    EXPECT_TRUE(engine.GetDocument().Modified) << "the paths and slices are not in the file";
}

// A PSD file ZAMO wrote keeps the resolution, guides, paths, slices and
// global light as image resources, and its effects both as blocks and as the
// effects read from them, with a reference point at the layer's origin; a
// native file keeps every one of them, so saving it as one names nothing. A resource the native
// file has no place for (XMP metadata here) is named still, on every layer.
TEST(EngineSaveLossesTest, APsdFileZamoWroteNamesOnlyResourcesTheNativeFileDrops) {
    ScratchFolder folder;
    Engine made("Art", 8, 8, false);
    Document& doc = EngineTestAccess::Doc(made);
    made.LayerList().AddLayer("Ink");
    doc.ResolutionPpi = 300;
    doc.Guides =
        DocumentGuides{DefaultGuidesVersion, DefaultGridCycle, DefaultGridCycle, {{3, GuideDirection::Vertical}}};
    DocumentPath outline;
    outline.Name = "Outline";
    outline.Contours = {PathContour{true, 0, 0, {PathKnot{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}}}};
    doc.Paths = DocumentPaths{{outline}, "", std::nullopt};
    DocumentSlice own;
    own.SliceId = 1;
    own.Origin = 1;
    own.Right = 4;
    own.Bottom = 4;
    doc.Slices = DocumentSlices{6, "Web", 0, 0, 8, 8, {own}};
    doc.Layers.back()->Effects = {fxtest::Effect("DropShadow", [](LayerEffect& e) { e.SetUseGlobalLight(true); })};
    doc.SetGlobalLightAngle(30);
    made.Files().ExportPsd(folder / "art.psd");

    Engine opened("Untitled", 1, 1, false);
    opened.Files().ImportPsd(folder / "art.psd");
    const Document& reopened = opened.GetDocument();
    ASSERT_EQ(reopened.Layers.size(), 2u);
    const PsdRoundTripPayload& payload = *reopened.Layers[0]->PsdRoundTrip;
    ASSERT_TRUE(payload.ImageResources && !payload.ImageResources->empty());
    ASSERT_TRUE(reopened.Guides && reopened.Paths && reopened.Slices) << "what the resources held is read back";
    EXPECT_TRUE(opened.Files().PreviewConversionLosses("art.zamo").IsLossless());

    std::vector<uint8_t> section = *payload.ImageResources;
    const std::vector<uint8_t> xmp{'8', 'B', 'I', 'M', 0x04, 0x24, 0, 0, 0, 0, 0, 2, '<', '>'};
    section.insert(section.end(), xmp.begin(), xmp.end());
    const auto withXmp = std::make_shared<const std::vector<uint8_t>>(section);
    for (const auto& layer : EngineTestAccess::Doc(opened).Layers) layer->PsdRoundTrip->ImageResources = withXmp;
    const std::vector<ConversionLoss> named{{"PhotoshopLayerResources",
                                             "Photoshop image and layer resource blocks are not stored by this format.",
                                             {"Background", "Ink"}}};
    EXPECT_EQ(opened.Files().PreviewConversionLosses("art.zamo").Losses, named);
}

// A PSD file ZAMO wrote keeps a layer's effects both as blocks and as the
// effects read from them, with a reference point at the layer's origin: a
// flat save of it bakes the effects and names nothing else of them.
TEST(EngineSaveLossesTest, AReopenedPsdFileNamesOnlyTheEffectsAFlatSaveBakes) {
    ScratchFolder folder;
    Engine made("Art", 8, 8, false);
    made.LayerList().AddLayer("Ink");
    EngineTestAccess::Doc(made).Layers.back()->Effects = {fxtest::Effect("DropShadow")};
    made.Files().ExportPsd(folder / "art.psd");

    Engine opened("Untitled", 1, 1, false);
    opened.Files().ImportPsd(folder / "art.psd");
    const Layer& ink = *opened.GetDocument().Layers.back();
    ASSERT_TRUE(ink.PsdRoundTrip && ink.PsdRoundTrip->ReferencePoint && !ink.PsdRoundTrip->EffectBlocks.empty());
    ASSERT_FALSE(ink.Effects.empty());
    EXPECT_EQ(opened.Files().GetFlatSaveLosses(),
              (Lines{"2 layers will be merged into one (single layer survives).",
                     R"(Layer effects on "Ink" will be baked into pixels (non-destructive effects lost).)"}));
}

// Save options that write a grey or a one-bit file (PNG grey, PNM grey or
// black and white) say what they turn colour into, and leave the document
// unsaved then; a picture they keep exactly says nothing. They went without
// a word and the document read saved.
TEST(EngineSaveLossesTest, GreyAndOneBitSaveOptionsSayWhatTheyLose) {
    const std::string grey = "Colours are stored as greys: these save options write one grey channel.";
    const std::string oneBit = "Colours and greys become black or white: these save options write one bit a pixel.";
    ImageSaveOptions pngGrey, pngGreyAlpha, pnmGrey, pnmBits, pngRgb;
    pngGrey.PngColorType = 2;
    pngGreyAlpha.PngColorType = 3;
    pnmGrey.PnmKind = 1;
    pnmBits.PnmKind = 2;
    pngRgb.PngColorType = 1;
    const std::vector<uint8_t> colour = {200, 10, 10, 255, 0, 0, 0, 255};
    const std::vector<uint8_t> greys = {90, 90, 90, 255, 0, 0, 0, 255};
    const std::vector<uint8_t> blackWhite = {255, 255, 255, 255, 0, 0, 0, 255};
    const std::vector<uint8_t> colourUnderClear = {200, 10, 10, 0, 255, 255, 255, 255};
    const struct {
        const char* File;
        const ImageSaveOptions* Options;
        const std::vector<uint8_t>* Pixels;
        Lines Expected;
    } cases[] = {
        {"a.png", &pngGrey, &colour, {grey}}, {"a.png", &pngGreyAlpha, &colour, {grey}},
        {"a.png", &pngGrey, &greys, {}},      {"a.png", &pngRgb, &colour, {}},
        {"a.png", nullptr, &colour, {}},      {"a.pgm", &pnmGrey, &colour, {grey}},
        {"a.pgm", &pnmGrey, &greys, {}},      {"a.pbm", &pnmBits, &greys, {oneBit}},
        {"a.pbm", &pnmBits, &blackWhite, {}}, {"a.png", &pngGreyAlpha, &colourUnderClear, {}},
        {"a.ppm", nullptr, &colour, {}},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " " + std::to_string((*c.Pixels)[0]));
        Engine engine("Options", 2, 1, false);
        EngineTestAccess::Doc(engine).Layers[0]->Pixels = *c.Pixels;
        engine.Rendering().ResetTileLayersFromDocument();
        const std::filesystem::path file = folder / c.File;
        EXPECT_EQ(engine.Files().GetFlatSaveLosses(file, c.Options), c.Expected);
        EngineTestAccess::Doc(engine).Modified = true;
        engine.Files().SaveAs(file, file.extension().string().substr(1), c.Options);
        EXPECT_EQ(engine.GetDocument().Modified, !c.Expected.empty());
    }
}

// A GIF holds one level of transparency and a palette of 256 colours: a
// save to one says when the canvas has partly transparent pixels (which
// become clear or opaque) or colours the palette merges, and leaves the
// document unsaved then. Both went without a word and the document read
// saved; a canvas the palette holds exactly is written as it is.
TEST(EngineSaveLossesTest, AGifSaysWhatItsPaletteCannotKeep) {
    const std::string partly =
        "Partly transparent pixels become fully transparent or opaque: this format stores transparency only as on "
        "or off.";
    const std::string merged = "Colours are reduced to a palette of at most 256: this format stores no more.";
    using Paint = std::function<void(int x, int y, uint8_t* px)>;
    const struct {
        const char* Name;
        Paint Pixel;
        Lines Expected;
    } cases[] = {
        {"clear", [](int, int, uint8_t* px) { px[3] = 0; }, {}},
        {"256 colours apart",
         [](int x, int y, uint8_t* px) {
             px[0] = static_cast<uint8_t>(std::min(x, 15) * 8);
             px[1] = static_cast<uint8_t>(y * 8);
         },
         {}},
        {"opaque or clear", [](int x, int, uint8_t* px) { px[3] = x < 8 ? 0 : 255; }, {}},
        {"half transparent", [](int x, int y, uint8_t* px) { px[3] = x == 3 && y == 4 ? 128 : 255; }, {partly}},
        {"two colours of one palette cell", [](int x, int, uint8_t* px) { px[0] = x < 8 ? 8 : 9; }, {merged}},
        {"272 colours",
         [](int x, int y, uint8_t* px) {
             px[0] = static_cast<uint8_t>(x * 8);
             px[1] = static_cast<uint8_t>(y * 8);
         },
         {merged}},
        {"256 colours beside clear pixels, which take a palette entry",
         [](int x, int y, uint8_t* px) {
             px[0] = static_cast<uint8_t>(std::min(x, 15) * 8);
             px[1] = static_cast<uint8_t>(y * 8);
             px[3] = x == 16 && y == 0 ? 0 : 255;
         },
         {merged}},
        {"both",
         [](int x, int y, uint8_t* px) {
             px[0] = static_cast<uint8_t>(x * 16 + y);
             px[3] = static_cast<uint8_t>(y * 16);
         },
         {partly, merged}},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine engine("Gif", 17, 16, false);
        Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 17; ++x) {
                uint8_t* px = layer.Pixels.data() + (static_cast<size_t>(y) * 17 + x) * 4;
                px[0] = px[1] = px[2] = 0;
                px[3] = 255;
                c.Pixel(x, y, px);
            }
        engine.Rendering().ResetTileLayersFromDocument();
        const std::filesystem::path file = folder / "picture.gif";
        EXPECT_EQ(engine.Files().GetFlatSaveLosses(file, nullptr), c.Expected);
        EXPECT_EQ(engine.Files().GetFlatSaveLosses(folder / "picture.png", nullptr), Lines{}) << "PNG keeps it all";
        EngineTestAccess::Doc(engine).Modified = true;
        engine.Files().SaveAs(file, "gif", nullptr);
        EXPECT_EQ(engine.GetDocument().Modified, !c.Expected.empty());
        if (c.Expected.empty()) {
            std::vector<uint8_t> shown = engine.Rendering().GetCompositePixels();
            // A clear pixel's colour is not kept, nor needed.
            for (size_t i = 0; i < shown.size(); i += 4)
                if (shown[i + 3] == 0) shown[i] = shown[i + 1] = shown[i + 2] = 0;
            std::vector<uint8_t> written = ImageCodecs::LoadRgbaFromPath(file).Rgba;
            for (size_t i = 0; i < written.size(); i += 4)
                if (written[i + 3] == 0) written[i] = written[i + 1] = written[i + 2] = 0;
            EXPECT_EQ(written, shown);
        }
        std::filesystem::remove(file);
    }
}

// The SVG file holds the layers alone: a document's guides, its paths (the
// Paths panel) and the slices its user made are named among what it leaves
// out, and the document stays unsaved. They went without a word and the
// document read saved.
TEST(EngineSaveLossesTest, AnSvgFileNamesTheGuidesPathsAndSlicesItLeavesOut) {
    InstalledExchange exchange;
    Engine engine("Untitled", 4, 4, true);
    Document& doc = EngineTestAccess::Doc(engine);
    auto art = Layer::NewVector("Art", 4, 4);
    SvgShape shape;
    shape.Svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L1 1\"/></svg>";
    std::get<VectorData>(art->Data).Shapes = {shape};
    doc.Layers = {art};
    const auto encode = [&] {
        doc.Modified = true;
        engine.Files().EncodeDocumentAsBytes("svg", "art", SvgExportProfile::Editable, nullptr);
        return doc.Modified;
    };
    EXPECT_EQ(engine.Files().GetSvgSaveLosses(), std::vector<ConversionLoss>{});
    EXPECT_FALSE(encode()) << "the file holds the one vector layer";

    doc.Guides =
        DocumentGuides{DefaultGuidesVersion, DefaultGridCycle, DefaultGridCycle, {{1, GuideDirection::Vertical}}};
    DocumentPath outline;
    outline.Name = "Outline";
    outline.Contours = {PathContour{true, 0, 0, {PathKnot{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}}}};
    doc.Paths = DocumentPaths{};
    doc.Paths->Paths = {outline};
    DocumentSlice own;
    own.SliceId = 1;
    own.Origin = 1;
    own.Right = own.Bottom = 2;
    doc.Slices = DocumentSlices{6, "Web", 0, 0, 4, 4, {own}};
    EXPECT_EQ(engine.Files().GetSvgSaveLosses(),
              (std::vector<ConversionLoss>{{"Guides", "Guides are not stored by this format.", {}},
                                           {"Paths", "Paths are not stored by this format.", {}},
                                           {"Slices", "Slices are not stored by this format.", {}}}));
    EXPECT_TRUE(encode()) << "the guides, paths and slices are not in the file";
}

// A file of several pictures opens as its first (an icon as its best size).
// A save over it, or over any other file of several pictures, says how many
// it replaces with the one shown, as ImageMagick counts them; once written,
// the file holds one and nothing more is lost. Every frame but the first
// went without a word.
TEST(EngineSaveLossesTest, ASaveOverAFileOfSeveralPicturesSaysItKeepsOne) {
    ScratchFolder folder;
    const std::filesystem::path data = std::filesystem::path(ZAMO_TEST_DATA_DIR) / "io";
    const auto copy = [&](const std::string& from, const std::string& to) {
        std::filesystem::copy_file(data / from, folder / to);
        return folder / to;
    };
    const std::filesystem::path gif = copy("decode/animated.gif", "anim.gif");
    const std::filesystem::path webp = copy("decode/animated.webp", "anim.webp");
    const std::filesystem::path ico = copy("pictures/sizes.ico", "sizes.ico");
    const std::filesystem::path tif = copy("tiff/im-twopage.tif", "pages.tif");
    const std::filesystem::path still = copy("decode/transparent.gif", "still.gif");

    Engine engine("Untitled", 4, 4, false);
    engine.Files().OpenImage(gif);
    // Colours a GIF palette keeps as they are (one to a palette cell), so
    // that only the pictures are at stake.
    for (const auto& layer : EngineTestAccess::Doc(engine).Layers)
        for (size_t i = 0; i < layer->Pixels.size(); ++i)
            if (i % 4 != 3) layer->Pixels[i] &= 0xF8;
    engine.Rendering().ResetTileLayersFromDocument();
    ASSERT_TRUE(engine.Files().OpenedFilePictures());
    EXPECT_EQ(engine.Files().OpenedFilePictures()->Pictures.Count, 2);
    const std::string frames = "The file's 2 frames are replaced by the one picture shown.";
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(gif, nullptr), Lines{frames});
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(folder / "." / "anim.gif", nullptr), Lines{frames}) << "the same file";
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(folder / "new.gif", nullptr), Lines{}) << "no file replaced";
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(still, nullptr), Lines{}) << "a file of one picture";
    const struct {
        std::filesystem::path File;
        std::string Line;
    } others[] = {
        {webp, frames},
        {ico, "The file's 3 icon sizes are replaced by the one picture shown."},
        {tif, "The file's 2 pages are replaced by the one picture shown."},
    };
    for (const auto& other : others)
        EXPECT_EQ(engine.Files().GetFlatSaveLosses(other.File, nullptr), Lines{other.Line});

    EngineTestAccess::Doc(engine).Modified = true;
    engine.Files().SaveAs(gif, "gif", nullptr);
    EXPECT_FALSE(engine.GetDocument().Modified) << "the document holds no more than the picture written";
    EXPECT_FALSE(engine.Files().OpenedFilePictures());
    EXPECT_EQ(FilePictureCount::CountInFile(gif)->Count, 1);
    EXPECT_EQ(engine.Files().GetFlatSaveLosses(gif, nullptr), Lines{}) << "nothing more to lose";

    engine.Files().OpenImage(tif);
    EXPECT_EQ(engine.Files().OpenedFilePictures()->Pictures.Count, 2);
    engine.NewDocument(4, 4);
    EXPECT_FALSE(engine.Files().OpenedFilePictures()) << "a new document comes from no file";
}

}  // namespace
}  // namespace zamo
