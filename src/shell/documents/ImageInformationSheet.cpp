/*
 * Turns a finished ImageInspectionReport into what the image information dialog displays and into
 * one plain-text report. BuildTabs runs one builder per tab, each returning a flat list of blocks
 * in display order, with texts looked up through the language service. BuildReportText walks the
 * same report on its own path and words everything in fixed English. Both share the formatters
 * near the end, which take the wording for an unknown value from the caller and so work for either
 * language. Nothing here measures the image; the feed at the bottom only stores a newer report and
 * signals it.
 */
#include "shell/documents/ImageInformationSheet.h"

#include <cctype>
#include <ctime>

#include "core/NumberText.h"
#include "io/inspection/ImageDocumentInspection.h"
#include "io/inspection/MetadataFacts.h"
#include "io/inspection/ModelNames.h"
#include "shell/i18n/I18nService.h"
#include "shell/panels/HistogramPlotSeries.h"

namespace zamo::ImageInformationSheet {
namespace {

// An empty string counts as blank too. The cast matters because isspace is undefined for negative
// values, which the bytes of non-ASCII UTF-8 text can be where char is signed.
bool IsBlank(const std::string& text) {
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// The blank test only decides which string is taken; a value that is kept comes back with its
// surrounding spaces.
std::string Or(const std::string& value, const std::string& fallback) { return IsBlank(value) ? fallback : value; }

// Takes four bits at a time from the top, so leading zeros stay and the width is constant: 1036
// gives 0x040C.
std::string Hex4(uint16_t id) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(id >> shift) & 0xF];
    return text;
}

// The texts of one language: `T("Path")` is the key "ImageInfo.Path".
struct Texts {
    // Held by reference, so a Texts must not outlive the service it was made from.
    const I18nService& I18n;
    std::string operator()(std::string_view key, std::vector<std::string> arguments = {}) const {
        const std::string full = "ImageInfo." + std::string(key);
        return arguments.empty() ? I18n.GetString(full) : I18n.GetString(full, arguments);
    }
};

// Blocks are filled by position: kind, text, label, value, table cells, legend entries. A field
// inserted in the middle of Block would shift every initializer in these builders.
Block Header(std::string text) { return {BlockKind::Header, std::move(text), {}, {}, {}, {}}; }
Block Row(std::string label, std::string value) {
    return {BlockKind::Row, {}, std::move(label), std::move(value), {}, {}};
}
Block Muted(std::string text) { return {BlockKind::Muted, std::move(text), {}, {}, {}, {}}; }

// Three decimals keep a handful of pixels in a large image from being rounded to zero as quickly
// as a whole percentage would.
std::string Percented(int64_t count, const AlphaDistribution& alpha) {
    return FormatLong(count) + " (" + FormatFixed(alpha.Percent(count), 3) + "%)";
}

// A stored resolution of zero or less is treated like a missing one.
std::string Resolution(const ImageFacts& image, const std::string& unknown) {
    return image.ResolutionPpi && *image.ResolutionPpi > 0 ? FormatTrimmed(*image.ResolutionPpi, 2) + " ppi" : unknown;
}

// The verdict in the current language; the same cases as the report's own.
std::string Verdict(const ImageInspectionReport& report, const Texts& T) {
    const AlphaDistribution& alpha = report.Alpha;
    // Must come first: with no pixels the sum below is zero as well, and an empty image would be
    // called opaque.
    if (alpha.Total == 0) return T("VerdictNoPixels");
    // Partly and fully transparent pixels count alike here: 30 semi-transparent and 20 transparent
    // ones make 50 that are not opaque.
    const int64_t notOpaque = alpha.SemiTransparent + alpha.Transparent;
    if (notOpaque == 0) return T("VerdictOpaque");
    // The arguments are positional, so the text in each language relies on this order: not opaque,
    // total, percentage, transparent, semi-transparent.
    const std::string counts =
        T("VerdictCounts",
          {FormatGrouped(notOpaque), FormatGrouped(alpha.Total), FormatFixed(alpha.Percent(notOpaque), 3),
           FormatGrouped(alpha.Transparent), FormatGrouped(alpha.SemiTransparent)});
    // The report has already decided whether the gate is exceeded; this only picks the sentence
    // and quotes the threshold, without comparing the counts again.
    return counts + " " + T(alpha.GateExceeded ? "VerdictDrawn" : "VerdictNotDrawn", {FormatGrouped(alpha.NoiseGate)});
}

// Every row is written even when its fact is missing, with a fallback text in place of the value,
// so the list keeps the same rows for saved and unsaved documents.
std::vector<Block> Overview(const ImageInspectionReport& report, const Texts& T) {
    const std::string unknown = T("Unknown");
    const ImageFacts& image = report.Image;
    const std::optional<FileFacts>& file = report.File;
    std::vector<Block> blocks{Header(report.DocumentName)};
    blocks.push_back(Row(T("Path"), file && !file->Path.empty() ? file->Path : T("NotSavedToDisk")));
    blocks.push_back(Row(T("FileName"), file && !file->FileName.empty() ? file->FileName : T("Untitled")));
    blocks.push_back(Row(T("ContainerFormat"), FormatContainer(file, unknown)));
    // A size of zero is shown as unknown, not as 0 bytes.
    blocks.push_back(Row(T("FileSize"), file && file->ByteSize > 0 ? FormatBytes(file->ByteSize) : unknown));
    // No file and a file without this time both arrive as an empty optional, which FormatTimestamp
    // turns into the unknown text.
    blocks.push_back(Row(T("CreatedUtc"), FormatTimestamp(file ? file->CreatedUtc : std::nullopt, unknown)));
    blocks.push_back(Row(T("ModifiedUtc"), FormatTimestamp(file ? file->ModifiedUtc : std::nullopt, unknown)));
    blocks.push_back(
        Row(T("Dimensions"), T("DimensionsValue", {std::to_string(image.Width), std::to_string(image.Height)})));
    blocks.push_back(Row(T("Layers"), std::to_string(image.LayerCount)));
    blocks.push_back(Row(T("ColorMode"), image.ColorMode ? ToString(*image.ColorMode) : unknown));
    blocks.push_back(
        Row(T("BitDepth"), image.BitDepth ? T("BitsPerChannelValue", {std::to_string(*image.BitDepth)}) : unknown));
    blocks.push_back(Row(T("Channels"), image.ChannelCount ? std::to_string(*image.ChannelCount) : unknown));
    blocks.push_back(Row(T("DeclaresAlpha"), image.HasAlpha ? T("Yes") : T("No")));
    blocks.push_back(Row(T("Resolution"), Resolution(image, unknown)));
    blocks.push_back(Row(T("PhysicalSize"), FormatPhysical(image, unknown)));
    // Two things can be missing here: the application facts as a whole, or just a backend name
    // that is blank.
    blocks.push_back(
        Row(T("RenderBackend"), report.Application ? Or(report.Application->RenderBackend, unknown) : unknown));
    blocks.push_back(Row(T("Document"), report.DocumentName));
    return blocks;
}

// The first block carries nothing but its kind. It and the legend are returned even without
// channel statistics; only the table gives way to a note.
std::vector<Block> Histogram(const ImageInspectionReport& report, const Texts& T) {
    std::vector<Block> blocks{{BlockKind::Histogram, {}, {}, {}, {}, {}}};
    blocks.push_back({BlockKind::Legend,
                      {},
                      {},
                      {},
                      {},
                      {{T("Red"), HistogramPlotColors::Red},
                       {T("Green"), HistogramPlotColors::Green},
                       {T("Blue"), HistogramPlotColors::Blue}}});
    if (report.Channels.empty()) {
        blocks.push_back(Muted(T("NoPixelStatistics")));
        return blocks;
    }
    blocks.push_back({BlockKind::TableHeader,
                      {},
                      {},
                      {},
                      {T("Channel"), T("Min"), T("Max"), T("Mean"), T("Median"), T("StdDev"), T("ClipLowHigh")},
                      {}});
    // Matched to the report's channels by index, so this order has to follow the order in which
    // the report lists them.
    static constexpr std::string_view labelKeys[] = {"Red", "Green", "Blue", "Alpha", "Luminance"};
    for (size_t i = 0; i < report.Channels.size(); ++i) {
        const ChannelStatistics& c = report.Channels[i];
        // The cells follow the seven columns of the header above. A channel past the known labels
        // gets an empty name instead of reading beyond the array. The last cell joins two counts:
        // 3 clipped low and 12 clipped high read 3/12.
        blocks.push_back({BlockKind::TableRow,
                          {},
                          {},
                          {},
                          {i < std::size(labelKeys) ? T(labelKeys[i]) : std::string(), std::to_string(c.Min),
                           std::to_string(c.Max), FormatFixed(c.Mean, 2), std::to_string(c.Median),
                           FormatFixed(c.StdDev, 2), std::to_string(c.ClipLow) + "/" + std::to_string(c.ClipHigh)},
                          {}});
    }
    return blocks;
}

std::vector<Block> Transparency(const ImageInspectionReport& report, const Texts& T) {
    const AlphaDistribution& alpha = report.Alpha;
    std::vector<Block> blocks{Header(T("DiagnosticVerdict")),
                              {BlockKind::Paragraph, Verdict(report, T), {}, {}, {}, {}}};
    blocks.push_back(Header(T("CompositeAlphaDistribution")));
    blocks.push_back(Row(T("TotalPixels"), FormatLong(alpha.Total)));
    blocks.push_back(Row(T("AlphaOpaque"), Percented(alpha.Opaque, alpha)));
    blocks.push_back(Row(T("AlphaSemi"), Percented(alpha.SemiTransparent, alpha)));
    blocks.push_back(Row(T("AlphaTransparent"), Percented(alpha.Transparent, alpha)));
    // The sum of the two rows before it, not a further class of pixels, so it must not be added to
    // them.
    blocks.push_back(Row(T("NotFullyOpaque"), Percented(alpha.SemiTransparent + alpha.Transparent, alpha)));
    blocks.push_back(Row(T("NoiseGate"), FormatLong(alpha.NoiseGate)));
    blocks.push_back(Row(T("CheckerboardGate"), alpha.GateExceeded ? T("Drawn") : T("NotDrawn")));
    blocks.push_back(Header(T("PerLayerAlpha")));
    // Unlike the histogram tab this does not return early, because the declared channel layout
    // still has to follow.
    if (report.LayerAlpha.empty()) blocks.push_back(Muted(T("NoRasterLayers")));
    for (const LayerAlphaSummary& layer : report.LayerAlpha) {
        // The layer's own distribution. The percentages below are shares of this layer's pixels,
        // while `alpha` above describes the composite.
        const AlphaDistribution& a = layer.Alpha;
        blocks.push_back(Row(
            T("Layer"),
            T("LayerAlphaValue",
              {layer.Name, std::to_string(layer.Width), std::to_string(layer.Height), FormatTrimmed(layer.OffsetX, 1),
               FormatTrimmed(layer.OffsetY, 1), FormatFixed(a.Percent(a.SemiTransparent + a.Transparent), 3),
               FormatFixed(a.Percent(a.Transparent), 3), a.GateExceeded ? T("Exceeded") : T("WithinLimits")})));
    }
    blocks.push_back(Header(T("DeclaredChannelLayout")));
    blocks.push_back(Row(T("SourceChannels"),
                         report.Image.ChannelCount ? std::to_string(*report.Image.ChannelCount) : T("Unknown")));
    blocks.push_back(Row(T("SourceDeclaresAlpha"), report.Image.HasAlpha ? T("Yes") : T("No")));
    blocks.push_back(Row(T("PsdResourceBlocks"), std::to_string(report.PsdResources.size())));
    return blocks;
}

// The inspectors name their groups, rows and own values in English; the
// tables hold them in every language. The tags of a file's metadata
// directories (EXIF, XMP...) keep the names and values the file gave.
std::vector<Block> Metadata(const ImageInspectionReport& report, const Texts& T) {
    if (report.Metadata.empty()) return {Muted(T("NoMetadata"))};
    // Used for entry names and values alike: a group that MetadataFacts recognizes keeps the text
    // as the file gave it, anything else is looked up in the language tables.
    const auto shown = [&](const std::string& group, const std::string& english) {
        return MetadataFacts::GroupFor(group) ? english : T.I18n.Translate(english);
    };
    // Groups in order of first appearance, entries in report order.
    std::vector<std::string> groups;
    // The linear search keeps first-appearance order, which a sorted set would lose. Entries of
    // one group need not be adjacent: groups A, B, A give A with two entries, then B with one.
    for (const MetadataEntry& entry : report.Metadata)
        if (std::find(groups.begin(), groups.end(), entry.Group) == groups.end()) groups.push_back(entry.Group);
    std::vector<Block> blocks;
    for (const std::string& group : groups) {
        size_t count = 0;
        // Each comparison adds 0 or 1.
        for (const MetadataEntry& entry : report.Metadata) count += entry.Group == group;
        // The group name is always passed through the translation, even where the entries below it
        // keep their own wording.
        blocks.push_back(Header(T.I18n.Translate(group) + " (" + std::to_string(count) + ")"));
        for (const MetadataEntry& entry : report.Metadata) {
            if (entry.Group != group) continue;
            std::string value = shown(group, entry.Value);
            // Tested after translation. An entry with no text but a known byte length states that
            // length, even if it is zero; only one without a length is called empty.
            if (value.empty())
                value = entry.ByteLength ? T("RawBytes", {std::to_string(*entry.ByteLength)}) : T("Empty");
            blocks.push_back(Row(shown(group, entry.Name), std::move(value)));
        }
    }
    return blocks;
}

// Missing application facts become default ones, so the fallbacks below fill the rows and the
// resource and warning sections still appear.
std::vector<Block> Application(const ImageInspectionReport& report, int64_t buildId, const Texts& T) {
    const ApplicationFacts facts = report.Application.value_or(ApplicationFacts{});
    std::vector<Block> blocks{Header("ZAMO")};
    // The build number passed in serves only when the facts carry no text: 42 then reads build.42.
    blocks.push_back(Row(T("Build"), Or(facts.BuildText, "build." + std::to_string(buildId))));
    blocks.push_back(Row(T("RenderBackend"), Or(facts.RenderBackend, T("UnknownBare"))));
    // 256 stands in when the facts give no tile size.
    blocks.push_back(Row(T("TileSize"), std::to_string(facts.TileSize.value_or(256)) + " px"));
    blocks.push_back(Row(T("PresentationBitmap"), Or(facts.PresentationBitmap, T("Unknown"))));
    // The layer count is passed twice: as a number to choose the plural form, and as text to be
    // put into the sentence.
    blocks.push_back(
        Row(T("SidecarData"), facts.HasSidecarData
                                  ? T.I18n.GetPlural("Counted.ImageInfo.SidecarPresent", facts.SidecarLayerCount,
                                                     std::vector{std::to_string(facts.SidecarLayerCount)})
                                  : T("None")));
    blocks.push_back(Header(T("PsdImageResources", {std::to_string(report.PsdResources.size())})));
    if (report.PsdResources.empty()) blocks.push_back(Muted(T("NoPsdResources")));
    for (const PsdResourceBlock& block : report.PsdResources)
        blocks.push_back(Row(Hex4(block.Id), T("BytesValue", {FormatGrouped(block.DeclaredLength)})));
    blocks.push_back(Header(T("InspectionWarnings", {std::to_string(report.Notes.size())})));
    if (report.Notes.empty()) blocks.push_back(Muted(T("NoneDot")));
    // The inspectors word their warnings in English; the tables hold them
    // (with placeholders for what the file gave) in every language.
    for (const std::string& warning : report.Notes)
        blocks.push_back({BlockKind::Bullet, T.I18n.Translate(warning), {}, {}, {}, {}});
    return blocks;
}

// The underline is as long as the title in bytes, so File gets four dashes. That matches the
// visible width only for ASCII titles, which the callers here use.
void Section(std::string& text, const std::string& title) {
    text += "\n" + title + "\n" + std::string(title.size(), '-') + "\n";
}

void Line(std::string& text, const std::string& label, const std::string& value) {
    text += label + ": " + value + "\n";
}

}  // namespace

// The order here is the order of the tabs. One tab more than TabCount does not compile, but one
// too few would silently leave an empty tab at the end.
std::array<Tab, TabCount> BuildTabs(const ImageInspectionReport& report, const I18nService& i18n, int64_t buildId) {
    const Texts T{i18n};
    return {Tab{T("Overview"), Overview(report, T)}, Tab{T("HistogramTab"), Histogram(report, T)},
            Tab{T("Transparency"), Transparency(report, T)}, Tab{T("Metadata"), Metadata(report, T)},
            Tab{T("Application"), Application(report, buildId, T)}};
}

// Takes no language service, so the result is the same in every interface language. It is not a
// copy of the tabs: application facts are left out, and metadata stays in report order with its
// group in brackets.
std::string BuildReportText(const ImageInspectionReport& report) {
    const std::string unknown = "(unknown)";
    const std::optional<FileFacts>& file = report.File;
    const ImageFacts& image = report.Image;
    // 22 is the length of the title line; a changed title needs a changed count.
    std::string text = "ZAMO Image Information\n" + std::string(22, '=') + "\n";
    text += "Document: " + report.DocumentName + "\n";
    Section(text, "File");
    Line(text, "Path", file && !file->Path.empty() ? file->Path : "(not saved)");
    Line(text, "Format", FormatContainer(file, unknown));
    Line(text, "Size", file && file->ByteSize > 0 ? FormatBytes(file->ByteSize) : unknown);
    Line(text, "Modified (UTC)", FormatTimestamp(file ? file->ModifiedUtc : std::nullopt, unknown));
    Section(text, "Image");
    Line(text, "Dimensions", std::to_string(image.Width) + "x" + std::to_string(image.Height));
    Line(text, "Color mode", image.ColorMode ? ToString(*image.ColorMode) : unknown);
    Line(text, "Bit depth", image.BitDepth ? std::to_string(*image.BitDepth) : unknown);
    Line(text, "Resolution", Resolution(image, unknown));
    Line(text, "Layers", std::to_string(image.LayerCount));
    Section(text, "Transparency");
    const AlphaDistribution& alpha = report.Alpha;
    // This wording comes from the inspection code, while the tab uses Verdict above. A new case in
    // one has to be added to the other, or the dialog and this text disagree.
    text += ImageDocumentInspection::DescribeTransparencyVerdict(report) + "\n";
    // Counts are written as bare digits here, without the grouping the tabs use.
    auto counted = [&](const char* label, int64_t count) {
        text +=
            std::string(label) + ": " + std::to_string(count) + " (" + FormatFixed(alpha.Percent(count), 3) + "%)\n";
    };
    counted("Opaque", alpha.Opaque);
    counted("Semi-transparent", alpha.SemiTransparent);
    counted("Fully transparent", alpha.Transparent);
    text += "Noise gate: " + std::to_string(alpha.NoiseGate) + "\n";
    // Channel statistics, metadata and warnings lose their heading when they are empty; the PSD
    // resources heading is written regardless.
    if (!report.Channels.empty()) {
        Section(text, "Channel statistics");
        for (size_t i = 0; i < report.Channels.size(); ++i) {
            const ChannelStatistics& c = report.Channels[i];
            text += ImageInspectionReport::ChannelLabel(static_cast<int32_t>(i)) + ": min=" + std::to_string(c.Min) +
                    " max=" + std::to_string(c.Max) + " mean=" + FormatFixed(c.Mean, 2) +
                    " median=" + std::to_string(c.Median) + " stddev=" + FormatFixed(c.StdDev, 2) +
                    " clipLow=" + std::to_string(c.ClipLow) + " clipHigh=" + std::to_string(c.ClipHigh) + "\n";
        }
    }
    if (!report.Metadata.empty()) {
        Section(text, "Metadata");
        for (const MetadataEntry& entry : report.Metadata)
            text += "[" + entry.Group + "] " + entry.Name + " = " + entry.Value + "\n";
    }
    Section(text, "PSD image resources");
    for (const PsdResourceBlock& block : report.PsdResources)
        text += Hex4(block.Id) + " = " + std::to_string(block.DeclaredLength) + " bytes\n";
    if (!report.Notes.empty()) {
        Section(text, "Warnings");
        for (const std::string& warning : report.Notes) text += "\u2022 " + warning + "\n";
    }
    return text;
}

// Steps at 1024 and 1048576 bytes, with megabytes as the largest unit. The exact count follows
// because the rounded figure loses it: 1536 reads 1.5 KB (1536 bytes).
std::string FormatBytes(int64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    if (bytes < 1048576)
        return FormatFixed(static_cast<double>(bytes) / 1024, 1) + " KB (" + std::to_string(bytes) + " bytes)";
    return FormatFixed(static_cast<double>(bytes) / 1048576, 2) + " MB (" + std::to_string(bytes) + " bytes)";
}

std::string FormatLong(int64_t value) { return FormatGrouped(value); }

std::string FormatTimestamp(const std::optional<std::chrono::system_clock::time_point>& instant,
                            const std::string& unknown) {
    if (!instant) return unknown;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*instant);
    std::tm utc{};
    // gmtime_r fills the local struct, not a buffer shared between threads, and returns null when
    // the year does not fit; that case reads as unknown too.
    if (!gmtime_r(&seconds, &utc)) return unknown;
    // The usual text takes 23 characters and the terminator; the rest leaves room for years of
    // more than four digits.
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

std::string FormatPhysical(const ImageFacts& image, const std::string& unknown) {
    const auto wc = image.WidthCm(), hc = image.HeightCm(), wi = image.WidthInches(), hi = image.HeightInches();
    // All four measures are required, so a size known along one side only is reported as unknown
    // instead of half filled.
    if (!wc || !hc || !wi || !hi) return unknown;
    return FormatTrimmed(*wc, 2) + " \u00D7 " + FormatTrimmed(*hc, 2) + " cm (" + FormatTrimmed(*wi, 2) + " \u00D7 " +
           FormatTrimmed(*hi, 2) + " in)";
}

// The detected format wins over the extension, which may not match the content. The extension is
// only upper-cased and nothing is stripped, so png reads PNG and .png would read .PNG.
std::string FormatContainer(const std::optional<FileFacts>& file, const std::string& unknown) {
    if (!file) return unknown;
    if (!IsBlank(file->DetectedFormat)) return file->DetectedFormat;
    if (IsBlank(file->Extension)) return unknown;
    std::string upper = file->Extension;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

}  // namespace zamo::ImageInformationSheet

namespace zamo {

// A report that arrives after the feed has closed is dropped without a signal. Otherwise it is
// stored before Changed is emitted, so that handlers reading the feed find the new report and not
// the previous one.
void ImageInformationFeed::Apply(ImageInspectionReport report) {
    if (!open_) return;
    report_ = std::move(report);
    Changed.Emit();
}

}  // namespace zamo
