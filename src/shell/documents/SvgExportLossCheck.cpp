/*
 * Asks whether an SVG save may go on although it drops content. The engine's losses become lines
 * of text, the lines become one short detail, and that detail goes to whoever decides. A set
 * callback comes first. Without one, the async path asks through the dialog host, and the other
 * path refuses with a status message.
 */
#include "shell/documents/SvgExportLossCheck.h"

#include "io/conversion/ConversionLoss.h"
#include "shell/documents/ConversionLossText.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

std::vector<std::string> SvgExportLossCheck::CollectSvgExportLosses(EngineService& service) {
    std::vector<std::string> lines;
    for (const ConversionLoss& loss : service.GetSvgSaveLosses()) lines.push_back(ConversionLossText(loss));
    return lines;
}

std::string SvgExportLossCheck::BuildSvgExportLossDetail(const std::vector<std::string>& lines) {
    // Ten losses give eight lines and a closing one that counts 2; exactly eight give no closing
    // line.
    constexpr size_t Shown = 8;
    std::string detail;
    for (size_t i = 0; i < lines.size() && i < Shown; ++i) {
        if (i > 0) detail += '\n';
        detail += lines[i];
    }
    if (lines.size() > Shown) detail += "\n" + I18n::T("Code.Status.And0More", lines.size() - Shown);
    return detail;
}

bool SvgExportLossCheck::ConfirmSvgExport(const std::string& detail) {
    SvgExportLossDetail = detail;
    if (SvgExportLossConfirmation) return SvgExportLossConfirmation(detail);
    return RefuseUnconfirmedSvgLosses(detail);
}

// Where nobody can be asked, content is not dropped without consent: the
// save stops and says what it would have lost.
bool SvgExportLossCheck::RefuseUnconfirmedSvgLosses(const std::string& detail) {
    context_.SetStatus(I18n::T("Code.Status.SVGExportWouldDropContentAndNobodyCanConfirmIt0", detail));
    return false;
}

Task<bool> SvgExportLossCheck::ConfirmSvgExportLossesInteractiveAsync(std::vector<std::string> lines) {
    // With nothing to lose nobody is asked, and SvgExportLossDetail keeps its earlier text.
    if (lines.empty()) co_return true;
    const std::string detail = BuildSvgExportLossDetail(lines);
    SvgExportLossDetail = detail;
    if (SvgExportLossConfirmation) co_return SvgExportLossConfirmation(detail);
    if (!context_.FileHost() || !context_.FileHost()->HasDialogHost()) co_return RefuseUnconfirmedSvgLosses(detail);
    // Taken before the wait, because this object may be gone when the dialog closes; the shared
    // flag can still be read then, and context_ is touched only after it.
    const std::shared_ptr<const bool> alive = context_.Alive();
    // Counted before the move below hands the lines away.
    const size_t count = lines.size();
    const bool accepted = co_await context_.FileHost()->ConfirmSvgLosses(std::move(lines));
    if (!*alive) co_return false;
    context_.SetStatus(accepted ? I18n::T("Code.Status.SavingSVGWith0KnownLossEs1", std::to_string(count), detail)
                                : "SVG export cancelled");
    co_return accepted;
}

}  // namespace zamo
