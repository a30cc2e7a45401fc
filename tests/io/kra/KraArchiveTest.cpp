#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Parallel.h"
#include "io/IoTestSupport.h"
#include "io/kra/KraArchive.h"

namespace zamo::kra {
namespace {

using Bytes = std::vector<uint8_t>;

// Python's zipfile over the archive: every entry's checksum tested, then one
// line per entry (name, method, size).
std::string ZipfileListing(const Bytes& archive) {
    test::TempDir dir;
    const auto path = dir.Path() / "archive.kra";
    AtomicWriteFile(path, archive);
    const std::string command =
        "/usr/bin/python3 -c \"import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist(): print(i.filename, i.compress_type, i.file_size)\" '" +
        path.string() + "'";
    const std::optional<std::string> out = test::CommandOutput(command);
    EXPECT_TRUE(out);
    return out.value_or("");
}

// The archive the exporter writes: entries in the order added, the
// mimetype stored first where ODF-style readers look for it (byte 38), large
// entries deflated in several blocks, an entry of the same bytes as an
// earlier one, a folder, a name in UTF-8, an empty entry and a name added
// twice (the second replaces the first where it stood). Read back by libzip
// and by Python's zipfile alike, once as written and once with every size
// and offset moved to the zip64 records, as an archive past 4 GB has them.
TEST(KraArchiveTest, WrittenArchivesReadBackThroughTwoReaders) {
    Bytes big(3'500'000);
    uint32_t state = 7;
    for (size_t i = 0; i < big.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        big[i] = static_cast<uint8_t>((i / 3000) + ((state >> 29) & 3));
    }
    const std::string utf8 =
        "layers/\xc3\xbc"
        "ber/\xe5\x90\x8d.txt";
    const std::string mimetype = "application/x-krita";
    for (const uint64_t large : {uint64_t{0xFFFFFFFFu}, uint64_t{100}}) {
        SCOPED_TRACE(large);
        KraArchiveWriter zip(large);
        zip.Add("mimetype", std::string_view(mimetype), false);
        zip.Add("again", std::string_view("first"));
        zip.Add("big.bin", big);
        zip.Add("copy.bin", big);
        zip.AddDirectory("layers");
        zip.Add(utf8, std::string_view("text in a folder"));
        zip.Add("empty", Bytes{});
        zip.Add("again", std::string_view("second"));
        const Bytes archive = zip.Finish();

        if (large == 0xFFFFFFFFu) {
            ASSERT_GT(archive.size(), 38 + mimetype.size());
            EXPECT_EQ(std::string(archive.begin() + 30, archive.begin() + 38), "mimetype");
            EXPECT_EQ(std::string(archive.begin() + 38, archive.begin() + 38 + static_cast<long>(mimetype.size())),
                      mimetype);
            // Both large entries deflated.
            EXPECT_LT(archive.size(), big.size() * 3 / 4);
        }
        const KraArchiveReader reader(archive);
        EXPECT_EQ(reader.Names(),
                  (std::vector<std::string>{"mimetype", "again", "big.bin", "copy.bin", "layers/", utf8, "empty"}));
        EXPECT_EQ(reader.Read("big.bin", 1 << 30), big);
        EXPECT_EQ(reader.Read("copy.bin", 1 << 30), big);
        const Bytes again = reader.Read("again", 100);
        EXPECT_EQ(std::string(again.begin(), again.end()), "second");
        const Bytes text = reader.Read(utf8, 100);
        EXPECT_EQ(std::string(text.begin(), text.end()), "text in a folder");
        EXPECT_TRUE(reader.Read("empty", 100).empty());

        EXPECT_EQ(ZipfileListing(archive),
                  "mimetype 0 19\nagain 8 6\nbig.bin 8 3500000\ncopy.bin 8 3500000\n"
                  "layers/ 0 0\n" +
                      utf8 + " 8 16\nempty 8 0\n");
    }
}

// A deflated entry is inflated as it comes and checked at its end: one
// that inflates past what the caller allows fails before more is allocated,
// whatever its header says, and one whose stream or checksum was damaged
// fails rather than hand back wrong bytes.
TEST(KraArchiveTest, DeflatedEntriesAreBoundedAndChecked) {
    const Bytes zeros(4'000'000, 0);
    KraArchiveWriter zip;
    zip.Add("z", zeros);
    const Bytes archive = zip.Finish();
    // One entry: its local header (30 bytes and the name), then its data.
    const size_t dataAt = 31;
    const uint32_t compressed = archive[18] | archive[19] << 8 | archive[20] << 16 | uint32_t{archive[21]} << 24;
    ASSERT_LT(compressed, 10'000u);

    EXPECT_EQ(KraArchiveReader(archive).Read("z", 4'000'000), zeros);
    const auto failure = [](const Bytes& bytes, uint64_t most) {
        try {
            (void)KraArchiveReader(bytes).Read("z", most);
        } catch (const ZamoException& e) {
            return std::string(e.what());
        }
        return std::string("read");
    };
    EXPECT_EQ(failure(archive, 1'000'000), "KRA member 'z' is larger than 1000000 bytes");
    EXPECT_EQ(failure(archive, 3'999'999), "KRA member 'z' is larger than 3999999 bytes");

    Bytes flipped = archive;
    flipped[dataAt + compressed / 2] ^= 0x5A;
    EXPECT_NE(failure(flipped, 4'000'000), "read");
    // The checksum in the central directory, which libzip reads.
    Bytes wrongSum = archive;
    const size_t central = dataAt + compressed;
    wrongSum[central + 16] ^= 1;
    EXPECT_EQ(failure(wrongSum, 4'000'000), "KRA member 'z' cannot be read: CRC error");
    // A header that understates the size does not let it past the bound.
    Bytes understated = archive;
    understated[central + 24] = 100;
    understated[central + 25] = understated[central + 26] = understated[central + 27] = 0;
    EXPECT_EQ(failure(understated, 1'000'000), "KRA member 'z' is larger than 1000000 bytes");
    EXPECT_NE(failure(understated, 4'000'000), "read");
}

// Layers' entries are read on several threads at once: each read gives the
// bytes or the failure a read on its own gives (a wrong checksum, an entry
// past its bound, one cut short), stored and deflated entries alike.
TEST(KraArchiveTest, ReadsOnSeveralThreadsGiveWhatOneReadGives) {
    KraArchiveWriter zip;
    std::vector<std::pair<std::string, Bytes>> entries;
    for (uint32_t i = 0; i < 6; ++i) {
        Bytes bytes(400'000 + i * 1000);
        for (size_t j = 0; j < bytes.size(); ++j) bytes[j] = static_cast<uint8_t>((j * (i + 3)) >> 9 ^ j % 7);
        entries.emplace_back("e" + std::to_string(i), std::move(bytes));
        zip.Add(entries.back().first, entries.back().second, i != 2);
    }
    Bytes archive = zip.Finish();
    // Central records are 46 bytes and the name, six of them before the 22
    // bytes of the end record: a wrong checksum in the last (16 bytes in),
    // and the fourth's stored size (20 bytes in) a kilobyte short.
    archive[archive.size() - 22 - 48 + 16] ^= 1;
    uint8_t* const size = &archive[archive.size() - 22 - 3 * 48 + 20];
    const uint32_t stored = size[0] | size[1] << 8 | size[2] << 16 | uint32_t{size[3]} << 24;
    ASSERT_GT(stored, 2000u);
    for (int b = 0; b < 4; ++b) size[b] = static_cast<uint8_t>((stored - 1000) >> (8 * b));
    const KraArchiveReader reader(archive);
    const auto outcome = [&](int64_t i) {
        const auto& [name, bytes] = entries[static_cast<size_t>(i) % entries.size()];
        // Every third read bounded below the entry's size.
        const uint64_t most = i % 3 == 1 ? bytes.size() - 1 : bytes.size();
        try {
            return reader.Read(name, most) == bytes ? std::string("same") : std::string("different");
        } catch (const ZamoException& e) {
            return std::string(e.what());
        }
    };
    constexpr int64_t Reads = 96;
    std::vector<std::string> alone(Reads), together(Reads);
    for (int64_t i = 0; i < Reads; ++i) alone[static_cast<size_t>(i)] = outcome(i);
    // Reads that overlap by chance: a few rounds of them.
    for (int round = 0; round < 4; ++round) {
        ParallelFor(0, Reads, [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) together[static_cast<size_t>(i)] = outcome(i);
        });
        ASSERT_EQ(together, alone);
    }
    EXPECT_EQ(alone[0], "same");
    EXPECT_EQ(alone[1], "KRA member 'e1' is larger than 400999 bytes");
    EXPECT_EQ(alone[5], "KRA member 'e5' cannot be read: CRC error");
    EXPECT_EQ(alone[3], "KRA member 'e3' cannot be read: Premature end of file");
}

}  // namespace
}  // namespace zamo::kra
