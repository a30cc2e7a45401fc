/*
 * Exports layer lists to PSD and PSB bytes and checks the result by importing those bytes again
 * and, where the tools are installed, by letting psd_tools and ImageMagick read the same file from
 * a scratch directory. Small builders make layers, groups and effects, which tests hand to Export
 * or straight to ExportPsdBytes. Line helpers print our layers, effects, gradients and artboards
 * in the form the Python scripts print theirs, so that two readings compare as strings. A skip
 * ends a test at once, so tests that can also check in-process do that part before asking for
 * psd_tools.
 */
#include "io/psd/PsdExporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "composite/CompositeOps.h"
#include "composite/CompositePlan.h"
#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "document/DocumentTransforms.h"
#include "document/LayerEffect.h"
#include "document/PsdContentSignature.h"
#include "io/psd/PsdAdjustments.h"
#include "io/psd/PsdAdjustmentsWriter.h"
#include "io/psd/PsdFillLayers.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdFlatten.h"
#include "io/psd/PsdHeaderValues.h"
#include "io/psd/PsdImageResources.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdOracle.h"
#include "io/psd/PsdReader.h"
#include "io/psd/PsdTypeWriter.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;

// Copies the colour into the buffer at every fourth byte, which gives w times h equal pixels.
// size_t{w} widens the product before it is taken, so a large width times height does not wrap in
// 32 bits. Offsets are floats and may be negative or fractional. No id is set here; tests that
// compare ids set one afterwards.
std::shared_ptr<Layer> Solid(std::string name, uint32_t w, uint32_t h, Rgba colour, float x = 0, float y = 0) {
    std::vector<uint8_t> pixels(size_t{w} * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy(colour.begin(), colour.end(), pixels.begin() + i);
    auto layer = Layer::WithPixels(std::move(name), w, h, std::move(pixels), LayerType::Raster);
    layer->OffsetX = x;
    layer->OffsetY = y;
    return layer;
}

// Either mark is enough. Group below sets both, and a layer carrying only one of them still counts
// as a group.
bool IsGroupLayer(const Layer& layer) { return layer.IsGroup || layer.Type == LayerType::Group; }

// The group has no pixels and no size. Members join it by setting their ParentId to this id, and
// the lists built here place a group after its members.
std::shared_ptr<Layer> Group(std::string name, uint64_t id) {
    auto group = Layer::WithPixels(std::move(name), 0, 0, {}, LayerType::Group);
    group->IsGroup = true;
    group->Id = id;
    return group;
}

// Takes the buffer out of a throwaway Solid layer. The alpha is whatever the colour holds, so the
// result is opaque because the callers pass 255.
std::vector<uint8_t> Opaque(uint32_t w, uint32_t h, Rgba colour) { return Solid("", w, h, colour)->Pixels; }

// The merged image passed on is one flat colour whatever the layers look like, so tests that use
// this shortcut can compare layers and records but not the merged picture. Its alpha of 255 also
// means that the file gets no transparency channel and a positive layer count.
std::vector<uint8_t> Export(const LayerList& layers, int32_t w, int32_t h, ColorMode mode = ColorMode::Rgb,
                            BitsPerChannel depth = BitsPerChannel::Eight,
                            std::span<const PsdRawTaggedBlock> global = {}) {
    // The last argument is the wish for a PSB. With false the file is still written as PSB when
    // the canvas, a layer or a packed row is too large for a PSD.
    return PsdExporter::ExportPsdBytes(layers, w, h,
                                       Opaque(static_cast<uint32_t>(w), static_cast<uint32_t>(h), {10, 20, 30, 255}),
                                       mode, depth, global, false);
}

// The directory is named after the process id and goes, with everything in it, when the object
// does. Two objects alive at once in one process would share it, and the first to go would delete
// the other's files, so a test makes one and passes it around.
class Scratch {
public:
    Scratch() : dir_(fs::temp_directory_path() / ("zamo-psd-export-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    // The stream is a temporary: it is closed, and so flushed, at the end of the statement, before
    // the caller starts another program on the returned path. Writing a name again replaces the
    // earlier file, which the loops over cases rely on.
    fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
};

// Six layers in two nested groups, one collapsed and one pass-through, with
// masks, clipping, three blend modes, a hidden layer, an emoji name and an
// adjustment.
LayerList SampleDocument() {
    // The list runs from the bottom layer to the top, with a group after its members: Background,
    // then Base and Clipped inside Inner, Inner itself, Hidden and Curves inside Outer, Outer, and
    // Top. Nesting comes from ParentId alone: Base points at 2 and Inner points at 1, so Base
    // stands at depth 2.
    LayerList layers;
    auto background = Solid("Background", 40, 30, {200, 200, 200, 255});
    background->Id = 11;
    auto base = Solid("Base 🎨", 20, 10, {255, 0, 0, 255}, 5, 4);
    base->Id = 12;
    base->ParentId = 2;
    base->BlendMode = BlendMode::Multiply;
    base->Opacity = 0.5f;
    // Bounds are top, left, bottom, right: rows 5 to 11 and columns 6 to 14, so 6 rows of 8 bytes,
    // which is the 48 given here. The tree line prints them left first, as 6,5,14,11. A buffer of
    // another length than the bounds call for makes the export throw.
    base->Mask = std::vector<uint8_t>(8 * 6, 255);
    base->MaskBounds = LayerMaskBounds{5, 6, 11, 14};
    auto clipped = Solid("Clipped", 10, 10, {0, 0, 255, 200}, 8, 2);
    clipped->Id = 13;
    clipped->ParentId = 2;
    clipped->ClippingMask = true;
    clipped->BlendMode = BlendMode::Screen;
    auto inner = Group("Inner", 2);
    inner->ParentId = 1;
    inner->Collapsed = true;
    // Placed above and left of the canvas, so that a negative rectangle has to survive: 4 by 4 at
    // -2,-3 ends at 2,1.
    auto hidden = Solid("Hidden", 4, 4, {0, 255, 0, 255}, -2, -3);
    hidden->Id = 14;
    hidden->ParentId = 1;
    hidden->Visible = false;
    hidden->BlendMode = BlendMode::Overlay;
    // Despite its name the layer holds hue/saturation settings. It has no pixels, so its rectangle
    // is expected as 0,0,0,0.
    auto curves = Layer::WithPixels("Curves", 0, 0, {}, LayerType::Raster);
    curves->Id = 15;
    curves->ParentId = 1;
    Adjustment adjustment;
    adjustment.Kind = AdjustmentKind::HueSaturation;
    adjustment.Hue = 30;
    adjustment.Saturation = -20;
    curves->Adjustment = adjustment;
    // As the editor makes groups: a transparent canvas-sized layer.
    auto outer = Layer::NewTransparent("Outer", 40, 30);
    outer->Type = LayerType::Group;
    outer->IsGroup = true;
    outer->Id = 1;
    outer->BlendMode = BlendMode::PassThrough;
    // 6 by 6 at 30,20 gives the right and bottom edges 36 and 26. Fill opacity is not part of a
    // tree line, which still says 255 for this layer; the FillOpacity comparison in the test
    // covers it.
    auto top = Solid("Top", 6, 6, {9, 9, 9, 128}, 30, 20);
    top->Id = 16;
    top->FillOpacity = 0.5f;
    for (auto& l : {background, base, clipped, inner, hidden, curves, outer, top}) layers.push_back(l);
    return layers;
}

// The same expected lines are held against two readings of one export, first our importer's and
// then that of psd_tools, so a mistake shared by our writer and reader would still show in the
// second. What the lines leave out, such as pixels, mask bytes and fill opacity, is compared layer
// by layer.
TEST(PsdExporterTest, LayeredDocumentReadsBackTheSameInPsdToolsAndOurImporter) {
    const LayerList layers = SampleDocument();
    const std::vector<uint8_t> bytes = Export(layers, 40, 30);
    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
    // Fields are kind, depth, name, visibility, opacity byte, blend key, clipping, rectangle as
    // left, top, right, bottom, and mask rectangle. Opacity 0.5 appears as 128. Group lines show a
    // dash for the blend key, so the pass-through mode of Outer is checked only by the BlendMode
    // comparison below.
    const std::vector<std::string> expected = {
        "layer|0|Background|1|255|norm|0|0,0,40,30|-",
        "layer|2|Base 🎨|1|128|mul |0|5,4,25,14|6,5,14,11",
        "layer|2|Clipped|1|255|scrn|1|8,2,18,12|-",
        "group|1|Inner|1|255|-|0|-|-",
        "layer|1|Hidden|0|255|over|0|-2,-3,2,1|-",
        "layer|1|Curves|1|255|norm|0|0,0,0,0|-",
        "group|0|Outer|1|255|-|0|-|-",
        "layer|0|Top|1|255|norm|0|30,20,36,26|-",
    };
    EXPECT_EQ(OurTree(back), expected);
    ASSERT_EQ(back.Layers.size(), layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& ours = *layers[i];
        const Layer& theirs = *back.Layers[i];
        // Outer holds a canvas-sized buffer here, but a group's records store no pixels, so what
        // comes back cannot equal it.
        if (!IsGroupLayer(ours)) {
            EXPECT_EQ(theirs.Pixels, ours.Pixels) << ours.Name;
        }
        EXPECT_EQ(theirs.BlendMode, ours.BlendMode) << ours.Name;
        EXPECT_EQ(theirs.Collapsed, ours.Collapsed) << ours.Name;
        EXPECT_EQ(theirs.Mask, ours.Mask) << ours.Name;
        EXPECT_EQ(theirs.FillOpacity, ours.FillOpacity) << ours.Name;
        EXPECT_EQ(theirs.Opacity, ours.Opacity) << ours.Name;
        // Ids are compared for ordinary layers only. That the members still belong to the right
        // groups shows in the depths of the tree lines.
        if (!IsGroupLayer(ours)) {
            EXPECT_EQ(theirs.Id, ours.Id) << ours.Name;
        }
    }
    // Group records carry no pixel rows, whatever the group layer holds.
    {
        // Walks the raw bytes to the layer records: past the 26-byte header, the colour mode data
        // and the image resources, each led by its own four-byte length, and then the 8 bytes
        // holding the lengths of the layer section and of the layer info inside it.
        PsdReader reader(bytes);
        reader.SetPosition(26);
        reader.Skip(reader.ReadU32());
        reader.Skip(reader.ReadU32());
        reader.Skip(8);
        // Version 1, a plain PSD, makes the record parser take channel lengths as four bytes. It
        // has to agree with the kind of file Export wrote.
        const PsdLengthReader lengths(1);
        // The count is signed and turns negative when the merged image carries transparency.
        // Export passes an opaque image, so here it is positive and can bound the loop directly.
        const int count = reader.ReadI16();
        int groupRecords = 0;
        for (int r = 0; r < count; ++r) {
            const LayerRecord record = PsdImporter::ParseLayerRecord(reader, lengths);
            // Every record has to be parsed, also those that are passed over, because parsing is
            // what moves the reader on to the next one.
            if (!record.IsGroupOpener && !record.IsSectionEnd) continue;
            ++groupRecords;
            for (const ChannelInfo& c : record.Channels) {
                // Ids below -1 are mask channels. The others, transparency at -1 and the colours
                // from 0 up, must have length 2: the compression code alone, with no rows after
                // it.
                if (c.Id < -1) continue;
                EXPECT_EQ(c.Length, 2) << record.Name << " channel " << c.Id;
            }
        }
        // Two groups, each with an opening record and a section end, make four. The count also
        // guards against the loop passing because it met no group at all.
        EXPECT_EQ(groupRecords, 4);
    }
    // Index 5 is Curves, whose settings appear in no tree line.
    ASSERT_TRUE(back.Layers[5]->Adjustment);
    EXPECT_EQ(back.Layers[5]->Adjustment->Hue, 30);
    EXPECT_EQ(back.Layers[5]->Adjustment->Saturation, -20);

    // Comes after our own checks so that they run on machines without psd_tools too.
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const Scratch scratch;
    const std::optional<std::vector<std::string>> theirs = PsdToolsTree(scratch.Write("sample.psd", bytes));
    ASSERT_TRUE(theirs);
    EXPECT_EQ(*theirs, expected);
}

// Covers the merged image rather than the layers: the bytes handed in as composite must be what
// another reader shows when it opens the file.
TEST(PsdExporterTest, CompositeIsTheMergedImageImageMagickReads) {
    if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const Scratch scratch;
    std::vector<uint8_t> composite(16 * 8 * 4);
    // i runs from 0 to 508 in steps of 4, and the casts keep the low byte. At i = 40 the pixel is
    // 40, 235, 24, as 280 wraps to 24. The three channels therefore run at different rates, and
    // swapped channels or shifted rows would not go unnoticed.
    for (size_t i = 0; i < composite.size(); i += 4) {
        composite[i] = static_cast<uint8_t>(i);
        composite[i + 1] = static_cast<uint8_t>(255 - i / 2);
        composite[i + 2] = static_cast<uint8_t>(i * 7);
        composite[i + 3] = 255;
    }
    const LayerList layers = {Layer::WithPixels("Only", 16, 8, composite, LayerType::Raster)};
    // Tolerance is the largest allowed difference of any one byte. RGB has to be exact at both
    // depths; going to inks and back may cost 3 levels.
    struct Case {
        ColorMode Mode;
        BitsPerChannel Depth;
        int Tolerance;
    };
    for (const Case& c :
         {Case{ColorMode::Rgb, BitsPerChannel::Eight, 0}, Case{ColorMode::Rgb, BitsPerChannel::Sixteen, 0},
          Case{ColorMode::Cmyk, BitsPerChannel::Eight, 3}}) {
        // The file name is the same in each round, so the file and the raw output of the case
        // before are overwritten.
        const fs::path file = scratch.Write(
            "composite.psd", PsdExporter::ExportPsdBytes(layers, 16, 8, composite, c.Mode, c.Depth, {}, false));
        const fs::path out = scratch.Dir() / "composite.rgba";
        // Without a profile ImageMagick takes CMYK as plain inks.
        const std::string command =
            "convert 'PSD:" + file.string() + "[0]' -colorspace sRGB -depth 8 'rgba:" + out.string() + "' 2>/dev/null";
        // A failed conversion has to stop the test here, since the output of the previous case
        // would otherwise still lie in the directory and be compared.
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::vector<uint8_t> theirs = ReadFileBytes(out, 1 << 20);
        // The loop below indexes both buffers by the length of the first, so equal sizes are a
        // precondition and not only a check.
        ASSERT_EQ(theirs.size(), composite.size());
        int worst = 0;
        // Both bytes are promoted to int before the subtraction, so the difference can be negative
        // and does not wrap.
        for (size_t i = 0; i < theirs.size(); ++i) worst = std::max(worst, std::abs(theirs[i] - composite[i]));
        EXPECT_LE(worst, c.Tolerance) << static_cast<int>(c.Mode) << " " << static_cast<int>(c.Depth);
    }
}

// A document that is clear in places writes its merged image with the
// transparency as the first extra channel (a negative layer count says so)
// and the colour matted on white, so ImageMagick's first image shows it
// clear, not black; our importer reads the same transparency back. An
// opaque document keeps three channels.
TEST(PsdExporterTest, ATransparentDocumentsMergedImageCarriesItsTransparency) {
    const Scratch scratch;
    std::vector<uint8_t> composite(16 * 8 * 4);
    for (size_t i = 0; i < composite.size(); i += 4) {
        composite[i] = 200, composite[i + 1] = static_cast<uint8_t>(i / 2), composite[i + 2] = 30;
        // i / 4 is the pixel's index. The first pixel of each 16-wide row is clear, and the others
        // get twice their index: pixel 1 has alpha 2, pixel 16 has 0, pixel 127 has 254. No pixel
        // is fully opaque.
        composite[i + 3] = static_cast<uint8_t>(i / 4 % 16 == 0 ? 0 : i / 4 * 2);
    }
    const LayerList layers = {Layer::WithPixels("Only", 16, 8, composite, LayerType::Raster)};
    for (BitsPerChannel depth : {BitsPerChannel::Eight, BitsPerChannel::Sixteen}) {
        const std::vector<uint8_t> bytes =
            PsdExporter::ExportPsdBytes(layers, 16, 8, composite, ColorMode::Rgb, depth, {}, false);
        // The channel count lies at byte 12, after the 4-byte signature, the 2-byte version and 6
        // reserved bytes. Three colours and the transparency make 4.
        EXPECT_EQ(LoadU16BE(bytes.data() + 12), 4) << "the header counts the transparency";
        // In RGB the colour mode data is empty, so its length field fills bytes 26 to 29, the
        // length of the resources is at 30 and the resources begin at 34. Past them come two
        // four-byte lengths, and at +8 the layer count: one layer, negated to announce the
        // transparency, gives -1.
        const size_t layerSection = 34 + LoadU32BE(bytes.data() + 30);
        EXPECT_EQ(static_cast<int16_t>(LoadU16BE(bytes.data() + layerSection + 8)), -1);
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
        ASSERT_EQ(back.Layers.size(), 1u);
        ASSERT_TRUE(back.Layers[0]->PsdRoundTrip);
        EXPECT_TRUE(back.Layers[0]->PsdRoundTrip->FirstExtraIsMergedTransparency);
        const fs::path file = scratch.Write("clear.psd", bytes);
        const fs::path out = scratch.Dir() / "clear.rgba";
        // Each reader takes the white matte off: over white the colours agree.
        auto overWhite = [](const uint8_t* p, size_t c) { return (p[c] * p[3] + 255 * (255 - p[3]) + 127) / 255; };
        // Reads whatever the last tool left in out, so it has to be called right after that tool
        // has run. An assertion failing inside leaves the lambda only, and the test goes on with
        // the next reader.
        auto check = [&](const char* reader) {
            const std::vector<uint8_t> theirs = ReadFileBytes(out, 1 << 20);
            ASSERT_EQ(theirs.size(), composite.size()) << reader;
            for (size_t i = 0; i < theirs.size(); i += 4) {
                // Alpha is stored as it is and must match exactly; only the colour goes through
                // the matte.
                ASSERT_EQ(theirs[i + 3], composite[i + 3]) << reader << ": alpha of pixel " << i / 4;
                // Colour at low alpha cannot be recovered exactly, so both sides are laid over
                // white before they are compared. A clear pixel gives 255 whatever its colour;
                // colour 200 at alpha 128 gives (25600 + 32385 + 127) / 255 = 227. One level is
                // left for rounding.
                for (size_t c = 0; c < 3; ++c)
                    ASSERT_NEAR(overWhite(&theirs[i], c), overWhite(&composite[i], c), 1)
                        << reader << ": pixel " << i / 4 << " channel " << c;
            }
        };
        if (std::system("convert -version >/dev/null 2>&1") == 0) {
            ASSERT_EQ(
                std::system(("convert 'PSD:" + file.string() + "[0]' -depth 8 'rgba:" + out.string() + "' 2>/dev/null")
                                .c_str()),
                0);
            check("ImageMagick");
        }
        if (PsdToolsAvailable()) {
            // The script writes its pixels to the same out file, replacing ImageMagick's, and
            // prints the size and where the pixels came from. The word merged in the header line
            // shows that the stored image was read.
            const std::optional<std::string> header = test::RunPsdToolsScript("psd_merged.py", file, out);
            ASSERT_TRUE(header);
            EXPECT_EQ(*header, "16 8 merged\n");
            check("psd_tools");
        }
    }
    // Same colours with every alpha at 255: the header then counts three channels, so the extra
    // channel depends on the content and not on the mode.
    std::vector<uint8_t> opaque = composite;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    const std::vector<uint8_t> bytes =
        PsdExporter::ExportPsdBytes({Layer::WithPixels("Only", 16, 8, opaque, LayerType::Raster)}, 16, 8, opaque,
                                    ColorMode::Rgb, BitsPerChannel::Eight, {}, false);
    EXPECT_EQ(LoadU16BE(bytes.data() + 12), 3);
}

// Every colour mode and depth the exporter writes comes back through our own
// importer; layer pixels are kept as closely as the mode can hold them.
TEST(PsdExporterTest, ModesAndDepthsRoundTripThroughTheImporter) {
    std::vector<uint8_t> pixels;
    // 64 pixels ramp through v = 4i, its inverse, half of it and an alpha of 3i. Pixel 10 is 40,
    // 215, 20 with alpha 30. Dark, light and saturated mixes all occur, and alpha stays between 0
    // and 189.
    for (int i = 0; i < 64; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 4);
        for (uint8_t b : {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2), static_cast<uint8_t>(i * 3)})
            pixels.push_back(b);
    }
    const LayerList layers = {Layer::WithPixels("Ramp", 8, 8, pixels, LayerType::Raster)};
    // 16 bytes fit the 4 by 4 bounds set below. Only entry 5 is 255, which is row 1, column 1 of
    // the mask and so pixel 3,3 of the canvas; a mask read back shifted or inverted would differ.
    layers[0]->Mask = std::vector<uint8_t>(16, 0);
    (*layers[0]->Mask)[5] = 255;
    layers[0]->MaskBounds = LayerMaskBounds{2, 2, 6, 6};
    // HeaderMode is the number expected in the file, which for some modes is not that of the
    // document. Gray says that each colour channel is compared with the pixel's grey value and not
    // with its own byte.
    struct Case {
        ColorMode Mode;
        BitsPerChannel Depth;
        uint16_t HeaderMode;
        int Tolerance;
        bool Gray;
    };
    const Case cases[] = {
        {ColorMode::Rgb, BitsPerChannel::Eight, 3, 0, false},
        {ColorMode::Rgb, BitsPerChannel::Sixteen, 3, 0, false},
        {ColorMode::Rgb, BitsPerChannel::ThirtyTwo, 3, 1, false},
        {ColorMode::Cmyk, BitsPerChannel::Eight, 4, 2, false},
        // Eight-bit Lab steps are coarse in dark, saturated colours.
        {ColorMode::Lab, BitsPerChannel::Eight, 9, 10, false},
        {ColorMode::Grayscale, BitsPerChannel::Eight, 1, 0, true},
        // No standard form without their tables: written as grayscale.
        {ColorMode::Bitmap, BitsPerChannel::Eight, 1, 0, true},
        {ColorMode::Duotone, BitsPerChannel::Eight, 1, 0, true},
        // The document keeps no palette: written as RGB.
        {ColorMode::Indexed, BitsPerChannel::Eight, 3, 0, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes =
            PsdExporter::ExportPsdBytes(layers, 8, 8, pixels, c.Mode, c.Depth, {}, false);
        // The mode is the last field of the 26-byte header: 12 bytes up to the channel count, then
        // 2 for the count, 4 each for height and width and 2 for the depth make 24.
        EXPECT_EQ(LoadU16BE(bytes.data() + 24), c.HeaderMode);
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
        ASSERT_EQ(back.Layers.size(), 1u);
        const Layer& layer = *back.Layers[0];
        // The mask is compared exactly in every mode, also where colours may move by several
        // levels.
        EXPECT_EQ(layer.Mask, layers[0]->Mask) << "mode " << c.HeaderMode;
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // Pixel 10, with 40, 215 and 20, gives 8.504 + 153.768 + 1.444 = 163.716 and so 164.
            // The grayscale cases have tolerance 0, which means the exporter must use these
            // weights and this rounding.
            const uint8_t gray = static_cast<uint8_t>(
                std::nearbyint(0.2126f * pixels[i] + 0.7152f * pixels[i + 1] + 0.0722f * pixels[i + 2]));
            for (size_t k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(layer.Pixels[i + k] - (c.Gray ? gray : pixels[i + k])));
            // Alpha passes through no colour conversion, so no mode has an allowance for it.
            EXPECT_EQ(layer.Pixels[i + 3], pixels[i + 3]);
        }
        EXPECT_LE(worst, c.Tolerance) << "mode " << c.HeaderMode << " depth " << static_cast<int>(c.Depth);
    }
}

// The two values that show which file form was written: version 1 for PSD, 2 for PSB, and the
// length of the layer and mask section, which each form stores in its own width.
struct Sizes {
    uint16_t Version;
    uint64_t SectionLength;
};

// Starts at the end of the 26-byte header and steps over two sections, each a four-byte length
// followed by that many bytes. Those lengths have four bytes in both forms; the layer and mask
// section's has eight in version 2, hence the choice in the return.
Sizes ReadSizes(const std::vector<uint8_t>& bytes) {
    const uint16_t version = LoadU16BE(bytes.data() + 4);
    uint64_t at = 26;
    at += 4 + LoadU32BE(bytes.data() + at);
    at += 4 + LoadU32BE(bytes.data() + at);
    return {version, version == 2 ? LoadU64BE(bytes.data() + at) : LoadU32BE(bytes.data() + at)};
}

// PSB is chosen for a wide canvas, a wide layer and rows too long for the
// 2-byte row table; each reads back whole.
TEST(PsdExporterTest, LargeCanvasesAndLayersSwitchToPsb) {
    // Each case but the first goes just past one limit. 30001 is one pixel more than a PSD side
    // may have, and 20000 floats of four bytes are 80000 bytes in a row, more than the 65535 that
    // a two-byte row length can state.
    struct Case {
        const char* What;
        int32_t Width, Height;
        uint32_t LayerWidth;
        BitsPerChannel Depth;
        uint16_t Version;
    };
    const Case cases[] = {
        {"small", 100, 10, 100, BitsPerChannel::Eight, 1},
        {"wide canvas", 30001, 10, 10, BitsPerChannel::Eight, 2},
        {"wide layer", 100, 10, 30001, BitsPerChannel::Eight, 2},
        {"long float rows", 20000, 2, 20000, BitsPerChannel::ThirtyTwo, 2},
    };
    const Scratch scratch;
    const bool oracle = PsdToolsAvailable();
    for (const Case& c : cases) {
        // Noise so that rows do not pack.
        std::vector<uint8_t> pixels(size_t{c.LayerWidth} * 2 * 4);
        // A fixed seed makes every run write the same file. The arithmetic wraps in 32 bits by
        // design and the top byte is used, as the low bits of such a generator repeat quickly.
        // From 7 the state becomes 3429651764, whose top byte is 204.
        uint32_t seed = 7;
        for (uint8_t& b : pixels) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
        const LayerList layers = {Layer::WithPixels("Noise", c.LayerWidth, 2, pixels, LayerType::Raster)};
        // The canvas may be narrower or wider than the layer, so the merged image is made to the
        // canvas size and has nothing to do with the noise.
        const std::vector<uint8_t> bytes = PsdExporter::ExportPsdBytes(
            layers, c.Width, c.Height, Opaque(c.Width, c.Height, {1, 2, 3, 255}), ColorMode::Rgb, c.Depth, {}, false);
        const Sizes sizes = ReadSizes(bytes);
        EXPECT_EQ(sizes.Version, c.Version) << c.What;
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
        ASSERT_EQ(back.Layers.size(), 1u) << c.What;
        // Whole pixel buffers are compared, including the part of the wide layer that lies outside
        // its 100-pixel canvas: layers are not cropped on export.
        EXPECT_EQ(back.Layers[0]->Pixels, pixels) << c.What;
        // Keeps very large canvases away from the slow external reader. The largest here, 30001 by
        // 10, is 300010 pixels, so all four cases pass.
        if (oracle && c.Width * c.Height < 1000000) {
            const auto tree = PsdToolsTree(scratch.Write("large.psd", bytes));
            ASSERT_TRUE(tree) << c.What;
            EXPECT_EQ(tree->size(), 1u) << c.What;
        }
    }
}

// Three inputs that must throw and not produce a file: a composite one byte short, a mask that
// does not fill its bounds, and a curves table with 255 entries. The messages are compared word
// for word, so changing one in the exporter means changing it here.
TEST(PsdExporterTest, RefusesWhatItCannotWriteFaithfully) {
    const LayerList layers = {Solid("A", 4, 4, {1, 2, 3, 255})};
    try {
        PsdExporter::ExportPsdBytes(layers, 4, 4, std::vector<uint8_t>(4 * 4 * 4 - 1), ColorMode::Rgb,
                                    BitsPerChannel::Eight, {}, false);
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test by itself.
        ADD_FAILURE() << "a short composite was written";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "The composite image is smaller than width times height RGBA pixels.");
    }
    // The list is const but holds shared pointers, so the layer in it can still be changed. Bounds
    // of 2 by 2 need 4 bytes, and 3 are given.
    layers[0]->Mask = std::vector<uint8_t>(3);
    layers[0]->MaskBounds = LayerMaskBounds{0, 0, 2, 2};
    EXPECT_THROW(Export(layers, 4, 4), ArgumentOutOfRangeError);
    // Mask and bounds are taken off again so that the curves table is the only thing left to
    // refuse.
    layers[0]->Mask.reset();
    layers[0]->MaskBounds.reset();
    Adjustment curves;
    // Only the red table is short, and the message reports the three lengths in order: 255, 256,
    // 256. The kind is not set, so a default adjustment is one that is written as curves.
    curves.LutR = std::vector<uint8_t>(255);
    curves.LutG = curves.LutB = std::vector<uint8_t>(256);
    layers[0]->Adjustment = curves;
    try {
        Export(layers, 4, 4);
        ADD_FAILURE() << "a malformed curves table was written";
    } catch (const ZamoException& error) {
        EXPECT_STREQ(error.what(), "Curves adjustment requires exactly 256 entries in every LUT (got 255, 256, 256)");
    }
}

// Record-level details other readers depend on.
TEST(PsdExporterTest, RecordFieldsFollowTheFormat) {
    // One layer brings together the values that need care in a record: a negative half-pixel
    // offset, half opacities, no id, and the lock on the whole layer.
    auto half = Solid("Half", 10, 1, {1, 1, 1, 255}, -0.5f, 0);
    half->Opacity = 0.5f;
    half->FillOpacity = 0.5f;
    half->Id = 0;
    half->Locked = true;
    const std::vector<uint8_t> bytes = Export({half}, 20, 4);
    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
    ASSERT_EQ(back.Layers.size(), 1u);
    const Layer& layer = *back.Layers[0];
    // A fractional negative offset keeps the rectangle as wide as the channels,
    // at the whole pixel the layer model draws it at.
    EXPECT_EQ(layer.OffsetX, 0);
    EXPECT_EQ(layer.Width, 10u);
    EXPECT_EQ(layer.Pixels, half->Pixels);
    // Whole percents come back as they were: 50 % is written as 128. Every
    // byte reads back to itself, every whole percent to itself.
    EXPECT_EQ(layer.Opacity, 0.5f);
    EXPECT_EQ(layer.FillOpacity, 0.5f);
    // Opacity is a float in the model and a byte in the file. The first loop shows that an
    // unchanged byte is written back as itself, the second that each float p / 100 returns as
    // exactly the same float: 0.5 becomes 128, and 128 becomes 0.5 and not 0.50196.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(OpacityToByte(OpacityFromByte(static_cast<uint8_t>(b))), b) << b;
    for (int p = 0; p <= 100; ++p) EXPECT_EQ(OpacityFromByte(OpacityToByte(p / 100.0f)), p / 100.0f) << p;
    // The layer went out with id 0 and comes back with a real one, the first free number.
    EXPECT_EQ(layer.Id, 1u);
    ASSERT_TRUE(layer.PsdRoundTrip && layer.PsdRoundTrip->ProtectionFlags);
    // Locking the whole layer sets the three lowest bits and the top one.
    EXPECT_EQ(static_cast<uint32_t>(*layer.PsdRoundTrip->ProtectionFlags), 0x80000007u);
}

// Without an imported section the resources are the 28-byte resolution block.
TEST(PsdExporterTest, ResourcesAreKeptWhilePristineAndRewrittenAfterEdits) {
    // 28 is a block's 4-byte signature, 2-byte id, 2-byte empty name and 4-byte size, followed by
    // 16 bytes of data. With empty colour mode data the length of the section lies at byte 30.
    const std::vector<uint8_t> fresh = Export({Solid("A", 2, 2, {1, 2, 3, 255})}, 2, 2);
    EXPECT_EQ(LoadU32BE(fresh.data() + 30), 28u);
    // The document's own resolution, in 16.16 fixed point.
    const std::vector<uint8_t> composite(2 * 2 * 4, 255);
    const std::vector<uint8_t> at300 = PsdExporter::ExportPsdBytes(
        {Solid("A", 2, 2, {1, 2, 3, 255})}, 2, 2, composite, ColorMode::Rgb, BitsPerChannel::Eight, {}, false, 300.5);
    // Byte 46 is the start of the first block's data, 12 bytes into the section at 34. 300 is
    // 0x012C and one half is 0x8000 in the lower 16 bits, hence 0x012C8000.
    EXPECT_EQ(LoadU32BE(at300.data() + 46), 0x012C8000u);
    EXPECT_EQ(PsdImporter::ImportPsdDocumentFromBytes(at300).Resolution->HorizontalPixelsPerUnit, 300.5);

    auto guides = std::make_shared<DocumentGuides>();
    guides->Guides = {{10.5, GuideDirection::Vertical}, {-3, GuideDirection::Horizontal}};
    std::vector<uint8_t> section;
    // Appends one resource to section: signature, id with the high byte first, two zeros for the
    // empty name, a four-byte size and the data, padded to an even length. Only the lowest size
    // byte is filled, so the data must stay under 256 bytes. The 3-byte block below takes 12 + 3 +
    // 1 = 16 bytes.
    auto block = [&](uint16_t id, std::vector<uint8_t> data) {
        for (char c : std::string("8BIM")) section.push_back(static_cast<uint8_t>(c));
        section.push_back(static_cast<uint8_t>(id >> 8));
        section.push_back(static_cast<uint8_t>(id));
        section.insert(section.end(), {0, 0, 0, 0, 0, static_cast<uint8_t>(data.size())});
        section.insert(section.end(), data.begin(), data.end());
        if (data.size() & 1) section.push_back(0);
    };
    block(1036, {1, 2, 3});                      // thumbnail: dropped once edited
    block(1032, std::vector<uint8_t>(16 + 10));  // guides: rewritten once edited
    block(2000, {9, 9, 9, 9});                   // kept as it is
    auto layer = Solid("A", 2, 2, {1, 2, 3, 255});
    layer->PsdRoundTrip.emplace();
    layer->PsdRoundTrip->ImageResources = std::make_shared<const std::vector<uint8_t>>(section);
    layer->PsdRoundTrip->Guides = guides;
    // Only abcd is expected back as an unknown block below. lfx2 is the key of layer effects,
    // which the exporter does not pass through as unknown data.
    layer->PsdRoundTrip->UnknownBlocks = {{"abcd", {1, 2, 3}}, {"lfx2", {4}}};
    // Taken after the layer is complete. Kept data is written back while the layer still gives
    // this signature, so a change to the pixels made later, as further down, is what marks the
    // layer as edited.
    layer->PsdRoundTrip->ContentSignature = PsdContentSignature::Compute(*layer);
    // Offsets 30 and 34 hold as long as the colour mode data is empty, which it is for the RGB
    // files written here.
    auto resourcesOf = [](const std::vector<uint8_t>& bytes) {
        const uint32_t length = LoadU32BE(bytes.data() + 30);
        return std::vector<uint8_t>(bytes.begin() + 34, bytes.begin() + 34 + length);
    };
    // Nothing has changed since the signature was taken, so the resource section must return byte
    // for byte, thumbnail and zeroed guide block included.
    const PsdImportResult pristine = PsdImporter::ImportPsdDocumentFromBytes(Export({layer}, 2, 2));
    EXPECT_EQ(*pristine.Layers[0]->PsdRoundTrip->ImageResources, section);
    EXPECT_EQ(pristine.Layers[0]->PsdRoundTrip->UnknownBlocks, (std::vector<PsdRawTaggedBlock>{{"abcd", {1, 2, 3}}}));

    // Flips the lowest bit of the first red byte, from 1 to 0. So small a change must be enough
    // for the thumbnail to go and the guides to be written afresh.
    layer->Pixels[0] ^= 1;
    const std::vector<uint8_t> edited = Export({layer}, 2, 2);
    const std::vector<uint8_t> resources = resourcesOf(edited);
    std::vector<uint8_t> expected;
    // Swapping with an empty vector empties section, and since the block helper appends there, the
    // calls below build the wanted section from nothing. That is why the exported resources are
    // compared with section.
    section.swap(expected);
    // 16 leading bytes that end in the guide count, 2, and then 5 bytes a guide. A position counts
    // 32nds of a pixel: 10.5 gives 336, or 0x150, and -3 gives -96, or FF FF FF A0. The last byte
    // is the direction, 0 for vertical and 1 for horizontal.
    std::vector<uint8_t> guideData = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    for (uint8_t b : {0, 0, 1, 0x50, 0}) guideData.push_back(b);           // 10.5 px = 336
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xA0, 1}) guideData.push_back(b);  // -3 px stays negative
    block(1032, guideData);
    block(2000, {9, 9, 9, 9});
    EXPECT_EQ(resources, section);
    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(edited);
    // The unknown abcd block described the layer as it was read, so it goes with the edit too.
    EXPECT_FALSE(back.Layers[0]->PsdRoundTrip->UnknownBlocks.size());
    ASSERT_TRUE(back.Guides);
    // The guides return through the newly written block, fraction and negative position included.
    EXPECT_EQ(back.Guides->Guides, guides->Guides);

    // The document's paths and slices are added where the kept section holds
    // none of their kind: its own path block stays the only one.
    DocumentPaths paths;
    paths.Paths = {{"Drawn", false, std::nullopt, {}}};
    DocumentSlices slices;
    slices.Slices = {DocumentSlice{}};
    // Holds plain pointers to the locals above, which therefore have to outlive each export that
    // uses it.
    const PsdDocumentRecords records{nullptr, &paths, &slices};
    const auto withRecords = [&](const LayerList& layers) {
        return resourcesOf(PsdExporter::ExportPsdBytes(layers, 2, 2, composite, ColorMode::Rgb, BitsPerChannel::Eight,
                                                       {}, false, 72, {}, records));
    };
    std::vector<uint16_t> ids;
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(withRecords({layer}))) ids.push_back(b.Id);
    // The kept section already has block 2000, which lies in the range used for paths, so Drawn is
    // not added beside it. There is no slices block among the kept ones, so 1050 is appended. The
    // thumbnail, 1036, stays away because the layer is still edited.
    EXPECT_EQ(ids, (std::vector<uint16_t>{1032, 2000, 1050}));
    ids.clear();
    for (const ResourceBlock& b : PsdExtraChannels::Blocks(withRecords({Solid("A", 2, 2, {1, 2, 3, 255})})))
        ids.push_back(b.Id);
    // With no kept section the resolution block, 1005, is written first, and the document's path
    // takes the first path id, 2000.
    EXPECT_EQ(ids, (std::vector<uint16_t>{1005, 2000, 1050}));
}

// The global blocks of an import are written back with the file's widths.
TEST(PsdExporterTest, DocumentBlocksAreWrittenBackInPsdAndPsb) {
    // Lengths of 3 and 5 are odd on purpose of coverage: a padding mistake would lose the second
    // block or add a byte. FMsk is one of the keys whose length field grows to eight bytes in a
    // PSB, while that of Patt stays at four.
    const std::vector<PsdRawTaggedBlock> blocks = {{"Patt", {1, 2, 3}}, {"FMsk", {4, 5, 6, 7, 8}}};
    for (bool psb : {false, true}) {
        const std::vector<uint8_t> bytes =
            PsdExporter::ExportPsdBytes({Solid("A", 2, 2, {1, 2, 3, 255})}, 2, 2, Opaque(2, 2, {0, 0, 0, 255}),
                                        ColorMode::Rgb, BitsPerChannel::Eight, blocks, psb);
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
        ASSERT_TRUE(back.DocumentRoundTrip) << psb;
        EXPECT_EQ(*back.DocumentRoundTrip, blocks) << psb;
    }
}

// Encodes one adjustment of each kind, parses the bytes with our reader and compares the settings.
// The blocks are tested directly, without a file around them, so a failure names the key at fault.
TEST(PsdExporterTest, AdjustmentBlocksReadBackToTheSameValues) {
    using Point = PsdAdjustmentEncoder::CurvePoint;
    std::vector<uint8_t> identity(256);
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
    const Point lifted[] = {{0, 0}, {200, 128}, {255, 255}};
    const std::array<uint8_t, 256> curve = PsdAdjustments::CubicSplineLut(lifted);
    const std::vector<uint8_t> bumped(curve.begin(), curve.end());
    const std::vector<Point> ends = {{0, 0}, {255, 255}};
    // With three identity tables and the two end points the block has a single curve. Its last ten
    // bytes are the point count, 2, and the pairs 0,0 and 255,255 in two-byte numbers.
    EXPECT_EQ(PsdAdjustmentEncoder::EncodeCurves(identity, identity, identity, ends),
              (std::vector<uint8_t>{0, 4, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF}));
    // A curve is stored as points, so a table has to be turned back into points whose spline gives
    // the same table. The format allows at most 19 a curve, and the knot at 200,128 that shaped
    // the table must be among those found.
    const std::optional<std::vector<Point>> fitted = PsdAdjustmentEncoder::LutToCurvePoints(bumped);
    ASSERT_TRUE(fitted);
    EXPECT_LE(fitted->size(), 19u);
    EXPECT_NE(std::find(fitted->begin(), fitted->end(), Point{200, 128}), fitted->end());

    Adjustment curves;
    // Three unlike tables: a straight line, a curve with one bend, and a constant 40. A reader
    // that mixed up the channels would fail on them.
    curves.LutR = identity, curves.LutG = bumped, curves.LutB = std::vector<uint8_t>(256, 40);
    // Copied from curves only as a start. Kind and all three tables are replaced in the next
    // lines.
    Adjustment gradient = curves;
    gradient.Kind = AdjustmentKind::GradientMap;
    gradient.LutR = gradient.LutG = gradient.LutB = identity;
    Adjustment hue;
    hue.Kind = AdjustmentKind::HueSaturation;
    // 200 is past half a turn and has to come back as 200, not as -160.
    hue.Hue = 200, hue.Saturation = -100;
    Adjustment brightness;
    brightness.Kind = AdjustmentKind::BrightnessContrast;
    brightness.Brightness = -20, brightness.Contrast = 35;
    Adjustment filter;
    filter.Kind = AdjustmentKind::PhotoFilter;
    filter.FilterColor = std::vector<uint8_t>{10, 20, 30};
    filter.Density = 60;
    filter.PreserveLuminosity = true;
    Adjustment vibrance;
    vibrance.Kind = AdjustmentKind::Vibrance;
    vibrance.Vibrance = -60, vibrance.VibranceSaturation = 25;
    Adjustment balance;
    balance.Kind = AdjustmentKind::ColorBalance;
    balance.ShadowsBalance = {-4, 2, -5}, balance.MidtonesBalance = {100, 4, -100},
    balance.HighlightsBalance = {1, -9, 3};
    balance.PreserveLuminosity = true;
    Adjustment mixer;
    mixer.Kind = AdjustmentKind::ChannelMixer;
    // Rows include a value above 100, negative ones and a constant in the last column, so that
    // sign and column order are tested.
    mixer.MixerRows = {{{0, 0, 100, 0}, {-50, 150, 0, 0}, {100, 0, 0, -20}}};
    Adjustment selective;
    selective.Kind = AdjustmentKind::SelectiveColor;
    // Only the first and the last of the colour families are set; the ones between must come back
    // untouched.
    selective.SelectiveInks[0] = {-100, 20, 0, 5}, selective.SelectiveInks[8] = {0, 0, 0, 40};
    selective.SelectiveAbsolute = true;
    Adjustment blackWhite;
    blackWhite.Kind = AdjustmentKind::BlackWhite;
    // The weights include a negative one, one above 100 and a zero, and a tint colour comes with
    // them.
    blackWhite.BlackWhiteWeights = {-200, 300, 0, 10, 20, 30};
    blackWhite.UseTint = true, blackWhite.TintColor = {10, 200, 30};
    for (const Adjustment& a :
         {curves, gradient, hue, brightness, filter, vibrance, balance, mixer, selective, blackWhite}) {
        // The key chosen for the adjustment decides which parser reads it. A key that no line
        // below handles leaves back empty and is caught by the ASSERT_TRUE.
        const std::vector<uint8_t> data = PsdAdjustmentEncoder::EncodeAdjustment(a, {});
        const std::string key = PsdAdjustmentEncoder::AdjustmentKey(a);
        std::optional<Adjustment> back;
        if (key == "curv") back = PsdAdjustments::ParseCurvesAdjustment(data)->Value;
        if (key == "grdm") back = PsdAdjustments::ParseGradientMapAdjustment(data);
        if (key == "hue2") back = PsdAdjustments::ParseHueSaturationAdjustment(data);
        if (key == "brit") back = PsdAdjustments::ParseBrightnessContrastAdjustment(data);
        if (key == "phfl") back = PsdAdjustments::ParsePhotoFilterAdjustment(data);
        if (key == "vibA" || key == "blnc" || key == "mixr" || key == "selc" || key == "blwh")
            if (auto read = PsdAdjustments::ParseAdjustmentBlock(key, data)) back = read->Value;
        ASSERT_TRUE(back) << key;
        EXPECT_EQ(back->Kind, a.Kind) << key;
        // Fields that a kind does not use are compared as well, so a parser that filled in a
        // setting of another kind would fail here.
        EXPECT_EQ(back->LutR, a.LutR) << key;
        EXPECT_EQ(back->LutG, a.LutG) << key;
        EXPECT_EQ(back->LutB, a.LutB) << key;
        EXPECT_EQ(back->Hue, a.Hue) << key;
        EXPECT_EQ(back->Saturation, a.Saturation) << key;
        EXPECT_EQ(back->Brightness, a.Brightness) << key;
        EXPECT_EQ(back->Contrast, a.Contrast) << key;
        // The filter's colour and density are compared for this key alone.
        if (key == "phfl") {
            EXPECT_EQ(back->FilterColor, a.FilterColor);
            EXPECT_EQ(back->Density, a.Density);
            EXPECT_EQ(back->PreserveLuminosity, a.PreserveLuminosity);
        }
        EXPECT_EQ(std::tie(back->Vibrance, back->VibranceSaturation), std::tie(a.Vibrance, a.VibranceSaturation));
        EXPECT_EQ(
            std::tie(back->ShadowsBalance, back->MidtonesBalance, back->HighlightsBalance, back->PreserveLuminosity),
            std::tie(a.ShadowsBalance, a.MidtonesBalance, a.HighlightsBalance, a.PreserveLuminosity))
            << key;
        EXPECT_EQ(std::tie(back->MixerRows, back->Monochrome), std::tie(a.MixerRows, a.Monochrome)) << key;
        EXPECT_EQ(std::tie(back->SelectiveInks, back->SelectiveAbsolute),
                  std::tie(a.SelectiveInks, a.SelectiveAbsolute))
            << key;
        EXPECT_EQ(std::tie(back->BlackWhiteWeights, back->UseTint, back->TintColor),
                  std::tie(a.BlackWhiteWeights, a.UseTint, a.TintColor))
            << key;
    }
    // 40000 does not fit a signed 16-bit field, whose largest value is 32767. It must be refused
    // and not wrapped to a negative hue.
    hue.Hue = 40000;
    EXPECT_THROW(PsdAdjustmentEncoder::EncodeAdjustment(hue, {}), ZamoException);
}

// A kept adjustment block is written again only while the layer's adjustment
// is still what it holds. Brightness/contrast goes with the descriptor of its
// values and formulas: a "brit" block alone is the legacy form, so a layer
// made here with the newer formulas, and one with the legacy ones, both come
// back as they were.
TEST(PsdExporterTest, KeptAdjustmentBlocksGiveWayToEdits) {
    // Brightness 12, contrast 0, and a last byte of 0xAB that follows from none of the settings.
    // Finding it again in the output shows that the kept bytes were copied and not built from the
    // values.
    const std::vector<uint8_t> kept = {0, 12, 0, 0, 0, 127, 0, 0xAB};
    auto layer = Layer::WithPixels("B", 0, 0, {}, LayerType::Raster);
    layer->Adjustment = PsdAdjustments::ParseBrightnessContrastAdjustment(kept);
    ASSERT_TRUE(layer->Adjustment);
    EXPECT_TRUE(layer->Adjustment->UseLegacy);
    // Key and bytes are set together, as a pair they stand for a block that came with the layer.
    layer->AdjustmentRawKey = std::array<uint8_t, 4>{'b', 'r', 'i', 't'};
    layer->AdjustmentRawData = kept;
    // Two blocks come out: the brit block as kept, then CgEd, the descriptor with the same values.
    const std::vector<PsdRawTaggedBlock> same = PsdAdjustmentEncoder::AdjustmentBlocks(*layer, {});
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0].Data, kept);
    EXPECT_EQ(same[1].Key, "CgEd");
    // The kept bytes still say 12 while the adjustment now says 30, so they no longer describe the
    // layer and a new block is built.
    layer->Adjustment->Brightness = 30;
    const std::vector<PsdRawTaggedBlock> edited = PsdAdjustmentEncoder::AdjustmentBlocks(*layer, {});
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[0].Key, "brit");
    EXPECT_EQ(PsdAdjustments::ParseBrightnessContrastAdjustment(edited[0].Data)->Brightness, 30);

    for (bool legacy : {false, true}) {
        auto adjustment = Layer::WithPixels("Brightness/Contrast", 0, 0, {}, LayerType::Raster);
        adjustment->Id = 2;
        Adjustment settings;
        settings.Kind = AdjustmentKind::BrightnessContrast;
        // Contrast -21.5 cannot be held by the whole numbers of a brit block, so its return shows
        // that the descriptor was written and read. The legacy flag is tied in the same
        // comparison.
        settings.Brightness = 140, settings.Contrast = -21.5f, settings.UseLegacy = legacy;
        adjustment->Adjustment = settings;
        const LayerList layers{Solid("Background", 2, 2, {72, 90, 200, 255}), adjustment};
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(Export(layers, 2, 2));
        ASSERT_EQ(back.Layers.size(), 2u) << legacy;
        ASSERT_TRUE(back.Layers[1]->Adjustment) << legacy;
        const Adjustment& read = *back.Layers[1]->Adjustment;
        EXPECT_EQ(std::tie(read.Brightness, read.Contrast, read.UseLegacy),
                  std::tie(settings.Brightness, settings.Contrast, settings.UseLegacy));
        // Equal settings are not the whole point: the layer read back must also draw the same
        // picture, which depends on the choice between old and new formulas.
        EXPECT_EQ(CompositeOps::CompositeTiled(back.Layers, {}, 2, 2), CompositeOps::CompositeTiled(layers, {}, 2, 2));
    }
}

// A black & white layer made here, not read from a file, is written as the
// authoring application's descriptor: psd_tools reads its kind and weights,
// and our importer reads back the same settings and composite.
TEST(PsdExporterTest, ANewBlackWhiteLayerIsReadByPsdTools) {
    // A pure red background makes the result depend on the weight for reds alone.
    LayerList layers{Solid("Background", 4, 2, {255, 0, 0, 255})};
    layers[0]->Id = 3;
    auto blackWhite = Layer::WithPixels("Black & White", 0, 0, {}, LayerType::Raster);
    blackWhite->Id = 4;
    Adjustment settings;
    settings.Kind = AdjustmentKind::BlackWhite;
    settings.BlackWhiteWeights = {60, 60, 40, 60, 20, 80};
    blackWhite->Adjustment = settings;
    layers.push_back(blackWhite);
    const std::vector<uint8_t> composite = CompositeOps::CompositeTiled(layers, {}, 4, 2);
    // The first weight, 60 percent, applied to red 255 gives 153 in each channel.
    EXPECT_EQ((std::array{composite[0], composite[1], composite[2]}), (std::array<uint8_t, 3>{153, 153, 153}));
    // Export stores a flat colour as merged image, so the comparison with composite further down
    // goes through the layers and the adjustment, not through the stored picture.
    const std::vector<uint8_t> bytes = Export(layers, 4, 2);
    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
    ASSERT_EQ(back.Layers.size(), 2u);
    ASSERT_TRUE(back.Layers[1]->Adjustment);
    EXPECT_EQ(back.Layers[1]->Adjustment->Kind, AdjustmentKind::BlackWhite);
    EXPECT_EQ(back.Layers[1]->Adjustment->BlackWhiteWeights, settings.BlackWhiteWeights);
    EXPECT_EQ(CompositeOps::CompositeTiled(back.Layers, {}, 4, 2), composite);

    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const Scratch scratch;
    const fs::path file = scratch.Write("bw.psd", bytes);
    // Takes the second layer, index 1, and prints its kind and three entries of its descriptor. 60
    // and 80 are the first and last weight, so a list written in the wrong order would show.
    EXPECT_EQ(
        CommandOutput("/usr/bin/python3 -c \"from psd_tools import PSDImage; l = PSDImage.open('" + file.string() +
                      "')[1]; d = l.tagged_blocks.get_data(b'blwh'); print(l.kind, d[b'Rd  '], d[b'Mgnt'], "
                      "d[b'useTint'])\" 2>/dev/null"),
        "blackandwhite 60 80 False\n");
}

// Gives each kind the same basic settings, whether the kind uses them or not. Opacity 0.75 is
// later expected as 75.0, and distance 5 as 5.0. A gradient overlay also needs a gradient to draw,
// so it gets one.
std::shared_ptr<LayerEffect> Effect(const std::string& kind) {
    auto effect = std::make_shared<LayerEffect>();
    effect->SetKind(kind);
    effect->SetEnabled(true);
    effect->SetOpacity(0.75f);
    effect->SetAngle(90);
    effect->SetDistance(5);
    effect->SetSize(3);
    effect->SetColor({255, 0, 0, 255});
    if (kind == "GradientOverlay") effect->SetGradient(std::make_shared<GradientDef>(GradientDef::BlackToWhite()));
    return effect;
}

TEST(PsdExporterTest, LayerEffectsReadBackInPsdTools) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    auto layer = Solid("Styled", 8, 8, {0, 0, 0, 255});
    // Eleven kinds are added. Nine are expected in the list further down: the drop shadow at index
    // 0 is switched off below, and Extrude3D has no counterpart that psd_tools would report.
    for (const char* kind : {"DropShadow", "InnerShadow", "OuterGlow", "InnerGlow", "BevelEmboss", "Satin",
                             "ColorOverlay", "GradientOverlay", "PatternOverlay", "Stroke", "Extrude3D"})
        layer->Effects.push_back(Effect(kind));
    layer->Effects[0]->SetEnabled(false);
    const Scratch scratch;
    const auto lines = PsdToolsScript("psd_effects.py", scratch.Write("effects.psd", Export({layer}, 8, 8)));
    ASSERT_TRUE(lines);
    std::vector<std::string> kinds;
    // Styled is 6 characters long, with a bar at index 6. Searching from 7 finds the bar after the
    // kind, and two more characters keep that bar and the flag behind it, as in Styled|Satin|1.
    for (const std::string& line : *lines) kinds.push_back(line.substr(0, line.find('|', 7) + 2));
    // psd_tools lists enabled effects only: the disabled shadow is not there.
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"Styled|InnerShadow|1", "Styled|OuterGlow|1", "Styled|InnerGlow|1",
                                        "Styled|BevelEmboss|1", "Styled|Satin|1", "Styled|ColorOverlay|1",
                                        "Styled|GradientOverlay|1", "Styled|PatternOverlay|1", "Styled|Stroke|1"}));
    // The details are looked up by text within the line, because other settings stand around them.
    // The gradient stops check the units in which midpoints and stop opacity are written.
    for (const std::string& line : *lines) {
        if (line.find("|InnerShadow|") != std::string::npos) {
            EXPECT_NE(line.find("opacity=75.0"), std::string::npos) << line;
            EXPECT_NE(line.find("distance=5.0"), std::string::npos) << line;
        }
        if (line.find("|GradientOverlay|") != std::string::npos) {
            EXPECT_NE(line.find("midpoint=50"), std::string::npos) << line;
            EXPECT_NE(line.find("stop_opacity=100.0Percent"), std::string::npos) << line;
        }
    }
}

// A gradient overlay's and a gradient stroke's angles come back as they
// were set, below zero and with their fractions (written as longs they
// came back as 4294967251 degrees).
TEST(PsdExporterTest, GradientAnglesWriteBackAsSet) {
    // Both angles are negative and have fractions that a float holds exactly, so they can be
    // compared without a tolerance.
    auto layer = Solid("Angled", 8, 8, {0, 0, 0, 255});
    auto overlay = Effect("GradientOverlay");
    overlay->SetAngle(-45.5f);
    auto stroke = Effect("Stroke");
    stroke->SetFillType(StrokeFillType::Gradient);
    stroke->SetGradient(std::make_shared<GradientDef>(GradientDef::BlackToWhite()));
    stroke->SetAngle(-120.25f);
    layer->Effects = {overlay, stroke};
    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(Export({layer}, 8, 8));
    ASSERT_EQ(back.Layers.size(), 1u);
    ASSERT_EQ(back.Layers[0]->Effects.size(), 2u);
    EXPECT_EQ(back.Layers[0]->Effects[0]->Angle(), -45.5f);
    EXPECT_EQ(back.Layers[0]->Effects[1]->Angle(), -120.25f);
}

// A noise gradient's settings in the form psd_noise prints them.
std::string NoiseLine(const GradientNoise& n) {
    std::ostringstream line;
    // The model is printed by its four-letter key and the flags as Python prints them, True and
    // False. The text must match the script's character for character, as only whole lines are
    // compared.
    line << "ClNs " << n.Seed << ' ' << n.Roughness << ' '
         << (n.Model == GradientNoiseModel::Hsb   ? "HSBl"
             : n.Model == GradientNoiseModel::Lab ? "LbCl"
                                                  : "RGBC");
    // Four minimum values first, then the four maximum values, in the order of the script's two
    // lists.
    for (const auto* range : {&n.Minimum, &n.Maximum})
        for (int32_t v : *range) line << ' ' << v;
    line << ' ' << (n.RestrictColors ? "True" : "False") << ' ' << (n.AddTransparency ? "True" : "False");
    return line.str();
}

// The noise gradients psd_tools reads from each effect of a file's first
// layer that has effects, one line each.
std::optional<std::vector<std::string>> PsdToolsNoise(const fs::path& file) {
    // The line breaks inside the literal belong to the Python program, whose loops depend on the
    // indentation after them. Effects whose gradient is not of the noise form print nothing, so
    // the number of lines is the number of noise gradients.
    const std::optional<std::string> out = CommandOutput(
        "/usr/bin/python3 -c \"from psd_tools import PSDImage\n"
        "for l in PSDImage.open('" +
        file.string() +
        "').descendants():\n"
        " for e in l.effects:\n"
        "  g = e.value[b'Grad']\n"
        "  if g[b'GrdF'].enum != b'ClNs': continue\n"
        "  print('ClNs', g[b'RndS'], g[b'Smth'], g[b'ClrS'].enum.decode(), *[int(v) for v in g[b'Mnm ']], "
        "*[int(v) for v in g[b'Mxm ']], g[b'VctC'], g[b'ShTr'])\" 2>/dev/null");
    if (!out) return std::nullopt;
    return Lines(*out);
}

// A noise gradient stroke is written back in its own form, as it was read:
// our importer and psd_tools read the same settings from the export, and
// the settings of a real file's noise stroke are those psd_tools reads.
TEST(PsdExporterTest, NoiseGradientsWriteBackAsRead) {
    // Every setting differs from its neighbours and the seed is negative, so swapped fields or a
    // lost sign would show.
    GradientNoise noise;
    noise.Seed = -2126732, noise.Roughness = 3000, noise.Model = GradientNoiseModel::Hsb;
    noise.Minimum = {10, 0, 25, 5}, noise.Maximum = {90, 100, 75, 60};
    noise.RestrictColors = true, noise.AddTransparency = true;
    // Both effects share this one gradient object, while the file holds it twice.
    auto gradient = std::make_shared<GradientDef>();
    gradient->Noise = noise;
    auto layer = Solid("Noisy", 8, 8, {0, 0, 0, 255});
    auto stroke = Effect("Stroke");
    stroke->SetFillType(StrokeFillType::Gradient);
    stroke->SetGradient(gradient);
    auto overlay = Effect("GradientOverlay");
    overlay->SetGradient(gradient);
    layer->Effects = {stroke, overlay};
    const std::vector<uint8_t> bytes = Export({layer}, 8, 8);
    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
    ASSERT_EQ(back.Layers.size(), 1u);
    ASSERT_EQ(back.Layers[0]->Effects.size(), 2u);
    // Each effect is checked under its own trace, so a failure tells whether the stroke or the
    // overlay lost its settings.
    for (const auto& effect : back.Layers[0]->Effects) {
        SCOPED_TRACE(effect->Kind());
        ASSERT_TRUE(effect->Gradient() && effect->Gradient()->Noise);
        EXPECT_EQ(*effect->Gradient()->Noise, noise);
    }

    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const Scratch scratch;
    // One line for the stroke and one for the overlay, equal because they share the gradient.
    EXPECT_EQ(PsdToolsNoise(scratch.Write("noise.psd", bytes)),
              (std::vector<std::string>{NoiseLine(noise), NoiseLine(noise)}));
    const std::optional<fs::path> root = test::PsdFixtureDir();
    // The synthetic file is done by now; only the part with a real file needs the shared fixtures.
    if (!root || !fs::exists(*root / "effect-stroke-gradient.psd")) GTEST_SKIP() << "no shared PSD fixtures";
    const PsdImportResult real =
        PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / "effect-stroke-gradient.psd", 1 << 24));
    std::vector<std::string> ours;
    for (const auto& l : real.Layers)
        for (const auto& effect : l->Effects)
            if (effect->Gradient() && effect->Gradient()->Noise) ours.push_back(NoiseLine(*effect->Gradient()->Noise));
    EXPECT_EQ(PsdToolsNoise(*root / "effect-stroke-gradient.psd"), ours);
    // Without this, two empty lists would agree and the comparison above would prove nothing.
    EXPECT_EQ(ours.size(), 1u);
}

// Whether two values of an effect property say the same: floats within
// rounding, contours and gradients by what they hold (effects share them
// by identity otherwise).
bool SameSetting(float a, float b) { return std::abs(a - b) <= 1e-4f * std::max(1.0f, std::abs(a)); }
// Two empty pointers are the same setting, an empty and a filled one are not. After that name,
// number of points and each coordinate count.
bool SameSetting(const ContourPtr& a, const ContourPtr& b) {
    if (!a || !b) return !a && !b;
    if (a->Name != b->Name || a->Points.size() != b->Points.size()) return false;
    // Coordinates go through the float overload, which allows 0.0001 for values up to 1, so a
    // curve stored in other units and scaled back still matches.
    for (size_t i = 0; i < a->Points.size(); ++i)
        if (!SameSetting(a->Points[i].X, b->Points[i].X) || !SameSetting(a->Points[i].Y, b->Points[i].Y)) return false;
    return true;
}
// The midpoints of a gradient's spans between `stops` stops, a missing one
// counting as 50.
std::vector<int32_t> SpanMidpoints(const std::vector<int32_t>& midpoints, size_t stops) {
    // The test on stops keeps stops - 1 from wrapping when there are none. Three stops with the
    // one midpoint 25 give 25, 50; midpoints beyond the last span are left out. A list with
    // defaults left off thus equals one that spells them out.
    std::vector<int32_t> spans(stops > 1 ? stops - 1 : 0, 50);
    for (size_t i = 0; i < spans.size() && i < midpoints.size(); ++i) spans[i] = midpoints[i];
    return spans;
}
// Needed because the template below would compare the pointers, which differ after any import.
// Midpoints are compared by span, so a missing one and a written 50 are equal.
bool SameSetting(const GradientPtr& a, const GradientPtr& b) {
    if (!a || !b) return !a && !b;
    return a->ColorStops == b->ColorStops && a->TransparencyStops == b->TransparencyStops &&
           SpanMidpoints(a->ColorStopMidpoints, a->ColorStops.size()) ==
               SpanMidpoints(b->ColorStopMidpoints, b->ColorStops.size()) &&
           SpanMidpoints(a->TransparencyStopMidpoints, a->TransparencyStops.size()) ==
               SpanMidpoints(b->TransparencyStopMidpoints, b->TransparencyStops.size()) &&
           a->GradientType == b->GradientType && a->Noise == b->Noise;
}
// Catches every other property type. Plain functions win over a template when both fit exactly, so
// floats, contours and gradients take the overloads above, while an integer fits here exactly and
// is not converted to float.
template <typename T>
bool SameSetting(const T& a, const T& b) {
    return a == b;
}

// The names of the properties in which two effects differ.
std::string DifferingSettings(const LayerEffect& a, const LayerEffect& b) {
    // Visits each property of the effect class and reads it from both effects through its getter,
    // so a property added to that list later is compared without a change here. An empty result
    // means equal, and a failed comparison prints the names that differ.
    std::string names;
    LayerEffect::VisitProperties([&](std::string_view name, auto getter, auto) {
        if (!SameSetting((a.*getter)(), (b.*getter)())) names += std::string(names.empty() ? "" : ",") + name.data();
    });
    return names;
}

// A number as tests/io/psd/psd_effect_settings.py prints it.
std::string Num(double v) {
    char text[64];
    // Two decimals with trailing zeros removed: 12.50 becomes 12.5, and 100.00 is cut to 100. and
    // then to 100. The loop stops at the point, so zeros of the whole part stay. A tiny negative
    // value would leave -0, which is printed as 0.
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Coordinates run from 0 to 1 in the model and from 0 to 255 in the file. The contour Cone is
// printed as Cone@0,0;127.5,255;255,0. The pointer is used unchecked, so each effect passed to
// SettingsLine must have the contours its kind prints.
std::string ContourSetting(const ContourPtr& c) {
    std::string points;
    for (const PointF& p : c->Points) points += (points.empty() ? "" : ";") + Num(p.X * 255.0) + "," + Num(p.Y * 255.0);
    return c->Name + "@" + points;
}

std::string GradientSetting(const GradientDef& g) {
    // A noise gradient has no stops to print, so its settings take the whole line and the function
    // returns here.
    if (g.Noise) {
        const GradientNoise& n = *g.Noise;
        std::string s = "ClNs:" + std::to_string(n.Seed) + "," + std::to_string(n.Roughness) + "," +
                        (n.Model == GradientNoiseModel::Hsb   ? "HSBl"
                         : n.Model == GradientNoiseModel::Lab ? "LbCl"
                                                              : "RGBC");
        for (const auto* range : {&n.Minimum, &n.Maximum})
            for (int32_t v : *range) s += "," + std::to_string(v);
        return s + "," + (n.RestrictColors ? "1" : "0") + "," + (n.AddTransparency ? "1" : "0");
    }
    auto spans = [](const std::vector<int32_t>& midpoints, size_t stops) {
        std::string s;
        for (int32_t m : SpanMidpoints(midpoints, stops)) s += (s.empty() ? "" : ",") + std::to_string(m);
        return s;
    };
    // The gradient made by stops further down begins
    // CstS:0/250,10,0;1500/0,128,255;4096/20,200,30:25,80: and goes on with
    // 0/255;2048/21;4096/128:30,65. The alpha of a colour stop is not printed; transparency has
    // its own stops.
    std::string s = "CstS:";
    for (size_t i = 0; i < g.ColorStops.size(); ++i) {
        const Rgba& c = g.ColorStops[i].Color;
        s += (i ? ";" : "") + std::to_string(g.ColorStops[i].Location) + "/" + Num(c[0]) + "," + Num(c[1]) + "," +
             Num(c[2]);
    }
    s += ":" + spans(g.ColorStopMidpoints, g.ColorStops.size()) + ":";
    for (size_t i = 0; i < g.TransparencyStops.size(); ++i)
        s += (i ? ";" : "") + std::to_string(g.TransparencyStops[i].Location) + "/" +
             std::to_string(g.TransparencyStops[i].Opacity);
    return s + ":" + spans(g.TransparencyStopMidpoints, g.TransparencyStops.size());
}

// The line psd_effect_settings.py prints for an effect holding these settings.
std::string SettingsLine(const LayerEffect& e) {
    // Maps our kind names to the class keys in the file. at throws for a kind that is not listed,
    // such as ColorOverlay, so a new case needs an entry here first.
    static const std::map<std::string, std::string> Classes = {
        {"DropShadow", "DrSh"},  {"InnerShadow", "IrSh"}, {"OuterGlow", "OrGl"},       {"InnerGlow", "IrGl"},
        {"BevelEmboss", "ebbl"}, {"Satin", "ChFX"},       {"GradientOverlay", "GrFl"}, {"Stroke", "FrFX"}};
    const std::string& kind = e.Kind();
    const bool glow = kind == "OuterGlow" || kind == "InnerGlow";
    // Placed effects draw a gradient across the layer and therefore have a form such as linear or
    // radial. A stroke counts only while it is filled with a gradient.
    const bool placed = kind == "GradientOverlay" || (kind == "Stroke" && e.FillType() == StrokeFillType::Gradient);
    std::string line = Classes.at(kind);
    // A bevel has two contours, gloss under TrnS and shape under MpgS. Satin keeps its only one
    // under MpgS, the shadows and glows under TrnS, and overlays and strokes have none.
    if (kind == "BevelEmboss")
        line += "|TrnS=" + ContourSetting(e.GlossContour()) + "|MpgS=" + ContourSetting(e.Contour());
    else if (kind == "Satin")
        line += "|MpgS=" + ContourSetting(e.Contour());
    else if (kind != "GradientOverlay" && kind != "Stroke")
        line += "|TrnS=" + ContourSetting(e.Contour());
    if ((glow && e.Gradient()) || placed) line += "|Grad=" + GradientSetting(*e.Gradient());
    // Indexed by GradientType, so types 0 to 4 are valid: 3 gives Rflc for the reflected overlay
    // and 4 gives Dmnd for the diamond stroke.
    static constexpr const char* Forms[] = {"Lnr ", "Rdl ", "Angl", "Rflc", "Dmnd"};
    if (placed) line += std::string("|Type=") + Forms[e.Gradient()->GradientType];
    if (glow) {
        // The glow's technique uses the bevel's enumeration: ChiselHard stands for the precise
        // form, and any other value is written as the softer one.
        line += std::string("|GlwT=") + (e.Technique() == Technique::ChiselHard ? "PrBL" : "SfBL");
        if (kind == "InnerGlow") line += std::string("|glwS=") + (e.Source() == 1 ? "SrcC" : "SrcE");
        line += "|ShdN=" + Num(e.Jitter()) + "|Inpr=" + Num(e.Range());
    }
    if (glow || placed) line += std::string("|Rvrs=") + (e.Invert() ? "1" : "0");
    return line;
}

// What serves as the layer's name and in failure messages. Lost is applied to a copy of the effect
// and turns it into what the import is expected to return; by default it changes nothing.
struct EffectRoundTrip {
    const char* What;
    std::shared_ptr<LayerEffect> Effect;
    // What the file does not carry, as the import gives it back.
    std::function<void(LayerEffect&)> Lost = [](LayerEffect&) {};
};

// Twelve effects that between them use both gradient forms, all five gradient shapes and named as
// well as unnamed contours. Each case sets only what its kind stores, because every property is
// compared and a setting the file cannot hold would count as lost.
std::vector<EffectRoundTrip> EffectRoundTrips() {
    const auto contour = [](std::string name, std::vector<PointF> points) {
        return std::make_shared<const ContourCurve>(ContourCurve{std::move(name), std::move(points)});
    };
    // Cone and Ring - Double come with names, while the second contour has an empty one and has to
    // be recognised by its points alone.
    const ContourPtr cone = contour("Cone", {{0, 0}, {0.5f, 1}, {1, 0}});
    const ContourPtr unnamed = contour("", {{0, 0.2f}, {0.35f, 0.9f}, {0.7f, 0.1f}, {1, 1}});
    const ContourPtr ring = contour("Ring - Double", {{0, 0}, {0.25f, 1}, {0.5f, 0.5f}, {0.75f, 1}, {1, 0}});
    // Three colour stops with midpoints off the middle, transparency fading
    // through bytes whose percentage reads back one lower when truncated.
    auto stops = [](uint32_t type) {
        auto g = std::make_shared<GradientDef>();
        g->ColorStops = {{0, {250, 10, 0, 255}}, {1500, {0, 128, 255, 255}}, {4096, {20, 200, 30, 255}}};
        g->ColorStopMidpoints = {25, 80};
        // 21 of 255 is 8.235 percent, which can come back as 20.99; cutting that off would give
        // 20. Rounding is needed to get 21 again.
        g->TransparencyStops = {{0, 255}, {2048, 21}, {4096, 128}};
        g->TransparencyStopMidpoints = {30, 65};
        g->GradientType = type;
        return g;
    };
    auto noise = [](GradientNoiseModel model, uint32_t type) {
        auto g = std::make_shared<GradientDef>();
        GradientNoise n;
        n.Seed = -913, n.Roughness = 3500, n.Model = model, n.Minimum = {5, 10, 0, 20}, n.Maximum = {95, 60, 100, 80};
        // Transparency is left off for the RGB model alone, so both states of the flag are
        // exported.
        n.RestrictColors = true, n.AddTransparency = model != GradientNoiseModel::Rgb;
        g->Noise = n;
        g->GradientType = type;
        return g;
    };
    // Each kind's own settings only: the file holds nothing else.
    auto effect = [](const char* kind) {
        auto e = std::make_shared<LayerEffect>();
        e->SetKind(kind);
        e->SetEnabled(true);
        e->SetOpacity(0.6f);
        return e;
    };
    // Adds a size and a colour for the kinds that store them. Bevels and gradient overlays start
    // from the plain effect instead.
    auto coloured = [&](const char* kind) {
        auto e = effect(kind);
        e->SetSize(7);
        e->SetColor({12, 34, 56, 255});
        return e;
    };
    auto glow = [&](const char* kind) {
        auto e = coloured(kind);
        e->SetBlendMode(BlendMode::Screen);
        // The same amount has two names: an outer glow spreads, an inner glow chokes. Setting the
        // wrong one would leave a property that does not come back.
        if (std::string_view(kind) == "OuterGlow")
            e->SetSpread(12);
        else
            e->SetChoke(12);
        e->SetNoise(8), e->SetJitter(35), e->SetRange(72), e->SetInvert(true), e->SetAntiAlias(true);
        return e;
    };
    // A glow filled with its gradient holds no colour of its own in the file.
    auto firstStopColour = [](LayerEffect& e) { e.SetColor(e.Gradient()->ColorStops.front().Color); };
    // A noise gradient has no stops whose colour could be taken, so the copy is given the yellow
    // that the import leaves in such a glow.
    auto defaultGlowColour = [](LayerEffect& e) { e.SetColor({255, 255, 0, 255}); };
    std::vector<EffectRoundTrip> cases;

    auto drop = coloured("DropShadow");
    // 135 is also the angle the test gives the document. The shadow is in the global light, so its
    // angle comes back unchanged without a Lost step.
    drop->SetBlendMode(BlendMode::Multiply), drop->SetAngle(135), drop->SetDistance(9), drop->SetSpread(20);
    drop->SetNoise(15), drop->SetAntiAlias(true), drop->SetKnockOut(true), drop->SetContour(cone);
    drop->SetUseGlobalLight(true);
    cases.push_back({"drop shadow with a preset contour, in the global light", drop});
    auto inner = coloured("InnerShadow");
    // Not in the global light: its own angle of -30 must come back, not the document's 135.
    inner->SetAngle(-30), inner->SetDistance(3), inner->SetChoke(40), inner->SetContour(unnamed);
    cases.push_back({"inner shadow with an unnamed contour", inner});

    auto outerGradient = glow("OuterGlow");
    outerGradient->SetTechnique(Technique::ChiselHard), outerGradient->SetContour(ring);
    outerGradient->SetGradient(stops(0));
    cases.push_back({"precise outer glow with a gradient", outerGradient, firstStopColour});
    auto outerColour = glow("OuterGlow");
    outerColour->SetInvert(false), outerColour->SetContour(cone);
    cases.push_back({"outer glow of a colour", outerColour});
    auto innerNoise = glow("InnerGlow");
    innerNoise->SetSource(1), innerNoise->SetContour(unnamed);
    innerNoise->SetGradient(noise(GradientNoiseModel::Lab, 0));
    cases.push_back({"inner glow from the centre with a noise gradient", innerNoise, defaultGlowColour});
    auto innerGradient = glow("InnerGlow");
    // Jitter 0 and range 1 stand at the low end, next to the 35 and 72 that the glow helper sets.
    innerGradient->SetTechnique(Technique::ChiselHard), innerGradient->SetJitter(0), innerGradient->SetRange(1);
    innerGradient->SetGradient(stops(0)), innerGradient->SetContour(cone);
    cases.push_back({"precise inner glow from the edge with a gradient", innerGradient, firstStopColour});

    auto bevel = effect("BevelEmboss");
    bevel->SetOpacity(0), bevel->SetSize(6);
    bevel->SetStyle(BevelStyle::PillowEmboss), bevel->SetTechnique(Technique::ChiselSoft);
    // The angle of 60 is given up on the way: the effect is in the global light, so the expected
    // copy gets 135.
    bevel->SetDirection(Direction::Down), bevel->SetDepth(250), bevel->SetSoften(3), bevel->SetAngle(60);
    bevel->SetAltitude(40), bevel->SetGlossContour(ring), bevel->SetContour(cone), bevel->SetUseShape(true);
    bevel->SetAntiAlias(true), bevel->SetAntiAliasGloss(true), bevel->SetUseTexture(true);
    bevel->SetTextureScale(150), bevel->SetTextureDepth(300), bevel->SetTextureAlign(false);
    bevel->SetTextureInvert(true), bevel->SetTexturePatternId("pid"), bevel->SetTexturePatternName("Bricks");
    bevel->SetOffsetHorizontal(4), bevel->SetOffsetVertical(-5), bevel->SetUseGlobalLight(true);
    // In the global light it takes the document's angle (the shadow's) and
    // gives the document its altitude.
    cases.push_back(
        {"bevel with gloss and shape contours, in the global light", bevel, [](LayerEffect& e) { e.SetAngle(135); }});

    auto satin = coloured("Satin");
    satin->SetBlendMode(BlendMode::Multiply), satin->SetAngle(19), satin->SetDistance(11), satin->SetInvert(true);
    satin->SetAntiAlias(true), satin->SetContour(ring);
    cases.push_back({"satin with a contour", satin});

    auto overlay = effect("GradientOverlay");
    // A fractional angle, offsets of both signs and alignment switched off, so that none of them
    // equals a likely default.
    overlay->SetAngle(37.5f), overlay->SetScale(130), overlay->SetOffsetHorizontal(10);
    overlay->SetOffsetVertical(-20), overlay->SetInvert(true), overlay->SetAlignWithLayer(false);
    overlay->SetDither(true), overlay->SetGradient(stops(3));
    cases.push_back({"reflected gradient overlay", overlay});
    auto noiseOverlay = effect("GradientOverlay");
    noiseOverlay->SetAngle(-90), noiseOverlay->SetScale(100),
        noiseOverlay->SetGradient(noise(GradientNoiseModel::Hsb, 2));
    cases.push_back({"angle noise gradient overlay", noiseOverlay});

    auto stroke = coloured("Stroke");
    // The colour from the helper stays set although the stroke is filled with a gradient, and it
    // has to survive the round trip as well.
    stroke->SetFillType(StrokeFillType::Gradient), stroke->SetPosition(StrokePosition::Outside);
    stroke->SetAngle(22.5f), stroke->SetScale(60), stroke->SetOffsetHorizontal(-7), stroke->SetOffsetVertical(3);
    stroke->SetInvert(true), stroke->SetAlignWithLayer(false), stroke->SetGradient(stops(4));
    cases.push_back({"diamond gradient stroke", stroke});
    auto noiseStroke = coloured("Stroke");
    noiseStroke->SetFillType(StrokeFillType::Gradient), noiseStroke->SetPosition(StrokePosition::Center);
    noiseStroke->SetAngle(90), noiseStroke->SetScale(100), noiseStroke->SetGradient(noise(GradientNoiseModel::Rgb, 1));
    cases.push_back({"radial noise gradient stroke", noiseStroke});
    return cases;
}

// Each effect's contours, gradient and glow settings come back from an
// export as PSD and as PSB as they were, with every other setting the file
// carries; psd_tools reads the same contours, gradients and glow settings
// from the export. A layer holding them all keeps every shadow, overlay and
// stroke (several of a kind are written as their kind's list) and the first
// of the other kinds, which a layer holds once. Effects in the global light
// stay in it, at the document's angle.
TEST(PsdExporterTest, EffectSettingsReadBackAsWritten) {
    // Builds one layer for each case and a last one with all of them, and a matching list of
    // expected effects for each layer. Those lists serve the comparison with our import and the
    // lines expected from psd_tools.
    const std::vector<EffectRoundTrip> cases = EffectRoundTrips();
    LayerList layers;
    std::vector<std::vector<std::shared_ptr<LayerEffect>>> expected;
    auto all = Solid("All", 8, 8, {90, 90, 90, 255});
    std::vector<std::shared_ptr<LayerEffect>> kept;
    for (const EffectRoundTrip& c : cases) {
        auto layer = Solid(c.What, 8, 8, {90, 90, 90, 255});
        layer->Effects = {c.Effect};
        layers.push_back(layer);
        // A copy, made by cloning with the effect's own angle, so that Lost changes the
        // expectation and not the effect about to be exported.
        expected.push_back({c.Effect->CloneWithAngle(c.Effect->Angle())});
        c.Lost(*expected.back().front());
        const std::string& kind = c.Effect->Kind();
        // Kinds that may occur several times on a layer. The others keep the first only, so of the
        // 12 effects on All the second outer glow and the second inner glow are not expected, and
        // 10 remain.
        const bool listed = kind == "DropShadow" || kind == "InnerShadow" || kind == "ColorOverlay" ||
                            kind == "GradientOverlay" || kind == "Stroke";
        // Has to be worked out before the effect is added to All in the next statement, or it
        // would find itself and never be the first of its kind.
        const bool first =
            std::none_of(all->Effects.begin(), all->Effects.end(), [&](const auto& e) { return e->Kind() == kind; });
        all->Effects.push_back(c.Effect);
        if (listed || first) kept.push_back(expected.back().front());
    }
    layers.push_back(all);
    expected.push_back(kept);
    // The global light belongs to the document but is carried by a layer; the first layer of the
    // list is given it here.
    layers.front()->HasGlobalLightAngle = true;
    layers.front()->GlobalLightAngle = 135;
    const bool oracle = PsdToolsAvailable();
    const Scratch scratch;
    for (const bool psb : {false, true}) {
        SCOPED_TRACE(psb ? "PSB" : "PSD");
        const std::vector<uint8_t> bytes = PsdExporter::ExportPsdBytes(layers, 8, 8, Opaque(8, 8, {10, 20, 30, 255}),
                                                                       ColorMode::Rgb, BitsPerChannel::Eight, {}, psb);
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
        ASSERT_EQ(back.Layers.size(), layers.size());
        std::vector<std::string> lines;
        for (size_t i = 0; i < layers.size(); ++i) {
            SCOPED_TRACE(layers[i]->Name);
            ASSERT_EQ(back.Layers[i]->Effects.size(), expected[i].size());
            for (size_t k = 0; k < expected[i].size(); ++k) {
                SCOPED_TRACE(expected[i][k]->Kind());
                EXPECT_EQ(DifferingSettings(*back.Layers[i]->Effects[k], *expected[i][k]), "");
                // Lines are gathered layer by layer and effect by effect, the order in which the
                // script prints them, and compared once at the end of the round.
                lines.push_back(SettingsLine(*expected[i][k]));
            }
        }
        if (!oracle) continue;
        const auto theirs = PsdToolsScript("psd_effect_settings.py", scratch.Write(psb ? "fx.psb" : "fx.psd", bytes));
        ASSERT_TRUE(theirs);
        EXPECT_EQ(*theirs, lines);
    }
}

// The frames ImageMagick reads from a file, one "width height x y" a line
// (the merged image first, then the layers); none where it refuses the file.
std::optional<std::string> MagickFrames(const fs::path& file) {
    // The format asks for the size and the signed offsets of each frame, so a layer at the origin
    // is listed with +0 +0.
    return CommandOutput("identify -format '%w %h %X %Y\\n' '" + file.string() + "' 2>/dev/null");
}

// A CMYK layer the file stored no inks for (a fill drawn from its settings)
// is written without pixels again, as it was read.
bool WrittenWithoutPixels(const PsdImportResult& result, const Layer& layer) {
    // All conditions must hold: a CMYK document, not a group, a layer that has a width in our
    // model, and kept data without ink planes. A layer without kept data was not read from a file
    // and is written with its pixels.
    return result.ColorMode == ColorMode::Cmyk && layer.Type != LayerType::Group && layer.Width != 0 &&
           layer.PsdRoundTrip && !layer.PsdRoundTrip->InkPlanes;
}

// Our tree as psd_tools should read it from an export of our import: a layer
// written without pixels has no rectangle.
std::vector<std::string> WrittenTree(const PsdImportResult& result) {
    // Starts from our own tree and changes only the rectangles of layers written without pixels.
    std::vector<std::string> lines = OurTree(result);
    for (size_t i = 0; i < lines.size() && i < result.Layers.size(); ++i) {
        if (!WrittenWithoutPixels(result, *result.Layers[i])) continue;
        // Seven bars stand before the rectangle, after kind, depth, name, visibility, opacity,
        // blend key and clipping. from ends just past the seventh, and everything up to the next
        // bar is replaced, which leaves the mask field alone.
        size_t from = 0;
        for (int k = 0; k < 7; ++k) from = lines[i].find('|', from) + 1;
        lines[i].replace(from, lines[i].find('|', from) - from, "0,0,0,0");
    }
    return lines;
}

// The frames ImageMagick should read from an export of an import: the
// merged image, then every layer holding pixels, at its rectangle. A shape
// whose softened vector mask our import spreads over the canvas is stored
// as it was read, and ImageMagick, which draws no vector mask, reads that.
std::string OurFrames(const PsdImportResult& result) {
    const auto frame = [](int64_t w, int64_t h, int64_t x, int64_t y) {
        // identify prints a plus before offsets that are not negative, and to_string brings the
        // minus itself: 12 by 6 at -3,0 becomes 12 6 -3 +0.
        const auto place = [](int64_t v) { return (v < 0 ? "" : "+") + std::to_string(v); };
        return std::to_string(w) + " " + std::to_string(h) + " " + place(x) + " " + place(y) + "\n";
    };
    std::string frames = frame(result.CanvasWidth, result.CanvasHeight, 0, 0);
    for (const auto& layer : result.Layers) {
        // Groups and empty layers, such as adjustments, give no frame.
        if (layer->Type == LayerType::Group || layer->Width == 0 || layer->Height == 0) continue;
        if (WrittenWithoutPixels(result, *layer)) continue;
        // Where the import kept the alpha from before the vector mask, the file holds that plane's
        // rectangle and not the layer's, so its size and place are the ones to expect.
        if (const PsdStoredAlpha* stored = layer->PsdRoundTrip ? layer->PsdRoundTrip->UnmaskedAlpha.get() : nullptr)
            frames += frame(stored->Plane.Width, stored->Plane.Height, stored->Left, stored->Top);
        else
            frames += frame(layer->Width, layer->Height, Layer::WholePixels(layer->OffsetX),
                            Layer::WholePixels(layer->OffsetY));
    }
    return frames;
}

// The largest difference between two buffers, 255 when their sizes differ.
int WorstDifference(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    // Starting at 255 for unequal sizes also ends the loop before its first step, so neither
    // buffer is read past its end.
    int worst = a.size() == b.size() ? 0 : 255;
    for (size_t k = 0; worst < 255 && k < a.size(); ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
    return worst;
}

// Every shared fixture that imports also exports, as PSD and as PSB, and
// reopens with the tree, pixels and composite of our import; psd_tools reads
// the export with that tree, ImageMagick with the frames it reads in the
// original; with nothing edited, the kept blocks and resources come back
// byte for byte.
TEST(PsdExporterTest, EveryFixtureExportsWithTheSameTree) {
    // Collects differences in a list instead of stopping at the first, so one run reports on all
    // fixtures. Each file is imported, exported twice, reopened and compared with the first
    // import; the original file serves only to show what the other tools can read.
    const std::vector<fs::path> files = test::PsdFixtures();
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const bool oracle = PsdToolsAvailable();
    const bool magick = std::system("command -v identify >/dev/null 2>&1") == 0;
    const Scratch scratch;
    std::vector<std::string> differences, skipped;
    int exported = 0;
    for (const fs::path& path : files) {
        // Files above 16 MiB are left out.
        if (fs::file_size(path) > (16u << 20)) continue;
        const std::string name = fs::relative(path, *test::PsdFixtureDir()).string();
        PsdImportResult first;
        try {
            first = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(path, uint64_t{1} << 30));
        } catch (const std::exception&) {
            // A file that our importer refuses has nothing to export and is passed over. That the
            // loop has not passed over too much is checked by the count at the end.
            continue;
        }
        const std::vector<uint8_t> composite =
            CompositeOps::CompositeTiled(first.Layers, {}, first.CanvasWidth, first.CanvasHeight);
        // The span points into first, which lives until the end of this round, and stays empty
        // when the file had no document blocks.
        std::span<const PsdRawTaggedBlock> global;
        if (first.DocumentRoundTrip) global = *first.DocumentRoundTrip;
        // Reading the original first tells what may be asked of the export: a file that psd_tools
        // cannot read at the start is not held against us later.
        const std::optional<std::vector<std::string>> theirTree =
            oracle ? PsdToolsTree(path) : std::optional<std::vector<std::string>>{};
        const std::optional<std::string> theirFrames = magick ? MagickFrames(path) : std::nullopt;
        if (magick && !theirFrames) {
            // The order of the redirections matters: errors go to the pipe first and only then is
            // normal output thrown away, so head sees the first error message.
            std::string reason =
                CommandOutput("identify -format '%w\\n' '" + path.string() + "' 2>&1 >/dev/null | head -n 1")
                    .value_or("");
            if (!reason.empty() && reason.back() == '\n') reason.pop_back();
            skipped.push_back(name + ": ImageMagick does not read the original (" + reason + ")");
        }
        for (bool psb : {false, true}) {
            const std::string label = name + (psb ? " as PSB" : " as PSD");
            std::vector<uint8_t> bytes;
            try {
                bytes = PsdExporter::ExportPsdBytes(first.Layers, first.CanvasWidth, first.CanvasHeight, composite,
                                                    first.ColorMode, first.BitsPerChannel, global, psb);
            } catch (const std::exception& error) {
                // The file was imported without trouble, so failing to write it is a fault by
                // itself. The other format is still tried.
                ADD_FAILURE() << label << " does not export: " << error.what();
                continue;
            }
            // Adds one in the PSD round only, so the count is of files and not of exports.
            exported += !psb;
            const PsdImportResult second = PsdImporter::ImportPsdDocumentFromBytes(bytes);
            if (OurTree(second) != OurTree(first)) differences.push_back(label + ": our re-import differs");
            // A file of its merged image alone is written with that image as its
            // layer, and duotone as grayscale: their notes go.
            auto documentNotes = [](std::vector<std::string> notes) {
                // Both notes are taken out of both lists, so every other note must still match, in
                // the same order.
                std::erase(notes, "psd.layers.merged-fallback:");
                std::erase(notes, "psd.color.assumed-rgb:Duotone");
                return notes;
            };
            // An export always writes a real merged image and says so in the
            // version information.
            auto asWritten = [](const std::vector<uint8_t>& section) {
                // Copies the section block by block and sets the fifth data byte of block 1057,
                // the flag for a real merged image behind a four-byte version, to 1. The data's
                // distance from the start of its block in section is added to the block's place in
                // the copy, as the name before it varies in length.
                std::vector<uint8_t> kept;
                for (const ResourceBlock& b : PsdExtraChannels::Blocks(section)) {
                    const size_t at = kept.size();
                    kept.insert(kept.end(), section.begin() + b.Start, section.begin() + b.Next);
                    if (b.Id == 1057 && b.Data.size() >= 5)
                        kept[at + static_cast<size_t>(b.Data.data() - (section.data() + b.Start)) + 4] = 1;
                }
                return kept;
            };
            if (documentNotes(second.ImportNotes) != documentNotes(first.ImportNotes)) {
                std::string notes;
                for (const auto& n : first.ImportNotes) notes += n + ";";
                notes += " vs ";
                for (const auto& n : second.ImportNotes) notes += n + ";";
                differences.push_back(label + ": document notes differ " + notes);
            }
            // Lab holds 8-bit L, a and b: RGB comes back within a few levels.
            const int bound = first.ColorMode == ColorMode::Lab ? 10 : 0;
            // A differing number of layers has already been noted through the tree, so only the
            // pairs both sides have are compared here.
            for (size_t i = 0; i < std::min(first.Layers.size(), second.Layers.size()); ++i) {
                const Layer& a = *first.Layers[i];
                const Layer& b = *second.Layers[i];
                // CMYK colour the file did not store as inks (a fill drawn from
                // its settings) is mapped into the press gamut of the profile it
                // is written through, so only stored inks must come back as they
                // were (PsdInksTest checks the conversion).
                const bool profiledInks = first.ColorMode == ColorMode::Cmyk && first.IccProfileBytes &&
                                          !(a.PsdRoundTrip && a.PsdRoundTrip->InkPlanes);
                if (const int worst = WorstDifference(a.Pixels, b.Pixels); worst > bound && !profiledInks)
                    differences.push_back(label + " '" + a.Name + "': pixels differ by up to " + std::to_string(worst));
                if (a.PsdRoundTrip && b.PsdRoundTrip) {
                    // Blocks are compared with their data, but the message lists only the keys, so
                    // equal lists of keys in a report mean that the contents differ.
                    if (a.PsdRoundTrip->UnknownBlocks != b.PsdRoundTrip->UnknownBlocks) {
                        std::string keys;
                        for (const auto& k : a.PsdRoundTrip->UnknownBlocks) keys += k.Key + ",";
                        keys += " vs ";
                        for (const auto& k : b.PsdRoundTrip->UnknownBlocks) keys += k.Key + ",";
                        differences.push_back(label + " '" + a.Name + "': kept blocks differ " + keys);
                    }
                    if (a.PsdRoundTrip->ImageResources && b.PsdRoundTrip->ImageResources &&
                        asWritten(*a.PsdRoundTrip->ImageResources) != asWritten(*b.PsdRoundTrip->ImageResources))
                        differences.push_back(label + ": image resources differ");
                }
            }
            // The picture made from the re-imported layers is compared with the one made from the
            // first import, which shows losses in masks, effects or modes that no field above
            // covers.
            if (const int worst = WorstDifference(
                    composite,
                    CompositeOps::CompositeTiled(second.Layers, {}, second.CanvasWidth, second.CanvasHeight));
                worst > bound)
                differences.push_back(label + ": the composite differs by up to " + std::to_string(worst));
            const fs::path file = scratch.Write(psb ? "fixture.psb" : "fixture.psd", bytes);
            // ImageMagick must read the layers it reads in the original.
            if (theirFrames) {
                // The frames are compared with our own account of the import and not with the
                // original's, since groups and layers without pixels have to be left out by the
                // same rule.
                const std::optional<std::string> frames = MagickFrames(file);
                if (!frames)
                    differences.push_back(label + ": ImageMagick cannot read the export");
                else if (*frames != OurFrames(first))
                    differences.push_back(label + ": ImageMagick reads the frames\n" + *frames + "  not\n" +
                                          OurFrames(first));
            }
            // psd_tools must read the export where it reads the original.
            if (!theirTree) continue;
            // Read for PSD and for PSB, and only where the original could be read too.
            const auto theirs = PsdToolsTree(file);
            if (!theirs) {
                differences.push_back(label + ": psd_tools cannot read the export");
                continue;
            }
            if (*theirs != WrittenTree(first)) {
                std::string text = label + ":\n  ours:\n";
                for (const auto& l : WrittenTree(first)) text += "    " + l + "\n";
                text += "  psd_tools:\n";
                for (const auto& l : *theirs) text += "    " + l + "\n";
                differences.push_back(text);
            }
        }
    }
    // Keeps the test from passing when the fixtures are there but nearly all were skipped.
    EXPECT_GT(exported, 50);
    // Files ImageMagick could not read are printed for information and do not fail the test.
    for (const auto& reason : skipped) std::cout << "skipped: " << reason << "\n";
    std::string all;
    for (const auto& d : differences) all += d + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << all;
}

// A layer whose vector mask the import drew into its pixels is written with
// the alpha the mask turns back into the layer's, so that every reader (our
// own among them) masks it once: the alpha as read while it still gives the
// layer's, the least alpha that does after an edit, and where none does (the
// layer painted past the mask) the mask is written switched off, which no
// reader applies. Either way the file reopens with the layer as it was.
TEST(PsdExporterTest, AVectorMaskedLayerIsMaskedOnceByEveryReader) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "vector-mask.psd")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const fs::path source = *root / "vector-mask.psd";
    const PsdImportResult first = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(source, 1 << 26));
    // The layer is found by name, and its index is then used in every clone and every re-import,
    // which relies on the order of layers being kept.
    const auto masked = std::find_if(first.Layers.begin(), first.Layers.end(),
                                     [](const auto& l) { return l->Name == "Background copy"; });
    ASSERT_NE(masked, first.Layers.end());
    const size_t index = static_cast<size_t>(masked - first.Layers.begin());
    // The point of the fixture: the import drew the vector mask into the alpha and kept the alpha
    // from before it. Without that there would be nothing to restore.
    ASSERT_TRUE((*masked)->PsdRoundTrip && (*masked)->PsdRoundTrip->UnmaskedAlpha);
    const bool oracle = PsdToolsAvailable();
    // MaskApplies says whether some stored alpha, once masked, can still give the edited layer. If
    // so the mask stays on, otherwise it is written as disabled.
    struct Case {
        const char* Name;
        std::function<void(std::span<uint8_t>)> Edit;
        bool MaskApplies;
    };
    const std::vector<Case> cases = {
        {"unedited", [](std::span<uint8_t>) {}, true},
        {"recoloured",
         [](std::span<uint8_t> px) {
             // Turns the red channel round and leaves alpha alone, so the alpha read from the file
             // still fits.
             for (size_t i = 0; i < px.size(); i += 4) px[i] = static_cast<uint8_t>(255 - px[i]);
         },
         true},
        {"half erased",
         [](std::span<uint8_t> px) {
             // Clears the alpha of the first half of the buffer, the upper rows. Less alpha than
             // before is always within reach of the mask, so it stays on.
             for (size_t i = 0; i < px.size() / 2; i += 4) px[i + 3] = 0;
         },
         true},
        {"painted over",
         [](std::span<uint8_t> px) {
             // Full alpha everywhere, also where the mask hides the layer. No stored alpha can
             // give that once it is masked.
             for (size_t i = 0; i < px.size(); i += 4) px[i + 3] = 255;
         },
         false},
    };
    const Scratch scratch;
    for (const Case& c : cases) {
        LayerList layers;
        // Each case starts from fresh clones, so the edit of one does not carry over to the next
        // and first stays as it was read.
        for (const auto& layer : first.Layers) layers.push_back(Layer::CloneLayer(*layer));
        c.Edit(std::span<uint8_t>(layers[index]->Pixels.data(), layers[index]->Pixels.size()));
        // Pixels were written directly, so the change is announced by hand. The unedited case does
        // this as well and must still get its original alpha back, so the decision has to rest on
        // the pixels and not on this call.
        layers[index]->MarkContentChanged();
        const std::vector<uint8_t> composite =
            CompositeOps::CompositeTiled(layers, {}, first.CanvasWidth, first.CanvasHeight);
        for (bool psb : {false, true}) {
            const std::string label = std::string(c.Name) + (psb ? " as PSB" : " as PSD");
            const std::vector<uint8_t> bytes =
                PsdExporter::ExportPsdBytes(layers, first.CanvasWidth, first.CanvasHeight, composite, first.ColorMode,
                                            first.BitsPerChannel, {}, psb);
            const PsdImportResult again = PsdImporter::ImportPsdDocumentFromBytes(bytes);
            ASSERT_EQ(again.Layers.size(), layers.size()) << label;
            const Layer& back = *again.Layers[index];
            EXPECT_EQ(std::vector<uint8_t>(back.Pixels), std::vector<uint8_t>(layers[index]->Pixels)) << label;
            EXPECT_EQ(CompositeOps::CompositeTiled(again.Layers, {}, again.CanvasWidth, again.CanvasHeight), composite)
                << label;
            // Also where the mask no longer applies it must be in the file with its paths, only
            // switched off.
            ASSERT_TRUE(back.PsdRoundTrip && back.PsdRoundTrip->VectorMask) << label << ": the vector mask stays";
            const PsdFillLayers::VectorMask mask = PsdFillLayers::ParseVectorMask(*back.PsdRoundTrip->VectorMask);
            EXPECT_FALSE(mask.Paths.empty()) << label;
            EXPECT_EQ(mask.Disabled, !c.MaskApplies) << label;
            // Unedited, the file holds the alpha it was read with.
            if (std::string_view(c.Name) == "unedited") {
                ASSERT_TRUE(back.PsdRoundTrip->UnmaskedAlpha) << label;
                EXPECT_EQ(back.PsdRoundTrip->UnmaskedAlpha->Plane.Data,
                          (*masked)->PsdRoundTrip->UnmaskedAlpha->Plane.Data)
                    << label;
            }
            // psd_tools is asked about the PSD only; our own checks above cover both forms.
            if (!oracle || psb) continue;
            const fs::path file = scratch.Write("masked.psd", bytes);
            // Prints whether the mask is disabled and how many paths it has, so the expected
            // answer is False 1 or, for the painted-over case, True 1.
            EXPECT_EQ(CommandOutput("/usr/bin/python3 -c \"from psd_tools import PSDImage; l = [l for l in "
                                    "PSDImage.open('" +
                                    file.string() +
                                    "').descendants() if l.name == 'Background copy'][0]; "
                                    "print(l.vector_mask.disabled, len(l.vector_mask.paths))\" 2>/dev/null"),
                      std::string(c.MaskApplies ? "False" : "True") + " 1\n")
                << label;
        }
    }
}

}  // namespace
}  // namespace zamo::psd

namespace zamo::psd {
namespace {

// A text layer's type record reads back in psd_tools with its text, size,
// alignment and run lengths covering the text. Its paragraphs end in CR,
// each its own paragraph run (a line break reached psd_tools as an LF, and
// all the paragraphs as one).
TEST(PsdExporterTest, TextLayersReadBackInPsdTools) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    // Expected lists the layer name, the text with CR shown as \r, the size, the alignment number,
    // the length of the text, the lengths of the paragraph runs and the font. The alignment
    // numbers in the file are 0 for left, 1 for right and 2 for centre.
    struct Case {
        std::string Text;
        float Size;
        TextAlignment Alignment;
        std::string Font;
        std::string Expected;
    };
    // Lengths count UTF-16 units with the closing CR: Hello world is 11 + 1, and the emoji counts
    // as two, so its line has 11. Summer and Festival give runs of 7 and 9. CR LF is one break,
    // and a final line feed leaves an empty last paragraph of length 1. A text that already ends
    // in CR gets no second one.
    const Case cases[] = {
        {"Hello world", 30, TextAlignment::Center, "", "T|Hello world\\r|30|2|12|12|Arial"},
        {"Right (12.3457)\r", 12.345678f, TextAlignment::Right, "DejaVu Sans",
         "T|Right (12.3457)\\r|12.3457|1|16|16|DejaVu Sans"},
        {"Ünïcødé 🎨", 10, TextAlignment::Left, "", "T|Ünïcødé 🎨\\r|10|0|11|11|Arial"},
        {"Summer\nFestival", 24, TextAlignment::Left, "", "T|Summer\\rFestival\\r|24|0|16|7,9|Arial"},
        {"Two\r\nlines\n", 24, TextAlignment::Center, "", "T|Two\\rlines\\r\\r|24|2|11|4,6,1|Arial"},
    };
    const Scratch scratch;
    for (const Case& c : cases) {
        auto layer = Layer::NewText("T", 20, 10);
        TextData data;
        data.Text = c.Text;
        data.Size = c.Size;
        data.Alignment = c.Alignment;
        // With no font named, Arial is expected in the file.
        data.Font = c.Font;
        data.Color = {255, 0, 0, 255};
        layer->Data = data;
        const auto lines = PsdToolsScript("psd_text.py", scratch.Write("text.psd", Export({layer}, 20, 10)));
        ASSERT_TRUE(lines) << c.Text;
        EXPECT_EQ(*lines, std::vector<std::string>{c.Expected});
    }
}

// The blocks after a text's type block reach psd_tools whatever the length
// of the type block: a type block of odd length is framed as every other
// block, its pad byte counted, so that a reader that takes the length as the
// distance to the next block still finds it (the fill opacity was lost).
TEST(PsdExporterTest, TheBlocksAfterATypeBlockOfOddLengthReachPsdTools) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const Scratch scratch;
    // Gathers the lengths of the type blocks modulo 2. It must hold both 0 and 1 at the end, or
    // the texts would no longer cover the odd length this test is about.
    std::set<size_t> parities;
    for (const auto& [text, size] :
         {std::pair<std::string, float>{"Title", 24}, {"Title", 240}, {"Summer Festival\nLive music", 150}}) {
        auto layer = Layer::NewText("T", 20, 10);
        TextData data;
        data.Text = text;
        data.Size = size;
        data.Color = {255, 0, 0, 255};
        layer->Data = data;
        // Fill opacity is stored in a block after the type block, which makes it the witness: read
        // as 128 it shows that the reader found its way past the text.
        layer->FillOpacity = 0.5f;
        // Built a second time outside the export, only to learn its length.
        parities.insert(PsdTypeWriter::BuildTyShBlock(data, "").size() % 2);
        const auto lines = PsdToolsScript("psd_fill.py", scratch.Write("fill.psd", Export({layer}, 20, 10)));
        ASSERT_TRUE(lines) << text;
        EXPECT_EQ(*lines, std::vector<std::string>{"T|128"}) << text;
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(Export({layer}, 20, 10));
        ASSERT_EQ(back.Layers.size(), 1u);
        EXPECT_EQ(std::get<TextData>(back.Layers[0]->Data).Text, text) << "our own reader reads it as before";
        EXPECT_NEAR(back.Layers[0]->FillOpacity, 0.5f, 0.01f);
    }
    // If a change to the type writer makes all lengths equal in parity, this fails and the texts
    // or sizes above have to be chosen anew.
    EXPECT_EQ(parities.size(), 2u) << "the texts give type blocks of both lengths";
}

// A text layer's bitmap lies at its layout offset from the layer's origin:
// the record is written there, so that our reader and psd_tools place the
// pixels where the canvas draws them, and its font set names the face the
// lookup gives (an edited layer; an unedited import keeps its own record).
TEST(PsdExporterTest, ATextLayerIsWrittenWhereItIsDrawnAndNamesItsFace) {
    auto layer = Layer::NewText("Title", 12, 6);
    // Green holds the pixel's index, 0 to 71 for 12 by 6, so each pixel is different and a bitmap
    // shifted by a row or column cannot compare equal.
    for (size_t i = 0; i < layer->Pixels.size(); i += 4) {
        const auto pixel = static_cast<uint8_t>(i / 4);
        layer->Pixels[i] = 200, layer->Pixels[i + 1] = pixel, layer->Pixels[i + 2] = 7, layer->Pixels[i + 3] = 255;
    }
    layer->OffsetX = 5;
    layer->OffsetY = 3;
    TextData data;
    data.Text = "Hi";
    data.Size = 20;
    data.Font = "Zamo Blocks";
    // X and Y are the text's own position and take no part in the origin. The bitmap starts at the
    // layer offset plus the text's offset: 5 + 20 = 25 and 3 + 10 = 13.
    data.X = 30;
    data.Y = 26;
    data.OffsetX = 20;
    data.OffsetY = 10;
    layer->Data = data;
    const CompositeRows::Origin drawn = CompositeRows::LayerOrigin(*layer);
    ASSERT_EQ(drawn.X, 25);
    ASSERT_EQ(drawn.Y, 13);

    std::vector<std::string> asked;
    // Stands in for the lookup of a font's face name: it notes each font it is asked for and
    // always gives the same answer. The second member is left empty.
    const PsdTypeLookup face{[&](const TextData& text) {
                                 asked.push_back(text.Font);
                                 return std::string("ZamoBlocks-Bold");
                             },
                             {}};
    const std::vector<uint8_t> bytes = PsdExporter::ExportPsdBytes(
        {layer}, 64, 32, Opaque(64, 32, {0, 0, 0, 255}), ColorMode::Rgb, BitsPerChannel::Eight, {}, false, 72, face);
    // The lookup is asked once, with the font as the layer names it.
    EXPECT_EQ(asked, std::vector<std::string>{"Zamo Blocks"});

    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
    ASSERT_EQ(back.Layers.size(), 1u);
    const Layer& read = *back.Layers[0];
    EXPECT_EQ(read.Type, LayerType::Text);
    // Only the sum is compared, not its parts: the import may divide the position differently
    // between layer and text as long as the pixels land on the same spot.
    const CompositeRows::Origin reread = CompositeRows::LayerOrigin(read);
    EXPECT_EQ(reread.X, drawn.X);
    EXPECT_EQ(reread.Y, drawn.Y);
    EXPECT_EQ(read.Width, 12u);
    EXPECT_EQ(read.Height, 6u);
    EXPECT_EQ(read.Pixels, layer->Pixels);
    ASSERT_TRUE(std::holds_alternative<TextData>(read.Data));
    EXPECT_EQ(std::get<TextData>(read.Data).Font, "ZamoBlocks-Bold");

    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const Scratch scratch;
    const fs::path file = scratch.Write("placed-text.psd", bytes);
    // The rectangle runs from 25,13 to 25 + 12 = 37 and 13 + 6 = 19.
    EXPECT_EQ(PsdToolsTree(file), std::vector<std::string>{"layer|0|Title|1|255|norm|0|25,13,37,19|-"});
    EXPECT_EQ(PsdToolsScript("psd_text.py", file), std::vector<std::string>{"Title|Hi\\r|20|0|3|3|ZamoBlocks-Bold"});
}

}  // namespace
}  // namespace zamo::psd

namespace zamo::psd {
namespace {

// psd_tools composites the exported layers as our flattener does, for the
// modes and properties both implement.
TEST(PsdExporterTest, PsdToolsCompositesTheLayersAsWeDo) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    LayerList layers = {Solid("Back", 24, 16, {40, 120, 200, 255})};
    // One layer for each step, with the mode, opacity and colour alpha mixed so that partial
    // values meet each blend mode.
    struct Step {
        BlendMode Mode;
        float Opacity;
        Rgba Colour;
    };
    const Step steps[] = {{BlendMode::Multiply, 1, {200, 100, 50, 255}},
                          {BlendMode::Screen, 0.5f, {10, 200, 90, 255}},
                          {BlendMode::Darken, 1, {90, 90, 90, 200}},
                          {BlendMode::Lighten, 0.75f, {250, 10, 10, 128}},
                          {BlendMode::Normal, 0.6f, {0, 0, 0, 255}}};
    int i = 0;
    // Each layer lies 3 right and 2 below the one before, so they overlap in part and areas with
    // one, two or more layers all occur. The last, at 12,8, ends at 22,16 and stays within the 24
    // by 16 canvas.
    for (const Step& s : steps) {
        auto layer =
            Solid("L" + std::to_string(i), 10, 8, s.Colour, static_cast<float>(i * 3), static_cast<float>(i * 2));
        layer->BlendMode = s.Mode;
        layer->Opacity = s.Opacity;
        layers.push_back(layer);
        ++i;
    }
    // Also passed in as the merged image, but the script composites the layers itself and does not
    // return this picture unchanged.
    const std::vector<uint8_t> ours = PsdFlatten::FlattenLayersRgba(24, 16, layers);
    const Scratch scratch;
    const fs::path file = scratch.Write("blend.psd", PsdExporter::ExportPsdBytes(layers, 24, 16, ours, ColorMode::Rgb,
                                                                                 BitsPerChannel::Eight, {}, false));
    const fs::path out = scratch.Dir() / "blend.rgba";
    ASSERT_TRUE(CommandOutput("/usr/bin/python3 '" + std::string(ZAMO_TEST_SOURCE_DIR) + "/io/psd/psd_composite.py' '" +
                              file.string() + "' '" + out.string() + "' 2>/dev/null"));
    const std::vector<uint8_t> theirs = ReadFileBytes(out, 1 << 20);
    ASSERT_EQ(theirs.size(), ours.size());
    int worst = 0;
    for (size_t k = 0; k < ours.size(); ++k) worst = std::max(worst, std::abs(theirs[k] - ours[k]));
    // Two levels are allowed for the different rounding of the two implementations over five
    // blended layers.
    EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace zamo::psd

namespace zamo::psd {
namespace {

// What an export writes of the program's own data and of the locks comes
// back on import: the lock flags from "lspf", the knockout from "knko", the
// height map, wetness map and paint parameters from the program's own block,
// also on a layer that is not canvas-sized.
TEST(PsdExporterTest, LocksAndPaintDataComeBackOnImport) {
    LayerList layers = {Solid("Back", 16, 12, {90, 90, 90, 255})};
    // Flags name single locks, Locked the lock as a whole. The third entry has the whole-layer
    // lock without a single flag, the fourth has neither, so each must come back without being
    // mistaken for the other.
    const struct {
        LayerLockFlags Flags;
        bool Locked;
    } locks[] = {{LayerLockFlags::Transparency | LayerLockFlags::Position, true},
                 {LayerLockFlags::Paint, true},
                 {LayerLockFlags::None, true},  // the whole-layer lock
                 {LayerLockFlags::None, false}};
    // Layer i of this table becomes layers[i + 1], as the background stands at 0. The checks below
    // use the same shift.
    for (size_t i = 0; i < std::size(locks); ++i) {
        auto layer = Solid("L" + std::to_string(i), 6, 4, {uint8_t(40 * i), 20, 200, 255}, float(i), 1);
        layer->LockFlags = locks[i].Flags;
        layer->Locked = locks[i].Locked;
        layers.push_back(layer);
    }
    // A group's own locks, on its opening record.
    auto inner = Solid("Inner", 4, 4, {200, 200, 20, 255});
    // The member itself is not locked. Its own flags must still be none after the import, which
    // shows that the group's lock is not spread to it.
    inner->ParentId = 900;
    auto group = Group("Locked group", 900);
    group->LockFlags = LayerLockFlags::Position;
    group->Locked = true;
    layers.push_back(inner);
    layers.push_back(group);
    auto wet = Solid("Wet", 5, 3, {10, 200, 30, 180}, 2, 2);
    // The height map has four bytes a pixel, 60 in all, the wetness map one, 15 in all. The layer
    // is 5 by 3 on a 16 by 12 canvas, so maps taken as canvas-sized would not fit.
    wet->Heightmap = std::vector<uint8_t>(5 * 3 * 4, 7);
    wet->WetnessMap = std::vector<uint8_t>(5 * 3, 9);
    wet->WetnessUpdatedUnixMs = 1234567890123;
    wet->DryingHalfLifeSecs = 12.5f, wet->ImpastoDepth = 0.25f, wet->ImpastoAngle = 30, wet->ImpastoAltitude = 60;
    layers.push_back(wet);
    // Index 2 is L1, which is why the loop expects the knockout for i == 1 and nowhere else among
    // the four.
    layers[2]->Knockout = true;
    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(Export(layers, 16, 12));
    ASSERT_EQ(back.Layers.size(), layers.size());
    for (size_t i = 0; i < std::size(locks); ++i) {
        const Layer& l = *back.Layers[i + 1];
        EXPECT_EQ(l.EffectiveLockFlags(), layers[i + 1]->EffectiveLockFlags()) << l.Name;
        EXPECT_EQ(l.Locked, locks[i].Locked) << l.Name;
        EXPECT_EQ(l.Knockout, i == 1) << l.Name;
    }
    // The last three layers are Inner, the group and Wet, so they are reached by counting from the
    // end.
    const Layer& lockedGroup = *back.Layers[back.Layers.size() - 2];
    ASSERT_EQ(lockedGroup.Name, "Locked group");
    EXPECT_EQ(lockedGroup.Type, LayerType::Group);
    EXPECT_EQ(lockedGroup.EffectiveLockFlags(), LayerLockFlags::Position);
    EXPECT_TRUE(lockedGroup.Locked);
    EXPECT_EQ(back.Layers[back.Layers.size() - 3]->EffectiveLockFlags(), LayerLockFlags::None);
    const Layer& w = *back.Layers.back();
    EXPECT_EQ(w.Heightmap, wet->Heightmap);
    EXPECT_EQ(w.WetnessMap, wet->WetnessMap);
    EXPECT_EQ(w.WetnessUpdatedUnixMs, wet->WetnessUpdatedUnixMs);
    EXPECT_EQ(w.DryingHalfLifeSecs, 12.5f);
    EXPECT_EQ(w.ImpastoDepth, 0.25f);
    EXPECT_EQ(w.ImpastoAngle, 30);
    EXPECT_EQ(w.ImpastoAltitude, 60);
    EXPECT_EQ(w.Pixels, wet->Pixels);
}

// A read layer's "blend clipped layers as group" and "blend interior effects
// as group" go back as the file had them (they were written as 0 on every
// read layer; a group's stay cleared in the editor); a flag set in the editor
// is written as set, in the byte other readers read, and a layer's flag
// cleared in the editor as cleared.
TEST(PsdExporterTest, GroupBlendingFlagsGoBackAsRead) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "advanced-blending.psd"))
        GTEST_SKIP() << "the shared PSD fixtures are not present";
    for (const char* name : {"advanced-blending.psd", "clipping-mask5.psd", "group.psd"}) {
        // Not const, because the last layer is changed in place before the export.
        PsdImportResult first = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / name, 1 << 26));
        int clippedOn = 0;
        // Counts layers whose file has the flag on. Without any, the comparison below could not
        // tell a kept flag from one written as 0.
        for (const auto& layer : first.Layers)
            clippedOn += layer->PsdRoundTrip && layer->PsdRoundTrip->BlendClippedElements.value_or(0) != 0;
        EXPECT_GT(clippedOn, 0) << name << " holds layers with the flag on";
        // Only the last layer is edited; the loop below stops before it, and it is checked by
        // itself.
        Layer& edited = *first.Layers.back();
        edited.BlendClippedAsGroup = true;
        edited.BlendInteriorAsGroup = true;
        const PsdImportResult again = PsdImporter::ImportPsdDocumentFromBytes(
            Export(first.Layers, first.CanvasWidth, first.CanvasHeight, first.ColorMode, first.BitsPerChannel));
        ASSERT_EQ(again.Layers.size(), first.Layers.size()) << name;
        // i + 1 < size leaves out the edited layer, and unlike size - 1 it cannot wrap on an empty
        // list.
        for (size_t i = 0; i + 1 < first.Layers.size(); ++i) {
            const auto& before = first.Layers[i]->PsdRoundTrip;
            const auto& after = again.Layers[i]->PsdRoundTrip;
            ASSERT_TRUE(after) << name << ' ' << first.Layers[i]->Name;
            // A layer that had no kept data is expected to come back with 0.
            EXPECT_EQ(after->BlendClippedElements, before ? before->BlendClippedElements : 0)
                << name << ' ' << first.Layers[i]->Name;
            EXPECT_EQ(after->BlendInteriorElements, before ? before->BlendInteriorElements : 0)
                << name << ' ' << first.Layers[i]->Name;
        }
        ASSERT_TRUE(again.Layers.back()->PsdRoundTrip);
        EXPECT_NE(again.Layers.back()->PsdRoundTrip->BlendClippedElements.value_or(0), 0) << name;
        EXPECT_NE(again.Layers.back()->PsdRoundTrip->BlendInteriorElements.value_or(0), 0) << name;
    }
    // A flag is one byte and three of padding: set in the editor, the byte is
    // 1 (other readers take only that byte; 00 00 00 01 read as off).
    auto layer = Solid("Set", 4, 4, {200, 10, 10, 255});
    layer->BlendClippedAsGroup = layer->BlendInteriorAsGroup = layer->Knockout = true;
    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(Export({layer}, 4, 4));
    ASSERT_TRUE(back.Layers.at(0)->PsdRoundTrip);
    const PsdRoundTripPayload& written = *back.Layers[0]->PsdRoundTrip;
    // The first of the four bytes is 1 and the others are zero, which reads as 0x01000000 with the
    // high byte first.
    EXPECT_EQ(written.BlendClippedElements, 0x01000000);
    EXPECT_EQ(written.BlendInteriorElements, 0x01000000);
    EXPECT_EQ(written.Knockout, 0x01000000);
    EXPECT_TRUE(back.Layers[0]->BlendClippedAsGroup && back.Layers[0]->BlendInteriorAsGroup);
    // One flag is cleared and the other left, so the kept value of the first must be dropped
    // without touching the second.
    back.Layers[0]->BlendInteriorAsGroup = false;
    const PsdImportResult cleared = PsdImporter::ImportPsdDocumentFromBytes(Export(back.Layers, 4, 4));
    ASSERT_TRUE(cleared.Layers.at(0)->PsdRoundTrip);
    EXPECT_EQ(cleared.Layers[0]->PsdRoundTrip->BlendInteriorElements, 0);
    EXPECT_EQ(cleared.Layers[0]->PsdRoundTrip->BlendClippedElements, 0x01000000);
}

// A "brst" block lists the document channels a layer leaves out of its blend.
TEST(PsdExporterTest, ChannelRestrictionsReadAsBlendChannelsAndGoBackAsRead) {
    // Two four-byte channel numbers, 2 and 0, so blue and red are left out. BlendChannels has a
    // bit for each channel that does blend: 1 for red, 2 for green, 4 for blue, which leaves 2.
    const std::vector<uint8_t> blueAndRed{0, 0, 0, 2, 0, 0, 0, 0};
    // No block means all three, 7. Leaving out channel 1 gives 5, and the two bytes after it are
    // too short for a number. Leaving out channel 0 in grayscale gives 0. In CMYK and Lab the
    // answer is 7 whatever the block says, as those channels are not red, green and blue.
    const struct {
        std::vector<uint8_t> Block;
        ColorMode Mode;
        uint8_t Channels;
    } reads[] = {
        {{}, ColorMode::Rgb, 7},
        {blueAndRed, ColorMode::Rgb, 2},
        {{0, 0, 0, 1, 0, 0}, ColorMode::Rgb, 5},  // a cut-off number is no channel
        {{0, 0, 0, 3}, ColorMode::Rgb, 7},        // an alpha or spot channel
        {{0, 0, 0, 0}, ColorMode::Grayscale, 0},
        {{0, 0, 0, 3}, ColorMode::Cmyk, 7},
        {{0, 0, 0, 1}, ColorMode::Lab, 7},
    };
    for (const auto& r : reads)
        EXPECT_EQ(BlendChannelsFromRestrictions(r.Block, r.Mode), r.Channels) << int{r.Channels};
    // The missing channels are listed in rising order, 0 and then 2. In grayscale there is one
    // channel to name, and a value that is not 0 gives an empty block.
    EXPECT_EQ(RestrictionsFromBlendChannels(2, ColorMode::Rgb), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(RestrictionsFromBlendChannels(0, ColorMode::Grayscale), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(RestrictionsFromBlendChannels(6, ColorMode::Grayscale).empty());

    // Set in the editor, the layer's channels are written for the mode.
    for (const auto& [mode, channels] :
         {std::pair{ColorMode::Rgb, uint8_t{6}}, std::pair{ColorMode::Grayscale, uint8_t{0}}}) {
        // RGB with 6 leaves red out; grayscale with 0 leaves out its only channel.
        auto layer = Solid("Restricted", 4, 4, {200, 10, 10, 255});
        layer->BlendChannels = channels;
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(Export({layer}, 4, 4, mode));
        EXPECT_EQ(back.Layers.at(0)->BlendChannels, channels) << int{channels};
    }

    // Read from a file, the block goes back as it was while it holds, and a
    // CMYK document's restriction, which blends into all three, stays too.
    auto read = Solid("Read", 4, 4, {200, 10, 10, 255});
    // The block names blue before red, while one built from BlendChannels would name red first.
    // Equal bytes after the round trip therefore show that the kept block was written and not a
    // new one.
    read->PsdRoundTrip.emplace().BlendingRestrictions = blueAndRed;
    read->BlendChannels = 2;
    auto cmyk = Solid("Ink", 4, 4, {200, 10, 10, 255});
    cmyk->PsdRoundTrip.emplace().BlendingRestrictions = std::vector<uint8_t>{0, 0, 0, 3};
    for (const auto& [layer, mode] : {std::pair{read, ColorMode::Rgb}, std::pair{cmyk, ColorMode::Cmyk}}) {
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(Export({layer}, 4, 4, mode));
        ASSERT_TRUE(back.Layers.at(0)->PsdRoundTrip) << layer->Name;
        EXPECT_EQ(back.Layers[0]->PsdRoundTrip->BlendingRestrictions, layer->PsdRoundTrip->BlendingRestrictions)
            << layer->Name;
        EXPECT_EQ(back.Layers[0]->BlendChannels, layer->BlendChannels) << layer->Name;
    }
    // Changed since, the layer's own channels are written.
    read->BlendChannels = 3;
    const PsdImportResult changed = PsdImporter::ImportPsdDocumentFromBytes(Export({read}, 4, 4));
    EXPECT_EQ(changed.Layers.at(0)->BlendChannels, 3);
}

}  // namespace
}  // namespace zamo::psd

namespace zamo::psd {
namespace {

// Files with the layers this exporter keeps as read (fill and shape layers,
// every interpreted adjustment, a locked layer, groups, a file whose merged
// image was not real, files whose merged image is transparent), exported as
// PSD and as PSB: psd_tools reads the same tree, kinds, ids and locks, and the
// flag of a real merged image; ImageMagick reads the merged image at the
// canvas size with the composite's transparency; our re-import composites the
// same.
TEST(PsdExporterTest, ExportsKeepKindsIdsAndLocksForPsdToolsAndImageMagick) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "fill_adjustments.psd")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const bool magick = std::system("command -v convert >/dev/null 2>&1") == 0;
    const Scratch scratch;
    // Counts exports whose merged image has transparency, so the check at the end can tell that
    // this part has run.
    int transparent = 0;
    for (const char* name :
         {"fill_adjustments.psd", "layers/solid-color-fill.psd", "layers/shape-layer.psd", "clip-adjustment.psd",
          "note.psd", "group.psd", "layers/levels.psd", "layers/pixel-layer.psd", "vector-mask3.psd", "gray0.psd",
          "transparency/fill-opacity.psd"}) {
        const fs::path source = *root / name;
        const PsdImportResult first = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(source, 1 << 26));
        const std::vector<uint8_t> composite =
            CompositeOps::CompositeTiled(first.Layers, {}, first.CanvasWidth, first.CanvasHeight);
        const std::optional<std::string> listed = test::RunPsdToolsScript("psd_kinds.py", source);
        ASSERT_TRUE(listed) << name;
        // The script's reading of the original is the expectation, except for its last line: that
        // one tells whether the merged image is real, and an export says it always is.
        std::vector<std::string> original = Lines(*listed);
        original.back() = "merged|1";  // an export always writes a real merged image
        for (bool psb : {false, true}) {
            const std::string label = std::string(name) + (psb ? " as PSB" : " as PSD");
            std::span<const PsdRawTaggedBlock> global;
            if (first.DocumentRoundTrip) global = *first.DocumentRoundTrip;
            const std::vector<uint8_t> bytes =
                PsdExporter::ExportPsdBytes(first.Layers, first.CanvasWidth, first.CanvasHeight, composite,
                                            first.ColorMode, first.BitsPerChannel, global, psb);
            const fs::path file = scratch.Write(psb ? "out.psb" : "out.psd", bytes);
            // Compares names, depths, rectangles and masks; the kinds, ids and locks come from the
            // second script.
            EXPECT_EQ(PsdToolsTree(file), OurTree(first)) << label;
            const std::optional<std::string> kinds = test::RunPsdToolsScript("psd_kinds.py", file);
            ASSERT_TRUE(kinds) << label;
            EXPECT_EQ(Lines(*kinds), original) << label;
            const PsdImportResult again = PsdImporter::ImportPsdDocumentFromBytes(bytes);
            ASSERT_EQ(again.Layers.size(), first.Layers.size()) << label;
            for (size_t i = 0; i < first.Layers.size(); ++i) {
                EXPECT_EQ(again.Layers[i]->Id, first.Layers[i]->Id) << label << ' ' << first.Layers[i]->Name;
                EXPECT_EQ(again.Layers[i]->EffectiveLockFlags(), first.Layers[i]->EffectiveLockFlags()) << label;
            }
            EXPECT_EQ(CompositeOps::CompositeTiled(again.Layers, {}, again.CanvasWidth, again.CanvasHeight), composite)
                << label;
            // The importer notes this on the first layer's kept data, since it belongs to the
            // document as a whole.
            const bool transparency = first.Layers.front()->PsdRoundTrip &&
                                      first.Layers.front()->PsdRoundTrip->FirstExtraIsMergedTransparency;
            transparent += transparency;
            if (transparency) {
                // The merged colour is stored matted on white, as readers
                // take the matte off: their straight colour is ours.
                const fs::path rgba = scratch.Dir() / "merged.rgba";
                ASSERT_TRUE(test::RunPsdToolsScript("psd_merged.py", file, rgba)) << label;
                const std::vector<uint8_t> theirs = ReadFileBytes(rgba, uint64_t{1} << 30);
                ASSERT_EQ(theirs.size(), composite.size()) << label;
                int worst = 0;
                // Pixels below alpha 64 are passed over, because taking off the matte divides by
                // alpha and enlarges rounding: at 64 one stored level becomes 255 / 64, about 4,
                // which is also the tolerance.
                for (size_t i = 0; i < composite.size(); i += 4)
                    if (composite[i + 3] >= 64)
                        for (size_t c = 0; c < 3; ++c)
                            worst = std::max(worst, std::abs(int{theirs[i + c]} - int{composite[i + c]}));
                EXPECT_LE(worst, 4) << label;
            }
            if (magick) {
                // [0] picks the merged image, whose size has to be the canvas and not that of a
                // layer.
                EXPECT_EQ(CommandOutput("convert '" + file.string() + "[0]' -format '%w %h' info: 2>/dev/null"),
                          std::to_string(first.CanvasWidth) + " " + std::to_string(first.CanvasHeight))
                    << label;
                // The merged image keeps the composite's transparency.
                if (!transparency) continue;
                // Mean alpha as a fraction from 0 to 1, the scale on which ImageMagick gives its
                // mean. A merged image read as opaque would give 1.
                double coverage = 0;
                for (size_t i = 3; i < composite.size(); i += 4) coverage += composite[i];
                coverage /= 255.0 * static_cast<double>(composite.size() / 4);
                const std::optional<std::string> mean = CommandOutput(
                    "convert '" + file.string() + "[0]' -alpha extract -format '%[fx:mean]' info: 2>/dev/null");
                ASSERT_TRUE(mean) << label;
                EXPECT_NEAR(std::stod(*mean), coverage, 0.01) << label;
            }
        }
    }
    // PSD and PSB are counted one by one, so a single transparent fixture already gives 2.
    EXPECT_GE(transparent, 2);
}

// Our artboards in the form psd_artboards.py prints psd_tools' reading.
std::vector<std::string> OurArtboards(const LayerList& layers) {
    // A line holds the layer's name, the frame as left, top, right, bottom, the background as its
    // number and the colour. Layers without a frame give no line, so an artboard written as an
    // ordinary group would be missed.
    std::vector<std::string> lines;
    // The file lists a group after its members, the walk psd_tools' order
    // follows; our list keeps the same order.
    for (const auto& layer : layers)
        if (const std::optional<ArtboardFrame>& f = layer->ArtboardFrame)
            lines.push_back(layer->Name + "|" + std::to_string(f->Left) + " " + std::to_string(f->Top) + " " +
                            std::to_string(f->Right) + " " + std::to_string(f->Bottom) + "|" +
                            std::to_string(static_cast<int32_t>(f->Background)) + "|" + std::to_string(f->Color[0]) +
                            " " + std::to_string(f->Color[1]) + " " + std::to_string(f->Color[2]));
    return lines;
}

// Artboards are read as psd_tools reads them and written back as artboards,
// not as layers: the block as read while the frame is unchanged, a new one
// after an edit, in PSD and PSB alike.
TEST(PsdExporterTest, ArtboardsAreWrittenBackAsArtboards) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "artboard-bgcolor.psd")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const Scratch scratch;
    for (const char* name : {"artboard-bgcolor.psd", "advanced-blending.psd", "artboard.psd"}) {
        const fs::path source = *root / name;
        const PsdImportResult first = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(source, 1 << 26));
        const std::optional<std::string> listed = test::RunPsdToolsScript("psd_artboards.py", source);
        ASSERT_TRUE(listed) << name;
        ASSERT_FALSE(Lines(*listed).empty()) << name;
        // The reading is checked against psd_tools before anything is written, so a failure
        // further down belongs to the export.
        EXPECT_EQ(OurArtboards(first.Layers), Lines(*listed)) << name;
        for (bool edited : {false, true}) {
            LayerList layers;
            // Clones, so that the edited round does not change the frames of first.
            for (const auto& layer : first.Layers) layers.push_back(Layer::CloneLayer(*layer));
            if (edited)
                for (auto& layer : layers)
                    if (layer->ArtboardFrame) {
                        // Frame, background kind and colour all change at once, so a block written
                        // back as it was read could not pass.
                        layer->ArtboardFrame->Left += 3;
                        layer->ArtboardFrame->Bottom -= 5;
                        layer->ArtboardFrame->Background = ArtboardBackground::Color;
                        layer->ArtboardFrame->Color = {7, 140, 251};
                    }
            const std::vector<uint8_t> composite =
                CompositeOps::CompositeTiled(layers, {}, first.CanvasWidth, first.CanvasHeight);
            for (bool psb : {false, true}) {
                const std::string label = std::string(name) + (edited ? " edited" : "") + (psb ? " as PSB" : " as PSD");
                // Both arms of the choice are made spans explicitly because they need a common
                // type.
                const std::vector<uint8_t> bytes = PsdExporter::ExportPsdBytes(
                    layers, first.CanvasWidth, first.CanvasHeight, composite, first.ColorMode, first.BitsPerChannel,
                    first.DocumentRoundTrip ? std::span<const PsdRawTaggedBlock>(*first.DocumentRoundTrip)
                                            : std::span<const PsdRawTaggedBlock>{},
                    psb);
                const fs::path file = scratch.Write(psb ? "artboards.psb" : "artboards.psd", bytes);
                const std::optional<std::string> theirs = test::RunPsdToolsScript("psd_artboards.py", file);
                ASSERT_TRUE(theirs) << label;
                // The expectation comes from the layers as exported, edits included, and not from
                // the original file.
                EXPECT_EQ(Lines(*theirs), OurArtboards(layers)) << label;
                const PsdImportResult again = PsdImporter::ImportPsdDocumentFromBytes(bytes);
                ASSERT_EQ(again.Layers.size(), layers.size()) << label;
                EXPECT_EQ(OurArtboards(again.Layers), OurArtboards(layers)) << label;
                EXPECT_EQ(CompositeOps::CompositeTiled(again.Layers, {}, again.CanvasWidth, again.CanvasHeight),
                          composite)
                    << label;
            }
        }
    }
}

// A document transform moves an artboard's frame with its content, and the
// file written afterwards holds the moved frame, as psd_tools reads it.
TEST(PsdExporterTest, AnArtboardMovedByADocumentTransformIsWrittenWhereItWent) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const Scratch scratch;
    // Frame is where the artboard must lie after Change has been applied to a 40 by 30 document
    // with the frame 5,4,25,20.
    struct Case {
        const char* Name;
        std::function<bool(Document&)> Change;
        ArtboardFrame Frame;
    };
    const auto frame = [](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return ArtboardFrame{left, top, right, bottom, ArtboardBackground::Color, {18, 108, 200}};
    };
    // Turning clockwise takes y to x = 30 - y, so 20 and 4 become 10 and 26, while the old x
    // becomes y. Flipping gives the same 10 and 26 in y. The crop at 3,2 subtracts 3 and 2, and 80
    // by 60 doubles every edge.
    const std::vector<Case> cases = {
        {"rotate clockwise",
         [](Document& d) { return DocumentTransforms::TransformDocument(d, DocumentTransform::Rotate90Clockwise); },
         frame(10, 5, 26, 25)},
        {"flip vertical",
         [](Document& d) { return DocumentTransforms::TransformDocument(d, DocumentTransform::FlipVertical); },
         frame(5, 10, 25, 26)},
        {"crop", [](Document& d) { return DocumentTransforms::Crop(d, 3, 2, 30, 25); }, frame(2, 2, 22, 18)},
        {"image size", [](Document& d) { return DocumentTransforms::ResizeImage(d, 80, 60, true); },
         frame(10, 8, 50, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Document doc("Board", 40, 30, true);
        std::shared_ptr<Layer> group = Group("Board", 900);
        group->ArtboardFrame = frame(5, 4, 25, 20);
        std::shared_ptr<Layer> art = Solid("Art", 6, 5, {200, 30, 40, 255}, 8, 6);
        art->ParentId = group->Id;
        // The member comes before its group, so the board stays at index 1 in the checks below.
        doc.Layers = {art, group};
        ASSERT_TRUE(c.Change(doc));
        // Checked before the export, so a fault of the transform is not taken for one of the
        // writer.
        ASSERT_EQ(doc.Layers[1]->ArtboardFrame, c.Frame);

        // Size and merged image are taken from the changed document: after the turn the canvas is
        // 30 by 40, and a composite of the old size would not belong to it.
        const std::vector<uint8_t> bytes = PsdExporter::ExportPsdBytes(
            doc.Layers, doc.Width, doc.Height, CompositeOps::CompositeTiled(doc.Layers, {}, doc.Width, doc.Height),
            ColorMode::Rgb, BitsPerChannel::Eight, {}, false);
        const std::optional<std::string> theirs =
            test::RunPsdToolsScript("psd_artboards.py", scratch.Write("moved.psd", bytes));
        ASSERT_TRUE(theirs);
        EXPECT_EQ(Lines(*theirs), OurArtboards(doc.Layers));
        EXPECT_EQ(OurArtboards(PsdImporter::ImportPsdDocumentFromBytes(bytes).Layers), OurArtboards(doc.Layers));
    }
}

}  // namespace
}  // namespace zamo::psd
