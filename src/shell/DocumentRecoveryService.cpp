/*
 * Keeps one recovery draft in the settings store, split into a Base64 payload and a metadata
 * entry. Each timer tick saves the active document if there is unsaved work; later,
 * HasPendingRecovery offers the draft only if both entries are present and their sizes agree.
 * Saving, reading and clearing turn exceptions into a plain negative result or ignore them, so a
 * failing store does not disturb the caller.
 */
#include "shell/DocumentRecoveryService.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/Base64.h"
#include "io/ImageCodecs.h"
#include "io/native/ZamoNativeCodec.h"
#include "shell/AppSettingsJsonContext.h"
#include "shell/DocumentViewModel.h"
#include "shell/EngineService.h"
#include "shell/OptionalText.h"
#include "shell/SettingsStoreHost.h"

namespace zamo {

DocumentRecoveryService::DocumentRecoveryService(std::function<std::shared_ptr<ISettingsStore>()> store,
                                                 std::function<DateTimeOffset()> clock)
    : store_(std::move(store)), clock_(std::move(clock)) {
    // The store is asked for on each use rather than kept, so a change of the current store takes
    // effect at the next call.
    if (!store_) store_ = [] { return SettingsStoreHost::Current(); };
    if (!clock_) clock_ = [] { return DateTimeOffset::FromUtc(std::chrono::system_clock::now()); };
}

// The timer callback captures this object, so the timer has to stop before the members go.
DocumentRecoveryService::~DocumentRecoveryService() { Stop(); }

std::shared_ptr<ISettingsStore> DocumentRecoveryService::Store() const { return store_(); }

void DocumentRecoveryService::Start(IUiDispatcher& ui,
                                    std::function<std::shared_ptr<DocumentViewModel>()> activeDocProvider,
                                    std::function<bool()> hasUnsavedWorkPredicate, int intervalSeconds) {
    provider_ = std::move(activeDocProvider);
    hasUnsavedWork_ = std::move(hasUnsavedWorkPredicate);
    // A repeated Start replaces the earlier timer instead of leaving two running.
    Stop();
    timer_ = ui.CreateTimer([this] { OnTimerTick(); }, false);
    timer_->Start(std::chrono::seconds(std::max(intervalSeconds, MinimumIntervalSeconds)));
}

void DocumentRecoveryService::Stop() {
    if (timer_) timer_->Stop();
    timer_.reset();
}

void DocumentRecoveryService::OnTimerTick() {
    if (!hasUnsavedWork_ || !hasUnsavedWork_()) return;
    if (!provider_) return;
    if (auto document = provider_()) SaveRecoverySnapshot(document);
}

bool DocumentRecoveryService::SaveRecoverySnapshot(const std::shared_ptr<DocumentViewModel>& document) {
    if (!document || !document->Engine()) return false;
    try {
        EngineService& service = *document->Engine();
        const Document& doc = service.Engine().GetDocument();
        std::vector<uint8_t> payload;
        std::string format = ".zamo";
        try {
            payload = ZamoNativeCodec::EncodeNativeDocument(ZamoNativeCodec::FromDocument(doc));
            // A native file over the limit is replaced by a PNG of the composite, which keeps the
            // picture but not the separate layers. The format is stored so that a reader can tell
            // the two apart.
            if (payload.size() > NativeLimit) {
                payload = ImageCodecs::EncodePng(service.Engine().GetCompositePixels(), static_cast<int32_t>(doc.Width),
                                                 static_cast<int32_t>(doc.Height));
                format = ".png";
            }
        } catch (const std::exception&) {
            // A document that cannot be encoded natively still gets a PNG draft; if that fails as
            // well, the outer catch returns false.
            payload = ImageCodecs::EncodePng(service.Engine().GetCompositePixels(),
                                             static_cast<int32_t>(service.CanvasWidth()),
                                             static_cast<int32_t>(service.CanvasHeight()));
            format = ".png";
        }
        // Tested before the first write, so an oversized draft leaves the previous one intact. The
        // limit applies to the raw bytes; Base64 stores every 3 of them as 4 characters.
        if (payload.size() > MaxPersistedBytes) return false;
        const auto store = Store();
        // The payload goes first, so new metadata is never stored without its payload. If the
        // metadata write then fails, older metadata counts as a draft only when its byte count
        // matches the new payload.
        if (!store->Write(PayloadKey, Base64Encode(payload))) return false;

        RecoveryDraftMetadata metadata;
        const auto& path = document->FilePath();
        // A document without a path goes by its own name; otherwise only the last part of the path
        // is shown, "art/sky.zamo" as "sky.zamo".
        metadata.DocumentName = IsBlank(path) ? doc.Name : std::filesystem::path(*path).filename().string();
        metadata.OriginalFilePath = path;
        metadata.CanvasWidth = static_cast<uint32_t>(doc.Width);
        metadata.CanvasHeight = static_cast<uint32_t>(doc.Height);
        metadata.LayerCount = static_cast<int32_t>(doc.Layers.size());
        metadata.TimestampUtc = clock_();
        metadata.Format = format;
        // The size before Base64, which HasPendingRecovery compares with the decoded payload.
        metadata.ByteCount = static_cast<int32_t>(payload.size());
        if (!store->Write(MetaKey, AppSettingsJsonContext::Serialize(metadata, "Just now"))) return false;
        // Set only once both entries are written, so IsDraftOf does not name a document whose save
        // failed.
        draftedDocument_ = document;
        return true;
    } catch (...) {
        return false;
    }
}

bool DocumentRecoveryService::HasPendingRecovery(std::optional<RecoveryDraftMetadata>& metadata) const {
    // Cleared first and filled only on success, so the caller never sees metadata of a draft that
    // was refused.
    metadata.reset();
    try {
        const auto text = Store()->Read(MetaKey);
        if (IsBlank(text)) return false;
        auto parsed = AppSettingsJsonContext::Deserialize<RecoveryDraftMetadata>(*text);
        // Refusing counts of zero and below also keeps the cast to size_t below from turning a
        // negative number into a huge one.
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
    try {
        const auto store = Store();
        // Metadata goes first: if the second delete fails, the payload left behind is not reported
        // as a draft.
        store->Delete(MetaKey);
        store->Delete(PayloadKey);
    } catch (...) {}
    // Outside the try, so the link to the document is dropped even when the store fails.
    draftedDocument_.reset();
}

bool DocumentRecoveryService::IsDraftOf(const DocumentViewModel* document) const {
    // The lock gives null once the document is gone; testing the argument as well keeps a null
    // document from matching that.
    const auto drafted = draftedDocument_.lock();
    return document && drafted.get() == document;
}

}  // namespace zamo
