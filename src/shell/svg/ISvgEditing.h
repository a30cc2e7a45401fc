#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Event.h"

namespace zamo {

class DocumentViewModel;
class EngineService;
class SvgEditSession;

// The SVG edit mode, as the features around it ask it (offered by the SVG
// edit feature): what an open session forbids, its end before a save, and
// the inspector's edits of its selection.
class ISvgEditing {
public:
    // True, with the reason in the status line naming the action, while an
    // open SVG edit of the document forbids changing its geometry, layers or
    // history.
    virtual bool TryRefuseGeometryChangeDuringSvgSession(const EngineService* document, std::string_view action) = 0;
    // Commits the tab's session before a save; false (reported) when it
    // cannot be committed.
    virtual bool CommitSvgSessionBeforeSave(DocumentViewModel* tab) = 0;
    // Drops what was not saved of the tab's SVG edit.
    virtual void DiscardSvgEdit(DocumentViewModel& tab) = 0;
    // After an SVG file opened: what of its scene the editor keeps.
    virtual void PublishOpenedSvgHonesty(const EngineService& document, const std::string& path) = 0;

    // ---- The session the inspector edits ----
    virtual std::shared_ptr<SvgEditSession> ActiveSvgSession() const = 0;
    // Move and resize the selection, one edit each; false when nothing moved.
    virtual bool TranslateSelection(float dx, float dy) = 0;
    virtual bool ScaleSelection(std::optional<float> width, std::optional<float> height) = 0;
    // Everything that shows the session after an edit follows it.
    virtual void NotifySessionEdited() = 0;
    // Raised after every reload of the object paint.
    virtual Event<>& ObjectPaintReloaded() = 0;

protected:
    ~ISvgEditing() = default;
};

}  // namespace zamo
