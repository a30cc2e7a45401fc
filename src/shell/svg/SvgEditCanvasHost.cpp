#include "shell/svg/SvgEditCanvasHost.h"

#include "engine/SvgEditSession.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

SvgEditHost MakeSvgEditHost(MainViewModel& viewModel, std::function<bool()> servesActiveDocument) {
    MainViewModel* vm = &viewModel;
    SvgEditHost host;
    host.Session = [vm, serves = std::move(servesActiveDocument)]() -> std::shared_ptr<SvgEditSession> {
        SvgEditViewModel& svg = vm->SvgEditFeature();
        if (!serves() || !svg.IsSvgEditMode()) return nullptr;
        return svg.ActiveSvgSession();
    };
    host.CurrentTool = [vm]() -> std::optional<ToolKind> { return vm->ToolsFeature().CurrentTool(); };
    host.SetStatus = [vm](const std::string& text) { vm->SetStatusMessage(text); };
    host.EditedDocument = [vm]() -> const Document* {
        const auto engine = vm->ActiveEngine();
        return engine ? &engine->Document() : nullptr;
    };
    host.Preview = [vm](SvgEditSession& session) { return vm->SvgEditFeature().PreviewActiveSvgSession(session); };
    host.SelectionChanged = [vm] { vm->SvgEditFeature().ReloadSvgObjectPaint(); };
    host.SessionEdited = [vm] { vm->SvgEditFeature().RaiseModeChanged(); };
    host.SamplePaint = [vm](const std::optional<Guid>& source, std::string& reason) {
        return SampleSvgObjectPaintOntoSelection(*vm, source, reason);
    };
    host.GradientSlot = [vm] { return vm->SvgInspectorFeature().SvgGradientSlotIndex(); };
    host.SnapSettings = [vm] {
        SvgSnapSettings settings = vm->ViewFeature().SvgSnap;
        settings.Enabled = vm->ViewFeature().SnapEnabled();
        return settings;
    };
    host.GridStep = [vm] {
        const ViewViewModel& view = vm->ViewFeature();
        return view.GridEnabled() && view.GridSpacing() > 0 ? static_cast<float>(view.GridSpacing()) : 0.0f;
    };
    return host;
}

bool SampleSvgObjectPaintOntoSelection(MainViewModel& viewModel, const std::optional<Guid>& source,
                                       std::string& reason) {
    SvgEditViewModel& svg = viewModel.SvgEditFeature();
    const auto session = svg.ActiveSvgSession();
    if (!session || session->IsClosed()) {
        reason = "There is no open SVG session to paint.";
        return false;
    }
    const svg::SvgScenePtr scene = session->Scene();
    if (!scene) {
        reason = "The eyedropper copies paint between objects; this shape is edited as a flat path.";
        return false;
    }
    if (!source) {
        reason = "There is no object under the pointer to sample.";
        return false;
    }
    const std::vector<Guid> targets = session->SelectedObjects();
    if (targets.empty()) {
        reason = "Select the objects that should receive the sampled paint.";
        return false;
    }
    if (!scene->FindNode(*source)) {
        reason = "The sampled object is no longer in the scene.";
        return false;
    }
    SvgObjectPaint paint;
    if (!session->TryGetObjectPaint(*source, paint, reason)) return false;
    if (!paint.Fill && !paint.Stroke) {
        reason = "The sampled object paints nothing, so there is no paint to copy.";
        return false;
    }
    int changed = 0;
    for (const Guid& id : targets)
        if (id != *source && session->TrySetObjectPaint(id, paint, "Sample object paint")) ++changed;
    if (changed == 0) {
        reason = "The selection already paints exactly like the sampled object.";
        return false;
    }
    svg.PreviewActiveSvgSession(*session);
    svg.ReloadSvgObjectPaint();
    viewModel.SetStatusMessage("Sampled paint applied to the selection");
    return true;
}

}  // namespace zamo
