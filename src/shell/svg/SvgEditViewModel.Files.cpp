/*
 * Brings SVG files and document settings into the editor from outside an edit session. An import
 * runs as a coroutine: it picks a file, reads the markup, tests that it yields outlines, builds a
 * shape, adds it to the document and opens it through EnterSvgEditMode. Imported and opened files
 * share one capability clause, so both describe their losses in the same words. Both dialogs
 * suspend their coroutine, so the view model's life and the document's tab are checked again
 * afterwards, before anything is changed.
 */
#include <algorithm>
#include <filesystem>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "document/DocumentTransforms.h"
#include "io/svg/SvgMarkupReader.h"
#include "shell/canvas/ICanvasView.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/RawSvg.h"
#include "svg/SvgCapability.h"
#include "svg/SvgSceneSupport.h"
#include "svg/SvgShapeFactory.h"
#include "vector/SvgPathBridge.h"

// What reaches the mode from outside the session: the confirmed discard,
// SVG files imported as a vector shape with the report of what survives,
// and the document properties dialog.

namespace zamo {
namespace {

constexpr std::string_view Separator = " \xC2\xB7 ";

// The case is folded first, so "Logo.SVG" passes; the last extension decides, so "a.svg.txt" does
// not.
bool IsSvgPath(const std::string& path) {
    const std::string extension = ToLowerInvariant(std::filesystem::path(path).extension().string());
    return extension == ".svg" || extension == ".svgz";
}

}  // namespace

// Drops the bool of the confirmed discard; the outcome shows in the mode and the status message.
Task<> SvgEditViewModel::CancelSvgEdit() { co_await CancelSvgEditModeConfirmed(); }

// Parses the scene text stored in the shape afresh, so the clause depends on the shape alone and
// needs no open session.
std::string SvgEditViewModel::AppendSvgCapabilityClause(std::string headline, const SvgShape& shape, bool structural) {
    if (!structural || !shape.Scene || shape.Scene->empty()) return headline;
    std::optional<std::string_view> identity;
    if (shape.SceneIdentity) identity = *shape.SceneIdentity;
    const svg::SvgSceneParseResult parsed = svg::SvgSceneSupport::ParseShapeScene(*shape.Scene, identity);
    const svg::SvgCapabilityReport report = svg::SvgCapability::Describe(parsed.Scene, parsed.Diagnostics);
    const svg::SvgLosses& losses = *report.Losses;
    if (!losses.empty()) {
        headline += std::string(Separator) + std::to_string(losses.size()) + " construct(s) will not survive a save: ";
        // The list stops at five losses to keep the status line short: seven losses print five
        // entries and then "(+2 more)", while exactly five print no tail.
        for (size_t i = 0; i < losses.size() && i < 5; ++i)
            headline += (i ? ", " : "") + losses[i].ElementName + ": " + losses[i].Reason;
        if (losses.size() > 5) headline += " (+" + std::to_string(losses.size() - 5) + " more)";
        return headline;
    }
    return headline + std::string(Separator) + std::to_string(report.Features->size()) +
           " feature(s), none dropped on save";
}

// The flag picks the headline and also decides whether the clause is added, so an import that is
// not structural reads just "Imported SVG: " and the name.
std::string SvgEditViewModel::BuildSvgImportHonesty(const SvgShape& shape, bool structural, const std::string& name) {
    return AppendSvgCapabilityClause((structural ? "Imported SVG as grouped scene: " : "Imported SVG: ") + name, shape,
                                     structural);
}

// Reports on the first shape in layer order that holds a scene and then stops, so a document with
// several scenes gets one report. Without such a shape the earlier status message stays.
void SvgEditViewModel::PublishOpenedSvgHonesty(const EngineService& service, const std::string& path) {
    if (!IsSvgPath(path)) return;
    for (const auto& layer : service.Document().Layers) {
        const auto* data = std::get_if<VectorData>(&layer->Data);
        if (!data) continue;
        for (const VectorShape& shape : data->Shapes) {
            const auto* svgShape = std::get_if<SvgShape>(&shape);
            if (!svgShape || !svgShape->Scene || svgShape->Scene->empty()) continue;
            const std::string text =
                AppendSvgCapabilityClause("Opened " + std::filesystem::path(path).stem().string(), *svgShape,
                                          svg::SvgSceneSupport::IsStructuralScene(*svgShape->Scene));
            // The summary keeps the report after a later status message has replaced the line.
            SetSvgImportCapabilitySummary(text);
            SetStatusMessage(text);
            return;
        }
    }
}

// The exits for cancelled, unreadable or empty input all come before AddVectorShape, so such an
// import leaves the document as it was.
Task<> SvgEditViewModel::ImportSvg(std::stop_token stop) {
    const auto service = Context().ActiveDocument();
    IFileCommandHost* host = Context().FileHost();
    if (!service || !host || !host->HasStorageProvider()) co_return;
    // Adding a shape records a step of its own, which an open edit's one
    // step would then undo out of order.
    if (TryRefuseGeometryChangeDuringSvgSession(service.get(), "import an SVG file")) co_return;
    // The filter offers the same two extensions that IsSvgPath accepts.
    OpenPickerRequest request{Context().Translations().GetString("Code.Dialog.ImportSvgAsVectorShape"),
                              {FileTypeFilter{"SVG Files", {"*.svg", "*.svgz"}}},
                              false};
    // Taken before the wait, because afterwards this object may be gone and could not be asked.
    const std::shared_ptr<const bool> alive = Context().Alive();
    const std::vector<std::string> picked = co_await host->PickOpenFiles(std::move(request));
    // The flag has to be tested first: Context() may not be touched once the view model is
    // destroyed. An empty pick or a tab closed in the meantime ends the import without a message.
    if (!*alive || picked.empty() || !Context().TabOf(service.get())) co_return;
    if (stop.stop_requested()) {
        SetStatusMessage("SVG import cancelled");
        co_return;
    }
    const std::string& path = picked.front();
    std::string markup;
    try {
        markup = SvgMarkupReader::Read(path, stop);
    } catch (const OperationCanceledError&) {
        // This handler stands ahead of the general one, so a stopped read is reported as cancelled
        // and not as a failed import.
        SetStatusMessage("SVG import cancelled");
        co_return;
    } catch (const FormatError& error) {
        SetStatusMessage(I18n::T("Code.Status.SVGCouldNotBeRead0", std::string(error.what())));
        co_return;
    } catch (const IoError& error) {
        SetStatusMessage(I18n::T("Code.Status.SVGCouldNotBeRead0", std::string(error.what())));
        co_return;
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.SVGImportFailed0", std::string(error.what())));
        co_return;
    }
    // Last look at the stop token; a stop that arrives later no longer holds back the shape.
    if (stop.stop_requested()) {
        SetStatusMessage("SVG import cancelled");
        co_return;
    }
    // This conversion is a probe. The outline is tested for emptiness and then dropped, and the
    // factory builds the shape from the markup again.
    const vector::Outline outline = vector::SvgPathBridge::ToPoints(markup, 0, 0, 0, 100, 100);
    if (std::all_of(outline.begin(), outline.end(), [](const auto& points) { return points.empty(); })) {
        // Broken markup is the likelier cause, and the one the user can mend.
        svg::RawSvgScanReport report;
        svg::RawSvgScanner::Scan(markup, &report);
        SetStatusMessage(report.WellFormed ? "SVG contains no convertible path elements"
                                           : "SVG contains no convertible path elements (malformed XML)");
        co_return;
    }
    const auto width = static_cast<float>(service->CanvasWidth()), height = static_cast<float>(service->CanvasHeight());
    // A quarter of the shorter side, so the shape lands in a centred square half that side wide:
    // an 800 by 600 canvas gives r = 150 and a box from 250,150 to 550,450.
    const float r = std::min(width, height) / 4;
    const std::string name = std::filesystem::path(path).stem().string();
    const std::pair<SvgShape, bool> built =
        svg::SvgShapeFactory::Build(markup, name, width / 2 - r, height / 2 - r, width / 2 + r, height / 2 + r);
    const SvgShape& shape = built.first;
    const std::string text = BuildSvgImportHonesty(shape, built.second, name);
    SetSvgImportCapabilitySummary(text);
    service->AddVectorShape(shape);
    SetStatusMessage(text);
    const std::vector<VectorShape>* shapes = service->ActiveVectorShapes();
    // EnterSvgEditMode works on the active document, so the edit opens only if that is still the
    // one that received the shape. The new shape is taken as the last on the active layer: with
    // three shapes, index 2.
    if (shapes && !shapes->empty() && Context().ActiveDocument() == service) {
        EnterSvgEditMode(static_cast<int32_t>(shapes->size()) - 1);
        // Entering reports the mode; the import's report is the news.
        SetStatusMessage(text);
    }
}

// The running import sees the stop at its next check and writes the status message itself.
void SvgEditViewModel::ImportSvgCancel() {
    if (IsImportingSvg()) ImportSvgCommand_->Cancel();
}

Task<> SvgEditViewModel::OpenSvgDocumentPropertiesDialog() {
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No open document");
        co_return;
    }
    if (TryRefuseGeometryChangeDuringSvgSession(service.get(), "change the document properties")) co_return;
    IFileCommandHost* host = Context().FileHost();
    if (!host) {
        SetStatusMessage("Document Properties needs a dialog host in this environment");
        co_return;
    }
    // Without a canvas view the dialog starts from default view settings, and a resize still
    // works.
    const ICanvasView* canvasView = Context().Find<ICanvasView>();
    const SvgCanvasViewSettings view =
        canvasView
            ? SvgCanvasViewSettings{canvasView->CanvasBackdrop(), canvasView->GridSpacing(), canvasView->GridEnabled()}
            : SvgCanvasViewSettings{};
    auto model = std::make_shared<SvgDocumentPropertiesDialogModel>(service->CanvasWidth(), service->CanvasHeight(),
                                                                    service->Document().ResolutionPpi, 0, 0,
                                                                    view.Backdrop, view.GridSpacing, view.GridVisible);
    const std::shared_ptr<const bool> alive = Context().Alive();
    const std::optional<SvgDocumentPropertiesApply> applied = co_await host->AskSvgDocumentProperties(model);
    if (!*alive || !applied || !Context().TabOf(service.get())) co_return;
    // An edit may have started while the dialog was open.
    if (TryRefuseGeometryChangeDuringSvgSession(service.get(), "change the document properties")) co_return;
    // Compared with the canvas as it is now, not as it was when the dialog opened.
    const bool resize = applied->Width != service->CanvasWidth() || applied->Height != service->CanvasHeight();
    if (resize) {
        // The range test comes first so that the casts to int32_t below cannot overflow. A size
        // refused here also leaves the backdrop and the grid unchanged.
        if (applied->Width > INT32_MAX || applied->Height > INT32_MAX ||
            !DocumentTransforms::FitsPixelLimit(applied->Width, applied->Height)) {
            SetStatusMessage(I18n::T("Code.Status.TheSize01IsTooLargeForADocument", std::to_string(applied->Width),
                                     std::to_string(applied->Height)));
            co_return;
        }
        // The dialog's anchor counts one lower than CanvasAnchor on both axes, so 0 becomes 1.
        service->ResizeCanvas(static_cast<int32_t>(applied->Width), static_cast<int32_t>(applied->Height),
                              CanvasAnchor{applied->AnchorX + 1, applied->AnchorY + 1});
    }
    // Looked up again, since the pointer taken before the wait may no longer be valid.
    if (ICanvasView* shown = Context().Find<ICanvasView>()) {
        shown->SetCanvasBackdrop(applied->Backdrop);
        shown->SetGridSpacing(applied->GridSpacing);
        shown->SetGridEnabled(applied->GridVisible);
    }
    SetStatusMessage(resize ? I18n::T("Code.Status.DocumentPropertiesApplied0Canvas12", std::string(Separator),
                                      std::to_string(applied->Width), std::to_string(applied->Height))
                            : std::string("Document properties applied"));
}

}  // namespace zamo
