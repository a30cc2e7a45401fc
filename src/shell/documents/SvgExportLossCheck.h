#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/main/EditorContext.h"

namespace zamo {

class EngineService;

// What saving a document as SVG drops, and who agrees to it: the user
// through "Save SVG anyway?", the callback set in the user's place, or
// nobody, in which case the save stops and the status line says what it
// would have dropped.
class SvgExportLossCheck {
public:
    explicit SvgExportLossCheck(EditorContext& context) : context_(context) {}

    // What saving this document as SVG drops, one line each (only the
    // document saved).
    static std::vector<std::string> CollectSvgExportLosses(EngineService& service);
    // The first eight lines, then "… and N more".
    static std::string BuildSvgExportLossDetail(const std::vector<std::string>& lines);
    // Never asks: the callback decides when set, else the export stops and
    // the status says what it would drop.
    bool ConfirmSvgExport(const std::string& detail);
    // Asks through "Save SVG anyway?" when there are losses; true to go on.
    Task<bool> ConfirmSvgExportLossesInteractiveAsync(std::vector<std::string> lines);

    // The detail last put to whoever decides.
    std::string SvgExportLossDetail;
    std::function<bool(const std::string&)> SvgExportLossConfirmation;

private:
    // False, with the losses in the status line.
    bool RefuseUnconfirmedSvgLosses(const std::string& detail);
    EditorContext& context_;
};

}  // namespace zamo
