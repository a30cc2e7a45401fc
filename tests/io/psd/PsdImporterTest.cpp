#include "io/psd/PsdImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <unistd.h>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Parallel.h"
#include "io/ExchangeFormats.h"
#include "io/IoTestSupport.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdOracle.h"
#include "io/psd/PsdReader.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Fixtures() { return test::PsdFixtures(); }

std::vector<uint8_t> ReadFixture(const fs::path& path) { return ReadFileBytes(path, uint64_t{1} << 30); }

// A minimal PSD builder: header, empty colour mode data and resources, and
// the layer section given.
struct PsdBytes {
    std::vector<uint8_t> Bytes;
    void U8(uint8_t v) { Bytes.push_back(v); }
    void U16(uint16_t v) { U8(v >> 8), U8(v & 0xFF); }
    void U32(uint32_t v) { U16(v >> 16), U16(v & 0xFFFF); }
    void Text(std::string_view t) { Bytes.insert(Bytes.end(), t.begin(), t.end()); }
    void Header(uint16_t version, uint16_t channels, uint32_t w, uint32_t h, uint16_t depth, uint16_t mode) {
        Text("8BPS"), U16(version), U32(0), U16(0), U16(channels), U32(h), U32(w), U16(depth), U16(mode);
    }
};

// One 8-bit RGB layer record with raw channels of a single colour, plus its
// channel data, as a layer section of `count` (stored as given) copies.
std::vector<uint8_t> LayeredFile(int16_t storedCount, int layers, uint32_t w, uint32_t h) {
    PsdBytes records;
    records.U16(static_cast<uint16_t>(storedCount));
    for (int i = 0; i < layers; ++i) {
        records.U32(0), records.U32(0), records.U32(h), records.U32(w);
        records.U16(4);
        for (int16_t id : {int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{2}})
            records.U16(static_cast<uint16_t>(id)), records.U32(2 + w * h);
        records.Text("8BIMnorm"), records.U8(200), records.U8(0), records.U8(0), records.U8(0);
        const std::string name = "L" + std::to_string(i);
        const size_t padding = (4 - (1 + name.size()) % 4) % 4;
        records.U32(static_cast<uint32_t>(4 + 4 + 1 + name.size() + padding));  // mask, ranges, padded name
        records.U32(0), records.U32(0), records.U8(static_cast<uint8_t>(name.size())), records.Text(name);
        for (size_t k = 0; k < padding; ++k) records.U8(0);
    }
    for (int i = 0; i < layers; ++i)
        for (uint8_t value : {uint8_t{255}, uint8_t{10}, uint8_t{20}, uint8_t{30}}) {
            records.U16(0);
            for (uint32_t p = 0; p < w * h; ++p) records.U8(static_cast<uint8_t>(value + i));
        }
    PsdBytes file;
    file.Header(1, 3, w, h, 8, 3);
    file.U32(0), file.U32(0);
    file.U32(static_cast<uint32_t>(records.Bytes.size() + 4 + 4));
    file.U32(static_cast<uint32_t>(records.Bytes.size()));
    file.Bytes.insert(file.Bytes.end(), records.Bytes.begin(), records.Bytes.end());
    file.U32(0);
    file.U16(0);
    for (uint32_t p = 0; p < 3 * w * h; ++p) file.U8(0);
    return file.Bytes;
}

TEST(PsdContainerTest, PackBitsRunsAndLiterals) {
    struct Case {
        std::vector<uint8_t> Input;
        std::vector<uint8_t> Packed;
    };
    const std::vector<uint8_t> run128(128, 7);
    std::vector<uint8_t> run129(129, 7);
    const std::vector<Case> cases = {
        {run128, {0x81, 7}},
        {run129, {0x81, 7, 0, 7}},
        {{'A', 'A', 'B', 'C', 'C'}, {4, 'A', 'A', 'B', 'C', 'C'}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PsdReader::PackBitsCompress(c.Input), c.Packed);
        std::vector<uint8_t> out(c.Input.size());
        EXPECT_EQ(PsdReader::PackBitsDecompress(c.Packed, out), c.Input.size());
        EXPECT_EQ(out, c.Input);
    }
    // A run longer than the room left writes nothing of itself; -128 is a no-op.
    std::vector<uint8_t> out(3, 9);
    EXPECT_EQ(PsdReader::PackBitsDecompress(std::vector<uint8_t>{0x80, 0, 1, 0xFD, 5}, out), 1u);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 9, 9}));
}

TEST(PsdContainerTest, LayerMaskBodyShortAndLongForms) {
    std::vector<uint8_t> body(36, 0);
    StoreU32BE(body.data() + 0, 1), StoreU32BE(body.data() + 4, 2), StoreU32BE(body.data() + 8, 11);
    StoreU32BE(body.data() + 12, 12);
    body[16] = 255;
    body[17] = 1;  // relative to the layer
    body[18] = 1;
    StoreU32BE(body.data() + 20, 3), StoreU32BE(body.data() + 28, 5);
    const auto shortForm = PsdLayerMaskHeader::Parse(std::span(body).first(20), false, 10, 20);
    ASSERT_TRUE(shortForm);
    EXPECT_EQ(shortForm->Top, 21);
    EXPECT_EQ(shortForm->Left, 12);
    EXPECT_EQ(shortForm->Bottom, 31);
    EXPECT_FALSE(shortForm->HasReal);
    const auto longForm = PsdLayerMaskHeader::Parse(body, true, 10, 20);
    ASSERT_TRUE(longForm && longForm->HasReal);
    EXPECT_EQ(longForm->RealTop, 23);
    EXPECT_EQ(longForm->RealBottom, 25);
    EXPECT_FALSE(PsdLayerMaskHeader::Parse(std::span(body).first(17), false, 0, 0));
    // Parameters announced but cut off.
    body[17] = 0x10;
    EXPECT_THROW(PsdLayerMaskHeader::Parse(std::span(body).first(18), false, 0, 0), ArgumentError);
}

TEST(PsdImporterTest, RefusesWhatIsNotAPsd) {
    const std::string signature = "Not a PSD/PSB document: expected the 8BPS file signature.";
    EXPECT_EQ(test::MessageOf([] {
                  PsdImporter::ImportPsdDocumentFromBytes(std::vector<uint8_t>{'8', 'B', 'P'});
              }),
              signature);
    std::vector<uint8_t> file = LayeredFile(1, 1, 2, 2);
    for (size_t i = 0; i < 4; ++i) {
        std::vector<uint8_t> wrong = file;
        wrong[i] ^= 0x20;
        EXPECT_EQ(test::MessageOf([&] { PsdImporter::ImportPsdDocumentFromBytes(wrong); }), signature);
    }
    file[5] = 3;
    EXPECT_EQ(test::MessageOf([&] { PsdImporter::ImportPsdDocumentFromBytes(file); }),
              "Unsupported PSD/PSB version 3; only version 1 (PSD) and version 2 (PSB) are defined.");
}

TEST(PsdImporterTest, NegativeLayerCountReadsItsAbsoluteValue) {
    const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(LayeredFile(-3, 3, 2, 2));
    ASSERT_EQ(result.Layers.size(), 3u);
    EXPECT_EQ(result.Layers[0]->Name, "L0");
    EXPECT_EQ(result.Layers[2]->Name, "L2");
    EXPECT_NEAR(result.Layers[1]->Opacity, 200 / 255.0f, 1e-6);
    EXPECT_EQ(result.Layers[1]->Pixels,
              (std::vector<uint8_t>{11, 21, 31, 0, 11, 21, 31, 0, 11, 21, 31, 0, 11, 21, 31, 0}));
}

// A merged image with transparency stores its colour matted on white (RGB
// and grey); opening it as a layer takes the matte off. A fully transparent
// pixel keeps its stored colour, an opaque one is as stored.
TEST(PsdImporterTest, MergedTransparencyComesBackStraight) {
    const struct {
        uint16_t Mode, Channels;
        std::vector<std::vector<uint8_t>> Planes;  // three pixels each
        std::vector<uint8_t> Expected;
    } cases[] = {
        {3,
         4,
         {{127, 255, 10}, {177, 255, 20}, {255, 255, 30}, {128, 0, 255}},
         {0, 100, 255, 128, 255, 255, 255, 0, 10, 20, 30, 255}},
        {1, 2, {{177, 255, 40}, {128, 0, 255}}, {100, 100, 100, 128, 255, 255, 255, 0, 40, 40, 40, 255}},
        // Without a transparency channel nothing is matted.
        {3,
         3,
         {{127, 255, 10}, {177, 255, 20}, {255, 255, 30}},
         {127, 177, 255, 255, 255, 255, 255, 255, 10, 20, 30, 255}},
    };
    for (const auto& c : cases) {
        PsdBytes file;
        file.Header(1, c.Channels, 3, 1, 8, c.Mode);
        file.U32(0), file.U32(0), file.U32(0);
        file.U16(0);
        for (const auto& plane : c.Planes) file.Bytes.insert(file.Bytes.end(), plane.begin(), plane.end());
        const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(file.Bytes);
        ASSERT_EQ(result.Layers.size(), 1u) << c.Mode;
        EXPECT_EQ(std::vector<uint8_t>(result.Layers[0]->Pixels.begin(), result.Layers[0]->Pixels.end()), c.Expected)
            << "mode " << c.Mode << ", " << c.Channels << " channels";
    }
}

TEST(PsdImporterTest, ADamagedLayerBecomesANoteAndTheOthersOpen) {
    std::vector<uint8_t> file = LayeredFile(2, 2, 2, 2);
    // The second layer's rectangle claims 5000 x 5000 pixels that its few
    // raw channel bytes cannot hold: nothing that size is allocated.
    const size_t secondRecord = 26 + 4 + 4 + 4 + 4 + 2 + (16 + 2 + 4 * 6 + 8 + 4 + 4 + 12);
    StoreU32BE(file.data() + secondRecord + 8, 5000);
    StoreU32BE(file.data() + secondRecord + 12, 5000);
    const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(file);
    ASSERT_EQ(result.Layers.size(), 2u);
    EXPECT_EQ(result.Layers[0]->Pixels.size(), 16u);
    EXPECT_TRUE(result.Layers[1]->Pixels.empty());
    ASSERT_TRUE(result.Layers[1]->ImportNotes);
    EXPECT_EQ(result.Layers[1]->ImportNotes->at(0).rfind("psd.layer.damaged:L1->", 0), 0u);
}

TEST(PsdImporterTest, TruncatedAndMutatedFixturesFailCleanly) {
    const std::vector<fs::path> files = Fixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    for (const fs::path& path : files) {
        const std::vector<uint8_t> bytes = ReadFixture(path);
        if (bytes.size() > (1u << 18)) continue;
        // Cuts at the places the sections start and at a spread of others,
        // and single-byte changes over the header and the first sections.
        for (size_t cut : {size_t{10}, size_t{26}, size_t{30}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
            if (cut >= bytes.size()) continue;
            try {
                PsdImporter::ImportPsdDocumentFromBytes(std::span(bytes).first(cut));
            } catch (const Exception&) {}
        }
        for (size_t at = 12; at < std::min<size_t>(bytes.size(), 400); at += 13) {
            std::vector<uint8_t> mutated = bytes;
            mutated[at] ^= 0xFF;
            try {
                PsdImporter::ImportPsdDocumentFromBytes(mutated);
            } catch (const Exception&) {}
        }
    }
}

// Channels and records decode on all cores; the layers must not depend on
// the order in which the tasks finish.
TEST(PsdImporterTest, ParallelDecodingGivesTheSerialLayers) {
    std::vector<fs::path> files = Fixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    auto layersOf = [](const std::vector<uint8_t>& bytes) {
        std::vector<std::string> out;
        for (const auto& layer : PsdImporter::ImportPsdDocumentFromBytes(bytes).Layers) {
            std::string line = layer->Name + '|' + std::to_string(layer->Width) + 'x' + std::to_string(layer->Height);
            line.append(layer->Pixels.begin(), layer->Pixels.end());
            if (layer->Mask) line.append(layer->Mask->begin(), layer->Mask->end());
            if (layer->ImportNotes)
                for (const auto& note : *layer->ImportNotes) line += '|' + note;
            out.push_back(std::move(line));
        }
        return out;
    };
    // A file of many small layers as well, where the tasks interleave most.
    std::vector<std::vector<uint8_t>> inputs = {LayeredFile(40, 40, 33, 17)};
    for (const fs::path& path : files) inputs.push_back(ReadFixture(path));
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::vector<std::string> serial;
        {
            const ScopedForceSerial force;
            serial = layersOf(inputs[i]);
        }
        EXPECT_EQ(layersOf(inputs[i]), serial) << (i == 0 ? "40 layers" : files[i - 1].filename().string());
    }
}

// What the model cannot reproduce of a record becomes a note on its layer.
TEST(PsdImporterTest, RecordsThatLoseSomethingCarryNotes) {
    struct Case {
        const char* What;
        std::function<void(LayerRecord&)> Set;
        std::vector<std::string> Notes;
    };
    const auto effect = std::make_shared<LayerEffect>();
    const std::vector<Case> cases = {
        {"an unknown colour label",
         [](LayerRecord& r) { r.DroppedMetadataKeys = "lclr"; },
         {"psd.metadata.dropped:lclr"}},
        {"a feathered mask",
         [](LayerRecord& r) {
             r.Mask = MaskInfo{};
             r.Mask->UserMaskFeather = 2.5;
         },
         {"psd.mask.feather-unapplied:L"}},
        {"a far reference point",
         [&](LayerRecord& r) {
             r.ReferencePoint = std::array{1.0, 2.5};
             r.Effects = {effect};
         },
         {"psd.effect.reference-point:1,2.5"}},
        {"a near reference point",
         [&](LayerRecord& r) {
             r.ReferencePoint = std::array{0.25, 0.4};
             r.Effects = {effect};
         },
         {}},
        {"a reference point without effects",
         [](LayerRecord& r) {
             r.ReferencePoint = std::array{7.0, 7.0};
         },
         {}},
        {"type without pixels", [](LayerRecord& r) { r.Text = TextData{}; }, {"psd.text.unrendered:L"}},
    };
    for (const Case& c : cases) {
        ParsedLayerData p;
        p.Record.Name = "L";
        c.Set(p.Record);
        std::vector<ParsedLayerData> parsed;
        parsed.push_back(std::move(p));
        std::vector<std::string> documentNotes;
        const LayerList layers = PsdImporter::AssembleLayers(std::move(parsed), documentNotes, 10, 10);
        ASSERT_EQ(layers.size(), 1u) << c.What;
        EXPECT_EQ(layers[0]->ImportNotes.value_or(std::vector<std::string>{}), c.Notes) << c.What;
    }
    // A pattern overlay's tiles start at the reference point, which joins
    // its phase as a place on the layer; that needs no note.
    {
        ParsedLayerData p;
        p.Record.Name = "L";
        p.Record.Left = 3, p.Record.Top = 4, p.Record.Right = 5, p.Record.Bottom = 6;
        p.Width = 2, p.Height = 2;
        p.Pixels.assign(2 * 2 * 4, 255);
        p.Record.ReferencePoint = std::array{10.0, 6.0};
        const auto pattern = std::make_shared<LayerEffect>();
        pattern->SetKind("PatternOverlay");
        pattern->SetOffsetHorizontal(1);
        p.Record.Effects = {pattern};
        std::vector<ParsedLayerData> parsed;
        parsed.push_back(std::move(p));
        std::vector<std::string> documentNotes;
        const LayerList layers = PsdImporter::AssembleLayers(std::move(parsed), documentNotes, 10, 10);
        ASSERT_EQ(layers.size(), 1u);
        ASSERT_EQ(layers[0]->Effects.size(), 1u);
        EXPECT_EQ(layers[0]->Effects[0]->OffsetHorizontal(), 8.0f);
        EXPECT_EQ(layers[0]->Effects[0]->OffsetVertical(), 2.0f);
        EXPECT_FALSE(layers[0]->ImportNotes);
        // An export writes the point back from the phase, so the tiles stay
        // where they were, and move with the layer once it moved.
        const std::vector<uint8_t> composite(10 * 10 * 4, 255);
        for (const float moved : {0.0f, 3.0f}) {
            layers[0]->OffsetX += moved;
            const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(PsdExporter::ExportPsdBytes(
                layers, 10, 10, composite, ColorMode::Rgb, BitsPerChannel::Eight, {}, false));
            ASSERT_EQ(back.Layers.size(), 1u);
            ASSERT_EQ(back.Layers[0]->Effects.size(), 1u);
            EXPECT_EQ(back.Layers[0]->Effects[0]->OffsetHorizontal(), 8.0f) << moved;
            EXPECT_EQ(back.Layers[0]->Effects[0]->OffsetVertical(), 2.0f) << moved;
        }
    }
    // A pattern fill without stored pixels tiles from the reference point
    // too, plus its own phase.
    {
        PsdFillLayers::EmbeddedPattern tile;
        tile.Id = "p", tile.Width = 2, tile.Height = 1;
        tile.Rgba = {10, 0, 0, 255, 20, 0, 0, 255};
        tile.Gray = {10, 20};
        const std::vector<PsdFillLayers::EmbeddedPattern> patterns = {tile};
        const struct {
            std::optional<std::array<double, 2>> Point;
            float Phase;
            std::vector<uint8_t> Row;
        } cases[] = {
            {std::nullopt, 0, {10, 20, 10, 20}},
            {std::array{3.0, 0.0}, 0, {20, 10, 20, 10}},
            {std::array{3.0, 0.0}, 1, {10, 20, 10, 20}},
        };
        for (const auto& c : cases) {
            ParsedLayerData p;
            p.Record.Name = "fill";
            p.Record.Right = 4, p.Record.Bottom = 1;
            p.Record.PatternFill = PsdFillLayers::PatternFill{"p", "", 100, c.Phase, 0};
            p.Record.ReferencePoint = c.Point;
            std::vector<ParsedLayerData> parsed;
            parsed.push_back(std::move(p));
            std::vector<std::string> documentNotes;
            const LayerList layers = PsdImporter::AssembleLayers(std::move(parsed), documentNotes, 4, 1, patterns);
            ASSERT_EQ(layers.size(), 1u);
            ASSERT_EQ(layers[0]->Pixels.size(), 16u);
            std::vector<uint8_t> row;
            for (size_t x = 0; x < 4; ++x) row.push_back(layers[0]->Pixels[4 * x]);
            EXPECT_EQ(row, c.Row) << (c.Point ? (*c.Point)[0] : -1) << " + " << c.Phase;
        }
    }
    // A group's knockout and interior blending are dropped; a layer's
    // knockout is applied and kept for export without a note, and its two
    // blending options are set from their flag bytes (the first of four).
    std::vector<ParsedLayerData> parsed(3);
    parsed[0].Record.IsSectionEnd = true;
    parsed[1].Record.Name = "inside";
    parsed[1].Record.Knockout = 1;
    parsed[1].Record.BlendClipped = 0x01000000;
    parsed[1].Record.BlendInterior = 0x00000001;
    parsed[2].Record.Name = "G";
    parsed[2].Record.IsGroupOpener = true;
    parsed[2].Record.Knockout = 1;
    parsed[2].Record.BlendInterior = 0x01000000;
    parsed[2].Record.BlendClipped = 0x01000000;
    std::vector<std::string> documentNotes;
    const LayerList layers = PsdImporter::AssembleLayers(std::move(parsed), documentNotes, 10, 10);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_FALSE(layers[0]->ImportNotes);
    EXPECT_TRUE(layers[0]->Knockout);
    EXPECT_TRUE(layers[0]->BlendClippedAsGroup);
    EXPECT_FALSE(layers[0]->BlendInteriorAsGroup);
    EXPECT_FALSE(layers[1]->Knockout);
    EXPECT_FALSE(layers[1]->BlendClippedAsGroup);
    EXPECT_FALSE(layers[1]->BlendInteriorAsGroup);
    EXPECT_EQ(layers[1]->ImportNotes.value_or(std::vector<std::string>{}),
              (std::vector<std::string>{"psd.knockout.dropped:", "psd.clipping.interior-dropped:"}));
}

TEST(PsdImporterTest, EveryFixtureOpensAndMatchesPsdTools) {
    const std::vector<fs::path> files = Fixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const bool oracle = PsdToolsAvailable();
    int compared = 0;
    std::vector<std::string> differences;
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        PsdImportResult result;
        try {
            result = ExchangeFormats::Psd()->ImportPsdDocument(path);
        } catch (const std::exception& error) {
            ADD_FAILURE() << name << " does not open: " << error.what();
            continue;
        }
        EXPECT_GT(result.CanvasWidth, 0) << name;
        if (!oracle) continue;
        const std::optional<std::vector<std::string>> theirs = PsdToolsTree(path);
        if (!theirs) continue;  // psd_tools refuses it
        ++compared;
        std::vector<std::string> ours = OurTree(result);
        // A fill layer whose record stores no pixels is drawn from its colour
        // and vector mask, so it has a rectangle where psd_tools reads none.
        for (size_t i = 0; i < std::min(ours.size(), theirs->size()); ++i) {
            auto field = [](const std::string& line, size_t n) {
                size_t from = 0;
                for (size_t k = 0; k < n; ++k) from = line.find('|', from) + 1;
                return std::pair(from, line.find('|', from) - from);
            };
            const auto [at, length] = field((*theirs)[i], 7);
            if ((*theirs)[i].compare(at, length, "0,0,0,0") != 0) continue;
            const auto [ourAt, ourLength] = field(ours[i], 7);
            ours[i].replace(ourAt, ourLength, "0,0,0,0");
        }
        // psd_tools shows a file without layer records as no layers; we open its
        // merged image as one.
        if (theirs->empty() && ours.size() == 1) continue;
        if (ours != *theirs) {
            std::ostringstream text;
            text << name << ":\n  ours:\n";
            for (const auto& l : ours) text << "    " << l << '\n';
            text << "  psd_tools:\n";
            for (const auto& l : *theirs) text << "    " << l << '\n';
            differences.push_back(text.str());
        }
    }
    if (!oracle) GTEST_SKIP() << "psd_tools is not installed";
    EXPECT_GT(compared, 50);
    std::string all;
    for (const auto& d : differences) all += d;
    EXPECT_TRUE(differences.empty()) << differences.size() << " files differ from psd_tools:\n" << all;
}

}  // namespace
}  // namespace zamo::psd

namespace zamo::psd {
namespace {

struct TheirLayer {
    int Index = 0;
    std::string Name;
    uint32_t Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;
};

std::vector<TheirLayer> PsdToolsPixels(const fs::path& file, const fs::path& scratch) {
    std::vector<TheirLayer> layers;
    const std::optional<std::string> output = test::RunPsdToolsScript("psd_pixels.py", file, scratch);
    if (!output) return layers;
    std::istringstream stream(*output);
    for (std::string line; std::getline(stream, line);) {
        TheirLayer layer;
        const size_t a = line.find('|'), c = line.rfind('|'), b = line.rfind('|', c - 1);
        layer.Index = std::stoi(line.substr(0, a));
        layer.Name = line.substr(a + 1, b - a - 1);
        layer.Width = static_cast<uint32_t>(std::stoul(line.substr(b + 1, c - b - 1)));
        layer.Height = static_cast<uint32_t>(std::stoul(line.substr(c + 1)));
        layer.Rgba = ReadFileBytes(scratch / (std::to_string(layer.Index) + ".rgba"), uint64_t{1} << 30);
        layers.push_back(std::move(layer));
    }
    return layers;
}

// Per-layer pixels against psd_tools' decoding, where it decodes them. Colour
// is compared only where a pixel is not fully transparent.
TEST(PsdImporterTest, LayerPixelsMatchPsdTools) {
    const std::vector<fs::path> files = test::PsdFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const fs::path scratch = fs::temp_directory_path() / ("zamo-psd-pixels-" + std::to_string(::getpid()));
    std::vector<std::string> differences;
    int compared = 0;
    for (const fs::path& path : files) {
        if (fs::file_size(path) > (8u << 20)) continue;
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        const std::vector<TheirLayer> theirs = PsdToolsPixels(path, scratch);
        if (theirs.empty()) continue;
        const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(ReadFixture(path));
        std::vector<const Layer*> ours;
        for (const auto& layer : result.Layers)
            if (layer->Type != LayerType::Group) ours.push_back(layer.get());
        for (const TheirLayer& t : theirs) {
            if (t.Index < 1 || static_cast<size_t>(t.Index) > ours.size()) continue;
            const Layer& o = *ours[static_cast<size_t>(t.Index) - 1];
            if (o.Width != t.Width || o.Height != t.Height || t.Rgba.size() != o.Pixels.size()) continue;
            ++compared;
            int worst = 0;
            for (size_t i = 0; i < o.Pixels.size(); i += 4) {
                const bool visible = o.Pixels[i + 3] != 0 || t.Rgba[i + 3] != 0;
                for (size_t c = visible ? 0 : 3; c < 4; ++c)
                    worst = std::max(worst, std::abs(int{o.Pixels[i + c]} - int{t.Rgba[i + c]}));
            }
            // Lab goes through our own matrix, not lcms: a few levels apart.
            const int tolerance = result.ColorMode == ColorMode::Lab ? 6 : 2;
            // A vector mask applied over the stored pixels clips them: psd_tools
            // keeps them unmasked here (its own composite is the check of the mask).
            const bool masked = o.ImportNotes && std::any_of(o.ImportNotes->begin(), o.ImportNotes->end(), [](auto& n) {
                                    return n.rfind("psd.vectormask.approximated:", 0) == 0;
                                });
            if (masked) continue;
            if (worst > tolerance)
                differences.push_back(path.filename().string() + " '" + o.Name + "': largest sample difference " +
                                      std::to_string(worst));
        }
    }
    fs::remove_all(scratch);
    EXPECT_GT(compared, 50);
    std::string all;
    for (const auto& d : differences) all += "  " + d + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " layers differ from psd_tools:\n" << all;
}

}  // namespace
}  // namespace zamo::psd

namespace zamo::psd {
namespace {

// Files without layer records open as their merged image; ImageMagick's
// reading of that image ([0]) is the second opinion.
// A multichannel document has no colour of its own: its merged image shows
// its first channel in grey, as the document's own thumbnail does.
// Lab's a and b at 16 bits step 256 to a unit around 32768, L 257: the same
// colours stored at either depth open as the same pixels.
TEST(PsdImporterTest, SixteenBitLabOpensAsTheSameColoursAsEightBit) {
    const std::vector<std::array<uint8_t, 3>> colours = {
        {128, 228, 28}, {60, 0, 255}, {200, 128, 128}, {255, 30, 200}, {90, 255, 1}};
    auto open = [&](uint16_t depth) {
        PsdBytes file;
        file.Header(1, 3, static_cast<uint32_t>(colours.size()), 1, depth, 9);
        file.U32(0), file.U32(0), file.U32(0);
        file.U16(0);
        for (size_t c = 0; c < 3; ++c)
            for (const auto& colour : colours) {
                if (depth == 8)
                    file.U8(colour[c]);
                else
                    file.U16(static_cast<uint16_t>(c == 0 ? colour[c] * 257 : colour[c] * 256));
            }
        const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(file.Bytes);
        EXPECT_EQ(result.Layers.size(), 1u) << depth;
        return result.Layers.empty()
                   ? std::vector<uint8_t>{}
                   : std::vector<uint8_t>(result.Layers[0]->Pixels.begin(), result.Layers[0]->Pixels.end());
    };
    const std::vector<uint8_t> eight = open(8);
    ASSERT_EQ(eight.size(), colours.size() * 4);
    EXPECT_EQ(open(16), eight);
}

TEST(PsdImporterTest, MultichannelMergedImageShowsItsFirstChannel) {
    PsdBytes file;
    file.Header(1, 3, 3, 1, 8, 7);
    file.U32(0), file.U32(0), file.U32(0);
    file.U16(0);
    for (uint8_t v : {0, 128, 255, 200, 10, 90, 30, 240, 160}) file.U8(v);
    const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(file.Bytes);
    ASSERT_EQ(result.Layers.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(result.Layers[0]->Pixels.begin(), result.Layers[0]->Pixels.end()),
              (std::vector<uint8_t>{0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}));
}

TEST(PsdImporterTest, MergedImageFallbackMatchesImageMagick) {
    const std::vector<fs::path> files = test::PsdFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path output = fs::temp_directory_path() / ("zamo-psd-merged-" + std::to_string(::getpid()) + ".rgba");
    int compared = 0;
    std::vector<std::string> differences;
    for (const fs::path& path : files) {
        const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(ReadFixture(path));
        const bool merged = std::find(result.ImportNotes.begin(), result.ImportNotes.end(),
                                      "psd.layers.merged-fallback:") != result.ImportNotes.end();
        if (!merged || result.Layers.size() != 1) continue;
        // A CMYK file converts through its embedded profile: so does ImageMagick's reading (through lcms).
        const fs::path srgb = "/usr/share/color/icc/ghostscript/srgb.icc";
        const bool profiled = result.ColorMode == ColorMode::Cmyk && result.IccProfileBytes;
        if (profiled && !fs::exists(srgb)) continue;
        // An imported CMYK document converts through the profile's perceptual table;
        // a multichannel one shows its first channel in grey, where ImageMagick
        // would take its first three channels for RGB.
        const std::string conversion = profiled ? "-intent Perceptual -profile '" + srgb.string() + "'"
                                       : result.ColorMode == ColorMode::Multichannel
                                           ? std::string("-channel R -separate +channel -colorspace sRGB")
                                           : std::string("-colorspace sRGB");
        const std::string command = "convert 'PSD:" + path.string() + "[0]' " + conversion +
                                    " -depth 8 'rgba:" + output.string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) continue;
        const std::vector<uint8_t> theirs = ReadFileBytes(output, uint64_t{1} << 30);
        const Layer& ours = *result.Layers[0];
        ++compared;
        if (theirs.size() != ours.Pixels.size()) {
            differences.push_back(path.filename().string() + ": sizes differ");
            continue;
        }
        int worst = 0;
        for (size_t i = 0; i < theirs.size(); ++i)
            worst = std::max(worst, std::abs(int{theirs[i]} - int{ours.Pixels[i]}));
        if (worst > (profiled ? 6 : 2))
            differences.push_back(path.filename().string() + ": largest difference " + std::to_string(worst));
    }
    fs::remove(output);
    EXPECT_GT(compared, 5);
    std::string all;
    for (const auto& d : differences) all += "  " + d + "\n";
    EXPECT_TRUE(differences.empty()) << all;
}

}  // namespace
}  // namespace zamo::psd

namespace zamo::psd {
namespace {

// PSB files give "lnkE", "artd" and "cinf" eight-byte lengths, older writers
// four: the reader takes whichever fits the region; the writer writes eight.
TEST(PsdImporterTest, PsbLinkArtboardAndInfoBlocksReadEitherLengthAndWriteEight) {
    const PsdLengthReader psb(2), psd(1);
    const std::vector<uint8_t> eight = {0, 0, 0, 0, 0, 0, 0, 4, 'd', 'a', 't', 'a'};
    const std::vector<uint8_t> four = {0, 0, 0, 4, 'd', 'a', 't', 'a'};
    for (const char* key : {"lnkE", "artd", "cinf"}) {
        EXPECT_EQ(psb.TaggedBlockLengthWidth(key, eight), 8) << key;
        EXPECT_EQ(psb.TaggedBlockLengthWidth(key, four), 4) << key;
        EXPECT_EQ(psd.TaggedBlockLengthWidth(key, eight), 4) << key;
        EXPECT_EQ(PsdLengthReader::WrittenTaggedBlockLengthWidth(2, key), 8) << key;
        EXPECT_EQ(PsdLengthReader::WrittenTaggedBlockLengthWidth(1, key), 4) << key;
    }
    EXPECT_EQ(psb.TaggedBlockLengthWidth("luni", eight), 4);
    EXPECT_EQ(psb.TaggedBlockLengthWidth("Lr16", four), 8);
}

}  // namespace
}  // namespace zamo::psd
