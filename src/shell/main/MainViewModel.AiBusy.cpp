/*
 * Keeps the busy state of one AI operation and the stop source that can cancel it. BeginAiBusy
 * publishes the state and hands the operation a token, and EndAiBusy clears both. Cancelling is
 * cooperative: CancelBusyOperation only requests the stop, and the state stays busy until
 * EndAiBusy is called.
 */
#include "shell/main/MainViewModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

std::stop_token MainViewModel::BeginAiBusy(std::string_view label, bool cancellable) {
    // Drops the source of any earlier operation, so a later cancel cannot reach that operation's
    // token.
    busyCancellation_.reset();
    // Stays without a stop state when the operation is not cancellable. Such a token can be polled
    // as usual but never reports a stop.
    std::stop_token token;
    if (cancellable) token = busyCancellation_.emplace().get_token();
    SetAiBusyLabel(std::string(label));
    SetIsAiBusy(true);
    SetIsBusyOperationCancellable(cancellable);
    SetIsBusyOperationCancelling(false);
    SetBusyCancelText("Cancel");
    return token;
}

void MainViewModel::EndAiBusy() {
    SetIsAiBusy(false);
    SetAiBusyLabel(std::string());
    SetIsBusyOperationCancellable(false);
    SetIsBusyOperationCancelling(false);
    SetBusyCancelText("Cancel");
    busyCancellation_.reset();
}

void MainViewModel::CancelBusyOperation() {
    // The cancelling flag makes a second request do nothing. The last test also covers an
    // operation that was begun without a stop source.
    if (!IsAiBusy() || !IsBusyOperationCancellable() || IsBusyOperationCancelling() || !busyCancellation_) return;
    SetIsBusyOperationCancelling(true);
    SetIsBusyOperationCancellable(false);
    SetBusyCancelText("Cancelling\xE2\x80\xA6");
    SetStatusMessage(I18n::T("Code.Status.0Cancelling", AiBusyLabel()));
    // Last, because request_stop runs registered stop callbacks on this thread before it returns.
    // They then find the cancelling state already published, and the message above has already
    // read the label.
    busyCancellation_->request_stop();
}

}  // namespace zamo
