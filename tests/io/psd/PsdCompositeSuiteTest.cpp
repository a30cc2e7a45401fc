#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "composite/CompositeOps.h"
#include "composite/EffectRenderers.h"
#include "core/Files.h"
#include "core/Parallel.h"
#include "document/Document.h"
#include "document/DocumentTransforms.h"
#include "fx/LayerEffectRenderer.h"
#include "io/CompositeDifference.h"
#include "io/native/ZamoNativeCodec.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdOracle.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;

using Difference = test::CompositeDifference;
using test::Compare;
using test::OverWhite;

bool Within(const Difference& d) { return d.Within(); }

class ScopedEffects {
public:
    ScopedEffects() { EffectRenderers::Install(LayerEffectRenderer::Shared()); }
    ~ScopedEffects() { EffectRenderers::Install(nullptr); }
};

struct Row {
    std::string Source;
    Difference Diff;
    std::string Verdict;  // "ok", "off", "size" or the import's error
};

// Files with no real merged image whose layers psd_tools' own composite
// draws otherwise than the format defines them, with the reason. Those the
// rendering of layer records in psd_rules.py covers are compared with it
// instead: measured against it, psd_tools' composite of masks/2.psd is 0.20
// levels off on average with 1.07 % of its pixels far (ours 0.02 and none),
// and of mask_parameters.psd 23.4 levels with 64 % far (ours 0.02 and none).
struct RulesReference {
    const char* Name;
    const char* Why;
    bool Rendered;  // compared with psd_rules.py's rendering
};
constexpr RulesReference RulesReferences[] = {
    {"masks/2.psd",
     "psd_tools' composite draws a shape's antialiased rim up to 17 levels away from its path's coverage", true},
    {"mask_parameters.psd",
     "psd_tools' composite fades the whole layer by the user mask's density, which only lightens what a mask hides "
     "(the real user mask is white), and drops the vector mask's density",
     true},
    // Photoshop's own thumbnail of it shows the option
    // (BlendingOptionsFollowTheThumbnail), and advanced-blending.psd's merged
    // image does.
    {"blend-and-clipping.psd",
     "psd_tools' composite ignores the layers' blending options: a clip base whose interior effects blend as a "
     "group while its clipped layers do not draws its colour overlay under its clipped layer",
     false},
    // Its gradient and pattern fills are not ones psd_rules.py draws; about
    // one level of the mean is the grey fill alone.
    {"adjustment-fillers.psd",
     "psd_tools' composite truncates the fill colour 101.998 to 101, blends the gradient fill linearly between its "
     "stops (gradient-fill.psd's merged image eases between them), starts the pattern fill's tiles at the layer's "
     "bounds, not its reference point (patterns.psd's stored fills start there), and draws shape rims off their "
     "paths' coverage",
     false},
};

const RulesReference* RulesReferenceFor(const fs::path& path, const fs::path& root) {
    for (const RulesReference& r : RulesReferences)
        if (fs::relative(path, root) == fs::path(r.Name)) return &r;
    return nullptr;
}

// One fixture against psd_merged.py's reference (psd_rules.py's for the
// rendered ones above); none when the script cannot read the file. With
// ZAMO_PSD_SUITE_OUT set, our composite of a file that is off is kept there as
// raw RGBA.
std::optional<Row> CompareFixture(const fs::path& path, const fs::path& scratch, const fs::path& root) {
    const fs::path reference = scratch / (std::to_string(std::hash<std::string>{}(path.string())) + ".rgba");
    const RulesReference* rules = RulesReferenceFor(path, root);
    const char* script = rules && rules->Rendered ? "psd_rules.py" : "psd_merged.py";
    const std::optional<std::string> header = test::RunPsdToolsScript(script, path, reference);
    if (!header) return std::nullopt;
    int width = 0, height = 0;
    Row row;
    std::istringstream(*header) >> width >> height >> row.Source;
    const std::vector<uint8_t> theirs = ReadFileBytes(reference, uint64_t{1} << 31);
    try {
        const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(path, uint64_t{1} << 31));
        if (result.CanvasWidth != width || result.CanvasHeight != height || theirs.size() != size_t(width) * height * 4)
            return row.Verdict = "size", row;
        const std::vector<uint8_t> ours = CompositeOps::CompositeTiled(result.Layers, {}, width, height);
        row.Diff = Compare(ours, theirs);
        row.Verdict = Within(row.Diff) ? "ok" : "off";
        if (const char* keep = std::getenv("ZAMO_PSD_SUITE_OUT"); keep && row.Verdict == "off") {
            std::string name = fs::relative(path, root).string();
            std::replace(name.begin(), name.end(), '/', '_');
            AtomicWriteFile(
                fs::path(keep) / (name + "." + std::to_string(width) + "x" + std::to_string(height) + ".rgba"), ours);
        }
    } catch (const std::exception& e) {
        row.Verdict = std::string("error: ") + e.what();
    }
    return row;
}

// The engine composites every fixture as the file's own merged image shows
// it (psd_tools' rendering where the file says its merged image is not
// real). The table lists each file; the count within tolerance may only rise.
TEST(PsdCompositeSuiteTest, CompositesMatchTheMergedImages) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    std::vector<fs::path> files;
    for (const fs::path& path : test::PsdFixtures())
        if (fs::file_size(path) <= (32u << 20)) files.push_back(path);
    if (files.empty()) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const ScopedEffects effects;
    const fs::path scratch = fs::temp_directory_path() / ("zamo-psd-merged-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const fs::path root = *test::PsdFixtureDir();
    std::vector<std::optional<Row>> rows(files.size());
    // The readers run as separate processes; several at once.
    ParallelFor(0, static_cast<int64_t>(files.size()), [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) rows[size_t(i)] = CompareFixture(files[size_t(i)], scratch, root);
    });
    fs::remove_all(scratch);
    int compared = 0, within = 0;
    std::ostringstream table;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!rows[i]) continue;
        const Row& row = *rows[i];
        ++compared;
        within += row.Verdict == "ok";
        char line[512];
        std::snprintf(line, sizeof line, "%-52s %-9s %7.2f %6.2f%%  %s\n", fs::relative(files[i], root).c_str(),
                      row.Source.c_str(), row.Diff.Mean, 100 * row.Diff.FarShare, row.Verdict.c_str());
        table << line;
        if (const RulesReference* r = RulesReferenceFor(files[i], root)) table << "    (" << r->Why << ")\n";
    }
    std::printf("%s%d of %d files within tolerance\n", table.str().c_str(), within, compared);
    EXPECT_GE(within, 187);
}

// One file per cause of a mismatch that was mended, each within tolerance.
TEST(PsdCompositeSuiteTest, MendedCausesMatchTheirMergedImages) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "mask-density-vectormask.psd"))
        GTEST_SKIP() << "the shared PSD fixtures are not present";
    const ScopedEffects effects;
    const fs::path scratch = fs::temp_directory_path() / ("zamo-psd-causes-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const struct {
        const char* Name;
        const char* Cause;
    } cases[] = {
        {"gray0.psd", "a grey merged image with transparency is matted on white"},
        {"gradient-fill.psd", "a gradient fill without a shape spans its user mask's rectangle (bounded closer below)"},
        {"passthrough_fill_adjustment.psd", "a pass-through group with lowered fill composites by itself"},
        {"passthrough_fill_blendmode.psd",
         "a layer in a blend mode of its own in a pass-through group with lowered fill sees the backdrop at the "
         "share the fill leaves (2.63 levels off and 23.3 % far composited alone)"},
        {"mask-density-vectormask.psd", "a vector mask's density; the stored mask renders the vector mask"},
        {"masks2.psd", "a shape's real user mask beside its vector mask"},
        {"masks.psd", "a real user mask its own flags disable"},
        {"pen-text.psd", "a shape drawn by an open pen path"},
        {"vector-mask.psd", "a vector mask whose initial fill is full but which has a subpath"},
        {"vector-mask3.psd", "a pass-through group's mask"},
        {"clipping-mask4.psd", "a shape clipped to a group clips as the group's content"},
        {"group-clipping/group-clipping.psd", "a clipped group is cut by the layer below it"},
        {"effects/double-stroke-effects.psd", "a stroke of size w covers w whole pixels"},
        {"effects/stroke-effect-transparent-shape.psd", "an inside stroke of a shape with no fill"},
        {"transparency/transparency-group.psd", "a group that does not pass through composites by itself"},
        {"passthrough_opacity.psd", "a pass-through group's opacity lays its in-place result over the backdrop"},
        {"passthrough_vector_mask.psd", "a group's vector mask density; exposure decodes light with a 2.2 power"},
        {"passthrough_clipping_mask_adjustment.psd", "an adjustment in a pass-through clip base reaches its content"},
        {"layer_mask_data.psd", "a shape's vector mask density reaches past its pixels; a user mask's feather"},
        {"mask-density-layervectormask.psd", "a real user mask reaches past the rendered mask's rectangle"},
        {"vector-mask2.psd", "a vector mask whose first subpath intersects the initial full fill"},
        {"transparency/knockout-isolated-groups.psd", "a knockout layer reveals what lay beneath its group"},
        {"advanced-blending.psd",
         "interior effects blended as a group fade with the fill and lie under clipped layers not blended so"},
        {"clipping-mask2.psd", "a clipped adjustment recolours only where its base is"},
        {"clip-adjustment.psd", "a clipped adjustment recolours all of a pixel only its base covers"},
        {"colormodes/4x4_16bit_rgb.psd", "a fill layer's gradient runs between ends floored to whole pixels"},
        {"colormodes/4x4_32bit_rgb.psd", "the same at 32 bits, with no stored pixels to fall back on"},
        {"transparency/fill-opacity.psd", "a pattern overlay's tiles start at the effects' reference point"},
        {"patterns.psd", "a pattern overlay scaled up is filtered between its texels"},
        {"colormodes/4x4_16bit_multichannel.psd", "a multichannel document shows its first channel in grey"},
        {"effects/shape-fx.psd", "effects switched off as a whole by the layer's master switch"},
        {"artboard-bgcolor.psd", "an artboard draws its background colour and cuts its content to its rectangle"},
        {"colormodes/4x4_16bit_grayscale.psd", "a smooth gradient bends at a stop towards the steeper of its spans"},
        {"colormodes/4x4_32bit_grayscale.psd", "the same in linear light, at 32 bits"},
        {"colormodes/4x4_16bit_cmyk.psd", "a smooth gradient stays within the two stops of each span"},
        {"colormodes/4x4_8bit_lab.psd", "a Lab merged image converts as the layers do, without an 8-bit table"},
        {"colormodes/4x4_16bit_lab.psd", "the same at 16 bits, read at the file's own depth"},
        {"clipping-mask5.psd", "a layer clipped to a group composites atop the share its content added"},
        {"effects/stroke-composite.psd",
         "a shape's own stroke lies over its overlays and its clipped layers, and an inside stroke effect over it"},
        {"layer_comps.psd",
         "a stroke below full opacity or in another mode takes away the content it covers and blends with what lies "
         "behind the layer"},
        {"layer_effects.psd",
         "type's antialiased edges mix with what lies beneath them, its effects too, at the gamma the merged image "
         "shows (1.76 % far mixed plainly); a layer that leaves the blue channel out of its blend keeps the blue "
         "below (3.3 % far with blue blended)"},
        {"layer_comps.psb", "a shape's aligned gradient overlay spans the whole pixels its path touches"},
        {"layer_params.psd",
         "a drop shadow the layer knocks out is cut away under the whole coverage of its translucent gradient stroke"},
        {"layer_params.psb", "the same document as a PSB"},
    };
    for (const auto& c : cases) {
        const std::optional<Row> row = CompareFixture(*root / c.Name, scratch, *root);
        ASSERT_TRUE(row) << c.Name;
        EXPECT_EQ(row->Verdict, "ok") << c.Name << " (" << c.Cause << "): mean " << row->Diff.Mean << ", "
                                      << 100 * row->Diff.FarShare << " % far";
    }
    // Causes mended on files that stay off the tolerance for other reasons,
    // or that are held to a closer bound: each file's mean and far share stay
    // within what the mend reached (0 where a bound is not checked).
    const struct {
        const char* Name;
        double MaxMean, MaxFar;
        const char* Cause;
    } bounded[] = {
        {"gradient-fill.psd", 0.1, 0,
         "a gradient fill without a shape spans its user mask's rectangle, not the canvas (2.1 levels off over the "
         "canvas), and eases between its two stops with half the span's slope at each end (0.41 levels off with 4 % "
         "of pixels far under a cosine ease)"},
        {"fill_adjustments.psd", 4.66, 0.328,
         "its curve overshoots between its points, its hue/saturation raises saturation by 1 / (1 - s) and mixes "
         "lightness into every channel (7.06 levels and 44.5 % far with a monotone curve, a saturation scaled by "
         "1 + s and the HSL lightness moved: each of the three alone back as it was leaves it further off); "
         "a warming photo filter that keeps luminosity divides itself by its own luminance, so saturated reds come "
         "out brighter (228 red to 242 where the merged image shows 245), and the colour balance shifts each channel "
         "by the ranges of its own value, then restores the luminance (6.34 levels and 45.8 % far with the lost "
         "luminosity given back as one shift of all channels and every channel weighted by the pixel's lightness, "
         "whose HSL lightness was kept; 5.81 levels with only the filter mended, 6.61 with only the balance; as a "
         "lift towards white 9.3 levels and 83 % far); the fills are not the cause: from no fill colour does the "
         "chain reach the merged image's saturated reds or its white, while an affine map of the hue/saturation "
         "result alone comes within 1.39 levels and 0.67 % far of the merged image, its blue gaining about 0.13 R - "
         "0.11 G: what is left is green about 5 levels short everywhere (203 for the white's 207, the flowers 6) "
         "and the gradients' blue, about 8 short on reds and up to 14 over on oranges, which neither the balance's "
         "tonal "
         "weights (Bernstein or wider ramps, 0.1 to 0.5 of the scale: 4.43 levels at best), the filter's luminance "
         "weights (0.3, 0.59, 0.11 of light or of encoded values: 4.83 at best) nor the hue/saturation forms tried "
         "again under these two (saturation scaled by 1 + s: 4.62; lightness moved in HSL: 7.0; the hue turned "
         "about the grey axis: 7.0) mend"},
        {"layer_params.psd", 0.28, 0.0099,
         "a gradient glow keeps its strength out to nearly its size (4.1 % far falling off from a third of it), its "
         "colour half a pixel towards the upper left (1.56 % far centred, the disc's glow 1,658 pixels far within 10 "
         "of its edge, 479 then); the caption's pillow emboss lays its relief once over it, edge pixels "
         "too (1.23 % far split again around the caption), and lights the outside only where its relief reaches "
         "(1.21 % far a pixel further, beside diagonal neighbours: 3 pixels out 795 pixels far, 246 then); an "
         "outside radial gradient stroke not aligned with the layer runs from the canvas's centre (0.79 levels off, "
         "3.5 % far laid on the caption); the caption's shadow maps its blurred strength through its contour (2.67 % "
         "far with the contour left out), and the caption knocks it out under its translucent stroke too (0.44 "
         "levels and 2.30 % far showing through it) as far as the stroke covers each pixel, whatever its gradient's "
         "transparency (1.06 % far where the gradient lets it through); the disc's outer glow lies whole beneath its "
         "antialiased edge "
         "(1.74 % far faded there by the edge's coverage); the rest lies along the caption's pillow emboss and its "
         "rims and the disc's spread shadow's rim"},
        {"layer_params.psb", 0.28, 0.0099, "the same document as a PSB"},
        {"effects/shape-fx2.psd", 0.1, 0.001,
         "an aligned gradient overlay of a shape runs from the centre of the first pixel its path touches to the "
         "centre of the last (0.51 levels off over the layer's rectangle, which keeps a clear pixel around the path; "
         "0.86 levels and 7.4 % far from its edges); an inside stroke's distance to the edge is carried by steps to "
         "the neighbours and a knight's move away (0.37 levels and 1.86 % far measured in straight lines: its inner "
         "rim reached up to 19 levels further in along the sides 27 degrees off the axes and 8 along those 9 degrees "
         "off, its diagonal side alike either way)"},
        {"effects/stroke-effects.psd", 0.25, 0.01,
         "shapes whose gradient fills fade to clear are stroked along their paths, a ring's inner outline too (28.1 "
         "levels off), a pattern stroke's tiles start at the effects' reference point (11.5 levels off on that "
         "shape from the padded surface's corner), an inside stroke runs along a raster layer's sides, where its "
         "content meets them (0.35 levels off without), and a centre stroke's outer half is drawn once over the "
         "clear pixels within the layer (0.29 levels off, 1.17 % far, drawn twice); the rest is a few edges"},
        {"effect-stroke-gradient.psd", 6.33, 0.143,
         "a gradient stroke spans the content that covers half a pixel or more, not type's fainter rim (7.04 levels "
         "off and 20.8 % far spanning the rim: the caption above alone 2.16 levels and 15.6 % far, 0.48 and 4.3 % "
         "then); type's edges mix at the type gamma, which most of its edge pixels show though the stroke fading "
         "behind the caption's top misleads a sum of misses (6.36 levels and 15.35 % far mixed plainly); a noise "
         "gradient stroke draws bands of our own generator's colours, of the authoring application's "
         "character but not its colours (15.65 levels off with nothing drawn)"},
    };
    for (const auto& c : bounded) {
        const std::optional<Row> row = CompareFixture(*root / c.Name, scratch, *root);
        ASSERT_TRUE(row) << c.Name;
        if (c.MaxMean > 0) {
            EXPECT_LE(row->Diff.Mean, c.MaxMean) << c.Name << " (" << c.Cause << ")";
        }
        if (c.MaxFar > 0) {
            EXPECT_LE(row->Diff.FarShare, c.MaxFar) << c.Name << " (" << c.Cause << ")";
        }
    }
    fs::remove_all(scratch);
}

// The effects fixtures composite as they did, byte for byte, after the
// document is written as PSD or PSB and read back: the effects are written
// from the model with every setting the drawing takes (several strokes of a
// layer among them), and a shape's own stroke lies over its overlays and
// clipped layers again (the export writes the shapes' stroke blocks and
// pixels as they were read), in grey and Lab documents too.
TEST(PsdCompositeSuiteTest, EffectsAndShapeStrokesCompositeTheSameFromTheirExport) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "effects/stroke-composite.psd"))
        GTEST_SKIP() << "the shared PSD fixtures are not present";
    const ScopedEffects effects;
    const struct {
        const char* Name;
        // Layers holding a shape's own stroke, -1 where not counted.
        int Stroked;
    } cases[] = {
        {"effects/stroke-composite.psd", 8},
        {"effects/double-stroke-effects.psd", -1},
        {"effects/effects-enabled.psd", -1},
        {"effects/shape-fx.psd", -1},
        {"effects/shape-fx2.psd", -1},
        {"effects/stroke-effect-transparent-shape.psd", -1},
        {"effects/stroke-effects.psd", -1},
        {"effects/stroke-without-vector-mask.psd", -1},
        {"layer_effects.psd", -1},
        {"layer_params.psd", -1},
        {"effect-stroke-gradient.psd", -1},
        // Shapes stroked in a colour of the document's own model, or of HSB.
        {"descriptors/stroke-color-descriptors-gray.psd", 1},
        {"descriptors/stroke-color-descriptors-lab.psd", 2},
        {"descriptors/stroke-color-descriptors-hsb-with-rgb-mode.psd", 8},
    };
    auto stroked = [](const PsdImportResult& r) {
        return static_cast<int>(std::count_if(r.Layers.begin(), r.Layers.end(),
                                              [](const auto& l) { return !l->CurrentShapeStrokeShare().empty(); }));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const PsdImportResult first = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / c.Name, 1u << 26));
        if (c.Stroked >= 0) {
            EXPECT_EQ(stroked(first), c.Stroked);
        }
        const std::vector<uint8_t> composite =
            CompositeOps::CompositeTiled(first.Layers, {}, first.CanvasWidth, first.CanvasHeight);
        for (const bool psb : {false, true}) {
            SCOPED_TRACE(psb ? "PSB" : "PSD");
            std::span<const PsdRawTaggedBlock> global;
            if (first.DocumentRoundTrip) global = *first.DocumentRoundTrip;
            const PsdImportResult second = PsdImporter::ImportPsdDocumentFromBytes(
                PsdExporter::ExportPsdBytes(first.Layers, first.CanvasWidth, first.CanvasHeight, composite,
                                            first.ColorMode, first.BitsPerChannel, global, psb));
            if (c.Stroked >= 0) {
                EXPECT_EQ(stroked(second), c.Stroked);
            }
            const std::vector<uint8_t> again =
                CompositeOps::CompositeTiled(second.Layers, {}, second.CanvasWidth, second.CanvasHeight);
            ASSERT_EQ(again.size(), composite.size());
            EXPECT_TRUE(again == composite) << "mean difference " << Compare(again, composite).Mean;
        }
    }
}

// A stroked shape written into a grey, CMYK or Lab document reopens with its
// own stroke: the stroke's colour (kept as the file gave it, in RGB) is read
// as the document's pixels are, so the pixels that are all stroke show the
// stroke's colour and each pixel's share comes back within rounding; a CMYK
// export keeps the stroked shape's pixels, as the stroke is no part of the
// fill's settings from which a reader would draw it.
TEST(PsdCompositeSuiteTest, AShapesOwnStrokeIsKeptInEveryDocumentMode) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "effects/stroke-composite.psd"))
        GTEST_SKIP() << "the shared PSD fixtures are not present";
    const struct {
        ColorMode Mode;
        int MaxShareDifference;
    } modes[] = {{ColorMode::Grayscale, 8}, {ColorMode::Cmyk, 0}, {ColorMode::Lab, 6}};
    for (const char* name : {"effects/stroke-composite.psd", "layers/shape-layer.psd"}) {
        SCOPED_TRACE(name);
        const PsdImportResult first = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / name, 1u << 26));
        std::span<const PsdRawTaggedBlock> global;
        if (first.DocumentRoundTrip) global = *first.DocumentRoundTrip;
        const std::vector<uint8_t> composite(size_t(first.CanvasWidth) * first.CanvasHeight * 4, 255);
        for (const auto& m : modes) {
            SCOPED_TRACE(static_cast<int>(m.Mode));
            const PsdImportResult again = PsdImporter::ImportPsdDocumentFromBytes(
                PsdExporter::ExportPsdBytes(first.Layers, first.CanvasWidth, first.CanvasHeight, composite, m.Mode,
                                            first.BitsPerChannel, global, false));
            ASSERT_EQ(again.Layers.size(), first.Layers.size());
            int stroked = 0;
            for (size_t i = 0; i < first.Layers.size(); ++i) {
                const std::span<const uint8_t> before = first.Layers[i]->CurrentShapeStrokeShare();
                if (before.empty()) continue;
                ++stroked;
                const Layer& layer = *again.Layers[i];
                SCOPED_TRACE(layer.Name);
                const std::span<const uint8_t> after = layer.CurrentShapeStrokeShare();
                ASSERT_EQ(after.size(), before.size());
                int worst = 0, whole = 0;
                for (size_t k = 0; k < after.size(); ++k) {
                    worst = std::max(worst, std::abs(after[k] - before[k]));
                    if (after[k] != 255) continue;
                    ++whole;
                    for (size_t c = 0; c < 3; ++c)
                        ASSERT_NEAR(layer.Pixels[4 * k + c], layer.ShapeStroke->Color[c], 1) << "pixel " << k;
                }
                EXPECT_LE(worst, m.MaxShareDifference);
                EXPECT_GT(whole, 0);
            }
            EXPECT_GT(stroked, 0);
        }
    }
}

// The shapes' own strokes and effect shapes turn and flip with their pixels:
// the file composites as it did once the canvas is turned a quarter and
// back, or flipped twice, and again once both changes are undone.
TEST(PsdCompositeSuiteTest, AShapesOwnStrokeTurnsWithTheCanvas) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "effects/stroke-composite.psd"))
        GTEST_SKIP() << "the shared PSD fixtures are not present";
    const ScopedEffects effects;
    const PsdImportResult file =
        PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / "effects/stroke-composite.psd", 1u << 26));
    Document doc("d", file.CanvasWidth, file.CanvasHeight, true);
    doc.Layers = file.Layers;
    const auto composite = [&] { return CompositeOps::CompositeTiled(doc.Layers, {}, doc.Width, doc.Height); };
    const auto stroked = [&] {
        return std::count_if(doc.Layers.begin(), doc.Layers.end(),
                             [](const auto& l) { return !l->CurrentShapeStrokeShare().empty(); });
    };
    const std::vector<uint8_t> before = composite();
    ASSERT_EQ(stroked(), 8);
    const std::pair<DocumentTransform, DocumentTransform> thereAndBack[] = {
        {DocumentTransform::Rotate90Clockwise, DocumentTransform::Rotate90CounterClockwise},
        {DocumentTransform::FlipHorizontal, DocumentTransform::FlipHorizontal},
        {DocumentTransform::Rotate180, DocumentTransform::Rotate180},
    };
    for (const auto& [there, back] : thereAndBack) {
        SCOPED_TRACE(DocumentTransformName(there));
        ASSERT_TRUE(DocumentTransforms::TransformDocument(doc, there));
        EXPECT_EQ(stroked(), 8);
        ASSERT_TRUE(DocumentTransforms::TransformDocument(doc, back));
        EXPECT_TRUE(composite() == before) << "turned back";
        doc.Undo();
        doc.Undo();
        EXPECT_TRUE(composite() == before) << "both undone";
    }
}

// A shape's aligned gradient overlay spans its path's pixels again after the
// document is saved natively or as PSD and read back: the native file keeps
// the frame with the pixels, a PSD its vector mask.
TEST(PsdCompositeSuiteTest, AShapesGradientFrameIsReadAgainFromItsSaves) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "effects/shape-fx2.psd"))
        GTEST_SKIP() << "the shared PSD fixtures are not present";
    const ScopedEffects effects;
    const PsdImportResult first =
        PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / "effects/shape-fx2.psd", 1u << 26));
    auto frames = [](const LayerList& layers) {
        std::vector<std::optional<PixelRect>> f;
        for (const auto& l : layers) f.push_back(l->CurrentEffectFrame());
        return f;
    };
    const std::vector<std::optional<PixelRect>> shapes(2, PixelRect{1, 1, 31, 31});
    EXPECT_EQ(frames(first.Layers), shapes);
    const std::vector<uint8_t> composite =
        CompositeOps::CompositeTiled(first.Layers, {}, first.CanvasWidth, first.CanvasHeight);
    NativeDocumentResult native;
    native.CanvasWidth = static_cast<uint32_t>(first.CanvasWidth);
    native.CanvasHeight = static_cast<uint32_t>(first.CanvasHeight);
    for (const auto& layer : first.Layers) native.Layers.push_back(Layer::CloneLayer(*layer));
    const NativeDocumentResult reopened =
        ZamoNativeCodec::LoadNativeDocument(ZamoNativeCodec::EncodeNativeDocument(native));
    EXPECT_EQ(frames(reopened.Layers), shapes);
    EXPECT_TRUE(CompositeOps::CompositeTiled(reopened.Layers, {}, first.CanvasWidth, first.CanvasHeight) == composite);
    std::span<const PsdRawTaggedBlock> global;
    if (first.DocumentRoundTrip) global = *first.DocumentRoundTrip;
    const PsdImportResult second = PsdImporter::ImportPsdDocumentFromBytes(
        PsdExporter::ExportPsdBytes(first.Layers, first.CanvasWidth, first.CanvasHeight, composite, first.ColorMode,
                                    first.BitsPerChannel, global, false));
    EXPECT_EQ(frames(second.Layers), shapes);
    EXPECT_TRUE(CompositeOps::CompositeTiled(second.Layers, {}, second.CanvasWidth, second.CanvasHeight) == composite);
}

// blend-and-clipping.psd has no real merged image but Photoshop's own
// thumbnail: four clip bases with a blue overlay at half opacity and a red
// clipped square, one for each pair of blending options. Only the base whose
// interior effects blend as a group and whose clipped layers do not shows
// its clipped square unmixed (psd_tools' composite shows all four purple).
// The colour within each square, away from the text, is compared with the
// thumbnail's over the same area (its JPEG keeps region means within about
// 4 levels).
TEST(PsdCompositeSuiteTest, BlendingOptionsFollowTheThumbnail) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "blend-and-clipping.psd"))
        GTEST_SKIP() << "the shared PSD fixtures are not present";
    const fs::path file = *root / "blend-and-clipping.psd";
    const fs::path thumbnailFile = fs::temp_directory_path() / ("zamo-psd-thumb-" + std::to_string(::getpid()));
    const std::optional<std::string> header = test::RunPsdToolsScript("psd_thumbnail.py", file, thumbnailFile);
    ASSERT_TRUE(header);
    int tw = 0, th = 0;
    std::istringstream(*header) >> tw >> th;
    const std::vector<uint8_t> thumbnail = ReadFileBytes(thumbnailFile, 1 << 24);
    fs::remove(thumbnailFile);
    ASSERT_EQ(thumbnail.size(), size_t(tw) * th * 3);
    const ScopedEffects effects;
    const PsdImportResult result = PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(file, 1 << 26));
    const int w = result.CanvasWidth, h = result.CanvasHeight;
    const std::vector<uint8_t> ours = CompositeOps::CompositeTiled(result.Layers, {}, w, h);
    const auto mean = [](const uint8_t* data, int stride, int channels, int x0, int y0, int x1, int y1, int c) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* px = data + (size_t(y) * stride + x) * channels;
                sum += channels == 4 ? OverWhite(px[c], px[3]) : px[c];
            }
        return sum / ((x1 - x0) * (y1 - y0));
    };
    const struct {
        const char* Options;
        int Dx, Dy;
        Rgba Shown;
    } squares[] = {
        {"clipped as group", 0, 0, {128, 0, 128, 255}},
        {"both", 256, 0, {128, 0, 128, 255}},
        {"neither", 0, 256, {128, 0, 128, 255}},
        {"interior as group", 256, 256, {255, 0, 0, 255}},
    };
    for (const auto& q : squares) {
        const int x0 = 150 + q.Dx, x1 = 195 + q.Dx, y0 = 148 + q.Dy, y1 = 172 + q.Dy;
        const int tx0 = (x0 * tw + w - 1) / w, tx1 = x1 * tw / w, ty0 = (y0 * th + h - 1) / h, ty1 = y1 * th / h;
        for (int c = 0; c < 3; ++c) {
            const double our = mean(ours.data(), w, 4, x0, y0, x1, y1, c);
            EXPECT_NEAR(our, q.Shown[size_t(c)], 1) << q.Options << " channel " << c;
            EXPECT_NEAR(our, mean(thumbnail.data(), tw, 3, tx0, ty0, tx1, ty1, c), 8) << q.Options << " channel " << c;
        }
    }
}

// Where psd_tools' composite is not the reference, ours keeps close to the
// rendering of the layer records, far closer than the suite's tolerance.
TEST(PsdCompositeSuiteTest, MasksFollowTheFormatWherePsdToolsDrawsOtherwise) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "mask_parameters.psd")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const fs::path scratch = fs::temp_directory_path() / ("zamo-psd-rules-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    for (const RulesReference& r : RulesReferences) {
        if (!r.Rendered) continue;
        const std::optional<Row> row = CompareFixture(*root / r.Name, scratch, *root);
        ASSERT_TRUE(row) << r.Name;
        EXPECT_EQ(row->Source, "rules") << r.Name;
        EXPECT_LE(row->Diff.Mean, 0.1) << r.Name << " (" << r.Why << ")";
        EXPECT_EQ(row->Diff.FarShare, 0) << r.Name << " (" << r.Why << ")";
    }
    fs::remove_all(scratch);
}

// CMYK documents convert through their profile's perceptual table, as lcms
// does (the header's relative colorimetric intent lifts the blacks).
TEST(PsdCompositeSuiteTest, CmykDocumentsConvertThroughThePerceptualTable) {
    if (!PsdToolsAvailable()) GTEST_SKIP() << "psd_tools is not installed";
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "cmyk-alpha-spot.psd")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const fs::path scratch = fs::temp_directory_path() / ("zamo-psd-cmyk-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    // Through the colorimetric table the large file was 0.08 levels off on
    // average with 0.5 % of its pixels more than 8 levels away.
    const struct {
        const char* Name;
        double Mean, FarShare;
    } cases[] = {{"cmyk-alpha-spot.psd", 0.02, 1e-5}, {"colormodes/4x4_8bit_cmyk.psd", 1.0, 0.0}};
    for (const auto& c : cases) {
        const std::optional<Row> row = CompareFixture(*root / c.Name, scratch, *root);
        ASSERT_TRUE(row) << c.Name;
        EXPECT_LE(row->Diff.Mean, c.Mean) << c.Name;
        EXPECT_LE(row->Diff.FarShare, c.FarShare) << c.Name;
    }
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace zamo::psd
