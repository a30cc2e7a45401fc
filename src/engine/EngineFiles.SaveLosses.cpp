#include "engine/EngineFiles.h"

#include <algorithm>
#include <span>
#include <utility>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "document/BlendModes.h"
#include "engine/Engine.h"
#include "engine/SvgExportLosses.h"
#include "io/DocumentFormats.h"
#include "io/FileExtension.h"
#include "io/ImageCodecs.h"
#include "io/OpaqueAlpha.h"
#include "io/conversion/DocumentConverter.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdHeaderValues.h"

namespace zamo {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Whether the layer, or a group it lies in, is hidden: the flat image
// leaves it out.
bool IsHidden(const LayerList& layers, const Layer& layer) {
    const Layer* at = &layer;
    for (size_t steps = 0; at && steps <= layers.size(); ++steps) {
        if (!at->Visible) return true;
        if (!at->ParentId) return false;
        const auto parent = std::find_if(layers.begin(), layers.end(),
                                         [&](const auto& candidate) { return candidate->Id == *at->ParentId; });
        at = parent == layers.end() ? nullptr : parent->get();
    }
    return false;
}

// The warnings about one layer, in a fixed order. A hidden one is only said
// to be left out: nothing of it is rasterized or baked.
void AddLayerLosses(const LayerList& layers, const Layer& layer, std::vector<std::string>& losses) {
    const std::string name = Quoted(IsNullOrWhiteSpace(layer.Name) ? "layer" : layer.Name);
    if (IsHidden(layers, layer)) {
        losses.push_back("Hidden layer " + name + " is left out of the flattened image.");
        return;
    }
    const auto add = [&](std::string_view prefix, std::string_view suffix) {
        losses.push_back(std::string(prefix) + " " + name + " " + std::string(suffix));
    };
    switch (layer.Type) {
        case LayerType::Vector: add("Vector layer", "will be rasterized (shapes no longer editable)."); break;
        case LayerType::Text: add("Text layer", "will be rasterized (text no longer editable)."); break;
        case LayerType::Group: add("Layer group", "will be flattened."); break;
        case LayerType::Raster:
        case LayerType::Mask: break;
    }
    if (layer.Adjustment) add("Adjustment layer", "will be baked into pixels (non-destructive edit lost).");
    if (!layer.Effects.empty()) add("Layer effects on", "will be baked into pixels (non-destructive effects lost).");
    if (!layer.Styles.empty()) add("Layer styles on", "will be baked into pixels.");
    if (layer.Mask) add("Layer mask on", "will be applied permanently (mask removed).");
    if (layer.BlendMode != BlendMode::Normal)
        add("Blend mode " + Quoted(BlendModes::MemberName(layer.BlendMode)) + " on", "is applied permanently.");
    if (layer.Opacity < 0.999f || layer.FillOpacity < 0.999f) add("Layer opacity on", "is baked into pixels.");
    if (layer.ClippingMask) add("Clipping mask", "is applied permanently.");
    if (layer.PsdRoundTrip && !layer.PsdRoundTrip->PristineBlocks.empty())
        add("Smart Object", "is flattened into pixels (editable source and placement lost).");
    if (DocumentConverter::HoldsUnappliedReferencePoint(layer))
        add("Layer effect reference point on", "is not stored (effects may shift).");
    if (DocumentConverter::HoldsUninterpretedEffects(layer))
        add("Layer effects on", "that ZAMO could not interpret are baked into pixels.");
    if (layer.ColorLabel != LayerColorLabel::None) add("Layer colour label on", "is not stored.");
}

bool HasGuides(const Document& doc) { return doc.Guides && !doc.Guides->Guides.empty(); }
bool HasPaths(const Document& doc) { return doc.Paths && !doc.Paths->Paths.empty(); }
// A PSD file keeps an automatic slice of the whole canvas, and the slices
// between the user's; only those the user made, or based on a layer, are
// the document's own.
bool HasOwnSlices(const Document& doc) {
    if (!doc.Slices) return false;
    return std::any_of(doc.Slices->Slices.begin(), doc.Slices->Slices.end(),
                       [](const DocumentSlice& slice) { return slice.Origin != 0; });
}

// The rows for what a layered file without a place for the document's marks
// leaves out of it.
void AddDocumentMarkLosses(const Document& doc, std::vector<ConversionLoss>& losses) {
    if (HasGuides(doc)) losses.push_back({"Guides", "Guides are not stored by this format.", {}});
    if (HasPaths(doc)) losses.push_back({"Paths", "Paths are not stored by this format.", {}});
    if (HasOwnSlices(doc)) losses.push_back({"Slices", "Slices are not stored by this format.", {}});
}

// The rows for a mode or depth the layered file cannot declare: the file
// opens as another kind of document. A PSD file writes indexed colour as RGB
// and bitmap and duotone as grey; a Krita file holds 8-bit RGBA alone.
void AddDeclaredModeLosses(DocumentFormatKind kind, const Document& doc, std::vector<ConversionLoss>& losses) {
    if (kind != DocumentFormatKind::Psd && kind != DocumentFormatKind::Kra) return;
    const ColorMode stored = kind == DocumentFormatKind::Psd
                                 ? psd::ColorModeFromHeader(psd::PsdExporter::HeaderMode(doc.ColorMode))
                                 : ColorMode::Rgb;
    if (stored != doc.ColorMode)
        losses.push_back({"ColorMode",
                          stored == ColorMode::Grayscale
                              ? "The colour mode is stored as Grayscale: the file opens as a Grayscale document."
                              : "The colour mode is stored as RGB: the file opens as an RGB document.",
                          {}});
    if (kind == DocumentFormatKind::Kra && doc.BitsPerChannel != BitsPerChannel::Eight)
        losses.push_back({"BitDepth", "The bit depth is stored as 8 bits per channel.", {}});
}

std::string ReplacedPicturesLine(const FilePictures& pictures) {
    const std::string count = std::to_string(pictures.Count);
    switch (pictures.Kind) {
        case PictureKind::Frames: return "The file's " + count + " frames are replaced by the one picture shown.";
        case PictureKind::Sizes: return "The file's " + count + " icon sizes are replaced by the one picture shown.";
        case PictureKind::Pages: break;
    }
    return "The file's " + count + " pages are replaced by the one picture shown.";
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(a, b, error);
    return error ? a.lexically_normal() == b.lexically_normal() : same;
}

}  // namespace

std::vector<std::string> EngineFiles::GetFlatSaveLosses() const {
    const LayerList& layers = engine_.GetDocument().Layers;
    std::vector<std::string> losses;
    if (layers.size() > 1)
        losses.push_back(std::to_string(layers.size()) + " layers will be merged into one (single layer survives).");
    for (const auto& layer : layers) AddLayerLosses(layers, *layer, losses);
    // Guides, paths and slices mark places on the document, which a flat
    // file has no place for.
    const Document& doc = engine_.GetDocument();
    if (HasGuides(doc)) losses.push_back("Guides are not stored by this format.");
    if (HasPaths(doc)) losses.push_back("Paths are not stored by this format.");
    if (HasOwnSlices(doc)) losses.push_back("Slices are not stored by this format.");
    return losses;
}

bool EngineFiles::WritesFlat(const std::filesystem::path& path) const {
    return formats_.Plugins().Owns(path) || ImageCodecs::CanEncode(TrimLeadingDots(PathExtension(path.native())));
}

std::vector<std::string> EngineFiles::GetFlatSaveLosses(const std::filesystem::path& path,
                                                        const ImageSaveOptions* options) {
    std::vector<std::string> losses = GetFlatSaveLosses();
    const std::string_view extension = TrimLeadingDots(PathExtension(path.native()));
    // The document is flattened only for a check that reads the pixels.
    EngineRendering::FlattenedPixels composite;
    const auto pixels = [&] {
        composite = engine_.Rendering().GetFlattenedPixels();
        return composite.ToSave();
    };
    for (std::string& loss : ImageCodecs::SaveLosses(pixels, extension, options)) losses.push_back(std::move(loss));
    if (const std::optional<FilePictures> replaced = PicturesReplacedAt(path); replaced && replaced->Count > 1)
        losses.push_back(ReplacedPicturesLine(*replaced));
    return losses;
}

std::optional<FilePictures> EngineFiles::PicturesReplacedAt(const std::filesystem::path& path) const {
    if (openedPictures_ && SameFile(openedPictures_->File, path)) return openedPictures_->Pictures;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    return FilePictureCount::CountInFile(path);
}

void EngineFiles::ForgetPicturesReplacedAt(const std::filesystem::path& path) {
    if (openedPictures_ && SameFile(openedPictures_->File, path)) openedPictures_.reset();
}

std::vector<ConversionLoss> EngineFiles::GetSvgSaveLosses() const {
    const Document& doc = engine_.GetDocument();
    std::vector<ConversionLoss> losses = SvgExportLosses::Collect(doc.Layers);
    // The SVG file holds the layers alone.
    AddDocumentMarkLosses(doc, losses);
    return losses;
}

ConversionResult EngineFiles::PreviewConversionLosses(std::string_view path) const {
    const std::optional<FormatCapabilities> format = DocumentFormats::FromPath(path);
    if (!format) throw NotSupportedError("No built-in writer owns the extension of '" + std::string(path) + "'");
    if (format->IsPlaceholder)
        throw NotSupportedError(format->DisplayName + " is a planned format and cannot be written yet");
    const Document& doc = engine_.GetDocument();
    ConversionResult result = DocumentConverter::Convert(doc.SourceFormat, format->Kind, doc.Layers);
    // Of the layered formats only Krita's has no place for the guides, the
    // paths and the slices.
    if (format->Kind == DocumentFormatKind::Kra) AddDocumentMarkLosses(doc, result.Losses);
    // A PSD file of a grey mode holds one grey channel, whatever was painted
    // since the mode was chosen.
    if (format->Kind == DocumentFormatKind::Psd && psd::PsdExporter::HeaderMode(doc.ColorMode) == 1) {
        ConversionLoss colour{"Colour",
                              "Colours are stored as greys in this document's colour mode: choose Image > Mode > RGB "
                              "Color to keep them.",
                              {}};
        for (const auto& layer : doc.Layers)
            if (ShowsColour(layer->Pixels)) colour.LayerNames.push_back(layer->Name);
        if (!colour.LayerNames.empty()) result.Losses.push_back(std::move(colour));
    }
    AddDeclaredModeLosses(format->Kind, doc, result.Losses);
    return result;
}

}  // namespace zamo
