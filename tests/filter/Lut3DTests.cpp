/*
 * Covers 3-D colour tables from text parsing through sampling to the filter that applies them. The
 * file tests write a table to disk, read it back and parse it with its path, because the extension
 * affects which layout is accepted. Sampling tests compare the interpolation with a formula
 * written out in the test. The last test packs a table into JSON parameters and sends it through
 * the filter dispatcher, then feeds the filter unusable parameters. In memory red varies fastest,
 * whatever the order in the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FilterTestSupport.h"
#include "core/Base64.h"
#include "core/Errors.h"
#include "filter/FilterOps.h"
#include "filter/Lut3D.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

// Writes a real file and reads it back as the colour-lookup dialog does.
class LutFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory. TearDown deletes the whole tree, so nothing may be kept here between tests.
        dir_ = std::filesystem::temp_directory_path() / ("zamo-lut-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::optional<Lut3D> Load(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened for reading. Binary mode on both sides keeps the \r\n line
        // ends as written.
        std::ofstream(path, std::ios::binary) << text;
        std::ifstream in(path, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        return Lut3D::TryParseFileText(read.str(), path.string());
    }

    std::filesystem::path dir_;
};

// An identity .cube of size n (red fastest), with the optional header lines.
std::string IdentityCube(int n, const std::string& header = {}) {
    std::ostringstream out;
    out << "# written by the test\r\nTITLE \"Identity\"\r\n" << header << "LUT_3D_SIZE " << n << "\r\n\r\n";
    // Red is the innermost loop, which makes it the fastest axis. n must be at least 2, as n - 1
    // is the divisor. For sizes 17 and 33 the steps are 1/16 and 1/32, which print exactly in the
    // stream's default six digits (1/32 is 0.03125).
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r)
                out << r / double(n - 1) << ' ' << g / double(n - 1) << ' ' << b / double(n - 1) << "\r\n";
    return out.str();
}

TEST_F(LutFiles, IdentityCubesChangeNothing) {
    for (int n : {2, 17, 33}) {
        const auto lut = Load("identity.cube", IdentityCube(n));
        ASSERT_TRUE(lut) << n;
        EXPECT_EQ(lut->Size(), n);
        EXPECT_EQ(lut->Title(), "Identity");
        for (auto mode : {LutInterpolation::Trilinear, LutInterpolation::Tetrahedral}) {
            auto layer = NoiseLayer(64, 32);
            const auto original = layer->Pixels;
            // An identity table must report no change as well as leave the bytes alone, in both
            // interpolation modes.
            EXPECT_FALSE(lut->ApplyToLayer(*layer, mode, {}, 1.0f)) << n;
            EXPECT_EQ(layer->Pixels, original) << n;
        }
    }
}

TEST_F(LutFiles, CubeGrammarIsStrict) {
    // Eight rows fill a size-2 table. The first row is six characters with its newline, so
    // substr(6) drops exactly that row and a case can put its own in place. The row count then
    // stays right and only the intended fault remains.
    const std::string data2 = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    const std::pair<const char*, std::string> bad[] = {
        {"data before the size", "0 0 0\nLUT_3D_SIZE 2\n" + data2.substr(6)},
        {"a 1-D table", "LUT_1D_SIZE 4\nLUT_3D_SIZE 2\n" + data2},
        {"an unknown keyword", "LUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0 1\n" + data2},
        {"a trailing comment", "LUT_3D_SIZE 2\n0 0 0 # black\n" + data2.substr(6)},
        {"a missing entry", "LUT_3D_SIZE 2\n" + data2.substr(6)},
        {"an extra entry", "LUT_3D_SIZE 2\n" + data2 + "1 1 1\n"},
        {"a size out of range", "LUT_3D_SIZE 257\n" + data2},
        {"a size with extra tokens", "LUT_3D_SIZE 2 2\n" + data2},
        {"a non-finite value", "LUT_3D_SIZE 2\nInfinity 0 0\n" + data2.substr(6)},
        {"a two-value domain", "DOMAIN_MIN 0 0\nLUT_3D_SIZE 2\n" + data2},
        {"white space only", " \n\t\n"},
    };
    for (const auto& [what, text] : bad) EXPECT_FALSE(Lut3D::TryParseCube(text)) << what;
    EXPECT_TRUE(Lut3D::TryParseCube("lut_3d_size 2\n" + data2)) << "keywords ignore case";

    // The domain maps values into 0..1.
    const auto halved = Lut3D::TryParseCube("DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\nLUT_3D_SIZE 2\n" + data2);
    ASSERT_TRUE(halved);
    // Index 3 is the red of the second entry: (1 - 0) / (2 - 0) = 0.5. Index 23 is the blue of the
    // eighth, 7 * 3 + 2.
    EXPECT_FLOAT_EQ(halved->Values()[3], 0.5f);
    EXPECT_FLOAT_EQ(halved->Values()[23], 0.5f);
}

TEST_F(LutFiles, ThreeDlFilesStoreBlueFastestAndScaleTwelveBitValues) {
    std::ostringstream text;
    text << "# 3dl with 12-bit values\n17\n";
    // Blue is innermost here, the reverse of a .cube, so the parser has to reorder the entries.
    // The integer division truncates: step 1 is 4095 / 16 = 255, not 255.94.
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) text << r * 4095 / 16 << ' ' << g * 4095 / 16 << ' ' << b * 4095 / 16 << '\n';
    const auto lut = Load("film.3dl", text.str());
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->Size(), 17);
    // Entry (red 16, green 0, blue 1) holds (1, 0, 255 / 4095 x ...).
    const size_t at = 3 * (16 + 0 * 17 + 1 * 17 * 17);
    EXPECT_NEAR(lut->Values()[at], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(lut->Values()[at + 1], 0.0f);
    EXPECT_NEAR(lut->Values()[at + 2], 255 * 0.00024420026f, 1e-6f);
    auto layer = NoiseLayer(16, 16);
    const auto original = layer->Pixels;
    lut->ApplyToLayer(*layer, LutInterpolation::Tetrahedral, {}, 1.0f);
    // The truncated steps fall up to 15/16 of a twelve-bit unit short of the true identity, about
    // 0.06 of an 8-bit level. That can tip a rounding, hence the allowance of one level.
    EXPECT_LE(test::MaxDifference(layer->Pixels, original), 1) << "a near-identity table";

    EXPECT_FALSE(Load("shaper.3dl", "0 64 128 256\n" + text.str().substr(text.str().find("17\n") + 3)));
    // The extension decides: a .3dl layout named .CUBE fails, named .txt parses.
    EXPECT_FALSE(Load("film.CUBE", text.str()));
    EXPECT_TRUE(Load("film.txt", text.str()));
    EXPECT_TRUE(Load("identity.txt", IdentityCube(2)));
}

TEST(Lut3D, SamplingInterpolatesTheLattice) {
    // A size-3 table of arbitrary values; trilinear checked by hand formula.
    std::vector<float> values(27 * 3);
    // 7919 and 101 share no factor and there are only 81 entries, so all values differ. A swapped
    // axis or channel therefore cannot pass unnoticed.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>((i * 7919) % 101) / 100.0f;
    const Lut3D lut(3, values);
    const auto v = [&](int r, int g, int b, int c) { return values[3 * (r + 3 * g + 9 * b) + c]; };
    float tri[3], tet[3];
    // Coordinates scale by size - 1 = 2: 0.75 becomes 1.5, 0.25 becomes 0.5 and 0.6 becomes 1.2.
    // The whole parts pick the cell and the fractions are the blend weights below.
    lut.SampleTrilinear(0.75f, 0.25f, 0.6f, tri);
    const float fr = 0.5f, fg = 0.5f, fb = 0.2f;  // within cell (1, 0, 1)
    for (int c = 0; c < 3; ++c) {
        float expected = 0;
        for (int dr = 0; dr < 2; ++dr)
            for (int dg = 0; dg < 2; ++dg)
                for (int db = 0; db < 2; ++db)
                    expected += v(1 + dr, dg, 1 + db, c) * (dr ? fr : 1 - fr) * (dg ? fg : 1 - fg) * (db ? fb : 1 - fb);
        EXPECT_NEAR(tri[c], expected, 1e-5f);
    }
    // At lattice points both sampling modes return the stored colour.
    lut.SampleTrilinear(0.5f, 1.0f, 0.0f, tri);
    // Green 1.0 lands on the last lattice point, 2, which has no neighbour above it, so this also
    // covers the upper edge of the table.
    lut.SampleTetrahedral(0.5f, 1.0f, 0.0f, tet);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(tri[c], v(1, 2, 0, c));
        EXPECT_FLOAT_EQ(tet[c], v(1, 2, 0, c));
    }
    float two[2];
    EXPECT_THROW(lut.SampleTrilinear(0, 0, 0, two), ArgumentError);
    // The empty table is wrong for size 1 too, but the size is what gets reported.
    EXPECT_THROW(Lut3D(1, {}), ArgumentOutOfRangeError);
    try {
        Lut3D(2, std::vector<float>(23));
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Expected 24 values for a 2^3 LUT, got 23.");
    }
}

// A size-2 table that inverts every colour.
Lut3D Inverting() {
    std::vector<float> values;
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) values.insert(values.end(), {1.0f - r, 1.0f - g, 1.0f - b});
    return Lut3D(2, values);
}

TEST(ColorLookupOps, ParametersCarryTheTableThroughTheDispatcher) {
    const std::string text = ColorLookupOps::BuildParametersJson(Inverting(), "Tetrahedral", 0.5);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind(R"({"size":2,"lut":")", 0), 0u) << text;
    EXPECT_NE(text.find(R"("interpolation":"Tetrahedral","amount":0.5})"), std::string::npos) << text;

    // Half way to the inverse, only where selected; transparent pixels too.
    auto layer = MakeLayer(2, 1, {0, 100, 255, 0, 10, 20, 30, 255});
    const JsonValue params = Params(text);
    const std::vector<uint8_t> mask = {255, 0};
    EXPECT_TRUE(FilterOps::ApplyFilterMasked(*layer, "color_lookup", mask, &params));
    // Each selected channel meets its inverse half way at 127.5, for example (100 + 155) / 2, and
    // rounds to 128. Alpha stays 0, and the second pixel has mask 0 and keeps its bytes.
    EXPECT_EQ(layer->Pixels, (std::vector<uint8_t>{128, 128, 128, 0, 10, 20, 30, 255}));

    // Eight entries of three floats take 24 * 4 = 96 bytes; the short table lacks one byte.
    const std::string lut = Base64Encode(std::vector<uint8_t>(24 * 4, 0));
    const std::string shortLut = Base64Encode(std::vector<uint8_t>(24 * 4 - 1, 0));
    const char* falseCases[] = {
        R"({"size": 2, "lut": "%"})",
        R"({"size": 2, "amount": 0, "lut": "LUT"})",
        R"({"size": 2, "amount": -3, "lut": "LUT"})",
        R"({"size": 2.5, "lut": "LUT"})",
        R"({"size": 1, "lut": "LUT"})",
        R"({"size": 2, "lut": "SHORT"})",
        R"({"lut": "LUT"})",
        R"([1])",
    };
    for (std::string c : falseCases) {
        // The search includes the quotes and is case sensitive, so it finds the placeholder value
        // and not the "lut" key.
        if (auto at = c.find("\"LUT\""); at != std::string::npos) c.replace(at, 5, '"' + lut + '"');
        if (auto at = c.find("\"SHORT\""); at != std::string::npos) c.replace(at, 7, '"' + shortLut + '"');
        auto l = NoiseLayer(3, 3);
        const auto original = l->Pixels;
        const JsonValue p = Params(c);
        EXPECT_FALSE(ColorLookupOps::ApplyColorLookup(*l, {}, &p)) << c;
        EXPECT_EQ(l->Pixels, original) << c;
    }
    const JsonValue wrongKind = Params(R"({"size": "2"})");
    auto l = NoiseLayer(3, 3);
    // A size of the wrong JSON type throws, unlike the unusable values above and null parameters,
    // which only return false.
    EXPECT_THROW(ColorLookupOps::ApplyColorLookup(*l, {}, &wrongKind), InvalidOperationError);
    EXPECT_FALSE(ColorLookupOps::ApplyColorLookup(*l, {}, nullptr));
}

}  // namespace
}  // namespace zamo
