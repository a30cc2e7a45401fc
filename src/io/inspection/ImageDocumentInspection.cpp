/*
 * Assembles the report behind the image information dialog from the open document, its composited
 * pixels and optional facts about the file and the application. Build runs the pixel statistics,
 * checks every layer's alpha and settles which source supplies each image fact.
 * MergeFileInspection adds file facts to a finished report, and DescribeTransparencyVerdict words
 * the alpha result. Problems that do not stop the report are gathered as notes.
 */
#include "io/inspection/ImageDocumentInspection.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "io/inspection/CompositeInspection.h"
#include "io/inspection/ModelNames.h"

namespace zamo::ImageDocumentInspection {
namespace {

void AddRow(std::vector<MetadataEntry>& rows, std::string name, std::string value) {
    rows.push_back({"Application", std::move(name), std::move(value), std::nullopt});
}

// Facts that are empty or absent get no row, but the sidecar row is always written, with "none"
// when there is no such data.
void BuildApplicationRows(const ApplicationFacts& facts, std::vector<MetadataEntry>& rows) {
    if (!facts.BuildText.empty()) AddRow(rows, "Build", facts.BuildText);
    if (!facts.RenderBackend.empty()) AddRow(rows, "Render backend", facts.RenderBackend);
    if (facts.TileSize) AddRow(rows, "Tile size", std::to_string(*facts.TileSize) + " px");
    if (!facts.PresentationBitmap.empty()) AddRow(rows, "Presentation bitmap", facts.PresentationBitmap);
    AddRow(rows, "ZAMO sidecar data",
           facts.HasSidecarData ? "present on " + std::to_string(facts.SidecarLayerCount) + " layer(s)" : "none");
}

// The two vectors must be different objects, since inserting a vector's own range into itself is
// undefined.
template <typename T>
void Append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

ImageInspectionReport Build(const std::string& documentName, int32_t width, int32_t height, ColorMode colorMode,
                            BitsPerChannel bitsPerChannel, const LayerList& layers, float resolutionPpi,
                            std::span<const uint8_t> composite, const FileInspection* file,
                            const ApplicationFacts* application) {
    ImageInspectionReport report;
    report.DocumentName = documentName;
    // Assigned before anything else is noted, so the file's warnings precede the notes added
    // below.
    if (file) report.Notes = file->Warnings;

    // Without a composite no pixel was analysed, and the alpha says so.
    if (!composite.empty()) {
        // A composite too short for width by height throws out of Build, whereas a short layer
        // buffer further down costs only that layer and leaves a note.
        RgbaStatistics stats = CompositeInspection::InspectRgba(composite, width, height, true);
        report.Channels = std::move(stats.Channels);
        report.Alpha = stats.Alpha;
    } else {
        // Yields a distribution with Total 0, which DescribeTransparencyVerdict reads as nothing
        // analysed.
        report.Alpha = CompositeInspection::InspectAlpha({}, 0, 0);
        report.Notes.push_back(
            "No composited pixels are available yet; run a repaint and reopen this dialog for pixel statistics.");
    }

    for (const auto& layer : layers) {
        // A null layer ends the whole report with an error; a layer with no pixels or a zero side
        // is passed over without a note.
        if (!layer) throw ArgumentNullError("layers");
        if (layer->Pixels.empty() || layer->Width == 0 || layer->Height == 0) continue;
        // Widened before multiplying: 65536 by 65536 is already 2^32 and would wrap to 0 in 32
        // bits, letting a short buffer through.
        const uint64_t needed = uint64_t{layer->Width} * layer->Height * 4;
        if (layer->Pixels.size() < needed) {
            report.Notes.push_back("Layer '" + layer->Name + "' has a short pixel buffer (" +
                                   std::to_string(layer->Pixels.size()) + " < " + std::to_string(needed) +
                                   " bytes); skipped.");
            continue;
        }
        const auto w = static_cast<int32_t>(layer->Width), h = static_cast<int32_t>(layer->Height);
        report.LayerAlpha.push_back({layer->Name, w, h, layer->OffsetX, layer->OffsetY,
                                     CompositeInspection::InspectAlpha(layer->Pixels, w, h)});
    }

    // File rows are copied first and the document's and application's rows follow, the same order
    // MergeFileInspection produces.
    if (file) report.Metadata = file->Metadata;
    AddRow(report.Metadata, "Declared color mode", ToString(colorMode));
    AddRow(report.Metadata, "Bits per channel", ToString(bitsPerChannel));
    if (application) BuildApplicationRows(*application, report.Metadata);

    // Without a file these are default facts, so the fallbacks below yield 0 or an absent value.
    // The document's size and resolution win over the file's, but for bit depth the file's
    // declaration comes first.
    const ImageFacts declared = file ? file->Image : ImageFacts{};
    ImageFacts& image = report.Image;
    image.Width = width != 0 ? width : declared.Width;
    image.Height = height != 0 ? height : declared.Height;
    image.BitDepth = declared.BitDepth ? declared.BitDepth : BitsToDepth(bitsPerChannel);
    image.ColorMode = colorMode;
    image.ResolutionPpi = resolutionPpi > 0 ? std::optional<double>(resolutionPpi) : declared.ResolutionPpi;
    // Counts every layer, including those skipped in the alpha loop.
    image.LayerCount = static_cast<int32_t>(layers.size());
    image.ChannelCount = declared.ChannelCount;
    // One pixel that is not opaque is enough here; the noise gate plays no part.
    image.HasAlpha = declared.HasAlpha || report.Alpha.SemiTransparent + report.Alpha.Transparent > 0;

    if (file) {
        report.File = file->File;
        report.PsdResources = file->PsdResources;
    }
    if (application) report.Application = *application;
    return report;
}

std::string DescribeTransparencyVerdict(const ImageInspectionReport& report) {
    const AlphaDistribution& alpha = report.Alpha;
    // Must precede the opaque test: with no pixels notOpaque is 0 too, and the text would claim
    // that every pixel is opaque.
    if (alpha.Total == 0) return "No pixels were analysed, so the checkerboard state cannot be determined.";
    const int64_t notOpaque = alpha.SemiTransparent + alpha.Transparent;
    if (notOpaque == 0) return "Every analysed pixel is fully opaque (alpha 255), so no checkerboard is drawn.";
    std::string text = FormatGrouped(notOpaque) + " of " + FormatGrouped(alpha.Total) +
                       " pixels are not fully opaque (" + FormatFixed(alpha.Percent(notOpaque), 3) +
                       "%): " + FormatGrouped(alpha.Transparent) + " fully transparent, " +
                       FormatGrouped(alpha.SemiTransparent) + " semi-transparent.";
    // Follows the flag set with the distribution: of 1,000,000 pixels, 1000 that are not opaque
    // stay within the gate and 1001 exceed it.
    if (alpha.GateExceeded)
        return text + " That exceeds the noise gate of " + FormatGrouped(alpha.NoiseGate) +
               " pixels, so the checkerboard IS drawn for the whole document.";
    return text + " That is within the noise gate of " + FormatGrouped(alpha.NoiseGate) +
           " pixels, so the checkerboard is NOT drawn.";
}

// Works on a copy and leaves the given report unchanged; a null file returns the report as it is.
ImageInspectionReport MergeFileInspection(const ImageInspectionReport& report, const FileInspection* file) {
    if (!file) return report;
    ImageInspectionReport merged = report;
    if (file->File) merged.File = file->File;

    const ImageFacts& from = file->Image;
    ImageFacts& image = merged.Image;
    // Size, bit depth and resolution are filled from the file only where the report has none,
    // while a channel count from the file replaces the report's. Color mode and layer count stay
    // as they were.
    if (image.Width == 0) image.Width = from.Width;
    if (image.Height == 0) image.Height = from.Height;
    if (!image.BitDepth) image.BitDepth = from.BitDepth;
    if (!image.ResolutionPpi) image.ResolutionPpi = from.ResolutionPpi;
    if (from.ChannelCount) image.ChannelCount = from.ChannelCount;
    image.HasAlpha = image.HasAlpha || from.HasAlpha;

    // Nothing is checked for duplicates: a report that already holds this file's rows or warnings
    // would list them twice, so pass one built without the file.
    merged.Metadata = file->Metadata;
    Append(merged.Metadata, report.Metadata);
    // An empty list does not erase resource blocks the report already has.
    if (!file->PsdResources.empty()) merged.PsdResources = file->PsdResources;
    Append(merged.Notes, file->Warnings);
    return merged;
}

}  // namespace zamo::ImageDocumentInspection
