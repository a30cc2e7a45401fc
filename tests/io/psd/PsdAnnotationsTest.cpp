/*
 * Builds annotation blocks in memory and checks them at two levels: PsdAnnotations::Write and Read
 * alone, and whole files passed through the exporter and importer. One test also has psd_tools
 * list the notes, so the layout is judged by a reader other than our own. The tests patch single
 * bytes of written blocks, so they depend on the block's big-endian header and record layout.
 */
#include "io/psd/PsdAnnotations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "io/psd/PsdExporter.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdOracle.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;

PsdNote Note(double x, double y, std::string author, std::string text, std::string modified,
             std::optional<std::array<float, 3>> color, bool open) {
    PsdNote note;
    note.X = x;
    note.Y = y;
    note.Author = std::move(author);
    note.Text = std::move(text);
    note.Modified = std::move(modified);
    // Color stays null when no colour is given, which is how a note without one is represented.
    if (color) note.Color = std::make_shared<const std::array<float, 3>>(*color);
    note.Open = open;
    return note;
}

// A one-layer document whose global region holds the given blocks.
std::vector<uint8_t> Document(std::vector<PsdRawTaggedBlock> global) {
    // Eight by six pixels of four bytes each; the same buffer serves as the layer's pixels and as
    // the merged image.
    std::vector<uint8_t> pixels(8 * 6 * 4, 200);
    LayerList layers{Layer::WithPixels("Paper", 8, 6, pixels, LayerType::Raster)};
    return PsdExporter::ExportPsdBytes(layers, 8, 6, pixels, ColorMode::Rgb, BitsPerChannel::Eight, global, false);
}

fs::path WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    const fs::path path = fs::temp_directory_path() / ("zamo-anno-" + std::to_string(::getpid()) + "-" + name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // another process opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A sound note as another program writes one: kind, flags, rectangles,
// colour, three strings and a short sample block.
std::vector<uint8_t> SoundRecord() {
    std::vector<uint8_t> r = {0, 0, 0, 0, 's', 'n', 'd', 'A', 1, 0, 0, 1};
    r.insert(r.end(), 32, 0);
    r.insert(r.end(), 10, 0);
    for (int i = 0; i < 3; ++i) r.insert(r.end(), {0, 0});
    r.insert(r.end(), {0, 0, 0, 16, 's', 'n', 'd', 'M', 0, 0, 0, 4, 1, 2, 3, 4});
    // The record's length counts its own four bytes: 12 + 32 + 10 + 6 + 16 = 76, which fits the
    // low byte.
    r[3] = static_cast<uint8_t>(r.size());
    return r;
}

TEST(PsdAnnotationsTest, NotesTravelThroughAPsdFileThatOtherReadersUnderstand) {
    const std::vector<PsdNote> notes = {
        Note(12, 30.6, "Ann", "Sky\nbluer, s\u00FC\u00DF", "2026-12-29 10:00:00", std::array{1.0f, 0.88f, 0.4f}, true),
        Note(-4, 5, "Bob", "", "2026-01-02 03:04:05", std::nullopt, false)};
    const std::vector<uint8_t> block = PsdAnnotations::Write(PsdNotes(notes));
    const std::vector<uint8_t> file = Document({{"Anno", block}});
    const fs::path path = WriteFile("notes.psd", file);

    const std::optional<std::string> listed = test::RunPsdToolsScript("psd_annotations.py", path);
    if (!listed) {
        // The skip leaves the test at once, so the file has to be removed first.
        fs::remove(path);
        GTEST_SKIP() << "psd_tools is not installed";
    }
    // Rectangles are listed top, left, bottom, right and are 32 pixels a side: y 30.6 rounds to
    // 31, giving 31,12,63,44. Colour components are scaled to 16 bits, 0.88 * 65535 rounding to
    // 57671; the second note has no colour and is written with the same values.
    EXPECT_EQ(*listed,
              "txtA|1|31,12,63,44|0:65535,57671,26214|Ann|2026-12-29 10:00:00|Sky\\nbluer, s\u00FC\u00DF\n"
              "txtA|0|5,-4,37,28|0:65535,57671,26214|Bob|2026-01-02 03:04:05|\n");
    fs::remove(path);

    // Our own import takes the notes into the document's list and keeps the
    // block's bytes for the next export; the block leaves the round trip.
    const PsdImportResult imported = PsdImporter::ImportPsdDocumentFromBytes(file);
    ASSERT_TRUE(imported.Notes);
    ASSERT_EQ(imported.Notes->Notes.size(), 2u);
    const PsdNote& first = imported.Notes->Notes[0];
    EXPECT_EQ(first.X, 12);
    EXPECT_EQ(first.Y, 31) << "positions are whole pixels in the file";
    EXPECT_EQ(first.Author, "Ann");
    EXPECT_EQ(first.Text, "Sky\nbluer, s\u00FC\u00DF");
    EXPECT_EQ(first.Modified, "2026-12-29 10:00:00");
    EXPECT_TRUE(first.Open);
    ASSERT_TRUE(first.Color);
    // One 16-bit step is the most that storing the colour may change it.
    EXPECT_NEAR((*first.Color)[1], 0.88f, 1.0f / 65535);
    EXPECT_FALSE(imported.Notes->Notes[1].Open);
    EXPECT_EQ(imported.Notes->Extra, block);
    if (imported.DocumentRoundTrip) {
        for (const PsdRawTaggedBlock& b : *imported.DocumentRoundTrip) EXPECT_NE(b.Key, "Anno");
    }
}

TEST(PsdAnnotationsTest, UneditedNotesKeepTheirBytesAndEditedOnesKeepTheSoundNotes) {
    // Two text notes around a sound note, as read from a file.
    std::vector<uint8_t> block = PsdAnnotations::Write(
        PsdNotes({Note(1, 2, "A", "one", "d1", std::nullopt, true), Note(3, 4, "B", "two", "d2", std::nullopt, true)}));
    const std::vector<uint8_t> sound = SoundRecord();
    // Byte 7 is the low byte of the record count, raised from two to three for the sound record
    // appended next.
    block[7] = 3;
    block.insert(block.end(), sound.begin(), sound.end());

    std::optional<PsdNotes> read = PsdAnnotations::Read(block);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Notes.size(), 2u) << "the sound note is not a text note";
    EXPECT_EQ(PsdAnnotations::Write(*read), block) << "nothing changed, nothing rewritten";

    read->Notes[1].Text = "two, edited";
    read->Notes.erase(read->Notes.begin());
    const std::vector<uint8_t> edited = PsdAnnotations::Write(*read);
    // Must stop the test on failure, as the comparison below steps back sound.size() bytes from
    // the end.
    ASSERT_TRUE(edited.size() >= sound.size());
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), edited.end() - static_cast<ptrdiff_t>(sound.size())));
    const std::optional<PsdNotes> again = PsdAnnotations::Read(edited);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->Notes.size(), 1u);
    EXPECT_EQ(again->Notes[0].Text, "two, edited");

    // Every note removed and none of another kind: no block at all.
    EXPECT_TRUE(PsdAnnotations::Write(PsdNotes()).empty());
    PsdNotes cleared;
    // Extra still holds the text note that the empty list no longer has; writing must not bring it
    // back.
    cleared.Extra = PsdAnnotations::Write(PsdNotes({Note(0, 0, "A", "x", "", std::nullopt, true)}));
    EXPECT_TRUE(PsdAnnotations::Write(cleared).empty());
}

TEST(PsdAnnotationsTest, ABlockThatDoesNotReadToItsEndStaysAsItWas) {
    const std::vector<uint8_t> whole =
        PsdAnnotations::Write(PsdNotes({Note(1, 2, "A", "text", "d", std::nullopt, true)}));
    std::vector<uint8_t> countTooHigh = whole;
    // Promises a second record where the data ends after the first.
    countTooHigh[7] = 2;
    std::vector<uint8_t> lengthTooLong = whole;
    // Byte 11 is the low byte of the first record's length, which now runs past the end of the
    // block.
    lengthTooLong[11] = 0xF0;
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 3);
    for (const std::vector<uint8_t>* damaged :
         std::vector<const std::vector<uint8_t>*>{&countTooHigh, &lengthTooLong, &cut}) {
        // One unreadable record refuses the whole block, so no partial list can replace the
        // original bytes on export.
        EXPECT_FALSE(PsdAnnotations::Read(*damaged));
        const PsdImportResult imported = PsdImporter::ImportPsdDocumentFromBytes(Document({{"Anno", *damaged}}));
        EXPECT_FALSE(imported.Notes);
        ASSERT_TRUE(imported.DocumentRoundTrip);
        bool kept = false;
        for (const PsdRawTaggedBlock& b : *imported.DocumentRoundTrip)
            kept = kept || (b.Key == "Anno" && std::equal(damaged->begin(), damaged->end(), b.Data.begin()));
        EXPECT_TRUE(kept) << "the block rides along for the next export";
    }
}

}  // namespace
}  // namespace zamo::psd
