/*
 * Checks how facts about an image become the tabs and plain text of an information sheet, and how
 * those facts reach an open dialog. The format and sheet tests fill an ImageInspectionReport by
 * hand or from the inspectors, pass it to BuildTabs or BuildReportText, and look rows up by label
 * or block position. The command tests go through the view model instead: they open a small
 * document, start the command, and pump the UI loop while the report behind the host's feed grows.
 * The last test compares the channel statistics with numbers printed by a Python script that reads
 * the same pixels from a PNG.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "core/Files.h"
#include "engine/Engine.h"
#include "io/inspection/CompositeInspection.h"
#include "io/inspection/ImageDocumentInspection.h"
#include "io/inspection/ImageFileInspection.h"
#include "io/inspection/PsdFileInspection.h"
#include "io/png/PngCodec.h"
#include "shell/documents/EncryptedImagesViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/ImageInformationSheet.h"
#include "shell/engine/EngineServiceTestAccess.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;
using ImageInformationSheet::BlockKind;

// The value of the first row with that label on a tab, or "<missing>".
std::string RowValue(const ImageInformationSheet::Tab& tab, const std::string& label) {
    // Block order matters when a label occurs twice, since the first match wins. The placeholder
    // result lets a missing row fail as an ordinary text mismatch that prints "<missing>".
    for (const auto& block : tab.Blocks)
        if (block.Kind == BlockKind::Row && block.Label == label) return block.Value;
    return "<missing>";
}

size_t CountKind(const ImageInformationSheet::Tab& tab, BlockKind kind) {
    size_t count = 0;
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
    for (const auto& block : tab.Blocks) count += block.Kind == kind;
    return count;
}

bool HasLine(const std::string& text, const std::string& line) {
    // The added leading newline lets the first line of the text match too. Since a newline must
    // follow as well, "Dimensions: 4x2" does not match inside "Dimensions: 4x20", and a last line
    // without a line break is not found. The argument may itself span several lines, as the
    // heading checks with their underline do.
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(ImageInformationFormat, BytesTimestampsAndPhysicalSizes) {
    struct Case {
        int64_t Bytes;
        const char* Text;
    };
    // The cases sit on both sides of each unit change. 1048575 bytes is still below the megabyte
    // limit, so it stays in KB, and 1048575 / 1024 = 1023.999 rounds to 1024.0. One byte more
    // switches to MB with two decimals.
    for (const Case& c : {Case{0, "0 B"}, Case{1023, "1023 B"}, Case{1024, "1.0 KB (1024 bytes)"},
                          Case{1048575, "1024.0 KB (1048575 bytes)"}, Case{1048576, "1.00 MB (1048576 bytes)"}})
        EXPECT_EQ(ImageInformationSheet::FormatBytes(c.Bytes), c.Text) << c.Bytes;
    EXPECT_EQ(ImageInformationSheet::FormatTimestamp(std::chrono::system_clock::from_time_t(1715000000), "?"),
              "2024-05-06 12:53:20 UTC");
    EXPECT_EQ(ImageInformationSheet::FormatTimestamp(std::nullopt, "?"), "?");
    // A resolution that is absent and one that is 0 both give the fallback text, as neither can be
    // turned into a length. At 100 ppi, 300 pixels are 3 in, or 3 × 2.54 = 7.62 cm, and 150 pixels
    // are 1.5 in, or 3.81 cm.
    ImageFacts image;
    image.Width = 300;
    image.Height = 150;
    EXPECT_EQ(ImageInformationSheet::FormatPhysical(image, "?"), "?");
    image.ResolutionPpi = 0;
    EXPECT_EQ(ImageInformationSheet::FormatPhysical(image, "?"), "?");
    image.ResolutionPpi = 100;
    EXPECT_EQ(ImageInformationSheet::FormatPhysical(image, "?"), "7.62 \u00D7 3.81 cm (3 \u00D7 1.5 in)");
    // The upper-cased extension stands in only until a detected format is set; from then on the
    // detected name wins. With no file facts at all the caller's fallback comes back.
    FileFacts file;
    file.Extension = "tif";
    EXPECT_EQ(ImageInformationSheet::FormatContainer(file, "?"), "TIF");
    file.DetectedFormat = "TIFF";
    EXPECT_EQ(ImageInformationSheet::FormatContainer(file, "?"), "TIFF");
    EXPECT_EQ(ImageInformationSheet::FormatContainer(std::nullopt, "?"), "?");
}

class ImageInformationSheetTest : public test::FileCommandsTest {};

TEST_F(ImageInformationSheetTest, AnUnsavedReportShowsItsFallbacksInTheTabsAndTheText) {
    ImageInspectionReport report;
    report.DocumentName = "Sketch";
    report.Image.Width = 4;
    report.Image.Height = 2;
    report.Image.LayerCount = 1;
    report.Channels.resize(3);  // red, green and blue only
    // The last field is a raw byte count. An empty value without a count reads "(empty)", while
    // the same empty value with 42 reads "(42 raw bytes)", so binary data can be told from a blank
    // text.
    report.Metadata = {{"EXIF", "Artist", "", std::nullopt}, {"PSD Resource", "Slices", "", 42}};
    const auto tabs = ImageInformationSheet::BuildTabs(report, i18n_, 1234);
    // Later checks address tabs by position: 0 is the overview, 1 the channels, 3 the metadata and
    // 4 the application. This has to be an ASSERT, because indexing a shorter vector would be
    // undefined behaviour.
    ASSERT_EQ(tabs.size(), 5u);
    EXPECT_EQ(tabs[0].Title, "Overview");
    EXPECT_EQ(RowValue(tabs[0], "Path"), "(not saved to disk)");
    EXPECT_EQ(RowValue(tabs[0], "File name"), "(untitled)");
    EXPECT_EQ(RowValue(tabs[0], "Dimensions"), "4 \u00D7 2 px");
    EXPECT_EQ(RowValue(tabs[0], "Resolution"), "(unknown)");
    EXPECT_EQ(RowValue(tabs[0], "Physical size"), "(unknown)");
    EXPECT_EQ(CountKind(tabs[1], BlockKind::TableRow), 3u);
    EXPECT_EQ(RowValue(tabs[3], "Artist"), "(empty)");
    EXPECT_EQ(RowValue(tabs[3], "Slices"), "(42 raw bytes)");
    // A group header carries the number of entries in its own group. The PSD Resource entry is
    // therefore not counted here.
    EXPECT_EQ(tabs[3].Blocks[0].Text, "EXIF (1)");
    EXPECT_EQ(RowValue(tabs[4], "Build"), "build.1234");
    EXPECT_EQ(RowValue(tabs[4], "Render backend"), "unknown");
    EXPECT_EQ(RowValue(tabs[4], "Tile size"), "256 px");
    EXPECT_EQ(RowValue(tabs[4], "Presentation bitmap"), "(unknown)");
    EXPECT_EQ(RowValue(tabs[4], "ZAMO sidecar data"), "none");

    // The text report takes no language service and words some facts differently from the tabs:
    // "(not saved)" instead of "(not saved to disk)", and a plain x between the dimensions.
    const std::string text = ImageInformationSheet::BuildReportText(report);
    EXPECT_TRUE(text.starts_with("ZAMO Image Information\n======================\nDocument: Sketch\n")) << text;
    EXPECT_TRUE(HasLine(text, "Path: (not saved)"));
    EXPECT_TRUE(HasLine(text, "Dimensions: 4x2"));
    EXPECT_TRUE(HasLine(text, "PSD image resources\n-------------------"));
    EXPECT_TRUE(HasLine(text, "Channel statistics"));
    // The trailing space belongs to the expected line: in the text report an empty value stays
    // empty, where the tab shows "(empty)".
    EXPECT_TRUE(HasLine(text, "[EXIF] Artist = "));
    EXPECT_FALSE(HasLine(text, "Warnings"));

    // Without statistics, metadata or warnings those sections go; the PSD one stays.
    report.Channels.clear();
    report.Metadata.clear();
    const std::string bare = ImageInformationSheet::BuildReportText(report);
    for (const char* heading : {"Channel statistics", "Metadata", "Warnings"}) EXPECT_FALSE(HasLine(bare, heading));
    EXPECT_TRUE(bare.ends_with("\nPSD image resources\n-------------------\n")) << bare;
    const auto emptyTabs = ImageInformationSheet::BuildTabs(report, i18n_, 1);
    // Unlike the text report, which drops the empty sections, the tabs stay and end with a
    // sentence saying that there is nothing to show.
    EXPECT_EQ(emptyTabs[1].Blocks.back().Text, "No pixel statistics are available yet.");
    EXPECT_EQ(emptyTabs[3].Blocks.back().Text, "No embedded metadata was found for this document.");
}

TEST_F(ImageInformationSheetTest, TheTabsFollowTheLanguage) {
    language_.Show("de");
    ImageInspectionReport report;
    const auto tabs = ImageInformationSheet::BuildTabs(report, i18n_, 1);
    EXPECT_EQ(tabs[0].Title, "Übersicht");
    EXPECT_EQ(RowValue(tabs[0], "Pfad"), "(nicht auf dem Datenträger gespeichert)");
}

// The Metadata tab's groups, row names and the inspectors' own values read
// in the interface language, counted values in their plural form; what the
// file gave stays as it is.
TEST_F(ImageInformationSheetTest, MetadataRowsFollowTheLanguage) {
    // A PSB header: 3 channels, 8 bits, RGB, empty sections.
    std::vector<uint8_t> psb{'8', 'B', 'P', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 4, 0, 8, 0, 3};
    // The 26 header bytes are followed by three zero lengths: 4 bytes for colour mode data, 4 for
    // image resources, and 8 for layer and mask data, which has a wider length field in PSB than
    // in PSD. Version 2 in the header is what marks the file as PSB.
    psb.resize(psb.size() + 4 + 4 + 8);
    ApplicationFacts one, two;
    one.HasSidecarData = two.HasSidecarData = true;
    one.SidecarLayerCount = 1;
    two.SidecarLayerCount = 2;
    // Builds an inspection without a composite and keeps only its metadata rows, so that the cases
    // below differ just in the sidecar layer count: 1 for the singular form, 2 for the plural.
    const auto metadata = [](const ApplicationFacts& facts) {
        return ImageDocumentInspection::Build("doc", 2, 2, ColorMode::Rgb, BitsPerChannel::Eight, {}, 72, {}, nullptr,
                                              &facts)
            .Metadata;
    };
    const struct {
        std::vector<MetadataEntry> Rows;
        const char* Language;
        const char* Header;
        const char* Label;
        // The rows are produced before the loop switches language, so a translated result has to
        // come from BuildTabs and not from the inspector. The final case puts an inspector's
        // phrase, "Resolution unit", into an EXIF value: there it is the file's own text and must
        // stay untranslated even in German.
        const char* Value;
    } cases[] = {
        {PsdFileInspection::Inspect(psb, {}).Metadata, "de", "PSD (3)", "Version", "PSB (großes Dokument)"},
        {PsdFileInspection::Inspect(psb, {}).Metadata, "tr", "PSD (3)", "Bildirilen kanallar", "3"},
        {PsdFileInspection::Inspect(psb, {}).Metadata, "en", "PSD (3)", "Declared channels", "3"},
        {metadata(one), "de", "Anwendung (3)", "ZAMO-Zusatzdaten", "auf 1 Ebene vorhanden"},
        {metadata(two), "de", "Anwendung (3)", "ZAMO-Zusatzdaten", "auf 2 Ebenen vorhanden"},
        {metadata(two), "fr", "Application (3)", "Données annexes ZAMO", "présentes sur 2 calques"},
        {{{"File", "Resolution unit", "pixels per centimeter", std::nullopt}},
         "es",
         "Archivo (1)",
         "Unidad de resolución",
         "píxeles por centímetro"},
        {{{"EXIF", "Make", "Resolution unit", std::nullopt}}, "de", "EXIF (1)", "Make", "Resolution unit"},
    };
    for (const auto& c : cases) {
        language_.Show(c.Language);
        ImageInspectionReport report;
        report.Metadata = c.Rows;
        // Plain auto copies the tab out of the returned list, so it stays valid after this
        // statement.
        const auto tab = ImageInformationSheet::BuildTabs(report, i18n_, 1)[3];
        ASSERT_FALSE(tab.Blocks.empty());
        EXPECT_EQ(tab.Blocks.front().Text, c.Header) << c.Language;
        EXPECT_EQ(RowValue(tab, c.Label), c.Value) << c.Language << ": " << c.Label;
    }
    // The same sentence is also reached by a second route, the report's application facts shown on
    // the last tab, without any metadata row.
    language_.Show("de");
    ImageInspectionReport report;
    report.Application = one;
    EXPECT_EQ(RowValue(ImageInformationSheet::BuildTabs(report, i18n_, 1)[4], "ZAMO-Zusatzdaten"),
              "auf 1 Ebene vorhanden");
}

// The inspectors' warnings read in the interface language on the
// Application tab, with what the file gave filled in.
TEST_F(ImageInformationSheetTest, InspectionWarningsFollowTheLanguage) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("zamo-warnings-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    AtomicWriteFile(folder / "bare", std::vector<uint8_t>{1, 2, 3});
    AtomicWriteFile(folder / "junk.png", std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    // Exactly a 26-byte header: signature, version 1, then zeros. The data ends where the colour
    // mode length should start, which gives the "cut off before the section" warning. The copy
    // names its length of 6 because the literal contains a zero byte.
    std::vector<uint8_t> psd(26);
    std::copy_n("8BPS\0\1", 6, psd.begin());
    std::vector<uint8_t> declared = psd;
    // The first four bytes are a big-endian length of 100, but only four bytes of data follow. The
    // warning must therefore name 100 declared and 4 present.
    for (uint8_t byte : {0, 0, 0, 100, 1, 2, 3, 4}) declared.push_back(byte);
    // This path is not created, so reading it fails. The system's English error text is passed
    // through unchanged inside the German sentence.
    const std::string gone = (folder / "gone.png").string();
    struct Case {
        std::vector<std::string> Warnings;
        std::string German;
    };
    const Case cases[] = {
        {ImageFileInspection::Inspect("").Warnings, "Das Dokument hat keine zugehörige Datei auf dem Datenträger."},
        {ImageFileInspection::Inspect((folder / "bare").string()).Warnings,
         "Die Datei hat keine Endung; das Containerformat ist unbekannt."},
        {ImageFileInspection::Inspect((folder / "junk.png").string()).Warnings,
         "Das Containerformat wurde nicht erkannt."},
        {ImageFileInspection::Inspect(gone).Warnings,
         "'gone.png' konnte nicht gelesen werden: Could not open '" + gone + "': No such file or directory"},
        {PsdFileInspection::Inspect(std::vector<uint8_t>(30), {}).Warnings,
         "Die Datei beginnt nicht mit der PSD-Signatur 8BPS."},
        {PsdFileInspection::Inspect(psd, {}).Warnings, "Vor dem Abschnitt der Farbmodusdaten abgeschnitten."},
        {PsdFileInspection::Inspect(declared, {}).Warnings,
         "Abschnitt der Farbmodusdaten abgeschnitten (100 Bytes angegeben, 4 vorhanden)."},
        {ImageDocumentInspection::Build("doc", 2, 2, ColorMode::Rgb, BitsPerChannel::Eight, {}, 72, {}, nullptr,
                                        nullptr)
             .Notes,
         "Noch keine zusammengesetzten Pixel verfügbar; zeichnen Sie neu und öffnen Sie diesen Dialog erneut, um die "
         "Pixelstatistik zu sehen."},
    };
    // The inspections have finished and the cases hold plain strings, so the files can go now.
    // Doing it before the checks also means that a failed ASSERT leaves no folder behind.
    fs::remove_all(folder);
    language_.Show("de");
    for (const Case& c : cases) {
        // One warning per case is required, because only the last bullet of the tab is compared
        // below.
        ASSERT_EQ(c.Warnings.size(), 1u) << c.German;
        ImageInspectionReport report;
        report.Notes = c.Warnings;
        const auto tabs = ImageInformationSheet::BuildTabs(report, i18n_, 1);
        EXPECT_EQ(tabs[4].Blocks.back().Kind, BlockKind::Bullet);
        EXPECT_EQ(tabs[4].Blocks.back().Text, c.German) << c.Warnings[0];
    }
}

class ImageInformationCommandTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        folder_ = fs::temp_directory_path() / ("zamo-info-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // Adds a 4 × 2 document tab and makes it the active one; an empty path stands for a document
    // that was not saved. Pixels are written straight into the layer, so the content has to be
    // marked as changed and the composite refreshed before the tab is used.
    std::shared_ptr<DocumentViewModel> Open(std::optional<std::string> path) {
        auto service = engines_.OpenEmpty(4, 2);
        Layer& layer = *MutableEngine(service).MutableDocument().Layers.back();
        // Opaque red but for one transparent pixel.
        for (size_t i = 4; i < layer.Pixels.size(); i += 4) layer.Pixels[i] = 200, layer.Pixels[i + 3] = 255;
        layer.MarkContentChanged();
        service->RefreshComposite();
        auto tab = std::make_shared<DocumentViewModel>(service, std::move(path));
        vm_->Tabs().AddOpenDocument(tab);
        vm_->Tabs().OnActiveDocumentChanged();
        return tab;
    }
    fs::path folder_;
};

TEST_F(ImageInformationCommandTest, TheReportGrowsFromFactsToPixelsToTheFileWhileTheDialogIsOpen) {
    const std::string path = (folder_ / "tiny.png").string();
    // The file is opaque white while the open document has a transparent pixel. The count of 1
    // checked below can thus only come from the document's composite, not from the file.
    AtomicWriteFile(path, PngCodec::EncodeWithOptions(std::vector<uint8_t>(4 * 2 * 4, 255), 4, 2, nullptr));
    Open(path);
    // The task stays pending as long as the dialog is open, so it is kept and checked at both
    // ends.
    const Task<> shown = vm_->Features().FilesFeature().OpenImageInformation();
    ASSERT_TRUE(host_.InformationFeed);
    const auto& feed = *host_.InformationFeed;
    // Before the UI loop has run, the report holds just the facts known at once. Pixel statistics
    // and file facts are still absent.
    EXPECT_EQ(feed.Report().DocumentName, "tiny.png");
    EXPECT_TRUE(feed.Report().Channels.empty());
    EXPECT_FALSE(feed.Report().File);
    // File facts are the last stage waited for; the pixel statistics must be in place by then as
    // well.
    ui_.RunUntil([&] { return feed.Report().File.has_value(); });
    ASSERT_TRUE(feed.Report().File);
    EXPECT_EQ(feed.Report().Channels.size(), 5u);
    EXPECT_EQ(feed.Report().Alpha.Transparent, 1);
    EXPECT_EQ(feed.Report().File->FileName, "tiny.png");
    EXPECT_FALSE(shown.IsCompleted());
    host_.CloseInformation();
    ui_.RunUntil([&] { return shown.IsCompleted(); });
    EXPECT_TRUE(shown.IsCompleted());
}

TEST_F(ImageInformationCommandTest, AClosedDialogGetsNoLaterReportAndMissingHostsAreNamed) {
    // Without a document the command only sets a status message and hands the host no feed.
    vm_->Features().FilesFeature().OpenImageInformation();
    EXPECT_EQ(vm_->StatusMessage(), "No open document");
    EXPECT_FALSE(host_.InformationFeed);
    Open(std::nullopt);
    const Task<> shown = vm_->Features().FilesFeature().OpenImageInformation();
    ASSERT_TRUE(host_.InformationFeed);
    // Closing comes before the UI loop is pumped, so the later stages have not been delivered yet.
    // The feed can still be read after closing, and its channels must have stayed empty.
    host_.CloseInformation();
    ui_.RunUntil([&] { return shown.IsCompleted(); });
    EXPECT_TRUE(host_.InformationFeed->Report().Channels.empty());

    host_.DialogHost = false;
    vm_->Features().FilesFeature().OpenImageInformation();
    EXPECT_EQ(vm_->StatusMessage(), "Image Information needs a dialog host in this environment");
    vm_->Features().FilesFeature().EncryptedImages().BatchEncryption();
    EXPECT_EQ(vm_->StatusMessage(), "Batch encryption needs a dialog host in this environment.");
}

TEST(ImageInformationStatistics, MatchPillowAndNumpyForAPngFixture) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    // A 61 x 37 picture of varied colours and alphas, as a PNG both sides read.
    const int32_t w = 61, h = 37;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    uint32_t state = 12345;
    // A fixed seed gives the same picture on each run. Unsigned arithmetic wraps modulo 2^32, and
    // the shift takes bits 23 to 30, since the low bits of such a generator repeat after short
    // periods.
    for (uint8_t& byte : rgba) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 23);
    // Index 3 is the first alpha byte and a step of 16 bytes is four pixels, so one pixel in four
    // is sure to be opaque.
    for (size_t i = 3; i < rgba.size(); i += 16) rgba[i] = 255;
    const fs::path file = fs::temp_directory_path() / ("zamo-histogram-" + std::to_string(::getpid()) + ".png");
    AtomicWriteFile(file, PngCodec::EncodeWithOptions(rgba, w, h, nullptr));
    // The error stream is merged into the output because the check for a missing Python module
    // searches that text.
    const std::string command =
        "/usr/bin/python3 " ZAMO_TEST_SOURCE_DIR "/shell/documents/histogram_reference.py '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // Closing the pipe waits for the script to end, so the picture may be removed only after it.
    const int status = pclose(pipe);
    fs::remove(file);
    // This has to come before the status check: a missing module also ends the script with an
    // error, but should skip the test, not fail it.
    if (output.find("No module named") != std::string::npos) GTEST_SKIP() << "python3-pil or python3-numpy missing";
    ASSERT_EQ(status, 0) << output;

    const RgbaStatistics ours = CompositeInspection::InspectRgba(rgba, w, h, true);
    ASSERT_EQ(ours.Channels.size(), 5u);
    std::istringstream lines(output);
    for (size_t c = 0; c < 5; ++c) {
        int32_t min = 0, max = 0, median = 0;
        double mean = 0, std = 0;
        // For each channel the script prints five summary numbers in this order, followed by 256
        // histogram counts. Reading them in another order would shift everything after them.
        lines >> min >> max >> mean >> median >> std;
        const ChannelStatistics& s = ours.Channels[c];
        EXPECT_EQ(s.Min, min) << c;
        EXPECT_EQ(s.Max, max) << c;
        // Mean and deviation travel as decimal text, so they are compared with a tolerance; the
        // integer values must match exactly.
        EXPECT_NEAR(s.Mean, mean, 1e-6) << c;
        EXPECT_EQ(s.Median, median) << c;
        EXPECT_NEAR(s.StdDev, std, 1e-6) << c;
        for (size_t bin = 0; bin < 256; ++bin) {
            int32_t count = 0;
            lines >> count;
            // Stops at the first wrong bin, which would otherwise be followed by up to 255 similar
            // messages.
            ASSERT_EQ(s.Histogram[bin], count) << "channel " << c << " bin " << bin;
        }
    }
    // Output that ends early leaves the stream failed and the remaining counts at 0, which would
    // match empty bins unnoticed. This check catches that.
    ASSERT_TRUE(lines) << output;
}

}  // namespace
}  // namespace zamo
