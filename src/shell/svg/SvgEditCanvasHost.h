#pragma once

#include <functional>

#include "shell/svg/SvgEditHost.h"

namespace zamo {

class EditorContext;
class EditorFeatures;

// The SVG edit controller's view of the editor: the active tab's session,
// the current tool, the status line, previews, snapping and the panels; all
// empty while `servesActiveDocument` says the canvas shows another tab.
SvgEditHost MakeSvgEditHost(const EditorFeatures& features, EditorContext& editor,
                            std::function<bool()> servesActiveDocument);

// The eyedropper: the paint of the source object copied onto every selected
// object as one session edit; false with the reason.
bool SampleSvgObjectPaintOntoSelection(const EditorFeatures& features, EditorContext& editor,
                                       const std::optional<Guid>& source, std::string& reason);

}  // namespace zamo
