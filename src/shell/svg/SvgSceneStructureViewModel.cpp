/*
 * Runs the commands that restructure the scene of the active SVG session and reports each outcome
 * in the status line. A command asks the edit view model for the session anew, stops with a
 * message if its preconditions fail, and otherwise applies the change to the session. Grouping and
 * dissolving build a new scene document through SvgSceneOps, put it into the session, move the
 * selection, and then end in one shared finishing step that refreshes the preview and the bound
 * fields. Flattening happens inside the session itself and raises a mode change instead.
 */
#include "shell/svg/SvgSceneStructureViewModel.h"

#include <string_view>
#include <utility>
#include <vector>

#include "engine/SvgEditSession.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/SvgSceneOps.h"

namespace zamo {
namespace {

// A middle dot with a space on either side, written as its two UTF-8 bytes so that the text does
// not depend on the encoding the source is read in.
constexpr std::string_view Separator = " \xC2\xB7 ";

}  // namespace

#define ZAMO_COMMAND_OWNER SvgSceneStructureViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_SCENE_STRUCTURE_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgSceneStructureViewModel::SvgSceneStructureViewModel(EditorContext& context, SvgEditViewModel& svg)
    : FeatureViewModel(context), svg_(svg) {}

SvgSceneStructureViewModel::~SvgSceneStructureViewModel() = default;

void SvgSceneStructureViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    // Announced with the mode and the status line, which every session
    // change refreshes.
    registry.AddComputed("CanFlattenSvgScene", [this] { return BindingValue(CanFlattenSvgScene()); },
                         {"IsSvgEditMode", "SvgModeStatusText"});
}

// The scene test matters after a successful flatten: an open session without a scene has nothing
// left to flatten.
bool SvgSceneStructureViewModel::CanFlattenSvgScene() const {
    const auto session = svg_.ActiveSvgSession();
    return session && !session->IsClosed() && session->Scene();
}

void SvgSceneStructureViewModel::FlattenSvgScene() {
    const auto session = svg_.ActiveSvgSession();
    if (!session || session->IsClosed()) {
        SetStatusMessage("No SVG object is being edited");
        return;
    }
    // Filled by the session when it refuses, and shown to the user as the argument of the
    // translated message.
    std::string reason;
    if (!session->TryFlattenToPath(reason)) {
        SetStatusMessage(I18n::T("Code.Status.CannotFlatten0", reason));
        return;
    }
    svg_.PreviewActiveSvgSession(*session);
    // The selection goes to the first sub-path before the mode change is raised, so listeners that
    // respond to it already read the new index.
    svg_.SetSvgSelectedSubPathIndex(0);
    svg_.RaiseModeChanged();
    SetStatusMessage(I18n::T("Code.Status.ObjectFlattenedToAPath0AllPathToolsAreAvailable", std::string(Separator)));
}

void SvgSceneStructureViewModel::GroupSvgSelection() {
    const auto session = svg_.ActiveSvgSession();
    if (!session || session->IsClosed() || !session->Scene() || session->SelectedObjects().size() < 2) {
        SetStatusMessage("Select at least two objects to group");
        return;
    }
    // The operation returns a new document and the session keeps its scene until ReplaceScene, so
    // a failed grouping leaves nothing to undo.
    const svg::SvgSceneEditResult result =
        svg::SvgSceneOps::Group(session->Scene(), session->SelectedObjects(), "Group");
    if (!result.Success) {
        SetStatusMessage(result.Reason.value_or("Grouping failed"));
        return;
    }
    session->ReplaceScene(result.Document, "Group objects");
    // The new group is found as the parent of the first selected object in the replaced scene.
    // This relies on the selection still holding the ids of the objects that were wrapped; if the
    // parent is not a group, the selection stays as it is.
    const svg::SvgNodePtr group = session->Scene()->FindParent(session->SelectedObjects().front());
    if (group && group->Kind() == svg::SvgElementKind::Group) session->SetSelectedObjects({group->NodeId});
    FinishSceneEdit(*session, "Objects grouped");
}

void SvgSceneStructureViewModel::UngroupSvgSelection() {
    const auto session = svg_.ActiveSvgSession();
    if (!session || session->IsClosed() || !session->Scene() || session->SelectedObjects().size() != 1) {
        SetStatusMessage("Select one group to dissolve");
        return;
    }
    const Guid id = session->SelectedObjects().front();
    std::vector<Guid> children;
    // The child ids are gathered before dissolving, because the group they hang from is gone
    // afterwards. For any other kind of node the list stays empty and Ungroup decides whether to
    // refuse.
    if (const svg::SvgNodePtr node = session->Scene()->FindNode(id); node && node->Kind() == svg::SvgElementKind::Group)
        for (const svg::SvgNodePtr& child : *node->Children) children.push_back(child->NodeId);
    const svg::SvgSceneEditResult result = svg::SvgSceneOps::Ungroup(session->Scene(), id);
    if (!result.Success) {
        SetStatusMessage(result.Reason.value_or("Dissolving failed"));
        return;
    }
    session->ReplaceScene(result.Document, "Dissolve group");
    // An empty group leaves an empty list, which clears the selection and gives the short message;
    // three children give "Group dissolved · 3 object(s) selected".
    session->SetSelectedObjects(children);
    FinishSceneEdit(*session, children.empty() ? std::string("Group dissolved")
                                               : "Group dissolved" + std::string(Separator) +
                                                     std::to_string(children.size()) + " object(s) selected");
}

// Expects the scene and the selection to be final already, since the preview and the notified
// fields are taken from the session at this point.
void SvgSceneStructureViewModel::FinishSceneEdit(SvgEditSession& session, std::string status) {
    svg_.PreviewActiveSvgSession(session);
    // The paint fields and the status line follow, as after any edit made
    // beside the mode.
    svg_.NotifySessionEdited();
    SetStatusMessage(std::move(status));
}

}  // namespace zamo
