/*
 * Hands SVG path creation and edit sessions to the engine and redraws when the answer calls for
 * it. A path made aside is later settled by a keep, a revert or a forget, while a session is
 * opened, previewed as often as needed and then ended.
 */
#include "shell/engine/SvgEdits.h"

#include "shell/engine/EngineEditing.h"

namespace zamo {

std::shared_ptr<SvgEditSession> SvgEdits::OpenSvgEditSession(uint64_t layerId, int32_t shapeIndex,
                                                             std::vector<std::string>* diagnostics, bool allowEmpty) {
    return Core().Svg().OpenSvgEditSession(layerId, shapeIndex, diagnostics, allowEmpty);
}

uint64_t SvgEdits::CreateEditableSvgPath(const std::string& name, float x1, float y1, float x2, float y2) {
    const uint64_t id = Core().Svg().CreateEditableSvgPath(name, x1, y1, x2, y2);
    RefreshAndNotifyOnce();
    return id;
}

uint64_t SvgEdits::CreateEditableSvgPathAside(const std::string& name, float x1, float y1, float x2, float y2) {
    const uint64_t id = Core().AsidePreview().CreateEditableSvgPathAside(name, x1, y1, x2, y2);
    RefreshAndNotifyOnce();
    return id;
}

void SvgEdits::KeepCreatedSvgPath(std::string description) {
    Core().AsidePreview().KeepAside(std::move(description));
    RefreshAndNotifyOnce();
}

void SvgEdits::RevertCreatedSvgPath() {
    // When the engine reports nothing taken back, the views are left alone.
    if (Core().AsidePreview().RevertAside()) RefreshAndNotifyOnce();
}

void SvgEdits::ForgetCreatedSvgPath() { Core().AsidePreview().ForgetAside(); }

bool SvgEdits::PreviewSvgEditSession(SvgEditSession& session) {
    const bool changed = Core().Svg().PreviewSvgEditSession(session);
    if (changed) RefreshAndNotifyOnce();
    return changed;
}

SvgSessionEndStatus SvgEdits::EndSvgEditSession(SvgEditSession& session, bool cancel) {
    const SvgSessionEndStatus status = Core().Svg().EndSvgEditSession(session, cancel);
    // A cancel refreshes as well, because putting the opening shapes back replaces what the
    // previews showed; only a refused end stays silent.
    if (status != SvgSessionEndStatus::Refused) RefreshAndNotifyOnce();
    return status;
}

}  // namespace zamo
