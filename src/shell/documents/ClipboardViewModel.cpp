#include <algorithm>
#include <cctype>
#include <string>

#include "document/VectorShapeExtensions.h"
#include "engine/SvgEditSession.h"
#include "shell/color/IPalette.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/NewDocumentNames.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/IDocumentFileOptions.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/tools/IShapeSelection.h"
#include "shell/tools/IToolSelection.h"
#include "vector/ShapeRasterizer.h"
#include "vector/VectorLayerRaster.h"

namespace zamo {

ClipboardBuffer& ClipboardViewModel::Clipboard() {
    static ClipboardBuffer buffer;
    return buffer;
}

namespace {

// The token and the hash of the last copy the desktop accepted (process-wide,
// like the buffer): a paste compares the clipboard's with them.
Guid lastExportedToken;
uint64_t lastExportedHash = 0;

std::string Size(uint32_t width, uint32_t height) { return std::to_string(width) + "\u00D7" + std::to_string(height); }

// The shapes of the last vector copy, kept for the copy whose token they
// carry: a vector layer copied whole, or the one shape selected in it. The
// buffer holds their rendered pixels: what a raster paste and the desktop get.
struct VectorCopy {
    Guid Token;
    std::vector<VectorShape> Shapes;
    bool Single = false;
};
VectorCopy lastVectorCopy;

// A pasted single shape lands this far right and down of the copied one.
constexpr float VectorPasteOffset = 20;

const std::vector<VectorShape>* ShapesOf(const Layer* layer) {
    if (!layer || layer->Type != LayerType::Vector) return nullptr;
    const auto* data = std::get_if<VectorData>(&layer->Data);
    return data && !data->Shapes.empty() ? &data->Shapes : nullptr;
}

bool HasVectorContent(const ClipboardBuffer& buffer) {
    return buffer.HasContent() && buffer.InternalToken() == lastVectorCopy.Token && !lastVectorCopy.Shapes.empty();
}

// Stores the layer's shapes and its pixels, or only `single` rendered alone
// on a layer of the same size; returns the pixels.
std::vector<uint8_t> StoreVectorCopy(ClipboardBuffer& buffer, const Layer& layer, const VectorShape* single,
                                     const Guid& token) {
    lastVectorCopy.Token = token;
    lastVectorCopy.Single = single != nullptr;
    lastVectorCopy.Shapes.clear();
    std::vector<uint8_t> pixels;
    if (single) {
        lastVectorCopy.Shapes.push_back(VectorShapeExtensions::CloneShape(*single));
        const std::shared_ptr<Layer> rendered = Layer::NewTransparent("RenderedShape", layer.Width, layer.Height);
        rendered->OffsetX = layer.OffsetX;
        rendered->OffsetY = layer.OffsetY;
        vector::VectorOps::RasterizeShape(*rendered, *single, {});
        pixels.assign(rendered->Pixels.begin(), rendered->Pixels.end());
    } else {
        for (const VectorShape& shape : *ShapesOf(&layer))
            lastVectorCopy.Shapes.push_back(VectorShapeExtensions::CloneShape(shape));
        pixels.assign(layer.Pixels.begin(), layer.Pixels.end());
    }
    buffer.StoreRaster(pixels, layer.Width, layer.Height, layer.OffsetX, layer.OffsetY, token);
    return pixels;
}

// A new vector layer, active, with copies of the shapes moved by `offset`,
// as one undoable "Paste Vector Layer"; returns the status.
std::string PasteVectorLayer(EngineService& engine, float offset) {
    // Every copy gets an id of its own; connectors follow their shapes to theirs.
    std::vector<VectorShape> shapes = VectorShapeExtensions::CopiesWithNewIds(lastVectorCopy.Shapes, offset, offset);
    const size_t count = shapes.size();
    const std::string name =
        NewDocumentNames::NumberedVectorLayer(static_cast<int64_t>(engine.Document().Layers.size()) + 1);
    engine.PasteVectorLayer(name, std::move(shapes));
    return "Pasted vector layer '" + name + "' (" + std::to_string(count) + " shape(s)).";
}

}  // namespace

#define ZAMO_COMMAND_OWNER ClipboardViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_CLIPBOARD_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ClipboardViewModel::ClipboardViewModel(EditorContext& context) : FeatureViewModel(context) {}

IShapeSelection* ClipboardViewModel::Shapes() const { return Context().Find<IShapeSelection>(); }

bool ClipboardViewModel::EditedBySvgSession(uint64_t layerId) const {
    const ISvgEditing* svg = Context().Find<ISvgEditing>();
    const auto session = svg ? svg->ActiveSvgSession() : nullptr;
    return session && !session->IsClosed() && session->Origin().LayerId() == layerId;
}

ClipboardViewModel::~ClipboardViewModel() = default;

const std::vector<VectorShape>* ClipboardViewModel::ClipboardVectorShapes() {
    return HasVectorContent(Clipboard()) ? &lastVectorCopy.Shapes : nullptr;
}

void ClipboardViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    clipboardChanged_ = ScopedSubscription(Clipboard().Changed, [this] { OnPropertyChanged("HasClipboardContent"); });
    registry.AddComputed("HasClipboardContent", [this] { return BindingValue(HasClipboardContent()); });
}

void ClipboardViewModel::PublishToSystemClipboard(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                                  const Guid& token) {
    if (!clipboardHost_) return;
    // Never fails the copy: the internal buffer already holds it.
    try {
        const std::vector<uint8_t> cleaned = ClipboardPixels::Cleaned(pixels);
        const std::vector<uint8_t> bmp =
            ClipboardPixels::EncodeBmp(cleaned, static_cast<int32_t>(width), static_cast<int32_t>(height));
        if (!clipboardHost_->Publish(cleaned, width, height, bmp, token)) return;
        lastExportedToken = token;
        lastExportedHash = ClipboardPixels::Hash(cleaned, width, height);
    } catch (const std::exception&) {}
}

bool ClipboardViewModel::IsInternalClipboard() const {
    const ClipboardBuffer& buffer = Clipboard();
    if (!buffer.HasContent()) return false;
    if (!clipboardHost_) return true;
    try {
        if (clipboardHost_->HoldsOwnData()) return true;
        if (const auto token = clipboardHost_->Token(); token && token->size() == 16) {
            Guid read;
            std::copy(token->begin(), token->end(), read.Bytes.begin());
            if (read == lastExportedToken && read == buffer.InternalToken()) return true;
        }
        // A copy whose token was lost on the way is still ours when its
        // picture comes back the same. The hash samples, so a retouched copy
        // could match it: every byte is compared before the buffer wins.
        if (const auto image = clipboardHost_->Image())
            return lastExportedHash != 0 &&
                   ClipboardPixels::Hash(image->Pixels, image->Width, image->Height) == lastExportedHash &&
                   image->Width == buffer.Width() && image->Height == buffer.Height() &&
                   image->Pixels == ClipboardPixels::Cleaned(buffer.Pixels());
        return true;  // no picture there is no reason to ignore the buffer
    } catch (const std::exception&) {
        return buffer.HasContent();
    }
}

Task<> ClipboardViewModel::Copy() {
    const auto engine = Context().ActiveDocument();
    if (!engine) co_return;
    const Guid token = Guid::NewGuid();
    // A vector layer goes as shapes that stay editable: the selected one, or
    // the layer whole.
    if (const Layer* layer = engine->Document().ActiveLayerRef(); ShapesOf(layer)) {
        const VectorShape* selected = Shapes() ? Shapes()->SelectedVectorShape() : nullptr;
        const std::vector<uint8_t> pixels = StoreVectorCopy(Clipboard(), *layer, selected, token);
        SetStatusMessage(selected ? I18n::T("Code.Status.CopiedVectorShape0", ShapeBase(*selected).Name)
                                  : I18n::T("Code.Status.Copied0VectorShapeSFrom1",
                                            std::to_string(lastVectorCopy.Shapes.size()), layer->Name));
        PublishToSystemClipboard(pixels, layer->Width, layer->Height, token);
        co_return;
    }
    // A selection beside the layer would copy a transparent block.
    const auto region = engine->SelectionMissesActiveLayer() ? std::nullopt : engine->CopyActiveLayerRegion();
    if (!region || region->Width == 0 || region->Height == 0) {
        SetStatusMessage("Nothing to copy (no active layer or empty selection).");
        co_return;
    }
    Clipboard().StoreRaster(region->Pixels, region->Width, region->Height, region->X, region->Y, token);
    SetStatusMessage(I18n::T("Code.Status.Copied0PxToClipboard", Size(region->Width, region->Height)));
    PublishToSystemClipboard(region->Pixels, region->Width, region->Height, token);
}

Task<> ClipboardViewModel::Cut() {
    const auto engine = Context().ActiveDocument();
    if (!engine) co_return;
    const Guid token = Guid::NewGuid();
    const Layer* layer = engine->Document().ActiveLayerRef();
    // A locked layer keeps its shapes or pixels: the cut is only a copy then.
    const bool locked = layer && (engine->IsLayerLocked(layer->Id) || engine->IsLayerPaintLocked(layer->Id));
    const std::string layerName = layer ? layer->Name : std::string();
    // A text or another layer drawn from data is copied but keeps its pixels.
    const bool paintable = EngineService::CanEditRasterLayer(layer);
    if (ShapesOf(layer)) {
        // The open SVG edit holds the shapes of its layer: cutting them would
        // end it and leave its unsaved preview to an undo.
        if (ISvgEditing* svg = Context().Find<ISvgEditing>();
            svg && svg->TryRefuseGeometryChangeDuringSvgSession(engine.get(), "cut a shape"))
            co_return;
        const VectorShape* selected = Shapes() ? Shapes()->SelectedVectorShape() : nullptr;
        const int32_t index = Shapes() ? Shapes()->SelectedVectorShapeIndex() : -1;
        const std::string name = selected ? ShapeBase(*selected).Name : std::string();
        const std::vector<uint8_t> pixels = StoreVectorCopy(Clipboard(), *layer, selected, token);
        const std::string count = std::to_string(lastVectorCopy.Shapes.size());
        const std::string what =
            selected ? I18n::T("Code.Status.VectorShape0", name) : I18n::T("Code.Status.0VectorShapeS", count);
        if (locked) {
            SetStatusMessage(I18n::T("Code.Status.0IsLockedCopied1WithoutCutting", layer->Name, what));
        } else if (selected) {
            engine->DeleteVectorShape(layer->Id, index);
            Shapes()->VectorShapeSelectionChanged(-1);
            SetStatusMessage(I18n::T("Code.Status.Cut0", what));
        } else {
            engine->CutVectorLayerContents(layer->Id);
            SetStatusMessage(I18n::T("Code.Status.Cut0From1", what, layer->Name));
        }
        PublishToSystemClipboard(pixels, layer->Width, layer->Height, token);
        co_return;
    }
    // A transparency-locked layer keeps its coverage: the cut pixels take the
    // background colour, as Clear gives them.
    const auto region = engine->SelectionMissesActiveLayer()
                            ? std::nullopt
                            : engine->CutActiveLayerRegion(RgbaOfArgb(Context().Get<IPalette>().SecondaryColor()));
    if (!region || region->Width == 0 || region->Height == 0) {
        SetStatusMessage("Nothing to cut (no active layer or empty selection).");
        co_return;
    }
    Clipboard().StoreRaster(region->Pixels, region->Width, region->Height, region->X, region->Y, token);
    // A layer locked in position or transparency only is still cut.
    if (!paintable && locked)
        SetStatusMessage(I18n::T("Code.Status.0IsLockedCopied1WithoutCutting", layerName,
                                 Size(region->Width, region->Height) + " px"));
    else if (!paintable)
        SetStatusMessage(I18n::T("Code.Status.0IsNoPixelLayerCopied1WithoutCutting", layerName,
                                 Size(region->Width, region->Height) + " px"));
    else
        SetStatusMessage(I18n::T("Code.Status.Cut0PxToClipboard", Size(region->Width, region->Height)));
    PublishToSystemClipboard(region->Pixels, region->Width, region->Height, token);
}

Task<> ClipboardViewModel::PasteCore(bool inPlace, bool forceRaster) {
    const auto engine = Context().ActiveDocument();
    if (!engine) co_return;
    const ClipboardBuffer& buffer = Clipboard();
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    bool fromBuffer = false;
    std::optional<ClipboardImage> system;
    const bool internal = IsInternalClipboard();
    if (internal && !forceRaster && HasVectorContent(buffer)) {
        const float offset = inPlace ? 0.0f : VectorPasteOffset;
        // A single shape joins the active vector layer when it may take it;
        // otherwise, and for a whole layer, the shapes make a layer of their own.
        const Layer* active = engine->Document().ActiveLayerRef();
        if (lastVectorCopy.Single && active && active->Type == LayerType::Vector &&
            std::holds_alternative<VectorData>(active->Data) && !active->Locked) {
            // The layer of an open SVG edit gets its shapes back as they were
            // when the edit opened: a shape pasted into it would be lost.
            if (EditedBySvgSession(active->Id) && Context().Get<ISvgEditing>().TryRefuseGeometryChangeDuringSvgSession(
                                                      engine.get(), "paste into the edited layer"))
                co_return;
            const VectorShape copy = VectorShapeExtensions::CopiesWithNewIds(lastVectorCopy.Shapes, offset, offset)[0];
            engine->AddVectorShape(copy);
            if (Shapes()) Shapes()->SelectLastVectorShape(*engine);
            SetStatusMessage(I18n::T("Code.Status.PastedVectorShape0", ShapeBase(copy).Name));
            co_return;
        }
        const std::string status = PasteVectorLayer(*engine, lastVectorCopy.Single ? offset : 0.0f);
        if (Shapes()) Shapes()->VectorShapeSelectionChanged(-1);
        SetStatusMessage(status);
        co_return;
    }
    if (internal) {
        fromBuffer = true;
    } else if (clipboardHost_ && (system = clipboardHost_->Image())) {
        pixels = std::move(system->Pixels), width = system->Width, height = system->Height;
    } else if (buffer.HasContent()) {
        fromBuffer = true;
    }
    if (fromBuffer) pixels = buffer.Pixels(), width = buffer.Width(), height = buffer.Height();
    if (pixels.empty() || width == 0 || height == 0) {
        SetStatusMessage("Clipboard is empty.");
        co_return;
    }
    const Document& doc = engine->Document();
    float x = std::max(0.0f, (static_cast<float>(doc.Width) - static_cast<float>(width)) * 0.5f);
    float y = std::max(0.0f, (static_cast<float>(doc.Height) - static_cast<float>(height)) * 0.5f);
    if (fromBuffer && inPlace) {
        const float sourceX = buffer.SourceOffsetX(), sourceY = buffer.SourceOffsetY();
        // A place wholly beside this canvas (copied from a larger document)
        // would hide the pasted layer: it is centred then, as Paste puts it.
        if (sourceX < static_cast<float>(doc.Width) && sourceY < static_cast<float>(doc.Height) &&
            sourceX + static_cast<float>(width) > 0 && sourceY + static_cast<float>(height) > 0)
            x = sourceX, y = sourceY;
    }
    const std::string name =
        std::string(forceRaster ? "Pasted Raster " : "Pasted Layer ") + std::to_string(doc.Layers.size() + 1);
    engine->PasteLayerFromPixels(name, std::move(pixels), width, height, x, y);
    if (IToolSelection* tools = Context().Find<IToolSelection>()) tools->SetCurrentTool(ToolKind::Transform);
    SetStatusMessage(I18n::T("Code.Status.Pasted0PxAs1", Size(width, height), name));
}

size_t ClipboardViewModel::CountSvgElements(std::string_view markup) {
    size_t count = 0;
    // Text and attribute values carry "<" escaped, so each "<" before a
    // letter opens an element; end tags, comments and declarations do not.
    for (size_t at = markup.find('<'); at != std::string_view::npos; at = markup.find('<', at + 1))
        if (at + 1 < markup.size() && std::isalpha(static_cast<unsigned char>(markup[at + 1]))) ++count;
    return count;
}

void ClipboardViewModel::CopySvgToClipboard() {
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        SetStatusMessage("No document to copy SVG from.");
        return;
    }
    const IDocumentFileOptions* options = Context().Find<IDocumentFileOptions>();
    const SvgExportProfile profile = options ? options->ExportProfile() : SvgExportProfile{};
    const std::string markup = engine->BuildSvgMarkup(profile);
    SetSvgClipboardText(markup);
    // What Save As SVG would warn of is what the copied markup lacks.
    const size_t losses = engine->GetSvgSaveLosses().size();
    const std::string elements = std::to_string(CountSvgElements(markup));
    // Each count takes its own form: "1 element, 2 known losses".
    std::string summary = I18n::T("Code.Status.0Elements", elements);
    if (losses > 0)
        summary = I18n::T("Code.Counts.ElementsAndLosses", summary,
                          I18n::T("Code.Status.0KnownLossEs", std::to_string(losses)));
    if (!clipboardHost_) {
        SetStatusMessage(I18n::T("Code.Status.SVGBuilt0ButNoClipboardIsAvailableTextKeptInTheS", summary));
        return;
    }
    if (!clipboardHost_->PublishText(markup)) {
        SetStatusMessage("Clipboard copy failed: the clipboard did not take the text.");
        return;
    }
    SetStatusMessage(I18n::T("Code.Status.CopiedSVGToClipboard0", summary));
}

}  // namespace zamo
