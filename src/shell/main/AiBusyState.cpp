/*
 * Tracks one AI operation for the interface: its label, busy and cancelling flags, and an optional
 * stop source. BeginAiBusy hands out the stop token, CancelBusyOperation only signals it, and the
 * busy state lasts until EndAiBusy.
 */
#include "shell/main/AiBusyState.h"

#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER AiBusyState
ZAMO_DEFINE_COMMANDS(ZAMO_AI_BUSY_COMMANDS)
#undef ZAMO_COMMAND_OWNER

AiBusyState::AiBusyState(EditorContext& context) : FeatureViewModel(context) { context.Offer<IAiBusy>(*this); }

AiBusyState::~AiBusyState() = default;

void AiBusyState::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
}

std::stop_token AiBusyState::BeginAiBusy(std::string_view label, bool cancellable) {
    // Dropping an earlier source requests no stop; a token from a previous call simply can't be
    // stopped from here any more.
    busyCancellation_.reset();
    std::stop_token token;
    // Otherwise the token stays empty and never reports a stop.
    if (cancellable) token = busyCancellation_.emplace().get_token();
    SetAiBusyLabel(std::string(label));
    SetIsAiBusy(true);
    SetIsBusyOperationCancellable(cancellable);
    SetIsBusyOperationCancelling(false);
    SetBusyCancelText("Cancel");
    return token;
}

void AiBusyState::EndAiBusy() {
    SetIsAiBusy(false);
    SetAiBusyLabel(std::string());
    SetIsBusyOperationCancellable(false);
    SetIsBusyOperationCancelling(false);
    SetBusyCancelText("Cancel");
    busyCancellation_.reset();
}

void AiBusyState::CancelBusyOperation() {
    if (!IsAiBusy() || !IsBusyOperationCancellable() || IsBusyOperationCancelling() || !busyCancellation_) return;
    SetIsBusyOperationCancelling(true);
    SetIsBusyOperationCancellable(false);
    SetBusyCancelText("Cancelling\xE2\x80\xA6");
    SetStatusMessage(I18n::T("Code.Status.0Cancelling", AiBusyLabel()));
    // Comes last because stop callbacks run synchronously inside this call and should find the
    // cancelling state set.
    busyCancellation_->request_stop();
}

}  // namespace zamo
