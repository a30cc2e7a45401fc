/*
 * Checks how one inspection report is put together from a document, its layers, its composited
 * pixels, an optional file inspection and optional application facts. BuildReport fixes the
 * document's name, size and depth so that each test varies just the input it is about. The same
 * file inspection is applied in two ways, merged into a finished report or passed to Build, and
 * the two follow different rules for order and precedence. RowNames flattens metadata rows so that
 * their text and order are compared together.
 */
#include <gtest/gtest.h>

#include "io/CodecTestSupport.h"
#include "io/inspection/ImageDocumentInspection.h"

namespace zamo {
namespace {

// The document is always 2 x 2, so a composite is either empty, meaning none is available yet, or
// needs at least 16 bytes.
ImageInspectionReport BuildReport(const LayerList& layers, std::span<const uint8_t> composite,
                                  const FileInspection* file = nullptr, const ApplicationFacts* app = nullptr,
                                  float resolution = 72) {
    return ImageDocumentInspection::Build("Poster", 2, 2, ColorMode::Rgb, BitsPerChannel::Sixteen, layers, resolution,
                                          composite, file, app);
}

// Joins each row as Group/Name=Value, for example "Application/Tile size=256 px". Other members of
// an entry are not compared.
std::vector<std::string> RowNames(const std::vector<MetadataEntry>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.Group + "/" + row.Name + "=" + row.Value);
    return names;
}

TEST(ImageDocumentInspection, WithoutCompositeNoPixelWasAnalysed) {
    // An empty composite is a valid state, not an error: the report still carries the document's
    // facts and explains the absent statistics in a note.
    const ImageInspectionReport report = BuildReport({}, {});
    EXPECT_TRUE(report.Channels.empty());
    EXPECT_EQ(report.Alpha.Total, 0);
    EXPECT_EQ(report.Notes, std::vector<std::string>{"No composited pixels are available yet; run a repaint and "
                                                     "reopen this dialog for pixel statistics."});
    EXPECT_EQ(ImageDocumentInspection::DescribeTransparencyVerdict(report),
              "No pixels were analysed, so the checkerboard state cannot be determined.");
    EXPECT_EQ(report.Image.Width, 2);
    EXPECT_EQ(report.Image.BitDepth, 16);
    EXPECT_EQ(report.Image.ResolutionPpi, 72.0);
    EXPECT_FALSE(report.Image.HasAlpha);
    EXPECT_EQ(report.DocumentName, "Poster");
}

TEST(ImageDocumentInspection, CompositeAndLayerAlpha) {
    std::vector<uint8_t> composite = test::Solid(2, 2, {5, 5, 5, 255});
    // Byte 3 is the alpha of the first pixel, so one of the four pixels becomes transparent.
    composite[3] = 0;
    auto full = Layer::NewTransparent("Full", 2, 1);
    full->OffsetX = 3.5f;
    auto cut = Layer::NewTransparent("Cut", 4, 4);
    // A 4 x 4 layer needs 64 bytes. With 60 it is left out of the layer summaries and mentioned in
    // a note, and the report is still built.
    cut->Pixels.resize(60);
    // A layer without pixels is left out silently: it gets neither a summary nor a note.
    auto empty = Layer::WithPixels("Empty", 0, 0, {}, LayerType::Raster);
    const ImageInspectionReport report = BuildReport({full, cut, empty}, composite);

    ASSERT_EQ(report.Channels.size(), 5u);
    EXPECT_EQ(report.Alpha.Transparent, 1);
    EXPECT_TRUE(report.Image.HasAlpha);
    // The count covers the layers passed in, including the two that receive no alpha summary.
    EXPECT_EQ(report.Image.LayerCount, 3);
    ASSERT_EQ(report.LayerAlpha.size(), 1u);
    // Name, size and offset come first, then the layer's own alpha counts. Both of its pixels are
    // transparent, but 2 does not exceed the minimum gate of 2, so the last flag stays false.
    EXPECT_EQ(report.LayerAlpha[0], (LayerAlphaSummary{"Full", 2, 1, 3.5f, 0, {2, 0, 0, 2, 2, false}}));
    EXPECT_EQ(report.Notes, std::vector<std::string>{"Layer 'Cut' has a short pixel buffer (60 < 64 bytes); skipped."});
    // A short composite is the caller's fault and fails.
    EXPECT_EQ(test::Failure([&] { BuildReport({}, std::span(composite).first(15)); }),
              "argument(rgba): RGBA buffer is shorter than 2x2 pixels requires (15 < 16).");
}

TEST(ImageDocumentInspection, ApplicationRows) {
    ApplicationFacts app;
    app.BuildText = "1.2";
    app.TileSize = 256;
    app.HasSidecarData = true;
    app.SidecarLayerCount = 3;
    // The color mode and depth rows come from the document and are present even without
    // application facts. Facts left at their defaults, such as the render backend here, produce no
    // row.
    EXPECT_EQ(RowNames(BuildReport({}, {}, nullptr, &app).Metadata),
              (std::vector<std::string>{"Application/Declared color mode=Rgb", "Application/Bits per channel=Sixteen",
                                        "Application/Build=1.2", "Application/Tile size=256 px",
                                        "Application/ZAMO sidecar data=present on 3 layer(s)"}));
    // Resets the facts from the first half, so the build, tile size and sidecar values cannot leak
    // into the second report.
    app = {};
    app.RenderBackend = "CPU";
    app.PresentationBitmap = "800x600";
    const ImageInspectionReport report = BuildReport({}, {}, nullptr, &app);
    // The sidecar row is the exception among the facts: it is written as "none" when there is no
    // such data.
    EXPECT_EQ(RowNames(report.Metadata),
              (std::vector<std::string>{"Application/Declared color mode=Rgb", "Application/Bits per channel=Sixteen",
                                        "Application/Render backend=CPU", "Application/Presentation bitmap=800x600",
                                        "Application/ZAMO sidecar data=none"}));
    EXPECT_EQ(report.Application, app);
}

// The size, depth and resolution differ on purpose from those of BuildReport, 40 x 30 against 2 x
// 2, 8 bits against 16 and 300 against 72, so an assertion can tell which side a merged value came
// from.
FileInspection PsdInspection() {
    FileInspection file;
    file.File = FileFacts{"/tmp/a.psd", "a.psd", "psd", 1000, std::nullopt, std::nullopt, "PSD"};
    file.Image.Width = 40;
    file.Image.Height = 30;
    file.Image.ChannelCount = 3;
    file.Image.ResolutionPpi = 300;
    file.Image.BitDepth = 8;
    file.Image.HasAlpha = true;
    file.Metadata.push_back({"PSD", "Version", "PSD", std::nullopt});
    file.PsdResources.push_back({0x03ED, 16});
    file.Warnings.push_back("Truncated layer information section; layer count is unavailable.");
    return file;
}

TEST(ImageDocumentInspection, MergingAFileInspection) {
    const ImageInspectionReport report = BuildReport({}, {});
    const FileInspection file = PsdInspection();
    const ImageInspectionReport merged = ImageDocumentInspection::MergeFileInspection(report, &file);
    // In a merge the document keeps its own resolution, size and depth, while the channel count
    // and the alpha flag are taken from the file.
    EXPECT_EQ(merged.Image.ResolutionPpi, 72.0);
    EXPECT_EQ(merged.Image.ChannelCount, 3);
    EXPECT_EQ(merged.Image.Width, 2);
    EXPECT_EQ(merged.Image.BitDepth, 16);
    EXPECT_TRUE(merged.Image.HasAlpha);
    EXPECT_EQ(merged.File, file.File);
    // The file's rows go ahead of the application rows already in the report.
    EXPECT_EQ(RowNames(merged.Metadata),
              (std::vector<std::string>{"PSD/Version=PSD", "Application/Declared color mode=Rgb",
                                        "Application/Bits per channel=Sixteen"}));
    EXPECT_EQ(merged.PsdResources, file.PsdResources);
    ASSERT_EQ(merged.Notes.size(), 2u);
    // Notes are ordered the other way round: the report's own note about missing pixels stays
    // first and the file's warning is appended.
    EXPECT_EQ(merged.Notes[1], file.Warnings[0]);
    // Without a file inspection the merge returns an equal report, so callers need no separate
    // branch for unsaved documents.
    EXPECT_EQ(ImageDocumentInspection::MergeFileInspection(report, nullptr), report);

    // Built with the file from the start: its rows and warnings come first,
    // its depth wins and its resolution serves when the document has none.
    const ImageInspectionReport built = BuildReport({}, {}, &file, nullptr, 0);
    EXPECT_EQ(built.Notes.front(), file.Warnings[0]);
    EXPECT_EQ(built.Metadata.front().Group, "PSD");
    // Unlike in the merge, the file's 8 bits replace the document's 16 here.
    EXPECT_EQ(built.Image.BitDepth, 8);
    // The document was built with resolution 0, which counts as unset, so the file's 300 is used.
    EXPECT_EQ(built.Image.ResolutionPpi, 300.0);
    EXPECT_EQ(built.PsdResources, file.PsdResources);
}

}  // namespace
}  // namespace zamo
