/*
 * Feeds damaged archives to the importer and accepts either a document or the system's own
 * Exception. SampleMembers exports one document and hands back its members as name and bytes
 * pairs. The first test mutates one member and rebuilds the archive around it, so that damage
 * reaches the parsers behind the container, and also checks buffer sizes and allocations; the
 * second mutates the finished archive, so that the container itself is hit. Both seed their
 * generators with constants, so a reported mutant number can be run again.
 */
#include <gtest/gtest.h>

#include <random>

#include "io/AllocationProbe.h"
#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/kra/KraArchive.h"
#include "io/kra/KraExporter.h"
#include "io/kra/KraImporter.h"

namespace zamo::kra {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t W = 70;
constexpr int32_t H = 40;

// The members of an exported two-layer document with a mask, layer styles
// and a selection, each one open to mutation before the archive is rebuilt.
std::vector<std::pair<std::string, Bytes>> SampleMembers() {
    auto back = Layer::WithPixels("Back", W, H, test::NoiseImage(W, H, 1), LayerType::Raster);
    back->Id = 1;
    auto top = Layer::WithPixels("Top", 50, 30, test::NoiseImage(50, 30, 2), LayerType::Raster);
    top->Id = 2;
    // Columns 30 to 79 on a canvas 70 wide: the layer reaches ten columns past the edge.
    top->OffsetX = 30;
    top->Mask = test::NoiseImage(10, 10, 3);
    top->MaskBounds = LayerMaskBounds{0, 0, 20, 20};
    top->Heightmap = Bytes(static_cast<size_t>(50 * 30), 5);
    auto gradient = std::make_shared<GradientDef>(GradientDef::BlackToWhite(2));
    OuterGlowStyle glow;
    glow.Gradient = gradient;
    StrokeStyle stroke;
    stroke.FillType = "Gradient";
    stroke.Gradient = gradient;
    back->Styles = {DropShadowStyle{}, BevelEmbossStyle{}};
    top->Styles = {glow, stroke, PatternOverlayStyle{}};
    const Bytes selection(static_cast<size_t>(W * H), 90);
    const Bytes file = KraExporter::BuildKra({back, top}, W, H, test::NoiseImage(W, H, 4), "d", selection);
    const KraArchiveReader reader(file);
    std::vector<std::pair<std::string, Bytes>> members;
    for (const std::string& name : reader.Names()) members.emplace_back(name, reader.Read(name, 1 << 24));
    return members;
}

TEST(KraFuzzTest, MutatedMembersImportOrFailWithTheSystemsErrors) {
    const std::vector<std::pair<std::string, Bytes>> members = SampleMembers();
    std::mt19937 random(0x4B5241);
    int imported = 0;
    constexpr int Mutants = 1500;
    for (int i = 0; i < Mutants; ++i) {
        // Mostly maindoc.xml and the tile files; the PNGs have fuzzers of their own.
        size_t target = 0;
        // Draws again while a PNG is hit, which ends just because the sample holds members of
        // other kinds.
        do target = random() % members.size();
        while (members[target].first.ends_with(".png"));
        KraArchiveWriter zip;
        for (size_t m = 0; m < members.size(); ++m)
            zip.Add(members[m].first, m == target ? test::Mutate(members[m].second, random) : members[m].second);
        const Bytes archive = zip.Finish();
        test::AllocationProbe probe;
        // Handlers are tried in order: Exception is absorbed first, and what reaches the
        // std::exception handler fails the test.
        try {
            const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(archive);
            // The cast comes first so that the product is computed in size_t and does not wrap in
            // 32 bits.
            for (const auto& layer : result.Layers)
                ASSERT_EQ(layer->Pixels.size(), static_cast<size_t>(layer->Width) * layer->Height * 4);
            if (result.Selection) {
                ASSERT_EQ(result.Selection->size(), static_cast<size_t>(result.CanvasWidth) * result.CanvasHeight);
            }
            ++imported;
        } catch (const Exception&) {
        } catch (const std::exception& e) {
            FAIL() << "mutant " << i << " of " << members[target].first << " escaped with " << e.what();
        }
        // A mutated canvas size may ask for up to a canvas of its digits;
        // nothing else grows past the entries' own caps.
        ASSERT_LE(probe.Largest(), size_t{64} << 20) << "mutant " << i << " of " << members[target].first;
    }
    // At least 751 of the 1500 mutants must import; otherwise the size checks above would hardly
    // be exercised.
    EXPECT_GT(imported, Mutants / 2);
}

TEST(KraFuzzTest, MutatedArchivesFailCleanly) {
    const std::vector<std::pair<std::string, Bytes>> members = SampleMembers();
    KraArchiveWriter zip;
    for (const auto& [name, bytes] : members) zip.Add(name, bytes);
    const Bytes archive = zip.Finish();
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        const Bytes mutant = test::Mutate(archive, random);
        try {
            KraImporter::ImportKraDocumentFromBytes(mutant);
        } catch (const Exception&) {
        } catch (const std::exception& e) {
            FAIL() << "mutant " << i << " escaped with " << e.what();
        }
    }
}

}  // namespace
}  // namespace zamo::kra
