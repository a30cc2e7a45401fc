#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/mvvm/IUiDispatcher.h"
#include "shell/platform/DateTimeOffset.h"
#include "shell/settings/ISettingsStore.h"
#include "shell/settings/RecoveryDraftMetadata.h"

namespace zamo {

class DocumentViewModel;

// The recovery draft of unsaved work: while any document has unsaved
// changes, a timer captures one of them (the native file's bytes, or a PNG
// of the flattened canvas when those are too large) into the settings store,
// so it survives a crash. One draft at a time; every capture replaces it.
class DocumentRecoveryService {
public:
    static constexpr std::string_view MetaKey = "recovery_draft_meta.json";
    static constexpr std::string_view PayloadKey = "recovery_draft_payload.bin";
    // The largest native payload before a flattened PNG is stored instead,
    // and the largest payload of any kind. Large enough for ordinary
    // photographs, so their layers survive a crash too.
    static constexpr uint64_t NativeLimitBytes = 128ull << 20;
    static constexpr uint64_t DefaultMaxPersistedBytes = 256ull << 20;
    static constexpr int MinimumIntervalSeconds = 5;

    // `store` gives the store in use on each call; `clock` the current time.
    explicit DocumentRecoveryService(std::function<std::shared_ptr<ISettingsStore>()> store = {},
                                     std::function<DateTimeOffset()> clock = {});
    ~DocumentRecoveryService();

    // Ticks every intervalSeconds (at least 5) on the user-interface thread
    // and, while hasUnsavedWork holds, starts a background capture of the
    // provider's document unless the stored draft was taken from that
    // document with no change since.
    void Start(IUiDispatcher& ui, std::function<std::shared_ptr<DocumentViewModel>()> activeDocProvider,
               std::function<bool()> hasUnsavedWorkPredicate, int intervalSeconds);
    void Stop();
    bool IsRunning() const { return timer_ != nullptr; }
    void OnTimerTick();

    // Captures one draft; true only when the payload and the metadata were
    // both written.
    bool SaveRecoverySnapshot(const std::shared_ptr<DocumentViewModel>& document);
    // Takes a snapshot of the document here, on the user-interface thread,
    // then encodes and writes the draft on a worker and reports through
    // `ui`. Returns at once: false when nothing was started (no document, or
    // a capture still running). `done` (optional) runs on the user-interface
    // thread with whether the draft was written. The draft describes the
    // snapshot, whatever happens to the document meanwhile.
    bool CaptureInBackground(IUiDispatcher& ui, const std::shared_ptr<DocumentViewModel>& document,
                             std::function<void(bool)> done = {});
    bool IsCaptureRunning() const { return *captureRunning_; }
    // Whether a usable draft is stored: metadata that parses, a payload that
    // decodes, and the payload's length matching the metadata (a crash
    // between the two writes leaves them unmatched, which is no draft).
    bool HasPendingRecovery(std::optional<RecoveryDraftMetadata>& metadata) const;
    std::optional<std::vector<uint8_t>> LoadRecoveryPayload() const;
    void ClearRecovery();
    // Whether the stored draft was captured from this tab in this session.
    bool IsDraftOf(const DocumentViewModel* document) const;

    uint64_t MaxPersistedBytes = DefaultMaxPersistedBytes;
    // The threshold above which the native bytes give way to a PNG.
    uint64_t NativeLimit = NativeLimitBytes;

    struct Snapshot;

    // Where a document stood in its edits when a draft was taken from it.
    struct DraftMark {
        uint64_t Changes = 0;
        uint64_t Edits = 0;
        int32_t HistoryNode = 0;
        int32_t HistoryCurrent = -1;
        bool operator==(const DraftMark&) const = default;
    };

private:
    std::shared_ptr<ISettingsStore> Store() const;
    std::shared_ptr<Snapshot> TakeSnapshot(const std::shared_ptr<DocumentViewModel>& document) const;
    bool WriteDraft(const Snapshot& snapshot);

    std::function<std::shared_ptr<ISettingsStore>()> store_;
    std::function<DateTimeOffset()> clock_;
    std::unique_ptr<IUiTimer> timer_;
    std::function<std::shared_ptr<DocumentViewModel>()> provider_;
    std::function<bool()> hasUnsavedWork_;
    std::weak_ptr<DocumentViewModel> draftedDocument_;
    // A tick that finds the drafted document where it stood at the capture
    // writes nothing: the stored draft already holds that state, and keeps
    // the age it really has.
    DraftMark draftedMark_;
    IUiDispatcher* ui_ = nullptr;
    // Serialises draft writes against ClearRecovery; a clear bumps the
    // generation so a capture started before it does not write afterwards.
    std::mutex writeMutex_;
    uint64_t generation_ = 0;
    // Owned by the user-interface thread; shared with the posted completion,
    // which may run after this service is gone.
    std::shared_ptr<bool> captureRunning_ = std::make_shared<bool>(false);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::jthread worker_;
};

}  // namespace zamo
