#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/SvgEditSession.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's SVG edit sessions (SvgEdits.cpp).
class SvgEdits : public EngineEditFamily<SvgEdits> {
public:
    // A session on the SVG shape at the index of an unlocked vector layer, or
    // null; nothing is shown or raised. With allowEmpty false a flat shape
    // without sub-paths is refused; the notes of opening are appended to the
    // diagnostics.
    std::shared_ptr<SvgEditSession> OpenSvgEditSession(uint64_t layerId, int32_t shapeIndex,
                                                       std::vector<std::string>* diagnostics, bool allowEmpty);
    // A new vector layer holding one empty SVG path in the box: one history
    // entry, a refresh and one Changed; the new layer's id.
    uint64_t CreateEditableSvgPath(const std::string& name, float x1, float y1, float x2, float y2);
    // The same layer recorded aside from the history, for an edit that may
    // end without changing it: KeepCreatedSvgPath makes it its history entry,
    // RevertCreatedSvgPath takes it back with the unsaved mark as it was.
    uint64_t CreateEditableSvgPathAside(const std::string& name, float x1, float y1, float x2, float y2);
    void KeepCreatedSvgPath(std::string description);
    void RevertCreatedSvgPath();
    // Neither: the layer went another way while the edit was open.
    void ForgetCreatedSvgPath();
    // The session's markup shown in its layer without history; a refresh and
    // one Changed when the layer changed.
    bool PreviewSvgEditSession(SvgEditSession& session);
    // Commits the session as one history entry, or with cancel puts the
    // opening shapes back; a refresh and one Changed unless refused.
    SvgSessionEndStatus EndSvgEditSession(SvgEditSession& session, bool cancel);

protected:
    SvgEdits() = default;
};

}  // namespace zamo
