/*
 * Does the rectangle arithmetic, checks and comparisons behind the preview records; PixelCount is
 * the shared test for emptiness that Joined and Bounded rest on.
 */
#include "composite/PreviewFrame.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo {

int64_t PreviewDirtyRegion::PixelCount() const {
    // Tested first because the corners are unsigned: X0 = 5 and X1 = 3 would wrap to a huge width.
    if (X0 >= X1 || Y0 >= Y1) return 0;
    return static_cast<int64_t>(X1 - X0) * static_cast<int64_t>(Y1 - Y0);
}

PreviewDirtyRegion PreviewDirtyRegion::Joined(const PreviewDirtyRegion& other) const {
    // Otherwise an empty region's corners would stretch the result: a default one would pull
    // 10..20 out to 0..20.
    if (PixelCount() == 0) return other;
    if (other.PixelCount() == 0) return *this;
    return {std::min(X0, other.X0), std::min(Y0, other.Y0), std::max(X1, other.X1), std::max(Y1, other.Y1)};
}

PreviewInvalidation PreviewInvalidation::Bounded(PreviewDirtyRegion region) {
    if (region.PixelCount() == 0) {
        throw ArgumentOutOfRangeError("region", "A bounded invalidation must contain at least one pixel.");
    }
    return {PreviewInvalidationKind::Bounded, region};
}

bool PreviewViewport::IsValid() const {
    auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    return std::isfinite(X) && std::isfinite(Y) && positive(Width) && positive(Height) && positive(Zoom);
}

bool operator==(const PreviewViewport& a, const PreviewViewport& b) {
    return NanEquals(a.X, b.X) && NanEquals(a.Y, b.Y) && NanEquals(a.Width, b.Width) && NanEquals(a.Height, b.Height) &&
           NanEquals(a.Zoom, b.Zoom);
}

bool operator==(const PreviewFrameResult& a, const PreviewFrameResult& b) {
    // Equal bytes at another address differ, while a frame redrawn in place differs only by its
    // other fields.
    return a.Status == b.Status && a.DocumentGeneration == b.DocumentGeneration &&
           a.FrameGeneration == b.FrameGeneration && a.Rgba.data() == b.Rgba.data() && a.Rgba.size() == b.Rgba.size() &&
           a.UpdatedRegion == b.UpdatedRegion;
}

}  // namespace zamo
