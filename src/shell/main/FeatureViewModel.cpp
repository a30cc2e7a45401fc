#include "shell/main/FeatureViewModel.h"

#include <utility>

#include "core/Errors.h"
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

void FeatureViewModel::FollowDocument(std::function<void()> switched, std::function<void()> edited) {
    if (switched) Follow(context_.ActiveDocumentSwitched(), std::move(switched));
    if (edited) Follow(context_.ActiveDocumentEdited(), std::move(edited));
}

void FeatureViewModel::FollowChanges(std::function<void(std::string_view)> changed) {
    Follow(context_.Changes(), std::move(changed));
}

}  // namespace zamo
