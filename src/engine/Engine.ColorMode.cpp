#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"
#include "io/inspection/ModelNames.h"

namespace zamo {

void Engine::SetColorMode(ColorMode mode) {
    Document& doc = *document_;
    if (doc.ColorMode == mode) return;
    doc.ColorMode = mode;
    // Undo past this point keeps the mode: the newest entry carries it.
    doc.AmendTopDeclaredMetadata();
    doc.Modified = true;
    using namespace EngineEventPayload;
    PublishEngineEvent("color_mode_changed", Object({String("mode", ToString(mode))}));
}

}  // namespace zamo
