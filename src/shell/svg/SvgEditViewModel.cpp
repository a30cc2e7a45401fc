/*
 * Runs the SVG edit mode: it opens a session on one SVG shape, changes it by selection, paste,
 * nudge and draw order, and commits or discards it. Session, mode and the new-layer flag live on
 * the tab, so the accessors go from the active document to its tab. An edit builds a new scene or
 * path document, hands it to the session and, once accepted, previews it through the engine and
 * refreshes the paint fields. Exit, cancel and commit before saving share EndSvgSession, which
 * also settles what becomes of a layer made for the session.
 */
#include "shell/svg/SvgEditViewModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/NumberText.h"
#include "core/Unicode.h"
#include "document/VectorShapeExtensions.h"
#include "shell/dock/IPanelDock.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/documents/ClipboardBuffer.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgObjectPaintViewModel.h"
#include "shell/svg/SvgPathCommandsViewModel.h"
#include "shell/svg/SvgSceneStructureViewModel.h"
#include "shell/tools/IShapeSelection.h"
#include "shell/tools/IToolSelection.h"
#include "shell/tools/ToolSettingsText.h"
#include "svg/PathOrderOps.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneHitTest.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneTransformOps.h"

namespace zamo {
namespace {

// The session's layer or shape no longer exists (an undo took the layer, a
// shape edit replaced the shape): nothing is left to commit or put back.
bool SessionTargetGone(const Document& document, const SvgEditSession& session) {
    // The session addresses its shape by layer id and position, so both are looked up again here.
    // A locked layer does not count as gone, which lets EndSvgSession tell the two kinds of
    // refusal apart.
    const Layer* layer = document.GetLayerById(session.Origin().LayerId());
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data) return true;
    const int32_t at = session.Origin().ShapeIndex();
    return at < 0 || static_cast<size_t>(at) >= data->Shapes.size() ||
           !std::holds_alternative<SvgShape>(data->Shapes[static_cast<size_t>(at)]);
}

// An open session that edits a flat path (no scene behind it): its nodes
// can be edited, and with a subpath the path tools apply.
bool EditsFlatPath(const SvgEditSession* session) { return session && !session->IsClosed() && !session->Scene(); }

// One positive side is enough, so a horizontal line counts while a single point does not. An
// inverted box counts as empty.
bool HasPositiveExtent(const svg::SvgBounds& box) {
    return std::max(0.0f, box.MaxX - box.MinX) > 0 || std::max(0.0f, box.MaxY - box.MinY) > 0;
}

// The scene object that takes the paste: an open session with a scene and a
// selection, or the message naming what is missing.
struct SceneSelection {
    // Borrowed from the tab, whose own shared pointer keeps the session alive. Either this or
    // Refusal is set, not both.
    SvgEditSession* Session = nullptr;
    const char* Refusal = nullptr;
};

// The order of the tests matters: the scene and the selection can be read only after the session
// is known to exist and be open.
SceneSelection RequireSceneSelection(const std::shared_ptr<SvgEditSession>& session, const char* noSession,
                                     const char* flat, const char* empty) {
    if (!session || session->IsClosed()) return {nullptr, noSession};
    if (!session->Scene()) return {nullptr, flat};
    if (session->SelectedObjects().empty()) return {nullptr, empty};
    return {session.get(), nullptr};
}

}  // namespace

// One list made on the first call and shared by reference, so callers with nothing to show need
// neither a new list nor a null.
const SharedStringList& EmptyStringList() {
    static const SharedStringList empty = std::make_shared<const std::vector<std::string>>();
    return empty;
}

#define ZAMO_COMMAND_OWNER SvgEditViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_EDIT_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgEditViewModel::SvgEditViewModel(EditorContext& context)
    : FeatureViewModel(context),
      pathCommands_(std::make_unique<SvgPathCommandsViewModel>(context, *this)),
      objectPaint_(std::make_unique<SvgObjectPaintViewModel>(context, *this)),
      sceneStructure_(std::make_unique<SvgSceneStructureViewModel>(context, *this)) {
    context.Offer<ISvgEditing>(*this);
    // The paint view model's notices are raised again here under the same names, so a listener on
    // this object hears of the paint fields too.
    paintNotices_.emplace_back(objectPaint_->PropertyChanging,
                               [this](std::string_view name) { OnPropertyChanging(name); });
    paintNotices_.emplace_back(objectPaint_->PropertyChanged,
                               [this](std::string_view name) { OnPropertyChanged(name); });
    // Each tab keeps its own mode and session.
    FollowDocument([this] { RaiseModeChanged(); }, nullptr);
    // The import's start and end are its cancel command's too.
    importRunning_ = ScopedSubscription(ImportSvgCommand().CanExecuteChanged,
                                        [this] { ImportSvgCancelCommand().NotifyCanExecuteChanged(); });
}

// Defaulted in this file, where the types behind the unique_ptr members are complete, as deleting
// them requires.
SvgEditViewModel::~SvgEditViewModel() = default;

// The computed entries hold no values; their functions read the active tab when asked. A view
// therefore learns of a change only when the property's name, or one it is listed as depending on,
// is announced.
void SvgEditViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    registry.AddComputed("IsSvgEditMode", [this] { return V(IsSvgEditMode()); });
    registry.AddComputed("IsNormalEditMode", [this] { return V(IsNormalEditMode()); });
    // The status bar shows the mode in the interface's language.
    registry.AddComputed("CurrentModeLabel",
                         [this] { return V(Context().Translations().Translate(CurrentModeLabel())); });
    // The label is translated when it is read, so without these notices the old language would
    // stay on screen until the next mode change.
    svgModeLanguage_ = ScopedSubscription(Context().Translations().LanguageChanged, [this] {
        OnPropertyChanged("CurrentModeLabel");
        OnPropertyChanged("SvgModeStatusText");
    });
    registry.AddComputed("SvgModeStatusText", [this] { return V(SvgModeStatusText()); });
    objectPaint_->Register(registry);
    // Announced with the mode and the status line, which every session
    // change and path operation refreshes.
    registry.AddComputed("SvgCanEditPathNodes", [this] { return V(EditsFlatPath(ActiveSvgSession().get())); },
                         {"IsSvgEditMode", "SvgModeStatusText"});
    sceneStructure_->Register(registry);
    registry.AddComputed("SvgCanUseFlatPathTools",
                         [this] {
                             // The local keeps the session alive through both tests, and
                             // EditsFlatPath rules out a null session before the subpaths are
                             // counted.
                             const auto session = ActiveSvgSession();
                             return V(EditsFlatPath(session.get()) && session->SubPathCount() > 0);
                         },
                         {"IsSvgEditMode", "SvgModeStatusText"});
}

// Looked up on each call and not cached, so switching tabs switches the mode and the session with
// it.
std::shared_ptr<DocumentViewModel> SvgEditViewModel::ActiveTab() const {
    return Context().TabOf(Context().ActiveDocument().get());
}

EditorMode SvgEditViewModel::CurrentMode() const {
    const auto tab = ActiveTab();
    return tab ? tab->Mode : EditorMode::Normal;
}

// Returns a shared copy, so a caller's session stays alive even if the tab lets go of it during
// the call. Null when there is no tab or no session.
std::shared_ptr<SvgEditSession> SvgEditViewModel::ActiveSvgSession() const {
    const auto tab = ActiveTab();
    return tab ? tab->SvgSession : nullptr;
}

std::string SvgEditViewModel::SvgModeStatusText() const {
    const auto session = ActiveSvgSession();
    if (!session) return {};
    const svg::SvgPathDocument& document = *session->Document();
    const svg::SvgCapabilityReport& capability = session->Capability();
    ToolSettingsText::SvgPathSummary summary;
    summary.SubPaths = static_cast<int64_t>(document.SubPaths->size());
    summary.Nodes = document.NodeCount();
    summary.HasCurves = document.HasCurves();
    summary.FeatureTokens = *capability.Features;
    summary.FullySupported = capability.IsFullySupported;
    // Losses come from the capability report and skipped constructs from the session's
    // diagnostics; the two are counted apart.
    summary.LossCount = static_cast<int64_t>(capability.Losses->size());
    summary.SkippedCount = static_cast<int64_t>(session->Diagnostics().size());
    return ToolSettingsText::SvgModeStatus(summary);
}

// A negative index lets the method choose: the selected shape, else the first editable path on an
// unlocked layer, else a new path. An index of 0 or more refers to the active layer, and a failure
// there ends the entry without trying another shape. The result is true when a session is open
// afterwards.
bool SvgEditViewModel::EnterSvgEditMode(int32_t shapeIndex) {
    const auto service = Context().ActiveDocument();
    const auto tab = Context().TabOf(service.get());
    if (!service || !tab) {
        SetStatusMessage("Open a document before editing an SVG path");
        return false;
    }
    // An open session is kept even when another shape is asked for; it has to be ended first.
    if (tab->SvgSession) return true;
    std::vector<std::string> diagnostics;
    // The shape selected on the active layer, when there is one.
    IShapeSelection* shapes = Context().Find<IShapeSelection>();
    if (shapeIndex < 0 && shapes && shapes->SelectedVectorShape()) shapeIndex = shapes->SelectedVectorShapeIndex();
    std::shared_ptr<SvgEditSession> session;
    bool created = false;
    if (shapeIndex < 0) {
        session = FindFirstEditableSvgSession(*service, diagnostics);
        if (!session) {
            session = CreateEditableSvgSession(*service, diagnostics);
            created = true;
        }
    } else {
        session = service->OpenSvgEditSession(service->ActiveLayerId(), shapeIndex, &diagnostics, true);
        if (!session) {
            SetStatusMessage("The selected shape is not an editable SVG path");
            return false;
        }
    }
    if (!session) {
        SetStatusMessage("Could not start SVG path editing");
        return false;
    }
    // Nothing on the tab has changed up to here, so a failed entry leaves its session and mode as
    // they were.
    tab->SvgSession = session;
    tab->SvgSessionOnNewLayer = created;
    // The search covers all unlocked layers, so the session may sit on a layer other than the
    // active one; the active layer follows it.
    if (service->ActiveLayerId() != session->Origin().LayerId()) service->SetActiveLayer(session->Origin().LayerId());
    if (shapes) shapes->VectorShapeSelectionChanged(session->Origin().ShapeIndex());
    tab->Mode = EditorMode::Svg;
    if (IToolSelection* tools = Context().Find<IToolSelection>())
        tools->SetCurrentTool(created ? ToolKind::Pen : ToolKind::VectorSelect);
    // The same list went through every attempt to open a session, so the count can include
    // constructs of shapes that the search passed over.
    SetStatusMessage(diagnostics.empty()
                         ? std::string("SVG edit mode")
                         : I18n::T("Code.Status.SVGEdit0ConstructSSkipped", std::to_string(diagnostics.size())));
    SetSvgSelectedSubPathIndex(0);
    RaiseModeChanged();
    return true;
}

// Walks layers and shapes in document order, and the first shape the engine agrees to open wins. A
// refused shape does not end the search; null means that none could be opened.
std::shared_ptr<SvgEditSession> SvgEditViewModel::FindFirstEditableSvgSession(EngineService& service,
                                                                              std::vector<std::string>& diagnostics) {
    for (const auto& layer : service.Document().Layers) {
        const auto* data = std::get_if<VectorData>(&layer->Data);
        if (!data || layer->Locked) continue;
        for (size_t i = 0; i < data->Shapes.size(); ++i) {
            if (!std::holds_alternative<SvgShape>(data->Shapes[i])) continue;
            if (auto session = service.OpenSvgEditSession(layer->Id, static_cast<int32_t>(i), &diagnostics, false))
                return session;
        }
    }
    return nullptr;
}

std::shared_ptr<SvgEditSession> SvgEditViewModel::CreateEditableSvgSession(EngineService& service,
                                                                           std::vector<std::string>& diagnostics) {
    const auto width = static_cast<float>(service.CanvasWidth());
    const auto height = static_cast<float>(service.CanvasHeight());
    // Half the shorter canvas side, but at least 16: an 800 by 600 canvas gives a centred square
    // of 300, and a 20 by 20 canvas gives 16.
    const float side = std::max(16.0f, std::min(width, height) / 2);
    const float cx = width / 2, cy = height / 2;
    const uint64_t id =
        service.CreateEditableSvgPathAside("SVG Path", cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2);
    // The id is that of the new layer, and the path is its first shape.
    std::shared_ptr<SvgEditSession> session = service.OpenSvgEditSession(id, 0, &diagnostics, true);
    // Takes the layer back when no session opens on it, so a failed entry leaves no stray layer
    // behind.
    if (!session) service.RevertCreatedSvgPath();
    return session;
}

// The tab must hold a session and an engine, since both are used without a test. Refused means
// that session and mode are unchanged and the edit goes on. Announcing the mode is left to the
// callers, as is the status message unless the session was dropped.
SvgSessionEndStatus SvgEditViewModel::EndSvgSession(DocumentViewModel& tab, bool cancel, bool& dropped) {
    dropped = false;
    EngineService& service = *tab.Engine();
    // A layer made for the session stays only with what was drawn on it, as
    // the entry before the drawing's.
    const bool onNewLayer = tab.SvgSessionOnNewLayer;
    // Decided before the engine ends the session, because the answer depends on edits that are
    // still pending. A layer that existed before the session is not touched by this choice.
    const bool takeLayerBack = onNewLayer && (cancel || !tab.HasPendingSvgEdit());
    if (onNewLayer && !takeLayerBack) service.KeepCreatedSvgPath("Create SVG Path");
    const SvgSessionEndStatus status = service.EndSvgEditSession(*tab.SvgSession, cancel);
    // After a refusal the layer has to stay, because the session may still be open on it.
    if (takeLayerBack && status != SvgSessionEndStatus::Refused) service.RevertCreatedSvgPath();
    if (status == SvgSessionEndStatus::Refused) {
        // The engine refuses for a locked layer too; only a vanished target
        // lets the session go, so the document can still be saved and closed.
        if (!SessionTargetGone(service.Document(), *tab.SvgSession)) return status;
        // There is no layer or shape left to take back, so the engine is told to forget the
        // created path instead of reverting it.
        if (onNewLayer) service.ForgetCreatedSvgPath();
        dropped = true;
        SetStatusMessage("The SVG edit ended: its layer or shape is no longer in the document");
    }
    // Released last, because the test for a vanished target still reads the session.
    tab.SvgSession.reset();
    tab.SvgSessionOnNewLayer = false;
    tab.Mode = EditorMode::Normal;
    // A dropped session counts as ended for the callers, and the dropped flag keeps them from
    // writing their own message over the one set above.
    return dropped ? SvgSessionEndStatus::NoChanges : status;
}

// Commits the session of the given tab, which need not be the active one. The mode is announced
// even after a refusal, and without a session nothing is done.
SvgSessionEndStatus SvgEditViewModel::FinalizeSvgSession(DocumentViewModel& tab) {
    if (!tab.SvgSession) return SvgSessionEndStatus::NoChanges;
    bool dropped = false;
    const SvgSessionEndStatus status = EndSvgSession(tab, false, dropped);
    RaiseModeChanged();
    return status;
}

// Commits and leaves the mode. False means that the engine refused and the edit is still open with
// its changes.
bool SvgEditViewModel::ExitSvgEditMode() {
    const auto tab = ActiveTab();
    if (tab && tab->SvgSession) {
        bool dropped = false;
        const SvgSessionEndStatus status = EndSvgSession(*tab, false, dropped);
        if (status == SvgSessionEndStatus::Refused) {
            SetStatusMessage("Cannot commit: the layer is locked or the object is no longer editable");
            RaiseModeChanged();
            return false;
        }
        if (!dropped)
            SetStatusMessage(status == SvgSessionEndStatus::Applied ? "SVG path committed"
                                                                    : "SVG edit closed with no changes");
    } else if (tab) {
        // Without a session there is nothing to commit, so resetting the mode is enough.
        tab->Mode = EditorMode::Normal;
    }
    RaiseModeChanged();
    return true;
}

// Takes the same path as ExitSvgEditMode but discards, and asks nothing;
// CancelSvgEditModeConfirmed puts the question first.
bool SvgEditViewModel::CancelSvgEditMode() {
    const auto tab = ActiveTab();
    if (tab && tab->SvgSession) {
        bool dropped = false;
        if (EndSvgSession(*tab, true, dropped) == SvgSessionEndStatus::Refused) {
            SetStatusMessage("Cannot discard: the layer is locked; unlock it and try again");
            RaiseModeChanged();
            return false;
        }
        if (!dropped) SetStatusMessage("SVG edit cancelled");
    } else if (tab) {
        tab->Mode = EditorMode::Normal;
    }
    RaiseModeChanged();
    return true;
}

// Asks only when edits are pending; otherwise it cancels at once. Without a host to ask, the edit
// stays open rather than being lost unasked.
Task<bool> SvgEditViewModel::CancelSvgEditModeConfirmed() {
    const auto tab = ActiveTab();
    if (tab && tab->HasPendingSvgEdit()) {
        IFileCommandHost* host = Context().FileHost();
        if (!host) {
            SetStatusMessage("Unsaved SVG edits are discarded only when confirmed; the edit stays open");
            co_return false;
        }
        const std::shared_ptr<const bool> alive = Context().Alive();
        const bool discard = co_await host->ConfirmDiscardSvgEdit();
        // Tested before ActiveTab, which reads the context of an object that may be gone by now.
        if (!*alive) co_return false;
        // The answer was about the tab that asked; another one may be active
        // now.
        if (!discard || ActiveTab() != tab) {
            SetStatusMessage("SVG edit kept");
            co_return false;
        }
    }
    co_return CancelSvgEditMode();
}

// True lets the save go on: there was no session, or it has just been ended. The call to
// FinalizeSvgSession inside the condition does the commit, and it runs only when the earlier tests
// find a session.
bool SvgEditViewModel::CommitSvgSessionBeforeSave(DocumentViewModel* tab) {
    if (!tab || !tab->SvgSession || FinalizeSvgSession(*tab) != SvgSessionEndStatus::Refused) return true;
    SetStatusMessage("Cannot save: the SVG layer is locked or the object is no longer editable");
    return false;
}

// Lets go of the session without a question, a message or a mode notice, whatever the engine
// answers. As in EndSvgSession, the session ends before its new layer is taken back.
void SvgEditViewModel::DiscardPendingSvgEdit(DocumentViewModel& tab) {
    if (tab.SvgSession && !tab.SvgSession->IsClosed() && tab.Engine()) {
        tab.Engine()->EndSvgEditSession(*tab.SvgSession, true);
        if (tab.SvgSessionOnNewLayer) tab.Engine()->RevertCreatedSvgPath();
    }
    tab.SvgSession.reset();
    tab.SvgSessionOnNewLayer = false;
}

// True means refused, with the message already set, so callers just return. The action is worded
// to follow "before you", as in "import an SVG file".
bool SvgEditViewModel::TryRefuseGeometryChangeDuringSvgSession(const EngineService* service, std::string_view action) {
    const auto tab = Context().TabOf(service);
    if (!tab || !tab->SvgSession || tab->SvgSession->IsClosed()) return false;
    SetStatusMessage(I18n::T("Code.Status.CommitOrDiscardTheSVGEditBeforeYou0", std::string(action)));
    return true;
}

// Panels and paint fields are brought up to date before the names are announced, so a listener
// that reads them in response finds current values. It also serves as a general refresh when the
// mode itself has not changed.
void SvgEditViewModel::RaiseModeChanged() {
    UpdateSvgPanelActivation();
    objectPaint_->ReloadSvgObjectPaint();
    for (std::string_view name : {"CurrentMode", "IsSvgEditMode", "IsNormalEditMode", "ActiveSvgSession",
                                  "CurrentModeLabel", "SvgModeStatusText"})
        OnPropertyChanged(name);
    // Outside the mode no subpath is selected, which -1 stands for.
    if (!IsSvgEditMode()) SetSvgSelectedSubPathIndex(-1);
}

void SvgEditViewModel::UpdateSvgPanelActivation() {
    const IPanelDock* dock = Context().Find<IPanelDock>();
    ZamoDockFactory* factory = dock ? dock->DockFactory() : nullptr;
    if (!factory) return;
    if (IsSvgEditMode()) {
        // Entering twice keeps the panels of the first entry.
        if (!panelsBeforeSvgMode_) panelsBeforeSvgMode_ = factory->GetActivePanelIds();
        factory->ActivatePanel("SvgObjects");
        factory->ActivatePanel("Properties");
    } else if (panelsBeforeSvgMode_) {
        // Brings back the panel that was active in each pane before the mode, then clears the
        // record so that the next entry takes a new one.
        for (const auto& [pane, panel] : *panelsBeforeSvgMode_) factory->ActivatePanel(panel);
        panelsBeforeSvgMode_.reset();
    }
}

// Returns whether the selection changed, not whether something was hit: clicking the sole selected
// object again gives false.
bool SvgEditViewModel::SelectSvgObjectAt(float x, float y, float tolerance, bool additive) {
    const auto session = ActiveSvgSession();
    if (!session || session->IsClosed() || !session->Scene()) return false;
    const svg::SvgScenePtr& scene = session->Scene();
    const SvgShape& shape = session->Origin().Shape();
    // The scene is drawn through this placement; the click goes back through
    // its inverse, and the pick distance by the axis shrunk more.
    const svg::SvgMatrix placement = svg::SvgSceneRenderer::BuildPlacementTransform(scene.get(), shape.X1, shape.Y1,
                                                                                    shape.X2, shape.Y2, shape.Angle);
    const svg::SvgPoint user = placement.Invert().Apply({x, y});
    // A placement whose inverse gives no finite point cannot be clicked through, so the selection
    // stays as it is.
    if (!std::isfinite(user.X) || !std::isfinite(user.Y)) return false;
    // The lengths of the two mapped unit axes are the scales along them. With scales 2 and 4, a
    // tolerance of 6 becomes a reach of 6 / 2 = 3 in scene units.
    const float scale = std::min(std::hypot(placement.A, placement.B), std::hypot(placement.C, placement.D));
    const float reach = scale > 0 && tolerance > 0 ? tolerance / scale : 0.0f;
    const svg::SvgSceneHit hit = svg::SvgSceneHitTest::HitTestObject(scene, user, reach);
    // Stays empty on a miss, so a click beside all objects clears the selection, additive or not.
    // An additive hit toggles the object. A plain hit on a selected object keeps the whole
    // selection, and on another object replaces it.
    std::vector<Guid> selection;
    if (hit.Found) {
        selection = session->SelectedObjects();
        const auto found = std::find(selection.begin(), selection.end(), hit.NodeId);
        if (additive) {
            if (found != selection.end())
                selection.erase(found);
            else
                selection.push_back(hit.NodeId);
        } else if (found == selection.end()) {
            selection = {hit.NodeId};
        }
    }
    const bool changed = session->SetSelectedObjects(selection);
    if (changed) objectPaint_->ReloadSvgObjectPaint();
    return changed;
}

// Returns the box around the selected objects in scene coordinates, with the transforms of their
// ancestors applied. If none has an extent the result is an empty box, which ScaleSelection turns
// down.
svg::SvgBounds SvgEditViewModel::SvgSelectionBounds(const SvgEditSession& session) {
    const svg::SvgScenePtr& scene = session.Scene();
    if (!scene) return {};
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first real box replaces all four sides.
    svg::SvgBounds box{inf, inf, -inf, -inf};
    bool any = false;
    for (const Guid& id : session.SelectedObjects()) {
        const svg::SvgNodePtr node = scene->FindNode(id);
        // A selected id may no longer be in the scene; it is passed over.
        if (!node) continue;
        const svg::SvgBounds b =
            svg::SvgSceneGeometry::GetBounds(*node, svg::SvgSceneTransformOps::AccumulatedAncestorTransform(scene, id));
        if (!HasPositiveExtent(b)) continue;
        box = {std::min(box.MinX, b.MinX), std::min(box.MinY, b.MinY), std::max(box.MaxX, b.MaxX),
               std::max(box.MaxY, b.MaxY)};
        any = true;
    }
    return any ? box : svg::SvgBounds{};
}

// Scales the selection as one block about the top left corner of its common box, so the spacing
// between objects scales too. A 40 by 20 selection with width 80 and no height gets the factors 2
// and 1.
bool SvgEditViewModel::ScaleSelection(std::optional<float> width, std::optional<float> height) {
    const auto session = ActiveSvgSession();
    if (!session || session->IsClosed() || !session->Scene() || session->SelectedObjects().empty()) return false;
    const svg::SvgBounds box = SvgSelectionBounds(*session);
    const float w = std::max(0.0f, box.MaxX - box.MinX), h = std::max(0.0f, box.MaxY - box.MinY);
    if (w <= 0 && h <= 0) return false;
    // A size that is missing, not finite or not positive leaves its axis alone, and so does a
    // current extent of zero, which could not be divided by.
    auto factor = [](std::optional<float> wanted, float current) {
        return wanted && current > 0 && std::isfinite(*wanted) && *wanted > 0 ? *wanted / current : 1.0f;
    };
    const float sx = factor(width, w), sy = factor(height, h);
    if (sx == 1 && sy == 1) return false;
    // The steps build on one another's result, and the session receives only the last scene, so
    // the whole selection changes in one replacement. An object that cannot be scaled is skipped.
    svg::SvgScenePtr working = session->Scene();
    bool any = false;
    for (const Guid& id : session->SelectedObjects()) {
        const svg::SvgSceneEditResult result =
            svg::SvgSceneTransformOps::Scale(working, id, sx, sy, box.MinX, box.MinY);
        if (!result.Success) continue;
        working = result.Document;
        any = true;
    }
    return any && ApplyInspectorEdit(*session, working);
}

// Previews and reloads the paint fields only once the session has accepted the scene; a refusal
// changes nothing on screen.
bool SvgEditViewModel::ApplyInspectorEdit(SvgEditSession& session, const svg::SvgScenePtr& scene) {
    if (!session.ReplaceScene(scene)) return false;
    PreviewActiveSvgSession(session);
    objectPaint_->ReloadSvgObjectPaint();
    return true;
}

// The preview goes to the active document, so the session passed in has to belong to it.
bool SvgEditViewModel::PreviewActiveSvgSession(SvgEditSession& session) {
    const auto service = Context().ActiveDocument();
    return service && service->PreviewSvgEditSession(session);
}

Event<>& SvgEditViewModel::ObjectPaintReloaded() { return objectPaint_->ReloadedEvent; }

// Refreshes the paint fields and the status text but does not preview; that remains with whoever
// made the edit.
void SvgEditViewModel::NotifySessionEdited() {
    objectPaint_->ReloadSvgObjectPaint();
    OnPropertyChanged("SvgModeStatusText");
}

void SvgEditViewModel::PasteSvgStyleOntoSelection() {
    const SceneSelection target = RequireSceneSelection(
        ActiveSvgSession(), "Paste style needs an open scene selection: enter SVG edit mode and select objects",
        "Paste style needs a scene selection; this shape is edited as a flat path",
        "Select objects to paste the style onto");
    if (!target.Session) {
        SetStatusMessage(target.Refusal);
        return;
    }
    const std::vector<VectorShape>* shapes = ClipboardViewModel::ClipboardVectorShapes();
    if (!shapes) {
        SetStatusMessage("No style on the clipboard: copy a vector object first");
        return;
    }
    // When several shapes were copied, the first one gives the style.
    const VectorShapeBase& source = ShapeBase(shapes->front());
    // Pasting from a shape with neither fill nor stroke would make the selection invisible, so it
    // is turned down.
    if (!source.Fill && !(source.Stroke > 0)) {
        SetStatusMessage("The clipboard object paints nothing, so there is no style to paste");
        return;
    }
    // Fill, stroke, their colours and the stroke width come from the clipboard; the other members
    // keep the defaults of SvgObjectPaint.
    SvgObjectPaint paint;
    paint.Fill = source.Fill;
    paint.FillColor = source.FillColor;
    paint.Stroke = source.Stroke > 0;
    paint.StrokeColor = source.Color;
    paint.StrokeWidth = source.Stroke;
    SvgEditSession& session = *target.Session;
    // The selection is copied: each accepted write replaces the scene.
    const std::vector<Guid> selected = session.SelectedObjects();
    // The predicate does the writing, and the count is of accepted writes: three selected objects,
    // one of which already paints this way, give 2.
    const auto changed = std::count_if(selected.begin(), selected.end(), [&](const Guid& id) {
        return session.TrySetObjectPaint(id, paint, "Paste style");
    });
    if (changed == 0) {
        SetStatusMessage("Nothing changed: the selection already paints like the clipboard");
        return;
    }
    PreviewActiveSvgSession(session);
    objectPaint_->ReloadSvgObjectPaint();
    SetStatusMessage(I18n::T("Code.Status.PastedStyleOnto0ObjectS", std::to_string(changed)));
}

void SvgEditViewModel::PasteSvgSizeOntoSelection() {
    const SceneSelection target = RequireSceneSelection(
        ActiveSvgSession(), "Paste size needs an open scene selection: enter SVG edit mode and select objects",
        "Paste size needs a scene selection; this shape is edited as a flat path",
        "Select objects to paste the size onto");
    if (!target.Session) {
        SetStatusMessage(target.Refusal);
        return;
    }
    float width = 0, height = 0;
    // Copied shapes take precedence over a copied image. Their size is that of the box around all
    // of them: spans of 0 to 10 and 30 to 50 give a width of 50.
    if (const std::vector<VectorShape>* shapes = ClipboardViewModel::ClipboardVectorShapes()) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        float left = inf, top = inf, right = -inf, bottom = -inf;
        for (const VectorShape& shape : *shapes) {
            const ShapeBox box = VectorShapeExtensions::NormalizedBounds(shape);
            left = std::min(left, box.X1);
            top = std::min(top, box.Y1);
            right = std::max(right, box.X2);
            bottom = std::max(bottom, box.Y2);
        }
        width = right - left;
        height = bottom - top;
    } else if (const ClipboardBuffer& clipboard = ClipboardViewModel::Clipboard(); clipboard.HasContent()) {
        width = static_cast<float>(clipboard.Width());
        height = static_cast<float>(clipboard.Height());
    }
    // Written as a negated test so that NaN fails it as well. An empty shape list leaves infinite
    // sides and is turned down here too.
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))) {
        SetStatusMessage("Clipboard is empty: copy something to paste its size");
        return;
    }
    if (!ScaleSelection(width, height)) {
        SetStatusMessage("The selection already has that size");
        return;
    }
    SetStatusMessage(I18n::T("Code.Status.PastedSize01", FormatTrimmed(width, 2), FormatTrimmed(height, 2)));
}

// False while a text field has the focus, so that the key goes to the text and not to the drawing.
bool SvgEditViewModel::CanSvgModeKey() const {
    const IToolSelection* tools = Context().Find<IToolSelection>();
    return IsSvgEditMode() && !(tools && tools->TextInputFocused());
}

// A nudge moves scene objects, so a flat path does not enable it.
bool SvgEditViewModel::CanSvgNudge() const {
    const auto session = ActiveSvgSession();
    return CanSvgModeKey() && session && session->Scene();
}

// The gesture is a direction with an optional "10" for the long step: "Left" moves by -1 in x,
// "Down10" by 10 in y. An unknown direction leaves both distances at zero and does nothing.
void SvgEditViewModel::NudgeSvgKey(const std::string& gesture) {
    std::string_view direction = gesture;
    float step = 1;
    if (direction.size() >= 2 && direction.ends_with("10")) {
        direction.remove_suffix(2);
        step = 10;
    }
    float dx = 0, dy = 0;
    if (direction == "Left") dx = -step;
    if (direction == "Right") dx = step;
    if (direction == "Up") dy = -step;
    if (direction == "Down") dy = step;
    if (dx != 0 || dy != 0) TranslateSelection(dx, dy);
}

// Moves the objects one after another on a working scene, as ScaleSelection does, so one key press
// replaces the session's scene once.
bool SvgEditViewModel::TranslateSelection(float dx, float dy) {
    const auto session = ActiveSvgSession();
    if (!session || session->IsClosed() || !session->Scene() || session->SelectedObjects().empty()) return false;
    svg::SvgScenePtr working = session->Scene();
    bool any = false;
    for (const Guid& id : session->SelectedObjects()) {
        const svg::SvgSceneEditResult result = svg::SvgSceneTransformOps::Translate(working, id, dx, dy);
        if (!result.Success) continue;
        working = result.Document;
        any = true;
    }
    return any && ApplyInspectorEdit(*session, working);
}

// Steps back one level at a time: with objects selected it clears the selection and keeps the
// mode, and with none it goes on to the confirmed discard.
Task<> SvgEditViewModel::SvgEscapeLadder() {
    const auto session = ActiveSvgSession();
    if (!session || session->SelectedObjects().empty()) {
        co_await CancelSvgEditModeConfirmed();
        co_return;
    }
    session->SetSelectedObjects({});
    PreviewActiveSvgSession(*session);
    objectPaint_->ReloadSvgObjectPaint();
    SetStatusMessage("Selection cleared");
}

namespace {

// A draw-order move by its name in any letter case or by its number.
std::optional<svg::SvgZOrderMove> ParseZOrderMove(std::string_view text) {
    static constexpr std::pair<std::string_view, svg::SvgZOrderMove> moves[] = {
        {"Forward", svg::SvgZOrderMove::Forward},
        {"Backward", svg::SvgZOrderMove::Backward},
        {"ToFront", svg::SvgZOrderMove::ToFront},
        {"ToBack", svg::SvgZOrderMove::ToBack},
    };
    // The number has to match the enum value's decimal text exactly, so a leading zero or space
    // finds no move.
    for (const auto& [name, move] : moves)
        if (EqualsIgnoreCase(text, name) || text == std::to_string(static_cast<int32_t>(move))) return move;
    return std::nullopt;
}

const char* ZOrderMovedKey(svg::SvgZOrderMove move) {
    switch (move) {
        case svg::SvgZOrderMove::Forward: return "Code.Status.SubpathMovedForward";
        case svg::SvgZOrderMove::Backward: return "Code.Status.SubpathMovedBackward";
        case svg::SvgZOrderMove::ToFront: return "Code.Status.SubpathMovedToFront";
        case svg::SvgZOrderMove::ToBack: return "Code.Status.SubpathMovedToBack";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

}  // namespace

// The key reorders subpaths of a flat path with at least two of them; a scene or a single subpath
// is answered with a message.
void SvgEditViewModel::SvgZOrderKey(const std::string& move) {
    const auto session = ActiveSvgSession();
    if (!session) return;
    // The shapes of the layer keep their order while a session addresses its
    // shape by position.
    if (session->Scene() || session->SubPathCount() < 2) {
        SetStatusMessage("Commit or discard the SVG edit before you reorder shapes");
        return;
    }
    // With nothing selected the key acts on the first subpath; left at -1, MoveSvgSubPathZOrder
    // would take the last one.
    if (SvgSelectedSubPathIndex() < 0) SetSvgSelectedSubPathIndex(0);
    MoveSvgSubPathZOrder(move);
}

void SvgEditViewModel::MoveSvgSubPathZOrder(const std::string& text) {
    const auto session = ActiveSvgSession();
    const std::optional<svg::SvgZOrderMove> move = ParseZOrderMove(text);
    if (!session || session->IsClosed() || !move) return;
    if (session->Scene()) {
        SetStatusMessage("Draw order works on a flat path; use the object tools for this object");
        return;
    }
    const auto count = static_cast<int32_t>(session->SubPathCount());
    if (count == 0) {
        SetStatusMessage("No subpath to act on");
        return;
    }
    const int32_t selected = SvgSelectedSubPathIndex();
    // A selection outside the range falls back to the last subpath: with three subpaths, -1 and 5
    // both give index 2.
    const int32_t target = selected >= 0 && selected < count ? selected : count - 1;
    const auto moved = svg::PathOrderOps::Move(session->Document(), target, *move);
    // Move hands back the same document when the subpath cannot go further, so comparing the
    // handles is enough.
    if (moved == session->Document()) {
        SetStatusMessage("Subpath is already at that end of the draw order");
        return;
    }
    if (!session->ReplaceDocument(moved, "Move subpath in draw order")) {
        SetStatusMessage("Nothing changed");
        return;
    }
    PreviewActiveSvgSession(*session);
    // The mode stays the same; the call reloads the paint fields and announces the status text, on
    // which the path tools depend.
    RaiseModeChanged();
    SetStatusMessage(I18n::T(ZOrderMovedKey(*move)));
}

}  // namespace zamo
