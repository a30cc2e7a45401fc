/*
 * Builds brush files byte by byte and checks what AbrFile::Parse returns, warns about or throws.
 * The helpers nest: SampleBody makes a sample, SampledBody or SampEntry wraps it, and LegacyRecord
 * or Section puts a type and length in front. Damage inside one record is expected as a warning
 * beside the brushes that survive, while a bad header, a file that yields nothing or an exceeded
 * decode budget is expected as an exception whose text is compared. Allocation probes check that
 * declared sizes are tested before memory is taken for them. The last test reads stored fixtures
 * instead of built bytes.
 */
#include "io/abr/AbrFile.h"

#include <gtest/gtest.h>

#include <random>

#include "io/AllocationProbe.h"
#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/abr/AbrTestBytes.h"

namespace zamo::abr {
namespace {

using Bytes = std::vector<uint8_t>;

using testbytes::Out;

// Byte values wrap at 256 and, since 13 is odd, do not repeat within 256 bytes, so a shifted,
// swapped or dropped byte shows up in a comparison.
Bytes Gradient(size_t size) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + 1);
    return data;
}

// A sample body: the rectangle, depth, compression and plane.
Bytes SampleBody(int32_t width, int32_t height, uint16_t depth, uint8_t compression, const Bytes& plane) {
    // The rectangle is written as top, left, bottom, right with a non-zero origin, so the size has
    // to come from subtraction: 6 x 4 is stored as 3, 5, 7, 11. The plane is not checked against
    // that size, which lets tests declare large or damaged samples with few or no bytes behind
    // them.
    Out o;
    o.U32(3)
        .U32(5)
        .U32(static_cast<uint32_t>(3 + height))
        .U32(static_cast<uint32_t>(5 + width))
        .U16(depth)
        .U8(compression)
        .Raw(plane);
    return o.b;
}

// Each row as one literal run behind a 16-bit count table.
Bytes PackRows(const Bytes& plane, size_t rowBytes) {
    // rowBytes must be non-zero and divide the plane evenly: zero would never advance the loop,
    // and a short last row would copy past the end of the plane.
    Out table, rows;
    for (size_t at = 0; at < plane.size(); at += rowBytes) {
        Out row;
        for (size_t k = 0; k < rowBytes; k += 128) {
            const size_t n = std::min<size_t>(128, rowBytes - k);
            // A PackBits literal header stores its count less one and covers at most 128 bytes. A
            // 6-byte row becomes the header 5 and its six bytes, which makes 7 in the count table.
            row.U8(static_cast<uint32_t>(n - 1))
                .Raw(Bytes(plane.begin() + static_cast<std::ptrdiff_t>(at + k),
                           plane.begin() + static_cast<std::ptrdiff_t>(at + k + n)));
        }
        table.U16(static_cast<uint32_t>(row.b.size()));
        rows.Raw(row.b);
    }
    // The counts of all rows come before the first packed row, hence the two separate buffers.
    return table.Raw(rows.b).b;
}

// The length covers the body only, not the six bytes of type and length. It is what lets a reader
// step over a record it cannot use and go on with the next.
Bytes LegacyRecord(uint16_t type, const Bytes& body) {
    return Out().U16(type).U32(static_cast<uint32_t>(body.size())).Raw(body).b;
}

// The 25 is the spacing that comes back as SpacingPct. The Unicode name belongs to version 2
// records; the version 1 file in a later test writes the same body without it.
Bytes SampledBody(std::string_view name, const Bytes& sample) {
    Out o;
    o.U32(0).U16(25).Unicode(name).U8(1).Raw(Bytes(8, 0)).Raw(sample);
    return o.b;
}

std::string MessageOf(const Bytes& file) {
    return test::MessageOf([&] { AbrFile::Parse(file); });
}

TEST(AbrFileTest, WholeFileFailures) {
    struct Case {
        Bytes file;
        std::string message;
    };
    // Versions and counts are big-endian, so {0, 3} is version 3. A well-formed header is not
    // enough: {0, 1, 0, 0} is version 1 with zero brushes and still throws. When nothing was read,
    // the warnings gathered on the way become the end of the message, as with the ignored section
    // abcd.
    const Case cases[] = {
        {{}, "An .abr file needs at least its u16 version."},
        {{0}, "An .abr file needs at least its u16 version."},
        {{0, 3}, "Unsupported .abr version 3 (legacy 1/2 or modern 6..10)."},
        {{0, 1}, "Truncated .abr: missing the brush count."},
        {{0, 1, 0, 0}, "The .abr file holds no readable brushes: no brushes parsed"},
        {{0, 6}, "Truncated .abr: missing the subversion."},
        {{0, 10, 0, 3}, "Unsupported .abr subversion 3 (only 1 or 2)."},
        {Out().U16(6).U16(2).Text("8BIMabcd").U32(0).b,
         "The .abr file holds no readable brushes: Section abcd ignored."},
        {Out().U16(6).U16(1).b, "The .abr file holds no readable brushes: no samples or presets parsed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(MessageOf(c.file), c.message);
    }
}

TEST(AbrFileTest, LegacyBrushesDecodeAndDamagedOnesAreSkipped) {
    const Bytes plane = Gradient(6 * 4);
    // After the leading u32 come spacing, diameter, roundness, angle and hardness. The angle is
    // signed: -45 is written as 65491 and has to be read back as -45.
    const Bytes computed = Out().U32(0).U16(10).U16(30).U16(80).U16(static_cast<uint16_t>(-45)).U16(100).b;
    Out file;
    // The header promises five brushes but four records follow, so the parser must stop at the end
    // of the data with a warning and keep what it has.
    file.U16(2).U16(5);
    file.Raw(LegacyRecord(1, computed));
    file.Raw(LegacyRecord(2, SampledBody("Raw tip", SampleBody(6, 4, 8, 0, plane))));
    file.Raw(LegacyRecord(3, Bytes(4, 0)));
    file.Raw(LegacyRecord(2, SampledBody("Packed", SampleBody(6, 4, 8, 1, PackRows(plane, 6)))));
    const AbrFileData data = AbrFile::Parse(file.b);
    EXPECT_EQ(data.Version, 2);
    ASSERT_EQ(data.LegacyBrushes.size(), 3u);
    const AbrComputedTip tip = std::get<AbrComputedTip>(data.LegacyBrushes[0].Tip);
    EXPECT_EQ(tip, (AbrComputedTip{30, 80, -45, 100}));
    EXPECT_EQ(data.LegacyBrushes[0].SpacingPct, 10);
    // The raw and the packed record carry the same plane, so both have to decode to identical
    // pixels. The skipped record leaves no gap: the packed one is fourth in the file but third in
    // the list.
    for (size_t i : {1u, 2u}) {
        const AbrSample& sample = std::get<AbrSampledTip>(data.LegacyBrushes[i].Tip).Sample;
        EXPECT_EQ(sample.Width, 6);
        EXPECT_EQ(sample.Height, 4);
        EXPECT_EQ(sample.Data, plane);
        EXPECT_EQ(data.LegacyBrushes[i].SpacingPct, 25);
    }
    EXPECT_EQ(data.LegacyBrushes[1].Name, "Raw tip");
    // The brush number in the warning is the zero-based position in the file, so the third record
    // is brush 2.
    EXPECT_EQ(data.Warnings, (std::vector<std::string>{"Damaged brush 2 skipped: Unknown legacy brush type 3.",
                                                       "The file ends after 4 of 5 brushes."}));
}

TEST(AbrFileTest, SampleRecordsAreCheckedBeforeTheyAllocate) {
    struct Case {
        Bytes sample;
        std::string warning;
    };
    // One fault per case. In the last, the row count 2 matches the bytes present, but 0xF7 is a
    // repeat header for 257 - 247 = 10 copies of the byte 5, which leaves a 16-pixel row six bytes
    // short.
    const Case cases[] = {
        {SampleBody(0, 4, 8, 0, {}), "A sample needs a positive rectangle."},
        {SampleBody(8193, 1, 8, 0, {}), "A sample edge caps at 8192 pixels."},
        {SampleBody(2, 2, 12, 0, {}), "Unsupported sample depth 12 (8 or 16)."},
        {SampleBody(2, 2, 8, 0, {1, 2}), "Truncated raw sample plane."},
        {SampleBody(2, 2, 8, 7, {}), "Unsupported sample compression 7 (0 raw, 1 PackBits)."},
        {SampleBody(16, 1, 8, 1, Out().U16(2).U8(0xF7).U8(5).b), "PackBits stream decoded 10 of 16 expected bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        Out file;
        file.U16(1).U16(2);
        Out body;
        body.U32(0).U16(25).U8(1).Raw(Bytes(8, 0)).Raw(c.sample);
        file.Raw(LegacyRecord(2, body.b));
        // An intact computed brush follows the damaged one. Without it the file would hold no
        // readable brush and Parse would throw instead of returning the warning.
        file.Raw(LegacyRecord(1, Out().U32(0).U16(10).U16(30).U16(80).U16(0).U16(100).b));
        // Declared once the file bytes are built, so that its lifetime covers the parse and not
        // the building.
        test::AllocationProbe probe;
        const AbrFileData data = AbrFile::Parse(file.b);
        EXPECT_LT(probe.Largest(), 65536u);
        EXPECT_EQ(data.LegacyBrushes.size(), 1u);
        EXPECT_EQ(data.Warnings, std::vector<std::string>{"Damaged brush 0 skipped: " + c.warning});
    }
}

// A versioned descriptor holding a list of objects under `key`; each object
// has a class id and a "Nm  " text, and presets a "Brsh" object with its
// sample id.
struct Object {
    std::string ClassId;
    std::string Name;
    std::string SampleId;
};

Bytes Descriptor(std::string_view key, const std::vector<Object>& items) {
    Out o;
    // The root has one item, the list under `key`, and the list's element count goes ahead of its
    // objects.
    o.U32(16).Unicode("").Key("null").U32(1).Key(key).Text("VlLs").U32(static_cast<uint32_t>(items.size()));
    for (const Object& item : items) {
        // The item count must match the fields written below: one for the name alone, two when a
        // sample id adds the "Brsh" object.
        o.Text("Objc").Unicode("").Key(item.ClassId).U32(item.SampleId.empty() ? 1 : 2);
        o.Key("Nm  ").Text("TEXT").Unicode(item.Name);
        if (!item.SampleId.empty())
            o.Key("Brsh")
                .Text("Objc")
                .Unicode("")
                .Key("computedBrush")
                .U32(1)
                .Key("sampledData")
                .Text("TEXT")
                .Unicode(item.SampleId);
    }
    return o.b;
}

Bytes Section(std::string_view tag, const Bytes& payload) {
    return Out().Text("8BIM").Text(tag).U32(static_cast<uint32_t>(payload.size())).Raw(payload).b;
}

Bytes SampEntry(std::string_view id, const Bytes& sample) {
    Out body;
    body.U8(static_cast<uint32_t>(id.size())).Text(id).Raw(Bytes(264, 0)).Raw(sample);
    Out entry;
    // The length leaves out both itself and the padding. A 3 x 2 16-bit sample under a five-letter
    // id has a body of 1 + 5 + 264 + 31 = 301 bytes; with the length that is 305, padded with
    // zeros to 308.
    entry.U32(static_cast<uint32_t>(body.b.size())).Raw(body.b);
    while (entry.b.size() % 4) entry.U8(0);
    return entry.b;
}

TEST(AbrFileTest, ModernFilesReadSamplesPresetsAndGroups) {
    const Bytes wide = Gradient(3 * 2 * 2);
    Out samp;
    samp.Raw(SampEntry("$id-1", SampleBody(3, 2, 16, 0, wide)));
    samp.Raw(SampEntry("$id-2", SampleBody(8193, 1, 8, 0, {})));
    samp.Raw(SampEntry("$id-3", SampleBody(5, 1, 8, 1, PackRows(Gradient(5), 5))));
    // A zero length closes the sample list; no warning is expected for it.
    samp.U32(0);
    const std::vector<Object> presets = {
        {"brushPreset", "Soft", "$id-1"}, {"brushPreset", "Hard", "$id-3"}, {"brushPreset", "Loose", ""}};
    // The second preset lies in two open groups, and names are trimmed or defaulted, which gives
    // "Inks/Group". The third groupEnd has nothing left to close. Only two presets are listed for
    // the three in desc, so the last gets an empty path.
    const std::vector<Object> hierarchy = {
        {"preset", "", ""},   {"Grup", " Inks ", ""}, {"Grup", "", ""},     {"preset", "", ""},
        {"groupEnd", "", ""}, {"groupEnd", "", ""},   {"groupEnd", "", ""},
    };
    Out file;
    file.U16(10).U16(2);
    file.Raw(Section("samp", samp.b)).Raw(Section("desc", Descriptor("Brsh", presets)));
    // This first hierarchy must be replaced by the next one, not joined with it: joining would put
    // "Inks/Group" at the third preset instead of the second.
    file.Raw(Section("phry", Descriptor("hierarchy", {{"preset", "", ""}})));
    file.Raw(Section("phry", Descriptor("hierarchy", hierarchy))).Raw(Section("xyzw", {})).Text("junk");
    const AbrFileData data = AbrFile::Parse(file.b);
    EXPECT_EQ(data.Version, 10);
    EXPECT_EQ(data.Subversion, 2);
    ASSERT_EQ(data.Samples.size(), 2u);
    EXPECT_EQ(data.Samples[0], (AbrSample{"$id-1", 3, 2, 16, wide}));
    EXPECT_EQ(data.Samples[1], (AbrSample{"$id-3", 5, 1, 8, Gradient(5)}));
    EXPECT_EQ(data.Presets, (std::vector<AbrPreset>{{"Soft", "$id-1"}, {"Hard", "$id-3"}, {"Loose", ""}}));
    EXPECT_EQ(data.PresetDescriptors.size(), 3u);
    EXPECT_EQ(data.GroupPaths, (std::vector<std::string>{"", "Inks/Group", ""}));
    // Hierarchy warnings come last although phry precedes xyzw in the file. The expected offset is
    // 2 less than the position where "junk" begins.
    EXPECT_EQ(data.Warnings,
              (std::vector<std::string>{"Damaged sample entry skipped: A sample edge caps at 8192 pixels.",
                                        "Section xyzw ignored.",
                                        "Unexpected data at offset " + std::to_string(file.b.size() - 4 - 2) + ".",
                                        "Unbalanced groupEnd in the phry hierarchy.",
                                        "phry binds fewer presets than desc holds: the rest were imported at the top "
                                        "level."}));
}

TEST(AbrFileTest, SamplesShareOneDecodeBudget) {
    // Five 8192 x 8192 16-bit samples claim 640 MiB; the fifth breaks the
    // budget before any plane is allocated.
    Out samp;
    // Each sample claims 8192 * 8192 * 2 bytes, or 128 MiB, so four fill the 512 MiB exactly and
    // are still allowed.
    for (int i = 0; i < 5; ++i) samp.Raw(SampEntry("s", SampleBody(8192, 8192, 16, 0, {})));
    Out file;
    file.U16(6).U16(2).Raw(Section("samp", samp.b));
    test::AllocationProbe probe;
    // Unlike a damaged entry, a spent budget fails the whole file.
    EXPECT_EQ(MessageOf(file.b), "Sample budget exceeded: the file expands beyond the 512 MiB decode cap.");
    EXPECT_LT(probe.Largest(), 65536u);
}

TEST(AbrFileTest, MutatedFilesParseOrFailWithTheSystemsErrors) {
    Out legacy;
    legacy.U16(2).U16(2).Raw(LegacyRecord(2, SampledBody("T", SampleBody(6, 4, 8, 1, PackRows(Gradient(24), 6)))));
    legacy.Raw(LegacyRecord(1, Out().U32(0).U16(10).U16(30).U16(80).U16(0).U16(100).b));
    Out modern;
    Out samp;
    samp.Raw(SampEntry("$a", SampleBody(4, 4, 8, 1, PackRows(Gradient(16), 4))));
    modern.U16(6)
        .U16(2)
        .Raw(Section("samp", samp.b))
        .Raw(Section("desc", Descriptor("Brsh", {{"brushPreset", "A", "$a"}})));
    modern.Raw(Section("phry", Descriptor("hierarchy", {{"Grup", "G", ""}, {"preset", "", ""}, {"groupEnd", "", ""}})));
    const std::vector<Bytes> seeds = {legacy.b, modern.b};
    // A fixed seed keeps the sequence of random numbers the same from run to run, so a reported
    // mutant number can be found again.
    std::mt19937 random(0xAB2);
    for (int i = 0; i < 4000; ++i) {
        const Bytes mutant = test::Mutate(seeds[i % 2], random);
        test::AllocationProbe probe;
        // The library's own Exception is an accepted outcome and must be caught ahead of
        // std::exception, whose handler fails the test.
        try {
            const AbrFileData data = AbrFile::Parse(mutant);
            // Whatever a mutant declares, a returned sample must hold exactly width * height *
            // bytes per pixel.
            for (const AbrSample& sample : data.Samples)
                ASSERT_EQ(sample.Data.size(), static_cast<size_t>(sample.Width) * sample.Height * (sample.Depth / 8));
        } catch (const Exception&) {
        } catch (const std::exception& e) {
            FAIL() << "mutant " << i << " escaped with " << e.what();
        }
        // Only a plane the budget allowed may be large, and these are tiny.
        ASSERT_LT(probe.Largest(), 8192u * 8192 * 2 + 65536) << "mutant " << i;
    }
}

}  // namespace
}  // namespace zamo::abr

namespace zamo::abr {
namespace {

// The seed files' tips hold the sizes and pixels their recipe declares.
TEST(AbrFileTest, SeedFilesDecodeToTheirDeclaredTips) {
    Bytes tip;
    // Rows are outermost, so the bytes run left to right and then down. Values wrap at 256: x = 7,
    // y = 0 gives 259, stored as 3.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) tip.push_back(static_cast<uint8_t>(x * 37 + y * 11));
    const AbrFileData legacy = AbrFile::Parse(test::Fixture("abr/legacy-v2.abr"));
    ASSERT_EQ(legacy.LegacyBrushes.size(), 2u);
    EXPECT_EQ(std::get<AbrComputedTip>(legacy.LegacyBrushes[0].Tip), (AbrComputedTip{30, 80, 0, 100}));
    EXPECT_EQ(legacy.LegacyBrushes[1].Name, "Sampled Brush 2");
    // A legacy sample has no id of its own; the name sits on the brush around it.
    EXPECT_EQ(std::get<AbrSampledTip>(legacy.LegacyBrushes[1].Tip).Sample, (AbrSample{"", 12, 9, 8, tip}));
    const AbrFileData modern = AbrFile::Parse(test::Fixture("abr/modern-v6.abr"));
    EXPECT_TRUE(modern.Warnings.empty());
    EXPECT_EQ(modern.Samples, (std::vector<AbrSample>{{"$tip", 12, 9, 8, tip}}));
    EXPECT_EQ(modern.Presets, (std::vector<AbrPreset>{{"Tip", "$tip"}}));
}

}  // namespace
}  // namespace zamo::abr
