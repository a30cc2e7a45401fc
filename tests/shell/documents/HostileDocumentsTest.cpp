#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "io/AllocationProbe.h"
#include "io/DocumentMemory.h"
#include "io/HostileWebp.h"
#include "io/kra/KraArchive.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/support/ShellTestSupport.h"

// Crafted documents opened the way the editor opens a file: the engine
// manager's load, then the full presentation. A document that declares more
// than it may have is refused with its reader's error before anything of its
// size is allocated; one that fits opens within what its pixels need.

namespace zamo::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint64_t Mib = uint64_t{1} << 20;

struct Opener {
    TempFolder Folder;
    FakeEnvironment Env;
    EnginePerformanceEvents Log{Env};
    ManualUiDispatcher Ui;
    EngineManager Manager{Ui, Log};

    Opener() { Env.Variables["XDG_STATE_HOME"] = (Folder.Path() / "state").string(); }

    EngineManager::ServicePtr Open(const Bytes& bytes, const std::string& name) {
        EngineManager::ServicePtr service = Manager.OpenFromBytesDetached(bytes, name);
        service->PrepareFullPresentation();
        return service;
    }
    // The error of opening the file; empty when it opened.
    std::string ErrorOf(const Bytes& bytes, const std::string& name) {
        try {
            Open(bytes, name);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

// ---- Crafted PSD files ----

struct Writer {
    Bytes B;
    void U8(uint8_t v) { B.push_back(v); }
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v >> 8)), U8(static_cast<uint8_t>(v)); }
    void U32(uint32_t v) { U16(static_cast<uint16_t>(v >> 16)), U16(static_cast<uint16_t>(v)); }
    void U64(uint64_t v) { U32(static_cast<uint32_t>(v >> 32)), U32(static_cast<uint32_t>(v)); }
    void Text(std::string_view t) { B.insert(B.end(), t.begin(), t.end()); }
    void Raw(const Bytes& bytes) { B.insert(B.end(), bytes.begin(), bytes.end()); }
};

// A layer record: a w x h raster layer with its top left at (Left, Top), or
// a group's section marker (1 opens a group, 3 ends one; bottom first, the
// end comes first).
struct PsdRecord {
    PsdRecord(uint32_t width, uint32_t height, std::optional<uint32_t> section = std::nullopt, Bytes legacyEffects = {},
              uint32_t left = 0, uint32_t top = 0)
        : Width(width),
          Height(height),
          Section(section),
          LegacyEffects(std::move(legacyEffects)),
          Left(left),
          Top(top) {}
    uint32_t Width, Height;
    std::optional<uint32_t> Section;
    // A legacy effects block for the layer.
    Bytes LegacyEffects;
    uint32_t Left, Top;
};

// A legacy effects block of one drop shadow cast this far at 120 degrees.
Bytes LegacyDropShadow(uint32_t distance) {
    Writer w;
    w.U16(0), w.U16(1), w.Text("8BIMdsdw"), w.U32(52), w.U32(2);
    w.U32(5), w.U32(0), w.U32(120), w.U32(distance);   // blur, intensity, angle, distance
    w.U16(0), w.U16(0), w.U16(0), w.U16(0), w.U16(0);  // black
    w.Text("8BIMnorm"), w.U8(1), w.U8(0), w.U8(255);
    w.U16(0), w.U16(0), w.U16(0), w.U16(0), w.U16(0);
    w.U8(0);  // to an even length
    return w.B;
}

// An 8-bit RGB file (PSB when `psb`) of the canvas given with these layers,
// raw channels of one grey value, and an empty merged image.
Bytes Psd(uint32_t width, uint32_t height, const std::vector<PsdRecord>& layers, bool psb = false) {
    const int lengthWidth = psb ? 8 : 4;
    const auto length = [&](Writer& w, uint64_t v) { psb ? w.U64(v) : w.U32(static_cast<uint32_t>(v)); };
    Writer records;
    records.U16(static_cast<uint16_t>(layers.size()));
    for (const PsdRecord& layer : layers) {
        records.U32(layer.Top), records.U32(layer.Left), records.U32(layer.Top + layer.Height),
            records.U32(layer.Left + layer.Width);
        records.U16(4);
        for (int16_t id : {int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{2}})
            records.U16(static_cast<uint16_t>(id)), length(records, 2 + uint64_t{layer.Width} * layer.Height);
        records.Text("8BIMnorm"), records.U8(255), records.U8(0), records.U8(8), records.U8(0);
        Writer extra;
        extra.U32(0), extra.U32(0), extra.U8(3), extra.Text("Lyr");
        if (layer.Section) extra.Text("8BIMlsct"), extra.U32(4), extra.U32(*layer.Section);
        if (!layer.LegacyEffects.empty()) {
            extra.Text("8BIMlrFX"), extra.U32(static_cast<uint32_t>(layer.LegacyEffects.size()));
            extra.Raw(layer.LegacyEffects);
        }
        records.U32(static_cast<uint32_t>(extra.B.size())), records.Raw(extra.B);
    }
    for (const PsdRecord& layer : layers)
        for (int channel = 0; channel < 4; ++channel) {
            records.U16(0);
            records.Raw(Bytes(uint64_t{layer.Width} * layer.Height, 200));
        }
    if (records.B.size() % 2) records.U8(0);
    Writer file;
    file.Text("8BPS"), file.U16(psb ? 2 : 1), file.U32(0), file.U16(0);
    file.U16(3), file.U32(height), file.U32(width), file.U16(8), file.U16(3);
    file.U32(0), file.U32(0);
    length(file, records.B.size() + lengthWidth + 4);
    length(file, records.B.size());
    file.Raw(records.B);
    file.U32(0);
    file.U16(0);
    return file.B;
}

// ---- Crafted KRA and SVG files ----

// A KRA archive of the canvas with `layers` paint layers, each stored as
// nothing its reader can decode (so each is a transparent canvas).
Bytes Kra(uint32_t width, uint32_t height, int layers) {
    std::string maindoc = "<?xml version=\"1.0\"?><DOC><IMAGE width=\"" + std::to_string(width) + "\" height=\"" +
                          std::to_string(height) + "\"><layers>";
    for (int i = 0; i < layers; ++i)
        maindoc += "<layer name=\"L" + std::to_string(i) + "\" filename=\"layer" + std::to_string(i) +
                   "\" nodetype=\"paintlayer\"/>";
    maindoc += "</layers></IMAGE></DOC>";
    kra::KraArchiveWriter zip;
    zip.Add("mimetype", "application/x-krita", false);
    zip.Add("maindoc.xml", maindoc);
    for (int i = 0; i < layers; ++i) zip.Add("image/layers/layer" + std::to_string(i), "none");
    return zip.Finish();
}

Bytes Svg(uint32_t width, uint32_t height) {
    const std::string markup = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                               "\" height=\"" + std::to_string(height) + "\"><path d=\"M0 0L9 9\"/></svg>";
    return Bytes(markup.begin(), markup.end());
}

TEST(HostileDocuments, CanvasesNoBufferCanHoldAreRefusedFromTheHeader) {
    // 240 bytes declaring 30000 x 30000 and a PSB declaring 300000 x
    // 300000, each with one pixel of layer: no presentation buffer is made.
    struct Case {
        Bytes File;
        const char* Name;
        const char* Message;
    };
    const Case cases[] = {
        {Psd(30000, 30000, {{1, 1}}), "wide.psd",
         "The PSD document of 30000 x 30000 pixels exceeds the addressable buffer size."},
        {Psd(300000, 300000, {{1, 1}}, true), "wide.psb",
         "The PSD document of 300000 x 300000 pixels exceeds the addressable buffer size."},
        {Psd(300001, 1, {{1, 1}}, true), "wider.psb",
         "The PSD canvas of 300001 x 1 pixels exceeds the largest size a PSB file may declare."},
    };
    Opener opener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const AllocationProbe probe;
        EXPECT_EQ(opener.ErrorOf(c.File, c.Name), c.Message);
        EXPECT_TRUE(probe.Within(0)) << probe.Largest();
    }
}

TEST(HostileDocuments, DocumentsAreWeighedAgainstTheMemoryThereIsBeforeTheirPixelsAreMade) {
    // A 1 GiB budget stands for a machine with that much free: a 23170 x
    // 23170 KRA, four 16384 x 16384 KRA layers and a 16384 x 16384 SVG would
    // take gigabytes; the same files at a small size open.
    const DocumentMemory::ScopedBudget budget(1024 * Mib);
    struct Case {
        Bytes File;
        const char* Name;
        const char* Message;
    };
    const Case cases[] = {
        {Kra(23170, 23170, 1), "square.kra",
         "The KRA document of 23170 x 23170 pixels needs 10240 MiB of memory; 1024 MiB are available."},
        {Kra(16384, 16384, 4), "layers.kra",
         "The KRA document of 16384 x 16384 pixels needs 11264 MiB of memory; 1024 MiB are available."},
        {Svg(16384, 16384), "canvas.svg",
         "The SVG document of 16384 x 16384 pixels needs 5120 MiB of memory; 1024 MiB are available."},
        {HugeLosslessWebp(), "canvas.webp",
         "The WebP image of 10000 x 10000 pixels needs 1908 MiB of memory; 1024 MiB are available."},
        {Kra(640, 480, 4), "small.kra", ""},
        {Svg(640, 480), "small.svg", ""},
        {Psd(640, 480, {{640, 480}}), "small.psd", ""},
    };
    Opener opener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const AllocationProbe probe;
        EXPECT_EQ(opener.ErrorOf(c.File, c.Name), c.Message);
        // Nothing larger than one canvas of the small documents is made.
        EXPECT_TRUE(probe.Within(640 * 480 * 4)) << probe.Largest();
    }
}

TEST(HostileDocuments, AWebpThatDoesNotDecodeIsRefusedThoughTheMemoryWouldHoldItsCanvas) {
    const DocumentMemory::ScopedBudget budget(uint64_t{64} << 30);
    Opener opener;
    const AllocationProbe probe;
    EXPECT_EQ(opener.ErrorOf(HugeLosslessWebp(), "canvas.webp"), "The image could not be decoded (ErrorInInput).");
    EXPECT_TRUE(probe.Within(0)) << probe.Largest();
}

TEST(HostileDocuments, AShadowCastFarOffItsLayerCostsNoBufferOfItsDistance) {
    // A legacy drop shadow 30000 pixels from an 8 x 8 layer cannot show;
    // those 300 to 4700 away lie within the margin a shadow may ask for but
    // off the 64 x 64 canvas; one 12 away is drawn. None needs a buffer
    // larger than the canvas, and opened and presented each holds a small
    // multiple of the document (the one 4700 away once held 250 MB for most
    // of a second; the one that cannot show now holds about 380 KB).
    constexpr size_t Document = 64 * 64 * 4;
    Opener opener;
    for (const uint32_t distance : {30000u, 4700u, 2000u, 300u, 12u}) {
        SCOPED_TRACE(distance);
        const AllocationProbe probe;
        const EngineManager::ServicePtr service =
            opener.Open(Psd(64, 64, {{8, 8, std::nullopt, LegacyDropShadow(distance)}}), "shadow.psd");
        EXPECT_EQ(service->Engine().GetDocument().Layers.at(0)->Effects.size(), 1u);
        EXPECT_TRUE(probe.Within(Document)) << probe.Largest();
        EXPECT_LE(probe.PeakHeld(), 32 * Document);
    }
}

TEST(HostileDocuments, ThePresentationIsWeighedBeforeItsBuffersAreMade) {
    Opener opener;
    const EngineManager::ServicePtr service = opener.Manager.OpenFromBytesDetached(Svg(300, 200), "shape.svg");
    const DocumentMemory::ScopedBudget budget(Mib / 2);
    const AllocationProbe probe;
    EXPECT_THROW(
        {
            try {
                service->PrepareFullPresentation();
            } catch (const ZamoException& e) {
                EXPECT_STREQ(e.what(),
                             "The document of 300 x 200 pixels needs 704 KiB of memory; 512 KiB are available.");
                throw;
            }
        },
        ZamoException);
    EXPECT_LT(probe.Largest(), 300 * 200 * 4);
}

TEST(HostileDocuments, OnePixelLayersCostTheirPixelsInTheTileMirror) {
    // 4,000 one-pixel layers once took a 256 KiB tile each.
    Opener opener;
    const EngineManager::ServicePtr service =
        opener.Open(Psd(64, 64, std::vector<PsdRecord>(4000, PsdRecord{1, 1})), "pixels.psd");
    Engine& engine = MutableEngine(service);
    ASSERT_EQ(engine.GetDocument().Layers.size(), 4000u);
    size_t tileBytes = 0;
    for (int32_t i = 0; i < 4000; ++i) {
        const TiledLayer* mirror = engine.Rendering().TileMirrorAt(i);
        ASSERT_NE(mirror, nullptr);
        for (const auto& [key, tile] : mirror->Tiles) tileBytes += tile.Pixels.size();
    }
    EXPECT_EQ(tileBytes, 4000u * 4);
}

TEST(HostileDocuments, TheMostLayersAPsdHoldsArePreviewedWithinWhatTheDocumentWeighs) {
    // 32,767 layers of one pixel, each at a place of its own on a 1000 x 1000
    // canvas, 2.7 MB: the preview snapshot drew each over the whole canvas
    // and kept the 256 KiB square it fell in, 8 GiB asked for over minutes.
    constexpr uint32_t count = 32767;
    std::vector<PsdRecord> records;
    for (uint32_t i = 0; i < count; ++i)
        records.push_back({1, 1, std::nullopt, {}, i * 104729 % 1000, i * 7919 % 1000});
    Opener opener;
    const EngineManager::ServicePtr service = opener.Open(Psd(1000, 1000, records), "pixels.psd");
    ASSERT_EQ(service->Engine().GetDocument().Layers.size(), count);
    const AllocationProbe probe;
    const PreviewRenderSnapshot snapshot = MutableEngine(service).Rendering().CreatePreviewSnapshot();
    ASSERT_EQ(snapshot.Layers.size(), count);
    const uint64_t weighs = DocumentMemory::EstimateBytes(1000, 1000, count);
    uint64_t fallbacks = 0;
    for (const PreviewLayerDescriptor& layer : snapshot.Layers)
        if (layer.CpuFallbackTiles)
            for (const PreviewTileDescriptor& tile : *layer.CpuFallbackTiles) fallbacks += tile.Pixels->size();
    EXPECT_LE(fallbacks, weighs);
    // The largest buffer is the list of layer descriptors; beside what the
    // document weighs, each layer costs its descriptor and a few small copies.
    EXPECT_TRUE(probe.Within(count * sizeof(PreviewLayerDescriptor))) << probe.Largest();
    EXPECT_LE(probe.PeakHeld(), weighs + count * (sizeof(PreviewLayerDescriptor) + 1024)) << probe.PeakHeld();
}

TEST(HostileDocuments, PsdGroupsNestAsDeepAsKraAndSvgAllow) {
    // Nested groups bottom first: every end marker, the raster layer, then
    // every opener.
    const auto nested = [](int depth) {
        std::vector<PsdRecord> records(static_cast<size_t>(depth), PsdRecord{0, 0, 3});
        records.push_back({1, 1});
        records.insert(records.end(), static_cast<size_t>(depth), PsdRecord{0, 0, 1});
        return Psd(8, 8, records);
    };
    Opener opener;
    const EngineManager::ServicePtr deepest = opener.Open(nested(256), "deep.psd");
    EXPECT_EQ(deepest->Engine().GetDocument().Layers.size(), 257u);
    EXPECT_EQ(opener.ErrorOf(nested(10000), "deeper.psd"), "The PSD layer groups nest more than 256 levels deep.");
}

TEST(HostileDocuments, OpeningWritesItsDiagnosticsToTheLogAlone) {
    Opener opener;
    std::vector<std::string> lines;
    const ScopedSubscription onLine(opener.Log.Written, [&](std::string_view line) { lines.emplace_back(line); });
    testing::internal::CaptureStdout();
    opener.Manager.OpenFromBytesDetached(Psd(4, 4, {{4, 4}}), "small.psd")->RefreshComposite();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[open-bytes] .psd loaded in ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace zamo::test
