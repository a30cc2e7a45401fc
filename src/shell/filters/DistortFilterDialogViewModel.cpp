/*
 * Runs the dialog of one of two filters over a FilterLivePreview. A changed setting reaches
 * UpdatePreview, and the preview calls back into BuildParams for the same parameters Apply later
 * hands to the engine. closed_ ends that traffic: once Apply succeeds or Cancel runs, further
 * changes, Apply and Cancel do nothing.
 */
#include "shell/filters/DistortFilterDialogViewModel.h"

#include <random>

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "shell/engine/EngineService.h"
#include "shell/filters/FilterDialogTarget.h"

namespace zamo {

namespace {

// The mask clears the top bit, so the cast never gives a negative seed: 0xFFFFFFFF becomes
// 2147483647.
int32_t DrawSeed() {
    std::random_device device;
    return static_cast<int32_t>(device() & 0x7FFFFFFFu);
}

}  // namespace

DistortFilterDialogViewModel::DistortFilterDialogViewModel(std::shared_ptr<EngineService> engine, std::string filterId,
                                                           std::optional<int32_t> seed, IUiDispatcher* ui)
    : engine_(std::move(engine)),
      filterId_(filterId == "shear" ? "shear" : "melt"),
      seed_(seed.value_or(DrawSeed())),
      apply_([this] { Apply(); }),
      cancel_([this] { Cancel(); }) {
    // Checked before the preview exists, since its callback reaches IsBlockedTargetLayer, which
    // dereferences engine_.
    if (!engine_) throw ArgumentNullError("engine");
    // No debounce: each change renders as soon as the frame before it is done.
    preview_ = std::make_unique<FilterLivePreview>(
        engine_, ui, std::chrono::milliseconds{0}, filterId_, [this] { return BuildParams(); },
        // A layer the filter may not change shows its own pixels.
        [this] { return IsPreviewEnabled() && !IsBlockedTargetLayer(); });
    preview_->Render();
    if (IsBlockedTargetLayer()) SetApplyError(std::string(LockedTargetError));
}

DistortFilterDialogViewModel::~DistortFilterDialogViewModel() = default;

std::string DistortFilterDialogViewModel::Title() const {
    return IsShear() ? "Shear / Kayd\xC4\xB1rma" : "Melt / Dikey Damlama";
}

std::string DistortFilterDialogViewModel::AmountLabel() const {
    return IsShear() ? "Shift Amount (px):" : "Drip Amount (px):";
}

bool DistortFilterDialogViewModel::IsBlockedTargetLayer() const { return !FilterDialogTarget::IsEditable(*engine_); }

std::string DistortFilterDialogViewModel::BuildParamsJson() const {
    JsonWriter out;
    out.StartObject().Key("amount").Int(Amount());
    // Reverse on gives direction -1, off gives 1.
    if (IsShear())
        out.Key("horizontal").Bool(Horizontal()).Key("direction").Int(Reverse() ? -1 : 1);
    else
        out.Key("seed").Int(seed_);
    out.EndObject();
    return out.Take();
}

JsonValue DistortFilterDialogViewModel::BuildParams() const { return ParseJson(BuildParamsJson()); }

void DistortFilterDialogViewModel::UpdatePreview() {
    if (closed_) return;
    preview_->Render();
}

void DistortFilterDialogViewModel::Apply() {
    if (closed_) return;
    SetApplyError(std::nullopt);
    if (IsBlockedTargetLayer()) {
        SetApplyError(std::string(LockedTargetError));
        return;
    }
    // Counted before the filter can add entries, so that a failure cuts the history back to
    // exactly this point.
    const int32_t before = FilterDialogTarget::HistoryCount(*engine_);
    try {
        // The saved pixels go back first, or the filter would run on top of its own preview.
        preview_->Restore();
        const JsonValue parameters = BuildParams();
        engine_->ApplyFilter(filterId_, &parameters);
        applied_ = true;
        closed_ = true;
        preview_->MarkApplied();
        preview_->Dispose();
    } catch (const std::exception& error) {
        FilterDialogTarget::RollBack(*engine_, before);
        preview_->Restore();
        // A filter that throws leaves closed_ false, so the dialog stays open and the user can
        // change a setting and try again.
        SetApplyError(std::string(error.what()));
        return;
    }
    SetApplyError(std::nullopt);
    RequestClose.Emit();
}

void DistortFilterDialogViewModel::Cancel() {
    if (closed_) return;
    closed_ = true;
    applied_ = false;
    // Stop drops a waiting render, Restore outdates a frame under way, and Dispose cuts the
    // channel that frame would land through.
    preview_->Stop();
    preview_->Restore();
    preview_->Dispose();
    RequestClose.Emit();
}

void DistortFilterDialogViewModel::CloseForHost() {
    if (hostClosed_) return;
    hostClosed_ = true;
    if (!applied_) Cancel();
}

// The preview switch and the seed are not reset, so melt at amount 30 shows the same drips before
// and after.
void DistortFilterDialogViewModel::ResetValues() { ResetProperties({"Amount", "Horizontal", "Reverse"}); }

}  // namespace zamo
