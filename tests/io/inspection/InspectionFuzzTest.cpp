#include <gtest/gtest.h>

#include <random>

#include "io/AllocationProbe.h"
#include "io/CodecTestSupport.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/inspection/ImageContainer.h"
#include "io/inspection/ImageHeaderDirectories.h"
#include "io/inspection/ImageMetadataReader.h"
#include "io/inspection/PsdFileInspection.h"

namespace zamo {
namespace {

constexpr int MutantsPerSeed = 1500;

// Damaged files never read outside their bytes (the asan build checks), never
// make the system's readers allocate by a declared length, and never fail
// except where the metadata reader reports a file it cannot read.
TEST(InspectionFuzz, MutatedFilesAreInspectedWithoutFailing) {
    const std::vector<std::vector<uint8_t>> seeds = {
        test::Fixture("inspection/imagemagick.psd"),
        test::Fixture("inspection/density-72.png"),
        test::Fixture("inspection/exif-cm.jpg"),
        test::Fixture("inspection/jfif-cm.jpg"),
        ImageCodecs::EncodeByExtension(test::NoiseImage(4, 3, 2), 4, 3, "bmp", nullptr),
        ImageCodecs::EncodeByExtension(test::NoiseImage(4, 3, 2), 4, 3, "ico", nullptr),
    };
    std::mt19937 random(20260101);
    size_t psdResources = 0, directories = 0, metadataFailures = 0;
    for (const auto& seed : seeds) {
        for (int i = 0; i < MutantsPerSeed; ++i) {
            const std::vector<uint8_t> mutant = test::Mutate(seed, random);
            FileFacts file;
            file.FileName = "fuzz.psd";
            {
                const test::AllocationProbe probe;
                const FileInspection psd = PsdFileInspection::Inspect(mutant, file);
                psdResources += psd.PsdResources.size();
                // Three header rows and one row per resource block, or nothing.
                if (!psd.Metadata.empty()) {
                    EXPECT_EQ(psd.Metadata.size(), psd.PsdResources.size() + 3);
                }
                directories += ImageHeaderDirectories::Read(mutant).size();
                ImageContainer::Recognise(mutant);
                EXPECT_LT(probe.Largest(), size_t{1} << 20);
            }
            try {
                directories += ImageMetadataReader::Read(mutant).size();
            } catch (const IoError&) {
                ++metadataFailures;
            }
        }
    }
    // The mutants kept enough structure to reach the walks they test.
    EXPECT_GT(psdResources, 1000u);
    EXPECT_GT(directories, 1000u);
    EXPECT_GT(metadataFailures, 0u);
}

// The decoders' header readers over damaged headers of every container
// without a library reader: a fault or facts, never a large allocation.
TEST(InspectionFuzz, MutatedHeadersAreReadWithoutAllocating) {
    const std::vector<uint8_t> noise = test::NoiseImage(4, 3, 2);
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* fixture : {"ramp-16.tif", "ramp.tga", "ramp-16.pgm", "ramp.ppm", "ramp.hdr", "ramp-dxt5.dds",
                                "ramp-plain.dds", "ramp.exr"})
        seeds.push_back(test::Fixture(std::string("inspection/") + fixture));
    for (const char* extension : {"qoi", "avif", "pnm"})
        seeds.push_back(ImageCodecs::EncodeByExtension(noise, 4, 3, extension, nullptr));
    std::mt19937 random(20270103);
    size_t read = 0, refused = 0;
    for (const auto& seed : seeds) {
        for (int i = 0; i < MutantsPerSeed / 3; ++i) {
            const std::vector<uint8_t> mutant = test::Mutate(seed, random);
            const test::AllocationProbe probe;
            if (const auto container = ImageContainer::Recognise(mutant, "tga"))
                ++(container->HeaderFault.empty() ? read : refused);
            EXPECT_LT(probe.Largest(), size_t{1} << 20);
        }
    }
    EXPECT_GT(read, 1000u);
    EXPECT_GT(refused, 1000u);
}

}  // namespace
}  // namespace zamo
