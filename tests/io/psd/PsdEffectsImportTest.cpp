/*
 * Tests how layer effects are read from PSD files. One test reduces each effect to a text line and
 * compares the lines, file by file, with those a Python script prints from psd_tools. Another
 * spoils four bytes inside one effect block and checks which effects survive and which note the
 * layer gets. The last feeds altered and shortened blocks straight to three readers and bounds
 * their memory use. The tests skip when the shared fixtures are absent, and the comparison also
 * needs psd_tools.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "io/AllocationProbe.h"
#include "io/kra/KraLayerStyles.h"
#include "io/psd/PsdEffectReader.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImportNotes.h"
#include "io/psd/PsdImporter.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The descriptor code the file would hold for a mode.
std::string BlendCode(BlendMode mode) {
    // The first code that resolves to the mode wins, so the order here matters if two codes share
    // a mode.
    for (const char* code : {"Nrml", "Dslv", "Drkn", "Mltp", "CBrn", "LBrn", "DKrC", "Lghn", "Scrn",
                             "CDdg", "LDdg", "LtCl", "Ovrl", "SftL", "HrdL", "VvdL", "LnrL", "PnLt",
                             "HrdM", "Dffc", "Xclu", "Subt", "ClcD", "H   ", "Strt", "Clr ", "Lmns"})
        if (EffectVocabulary::ResolveMode(EffectFamily::Psd, code) == mode) return code;
    // A mode no code resolves to still fills its field, so the line keeps its shape and the gap
    // shows up in a comparison.
    return "?";
}

// Fixed decimals let numbers be compared as text: 33.3333 becomes "33.33" and 75 becomes "75.00".
std::string Fixed2(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// One effect in the form tests/io/psd/psd_effect_list.py prints psd_tools' reading.
std::string EffectLine(const std::string& layer, const LayerEffect& e) {
    const std::string& kind = e.Kind();
    const bool bevel = kind == "BevelEmboss";
    // Fields that a kind lacks are printed as "-", so each line has the same nine fields: layer,
    // kind, enabled, blend, opacity, color, size, distance, angle.
    auto in = [&](std::initializer_list<std::string_view> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    // A bevel is represented by its highlight alone; its color, blend and opacity all come from
    // there.
    const Rgba color = bevel ? e.HighlightColor() : e.Color();
    std::ostringstream line;
    line << layer << '|' << kind << '|' << (e.Enabled() ? 1 : 0) << '|'
         << BlendCode(bevel ? e.HighlightBlend() : e.BlendMode()) << '|'
         << Fixed2((bevel ? e.HighlightOpacity() : e.Opacity()) * 100.0) << '|';
    if (in({"DropShadow", "InnerShadow", "OuterGlow", "InnerGlow", "BevelEmboss", "Satin", "ColorOverlay"}))
        line << int(color[0]) << ',' << int(color[1]) << ',' << int(color[2]);
    else
        line << '-';
    line << '|'
         << (in({"DropShadow", "InnerShadow", "OuterGlow", "InnerGlow", "BevelEmboss", "Satin", "Stroke"})
                 ? Fixed2(e.Size())
                 : "-")
         << '|' << (in({"DropShadow", "InnerShadow", "Satin"}) ? Fixed2(e.Distance()) : "-") << '|'
         << (in({"DropShadow", "InnerShadow", "BevelEmboss", "Satin"}) ? Fixed2(e.Angle()) : "-");
    return line.str();
}

// Returns nullopt when the script gave no output, which is different from an empty list, meaning a
// file without effects.
std::optional<std::vector<std::string>> PsdToolsEffects(const fs::path& file) {
    const std::optional<std::string> output = test::RunPsdToolsScript("psd_effect_list.py", file);
    if (!output) return std::nullopt;
    // Each layer's lines joined, sorted: the two readers order layers differently.
    std::vector<std::string> blocks;
    std::istringstream stream(*output);
    std::string block;
    for (std::string line; std::getline(stream, line);) {
        // "--" closes a layer's block, and only then is the block stored, so the script has to end
        // the last layer with it too. Layers without effects add nothing.
        if (line == "--") {
            if (!block.empty()) blocks.push_back(block);
            block.clear();
        } else if (line.find('|') != std::string::npos) {
            block += line + "\n";
        }
    }
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

std::vector<fs::path> EffectFixtures() {
    std::vector<fs::path> files;
    const auto dir = test::PsdFixtureDir();
    if (!dir) return files;
    for (const char* name : {"layer_effects.psd", "effect-stroke-gradient.psd"})
        if (fs::exists(*dir / name)) files.push_back(*dir / name);
    if (fs::is_directory(*dir / "effects"))
        for (const auto& entry : fs::directory_iterator(*dir / "effects"))
            if (entry.path().extension() == ".psd") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the first and last files, which the
    // mutation test picks, the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(PsdEffectsImportTest, EveryEffectsFixtureMatchesPsdTools) {
    const std::vector<fs::path> files = EffectFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    if (std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "psd_tools is not installed";
    int withEffects = 0;
    for (const fs::path& path : files) {
        const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(ReadFile(path));
        // Built in the same shape as the script's blocks: a newline after each effect, no entry
        // for a layer without effects, then sorted.
        std::vector<std::string> ours;
        for (const auto& layer : result.Layers) {
            std::string block;
            for (const auto& effect : layer->Effects) block += EffectLine(layer->Name, *effect) + "\n";
            if (!block.empty()) ours.push_back(block);
        }
        std::sort(ours.begin(), ours.end());
        const auto theirs = PsdToolsEffects(path);
        ASSERT_TRUE(theirs) << path;
        EXPECT_EQ(ours, *theirs) << path.filename();
        if (!ours.empty()) ++withEffects;
    }
    // Two empty lists compare equal, so this makes sure that enough files really had effects to
    // compare.
    EXPECT_GE(withEffects, 5);
}

// The "lfx2" block of the first layer that has one: its data's offset and length.
std::pair<size_t, size_t> FindBlock(const std::vector<uint8_t>& bytes, std::string_view key) {
    const std::string tag = "8BIM" + std::string(key);
    const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    if (at == bytes.end()) return {0, 0};
    // Skips the 4-byte signature, 4-byte key and 4-byte length. A tag found at 100 gives data at
    // 112, with the length in bytes 108 to 111.
    const size_t start = static_cast<size_t>(at - bytes.begin()) + 12;
    // The length is big-endian: 00 00 01 20 reads as 288. It is returned as stored, without a
    // check against the file size.
    const size_t length = size_t{bytes[start - 4]} << 24 | size_t{bytes[start - 3]} << 16 |
                          size_t{bytes[start - 2]} << 8 | bytes[start - 1];
    return {start, length};
}

TEST(PsdEffectsImportTest, ADamagedDescriptorKeepsTheEffectsBeforeTheDamage) {
    const auto dir = test::PsdFixtureDir();
    if (!dir || !fs::exists(*dir / "layer_effects.psd")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    std::vector<uint8_t> bytes = ReadFile(*dir / "layer_effects.psd");
    const auto [start, length] = FindBlock(bytes, "lfx2");
    ASSERT_GT(length, 0u);
    // Spoil the type tag of the bevel's object.
    const std::string bevel = "ebblObjc";
    const auto at = std::search(bytes.begin() + static_cast<ptrdiff_t>(start),
                                bytes.begin() + static_cast<ptrdiff_t>(start + length), bevel.begin(), bevel.end());
    ASSERT_NE(at, bytes.begin() + static_cast<ptrdiff_t>(start + length));
    // Overwrites "Objc" and leaves the key "ebbl" before it. The replacement has the same length,
    // so no offset or stored length in the file shifts.
    std::copy_n("Zzzz", 4, at + 4);

    const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(bytes);
    const auto damaged = std::find_if(result.Layers.begin(), result.Layers.end(), [](const auto& layer) {
        return layer->ImportNotes &&
               std::any_of(layer->ImportNotes->begin(), layer->ImportNotes->end(),
                           [](const std::string& n) { return n.starts_with("psd.effects.damaged:"); });
    });
    ASSERT_NE(damaged, result.Layers.end());
    // Looks at the last note, so the damage note must be the final one added to this layer.
    EXPECT_NE(PsdImportNotes::Describe((*damaged)->ImportNotes->back()).find("could only be read in part"),
              std::string::npos);
    std::vector<std::string> kinds;
    for (const auto& e : (*damaged)->Effects) kinds.push_back(e->Kind());
    // Compared in order as well as by content; the spoiled BevelEmboss must not appear.
    EXPECT_EQ(kinds, (std::vector<std::string>{"DropShadow", "InnerShadow", "OuterGlow", "ColorOverlay",
                                               "GradientOverlay", "PatternOverlay", "Stroke", "InnerGlow"}));
    // The other layers' effects are untouched.
    EXPECT_TRUE(std::all_of(result.Layers.begin(), result.Layers.end(), [&](const auto& layer) {
        // In this fixture an intact layer has ten effects or none, so any other count means that
        // the damage spread.
        return layer == *damaged || layer->Effects.empty() || layer->Effects.size() == 10;
    }));
}

// Every layer-style block of the effects fixtures, damaged in many small
// ways, read as each kind of block: nothing may crash, hang or allocate far
// beyond the data.
TEST(PsdEffectsImportTest, MutatedBlocksOfTheFixturesAreReadSafely) {
    const std::vector<fs::path> files = EffectFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    std::vector<std::vector<uint8_t>> blocks;
    for (const fs::path& path : {files.front(), files.back()}) {
        const std::vector<uint8_t> bytes = ReadFile(path);
        for (const char* key : {"lfx2", "lmfx", "lrFX"}) {
            const auto [start, length] = FindBlock(bytes, key);
            // A missing block comes back with length 0, and a block that runs past the end of the
            // file is left out before slicing.
            if (length > 0 && start + length <= bytes.size())
                blocks.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(start),
                                    bytes.begin() + static_cast<ptrdiff_t>(start + length));
        }
    }
    ASSERT_GE(blocks.size(), 2u);
    // Each reader has its own try, so a rejection by one doesn't keep the data from the next. Only
    // LayerEffectParseError is an accepted refusal; any other exception fails the test.
    auto readAll = [](std::span<const uint8_t> data) {
        try {
            PsdEffectReader::ReadLfx2(data);
        } catch (const LayerEffectParseError&) {}
        try {
            PsdEffectReader::ParseLrFx(data);
        } catch (const LayerEffectParseError&) {}
        try {
            kra::KraEffectReader::ParseAslStyles(data);
        } catch (const LayerEffectParseError&) {}
    };
    const test::AllocationProbe probe;
    size_t largest = 0;
    for (const std::vector<uint8_t>& block : blocks) {
        largest = std::max(largest, block.size());
        // A step of 7 keeps the run short yet reaches every position within a 4-byte field: 0, 7,
        // 14 and 21 are 0, 3, 2 and 1 modulo 4.
        for (size_t at = 0; at < block.size(); at += 7) {
            // 0x80 flips the top bit and 0xFF flips all of them, so 0x02 becomes 0x82 and 0xFD. In
            // the high byte of a length, this turns a small value into a huge one.
            for (uint8_t flip : {uint8_t{0x80}, uint8_t{0xFF}}) {
                std::vector<uint8_t> mutated = block;
                mutated[at] ^= flip;
                readAll(mutated);
            }
            // Also reads the unaltered block cut off at this offset, starting with an empty span
            // when the offset is 0.
            readAll(std::span(block).first(at));
        }
    }
    // The limit grows with the input: with a largest block of 1,000 bytes it is 64,000.
    EXPECT_TRUE(probe.Within(largest * 64)) << probe.Largest();
}

}  // namespace
}  // namespace zamo::psd
