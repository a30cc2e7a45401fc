#include "shell/documents/DocumentRecoveryService.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "composite/CompositeOps.h"
#include "core/Base64.h"
#include "core/Parallel.h"
#include "io/ImageCodecs.h"
#include "io/native/ZamoNativeCodec.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/OptionalText.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {

DocumentRecoveryService::DocumentRecoveryService(std::function<std::shared_ptr<ISettingsStore>()> store,
                                                 std::function<DateTimeOffset()> clock)
    : store_(std::move(store)), clock_(std::move(clock)) {
    if (!store_) store_ = [] { return SettingsStoreHost::Current(); };
    if (!clock_) clock_ = [] { return DateTimeOffset::FromUtc(std::chrono::system_clock::now()); };
}

DocumentRecoveryService::~DocumentRecoveryService() {
    Stop();
    *alive_ = false;
    if (worker_.joinable()) worker_.join();
}

std::shared_ptr<ISettingsStore> DocumentRecoveryService::Store() const { return store_(); }

void DocumentRecoveryService::Start(IUiDispatcher& ui,
                                    std::function<std::shared_ptr<DocumentViewModel>()> activeDocProvider,
                                    std::function<bool()> hasUnsavedWorkPredicate, int intervalSeconds) {
    provider_ = std::move(activeDocProvider);
    hasUnsavedWork_ = std::move(hasUnsavedWorkPredicate);
    Stop();
    ui_ = &ui;
    timer_ = ui.CreateTimer([this] { OnTimerTick(); }, false);
    timer_->Start(std::chrono::seconds(std::max(intervalSeconds, MinimumIntervalSeconds)));
}

void DocumentRecoveryService::Stop() {
    if (timer_) timer_->Stop();
    timer_.reset();
}

namespace {

DocumentRecoveryService::DraftMark MarkOf(const DocumentViewModel& document) {
    const EngineService& service = *document.Engine();
    const Document& doc = service.Document();
    return {service.ChangeCount(), doc.ChangeCounter, doc.History.NextNodeId(), doc.History.Current()};
}

}  // namespace

void DocumentRecoveryService::OnTimerTick() {
    if (!hasUnsavedWork_ || !hasUnsavedWork_()) return;
    if (!provider_) return;
    if (auto document = provider_()) {
        if (document->Engine() && IsDraftOf(document.get()) && MarkOf(*document) == draftedMark_) return;
        if (ui_) {
            CaptureInBackground(*ui_, document);
        } else {
            SaveRecoverySnapshot(document);
        }
    }
}

// What a draft is made of, taken on the user-interface thread. Layers are
// mutable objects painted in place, so each is cloned; the clones share the
// pixels, which the next stroke copies before it writes, so the worker never
// sees a buffer change under it.
struct DocumentRecoveryService::Snapshot {
    NativeDocumentResult Native;
    // Whether the canvas may be flattened, on the worker, for a document
    // whose native bytes may be too large for a draft (or fail to encode).
    bool CanFlatten = false;
    CompositeServices Services;
    int32_t CompositeWidth = 0;
    int32_t CompositeHeight = 0;
    RecoveryDraftMetadata Metadata;
    std::shared_ptr<ISettingsStore> Store;
    std::weak_ptr<DocumentViewModel> Document;
    DraftMark Mark;
    uint64_t Generation = 0;
};

namespace {

// A canvas this small costs next to nothing to flatten and keep beside the
// layers, so its draft can fall back to a PNG if the native bytes fail.
constexpr uint64_t AlwaysFlattenBytes = 16ull << 20;

}  // namespace

std::shared_ptr<DocumentRecoveryService::Snapshot> DocumentRecoveryService::TakeSnapshot(
    const std::shared_ptr<DocumentViewModel>& document) const {
    EngineService& service = *document->Engine();
    const Document& doc = service.Document();
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->Native = ZamoNativeCodec::FromDocument(doc);
    // Masks and maps are still copied: spread the clones over the cores to
    // shorten the user-interface thread's part.
    auto& layers = snapshot->Native.Layers;
    ParallelFor(0, static_cast<int64_t>(layers.size()), [&](int64_t from, int64_t to) {
        for (auto i = static_cast<size_t>(from); i < static_cast<size_t>(to); ++i)
            if (layers[i]) layers[i] = Layer::CloneLayer(*layers[i]);
    });
    uint64_t rawBytes = 0;
    for (const auto& layer : layers)
        if (layer) rawBytes += layer->Pixels.size();
    snapshot->CompositeWidth = static_cast<int32_t>(service.CanvasWidth());
    snapshot->CompositeHeight = static_cast<int32_t>(service.CanvasHeight());
    const uint64_t canvasBytes =
        uint64_t(std::max(snapshot->CompositeWidth, 0)) * uint64_t(std::max(snapshot->CompositeHeight, 0)) * 4;
    snapshot->CanFlatten = rawBytes > NativeLimit || canvasBytes <= AlwaysFlattenBytes;
    snapshot->Services = service.CompositeServices();

    RecoveryDraftMetadata& metadata = snapshot->Metadata;
    const auto& path = document->FilePath();
    metadata.DocumentName = IsBlank(path) ? doc.Name : std::filesystem::path(*path).filename().string();
    metadata.OriginalFilePath = path;
    metadata.CanvasWidth = static_cast<uint32_t>(doc.Width);
    metadata.CanvasHeight = static_cast<uint32_t>(doc.Height);
    metadata.LayerCount = static_cast<int32_t>(doc.Layers.size());
    metadata.TimestampUtc = clock_();
    snapshot->Store = Store();
    snapshot->Document = document;
    snapshot->Mark = MarkOf(*document);
    return snapshot;
}

bool DocumentRecoveryService::WriteDraft(const Snapshot& snapshot) {
    std::vector<uint8_t> payload;
    std::string format = ".zamo";
    const auto flattened = [&] {
        if (!snapshot.CanFlatten) return false;
        // Drawn from the snapshot's own layers, without the engine's tile
        // mirrors, which the user-interface thread keeps changing.
        const std::vector<uint8_t> composite = CompositeOps::CompositeTiled(
            snapshot.Native.Layers, {}, snapshot.CompositeWidth, snapshot.CompositeHeight, nullptr, snapshot.Services);
        payload = ImageCodecs::EncodePng(composite, snapshot.CompositeWidth, snapshot.CompositeHeight);
        format = ".png";
        return true;
    };
    try {
        payload = ZamoNativeCodec::EncodeNativeDocument(snapshot.Native);
        // Without the flattened canvas an oversized native payload still
        // stands, within the overall limit below.
        if (payload.size() > NativeLimit) flattened();
    } catch (const std::exception&) {
        if (!flattened()) return false;
    }
    if (payload.size() > MaxPersistedBytes) return false;

    RecoveryDraftMetadata metadata = snapshot.Metadata;
    metadata.Format = format;
    metadata.ByteCount = static_cast<int32_t>(payload.size());
    const std::string meta = AppSettingsJsonContext::Serialize(metadata, "Just now");
    const std::string encoded = Base64Encode(payload);

    // Payload first, then the metadata that names its length: a crash
    // between the two leaves them unmatched, which reads as no draft.
    const std::lock_guard lock(writeMutex_);
    if (snapshot.Generation != generation_) return false;
    if (!snapshot.Store->Write(PayloadKey, encoded)) return false;
    return snapshot.Store->Write(MetaKey, meta);
}

bool DocumentRecoveryService::SaveRecoverySnapshot(const std::shared_ptr<DocumentViewModel>& document) {
    if (!document || !document->Engine()) return false;
    try {
        const auto snapshot = TakeSnapshot(document);
        {
            const std::lock_guard lock(writeMutex_);
            snapshot->Generation = generation_;
        }
        if (!WriteDraft(*snapshot)) return false;
        draftedDocument_ = document;
        draftedMark_ = snapshot->Mark;
        return true;
    } catch (...) {
        return false;
    }
}

bool DocumentRecoveryService::CaptureInBackground(IUiDispatcher& ui, const std::shared_ptr<DocumentViewModel>& document,
                                                  std::function<void(bool)> done) {
    if (*captureRunning_ || !document || !document->Engine()) return false;
    std::shared_ptr<Snapshot> snapshot;
    try {
        snapshot = TakeSnapshot(document);
    } catch (...) {
        return false;
    }
    {
        const std::lock_guard lock(writeMutex_);
        snapshot->Generation = generation_;
    }
    // The previous worker has posted its result already; joining it is brief.
    if (worker_.joinable()) worker_.join();
    *captureRunning_ = true;
    worker_ = std::jthread(
        [this, &ui, snapshot, done = std::move(done), running = captureRunning_, alive = alive_]() mutable {
            bool written = false;
            try {
                written = WriteDraft(*snapshot);
            } catch (...) {
                written = false;
            }
            ui.Post([this, snapshot = std::move(snapshot), done = std::move(done), running, alive, written] {
                *running = false;
                if (!*alive) return;
                // A clear after the write leaves no draft to own.
                bool current = false;
                {
                    const std::lock_guard lock(writeMutex_);
                    current = snapshot->Generation == generation_;
                }
                if (written && current) {
                    draftedDocument_ = snapshot->Document;
                    draftedMark_ = snapshot->Mark;
                }
                if (done) done(written);
            });
        });
    return true;
}

bool DocumentRecoveryService::HasPendingRecovery(std::optional<RecoveryDraftMetadata>& metadata) const {
    metadata.reset();
    try {
        const auto text = Store()->Read(MetaKey);
        if (IsBlank(text)) return false;
        auto parsed = AppSettingsJsonContext::Deserialize<RecoveryDraftMetadata>(*text);
        if (!parsed || parsed->ByteCount <= 0) return false;
        const auto payload = LoadRecoveryPayload();
        if (!payload || payload->size() != static_cast<size_t>(parsed->ByteCount)) return false;
        metadata = std::move(parsed);
        return true;
    } catch (...) {
        metadata.reset();
        return false;
    }
}

std::optional<std::vector<uint8_t>> DocumentRecoveryService::LoadRecoveryPayload() const {
    try {
        const auto text = Store()->Read(PayloadKey);
        if (IsBlank(text)) return std::nullopt;
        return Base64Decode(*text);
    } catch (...) {
        return std::nullopt;
    }
}

void DocumentRecoveryService::ClearRecovery() {
    // A capture still encoding was taken before this: it must not bring the
    // draft back once it finishes.
    const std::lock_guard lock(writeMutex_);
    ++generation_;
    try {
        const auto store = Store();
        store->Delete(MetaKey);
        store->Delete(PayloadKey);
    } catch (...) {}
    draftedDocument_.reset();
}

bool DocumentRecoveryService::IsDraftOf(const DocumentViewModel* document) const {
    const auto drafted = draftedDocument_.lock();
    return document && drafted.get() == document;
}

}  // namespace zamo
