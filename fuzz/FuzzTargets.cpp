#include "FuzzTargets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "composite/IccColorTransform.h"
#include "composite/IccProfile.h"
#include "core/Errors.h"
#include "core/Guid.h"
#include "core/Json.h"
#include "document/PsdContentSignature.h"
#include "engine/Engine.h"
#include "fx/NoiseGradient.h"
#include "io/DocumentMemory.h"
#include "io/FileResolution.h"
#include "io/ImageCodecs.h"
#include "io/ImageEncryption.h"
#include "io/abr/AbrFile.h"
#include "io/abr/AbrMap.h"
#include "io/inspection/IccProfileDirectory.h"
#include "io/inspection/ImageMetadataReader.h"
#include "io/inspection/PsdFileInspection.h"
#include "io/kra/KraImporter.h"
#include "io/kra/KraLayerStyles.h"
#include "io/kra/KraTiles.h"
#include "io/native/ZamoNativeCodec.h"
#include "io/psd/PsdDescriptor.h"
#include "io/psd/PsdEffectReader.h"
#include "io/psd/PsdFillLayers.h"
#include "io/psd/PsdImageResources.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdPlacedGraphics.h"
#include "io/psd/PsdTypeReader.h"
#include "io/svg/SvgMarkupReader.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/documents/ImportDegradationDialogViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "svg/PathArrangeOps.h"
#include "svg/PathBooleanOps.h"
#include "svg/PathData.h"
#include "svg/PathNodeOps.h"
#include "svg/PathOffsetOps.h"
#include "svg/RawSvg.h"
#include "svg/SvgCssStylesheet.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgSceneHitTest.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneWriter.h"
#include "text/TextRenderer.h"

namespace zamo::fuzz {
namespace {

using Bytes = std::span<const uint8_t>;

void DecodeAs(Bytes bytes, std::string_view extension) {
    const RgbaImage image = ImageCodecs::LoadRgba(bytes, extension);
    // A decoder that returns must return the whole image it reports.
    if (image.Rgba.size() != static_cast<size_t>(image.Width) * image.Height * 4) std::abort();
}

void ReadIcc(Bytes bytes) {
    IccProfile profile;
    if (IccProfile::TryParse(bytes, profile)) {
        IccColorTransform transform;
        if (IccColorTransform::TryCreate(profile, transform)) {
            const std::array<uint8_t, 8> source = {0, 64, 128, 255, 32, 96, 160, 224};
            std::array<uint8_t, 6> destination{};
            transform.TransformPixels(source, destination);
        }
    }
    IccProfileDirectory::Describe(bytes);
}

// Canvases far below the editor's limits keep each input's memory small.
void ReadKra(Bytes bytes) {
    kra::KraImportLimits limits;
    limits.MaxCanvasSide = 4096;
    limits.MaxTotalPixelBytes = uint64_t{256} << 20;
    const KraImportResult result = kra::KraImporter::ImportKraDocumentFromBytes(bytes, limits);
    for (const auto& layer : result.Layers)
        if (layer->Pixels.size() != static_cast<size_t>(layer->Width) * layer->Height * 4) std::abort();
}

// One tile file read in every layout onto a small canvas, with the layer
// origin taken from the input's first bytes.
void ReadKraTiles(Bytes bytes) {
    const std::optional<kra::KraTileHeader> header = kra::ParseTileHeader(bytes);
    if (!header) return;
    const int32_t origin = bytes.empty() ? 0 : static_cast<int8_t>(bytes[0]);
    for (const kra::KraTileLayout layout :
         {kra::KraTileLayout::Bgra8, kra::KraTileLayout::Bgra16, kra::KraTileLayout::GrayA8,
          kra::KraTileLayout::GrayA16, kra::KraTileLayout::Single8}) {
        const int32_t needs = layout == kra::KraTileLayout::Bgra16    ? 8
                              : layout == kra::KraTileLayout::GrayA8  ? 2
                              : layout == kra::KraTileLayout::Single8 ? 1
                                                                      : 4;
        if (header->PixelSize < needs) continue;
        const std::array<uint8_t, 4> fill = {1, 2, 3, 4};
        kra::ParseVersTiles(bytes, *header, layout, 130, 70, origin, -origin, std::span<const uint8_t>(fill));
    }
}

void ReadEffectBlocks(Bytes bytes) {
    for (auto read :
         {+[](Bytes b) { psd::PsdEffectReader::ReadLfx2(b); }, +[](Bytes b) { psd::PsdEffectReader::ParseLrFx(b); },
          +[](Bytes b) { kra::KraEffectReader::ParseAslStyles(b); }}) {
        try {
            read(bytes);
        } catch (const psd::LayerEffectParseError&) {}
    }
}

// The bytes as each kind of fill, placed-layer, type, pattern and link
// block. Readers that answer none must still hold what they report.
void ReadLayerBlocks(Bytes bytes) {
    ReadEffectBlocks(bytes);
    // A noise gradient samples as stops laid out from its settings.
    if (const auto fill = psd::PsdFillLayers::TryParseGradientFill(bytes))
        if (fill->Gradient.Noise && NoiseGradient::ForSampling(fill->Gradient)->ColorStops.size() < 2) std::abort();
    psd::PsdFillLayers::TryParsePatternFill(bytes);
    // A shape's own stroke kept from a small shape layer drawn in the fill
    // colour and the stroke's.
    if (const auto stroke = bytes.size() >= 4 ? psd::PsdFillLayers::TryParseVectorStroke(bytes) : std::nullopt) {
        const std::array<uint8_t, 3> fill = {bytes[0], bytes[1], bytes[2]};
        auto shape = Layer::WithPixels("fuzz", 2, 1,
                                       {fill[0], fill[1], fill[2], 255, stroke->Color.Rgb[0], stroke->Color.Rgb[1],
                                        stroke->Color.Rgb[2], bytes[3]},
                                       LayerType::Raster);
        if (psd::PsdFillLayers::KeepShapeStroke(*shape, *stroke, fill) &&
            (!shape->ShapeStroke->Share || shape->ShapeStroke->Share->size() != 2))
            std::abort();
    }
    try {
        psd::PsdFillLayers::ParseSolidColorDescriptor(bytes);
    } catch (const Exception&) {}
    try {
        for (const auto& p : psd::PsdFillLayers::ParsePatternCollection(bytes))
            if (p.Rgba.size() != size_t(p.Width) * size_t(p.Height) * 4 ||
                p.Gray.size() != size_t(p.Width) * size_t(p.Height))
                std::abort();
    } catch (const OverflowError&) {}
    for (std::string_view key : {"SoLd", "PlLd"})
        if (const auto info = psd::PsdPlacedGraphic::TryParsePlacedBlock(key, bytes))
            for (double v : info->Transform)
                if (!std::isfinite(v)) std::abort();
    psd::PsdPlacedGraphic::BlockCarriesSmartFilters("SoLd", bytes);
    std::vector<psd::PsdLinkedSource> links;
    psd::PsdPlacedGraphic::ReadLinkRecords(bytes, links);
    std::vector<psd::PsdLinkGroup> groups;
    psd::PsdLinkGroups::ReadLinkGroupRecords(bytes, groups);
    const psd::TyShParseResult text = psd::TyShParser::Parse(bytes, "fuzz");
    if (text.Text && text.Text->IsEditable != text.IsEditable) std::abort();
    // A link block longer than its length field may say fails the scan.
    psd::PsdPlacedGraphic::ReadLinkedSources(bytes, 2);

    // The same bytes kept as a link block and as a moved layer's placed-layer
    // blocks, as an export rewrites them: a block that moves must still read.
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    auto layer = Layer::WithPixels("fuzz", 1, 1, {1, 2, 3, 4}, LayerType::Raster);
    layer->PsdRoundTrip = PsdRoundTripPayload{};
    layer->PsdRoundTrip->PristineBlocks = {{"SoLd", data}, {"PlLd", data}};
    layer->PsdRoundTrip->ContentSignature = 0;
    layer->PsdRoundTrip->PixelSignature = PsdContentSignature::ComputePixelContent(*layer);
    layer->PsdRoundTrip->ImportedOffset = PointF{-3, 0};
    layer->LinkGroupId = Guid::NewGuid();
    const LayerList layers = {layer};
    const std::vector<PsdRawTaggedBlock> kept = {{"lnk2", data}, {"lnkE", data}};
    psd::PsdLinkGroups::MergeIntoBlocks(psd::PsdOrphanLinkRecords::Prune(kept, layers), layers);
    if (const auto edit = psd::PsdPlacedGraphicGeometry::PlanGeometryOnlyEdit(*layer))
        for (const PsdRawTaggedBlock& block : edit->Blocks)
            if (!psd::PsdPlacedGraphic::TryParsePlacedBlock(block.Key, block.Data)) std::abort();
}

void ReadPsd(Bytes bytes) {
    const PsdImportResult result = psd::PsdImporter::ImportPsdDocumentFromBytes(bytes);
    // Every layer the importer returns holds the pixels it reports.
    for (const auto& layer : result.Layers)
        if (layer->Pixels.size() != static_cast<size_t>(layer->Width) * layer->Height * 4) std::abort();
}

// A scene placed on a small layer, planned and drawn: paints, strokes,
// markers, patterns, clips, masks and filters on whatever the file holds.
void DrawSvg(Bytes bytes) {
    using namespace svg;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto scene = SvgSceneParser::Parse(text, SvgMarkupOrigin::Foreign).Scene;
    const auto plan = SvgSceneRenderer::BuildPlan(
        scene.get(), SvgSceneRenderer::BuildPlacementTransform(scene.get(), 0, 0, 64, 64, 0.3f));
    auto layer = Layer::NewVector("fuzz", 64, 64);
    SvgSceneRasterizer::Rasterize(*layer, *plan);
    if (layer->Pixels.size() != 64 * 64 * 4) std::abort();
}

// The path editor's geometry on the shapes of a file read as one flat
// document: the first subpath against the others in every boolean, offsets,
// strokes to outlines, simplification, fitting, arrangement and node edits;
// and object picking on its scene. Whatever a boolean returns is closed.
void EditSvgPaths(Bytes bytes) {
    using namespace svg;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto scene = SvgSceneParser::Parse(text, SvgMarkupOrigin::Foreign).Scene;
    for (const SvgPoint p : {SvgPoint{10, 10}, SvgPoint{50, 50}, SvgPoint{100, 100}})
        SvgSceneHitTest::HitTestObject(scene, p, 2);
    const auto document = SvgDocumentParser::Parse(text);
    const auto& subPaths = *document->SubPaths;
    if (subPaths.empty()) return;
    auto first = std::make_shared<SvgPathDocument>(*document);
    first->SubPaths = MakeList(std::vector<SvgSubPath>{subPaths[0]});
    auto rest = std::make_shared<SvgPathDocument>(*document);
    rest->SubPaths = MakeList(std::vector<SvgSubPath>(subPaths.begin() + 1, subPaths.end()));
    for (auto op : {SvgBooleanOp::Union, SvgBooleanOp::Intersect, SvgBooleanOp::Subtract, SvgBooleanOp::Exclude}) {
        std::optional<std::string> reason;
        const auto result = PathBooleanOps::Apply(first, rest, op, reason);
        if (!result && !reason) std::abort();
        if (result)
            for (const auto& s : *result->SubPaths)
                if (!s.Closed) std::abort();
    }
    PathOffsetOps::Offset(document, 3);
    PathOffsetOps::Offset(document, -3);
    const float dashes[] = {4, 2};
    PathOffsetOps::StrokeToPath(document, SvgLineCap::Round, SvgLineJoin::Round, dashes, 2, 4, 1);
    PathOffsetOps::StrokeToPath(document, SvgLineCap::Square, SvgLineJoin::Miter, {}, 5, 10, 0);
    PathOffsetOps::SimplifyRdp(document, 1);
    PathOffsetOps::FitCurves(document, 1);
    PathBooleanOps::Simplify(document, 1);
    PathArrangeOps::Align(document, SvgAlignTarget::HorizontalCenter, SvgArrangeReference::Combined);
    PathArrangeOps::Distribute(document, SvgDistributeAxis::Vertical, SvgArrangeReference::Page);
    std::optional<std::string> reason;
    PathArrangeOps::DistributeNodes(document, 0, SvgDistributeAxis::Horizontal, reason);
    const SvgSubPath& s = subPaths[0];
    for (int i = 0; i < static_cast<int>(s.NodeCount()) && i < 8; ++i) {
        PathNodeOps::InsertNodeOnSegment(s, i, 0.3f);
        PathNodeOps::DeleteNode(s, i);
        PathNodeOps::ConvertNode(s, i, PathNodeOps::SvgNodeKind::Symmetric);
        PathNodeOps::ConvertSegment(s, i, SvgSegmentKind::Quadratic);
        PathNodeOps::ScissorsAtNode(s, i);
    }
    PathNodeOps::OpenSubPath(PathNodeOps::CloseSubPath(s, 1));
}

// The markup scanner, scene parser and writer, the path grammar, the CSS
// reader and the flat reader on the same text. The writer's output must be
// well-formed XML and reach a fixed point on its second write.
void ReadSvg(Bytes bytes) {
    using namespace svg;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto scene = SvgSceneParser::Parse(text, SvgMarkupOrigin::Foreign).Scene;
    const std::string w1 = SvgSceneWriter::WriteCore(*scene);
    RawSvgScanReport written;
    RawSvgScanner::Scan(w1, &written);
    if (!written.WellFormed) std::abort();
    const std::string w2 = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(w1).Scene);
    const std::string w3 = SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(w2).Scene);
    if (w3 != w2) std::abort();

    std::vector<SvgSubPath> subPaths;
    std::vector<std::string> warnings;
    std::optional<std::string> error;
    PathGrammar::TryParse(text, subPaths, warnings, error);
    PathWriter::WritePathData(SvgPathDocument{.SubPaths = MakeList(subPaths)});

    std::vector<SvgCssStylesheet::CssRule> rules;
    std::vector<std::string> notes;
    SvgCssStylesheet::ParseSheet(text, rules, notes);

    SvgDocumentWriter::Write(*SvgDocumentParser::Parse(text));
    SvgMarkupReader::ReadFromBytes(bytes, "fuzz.svgz");
}

// A text layer as a file may bring it: the first bytes set its layout and
// style, the rest is its text (any bytes). Layout, every caret query,
// rasterisation and outlines must answer without fault, and every caret
// index must lie inside the text.
void ReadText(Bytes bytes) {
    if (bytes.size() < 12) return;
    static const text::TextRenderer renderer;
    auto f = [&](size_t i) { return static_cast<float>(static_cast<int8_t>(bytes[i])); };
    static constexpr const char* Fonts[] = {"DejaVu Sans", "Noto Sans Arabic", "No Such Family", ""};
    static constexpr const char* Warps[] = {"", "arc", "warpFlag", "twist", "bulge", "none"};
    TextData data;
    data.Font = Fonts[bytes[0] % 4];
    data.Size = 1 + bytes[1] % 48;
    data.LayoutKind = static_cast<TextLayoutKind>(bytes[2] & 1);
    data.Orientation = static_cast<TextOrientation>((bytes[2] >> 1) & 1);
    data.Alignment = static_cast<TextAlignment>((bytes[2] >> 2) % 5);
    data.Angle = static_cast<float>(bytes[2] >> 5) * 23.5f;
    data.BoxWidth = bytes[3];
    data.BoxHeight = bytes[4] & 0x80 ? bytes[4] & 0x7F : 0;
    data.Tracking = f(5) / 8;
    data.Leading = f(6) / 4;
    data.StrokeWidth = static_cast<float>(bytes[7] & 7) / 2;
    data.StrokeColor = {0, 0, 200, 255};
    data.Color = {10, 20, 30, bytes[7]};
    data.Warp.Kind = Warps[(bytes[7] >> 3) % 6];
    data.Warp.Bend = f(8);
    if (bytes[9] & 1) {
        TextStyleRun run;
        run.Start = bytes[9] >> 1;
        run.Length = bytes[10];
        run.Size = static_cast<float>(bytes[11] % 64);
        run.Font = Fonts[bytes[11] >> 6];
        run.Color = Rgba{200, 0, 0, 255};
        run.StrokeWidth = f(8) / 32;
        data.StyleRuns.push_back(run);
    }
    if (bytes[9] & 2) {
        TextParagraphRun para;
        para.Length = bytes[10];
        para.FirstLineIndent = f(11);
        para.LeftIndent = f(10) / 2;
        para.SpaceBefore = f(5);
        data.ParagraphRuns.push_back(para);
    }
    data.Text.assign(reinterpret_cast<const char*>(bytes.data()) + 12, bytes.size() - 12);

    const text::TextLayoutResult layout = renderer.Layout(data);
    const std::vector<int32_t> carets = layout.CaretIndices();
    const auto length = static_cast<int32_t>(ToUtf16(data.Text).size());
    if (carets.empty() || carets.front() < 0 || carets.back() > length) std::abort();
    // Every position of a short text, and as many spread over a long one:
    // each operation is linear in the text, so all of a long one's would
    // take the target's time rather than its inputs'.
    const int32_t step = std::max<int32_t>(1, length / 256);
    std::vector<int32_t> positions{-1};
    for (int32_t i = 0; i < length; i += step) positions.push_back(i);
    positions.insert(positions.end(), {length, length + 1});
    for (const int32_t i : positions) {
        text::TextCaretOps::MeasureCaret(data, layout, i);
        text::TextCaretOps::GetVisualLineRange(layout, i);
        const text::VisualCaretMove move = text::TextCaretOps::MoveCaretVisual(data, layout, i, 1, std::nullopt);
        text::TextCaretOps::MoveCaretVisual(data, layout, move.Index, -1, move.Axis);
        text::TextCaretOps::GetSelectionRects(data, layout, 0, i);
        text::TextCaretOps::HitTestCaret(layout, static_cast<float>(i) * 3, static_cast<float>(i));
    }
    const text::TextRasterResult raster = renderer.RasterizeTextData(data, bytes[0] & 4);
    if (raster.Pixels.size() != static_cast<size_t>(raster.Width) * static_cast<size_t>(raster.Height) * 4)
        std::abort();
    renderer.BuildRunOutline(data.Text, data.Font, data.FontStyle, data.Size, data.Tracking);
    renderer.MeasureRunOrigin(data);
}

struct Target {
    std::string_view Name;
    void (*Read)(Bytes);
};

// One row per fuzz target; scripts/fuzz seeds each from tests/data by the
// extensions it lists for the name.
// An environment without variables or a home: the open log keeps no file.
class NoEnvironment final : public IEnvironment {
public:
    std::optional<std::string> GetVariable(std::string_view) const override { return std::nullopt; }
    std::optional<std::filesystem::path> UserDatabaseHome() const override { return std::nullopt; }
    uint32_t UserId() const override { return 0; }
    std::optional<std::filesystem::path> ExecutableDirectory() const override { return std::nullopt; }
};

// The way a user opens a file: the engine manager's load by the file's
// extension, the full presentation and its publication, the layers'
// thumbnails and the import notes; and the preview snapshot a GPU renderer
// would be handed, with the CPU renderings of the layers it cannot draw.
void OpenAsUser(Bytes bytes, const char* fileName) {
    static NoEnvironment environment;
    static EnginePerformanceEvents log(environment);
    ManualUiDispatcher ui;
    EngineManager manager(ui, log);
    const EngineManager::ServicePtr service = manager.OpenFromBytesDetached(bytes, fileName);
    if (!service->PublishPreparedPresentation(service->PrepareFullPresentation())) std::abort();
    MutableEngine(*service).Rendering().CreatePreviewSnapshot();
    for (const LayerInfo& layer : service->Layers()) service->GetLayerThumbnail(layer.Id, 48);
    const ImportDegradationDialogViewModel notice(ImportNotePresenter::FormatLabelForPath(fileName),
                                                  service->ImportNotes());
    service->ReleaseDocumentResources();
}

// A brush set as the brushes panel imports it: parsed, mapped and named
// against the names already taken (a set that repeats one name among them).
void ImportBrushSet(Bytes bytes) {
    const abr::AbrFileData file = abr::AbrFile::Parse(bytes);
    const abr::AbrImport import = abr::AbrMap::MapFile(&file, "fuzz");
    std::vector<std::string> requested;
    for (const BrushPreset& preset : import.Presets) requested.push_back(preset.Name);
    const std::vector<std::string> taken(requested.begin(), requested.begin() + (requested.size() + 1) / 2);
    if (BrushCardsViewModel::UniqueBrushNames(taken, requested).size() != requested.size()) std::abort();
}

constexpr Target Targets[] = {
    {"png", [](Bytes b) { DecodeAs(b, "png"); }},
    {"jpeg", [](Bytes b) { DecodeAs(b, "jpg"); }},
    {"gif", [](Bytes b) { DecodeAs(b, "gif"); }},
    {"webp", [](Bytes b) { DecodeAs(b, "webp"); }},
    {"bmp", [](Bytes b) { DecodeAs(b, "bmp"); }},
    {"ico", [](Bytes b) { DecodeAs(b, "ico"); }},
    {"tga", [](Bytes b) { DecodeAs(b, "tga"); }},
    {"qoi", [](Bytes b) { DecodeAs(b, "qoi"); }},
    {"pnm", [](Bytes b) { DecodeAs(b, "pnm"); }},
    {"hdr", [](Bytes b) { DecodeAs(b, "hdr"); }},
    {"dds", [](Bytes b) { DecodeAs(b, "dds"); }},
    {"tiff", [](Bytes b) { DecodeAs(b, "tif"); }},
    {"exr", [](Bytes b) { DecodeAs(b, "exr"); }},
    {"avif", [](Bytes b) { DecodeAs(b, "avif"); }},
    // The signature alone chooses the library decoder.
    {"sniffed", [](Bytes b) { DecodeAs(b, ""); }},
    {"native", [](Bytes b) { ZamoNativeCodec::LoadNativeDocument(b); }},
    {"json", [](Bytes b) { ParseJson(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())); }},
    {"icc", ReadIcc},
    // The metadata reader, and the resolution a header declares, walk the
    // same PNG chunks and JPEG segments.
    {"metadata",
     [](Bytes b) {
         FileResolution::Read(b);
         ImageMetadataReader::Read(b);
     }},
    {"psd-inspection", [](Bytes b) { PsdFileInspection::Inspect(b, FileFacts{}); }},
    {"psd", [](Bytes b) { ReadPsd(b); }},
    // The bytes as an image-resources section, and as one descriptor.
    {"psd-resources",
     [](Bytes b) {
         psd::PsdResolutionInfo::TryRead(b);
         psd::PsdDocumentResources::TryReadGuides(b);
         psd::PsdDocumentResources::ReadLayerComps(b);
         psd::PsdDocumentPaths::Read(b);
         psd::PsdDocumentSlices::Read(b);
         psd::PsdExtraChannels::BuildChannelInfo(b, 4);
         psd::SliceCursor cursor(b);
         try {
             psd::PsdDescriptorParser::ReadDescriptorStructure(cursor);
         } catch (const ZamoException&) {
         } catch (const ArgumentOutOfRangeError&) {}
     }},
    // The bytes as each kind of layer-style, fill, placed-layer, type,
    // pattern and link block.
    {"psd-effects", ReadLayerBlocks},
    {"encrypted", [](Bytes b) { ImageEncryption::DecryptImage(b, "fuzz"); }},
    {"svg", ReadSvg},
    {"svg-render", DrawSvg},
    {"svg-edit", EditSvgPaths},
    {"text", ReadText},
    {"kra", ReadKra},
    {"kra-tiles", ReadKraTiles},
    {"abr",
     [](Bytes b) {
         // Whatever parses is mapped too: the preset mapping and its rasters read what the parser let through.
         const abr::AbrFileData file = abr::AbrFile::Parse(b);
         abr::AbrMap::MapFile(&file, "fuzz");
     }},
    {"open-psd", [](Bytes b) { OpenAsUser(b, "fuzz.psd"); }},
    {"open-psb", [](Bytes b) { OpenAsUser(b, "fuzz.psb"); }},
    {"open-kra", [](Bytes b) { OpenAsUser(b, "fuzz.kra"); }},
    {"open-native", [](Bytes b) { OpenAsUser(b, "fuzz.zamo"); }},
    {"open-svg", [](Bytes b) { OpenAsUser(b, "fuzz.svg"); }},
    {"open-abr", ImportBrushSet},
};

const Target* Lookup(std::string_view name) {
    for (const Target& target : Targets)
        if (target.Name == name) return &target;
    return nullptr;
}

const Target& Find(std::string_view name) {
    if (const Target* target = Lookup(name)) return *target;
    std::fprintf(stderr, "no fuzz target named %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
}

}  // namespace

std::vector<uint8_t> SaveOpenedAs(std::span<const uint8_t> bytes, const std::string& fileName,
                                  std::string_view extension) {
    static NoEnvironment environment;
    static EnginePerformanceEvents log(environment);
    ManualUiDispatcher ui;
    EngineManager manager(ui, log);
    const EngineManager::ServicePtr service = manager.OpenFromBytesDetached(bytes, fileName);
    return MutableEngine(*service).Files().EncodeDocumentAsBytes(extension, fileName, SvgExportProfile::Editable,
                                                                  nullptr);
}

bool IsTarget(std::string_view target) { return Lookup(target) != nullptr; }

void Run(std::string_view target, const uint8_t* data, size_t size) {
    static const Target& chosen = Find(target);
    // Documents are weighed against a budget within libFuzzer's memory
    // limits, as on a machine with that much free.
    static const bool budgeted = [] {
        DocumentMemory::SetBudgetOverride(uint64_t{768} << 20);
        return true;
    }();
    (void)budgeted;
    try {
        chosen.Read(Bytes(data, size));
    } catch (const Exception&) {
        // The system's answer to bad input.
    } catch (const std::bad_alloc&) {
        // Answered as out of memory; libFuzzer's own limits report the allocation itself.
    }
}

}  // namespace zamo::fuzz
