/*
 * Gives the inspector's sections one shared way to find the open session and its single selected
 * node, and to publish an edit by previewing it first and announcing it second.
 */
#include "shell/svg/SvgInspectorSelection.h"

#include <utility>

#include "engine/SvgEditSession.h"
#include "shell/engine/EngineService.h"
#include "shell/main/EditorContext.h"
#include "shell/svg/ISvgEditing.h"

namespace zamo {

SvgInspectorSelection::SvgInspectorSelection(EditorContext& context, std::function<void()> reloadInspector)
    : context_(context), reload_(std::move(reloadInspector)) {}

ISvgEditing& SvgInspectorSelection::Editing() const { return context_.Get<ISvgEditing>(); }

// Returns null for a missing session, a closed one or one without a scene, so callers that get a
// session may use its scene at once.
std::shared_ptr<SvgEditSession> SvgInspectorSelection::SceneSession() const {
    auto session = Editing().ActiveSvgSession();
    if (!session || session->IsClosed() || !session->Scene()) return nullptr;
    return session;
}

svg::SvgNodePtr SvgInspectorSelection::SingleNode() const {
    const auto session = SceneSession();
    if (!session || session->SelectedObjects().size() != 1) return nullptr;
    return session->Scene()->FindNode(session->SelectedObjects().front());
}

void SvgInspectorSelection::Preview(SvgEditSession& session) const {
    if (const auto service = context_.ActiveDocument()) service->PreviewSvgEditSession(session);
}

void SvgInspectorSelection::NotifyEdited() const {
    if (Editing().ActiveSvgSession()) Editing().NotifySessionEdited();
}

// A scene the session refuses ends here, with no preview and no refresh.
void SvgInspectorSelection::CommitScene(SvgEditSession& session, const svg::SvgScenePtr& next,
                                        const std::string& label) const {
    if (!session.ReplaceScene(next, label)) return;
    Preview(session);
    NotifyEdited();
}

}  // namespace zamo
