#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Files.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "io/ExchangeFormats.h"
#include "io/IIoPlugin.h"
#include "io/IoPluginRegistry.h"

namespace zamo {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
    // If this throws, the destructor does not run, and there is no folder to remove.
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zamo-engine-test-XXXXXX").string();
        // mkdtemp creates the folder and replaces the six X's in place, so pattern must be
        // writable and is copied to path_ only afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload reports a failed removal here instead of throwing, which in a
        // destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // The names of everything in the folder.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Lists one level only and in no specified order, so sort before comparing several names.
        // Leftover temporary files appear too.
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) { AtomicWriteFile(path, bytes); }
// The uint64_t operand matters: shifting a 32-bit int by 32 is undefined, while this gives
// 4294967296, or 4 GiB.
inline Bytes ReadFile(const std::filesystem::path& path) { return ReadFileBytes(path, uint64_t{1} << 32); }

// w x h pixels, each a function of its position.
inline Bytes Gradient(int32_t w, int32_t h, uint8_t alpha = 255) {
    // Widening w first makes the whole product size_t arithmetic, at four bytes a pixel.
    Bytes pixels(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
            // Values wrap at 256, but as 7 and 13 are odd, red does not repeat within 256 columns
            // nor green within 256 rows. Pixel (37, 2) gets 259 - 256 = 3, then 26 and 39.
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = alpha;
        }
    return pixels;
}

// What an engine shows of its document, to prove that a failed operation
// changed nothing.
struct EngineState {
    std::string Name;
    int32_t Width = 0, Height = 0;
    std::vector<uint64_t> Ids;
    // Full copies, one per layer in the order of Ids, so later edits to the engine cannot alter a
    // captured state.
    std::vector<Bytes> Pixels;
    int32_t ActiveLayerIndex = 0;
    int32_t HistoryEntries = 0;
    size_t QueuedStrokes = 0;
    uint64_t ChangeCounter = 0;
    bool Modified = false;
    DocumentFormatKind SourceFormat = DocumentFormatKind::Zamo;
    uint64_t DocumentGeneration = 0;
    Guid DocumentId;

    static EngineState Of(const Engine& engine) {
        const Document& doc = engine.GetDocument();
        EngineState state;
        state.Name = doc.Name;
        state.Width = doc.Width;
        state.Height = doc.Height;
        for (const auto& layer : doc.Layers) {
            state.Ids.push_back(layer->Id);
            state.Pixels.push_back(layer->Pixels);
        }
        state.ActiveLayerIndex = doc.ActiveLayerIndex;
        state.HistoryEntries = doc.History.EntryCount();
        // Read from the stroke cache, apart from the document's entry count, so a lost stroke
        // shows even when that count is unchanged.
        state.QueuedStrokes = engine.History().GetStrokeCache().Count();
        state.ChangeCounter = doc.ChangeCounter;
        state.Modified = doc.Modified;
        state.SourceFormat = doc.SourceFormat;
        state.DocumentGeneration = engine.Rendering().DocumentGeneration();
        state.DocumentId = engine.Rendering().DocumentId();
        return state;
    }
    // The defaulted comparison takes in every field, vectors by content. A new field must also be
    // filled in Of, or both sides hold its default and compare equal.
    friend bool operator==(const EngineState&, const EngineState&) = default;
};

// Queues a stroke's history entry over the first pixel of the bottom layer,
// as the stroke pipeline would.
inline void QueueStroke(Engine& engine) {
    // Needs at least one layer, with at least one pixel.
    Document& doc = EngineTestAccess::Doc(engine);
    Layer& layer = *doc.Layers[0];
    PendingHistoryItem item;
    item.LayerId = layer.Id;
    // Must be copied before PaintPixel overwrites these four bytes; otherwise Before and After
    // would be equal.
    item.Before.assign(layer.Pixels.begin(), layer.Pixels.begin() + 4);
    EngineTestAccess::PaintPixel(engine, 0, 0, 0, {9, 9, 9, 255});
    item.After.assign(layer.Pixels.begin(), layer.Pixels.begin() + 4);
    item.Label = "Brush Stroke (Round)";
    // One pixel, matching the four bytes held in Before and in After.
    item.Rect = PixelRect{0, 0, 1, 1};
    engine.History().EnqueueStrokeHistory(std::move(item));
}

// An engine with two layers, a history entry and a queued stroke: what an
// open must either replace completely or leave exactly as it was.
inline std::unique_ptr<Engine> BusyEngine() {
    auto engine = std::make_unique<Engine>("Busy", 40, 30, false);
    engine->LayerList().AddLayer("Upper");
    // Queued last, so no later call here can disturb the queue. It paints Layers[0], not the added
    // layer.
    QueueStroke(*engine);
    return engine;
}

// A format plugin for the ".fake" extension: its "files" hold a 2 x 1 image
// it makes up, whatever they contain.
struct FakeFormatPlugin final : IIoPlugin {
    int Imports = 0;
    int Exports = 0;
    // Export writes this much of the file, then fails.
    bool FailHalfway = false;

    std::string Id() const override { return "fake-format"; }
    std::vector<std::string> Extensions() const override { return {"fake"}; }
    RgbaImage Import(const std::filesystem::path&) override {
        ++Imports;
        // Two RGBA pixels, 2 x 1 x 4 = 8 bytes; the second is partly transparent, so lost alpha
        // can be noticed.
        return {{1, 2, 3, 255, 4, 5, 6, 128}, 2, 1};
    }
    void Export(std::span<const uint8_t> rgba, int32_t width, int32_t height, const std::filesystem::path& path,
                std::string_view) override {
        // Counted before any failure, so a failed export counts too.
        ++Exports;
        std::ofstream out(path, std::ios::binary);
        out << "FAKE " << width << "x" << height << " ";
        if (FailHalfway) {
            // Leaves a truncated file at path: for a 2 x 1 image the nine header bytes without the
            // eight pixel bytes.
            out.flush();
            throw std::runtime_error("disk full");
        }
        out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
    }
};

// Registers the plugin for the test's lifetime.
struct RegisteredPlugin {
    std::shared_ptr<FakeFormatPlugin> Plugin = std::make_shared<FakeFormatPlugin>();
    RegisteredPlugin() { IoPluginRegistry::Register(Plugin); }
    // Clear is not told which plugin to drop, so do not let two of these overlap.
    ~RegisteredPlugin() { IoPluginRegistry::Clear(); }
};

// Exchange codecs that hand out prepared results and record what they were
// given.
struct FakePsd final : IPsdExchange {
    // The recording members are mutable because the interface's methods are const. Imports return
    // a copy of Result, so one setup serves repeated opens.
    mutable PsdImportResult Result;
    mutable std::vector<std::string> Calls;
    mutable bool ForcedPsb = false;
    mutable std::vector<PsdRawTaggedBlock> DocumentRoundTrip;

    PsdImportResult ImportPsdDocument(const std::filesystem::path& path,
                                      const psd::LinkedFileApproval& = {}) const override {
        Calls.push_back("path " + path.string());
        return Result;
    }
    PsdImportResult ImportPsdDocumentFromBytes(std::span<const uint8_t> bytes) const override {
        Calls.push_back("bytes " + std::to_string(bytes.size()));
        return Result;
    }
    Bytes ExportPsdBytes(const LayerList& layers, int32_t width, int32_t height, std::span<const uint8_t> composite,
                         ColorMode, BitsPerChannel, std::span<const PsdRawTaggedBlock> documentRoundTrip, bool forcePsb,
                         double resolutionPpi, const PsdTypeLookup& fontName,
                         const PsdDocumentRecords&) const override {
        ResolutionPpi = resolutionPpi;
        // Layers without text are skipped, as is the whole lookup when no function was supplied.
        // Names accumulate over exports, whereas the resolution, PSB flag and round-trip blocks
        // are those of the latest one.
        for (const auto& layer : layers)
            if (const auto* text = std::get_if<TextData>(&layer->Data); text && fontName.FontName)
                FontNames.push_back(fontName.FontName(*text));
        // Two layers at 40x30 with a four-byte composite log "export 2 40x30 4800".
        Calls.push_back("export " + std::to_string(layers.size()) + " " + std::to_string(width) + "x" +
                        std::to_string(height) + " " + std::to_string(composite.size()));
        ForcedPsb = forcePsb;
        // Copied because the span only borrows the caller's memory.
        DocumentRoundTrip.assign(documentRoundTrip.begin(), documentRoundTrip.end());
        // Just the PSD signature, enough to recognise the output but not a readable document.
        return {'8', 'B', 'P', 'S'};
    }
    mutable double ResolutionPpi = 0;
    // What the lookup named each text layer's font, bottom first.
    mutable std::vector<std::string> FontNames;
};

struct FakeKra final : IKraExchange {
    mutable KraImportResult Result;
    mutable std::vector<std::string> DocumentNames;
    // The selection of each save, empty for none.
    mutable std::vector<Bytes> Selections;
    bool FailHalfway = false;

    KraImportResult ImportKraDocument(const std::filesystem::path&) const override { return Result; }
    KraImportResult ImportKraDocumentFromBytes(std::span<const uint8_t>) const override { return Result; }
    void SaveKraToStream(const LayerList&, int32_t, int32_t, std::span<const uint8_t>, std::string_view documentName,
                         OutputSink& target, std::optional<std::span<const uint8_t>> selection, float) const override {
        DocumentNames.emplace_back(documentName);
        // An absent selection and a zero-length one are recorded alike.
        Selections.push_back(selection ? Bytes(selection->begin(), selection->end()) : Bytes{});
        target.Write(std::string_view("PK\x03\x04"));
        // The save is already recorded and four bytes have reached the target, so the caller faces
        // a partly written output.
        if (FailHalfway) throw std::runtime_error("disk full");
        target.Write(documentName);
    }
};

struct FakeSvg final : ISvgExchange {
    std::string Build(const LayerList& layers, int32_t, int32_t, std::span<const uint8_t>,
                      SvgExportProfile) const override {
        return "<svg layers=\"" + std::to_string(layers.size()) + "\"/>";
    }
    void WriteToStream(std::string_view markup, OutputSink& target, std::string_view) const override {
        target.Write(markup);
    }
};

// Installs the codecs for the test's lifetime.
struct InstalledExchange {
    std::shared_ptr<FakePsd> Psd = std::make_shared<FakePsd>();
    std::shared_ptr<FakeKra> Kra = std::make_shared<FakeKra>();
    std::shared_ptr<FakeSvg> Svg = std::make_shared<FakeSvg>();
    // The built-in PSD codec comes back when the fakes go.
    std::shared_ptr<const IPsdExchange> BuiltInPsd = ExchangeFormats::Psd();
    // BuiltInPsd is initialised before this body runs, so it holds the codec that was installed
    // before the fake replaced it.
    InstalledExchange() {
        ExchangeFormats::SetPsd(Psd);
        ExchangeFormats::SetKra(Kra);
        ExchangeFormats::SetSvg(Svg);
    }
    ~InstalledExchange() {
        ExchangeFormats::SetPsd(BuiltInPsd);
        // Unlike PSD, these two are reset to null whatever was installed before.
        ExchangeFormats::SetKra(nullptr);
        ExchangeFormats::SetSvg(nullptr);
    }
};

}  // namespace zamo
