#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "document/RecordSupport.h"

namespace zamo {

// One Bezier knot. Coordinates are fractions of the document size (x of the
// width, y of the height).
struct PathKnot {
    double AnchorX = 0;
    double AnchorY = 0;
    // The control point before the anchor.
    double PrecedingX = 0;
    double PrecedingY = 0;
    // The control point after the anchor.
    double LeavingX = 0;
    double LeavingY = 0;

    auto Tie() const { return std::tie(AnchorX, AnchorY, PrecedingX, PrecedingY, LeavingX, LeavingY); }
    ZAMO_VALUE_RECORD(PathKnot)
};

struct PathContour {
    bool Closed = false;
    // The sub-path's combining operation, as stored in the file.
    int32_t Operation = 0;
    int32_t Index = 0;
    std::vector<PathKnot> Knots;

    auto Tie() const { return std::tie(Closed, Operation, Index, Knots); }
    ZAMO_VALUE_RECORD(PathContour)
};

struct DocumentPath {
    std::string Name;
    bool IsWorkingPath = false;
    // Whether filling starts from all pixels; absent when the file has no
    // such record.
    std::optional<bool> InitialFillAll;
    std::vector<PathContour> Contours;

    auto Tie() const { return std::tie(Name, IsWorkingPath, InitialFillAll, Contours); }
    ZAMO_VALUE_RECORD(DocumentPath)
};

struct DocumentPaths {
    std::vector<DocumentPath> Paths;
    // Empty when the document has no clipping path.
    std::string ClippingPathName;
    std::optional<double> ClippingFlatness;

    auto Tie() const { return std::tie(Paths, ClippingPathName, ClippingFlatness); }
    ZAMO_VALUE_RECORD(DocumentPaths)
};

}  // namespace zamo
