#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "brush/BrushTip.h"
#include "brush/StrokeSmoothing.h"
#include "brush/TipSections.h"
#include "composite/ByteArrayPool.h"
#include "document/LayerSnapshots.h"
#include "document/PixelRect.h"
#include "document/Point3.h"

namespace zamo {

// What the engine keeps while a stroke painted sample by sample runs: the
// layer's pixels from before the stroke (the baseline, which the pixel tools
// share), the last samples, the rectangle painted so far and the paint
// physics as they were at the press. Everything is empty when no stroke runs.
struct LiveStroke {
    // The layer's pixels at the press, in its current geometry.
    std::optional<ByteArrayPool::Lease> Baseline;
    // The layer's content generation at the press: the baseline's.
    uint64_t BaselineGeneration = 0;
    std::optional<uint64_t> LayerId;
    // A brush stroke (BeginStroke) rather than a pixel tool's.
    bool IsBrushStroke = false;
    // The brush as it was at the press: every segment of the stroke paints
    // with it.
    BrushTip Tip;
    std::optional<Point3> LastRaw;
    std::optional<Point3> LastSmoothed;
    // Layer pixels, exclusive ends: the union of the painted segments.
    std::optional<PixelRect> DirtyRect;
    float Distance = 0;
    int64_t LastSampleMs = 0;
    std::optional<StrokeSmoothing> Smoothing;
    std::vector<uint8_t> BitmapStamp;
    std::shared_ptr<const TipSections> Sections;
    std::optional<std::vector<uint8_t>> WetnessBefore;
    std::optional<std::vector<uint8_t>> HeightmapBefore;
    std::optional<PhysicalParamsSnapshot> ParamsBefore;
    // The layer's geometry before it first grew during the stroke.
    std::optional<LayerGeometryState> GeometryBefore;

    bool Running() const { return Baseline.has_value(); }
    std::span<const uint8_t> BaselineBytes() const { return Baseline ? Baseline->Bytes() : std::span<const uint8_t>(); }
};

// A pixel tool that paints through the live baseline and ends with one
// whole-layer history entry or a cancel.
struct RetouchStroke {
    bool Active = false;
    uint64_t LayerId = 0;
    // The document's Modified flag at the start, restored by a cancel.
    bool WasModified = false;
};

}  // namespace zamo
