#pragma once

#include <functional>

#include "shell/main/FeatureViewModel.h"

namespace zamo {

class SvgEditViewModel;

// A panel of the SVG edit mode that shows its session (the objects, the
// source, the resources). It is rebuilt when the mode starts or ends, the
// scene is edited or the object selection changes (each reloads the object
// paint); after the panel changed the session itself, the object paint
// fields and the status line follow, and through them every panel that
// shows it.
class SvgModePanel : public FeatureViewModel {
protected:
    SvgModePanel(EditorContext& context, SvgEditViewModel& svg, std::function<void()> rebuild);
    void SessionEdited();

    SvgEditViewModel& svg_;
};

}  // namespace zamo
