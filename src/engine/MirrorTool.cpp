/*
 * Turns one painted input into its symmetric copies, driven by the settings in Config.
 * TransformPoint is the core: strokes and shapes are sent through it point by point, and the tile
 * axis is handed on to TileCopies. How many copies it returns depends on Config alone and never on
 * the point, so copy j of one point belongs with copy j of the next. Lines and free paths are
 * rebuilt from transformed points, while other shapes have their centre transformed and take their
 * angle from PoseOfCopy by copy index. That index ties the order of the points in TransformPoint
 * to the cases in PoseOfCopy, so change both together.
 */
#include "engine/MirrorTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Numerics.h"

namespace zamo {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kHalfPi = 0.5f * std::numbers::pi_v<float>;

// The rotation of a shape's point about its centre: positive angles turn
// clockwise on the y-down canvas.
PointF RotatePoint(float x, float y, float cx, float cy, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float dx = x - cx;
    const float dy = y - cy;
    return {cx + dx * c - dy * s, cy + dx * s + dy * c};
}

// Columns of the tile grid for n copies; rows follow from them.
int32_t TileColumns(int32_t n) {
    // Each listed count from 2 to 12 fills its grid exactly: 8 gives 4 x 2, 10 gives 5 x 2, 12
    // gives 4 x 3. The default of 3 serves 3, 6 and 9. A prime such as 7 or 11 becomes a single
    // row.
    switch (n) {
        case 2:
        case 4: return 2;
        case 5:
        case 10: return 5;
        case 7: return 7;
        case 8:
        case 12: return 4;
        case 11: return 11;
        default: return 3;
    }
}

// The angle of shape copy i and whether its width and height swap.
struct CopyPose {
    float Angle = 0;
    bool Swap = false;
};

// Index i is the copy's position in TransformPoint's result; a is the original angle in radians.
CopyPose PoseOfCopy(MirrorAxis axis, int32_t count, size_t i, float a) {
    const float step = kTwoPi / static_cast<float>(std::max(count, 1));
    const float turn = static_cast<float>(i) * step;
    switch (axis) {
        case MirrorAxis::Vertical:
        // Mirroring a direction left to right gives pi - a, but a box looks the same after a half
        // turn, so -a serves both flips.
        case MirrorAxis::Horizontal: return {-a, false};
        // Copy 3 is flipped both ways, which is a half turn, so it keeps the angle; copies 1 and 2
        // are flipped once and negate it.
        case MirrorAxis::Both: return {i == 3 ? a : -a, false};
        case MirrorAxis::Radial: return {a + turn, false};
        case MirrorAxis::Diagonal: return {kHalfPi - a, true};
        case MirrorAxis::DiagonalCross:
            if (i == 1) return {a + std::numbers::pi_v<float>, false};
            return {i == 2 ? kHalfPi - a : -kHalfPi - a, true};
        // Same parity rule as in TransformPoint. With six copies, copy 1 of a shape at 10 degrees
        // stands at 60 - 10 = 50 degrees and copy 2 at 120 + 10 = 130.
        case MirrorAxis::Kaleidoscope: return {i % 2 == 1 ? turn - a : turn + a, false};
        case MirrorAxis::Tile: return {a, false};
    }
    // Reached only by an axis value outside the enumerators; the copy then keeps its angle.
    return {a, false};
}

}  // namespace

// The floats go through NanEquals because plain == would make a configuration holding a NaN
// unequal to itself.
bool operator==(const MirrorConfig& a, const MirrorConfig& b) {
    return a.Enabled == b.Enabled && a.Axis == b.Axis && a.Count == b.Count && NanEquals(a.CenterX, b.CenterX) &&
           NanEquals(a.CenterY, b.CenterY) && NanEquals(a.CanvasWidth, b.CanvasWidth) &&
           NanEquals(a.CanvasHeight, b.CanvasHeight);
}

void MirrorTool::ResetCenter(float width, float height) {
    Config.CanvasWidth = width;
    Config.CanvasHeight = height;
    Config.CenterX = width / 2;
    Config.CenterY = height / 2;
}

std::vector<PointF> MirrorTool::TransformPoint(float x, float y) const {
    if (!Config.Enabled) return {{x, y}};
    const float cx = Config.CenterX;
    const float cy = Config.CenterY;
    const float dx = x - cx;
    const float dy = y - cy;
    // Copies are held to 1..MaxCount, so a zero or negative Count never reaches a division.
    const int32_t n = Config.Count <= 0 ? 1 : std::min(Config.Count, MaxCount);
    // The point itself goes in first and is never dropped. A point lying on a mirror line gets
    // copies equal to itself; they are kept, so that the number of copies stays the same along a
    // stroke.
    std::vector<PointF> points{{x, y}};
    switch (Config.Axis) {
        case MirrorAxis::Vertical: points.push_back({2 * cx - x, y}); break;
        case MirrorAxis::Horizontal: points.push_back({x, 2 * cy - y}); break;
        case MirrorAxis::Both:
            points.push_back({2 * cx - x, y});
            points.push_back({x, 2 * cy - y});
            points.push_back({2 * cx - x, 2 * cy - y});
            break;
        // Swapping the offsets reflects across the line through the centre that falls to the
        // right: around (100, 100), the point (130, 110) goes to (110, 130).
        case MirrorAxis::Diagonal: points.push_back({cx + dy, cy + dx}); break;
        case MirrorAxis::DiagonalCross:
            points.push_back({cx - dx, cy - dy});
            points.push_back({cx + dy, cy + dx});
            points.push_back({cx - dy, cy - dx});
            break;
        case MirrorAxis::Radial:
            if (Config.Count <= 1) break;
            for (int32_t i = 1; i < n; ++i) {
                // The full turn is split evenly among n copies. With four, a point 10 to the right
                // of the centre has its first copy 10 below it.
                const float theta = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
                const float c = std::cos(theta);
                const float s = std::sin(theta);
                points.push_back({cx + dx * c - dy * s, cy + dx * s + dy * c});
            }
            break;
        case MirrorAxis::Kaleidoscope: {
            if (Config.Count < 2) break;
            // Works in polar form around the centre, so a reflection is just a negated angle; the
            // distance rho is shared by the copies.
            const float a = std::atan2(dy, dx);
            const float rho = std::sqrt(dx * dx + dy * dy);
            // Odd copies are reflections, even ones rotations.
            for (int32_t i = 1; i < n; ++i) {
                const float turn = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
                const float theta = i % 2 == 1 ? turn - a : turn + a;
                points.push_back({cx + rho * std::cos(theta), cy + rho * std::sin(theta)});
            }
            break;
        }
        case MirrorAxis::Tile:
            if (Config.Count < 2) break;
            return TileCopies(x, y, n);
    }
    return points;
}

// Returns n points, the original first, each of the others at the same place within its own grid
// cell.
std::vector<PointF> MirrorTool::TileCopies(float x, float y, int32_t n) const {
    float width = Config.CanvasWidth;
    float height = Config.CanvasHeight;
    // Written as a negated test so that NaN falls back too: to twice the centre, or to 1000 when
    // the centre is of no use either.
    if (!(width > 0)) width = Config.CenterX > 0 ? 2 * Config.CenterX : 1000;
    if (!(height > 0)) height = Config.CenterY > 0 ? 2 * Config.CenterY : 1000;
    const int32_t columns = TileColumns(n);
    // Division rounded up, so the grid has at least n cells: 8 copies in 4 columns give (8 + 3) /
    // 4 = 2 rows.
    const int32_t rows = std::max(1, (n + columns - 1) / columns);
    const float cellWidth = width / static_cast<float>(columns);
    const float cellHeight = height / static_cast<float>(rows);
    // Kept as floats: a point far off the grid has no integer cell.
    const float ownColumn = std::floor(x / cellWidth);
    const float ownRow = std::floor(y / cellHeight);

    std::vector<PointF> points{{x, y}};
    for (int32_t row = 0; row < rows && static_cast<int32_t>(points.size()) < n; ++row) {
        for (int32_t column = 0; column < columns && static_cast<int32_t>(points.size()) < n; ++column) {
            const auto c = static_cast<float>(column);
            const auto r = static_cast<float>(row);
            // The original already stands for its own cell. A point off the grid matches no cell,
            // and the size tests in the loops then stop at n.
            if (c == ownColumn && r == ownRow) continue;
            // On a 300 x 200 canvas with six copies the cells are 100 x 100, so (120, 30) in
            // column 1, row 0 gets (20, 30) for column 0 and (120, 130) for row 1.
            points.push_back({x + (c - ownColumn) * cellWidth, y + (r - ownRow) * cellHeight});
        }
    }
    while (static_cast<int32_t>(points.size()) < n) points.push_back({x, y});
    return points;
}

std::vector<std::vector<Point3>> MirrorTool::TransformStroke(std::span<const Point3> points) const {
    if (points.empty()) return {};
    if (!Config.Enabled) return {std::vector<Point3>(points.begin(), points.end())};
    // The first point is transformed once just to learn the number of branches.
    std::vector<std::vector<Point3>> branches(TransformPoint(points[0].X, points[0].Y).size());
    for (auto& branch : branches) branch.reserve(points.size());
    for (const Point3& point : points) {
        const std::vector<PointF> copies = TransformPoint(point.X, point.Y);
        for (size_t j = 0; j < std::min(copies.size(), branches.size()); ++j)
            branches[j].push_back({copies[j].X, copies[j].Y, point.Pressure});
    }
    return branches;
}

std::vector<VectorShape> MirrorTool::TransformShape(const VectorShape& shape) const {
    if (!Config.Enabled) return {shape};
    std::vector<VectorShape> copies;

    if (const auto* line = std::get_if<LineShape>(&shape)) {
        // The line's rotation goes into its end points, also for the first copy.
        const float cx = (line->X1 + line->X2) / 2;
        const float cy = (line->Y1 + line->Y2) / 2;
        // Turning the end points about the middle of the line leaves nothing but two points to
        // mirror, so no pose is needed.
        const PointF start = RotatePoint(line->X1, line->Y1, cx, cy, line->Angle);
        const PointF end = RotatePoint(line->X2, line->Y2, cx, cy, line->Angle);
        const std::vector<PointF> starts = TransformPoint(start.X, start.Y);
        const std::vector<PointF> ends = TransformPoint(end.X, end.Y);
        for (size_t i = 0; i < std::min(starts.size(), ends.size()); ++i) {
            LineShape copy = *line;
            copy.X1 = starts[i].X;
            copy.Y1 = starts[i].Y;
            copy.X2 = ends[i].X;
            copy.Y2 = ends[i].Y;
            // The rotation is already in the end points; keeping the angle would turn the line
            // twice.
            copy.Angle = 0;
            copies.emplace_back(std::move(copy));
        }
        return copies;
    }

    if (const auto* path = std::get_if<FreePathShape>(&shape)) {
        const std::vector<PointF> corners1 = TransformPoint(path->X1, path->Y1);
        const std::vector<PointF> corners2 = TransformPoint(path->X2, path->Y2);
        // Starts from the corners, so a path without points still gets its copies.
        size_t count = std::min(corners1.size(), corners2.size());
        std::vector<std::vector<PointF>> points;
        points.reserve(path->Pts.size());
        for (const PointF& p : path->Pts) {
            points.push_back(TransformPoint(p.X, p.Y));
            count = std::min(count, points.back().size());
        }
        for (size_t i = 0; i < count; ++i) {
            FreePathShape copy = *path;
            copy.X1 = corners1[i].X;
            copy.Y1 = corners1[i].Y;
            copy.X2 = corners2[i].X;
            copy.Y2 = corners2[i].Y;
            // points is ordered by path point and then by copy, so k walks the path while i stays
            // on one copy.
            for (size_t k = 0; k < points.size(); ++k) copy.Pts[k] = points[k][i];
            copies.emplace_back(std::move(copy));
        }
        return copies;
    }

    const VectorShapeBase& base = ShapeBase(shape);
    const std::vector<PointF> centres = TransformPoint((base.X1 + base.X2) / 2, (base.Y1 + base.Y2) / 2);
    // Absolute values, since a shape may have been drawn from right to left or upwards; the placed
    // copies have their corners in rising order.
    const float halfWidth = std::abs(base.X2 - base.X1) / 2;
    const float halfHeight = std::abs(base.Y2 - base.Y1) / 2;
    // The first entry is the shape untouched, with its corner order and angle.
    copies.push_back(shape);
    for (size_t i = 1; i < centres.size(); ++i) {
        const CopyPose pose = PoseOfCopy(Config.Axis, Config.Count, i, base.Angle);
        const float hw = pose.Swap ? halfHeight : halfWidth;
        const float hh = pose.Swap ? halfWidth : halfHeight;
        VectorShape copy = shape;
        VectorShapeBase& placed = ShapeBase(copy);
        // A box from (10, 5) to (30, 15) has its centre at (20, 10) and half sizes 10 and 5.
        // Mirrored vertically about x = 100, the centre goes to 180 and the copy spans 170 to 190.
        placed.X1 = centres[i].X - hw;
        placed.Y1 = centres[i].Y - hh;
        placed.X2 = centres[i].X + hw;
        placed.Y2 = centres[i].Y + hh;
        placed.Angle = pose.Angle;
        copies.push_back(std::move(copy));
    }
    return copies;
}

}  // namespace zamo
