#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The records of one preview frame: what the canvas asks a preview renderer
// for, and what it gets back.
namespace zamo {

enum class PreviewBackendMode : int32_t { Auto = 0, Gpu = 1, Cpu = 2 };

enum class PreviewBackendKind : int32_t { Cpu = 0, SkiaGpu = 1 };

enum class PreviewFrameStatus : int32_t { Rendered = 0, Clean = 1, Stale = 2, Unavailable = 3 };

enum class PreviewInvalidationKind : int32_t { Clean = 0, Bounded = 1, Full = 2 };

// What the host knows of its GPU renderer.
enum class GpuCapability : int32_t { NotReported = 0, Ready = 1, Failed = 2, ContextLost = 3 };

// Counts changes of the document content.
struct PreviewDocumentGeneration {
    uint64_t Value = 0;
    friend bool operator==(const PreviewDocumentGeneration&, const PreviewDocumentGeneration&) = default;
};

// Counts frame requests.
struct PreviewFrameGeneration {
    uint64_t Value = 0;
    friend bool operator==(const PreviewFrameGeneration&, const PreviewFrameGeneration&) = default;
};

// A rectangle of the canvas, X1 and Y1 exclusive.
struct PreviewDirtyRegion {
    uint32_t X0 = 0;
    uint32_t Y0 = 0;
    uint32_t X1 = 0;
    uint32_t Y1 = 0;

    // (X1 - X0) x (Y1 - Y0), or 0 when the rectangle is empty.
    int64_t PixelCount() const;
    // The rectangle around both; an empty one adds nothing.
    PreviewDirtyRegion Joined(const PreviewDirtyRegion& other) const;

    friend bool operator==(const PreviewDirtyRegion&, const PreviewDirtyRegion&) = default;
};

// What changed since the last frame. Region is meaningful only for Bounded.
struct PreviewInvalidation {
    PreviewInvalidationKind Kind = PreviewInvalidationKind::Clean;
    PreviewDirtyRegion Region;

    static PreviewInvalidation Clean() { return {}; }
    static PreviewInvalidation Full() { return {PreviewInvalidationKind::Full, {}}; }
    // A region without pixels fails with an argument-out-of-range error.
    static PreviewInvalidation Bounded(PreviewDirtyRegion region);

    friend bool operator==(const PreviewInvalidation&, const PreviewInvalidation&) = default;
};

struct PreviewViewport {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    double Zoom = 0;

    // X and Y finite; Width, Height and Zoom finite and above 0.
    bool IsValid() const;

    // Two NaNs count as equal.
    friend bool operator==(const PreviewViewport& a, const PreviewViewport& b);
};

struct PreviewFrameRequest {
    PreviewDocumentGeneration DocumentGeneration;
    PreviewFrameGeneration FrameGeneration;
    uint32_t CanvasWidth = 0;
    uint32_t CanvasHeight = 0;
    PreviewViewport Viewport;
    PreviewInvalidation Invalidation;

    friend bool operator==(const PreviewFrameRequest&, const PreviewFrameRequest&) = default;
};

struct PreviewFrameResult {
    PreviewFrameStatus Status = PreviewFrameStatus::Unavailable;
    PreviewDocumentGeneration DocumentGeneration;
    PreviewFrameGeneration FrameGeneration;
    // The renderer's whole retained frame, or empty; valid until the renderer
    // is next resized, reset or disposed.
    std::span<const uint8_t> Rgba;
    PreviewDirtyRegion UpdatedRegion;

    // The pixels compare by identity: the same bytes of the same frame.
    friend bool operator==(const PreviewFrameResult& a, const PreviewFrameResult& b);
};

struct PreviewRendererCapabilities {
    PreviewBackendKind Backend = PreviewBackendKind::Cpu;
    bool SupportsBoundedUpdates = false;
    bool RetainsFrame = false;
    bool SupportsContextRecovery = false;
    bool IsCpuFallback = false;

    friend bool operator==(const PreviewRendererCapabilities&, const PreviewRendererCapabilities&) = default;
};

// Composites the document's pixels of the region into rgba, a straight-alpha
// RGBA buffer of width x height x 4 bytes.
using PreviewCompositionCallback =
    std::function<void(std::span<uint8_t> rgba, uint32_t width, uint32_t height, PreviewDirtyRegion region)>;

// The outcome of choosing a backend: a status text for the user, the mode
// asked for and the backend chosen.
struct PreviewBackendSelection {
    std::string Status;
    PreviewBackendMode Mode = PreviewBackendMode::Auto;
    PreviewBackendKind Backend = PreviewBackendKind::Cpu;

    friend bool operator==(const PreviewBackendSelection&, const PreviewBackendSelection&) = default;
};

}  // namespace zamo
