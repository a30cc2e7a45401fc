#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/Errors.h"
#include "io/DocumentFormatKindName.h"
#include "io/conversion/ConversionCapabilities.h"
#include "io/conversion/DocumentConverter.h"

namespace zamo {
namespace {

std::shared_ptr<Layer> NamedLayer(const std::string& name) { return Layer::NewTransparent(name, 2, 2); }

std::vector<std::string> Keys(const ConversionResult& result) {
    std::vector<std::string> keys;
    for (const auto& loss : result.Losses) keys.push_back(loss.Key);
    return keys;
}

// A layer that carries every kind of state some format drops.
std::shared_ptr<Layer> LayerWithEverything(const std::string& name) {
    auto layer = NamedLayer(name);
    PsdRoundTripPayload payload;
    payload.ImageResources = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2});
    payload.PristineBlocks.push_back({"SoLd", {1}});
    payload.ReferencePoint = PointD{1, 2};
    payload.EffectBlocks.push_back({"lfx2", {1}});
    layer->PsdRoundTrip = payload;
    layer->CurvePoints = {{0, 0}, {255, 255}};
    layer->Styles.push_back(DropShadowStyle{});
    layer->Mask = std::vector<uint8_t>(4, 255);
    layer->AdjustmentRawKey = std::array<uint8_t, 4>{'x', 'x', 'x', 'x'};
    layer->AdjustmentRawData = std::vector<uint8_t>{1};
    layer->ColorLabel = LayerColorLabel::Red;
    layer->FillOpacity = 0.5f;
    layer->Adjustment = Adjustment{};
    layer->Adjustment->Kind = AdjustmentKind::Vibrance;
    layer->MaskDisabled = true;
    return layer;
}

TEST(DocumentConverter, SameKindIsLosslessEvenWithPsdPayloads) {
    const LayerList layers{LayerWithEverything("A"), LayerWithEverything("B")};
    const ConversionResult result =
        DocumentConverter::Convert(DocumentFormatKind::Raster, DocumentFormatKind::Raster, layers);
    EXPECT_TRUE(result.IsLossless());
    EXPECT_EQ(result.Layers, layers);
    EXPECT_EQ(result.TargetFormat, DocumentFormatKind::Raster);
}

TEST(DocumentConverter, FlatteningNamesEveryLayer) {
    const LayerList layers{NamedLayer("Background"), NamedLayer("Sketch"), NamedLayer("Ink")};
    const ConversionResult result =
        DocumentConverter::Convert(DocumentFormatKind::Zamo, DocumentFormatKind::Raster, layers);
    ASSERT_EQ(result.Losses.size(), 1u);
    const ConversionLoss expected{
        "LayerStack", "Flattening 3 layers into a single image for Raster.", {"Background", "Sketch", "Ink"}};
    EXPECT_EQ(result.Losses[0], expected);
    EXPECT_EQ(result.Losses[0].ToString(),
              "LayerStack: Flattening 3 layers into a single image for Raster. (layers: Background, Sketch, Ink)");
    EXPECT_FALSE(result.IsLossless());
}

TEST(DocumentConverter, OneMaskedLayerOnlyLosesItsMask) {
    auto masked = NamedLayer("Masked");
    masked->Mask = std::vector<uint8_t>(4, 0);
    const ConversionResult result =
        DocumentConverter::Convert(DocumentFormatKind::Zamo, DocumentFormatKind::Raster, {masked});
    ASSERT_EQ(result.Losses.size(), 1u);
    EXPECT_EQ(result.Losses[0].Key, "LayerMasks");
    EXPECT_EQ(result.Losses[0].Message, "Layer masks are applied into the flattened result rather than stored.");
    EXPECT_EQ(result.Losses[0].LayerNames, std::vector<std::string>{"Masked"});
}

TEST(DocumentConverter, EachTargetListsWhatItDropsInOrder) {
    const LayerList layers{NamedLayer("Plain"), LayerWithEverything("Rich")};
    const struct {
        DocumentFormatKind target;
        std::vector<std::string> keys;
    } cases[] = {
        // The native format keeps curve points, so it reports no curve loss.
        {DocumentFormatKind::Zamo,
         {"PhotoshopLayerResources", "SmartObjectPlacement", "EffectReferencePoint", "UnparsedLayerEffects"}},
        {DocumentFormatKind::Psd, {}},
        {DocumentFormatKind::Kra,
         {"PhotoshopLayerResources", "AdjustmentCurvePoints", "RawAdjustmentPayload", "SmartObjectPlacement",
          "EffectReferencePoint", "UnparsedLayerEffects", "FillOpacity", "AdjustmentAsPixels", "DisabledAdjustmentMask",
          "LayerColorLabel"}},
        {DocumentFormatKind::Gimp,
         {"PhotoshopLayerResources", "AdjustmentCurvePoints", "LayerStyles", "LayerStack", "LayerMasks",
          "RawAdjustmentPayload", "SmartObjectPlacement", "EffectReferencePoint", "UnparsedLayerEffects",
          "LayerColorLabel"}},
    };
    for (const auto& c : cases) {
        const ConversionResult result = DocumentConverter::Convert(DocumentFormatKind::Psd, c.target, layers);
        EXPECT_EQ(Keys(result), c.keys) << ToString(c.target);
        const std::vector<std::string> both{"Plain", "Rich"}, rich{"Rich"};
        for (const auto& loss : result.Losses) EXPECT_EQ(loss.LayerNames, loss.Key == "LayerStack" ? both : rich);
    }
}

// The raw bytes a reader keeps beside an adjustment it read are reported only
// where the adjustment stops being editable: a KRA file writes a brightness
// filter again from what was read, has no vibrance filter, and a flat file
// keeps no adjustment at all; one kept only as its bytes is lost everywhere.
TEST(DocumentConverter, RawAdjustmentBytesCountOnlyWhereTheAdjustmentStopsBeingEditable) {
    const auto withRaw = [](const std::string& name, std::optional<AdjustmentKind> kind) {
        auto layer = NamedLayer(name);
        layer->AdjustmentRawKey = std::array<uint8_t, 4>{'b', 'r', 'i', 't'};
        layer->AdjustmentRawData = std::vector<uint8_t>{1, 2};
        if (kind) {
            layer->Adjustment = Adjustment{};
            layer->Adjustment->Kind = *kind;
        }
        return layer;
    };
    const LayerList layers{withRaw("Brightness", AdjustmentKind::BrightnessContrast),
                           withRaw("Vibrance", AdjustmentKind::Vibrance), withRaw("Lookup", std::nullopt)};
    const struct {
        DocumentFormatKind target;
        std::vector<std::string> names;
    } cases[] = {
        {DocumentFormatKind::Kra, {"Vibrance", "Lookup"}},
        {DocumentFormatKind::Raster, {"Brightness", "Vibrance", "Lookup"}},
        {DocumentFormatKind::Zamo, {}},
    };
    for (const auto& c : cases) {
        const ConversionResult result = DocumentConverter::Convert(DocumentFormatKind::Psd, c.target, layers);
        const auto raw = std::find_if(result.Losses.begin(), result.Losses.end(),
                                      [](const ConversionLoss& loss) { return loss.Key == "RawAdjustmentPayload"; });
        const std::vector<std::string> named =
            raw == result.Losses.end() ? std::vector<std::string>{} : raw->LayerNames;
        EXPECT_EQ(named, c.names) << ToString(c.target);
    }
}

// Which image resources a target drops: the resolution any layered file
// keeps; read guides only the native file; a block neither has a place for
// (XMP), a block that does not decode or a section that does not read to its
// end every target; and a flat file all of them.
TEST(DocumentConverter, ResourceBlocksCountWhereTheTargetDropsTheirContent) {
    const auto block = [](uint16_t id, std::vector<uint8_t> data) {
        std::vector<uint8_t> b{'8', 'B', 'I', 'M', static_cast<uint8_t>(id >> 8),    static_cast<uint8_t>(id), 0,
                               0,   0,   0,   0,   static_cast<uint8_t>(data.size())};
        // Room made first: GCC takes the growing insert for an overrun.
        b.reserve(b.size() + data.size() + 1);
        b.insert(b.end(), data.begin(), data.end());
        if (data.size() % 2) b.push_back(0);
        return b;
    };
    const auto join = [](std::vector<std::vector<uint8_t>> blocks) {
        std::vector<uint8_t> section;
        for (const auto& b : blocks) section.insert(section.end(), b.begin(), b.end());
        return section;
    };
    const std::vector<uint8_t> resolution = block(1005, {0, 0x48, 0, 0, 0, 1, 0, 1, 0, 0x48, 0, 0, 0, 1, 0, 1});
    // Version 1, grid cycles, one vertical guide at 3 px.
    const std::vector<uint8_t> guides =
        block(1032, {0, 0, 0, 1, 0, 0, 2, 0x40, 0, 0, 2, 0x40, 0, 0, 0, 1, 0, 0, 0, 0x60, 0});
    const struct {
        const char* name;
        std::vector<uint8_t> section;
        bool zamo, kra;
    } cases[] = {
        {"resolution", join({resolution}), false, false},
        {"guides", join({resolution, guides}), false, true},
        {"xmp", join({resolution, block(1060, {'<', '>'})}), true, true},
        {"guides that do not decode", join({block(1032, {0, 0, 0, 1})}), true, true},
        {"cut short", join({resolution, {'8', 'B'}}), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = NamedLayer("Art");
        layer->PsdRoundTrip.emplace();
        layer->PsdRoundTrip->ImageResources = std::make_shared<const std::vector<uint8_t>>(c.section);
        const auto drops = [&](DocumentFormatKind target) {
            const auto keys = Keys(DocumentConverter::Convert(DocumentFormatKind::Psd, target, {layer}));
            return std::find(keys.begin(), keys.end(), "PhotoshopLayerResources") != keys.end();
        };
        EXPECT_EQ(drops(DocumentFormatKind::Zamo), c.zamo);
        EXPECT_EQ(drops(DocumentFormatKind::Kra), c.kra);
        EXPECT_TRUE(drops(DocumentFormatKind::Raster));
    }
}

// Effect blocks kept beside the effects read from them, and a reference
// point at the origin or taken into a pattern's phase, lose nothing; a point
// away from the origin under other effects, and blocks no effect was read
// from, are named.
TEST(DocumentConverter, EffectRowsNameOnlyWhatTheModelDidNotTakeIn) {
    const auto effect = [](const char* kind) {
        auto e = std::make_shared<LayerEffect>();
        e->SetKind(kind);
        return e;
    };
    const struct {
        const char* name;
        std::optional<PointD> point;
        bool blocks;
        const char* kind;
        std::vector<std::string> keys;
    } cases[] = {
        {"shadow read, point at the origin", PointD{0, 0}, true, "DropShadow", {}},
        {"shadow read, point away", PointD{5, 3}, true, "DropShadow", {"EffectReferencePoint"}},
        {"pattern overlay takes the point", PointD{5, 3}, true, "PatternOverlay", {}},
        {"nothing read from the blocks", PointD{0, 0}, true, nullptr, {"UnparsedLayerEffects"}},
        {"nothing read, point away", PointD{5, 3}, true, nullptr, {"EffectReferencePoint", "UnparsedLayerEffects"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = NamedLayer("Fx");
        layer->PsdRoundTrip.emplace();
        layer->PsdRoundTrip->ReferencePoint = c.point;
        if (c.blocks) layer->PsdRoundTrip->EffectBlocks.push_back({"lfx2", {1}});
        if (c.kind) layer->Effects = {effect(c.kind)};
        EXPECT_EQ(Keys(DocumentConverter::Convert(DocumentFormatKind::Psd, DocumentFormatKind::Zamo, {layer})), c.keys);
    }
}

// Text whose font this machine has not installed is written to KRA as its
// pixels: one row for each such font, in the order the layers first use it,
// names its layers; text in an installed font, other layers and the formats
// that keep text as text are not named.
TEST(DocumentConverter, KraNamesEachMissingFontWithItsTextLayers) {
    const auto text = [](const std::string& name, const std::string& font) {
        auto layer = NamedLayer(name);
        layer->Type = LayerType::Text;
        TextData data;
        data.Text = "Words";
        data.Font = font;
        layer->Data = data;
        return layer;
    };
    auto raster = NamedLayer("Raster");
    const LayerList layers{text("Title", "NoSuchFontAnywhere-Bold"),
                           text("Body", "NoSuchFontElsewhere"),
                           text("Installed", "DejaVu Sans"),
                           text("Caption", "NoSuchFontAnywhere-Bold"),
                           text("Blank", ""),
                           raster};
    const ConversionResult kra = DocumentConverter::Convert(DocumentFormatKind::Zamo, DocumentFormatKind::Kra, layers);
    std::vector<ConversionLoss> fonts;
    for (const ConversionLoss& loss : kra.Losses)
        if (loss.Key == "TextInMissingFont") fonts.push_back(loss);
    const std::string tail =
        "', which is not installed on this computer, is stored as its pixels for Krita to show it alike; ZAMO "
        "reopens it as editable text.";
    const std::vector<ConversionLoss> expected{
        {"TextInMissingFont", "Text in the font 'NoSuchFontAnywhere-Bold" + tail, {"Title", "Caption"}},
        {"TextInMissingFont", "Text in the font 'NoSuchFontElsewhere" + tail, {"Body"}}};
    EXPECT_EQ(fonts, expected);
    for (const DocumentFormatKind target : {DocumentFormatKind::Psd, DocumentFormatKind::Zamo})
        for (const ConversionLoss& loss : DocumentConverter::Convert(DocumentFormatKind::Kra, target, layers).Losses)
            EXPECT_NE(loss.Key, "TextInMissingFont") << ToString(target);
}

// A PSD file holds a vector layer as its pixels, and a KRA file writes only
// rectangles, ellipses, lines and free paths of it: the shapes a format
// cannot hold are named with their layers, as the save then leaves them
// pixels that no longer edit as shapes, also when the document came from
// that format. Layers of shapes the format holds, and the native format,
// lose nothing.
TEST(DocumentConverter, ShapesAFormatCannotHoldAreNamedWithTheirLayers) {
    const auto shapes = [](const std::string& name, std::vector<VectorShape> held) {
        auto layer = NamedLayer(name);
        layer->Type = LayerType::Vector;
        layer->Data = VectorData{std::move(held), false};
        return layer;
    };
    const LayerList layers{shapes("Boxes", {RectShape{}, CircleShape{}, LineShape{}, FreePathShape{}}),
                           shapes("Badge", {RectShape{}, StarShape{}}), shapes("Empty", {}), NamedLayer("Raster")};
    const auto shapeLosses = [&](DocumentFormatKind target, DocumentFormatKind source = DocumentFormatKind::Zamo) {
        std::vector<ConversionLoss> found;
        for (const ConversionLoss& loss : DocumentConverter::Convert(source, target, layers).Losses)
            if (loss.Key.find("Shape") != std::string::npos) found.push_back(loss);
        return found;
    };
    const std::vector<ConversionLoss> psd{
        {"VectorShapesAsPixels",
         "Vector shapes are stored as their layer's pixels by this format, so they stop being editable.",
         {"Boxes", "Badge"}}};
    const std::vector<ConversionLoss> kra{
        {"ShapeKindsAsPixels",
         "Shapes other than rectangles, ellipses, lines and free paths are not stored as shapes by this format: "
         "Krita does not show them, and ZAMO reopens them as pixels that no longer edit as shapes.",
         {"Badge"}}};
    EXPECT_EQ(shapeLosses(DocumentFormatKind::Psd), psd);
    EXPECT_EQ(shapeLosses(DocumentFormatKind::Kra), kra);
    EXPECT_TRUE(shapeLosses(DocumentFormatKind::Zamo).empty());
    // Neither format reads such shapes back, so shapes drawn after opening
    // one of its files are named when saving to it too, alone.
    EXPECT_EQ(shapeLosses(DocumentFormatKind::Psd, DocumentFormatKind::Psd), psd);
    EXPECT_EQ(shapeLosses(DocumentFormatKind::Kra, DocumentFormatKind::Kra), kra);
    EXPECT_EQ(DocumentConverter::Convert(DocumentFormatKind::Psd, DocumentFormatKind::Psd, layers).Losses, psd);
}

// A PSD file carries a Smart Object only as the placed-layer records it was
// opened with, while the layer is unedited, and a KRA file none: one placed
// here, or opened and given other pixels since, is named, as the save writes
// it as pixels that reopen without their source. The native format keeps
// them all; one a PSD file brought along is named in KRA by the row of
// Photoshop's records.
TEST(DocumentConverter, SmartObjectsAFormatWritesAsPixelsAreNamed) {
    const auto placed = [](const std::string& name, bool opened, bool edited) {
        auto layer = NamedLayer(name);
        layer->PlacedGraphicPlacement = PlacedGraphicPlacement{};
        if (opened) {
            PsdRoundTripPayload payload;
            payload.PristineBlocks.push_back({"SoLd", {1}});
            if (edited) payload.ContentSignature = 1;
            layer->PsdRoundTrip = payload;
        }
        return layer;
    };
    const LayerList layers{placed("Placed", false, false), placed("Opened", true, false),
                           placed("Repainted", true, true), NamedLayer("Raster")};
    const auto named = [&](DocumentFormatKind source, DocumentFormatKind target) {
        for (const ConversionLoss& loss : DocumentConverter::Convert(source, target, layers).Losses)
            if (loss.Key == "PlacedGraphicAsPixels") {
                EXPECT_EQ(loss.Message,
                          "A Smart Object placed or changed in ZAMO is stored as its pixels by this format, so its "
                          "source and placement are lost.");
                return loss.LayerNames;
            }
        return std::vector<std::string>{};
    };
    using K = DocumentFormatKind;
    EXPECT_EQ(named(K::Zamo, K::Psd), (std::vector<std::string>{"Placed", "Repainted"}));
    EXPECT_EQ(named(K::Psd, K::Psd), (std::vector<std::string>{"Placed", "Repainted"}));
    EXPECT_EQ(named(K::Zamo, K::Kra), (std::vector<std::string>{"Placed"}));
    EXPECT_EQ(named(K::Kra, K::Kra), (std::vector<std::string>{"Placed"}));
    EXPECT_TRUE(named(K::Psd, K::Zamo).empty());
    EXPECT_TRUE(named(K::Zamo, K::Raster).empty()) << "a flat format names the layer stack instead";
}

// A KRA export keeps a layer faded under effects only as its pixels drawn
// with them, and a masked pass-through group whose layers blend with what
// lies beneath it shows unmasked there; a faded layer without effects, a
// masked group of normal layers and an unmasked one lose nothing of that.
// Diamond gradient overlays and strokes, effects or records, draw as linear
// ones there; other styles and switched-off ones lose nothing.
TEST(DocumentConverter, KraNamesFadedStyledLayersUnmaskedPassThroughGroupsAndArtboards) {
    const auto layer = [](const std::string& name, uint64_t id, std::optional<uint64_t> parent) {
        auto l = NamedLayer(name);
        l->Id = id, l->ParentId = parent;
        return l;
    };
    const auto group = [&](const std::string& name, uint64_t id, bool masked) {
        auto g = layer(name, id, std::nullopt);
        g->Type = LayerType::Group, g->IsGroup = true, g->BlendMode = BlendMode::PassThrough;
        if (masked) g->Mask = std::vector<uint8_t>(4, 0);
        return g;
    };
    auto styled = layer("Styled", 1, std::nullopt), plain = layer("Plain", 2, std::nullopt);
    styled->FillOpacity = plain->FillOpacity = 0.5f;
    auto shadow = std::make_shared<LayerEffect>();
    shadow->SetKind("DropShadow");
    shadow->SetEnabled(true);
    styled->Effects = {shadow};
    auto multiply = layer("Multiply", 3, 10), normal = layer("Normal", 4, 11), under = layer("Under", 5, 12);
    multiply->BlendMode = under->BlendMode = BlendMode::Multiply;
    const auto gradient = [](uint32_t type) {
        auto g = std::make_shared<GradientDef>(GradientDef::BlackToWhite(type));
        return GradientPtr(g);
    };
    auto diamond = layer("Diamond", 20, std::nullopt), linear = layer("Linear", 21, std::nullopt);
    auto stroked = layer("Stroked", 22, std::nullopt), off = layer("Off", 23, std::nullopt);
    for (const auto& [target, type, enabled] :
         {std::tuple{diamond, 4u, true}, std::tuple{linear, 0u, true}, std::tuple{off, 4u, false}}) {
        auto overlay = std::make_shared<LayerEffect>();
        overlay->SetKind("GradientOverlay");
        overlay->SetEnabled(enabled);
        overlay->SetGradient(gradient(type));
        target->Effects = {overlay};
    }
    StrokeStyle stroke;
    stroke.Enabled = true, stroke.FillType = "Gradient", stroke.Gradient = gradient(4);
    stroked->Styles = {stroke};
    auto artboard = group("Artboard 1", 30, false);
    artboard->ArtboardFrame = ArtboardFrame{0, 0, 2, 2};
    const LayerList layers{styled,   plain,
                           multiply, group("Blending", 10, true),
                           normal,   group("Normal group", 11, true),
                           under,    group("Unmasked", 12, false),
                           diamond,  linear,
                           stroked,  off,
                           artboard};
    const ConversionResult result =
        DocumentConverter::Convert(DocumentFormatKind::Psd, DocumentFormatKind::Kra, layers);
    std::map<std::string, std::vector<std::string>> named;
    for (const auto& loss : result.Losses) named[loss.Key] = loss.LayerNames;
    EXPECT_EQ(named["FillOpacity"], std::vector<std::string>{"Plain"});
    EXPECT_EQ(named["FillOpacityUnderEffects"], std::vector<std::string>{"Styled"});
    EXPECT_EQ(named["PassThroughGroupMask"], std::vector<std::string>{"Blending"});
    EXPECT_EQ(named["DiamondGradientStyle"], (std::vector<std::string>{"Diamond", "Stroked"}));
    EXPECT_EQ(named["ArtboardAsGroup"], std::vector<std::string>{"Artboard 1"});
    for (const auto& loss : DocumentConverter::Convert(DocumentFormatKind::Kra, DocumentFormatKind::Psd, layers).Losses)
        EXPECT_NE(loss.Key, "ArtboardAsGroup");
}

TEST(DocumentConverter, LayerResourcesAloneCountAsPhotoshopResources) {
    auto layer = NamedLayer("Global");
    layer->PsdRoundTrip = PsdRoundTripPayload{};
    const LayerList layers{layer};
    EXPECT_TRUE(DocumentConverter::Convert(DocumentFormatKind::Psd, DocumentFormatKind::Zamo, layers).IsLossless());
    layer->PsdRoundTrip->GlobalBlocks = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{7});
    EXPECT_EQ(Keys(DocumentConverter::Convert(DocumentFormatKind::Psd, DocumentFormatKind::Zamo, layers)),
              std::vector<std::string>{"PhotoshopLayerResources"});
}

TEST(DocumentConverter, UnknownTargetIsOutOfRange) {
    try {
        DocumentConverter::Convert(DocumentFormatKind::Zamo, static_cast<DocumentFormatKind>(9), {});
        FAIL() << "no error";
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_EQ(e.Message(), "Unknown document format");
        EXPECT_EQ(e.ParamName(), "format");
        EXPECT_EQ(e.ActualValue(), 9.0);
    }
    // The same kind never consults the table.
    EXPECT_TRUE(DocumentConverter::Convert(static_cast<DocumentFormatKind>(9), static_cast<DocumentFormatKind>(9), {})
                    .IsLossless());
}

TEST(DocumentConverter, NullLayerIsRefused) {
    EXPECT_THROW(DocumentConverter::Convert(DocumentFormatKind::Zamo, DocumentFormatKind::Raster, {nullptr}),
                 ArgumentNullError);
}

TEST(DocumentConverter, TextForms) {
    EXPECT_EQ((ConversionLoss{"LayerStyles", "Layer styles are not stored by this format.", {}}).ToString(),
              "LayerStyles: Layer styles are not stored by this format.");
    const ConversionResult result = DocumentConverter::Convert(DocumentFormatKind::Zamo, DocumentFormatKind::Raster,
                                                               {NamedLayer("A"), NamedLayer("B")});
    EXPECT_EQ(result.ToString(),
              "ConversionResult { TargetFormat = Raster, Layers = [A, B], Losses = [LayerStack: Flattening 2 layers "
              "into a single image for Raster. (layers: A, B)], IsLossless = False }");
}

}  // namespace
}  // namespace zamo
