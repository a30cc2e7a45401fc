#include "io/psd/PsdInks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "composite/CompositeOps.h"
#include "composite/EffectRenderers.h"
#include "core/Files.h"
#include "fx/LayerEffectRenderer.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImageResources.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdOracle.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;

class Scratch {
public:
    Scratch() : dir_(fs::temp_directory_path() / ("zamo-psd-inks-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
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

class ScopedEffects {
public:
    ScopedEffects() { EffectRenderers::Install(LayerEffectRenderer::Shared()); }
    ~ScopedEffects() { EffectRenderers::Install(nullptr); }
};

std::optional<fs::path> Fixture(const std::string& name) {
    const std::optional<fs::path> dir = test::PsdFixtureDir();
    if (!dir || !fs::exists(*dir / name)) return std::nullopt;
    return *dir / name;
}

// A document as the editor opens it: imported, composited, and that first
// composite recorded beside the merged image's inks.
struct Opened {
    PsdImportResult Result;
    std::vector<uint8_t> Composite;
};

Opened Open(const std::vector<uint8_t>& bytes) {
    Opened o{PsdImporter::ImportPsdDocumentFromBytes(bytes), {}};
    o.Composite = CompositeOps::CompositeTiled(o.Result.Layers, {}, o.Result.CanvasWidth, o.Result.CanvasHeight);
    if (PsdInks::AwaitsOpeningComposite(o.Result.Layers))
        PsdInks::RecordOpeningComposite(o.Result.Layers, o.Composite, static_cast<uint32_t>(o.Result.CanvasWidth),
                                        static_cast<uint32_t>(o.Result.CanvasHeight));
    return o;
}

std::vector<uint8_t> Export(const Opened& o, bool psb) {
    std::span<const PsdRawTaggedBlock> global;
    if (o.Result.DocumentRoundTrip) global = *o.Result.DocumentRoundTrip;
    return PsdExporter::ExportPsdBytes(o.Result.Layers, o.Result.CanvasWidth, o.Result.CanvasHeight, o.Composite,
                                       o.Result.ColorMode, o.Result.BitsPerChannel, global, psb);
}

std::vector<uint8_t> Profile(const PsdImportResult& r) {
    return r.IccProfileBytes ? *r.IccProfileBytes : std::vector<uint8_t>{};
}

const std::vector<ExtraChannelPlane>* LayerInks(const Layer& layer) {
    return layer.PsdRoundTrip && layer.PsdRoundTrip->InkPlanes ? &*layer.PsdRoundTrip->InkPlanes : nullptr;
}

const std::vector<ExtraChannelPlane>* MergedInks(const PsdImportResult& r) {
    for (const auto& layer : r.Layers)
        if (layer->PsdRoundTrip && layer->PsdRoundTrip->MergedInkPlanes) return &*layer->PsdRoundTrip->MergedInkPlanes;
    return nullptr;
}

bool SamePlanes(const std::vector<ExtraChannelPlane>* a, const std::vector<ExtraChannelPlane>* b) {
    if (!a || !b || a->size() != b->size()) return false;
    for (size_t c = 0; c < a->size(); ++c)
        if ((*a)[c].Data != (*b)[c].Data || (*a)[c].BytesPerSample != (*b)[c].BytesPerSample) return false;
    return true;
}

// psd_channels.py's lines of a file, sorted.
std::vector<std::string> ChannelLines(const fs::path& file) {
    std::vector<std::string> lines = PsdToolsScript("psd_channels.py", file).value_or(std::vector<std::string>{});
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A CMYK file opened and exported again with nothing changed carries its
// profile and, as PSD and as PSB, the very samples it was read with: in its
// layers (8 and 16 bits) and in its merged image (with extra channels beside
// it, and as the one layer of a file that has no others). psd_tools and
// ImageMagick read the same samples from both files.
TEST(PsdInksTest, AnUnchangedCmykDocumentExportsTheInksAndProfileItWasReadWith) {
    const ScopedEffects effects;
    const Scratch scratch;
    const bool psdTools = PsdToolsAvailable();
    const bool magick = std::system("convert -version >/dev/null 2>&1") == 0;
    int compared = 0;
    for (const char* name : {"colormodes/4x4_8bit_cmyk.psd", "colormodes/4x4_16bit_cmyk.psd", "cmyk-alpha-spot.psd"}) {
        const std::optional<fs::path> source = Fixture(name);
        if (!source) continue;
        ++compared;
        const Opened first = Open(ReadFileBytes(*source, uint64_t{1} << 30));
        ASSERT_FALSE(Profile(first.Result).empty()) << name;
        ASSERT_TRUE(MergedInks(first.Result)) << name;
        for (bool psb : {false, true}) {
            SCOPED_TRACE(std::string(name) + (psb ? " as PSB" : " as PSD"));
            const std::vector<uint8_t> bytes = Export(first, psb);
            const PsdImportResult second = PsdImporter::ImportPsdDocumentFromBytes(bytes);
            EXPECT_EQ(Profile(second), Profile(first.Result));
            ASSERT_EQ(second.Layers.size(), first.Result.Layers.size());
            // Layers the file stored as inks (a fill drawn from its settings
            // has none) come back sample for sample, and so in the colour
            // they opened with.
            for (size_t i = 0; i < second.Layers.size(); ++i) {
                const Layer& a = *first.Result.Layers[i];
                if (!LayerInks(a)) continue;
                EXPECT_TRUE(SamePlanes(LayerInks(a), LayerInks(*second.Layers[i]))) << a.Name;
                EXPECT_EQ(second.Layers[i]->Pixels.Bytes(), a.Pixels.Bytes()) << a.Name;
            }
            EXPECT_TRUE(SamePlanes(MergedInks(first.Result), MergedInks(second)));
            // Our own export opened and exported again keeps every layer's
            // inks, at the file's depth; a fill the file stored no inks for
            // is written so again and drawn the same each time it opens.
            const Opened reopened = Open(bytes);
            const PsdImportResult third = PsdImporter::ImportPsdDocumentFromBytes(Export(reopened, psb));
            ASSERT_EQ(third.Layers.size(), reopened.Result.Layers.size());
            for (size_t i = 0; i < third.Layers.size(); ++i) {
                const Layer& a = *reopened.Result.Layers[i];
                if (a.Width == 0 || a.Height == 0) continue;
                if (!LayerInks(*first.Result.Layers[i])) {
                    EXPECT_FALSE(LayerInks(a)) << a.Name;
                    EXPECT_EQ(third.Layers[i]->Pixels.Bytes(), first.Result.Layers[i]->Pixels.Bytes()) << a.Name;
                    continue;
                }
                ASSERT_TRUE(LayerInks(a)) << a.Name;
                EXPECT_EQ((*LayerInks(a))[0].BytesPerSample,
                          first.Result.BitsPerChannel == BitsPerChannel::Sixteen ? 2 : 1);
                EXPECT_TRUE(SamePlanes(LayerInks(a), LayerInks(*third.Layers[i]))) << a.Name;
            }
            const fs::path exported = scratch.Write(psb ? "export.psb" : "export.psd", bytes);
            if (psdTools) {
                // Every sample psd_tools reads from the source it reads from
                // the export (which adds the layer of a merged image alone,
                // and lists deeper layers that psd_tools does not find in
                // the source's block for them).
                const std::vector<std::string> theirs = ChannelLines(*source), ours = ChannelLines(exported);
                ASSERT_FALSE(theirs.empty());
                EXPECT_TRUE(std::includes(ours.begin(), ours.end(), theirs.begin(), theirs.end()));
                const auto merged = [](const std::vector<std::string>& lines) {
                    return std::count_if(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.starts_with("merged|"); });
                };
                EXPECT_EQ(merged(theirs), 4);
            }
            if (magick) {
                auto inks = [&](const fs::path& file) {
                    const fs::path out = scratch.Dir() / "inks.cmyk";
                    const std::string command =
                        "convert '" + file.string() + "[0]' -depth 8 'cmyk:" + out.string() + "' 2>/dev/null";
                    EXPECT_EQ(std::system(command.c_str()), 0) << command;
                    return ReadFileBytes(out, uint64_t{1} << 30);
                };
                const std::vector<uint8_t> theirs = inks(*source);
                EXPECT_FALSE(theirs.empty());
                EXPECT_EQ(inks(exported), theirs);
                const std::optional<std::string> verbose =
                    CommandOutput("identify -verbose '" + exported.string() + "[0]' 2>/dev/null");
                ASSERT_TRUE(verbose);
                EXPECT_NE(verbose->find("Profile-icc: " + std::to_string(Profile(first.Result).size()) + " bytes"),
                          std::string::npos);
            }
        }
    }
    if (compared == 0) GTEST_SKIP() << "the shared PSD fixtures are not present";
}

// Colour the document did not read as inks is converted through the
// document's profile, layer by layer: a painted layer and a new one come back
// close to the colour painted, while the layer left alone keeps its samples;
// the merged image of the changed composite is converted too.
TEST(PsdInksTest, ChangedColourIsConvertedThroughTheDocumentsProfile) {
    const std::optional<fs::path> source = Fixture("colormodes/4x4_8bit_cmyk.psd");
    if (!source) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const ScopedEffects effects;
    Opened doc = Open(ReadFileBytes(*source, 1 << 20));
    const Opened original = Open(ReadFileBytes(*source, 1 << 20));
    LayerList& layers = doc.Result.Layers;
    const auto kept = std::find_if(layers.begin(), layers.end(), [](const auto& l) { return l->Width == 4; });
    ASSERT_NE(kept, layers.end());
    const size_t keptIndex = static_cast<size_t>(kept - layers.begin());
    // Colours inside the press gamut, where the perceptual tables there and
    // back stay within a few levels (lcms2 alone comes back within 6).
    const std::vector<uint8_t> painted = {200, 120, 80,  255, 180, 150, 130, 255, 210, 180, 140, 255,
                                          120, 120, 120, 255, 40,  90,  60,  255, 250, 240, 230, 255};
    std::vector<uint8_t> pixels = painted;
    pixels.resize(4 * 4 * 4, 255);
    layers.push_back(Layer::WithPixels("Painted", 4, 4, pixels, LayerType::Raster));
    layers.back()->Id = 900;
    doc.Composite = CompositeOps::CompositeTiled(layers, {}, 4, 4);

    const std::vector<uint8_t> bytes = Export(doc, false);
    const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
    EXPECT_EQ(Profile(back), Profile(original.Result));
    ASSERT_EQ(back.Layers.size(), layers.size());
    EXPECT_TRUE(SamePlanes(LayerInks(*back.Layers[keptIndex]), LayerInks(*original.Result.Layers[keptIndex])));
    const Layer& paintedBack = *back.Layers.back();
    ASSERT_EQ(paintedBack.Pixels.size(), pixels.size());
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(paintedBack.Pixels[i + k] - pixels[i + k]));
    EXPECT_LE(worst, 8);
    // The merged image shows the new composite: its inks are new as well, and
    // psd_tools reads them through the profile close to it.
    EXPECT_FALSE(SamePlanes(MergedInks(back), MergedInks(original.Result)));
    if (PsdToolsAvailable()) {
        const Scratch scratch;
        const fs::path merged = scratch.Dir() / "merged.rgba";
        ASSERT_TRUE(test::RunPsdToolsScript("psd_merged.py", scratch.Write("painted.psd", bytes), merged));
        const std::vector<uint8_t> theirs = ReadFileBytes(merged, 1 << 20);
        ASSERT_EQ(theirs.size(), doc.Composite.size());
        int far = 0;
        for (size_t i = 0; i < theirs.size(); ++i)
            if (i % 4 != 3) far = std::max(far, std::abs(theirs[i] - doc.Composite[i]));
        EXPECT_LE(far, 8);
    }

    // Painting the kept layer converts it in turn.
    Layer& repainted = *layers[keptIndex];
    for (size_t i = 0; i < painted.size(); ++i) repainted.Pixels[i] = painted[i];
    repainted.MarkContentChanged();
    const PsdImportResult again = PsdImporter::ImportPsdDocumentFromBytes(Export(doc, false));
    EXPECT_FALSE(SamePlanes(LayerInks(*again.Layers[keptIndex]), LayerInks(*original.Result.Layers[keptIndex])));
    worst = 0;
    for (size_t i = 0; i < painted.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(again.Layers[keptIndex]->Pixels[i] - painted[i]));
    EXPECT_LE(worst, 8);
}

// Which kept inks an export may write: a layer's while its colour is the one
// converted from them (its transparency may change) at their size and depth;
// the merged image's while the composite is the one recorded on opening.
TEST(PsdInksTest, InksAreKeptOnlyWhileTheirColourIsUnchanged) {
    const std::vector<uint8_t> rgba = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0, 1, 2, 3, 4};
    auto planes = [](int bps, int32_t w, int32_t h) {
        std::vector<ExtraChannelPlane> p(4);
        for (ExtraChannelPlane& plane : p)
            plane = {std::vector<uint8_t>(static_cast<size_t>(w * h * bps), 7), w, h, bps};
        return std::make_shared<const std::vector<ExtraChannelPlane>>(p);
    };
    auto layerWith = [&](std::shared_ptr<const std::vector<ExtraChannelPlane>> inks) {
        auto layer = Layer::WithPixels("L", 2, 2, rgba, LayerType::Raster);
        layer->PsdRoundTrip.emplace();
        layer->PsdRoundTrip->InkPlanes = std::move(inks);
        layer->PsdRoundTrip->InkSignature = PsdInks::ColourSignature(2, 2, rgba);
        return layer;
    };
    struct Case {
        const char* What;
        std::function<void(Layer&)> Edit;
        int BytesPerSample;
        bool Kept;
    };
    const Case cases[] = {
        {"unchanged", [](Layer&) {}, 1, true},
        {"transparency changed", [](Layer& l) { l.Pixels[3] = 9, l.Pixels[15] = 200; }, 1, true},
        {"moved", [](Layer& l) { l.OffsetX = 5; }, 1, true},
        {"one colour sample changed", [](Layer& l) { l.Pixels[14] = 4; }, 1, false},
        {"another depth", [](Layer&) {}, 2, false},
        {"resized", [](Layer& l) { l.Width = 4, l.Height = 1; }, 1, false},
    };
    for (const Case& c : cases) {
        const auto layer = layerWith(planes(1, 2, 2));
        c.Edit(*layer);
        EXPECT_EQ(PsdInks::KeptLayerInks(*layer, c.BytesPerSample) != nullptr, c.Kept) << c.What;
    }
    // Planes of another size than the layer's are never written.
    EXPECT_EQ(PsdInks::KeptLayerInks(*layerWith(planes(1, 1, 4)), 1), nullptr);

    const LayerList layers = {layerWith(planes(1, 2, 2))};
    layers[0]->PsdRoundTrip->MergedInkPlanes = planes(1, 2, 2);
    EXPECT_TRUE(PsdInks::AwaitsOpeningComposite(layers));
    EXPECT_EQ(PsdInks::KeptMergedInks(layers, rgba, 2, 2, 1), nullptr) << "no composite recorded";
    PsdInks::RecordOpeningComposite(layers, rgba, 2, 2);
    EXPECT_FALSE(PsdInks::AwaitsOpeningComposite(layers));
    EXPECT_NE(PsdInks::KeptMergedInks(layers, rgba, 2, 2, 1), nullptr);
    std::vector<uint8_t> other = rgba;
    other[7] = 127;  // the composite's transparency counts
    EXPECT_EQ(PsdInks::KeptMergedInks(layers, other, 2, 2, 1), nullptr);
    EXPECT_EQ(PsdInks::KeptMergedInks(layers, rgba, 2, 2, 2), nullptr);
}

// A CMYK document exported in another mode leaves its ink profile behind,
// which would otherwise misread the colour for every reader that honours it.
TEST(PsdInksTest, AnotherModesExportDropsTheCmykProfile) {
    const std::optional<fs::path> source = Fixture("colormodes/4x4_8bit_cmyk.psd");
    if (!source) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const ScopedEffects effects;
    Opened doc = Open(ReadFileBytes(*source, 1 << 20));
    for (ColorMode mode : {ColorMode::Rgb, ColorMode::Grayscale}) {
        doc.Result.ColorMode = mode;
        const std::vector<uint8_t> bytes = Export(doc, false);
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(bytes);
        EXPECT_EQ(back.ColorMode, mode);
        EXPECT_FALSE(back.IccProfileBytes) << static_cast<int>(mode);
    }
}

}  // namespace
}  // namespace zamo::psd
