#include "shell/engine/DocumentEdits.h"

#include <algorithm>

#include "core/Numerics.h"
#include "shell/engine/EngineEditing.h"

// The document as a whole: its canvas, its guides and what it tells about
// itself.
namespace zamo {

const std::vector<LayerImportNote>& DocumentEdits::ImportNotes() const { return Core().GetImportNotes(); }

bool DocumentEdits::HasImportNotes() const { return Core().HasImportNotes(); }

std::string DocumentEdits::DocumentTitle() const { return Core().GetDocument().TabLabel(); }

std::string DocumentEdits::DocumentName() const { return Core().GetDocument().Name; }

bool DocumentEdits::HasUnsavedChanges() const {
    return Core().GetDocument().Modified || Core().HasPendingLayerEffectsPreview();
}

void DocumentEdits::ApplyCrop(float x, float y, float width, float height) {
    const uint32_t w = Service().CanvasWidth(), h = Service().CanvasHeight();
    if (w == 0 || h == 0) return;
    const uint32_t left = std::min(SaturateToUInt32(x), w - 1);
    const uint32_t top = std::min(SaturateToUInt32(y), h - 1);
    const uint32_t cropWidth = std::max(1u, SaturateToUInt32(std::min(width, static_cast<float>(w - left))));
    const uint32_t cropHeight = std::max(1u, SaturateToUInt32(std::min(height, static_cast<float>(h - top))));
    Core().Crop(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(cropWidth),
                static_cast<int32_t>(cropHeight));
    RefreshAndNotify();
}

bool DocumentEdits::ApplyPerspectiveCrop(std::span<const PointD> corners, int32_t width, int32_t height) {
    const bool cropped = Core().PerspectiveCrop(corners, width, height);
    if (cropped) RefreshAndNotify();
    return cropped;
}

bool DocumentEdits::CommitGuideChange(const std::vector<DocumentGuide>& before, const std::vector<DocumentGuide>& after,
                                      std::string description) {
    const bool committed = Core().CommitGuideChange(before, after, std::move(description));
    if (committed) RefreshAndNotifyOnce();
    return committed;
}

void DocumentEdits::WriteGuides(const std::vector<DocumentGuide>& guides) { Core().WriteGuides(guides); }

}  // namespace zamo
