/*
 * Turns SVG markup into a one-layer document, writes the open document back out as markup, and
 * carries an edit session between a vector layer and its editor. Importing goes from text to
 * parsed scene, canvas size, shape and rasterized layer, and the engine gets the document only
 * once it is complete. A session is opened on one shape, may be previewed repeatedly, and is ended
 * once. Preview and end both look the shape up again and build its replacement in the same way,
 * and the markup and style last previewed tell them whether the layer already shows the session's
 * state.
 */
#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Unicode.h"
#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"
#include "engine/EngineSvg.h"
#include "io/DocumentMemory.h"
#include "io/svg/SvgMarkupReader.h"
#include "svg/SvgCapability.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneSupport.h"
#include "svg/SvgShapeFactory.h"
#include "vector/SvgPathBridge.h"
#include "vector/VectorLayerRaster.h"

namespace zamo {
namespace {

constexpr int32_t MaxSvgCanvas = 16384;

// Rounds up so that a fractional size loses no content: 100.2 gives 101, 0.3 gives 1 and 20000
// gives 16384. The test against the largest 32-bit value comes before the cast, because converting
// a larger double or infinity to int32_t is undefined; NaN passes no comparison, so it is answered
// first.
int32_t CanvasDimension(float value) {
    if (std::isnan(value)) return 1;
    const double up = std::ceil(static_cast<double>(value));
    if (up > 2147483647.0) return MaxSvgCanvas;
    return std::clamp(static_cast<int32_t>(up), 1, MaxSvgCanvas);
}

// Only the last extension is removed, so "icon.small.svg" becomes "icon.small".
std::string DocumentNameOf(std::string_view fileName) {
    return std::filesystem::path(std::string(fileName)).stem().string();
}

// The session's shape where it was opened, with its layer and that layer's
// index, when the layer can still take the session's result.
// The session's shape, found by its id so that a shape list reordered under
// the session still gets the edit on the right shape; `at` is its index.
SvgShape* SessionTarget(Document& document, const SvgEditSession& session, Layer*& layer, int32_t& index, size_t& at) {
    // The layer is looked up afresh on each call, since it may have been deleted or locked while
    // the session was open. The out parameters may be partly filled when null is returned, so
    // callers read them only after a non-null result. That result points into the layer's shape
    // list and lasts only as long as the list's storage.
    layer = document.GetLayerByIdMut(session.Origin().LayerId());
    auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data || layer->Locked) return nullptr;
    const Guid& id = session.Origin().Shape().ShapeId;
    const auto found = std::find_if(data->Shapes.begin(), data->Shapes.end(),
                                    [&id](const VectorShape& shape) { return ShapeBase(shape).ShapeId == id; });
    if (found == data->Shapes.end()) return nullptr;
    at = static_cast<size_t>(found - data->Shapes.begin());
    index = document.LayerIndexById(session.Origin().LayerId());
    return std::get_if<SvgShape>(&*found);
}

// What the session writes over the shape now in the layer.
VectorShape BuildSessionShape(const SvgShape& current, const SvgEditSession& session) {
    // The result is a separate value, so callers can assign it over the very shape that current
    // refers to. With a scene, three fields must change together: the path document as flat
    // markup, the scene markup, and the identity serialized from the live scene.
    if (!session.Scene()) return EngineSvg::WriteFlatMarkup(current, session.BuildSvg(), session);
    SvgShape shape = current;
    shape.Svg = svg::SvgDocumentWriter::Write(*session.Document());
    shape.Scene = session.BuildSvg();
    shape.SceneIdentity = svg::SvgSceneSupport::SerializeIdentity(*session.Scene());
    return shape;
}

std::vector<VectorShape> CopyShapes(const std::vector<VectorShape>& shapes) {
    std::vector<VectorShape> copies;
    copies.reserve(shapes.size());
    for (const VectorShape& shape : shapes) copies.push_back(VectorShapeExtensions::CloneShape(shape));
    return copies;
}

}  // namespace

// A size counts only when both sides are positive, so each fallback replaces width and height as a
// pair and never mixes sources. For example, a scene with width 300, no height and a view box of
// 640 by 480 gives 640 x 480, not 300 x 480. The negated comparison also sends NaN on to the next
// source.
std::pair<int32_t, int32_t> EngineSvg::ResolveSvgCanvasSize(const svg::SvgSceneDocument& scene) {
    float width = scene.Width.value_or(0.0f);
    float height = scene.Height.value_or(0.0f);
    if (!(width > 0 && height > 0) && !(scene.ViewBox == svg::SvgViewBox::Default())) {
        width = scene.ViewBox.Width;
        height = scene.ViewBox.Height;
    }
    if (!(width > 0 && height > 0)) {
        const svg::SvgBounds bounds = svg::SvgSceneGeometry::GetBounds(scene);
        width = bounds.MaxX - bounds.MinX;
        height = bounds.MaxY - bounds.MinY;
    }
    if (!(width > 0 && height > 0)) return {512, 512};
    return {CanvasDimension(width), CanvasDimension(height)};
}

void EngineSvg::ImportSvgDocument(const std::filesystem::path& path) {
    // The document is built as an argument, so an exception from reading or building leaves before
    // InstallDocument runs. The path is made absolute before its parent is taken, because a bare
    // "logo.svg" has an empty parent path.
    engine_.InstallDocument(BuildSvgDocument(SvgMarkupReader::Read(path), DocumentNameOf(path.filename().string()),
                                             std::filesystem::absolute(path).parent_path()));
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("document_opened",
                               Object({String("path", path.string()), String("name", engine_.GetDocument().Name)}));
}

void EngineSvg::ImportSvgDocument(std::span<const uint8_t> bytes, std::string_view fileName) {
    // Bytes have no place on disk, so no source folder is passed, and the event's path field
    // carries the given file name instead.
    engine_.InstallDocument(
        BuildSvgDocument(SvgMarkupReader::ReadFromBytes(bytes, fileName), DocumentNameOf(fileName), std::nullopt));
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent(
        "document_opened", Object({String("path", std::string(fileName)), String("name", engine_.GetDocument().Name)}));
}

std::unique_ptr<Document> EngineSvg::BuildSvgDocument(const std::string& markup, const std::string& name,
                                                      const std::optional<std::filesystem::path>& folder) {
    // The 100 x 100 box is only a probe: these points are tested for emptiness and then dropped,
    // so the box has no effect on the final size. An empty list of outlines satisfies all_of too
    // and is refused in the same way.
    const vector::Outline lists = vector::SvgPathBridge::ToPoints(markup, 0, 0, 0, 100, 100);
    if (std::all_of(lists.begin(), lists.end(), [](const vector::PointList& l) { return l.empty(); }))
        throw FormatError("SVG contains no convertible path elements");
    const svg::SvgSceneParseResult parsed = svg::SvgSceneParser::Parse(markup, svg::SvgMarkupOrigin::Foreign);
    const auto [width, height] = ResolveSvgCanvasSize(*parsed.Scene);
    // The shape is drawn into a layer of the canvas size.
    const uint64_t canvas = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The memory check stands before the shape is built and the layer rasterized, so an oversized
    // canvas is refused before that work begins. At the largest size, 16384 x 16384, canvas is
    // 268,435,456 pixels.
    DocumentMemory::Require("SVG document", static_cast<uint64_t>(width), static_cast<uint64_t>(height), canvas);
    SvgShape shape =
        svg::SvgShapeFactory::Build(markup, name, 0, 0, static_cast<float>(width), static_cast<float>(height)).first;
    // Edit sessions find their shape again by this id, so each import needs a new one.
    shape.ShapeId = Guid::NewGuid();
    // Its relative images are read from beside the file, as it is drawn.
    if (folder) shape.SourceFolder = folder->string();

    // The new document is built whole before it replaces the open one, with
    // a one-pixel background in place of a canvas-sized one it would drop.
    auto fresh = std::make_unique<Document>("Untitled", 1, 1, true);
    Document& doc = *fresh;
    doc.Name = name;
    doc.Width = width;
    doc.Height = height;
    doc.Artboards = {Artboard::CreateDefault("Artboard", width, height)};
    // The id is noted before the vector layer is added, and the erase goes by id, so it does not
    // depend on where the new layer was inserted. Only after the erase does index 0 mean the
    // vector layer, which the next steps rely on.
    const uint64_t background = doc.Layers.front()->Id;
    doc.AddVectorLayerWithShape("Shape " + std::to_string(doc.Layers.size()), std::move(shape), "");
    doc.Layers.erase(std::remove_if(doc.Layers.begin(), doc.Layers.end(),
                                    [&](const auto& layer) { return layer->Id == background; }),
                     doc.Layers.end());
    doc.SetActiveLayer(0);
    vector::VectorOps::RasterizeVectorLayer(*doc.Layers.front());
    doc.SourceFormat = DocumentFormatKind::Zamo;
    return fresh;
}

std::string EngineSvg::BuildSvgMarkup(SvgExportProfile profile) {
    // A stroke still in progress is committed first, so that the composite and the layers read
    // below describe the same finished state.
    engine_.History().CommitPendingStrokeHistory();
    const std::vector<uint8_t> composite = engine_.Rendering().GetCompositePixels();
    const Document& doc = engine_.GetDocument();
    return engine_.Files().GetFormatServices().Svg()->Build(doc.Layers, doc.Width, doc.Height, composite, profile);
}

void EngineSvg::ExportSvg(const std::filesystem::path& path, SvgExportProfile profile) {
    // The markup is complete before the file write starts, so a failure while building it never
    // reaches the target path.
    const std::string markup = BuildSvgMarkup(profile);
    const std::shared_ptr<const ISvgExchange> svg = engine_.Files().GetFormatServices().Svg();
    AtomicWriteFile(path, [&](OutputSink& sink) { svg->WriteToStream(markup, sink, path.filename().string()); });
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("document_saved", Object({String("path", path.string()), String("format", "svg"),
                                                         String("profile", SvgExportProfiles::MemberName(profile))}));
}

uint64_t EngineSvg::CreateEditableSvgPath(const std::string& name, float x1, float y1, float x2, float y2) {
    SvgShape shape;
    shape.ShapeId = Guid::NewGuid();
    shape.Name = name;
    shape.Kind = "path";
    // The markup is valid but has no paths, so OpenSvgEditSession accepts this shape only with
    // allowEmpty true.
    shape.Svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"></svg>)";
    shape.X1 = x1, shape.Y1 = y1, shape.X2 = x2, shape.Y2 = y2;
    shape.Stroke = 2;
    shape.Color = {0, 0, 0, 255};
    shape.FillColor = {200, 200, 200, 255};
    shape.Fill = false;
    const uint64_t id =
        engine_.RecordingDocument().AddVectorLayerWithShape(name, std::move(shape), "Create SVG Path (" + name + ")");
    // The tile layers are reset after the layer exists and before the event goes out, so a
    // listener that draws at once finds them up to date.
    engine_.Rendering().ResetTileLayersFromDocument();
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("layer_added", Object({UInt("id", id), String("name", name)}));
    return id;
}

std::shared_ptr<const svg::SvgPathDocument> EngineSvg::FirstPathInScene(const svg::SvgSceneDocument& scene) {
    std::shared_ptr<const svg::SvgPathDocument> found;
    scene.Visit([&](const svg::SvgSceneNode& node) {
        // Visit has no early exit here, so this test makes the remaining nodes pass without effect
        // once a path is found. The result is null when no path node has a sub-path.
        if (found) return;
        if (const auto* path = dynamic_cast<const svg::SvgPathSceneNode*>(&node))
            if (path->Path && !path->Path->SubPaths->empty()) found = path->Path;
    });
    return found;
}

VectorShape EngineSvg::WriteFlatMarkup(const VectorShape& shape, std::string markup, const SvgEditSession& session) {
    const auto* svgShape = std::get_if<SvgShape>(&shape);
    if (!svgShape) return shape;
    SvgShape copy = *svgShape;
    // The new markup goes in before the style is applied, so ApplyTo works on the edited shape
    // rather than the old one. The std::get relies on ApplyTo returning the same kind of shape and
    // throws otherwise.
    copy.Svg = std::move(markup);
    SvgShape styled = std::get<SvgShape>(session.Style().ApplyTo(copy));
    // A flattened scene keeps its one path as scene markup (see
    // BuildRefreshedScene), so the layer draws it as the gate did.
    if (session.Origin().Shape().Scene) {
        if (std::optional<std::string> scene = session.BuildRefreshedScene()) {
            // The identity is taken from the scene text before that text is moved into the shape;
            // the other order would read a moved-from string.
            styled.SceneIdentity = svg::SvgSceneSupport::CaptureIdentityFromMarkup(*scene);
            styled.Scene = std::move(scene);
        }
    }
    return styled;
}

std::shared_ptr<SvgEditSession> EngineSvg::OpenSvgEditSession(uint64_t layerId, int32_t shapeIndex,
                                                              std::vector<std::string>* diagnostics, bool allowEmpty) {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data || layer->Locked || shapeIndex < 0 || static_cast<size_t>(shapeIndex) >= data->Shapes.size())
        return nullptr;
    const auto* shape = std::get_if<SvgShape>(&data->Shapes[static_cast<size_t>(shapeIndex)]);
    if (!shape) return nullptr;
    // The notes start as a copy of the caller's list and are written back only on success, so a
    // refused opening leaves that list as it was.
    std::vector<std::string> notes = diagnostics ? *diagnostics : std::vector<std::string>{};

    svg::SvgScenePtr scene;
    std::optional<svg::SvgCapabilityReport> capability;
    if (shape->Scene && svg::SvgSceneSupport::IsStructuralScene(*shape->Scene)) {
        std::optional<std::string_view> identity;
        if (shape->SceneIdentity) identity = *shape->SceneIdentity;
        svg::SvgSceneParseResult parsed = svg::SvgSceneSupport::ParseShapeScene(*shape->Scene, identity);
        // A scene that fails to parse or has no children leaves scene null, and the session falls
        // back to the flat markup below.
        if (parsed.Scene && !parsed.Scene->Root->Children->empty()) {
            scene = parsed.Scene;
            capability = svg::SvgCapability::Describe(scene, parsed.Diagnostics);
            for (const svg::SvgStructuralLoss& note : parsed.Diagnostics)
                notes.push_back(note.ElementName + ": " + note.Reason);
        } else if (diagnostics) {
            notes.emplace_back("The object's scene data has no editable content");
        }
    }

    std::shared_ptr<const svg::SvgPathDocument> document;
    if (scene) {
        std::shared_ptr<const svg::SvgPathDocument> path = FirstPathInScene(*scene);
        // The path document is copied because its view box and size are overwritten with the
        // scene's, and the scene shares the original. A scene without paths gets an empty document
        // and still opens, whatever allowEmpty says.
        auto first = std::make_shared<svg::SvgPathDocument>(path ? *path : *svg::SvgPathDocument::Empty());
        first->ViewBox = scene->ViewBox;
        first->Width = scene->Width;
        first->Height = scene->Height;
        document = std::move(first);
    } else {
        document = svg::SvgDocumentParser::Parse(shape->Svg, &notes);
        if (document->SubPaths->empty() && !allowEmpty) return nullptr;
    }

    // The whole shape list is cloned, not just the edited shape, because ending a session can put
    // a whole list back.
    auto session = std::make_shared<SvgEditSession>(
        layerId, static_cast<int32_t>(layer->Width), static_cast<int32_t>(layer->Height), shapeIndex, *shape,
        CopyShapes(data->Shapes), std::move(document), std::move(notes), std::move(scene), std::move(capability));
    if (diagnostics) *diagnostics = session->Diagnostics();
    return session;
}

bool EngineSvg::PreviewSvgEditSession(SvgEditSession& session) {
    // A style brought back to what the layer shows needs no preview; one
    // brought back to the baseline after a preview does.
    if (session.IsClosed() ||
        (session.CurrentMarkup() == session.PreviewedMarkup() && session.Style().PaintsLike(session.PreviewedStyle())))
        return false;
    Layer* layer = nullptr;
    int32_t index = -1;
    size_t at = 0;
    const SvgShape* current = SessionTarget(engine_.MutableDocument(), session, layer, index, at);
    if (!current) return false;
    std::vector<VectorShape>& shapes = std::get<VectorData>(layer->Data).Shapes;
    // The old shape is copied before it is overwritten, since the redrawn region must cover both
    // where it was and where it is now.
    const std::vector<VectorShape> before{shapes[at]};
    shapes[at] = BuildSessionShape(*current, session);
    session.previewedMarkup_ = session.CurrentMarkup();
    session.previewedStyle_ = session.Style();
    engine_.Vectors().RerasterizeVector(
        *layer, EngineVectors::ComputeShapeListDirtyRect(before, {shapes[at]}, layer->Width, layer->Height), false);
    return true;
}

SvgSessionEndStatus EngineSvg::EndSvgEditSession(SvgEditSession& session, bool cancel) {
    // A refusal leaves the session open, so ending can be tried again, for instance once the layer
    // is unlocked. Cancelling needs the target too.
    if (session.IsClosed()) return SvgSessionEndStatus::Refused;
    Layer* layer = nullptr;
    int32_t index = -1;
    size_t at = 0;
    const SvgShape* current = SessionTarget(engine_.MutableDocument(), session, layer, index, at);
    if (!current || index < 0) return SvgSessionEndStatus::Refused;
    std::vector<VectorShape>& shapes = std::get<VectorData>(layer->Data).Shapes;
    if (cancel) {
        // Putting back the list may change any shape in it, so the full layer is redrawn instead
        // of a region around one shape.
        shapes = session.Origin().CloneBaseline();
        engine_.Vectors().RerasterizeVector(*layer, vector::VectorRegion{0, 0, layer->Width, layer->Height}, false);
        session.isClosed_ = true;
        return SvgSessionEndStatus::Applied;
    }
    if (!session.IsDirty() && !session.StyleChanged()) {
        // A style changed, previewed and changed back leaves the layer
        // showing the preview: the opening shapes go back, so nothing
        // changes without a history step.
        if (!session.PreviewedStyle().PaintsLike(session.Origin().BaselineStyle())) {
            shapes = session.Origin().CloneBaseline();
            engine_.Vectors().RerasterizeVector(*layer, vector::VectorRegion{0, 0, layer->Width, layer->Height}, false);
        }
        session.isClosed_ = true;
        return SvgSessionEndStatus::NoChanges;
    }
    // The undo state comes from the opening shapes, not from the layer, which may already show a
    // preview. Thus several previews and the final edit undo in one step.
    std::vector<VectorShape> before = session.Origin().CloneBaseline();
    shapes[at] = BuildSessionShape(*current, session);
    // The region must be computed before the snapshot is pushed, because that call moves before
    // away.
    const std::optional<vector::VectorRegion> dirty =
        EngineVectors::ComputeShapeListDirtyRect(before, shapes, layer->Width, layer->Height);
    engine_.RecordingDocument().PushVectorSnapshot(index, std::move(before), CopyShapes(shapes),
                                                   session.HistoryLabel());
    // When the last preview already drew this markup and the style is unchanged, the pixels are
    // right and only the change marks are needed. A changed style redraws even if it was
    // previewed.
    if (session.CurrentMarkup() != session.PreviewedMarkup() || session.StyleChanged()) {
        engine_.Vectors().RerasterizeVector(*layer, dirty);
    } else {
        engine_.MutableDocument().MarkLayerPixelsChanged(*layer);
        engine_.MarkDocumentChanged();
    }
    session.previewedMarkup_ = session.CurrentMarkup();
    session.isClosed_ = true;
    return SvgSessionEndStatus::Applied;
}

}  // namespace zamo
