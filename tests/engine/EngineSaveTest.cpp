/*
 * Drives an engine through its ways of writing a document and checks four traces of each: the
 * bytes written, the Modified flag, the queued stroke and the events raised. SaveAs and
 * EncodeDocumentAsBytes turn the queue into history, raise document_saved and clear Modified when
 * the format holds the whole document. SaveNative also empties the queue and clears the flag but
 * raises no event, while ExportKra and ExportPsd touch none of the three. Failed writes must leave
 * the flag, the events and any previous file as they were. Most tests start from the Layered
 * fixture, and the codec fakes record what the engine handed them so it can be compared
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "io/FileResolution.h"
#include "io/ImageCodecs.h"
#include "io/ImageSaveOptions.h"
#include "io/inspection/ImageMetadataReader.h"
#include "io/native/ZamoNativeCodec.h"
#include "io/psd/PsdAnnotations.h"
#include "text/TextTestFonts.h"

namespace zamo {
namespace {

using Lines = std::vector<std::string>;

// Copies the characters without a terminating zero, so the result can be compared directly with
// file contents. A literal passed here ends at its first zero byte.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The description of the colour profile a file embeds; empty for none.
std::string ProfileDescription(std::span<const uint8_t> file) {
    // The first matching tag wins. A profile whose tag has no description gives "?", which keeps
    // it apart from a file with no profile, for which the result is empty.
    for (const MetadataDirectory& directory : ImageMetadataReader::Read(file))
        for (const MetadataTag& tag : directory.Tags)
            if (directory.Name == "ICC Profile" && tag.Name == "Profile Description")
                return tag.Description.value_or("?");
    return {};
}

// The size test has to come first: std::equal gets no end for the second range and would read past
// a file shorter than the prefix.
bool StartsWith(const Bytes& bytes, std::string_view prefix) {
    // Where char is signed, '\x89' is negative and would not equal the byte 0x89 after promotion
    // to int. The cast makes both sides unsigned, which the PNG signature check relies on.
    const auto same = [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; };
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(), same);
}

// Two layers, a queued stroke and unsaved changes.
struct Layered {
    // E must stay declared before Events: members are initialised in declaration order, and Listen
    // needs the finished engine. On destruction the order reverses, so the test's hold on the
    // events goes before the engine does.
    std::unique_ptr<Engine> E = BusyEngine();
    std::shared_ptr<RecordingEvents> Events = Listen(*E);
    // Read-only on purpose of its type: a test that changes the document goes through
    // EngineTestAccess::Doc or MutableDocument instead.
    const Document& Doc() const { return E->GetDocument(); }
};

// A PNG holds just the composite, so saving two layers to it must not count as saving the
// document. The same call on a one-layer opaque canvas does clear the flag, which shows that the
// content decides and not the call.
TEST(EngineSaveTest, AFlatSaveOfALayeredDocumentStaysModified) {
    ScratchFolder folder;
    Layered f;
    // Guards the later check: if the fixture started unmodified, finding the flag set after the
    // save would mean something else.
    ASSERT_TRUE(f.Doc().Modified);
    f.E->Files().SaveAs(folder / "flat.png", "png", nullptr);

    // The queued stroke became history before the composite was taken.
    EXPECT_EQ(f.Doc().History.EntryCount(), 2);
    // An empty cache together with the history entries shows that the stroke was moved into
    // history, not dropped.
    EXPECT_EQ(f.E->History().GetStrokeCache().Count(), 0u);
    const RgbaImage written = ImageCodecs::LoadRgbaFromPath(folder / "flat.png");
    EXPECT_EQ(written.Width, 40);
    // Compares decoded pixels, not file bytes, so the check does not depend on how the PNG was
    // compressed.
    EXPECT_EQ(written.Rgba, f.E->Rendering().GetCompositePixels());
    EXPECT_TRUE(f.Doc().Modified) << "the layers are not in the file";
    ASSERT_EQ(f.Events->Seen.size(), 1u);
    EXPECT_EQ(f.Events->Seen[0].first, "document_saved");
    EXPECT_EQ(f.Events->Seen[0].second, R"({"path":")" + (folder / "flat.png").string() + R"(","format":"png"})");

    // A document the flat file holds completely is saved by it.
    Engine plain("Plain", 8, 8, false);
    // Set by hand so that the false expected below can come from nothing but the save.
    EngineTestAccess::Doc(plain).Modified = true;
    plain.Files().SaveAs(folder / "plain.bmp", "bmp", nullptr);
    EXPECT_FALSE(plain.GetDocument().Modified);
}

// A flat file without alpha (JPEG, PNM, a 24-bit BMP or TGA, an RGB or grey
// PNG) loses the transparency a one-layer canvas shows: the warning before
// the save says so, the transparent parts are white in the file, and the
// document stays unsaved, so closing it still asks. It was marked saved, the
// warning said nothing, and the transparent parts came back black.
TEST(EngineSaveTest, AFlatFileWithoutAlphaLeavesATransparentCanvasUnsaved) {
    ScratchFolder folder;
    // Starts from default options and changes one field, so each row of the table differs from the
    // defaults in a single setting.
    const auto with = [](auto set) {
        ImageSaveOptions options;
        set(options);
        return options;
    };
    // A row without options passes a null pointer to the engine and so tests the format's default.
    // That is why png and bmp appear both ways: their defaults keep alpha, while particular
    // settings lose it.
    const struct {
        const char* Format;
        std::optional<ImageSaveOptions> Options;
        bool KeepsAlpha;
    } cases[] = {
        {"jpg", std::nullopt, false},
        {"ppm", std::nullopt, false},
        {"bmp", with([](ImageSaveOptions& o) { o.BmpBitsPerPixel = 24; }), false},
        {"tga", with([](ImageSaveOptions& o) { o.TgaBitsPerPixel = 24; }), false},
        {"png", with([](ImageSaveOptions& o) { o.PngColorType = 1; }), false},
        {"png", with([](ImageSaveOptions& o) { o.PngColorType = 2; }), false},
        {"png", with([](ImageSaveOptions& o) { o.PngColorType = 3; }), true},
        {"png", std::nullopt, true},
        {"bmp", std::nullopt, true},
        {"tga", with([](ImageSaveOptions& o) { o.TgaBitsPerPixel = 32; }), true},
        {"webp", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        // Points into the table row, which outlives both engines of this pass. Null stands for "no
        // options given".
        const ImageSaveOptions* options = c.Options ? &*c.Options : nullptr;
        Engine clear("Clear", 8, 8, true);
        EngineTestAccess::Doc(clear).Modified = true;
        const std::filesystem::path file = folder / (std::string("clear.") + c.Format);
        const Lines filled = {"Transparent areas are filled with white: this format stores no transparency."};
        // The warning is asked for before the save and must agree with what the save then does:
        // one line when alpha is lost, none when it is kept.
        EXPECT_EQ(clear.Files().GetFlatSaveLosses(file, options), c.KeepsAlpha ? Lines{} : filled);
        clear.Files().SaveAs(file, c.Format, options);
        EXPECT_EQ(!clear.GetDocument().Modified, c.KeepsAlpha);
        const RgbaImage written = ImageCodecs::LoadRgbaFromPath(file);
        // Looks at all four channels, alpha included. A transparent pixel decodes with alpha 0,
        // which is below 250, so a file that kept its alpha is not white. The margin of 5 below
        // 255 leaves room for lossy formats such as JPEG.
        const auto white = [](const std::vector<uint8_t>& rgba) {
            return std::all_of(rgba.begin(), rgba.end(), [](uint8_t v) { return v >= 250; });
        };
        EXPECT_EQ(white(written.Rgba), !c.KeepsAlpha) << "the transparent canvas is white in a file without alpha";
        // The save above cleared the flag for formats that keep alpha, so it is set again.
        // Otherwise the in-memory encoding would have nothing to clear and the next check would
        // prove nothing.
        EngineTestAccess::Doc(clear).Modified = true;
        clear.Files().EncodeDocumentAsBytes(c.Format, "clear", SvgExportProfile::Editable, options);
        EXPECT_EQ(!clear.GetDocument().Modified, c.KeepsAlpha);
        // An opaque canvas loses nothing in any of them.
        Engine opaque("Opaque", 8, 8, false);
        EngineTestAccess::Doc(opaque).Modified = true;
        // The same format and options as above, but on an opaque canvas. This shows that the
        // warning depends on the pixels as well as on the format.
        EXPECT_EQ(opaque.Files().GetFlatSaveLosses(folder / (std::string("opaque.") + c.Format), options), Lines{});
        opaque.Files().SaveAs(folder / (std::string("opaque.") + c.Format), c.Format, options);
        EXPECT_FALSE(opaque.GetDocument().Modified);
    }
}

// The native format holds the layers themselves, so unlike a flat save it clears Modified even for
// a layered document. It flushes the queued stroke first, and it raises no document_saved event.
TEST(EngineSaveTest, SaveNativeWritesEverythingAndClearsModified) {
    ScratchFolder folder;
    Layered f;
    f.E->Files().SaveNative(folder / "busy.zamo");
    EXPECT_FALSE(f.Doc().Modified);
    EXPECT_EQ(f.E->History().GetStrokeCache().Count(), 0u);
    EXPECT_TRUE(f.Events->Seen.empty());
    // The exact listing also proves that no temporary file stays beside the result.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"busy.zamo"}));

    // Starts as a one-pixel document with another name, so the two layers and their pixels can
    // have come from nowhere but the file.
    Engine reopened("Untitled", 1, 1, true);
    reopened.Files().LoadNative(folder / "busy.zamo");
    ASSERT_EQ(reopened.GetDocument().Layers.size(), 2u);
    // The saved document is read after the flush, so equal pixels mean that the queued stroke
    // reached the file too.
    EXPECT_EQ(reopened.GetDocument().Layers[0]->Pixels, f.Doc().Layers[0]->Pixels);
}

TEST(EngineSaveTest, APluginExportReplacesTheFileOnlyWhenComplete) {
    ScratchFolder folder;
    RegisteredPlugin registered;
    Layered f;
    // Known old contents make a partial overwrite visible: after the failed export these bytes
    // must still be there unchanged.
    WriteFile(folder / "art.fake", Text("previous"));

    registered.Plugin->FailHalfway = true;
    // Caught by hand instead of with EXPECT_THROW because the message matters: it has to name the
    // plugin and pass on its reason. ADD_FAILURE covers the case where nothing is thrown.
    try {
        f.E->Files().SaveAs(folder / "art.fake", "fake", nullptr);
        ADD_FAILURE() << "the failing plugin reported success";
    } catch (const ZamoException& e) {
        EXPECT_STREQ(e.what(), "IO plugin 'fake-format' export failed: disk full");
    }
    EXPECT_EQ(ReadFile(folder / "art.fake"), Text("previous"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"art.fake"}));
    EXPECT_TRUE(f.Doc().Modified);
    EXPECT_TRUE(f.Events->Seen.empty());

    registered.Plugin->FailHalfway = false;
    f.E->Files().SaveAs(folder / "art.fake", "fake", nullptr);
    const Bytes file = ReadFile(folder / "art.fake");
    EXPECT_TRUE(StartsWith(file, "FAKE 40x30 "));
    // The header "FAKE 40x30 " is 11 characters long and is followed by 40 x 30 pixels of 4 bytes,
    // so the complete file has 4811 bytes. A truncated one would fail here even with a correct
    // start.
    EXPECT_EQ(file.size(), 11u + 40 * 30 * 4);
    // The failed attempt counts as well, so the plugin was really called both times. The single
    // event checked below belongs to the second call.
    EXPECT_EQ(registered.Plugin->Exports, 2);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"art.fake"}));
    EXPECT_EQ(f.Events->Names(), (std::vector<std::string>{"document_saved"}));
}

// Three failures at different stages: a codec that stops halfway, a format no encoder accepts, and
// a target folder that does not exist. After each one the document must still count as unsaved, or
// closing it could lose work.
TEST(EngineSaveTest, AFailedSaveLeavesThePreviousFileAndModified) {
    ScratchFolder folder;
    InstalledExchange exchange;
    Layered f;
    WriteFile(folder / "poster.kra", Text("previous"));
    WriteFile(folder / "poster.png", Text("previous"));

    exchange.Kra->FailHalfway = true;
    EXPECT_THROW(f.E->Files().ExportKra(folder / "poster.kra"), std::runtime_error);
    EXPECT_EQ(ReadFile(folder / "poster.kra"), Text("previous"));
    // An encoder that refuses the format fails before anything is written.
    EXPECT_THROW(f.E->Files().SaveAs(folder / "poster.png", "nosuch", nullptr), Exception);
    EXPECT_EQ(ReadFile(folder / "poster.png"), Text("previous"));
    EXPECT_THROW(f.E->Files().SaveNative(folder / "missing-folder" / "poster.zamo"), IoError);

    // The two files are the ones written above. A third name would be a leftover of one of the
    // failed attempts.
    EXPECT_EQ(folder.Names().size(), 2u) << "no temporary file is left behind";
    EXPECT_TRUE(f.Doc().Modified);
    EXPECT_TRUE(f.Events->Seen.empty());
}

// An export is a copy, not a save: the stroke stays queued, the flag stays set and no event is
// raised. EncodeDocumentAsBytes with "kra" or "psd" uses the same codecs but does count as a save.
TEST(EngineSaveTest, ExportsLeaveTheQueueAndModifiedAlone) {
    ScratchFolder folder;
    InstalledExchange exchange;
    Layered f;

    f.E->Files().ExportKra(folder / "poster.kra");
    EXPECT_EQ(ReadFile(folder / "poster.kra"), Text("PK\x03\x04poster"));
    f.E->MutableDocument().ResolutionPpi = 300;
    f.E->Files().ExportPsd(folder / "poster.psd");
    EXPECT_EQ(ReadFile(folder / "poster.psd"), Text("8BPS"));
    // The fake logs what it was given: 2 layers, a 40x30 canvas and 4800, which is 40 x 30 x 4,
    // the byte count of an RGBA image of that size.
    EXPECT_EQ(exchange.Psd->Calls, (std::vector<std::string>{"export 2 40x30 4800"}));
    EXPECT_FALSE(exchange.Psd->ForcedPsb);
    EXPECT_EQ(exchange.Psd->ResolutionPpi, 300) << "the document's resolution goes to the file";

    // One stroke is still waiting. SaveAs and SaveNative would have brought this to 0.
    EXPECT_EQ(f.E->History().GetStrokeCache().Count(), 1u);
    EXPECT_TRUE(f.Doc().Modified);
    EXPECT_TRUE(f.Events->Seen.empty());
}

// The text renderer knows the face each text layer is drawn with; the PSD
// file names it by its PostScript name.
TEST(EngineSaveTest, PsdExportsNameTheFaceEachTextLayerIsDrawnWith) {
    ScratchFolder folder;
    InstalledExchange exchange;
    Layered f;
    // The fonts are read from this fixed system folder, so the test needs the DejaVu fonts
    // installed there.
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    auto renderer = std::make_shared<text::TextRenderer>(text::TextRenderer::FontSet::None);
    // Both faces share one family name, so the export cannot succeed by looking at the family
    // alone. It has to follow the layer's bold style to arrive at DejaVuSans-Bold.
    renderer->Fonts().LoadFont("DejaVu Sans", test::ReadFontBytes(dejavu / "DejaVuSans.ttf"));
    renderer->Fonts().LoadFontStyle("DejaVu Sans", TextFontStyle::Bold,
                                    test::ReadFontBytes(dejavu / "DejaVuSans-Bold.ttf"));
    // Installed before the text layer is added, so the layer is set up with the fonts loaded
    // above.
    f.E->Text().SetTextRenderer(renderer);
    const uint64_t id = f.E->LayerList().AddTextLayer("Title");
    TextData data = test::BlocksText("AB");
    data.Font = "DejaVu Sans";
    data.FontStyle = TextFontStyle::Bold;
    // Must hold before the export: if the update were refused, the layer would not carry the bold
    // style that the expected name depends on.
    ASSERT_TRUE(f.E->Text().UpdateTextLayerData(id, data, false));
    f.E->Files().ExportPsd(folder / "title.psd");
    // One name for three layers: the two pixel layers of the fixture add nothing to the list.
    EXPECT_EQ(exchange.Psd->FontNames, std::vector<std::string>{"DejaVuSans-Bold"});
}

// Extensions are matched without regard to case or a leading dot: "PSD", ".psb", ".Png" and "ZAMO"
// each reach their codec. The name argument serves as a label for the event and the codec, and no
// file is written under it.
TEST(EngineSaveTest, EncodingPicksTheCodecByExtension) {
    InstalledExchange exchange;
    Layered f;
    // Taken once, before any encoding, and compared with the decoded PNG further down. The
    // encodings in between, including the one that flushes the stroke, must not change how the
    // document looks.
    const Bytes composite = f.E->Rendering().GetCompositePixels();

    EXPECT_EQ(f.E->Files().EncodeDocumentAsBytes("PSD", "art.psd", SvgExportProfile::Editable, nullptr), Text("8BPS"));
    EXPECT_FALSE(exchange.Psd->ForcedPsb);
    EXPECT_EQ(f.E->History().GetStrokeCache().Count(), 0u);
    f.E->Files().EncodeDocumentAsBytes(".psb", "art.psb", SvgExportProfile::Editable, nullptr);
    // The psd call above left this false, so the change to true shows that the extension alone
    // selects the PSB variant.
    EXPECT_TRUE(exchange.Psd->ForcedPsb);

    const Bytes png = f.E->Files().EncodeDocumentAsBytes(".Png", "art", SvgExportProfile::Editable, nullptr);
    EXPECT_TRUE(StartsWith(png, "\x89PNG"));
    EXPECT_EQ(ImageCodecs::LoadRgba(png, "png").Rgba, composite);

    // Without a name the codec gets "document". The expected literal is split in two because a hex
    // escape takes every hex digit that follows: in one piece, the d of "document" would be read
    // as part of \x04.
    EXPECT_EQ(f.E->Files().EncodeDocumentAsBytes("kra", std::nullopt, SvgExportProfile::Editable, nullptr),
              Text("PK\x03\x04"
                   "document"));
    // The document name is the file name without folder and last extension. "drafts/  .kra" leaves
    // just blanks and falls back to "document", while "drafts/Cover.final.kra" loses one extension
    // and becomes "Cover.final".
    f.E->Files().EncodeDocumentAsBytes("kra", "drafts/  .kra", SvgExportProfile::Editable, nullptr);
    f.E->Files().EncodeDocumentAsBytes("kra", "drafts/Cover.final.kra", SvgExportProfile::Editable, nullptr);
    EXPECT_EQ(exchange.Kra->DocumentNames, (std::vector<std::string>{"document", "document", "Cover.final"}));

    // The path is repeated as the caller gave it, blanks and folder included, and is null when
    // there was no name. The format is normalised: ".Png" is reported as "png".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"document_saved", R"({"path":"art.psd","format":"psd"})"},
        {"document_saved", R"({"path":"art.psb","format":"psb"})"},
        {"document_saved", R"({"path":"art","format":"png"})"},
        {"document_saved", R"({"path":null,"format":"kra"})"},
        {"document_saved", R"({"path":"drafts/  .kra","format":"kra"})"},
        {"document_saved", R"({"path":"drafts/Cover.final.kra","format":"kra"})"},
    };
    EXPECT_EQ(f.Events->Seen, expected);

    // Comes after the event list was compared, so this test makes no statement about events for
    // native bytes.
    const Bytes native = f.E->Files().EncodeDocumentAsBytes("ZAMO", "art.zamo", SvgExportProfile::Editable, nullptr);
    EXPECT_EQ(ZamoNativeCodec::LoadNativeDocument(native).Layers.size(), 2u);
}

// Whether the flag is cleared depends on the format: those that carry layers clear it, while png
// and bmp hold just the composite and leave it set.
TEST(EngineSaveTest, EncodingClearsModifiedUnlessAFlatFileLosesLayers) {
    InstalledExchange exchange;
    const struct {
        const char* Extension;
        bool StaysModified;
    } cases[] = {
        {"psd", false},  {"psb", false},  {"kra", false}, {"svg", false},
        {"svgz", false}, {"zamo", false}, {"png", true},  {"bmp", true},
    };
    for (const auto& c : cases) {
        // A new document for each row, because an encoding that clears the flag would otherwise
        // decide the result of the next row.
        Layered f;
        ASSERT_TRUE(f.Doc().Modified);
        f.E->Files().EncodeDocumentAsBytes(c.Extension, "art", SvgExportProfile::Editable, nullptr);
        EXPECT_EQ(f.Doc().Modified, c.StaysModified) << c.Extension;
    }
    Layered f;
    EXPECT_EQ(f.E->Files().EncodeDocumentAsBytes("svg", "art", SvgExportProfile::Editable, nullptr),
              Text("<svg layers=\"2\"/>"));
}

// Encoding to bytes counts as a save and so keeps the selection, while ExportKra leaves it out
// even though one is still active.
TEST(EngineSaveTest, KraBytesCarryTheSelectionAndTheExportDoesNot) {
    ScratchFolder folder;
    InstalledExchange exchange;
    Layered f;
    f.E->Files().EncodeDocumentAsBytes("kra", "art.kra", SvgExportProfile::Editable, nullptr);
    // One byte per pixel, 1200 in all. A full value near the start, a partial one in the very last
    // pixel and zeros between them would reveal a shifted, shortened or thresholded mask.
    Bytes selection(40 * 30, 0);
    selection[5] = 255;
    selection[40 * 30 - 1] = 128;
    EngineTestAccess::SetSelection(*f.E, selection);
    f.E->Files().EncodeDocumentAsBytes("kra", "art.kra", SvgExportProfile::Editable, nullptr);
    f.E->Files().ExportKra(folder / "art.kra");
    // One entry per call, in order: empty before a selection was set, then the exact mask, then
    // empty again for the file export.
    EXPECT_EQ(exchange.Kra->Selections, (std::vector<Bytes>{{}, selection, {}}));
}

// Blocks kept from an imported PSD must come back unchanged and in the same order, by either route
// to a PSD. A document without any passes an empty list.
TEST(EngineSaveTest, PsdExportsWriteBackTheImportedDocumentRoundTrip) {
    ScratchFolder folder;
    InstalledExchange exchange;
    Layered f;
    f.E->Files().ExportPsd(folder / "plain.psd");
    EXPECT_TRUE(exchange.Psd->DocumentRoundTrip.empty());

    const std::vector<PsdRawTaggedBlock> blocks = {{"Patt", {1, 2, 3}}, {"Txt2", {4}}};
    EngineTestAccess::Doc(*f.E).PsdDocumentRoundTrip = std::make_shared<const PsdDocumentRoundTripList>(blocks);
    f.E->Files().ExportPsd(folder / "kept.psd");
    EXPECT_EQ(exchange.Psd->DocumentRoundTrip, blocks);
    // Emptied so that the next check cannot pass on what the previous export left in the fake.
    exchange.Psd->DocumentRoundTrip.clear();
    f.E->Files().EncodeDocumentAsBytes("psd", "kept.psd", SvgExportProfile::Editable, nullptr);
    EXPECT_EQ(exchange.Psd->DocumentRoundTrip, blocks);
}

// Covers three states of Notes. Not set: the blocks go out as imported, the unreadable annotations
// among them. Set with notes: a newly written "Anno" block replaces the old one. Set but empty:
// the "Anno" block is dropped. Not set and empty must therefore stay distinct, or clearing the
// notes would bring the old ones back.
TEST(EngineSaveTest, PsdExportsWriteTheDocumentNotesInPlaceOfTheFilesAnnotations) {
    ScratchFolder folder;
    InstalledExchange exchange;
    Layered f;
    Document& doc = EngineTestAccess::Doc(*f.E);
    const PsdRawTaggedBlock patterns{"Patt", {1, 2, 3}};
    const PsdRawTaggedBlock unread{"Anno", {0, 2, 0, 1, 9}};
    doc.PsdDocumentRoundTrip =
        std::make_shared<const PsdDocumentRoundTripList>(std::vector<PsdRawTaggedBlock>{patterns, unread});
    // Without notes of its own the document writes back what it could not read.
    f.E->Files().ExportPsd(folder / "kept.psd");
    EXPECT_EQ(exchange.Psd->DocumentRoundTrip, (std::vector<PsdRawTaggedBlock>{patterns, unread}));

    PsdNote note;
    note.Author = "Ann";
    note.Text = "Sky";
    doc.Notes = std::make_shared<const PsdNotes>(std::vector<PsdNote>{note});
    f.E->Files().ExportPsd(folder / "notes.psd");
    // The expected block is built with the same writer, so the comparison checks that it stands in
    // place of the old one. Reading it back below is what checks its content.
    const PsdRawTaggedBlock written{"Anno", psd::PsdAnnotations::Write(*doc.Notes)};
    EXPECT_EQ(exchange.Psd->DocumentRoundTrip, (std::vector<PsdRawTaggedBlock>{patterns, written}));
    EXPECT_EQ(psd::PsdAnnotations::Read(written.Data)->Notes.at(0).Text, "Sky");

    // Every note removed: no annotations block at all.
    doc.Notes = std::make_shared<const PsdNotes>();
    f.E->Files().ExportPsd(folder / "cleared.psd");
    // The unrelated "Patt" block survives the removal, so just the annotations are affected.
    EXPECT_EQ(exchange.Psd->DocumentRoundTrip, (std::vector<PsdRawTaggedBlock>{patterns}));
}

TEST(EngineSaveTest, EncodingInAFormatWithoutCodecChangesNothing) {
    // No InstalledExchange here, unlike the other encoding tests, so there is no SVG codec to
    // call. The error has to come before the stroke, flag or events are treated as if a save had
    // happened.
    Layered f;
    try {
        f.E->Files().EncodeDocumentAsBytes("svgz", "art.svgz", SvgExportProfile::Flatten, nullptr);
        ADD_FAILURE() << "SVG encoded without a codec";
    } catch (const NotSupportedError& e) {
        EXPECT_STREQ(e.what(), "SVG files are not available in this build.");
    }
    EXPECT_THROW(f.E->Files().EncodeDocumentAsBytes("nosuch", "art.nosuch", SvgExportProfile::Editable, nullptr),
                 Exception);
    EXPECT_TRUE(f.Doc().Modified);
    EXPECT_TRUE(f.Events->Seen.empty());
}

// A preview goes by the extension of the path and writes nothing, so the paths need not exist.
// Unknown, planned and absent extensions are refused with NotSupportedError, and the first two
// have messages of their own.
TEST(EngineSaveTest, ConversionPreviewsNameTheTargetFormat) {
    Layered f;
    try {
        f.E->Files().PreviewConversionLosses("out/picture.xyz");
        ADD_FAILURE();
    } catch (const NotSupportedError& e) {
        EXPECT_STREQ(e.what(), "No built-in writer owns the extension of 'out/picture.xyz'");
    }
    try {
        // The upper-case extension is recognised as XCF, which gives the specific message instead
        // of the one for an unknown extension.
        f.E->Files().PreviewConversionLosses("picture.XCF");
        ADD_FAILURE();
    } catch (const NotSupportedError& e) {
        EXPECT_STREQ(e.what(), "GIMP XCF is a planned format and cannot be written yet");
    }
    EXPECT_THROW(f.E->Files().PreviewConversionLosses("no-extension"), NotSupportedError);

    const ConversionResult flat = f.E->Files().PreviewConversionLosses("picture.png");
    EXPECT_EQ(flat.TargetFormat, DocumentFormatKind::Raster);
    // An assertion, not an expectation, because the next line reads the first element.
    ASSERT_FALSE(flat.Losses.empty());
    EXPECT_EQ(flat.Losses[0].Key, "LayerStack");
    EXPECT_TRUE(f.E->Files().PreviewConversionLosses("picture.durv").IsLossless());
}

TEST(EngineSaveTest, SetColorModeDeclaresTheModeOnce) {
    Layered f;
    Document& doc = EngineTestAccess::Doc(*f.E);
    // Cleared by hand, since the fixture starts modified and a call that changes nothing could not
    // be told from one that does.
    doc.Modified = false;
    // The document is in RGB already, so asking for it again must leave no trace: no flag and no
    // event.
    f.E->Geometry().SetColorMode(ColorMode::Rgb);
    EXPECT_FALSE(doc.Modified);
    EXPECT_TRUE(f.Events->Seen.empty());

    // A copy, not a reference. Changing the mode declares it without converting the layer, so the
    // pixels must still equal this copy afterwards.
    const Bytes pixels = doc.Layers[0]->Pixels;
    f.E->Geometry().SetColorMode(ColorMode::Lab);
    EXPECT_EQ(doc.ColorMode, ColorMode::Lab);
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(doc.Layers[0]->Pixels, pixels);
    EXPECT_EQ(doc.History.EntryCount(), 1);
    ASSERT_EQ(f.Events->Seen.size(), 1u);
    EXPECT_EQ(f.Events->Seen[0], (std::pair<std::string, std::string>{"color_mode_changed", R"({"mode":"Lab"})"}));
    // The newest entry carries the mode, so stepping back to it keeps Lab.
    ASSERT_NE(doc.TopDeclaredMetadata, nullptr);
    EXPECT_EQ(doc.TopDeclaredMetadata->ColorMode, ColorMode::Lab);
}

// The files a flat save writes, byte for byte: a camera photo opened from
// its file (its camera data and colour profile carried into the new file)
// and a canvas of two layers with clear and half-clear parts (filled with
// white in a JPEG). The work the save does around its encoder leaves them
// as they were; encoding the document in memory gives the same bytes where
// nothing is carried over.
TEST(EngineSaveTest, FlatSavesWriteTheSameBytes) {
    ScratchFolder folder;
    const std::filesystem::path data(ZAMO_TEST_DATA_DIR);
    // The one-pixel canvas is a placeholder that OpenImage replaces with the photo.
    Engine photo("Photo", 1, 1, false);
    photo.Files().OpenImage(data / "io/metadata/camera.jpg");
    Engine layered("Layered", 24, 16, true);
    layered.Painting().DrawRect(2, 2, 20, 12, {200, 40, 90, 255}, true, 1);
    layered.LayerList().AddLayer("Upper");
    layered.Painting().DrawRect(8, 5, 24, 16, {30, 150, 220, 128}, true, 1);
    for (const auto& [engine, name] : {std::pair{&photo, "photo"}, std::pair{&layered, "layered"}}) {
        for (const char* format : {"png", "tif", "jpg"}) {
            const std::string file = std::string(name) + "." + format;
            SCOPED_TRACE(file);
            // Reference files stored with the test data. Since every byte counts, a deliberate
            // change to an encoder's output also means replacing the files here.
            const Bytes expected = ReadFile(data / "io/flat-save" / file);
            engine->Files().SaveAs(folder / file, format, nullptr);
            EXPECT_EQ(ReadFile(folder / file), expected);
            // The photo is left out because its saved file carries data over from the file it was
            // opened from, which the in-memory comparison does not cover.
            if (engine == &layered) {
                EXPECT_EQ(engine->Files().EncodeDocumentAsBytes(format, file, SvgExportProfile::Editable, nullptr),
                          expected);
            }
        }
    }
}

// A flat file prints at the document's size: PNG, TIFF and JPEG record its
// resolution, a copy encoded in memory too, and the file opens at it again.
// A photo whose EXIF gave its resolution, set to another, says the new one
// there as well (a TIFF's EXIF resolution is its own).
TEST(EngineSaveTest, FlatFilesRecordTheDocumentsResolution) {
    ScratchFolder folder;
    const std::filesystem::path data(ZAMO_TEST_DATA_DIR);
    Engine print("Print", 6, 4, false);
    EngineTestAccess::Doc(print).ResolutionPpi = 300;
    Engine photo("Photo", 1, 1, false);
    photo.Files().OpenImage(data / "io/resolution/exif-240ppi.jpg");
    // Confirms the starting point: 240 was read from the file, so finding 150 later proves that
    // the old value was overridden and not merely absent.
    EXPECT_FLOAT_EQ(photo.GetDocument().ResolutionPpi, 240);
    EngineTestAccess::Doc(photo).ResolutionPpi = 150;
    for (const auto& [engine, ppi] : {std::pair{&print, 300.0}, std::pair{&photo, 150.0}}) {
        for (const char* format : {"png", "tif", "jpg"}) {
            const std::filesystem::path file = folder / (engine->GetDocument().Name + "." + format);
            SCOPED_TRACE(file.filename().string());
            engine->Files().SaveAs(file, format, nullptr);
            // The saved file and the in-memory copy go through the same check, so neither route
            // can leave out the resolution unnoticed.
            for (const std::optional<double> recorded :
                 {FileResolution::Read(file), FileResolution::Read(engine->Files().EncodeFlatCopy(format, nullptr))}) {
                ASSERT_TRUE(recorded.has_value());
                EXPECT_NEAR(*recorded, ppi, 0.01);
            }
            // Reading the recorded number is not enough. Opening the file in a new engine also
            // shows that the document takes it over.
            Engine reopened("Reopened", 1, 1, false);
            reopened.Files().OpenImage(file);
            EXPECT_NEAR(reopened.GetDocument().ResolutionPpi, ppi, 0.01);
        }
    }
}

// A layered file in another RGB space than sRGB gives its pixels as they
// are: a flat file of them embeds the profile, or every other program shows
// them as sRGB. A grey file's profile does not describe the colour pixels a
// flat file holds, and stays behind.
TEST(EngineSaveTest, FlatFilesOfALayeredFileEmbedItsColourProfile) {
    ScratchFolder folder;
    const std::filesystem::path data(ZAMO_TEST_DATA_DIR);
    // An empty description means that no profile may be embedded, which is what ProfileDescription
    // returns for a file without one.
    for (const auto& [source, description] :
         {std::pair{"a98-rgb.psd", "Artifex Software A98 ICC Profile"}, std::pair{"grey-profile.psd", ""}}) {
        Engine engine("Layered", 1, 1, false);
        engine.Files().ImportPsd(data / "io/profiles" / source);
        for (const char* format : {"png", "jpg", "tif", "webp"}) {
            const std::filesystem::path file = folder / (std::string(source) + "." + format);
            SCOPED_TRACE(file.filename().string());
            engine.Files().SaveAs(file, format, nullptr);
            for (const Bytes& written : {ReadFile(file), engine.Files().EncodeFlatCopy(format, nullptr)}) {
                EXPECT_EQ(ProfileDescription(written), description);
                // Embedding a profile rewrites part of the file, so the result is decoded once
                // more. A width of 4 shows that the image data is still readable.
                EXPECT_EQ(ImageCodecs::LoadRgba(written, format).Width, 4) << "the file still opens";
                // WebP is exempt from the resolution check but not from the profile and decoding
                // checks above.
                if (std::string_view(format) != "webp") {
                    EXPECT_EQ(FileResolution::Read(written), 72.0) << "the resolution stays beside the profile";
                }
            }
        }
    }
}

}  // namespace
}  // namespace zamo
