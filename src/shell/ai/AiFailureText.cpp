#include "shell/ai/AiFailureText.h"

#include "ai/AiErrors.h"
#include "ai/AiFailure.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

std::string AiFailureText(const std::exception_ptr& failure, std::optional<std::string_view> endpoint) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const HttpTimeoutError& timeout) {
        return I18n::T("Code.Ai.ServiceDidNotAnswerInTime", timeout.Address());
    } catch (...) {}
    // The tables hold the library's sentences, with the host and status as
    // their placeholders.
    return I18n::Text(AiFailure::Describe(failure, endpoint));
}

}  // namespace zamo
