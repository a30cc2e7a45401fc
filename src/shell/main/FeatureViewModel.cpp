/*
 * Gives features their shared access to the editor's context: status messages, the dialog host,
 * open documents and events. Subscriptions made through the Follow methods are kept in the feature
 * and end with it.
 */
#include "shell/main/FeatureViewModel.h"

#include <algorithm>
#include <utility>

#include "core/Errors.h"
#include "shell/engine/EngineManager.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

void FeatureViewModel::ReportCommandFailure(const std::exception_ptr& error) {
    SetStatusMessage(DescribeException(error));
}

IApplicationDialogHost* FeatureViewModel::DialogHostFor(const std::string& name) {
    IApplicationDialogHost* const dialogs = context_.DialogHost();
    if (!dialogs) SetStatusMessage(I18n::T("Code.Status.0NeedsADialogHostInThisEnvironment", name));
    return dialogs;
}

bool FeatureViewModel::IsDocumentOpen(const EngineService& service) const {
    if (!context_.Engines()) return true;
    const auto& open = context_.Engines()->Documents();
    // Compares addresses only, so nothing is read from a document that may have been closed
    // already.
    return std::any_of(open.begin(), open.end(), [&](const auto& document) { return document.get() == &service; });
}

void FeatureViewModel::FollowDocument(std::function<void()> switched, std::function<void()> edited) {
    // An empty handler is not subscribed, because calling an empty std::function throws.
    if (switched) Follow(context_.ActiveDocumentSwitched(), std::move(switched));
    if (edited) Follow(context_.ActiveDocumentEdited(), std::move(edited));
}

void FeatureViewModel::FollowChanges(std::function<void(std::string_view)> changed) {
    Follow(context_.Changes(), std::move(changed));
}

}  // namespace zamo
