/*
 * Traces a polygon along image edges between rough seed points. TraceRing checks its input, snaps
 * the seeds with SnapCore and joins neighbours with TraceCore, which cuts the straight guide into
 * pieces, snaps the joints and lets TracePiece run a least-cost Search in a window around each
 * piece. Build supplies both snapping and searching with edge strength, direction and sub-pixel
 * offset. The Tracer just views the pixels and its methods are const, so no state passes from one
 * span to the next. Where no edge or path is found, the clamped point or a straight line stands
 * in.
 */
#include "engine/MagneticLasso.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <queue>
#include <string>

#include "core/Errors.h"

namespace zamo {

namespace {

constexpr size_t kMaxSeeds = 100000;
constexpr double kMaxBorder = 200000;
constexpr double kMaxTracedSpan = 262144;
// Each piece gets its own window, so the work follows many small boxes instead of one large one. A
// diagonal span of 2560 pixels has a box of about 1810 x 1810; ten pieces of 256 have boxes of
// about 181 x 181, a tenth of the area before margins.
constexpr double kPieceLength = 256;
constexpr float kInf = std::numeric_limits<float>::infinity();

using Points = std::vector<MagneticLassoPoint>;

double Sanitise(double value, double low, double high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : 10.0;
}

double Distance(const MagneticLassoPoint& a, const MagneticLassoPoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

double Length(const Points& points) {
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += Distance(points[i - 1], points[i]);
    return length;
}

double DistanceSquaredToSegment(double px, double py, const MagneticLassoPoint& a, const MagneticLassoPoint& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double lengthSquared = dx * dx + dy * dy;
    // The projection of the point onto the line, held to the segment's ends below. For (5, 3) and
    // the segment (0, 0)-(4, 0), t is 20 / 16 = 1.25, becomes 1, and the result is 1 + 9 = 10. A
    // segment of length 0 uses t = 0, the distance to its single point.
    double t = lengthSquared > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.X + t * dx - px, ey = a.Y + t * dy - py;
    return ex * ex + ey * ey;
}

// Ramer-Douglas-Peucker without recursion; the earliest of equally far
// points survives.
Points Simplify(const Points& points, double tolerance) {
    if (points.size() < 3) return points;
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    // The stack holds index ranges still to be checked. The order they are taken in does not
    // matter, because points are only marked here and are collected in their original order at the
    // end.
    std::vector<std::pair<size_t, size_t>> stack{{0, points.size() - 1}};
    while (!stack.empty()) {
        const auto [first, last] = stack.back();
        stack.pop_back();
        double best = -1;
        size_t index = 0;
        for (size_t i = first + 1; i < last; ++i) {
            const double d = DistanceSquaredToSegment(points[i].X, points[i].Y, points[first], points[last]);
            if (d > best) {
                best = d;
                index = i;
            }
        }
        // Index 0 means the range has no inner point, since inner indices start at 1. The
        // distances are squared, so the tolerance is squared too: at 0.5 a point must lie more
        // than 0.5 away, or 0.25 squared, to survive.
        if (index == 0 || !(best > tolerance * tolerance)) continue;
        keep[index] = true;
        stack.emplace_back(first, index);
        stack.emplace_back(index, last);
    }
    Points kept;
    for (size_t i = 0; i < points.size(); ++i)
        if (keep[i]) kept.push_back(points[i]);
    return kept;
}

// Pieces of at most `limit` pixels of length; neighbours share their joint.
std::vector<Points> Split(const Points& points, double limit) {
    std::vector<Points> pieces;
    if (points.empty()) return pieces;
    Points current{points.front()};
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        MagneticLassoPoint from = points[i - 1];
        const MagneticLassoPoint& to = points[i];
        double rest = Distance(from, to);
        // One long segment can be cut several times: 600 pixels at a limit of 256 give pieces of
        // 256, 256 and 88. A length exactly at the limit is not cut, so no empty piece trails
        // behind it.
        while (length + rest > limit && rest > 0) {
            const double t = (limit - length) / rest;
            const MagneticLassoPoint cut{from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t};
            current.push_back(cut);
            pieces.push_back(std::move(current));
            // The cut ends one piece and starts the next, which is what lets the traced pieces be
            // chained without a gap.
            current = {cut};
            length = 0;
            from = cut;
            rest = Distance(from, to);
        }
        current.push_back(to);
        length += rest;
    }
    pieces.push_back(std::move(current));
    return pieces;
}

// The pixel that holds a coordinate. The far border belongs to the last pixel: with size 100, v =
// 100.0 gives 99. Size must be at least 1, or the clamp's bounds would be reversed.
int64_t PixelCoordinate(int64_t size, double v) {
    if (!std::isfinite(v)) return 0;
    // The inner clamp comes before the cast, because converting a double beyond the range of
    // int64_t is undefined.
    return std::clamp<int64_t>(static_cast<int64_t>(std::clamp(std::floor(v), -1e18, 1e18)), 0, size - 1);
}

// Sobel edges of one window of the image, with non-maximum suppression and
// sub-pixel offsets across the edge.
struct EdgeField {
    // The window's corner and size in image pixels; the arrays below are row by row over the
    // window, one entry per pixel. Nx and Ny hold the unit gradient, which points across the edge,
    // and both are 0 where there is none.
    int64_t X0 = 0, Y0 = 0, W = 0, H = 0;
    std::vector<float> Strength, Nx, Ny, Ox, Oy;
    std::vector<uint8_t> Edge;

    int64_t IndexOf(int64_t x, int64_t y) const {
        if (x < X0 || y < Y0 || x >= X0 + W || y >= Y0 + H) return -1;
        return (y - Y0) * W + (x - X0);
    }

    MagneticLassoPoint Point(int64_t i, int64_t x, int64_t y, float thr) const {
        // Only an edge pixel that reaches the threshold is moved by its sub-pixel offset; other
        // pixels answer with their centre, so a path over flat ground keeps to pixel centres.
        if (Edge[i] && Strength[i] >= thr) return {x + 0.5 + Ox[i], y + 0.5 + Oy[i]};
        return {x + 0.5, y + 0.5};
    }
};

// Thr is on the same 0..1 scale as EdgeField::Strength. Pixels must hold Width x Height x 4 bytes
// and outlive the tracer, since the span owns nothing.
struct Tracer {
    std::span<const uint8_t> Pixels;
    int64_t Width = 0, Height = 0;
    double SearchWidth = 10;
    float Thr = 0.1f;

    bool HasPixels() const { return Width > 0 && Height > 0; }

    std::optional<MagneticLassoPoint> ClampPoint(const MagneticLassoPoint& p) const {
        if (!HasPixels() || !std::isfinite(p.X) || !std::isfinite(p.Y)) return std::nullopt;
        // The upper bounds are the far borders themselves, not the last pixel centres, so a
        // selection can reach the image's outline; PixelCoordinate brings such a point back to a
        // real pixel.
        return MagneticLassoPoint{std::clamp(p.X, 0.0, double(Width)), std::clamp(p.Y, 0.0, double(Height))};
    }

    std::array<float, 4> ReadPremultiplied(int64_t x, int64_t y) const {
        // Coordinates outside the image repeat the nearest border pixel, so the outline of the
        // image does not show up as an edge of its own.
        x = std::clamp<int64_t>(x, 0, Width - 1);
        y = std::clamp<int64_t>(y, 0, Height - 1);
        const uint8_t* p = Pixels.data() + (y * Width + x) * 4;
        const float a = p[3] / 255.0f;
        // Multiplying by alpha keeps the hidden colour of transparent pixels from making edges;
        // alpha is returned as a fourth channel, so a change in opacity alone still counts.
        return {p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a};
    }

    EdgeField Build(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
        // Gradients are computed one pixel beyond the window where the image allows, because the
        // suppression below compares each pixel with its neighbours and would otherwise see false
        // zeros at the window's rim.
        const int64_t gx0 = std::max<int64_t>(0, x0 - 1), gx1 = std::min(Width, x1 + 1);
        const int64_t gy0 = std::max<int64_t>(0, y0 - 1), gy1 = std::min(Height, y1 + 1);
        const int64_t gw = gx1 - gx0, gh = gy1 - gy0;
        std::vector<float> magnitude(static_cast<size_t>(gw * gh)), dirX(magnitude.size()), dirY(magnitude.size());
        for (int64_t y = gy0; y < gy1; ++y) {
            for (int64_t x = gx0; x < gx1; ++x) {
                const auto tl = ReadPremultiplied(x - 1, y - 1), t = ReadPremultiplied(x, y - 1),
                           tr = ReadPremultiplied(x + 1, y - 1), l = ReadPremultiplied(x - 1, y),
                           r = ReadPremultiplied(x + 1, y), bl = ReadPremultiplied(x - 1, y + 1),
                           b = ReadPremultiplied(x, y + 1), br = ReadPremultiplied(x + 1, y + 1);
                float bestGx = 0, bestGy = 0, best = 0;
                for (int c = 0; c < 4; ++c) {
                    const float gx = (2 * r[c] + tr[c] + br[c]) - (2 * l[c] + tl[c] + bl[c]);
                    const float gy = (br[c] + 2 * b[c] + bl[c]) - (tr[c] + tl[c] + 2 * t[c]);
                    const float g2 = gx * gx + gy * gy;
                    // The strongest channel alone decides the gradient. Summing channels could
                    // cancel an edge where one colour rises as another falls.
                    if (g2 > best) {
                        best = g2;
                        bestGx = gx;
                        bestGy = gy;
                    }
                }
                const size_t i = static_cast<size_t>((y - gy0) * gw + (x - gx0));
                const float root = std::sqrt(best);
                // The Sobel weights 1 + 2 + 1 make a full step worth 4, hence the factor 0.25. A
                // corner can give 3 in both directions, or 4.24 in all, which the minimum cuts
                // back to 1.
                magnitude[i] = std::min(1.0f, root * 0.25f);
                // Flat pixels keep the direction (0, 0), which later steps read as having none;
                // dividing by such a small root would only amplify noise.
                if (root > 0.000001f) {
                    dirX[i] = bestGx / root;
                    dirY[i] = bestGy / root;
                }
            }
        }
        auto sample = [&](const std::vector<float>& values, int64_t x, int64_t y) {
            if (x < gx0 || y < gy0 || x >= gx1 || y >= gy1) return 0.0f;
            return values[static_cast<size_t>((y - gy0) * gw + (x - gx0))];
        };
        auto sign = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };

        EdgeField field;
        field.X0 = x0;
        field.Y0 = y0;
        field.W = x1 - x0;
        field.H = y1 - y0;
        const size_t n = static_cast<size_t>(field.W * field.H);
        field.Strength.assign(n, 0);
        field.Nx.assign(n, 0);
        field.Ny.assign(n, 0);
        field.Ox.assign(n, 0);
        field.Oy.assign(n, 0);
        field.Edge.assign(n, 0);
        for (int64_t y = y0; y < y1; ++y) {
            for (int64_t x = x0; x < x1; ++x) {
                const size_t i = static_cast<size_t>((y - y0) * field.W + (x - x0));
                const float s = sample(magnitude, x, y), nx = sample(dirX, x, y), ny = sample(dirY, x, y);
                field.Strength[i] = s;
                field.Nx[i] = nx;
                field.Ny[i] = ny;
                if (nx == 0 && ny == 0) continue;
                // The direction quantised to one of eight neighbours (0.4142 = tan 22.5 degrees).
                const int stepX = std::fabs(ny) * 0.4142f <= std::fabs(nx) ? sign(nx) : 0;
                // For the direction (0.9, 0.3), 0.3 is below 0.9 x 0.4142 = 0.373, so the step is
                // (1, 0). For (0.8, 0.6) both tests pass and the step is (1, 1).
                const int stepY = std::fabs(ny) >= std::fabs(nx) * 0.4142f ? sign(ny) : 0;
                const float before = sample(magnitude, x - stepX, y - stepY);
                const float after = sample(magnitude, x + stepX, y + stepY);
                // Equal neighbours pass, so both pixels of a two-wide ridge stay edges. A strict
                // test on both sides would remove a clean step altogether, since the pixels on
                // either side of it are equally strong.
                if (!(s > 0 && s >= before && s >= after)) continue;
                field.Edge[i] = 1;
                const float d = before - 2 * s + after;
                // The peak of a parabola through the three strengths, at most half a step away.
                // For 0, 1, 1 the curvature d is -1 and m is 0.5; for 1, 1, 0 it is -0.5. The two
                // pixels beside a clean step thus both land on the boundary between them. A nearly
                // flat curve gets no offset.
                const float m = d < -0.000001f ? std::clamp((before - after) * 0.5f / d, -0.5f, 0.5f) : 0.0f;
                field.Ox[i] = m * static_cast<float>(stepX);
                field.Oy[i] = m * static_cast<float>(stepY);
            }
        }
        return field;
    }

    // Gives the best edge point within SearchWidth, the clamped point itself when there is no
    // edge, and nothing only for a non-finite point or an image without pixels.
    std::optional<MagneticLassoPoint> SnapCore(const MagneticLassoPoint& point) const {
        const std::optional<MagneticLassoPoint> p = ClampPoint(point);
        if (!p) return std::nullopt;
        const int64_t ix = PixelCoordinate(Width, p->X), iy = PixelCoordinate(Height, p->Y);
        const auto m = static_cast<int64_t>(std::ceil(SearchWidth)) + 1;
        const int64_t x0 = std::max<int64_t>(0, ix - m), x1 = std::min(Width, ix + m + 1);
        const int64_t y0 = std::max<int64_t>(0, iy - m), y1 = std::min(Height, iy + m + 1);
        if (x0 >= x1 || y0 >= y1) return p;
        const EdgeField field = Build(x0, y0, x1, y1);
        std::optional<MagneticLassoPoint> best;
        double bestScore = 0;
        for (int64_t y = y0; y < y1; ++y) {
            for (int64_t x = x0; x < x1; ++x) {
                const int64_t i = field.IndexOf(x, y);
                const float s = field.Strength[i];
                if (!(s >= Thr) || !field.Edge[i]) continue;
                const double d = Distance({x + 0.5, y + 0.5}, *p);
                if (d > SearchWidth) continue;
                // Distance takes away at most a quarter of the strength. With a radius of 10,
                // strength 0.8 at distance 10 scores 0.6 and loses to 0.65 right under the point.
                const double score = s * (1 - 0.25 * d / SearchWidth);
                // The comparison is strict, so of equal scores the first in row order wins and the
                // result is repeatable.
                if (!best || score > bestScore) {
                    best = field.Point(i, x, y, Thr);
                    bestScore = score;
                }
            }
        }
        return best ? best : p;
    }

    // The price of a step that turns away from the edges at its two ends: 0 when it runs along
    // both tangents, 2/3 when it crosses both at right angles. The absolute value makes walking an
    // edge forwards or backwards cost the same.
    static float DirectionCost(int dx, int dy, float w, std::array<float, 2> t1, std::array<float, 2> t2) {
        // With no tangent at either end the step pays the full 2/3, so flat ground is no cheaper
        // than crossing an edge.
        if ((t1[0] == 0 && t1[1] == 0) || (t2[0] == 0 && t2[1] == 0)) return 2.0f / 3.0f;
        const float lx = dx / w, ly = dy / w;
        const float a = std::acos(std::clamp(std::fabs(t1[0] * lx + t1[1] * ly), 0.0f, 1.0f));
        const float b = std::acos(std::clamp(std::fabs(t2[0] * lx + t2[1] * ly), 0.0f, 1.0f));
        // The two angles add up to at most pi, and pi x 0.21220659 is 2/3.
        return (a + b) * 0.21220659f;
    }

    // Dijkstra over the window's pixels inside the corridor; the path from
    // start to goal as window indices, or none.
    std::optional<std::vector<int64_t>> Search(const EdgeField& field, const std::vector<float>& corridor,
                                               int64_t start, int64_t goal, float r2) const {
        const size_t n = corridor.size();
        std::vector<float> cost(n, kInf);
        std::vector<std::array<float, 2>> tangent(n, {0, 0});
        for (size_t i = 0; i < n; ++i) {
            // A pixel outside the corridor keeps an infinite cost, which the search below treats
            // as a wall.
            if (!std::isfinite(corridor[i])) continue;
            const float s = field.Strength[i];
            const bool edge = s >= Thr && field.Edge[i];
            const float f = std::clamp((s - Thr) / std::max(0.02f, Thr), 0.0f, 1.0f);
            // The corridor holds squared distances, so the root gives the distance from the guide
            // as a fraction of the corridor's radius.
            const float g = std::sqrt(corridor[i] / std::max(1.0f, r2));
            // On the guide with Thr 0.1, an edge pixel of strength 0.2 costs 0.43 x (1 - 0.68) +
            // 0.02 = 0.158, and a flat one 0.43 + 0.43 + 0.02 = 0.88. The fixed 0.02 keeps each
            // cost above 0, so detours along a strong edge are never free.
            cost[i] = (edge ? 0.0f : 1.0f) * 0.43f + (1 - f * (std::min(1.0f, s) * 0.4f + 0.6f)) * 0.43f + 0.02f +
                      std::min(1.0f, g) * 0.4f;
            // The gradient turned by a quarter gives the direction along the edge. Half the
            // threshold is enough here, so a fading edge can still steer the path.
            if (s >= 0.5f * Thr) tangent[i] = {field.Ny[i], -field.Nx[i]};
        }
        static constexpr std::array<std::array<int, 2>, 8> kOffsets{
            {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
        std::vector<float> dist(n, kInf);
        std::vector<int8_t> via(n, -1);
        using Entry = std::pair<float, int64_t>;
        // std::greater puts the cheapest entry on top; equal costs are taken by lower index, which
        // keeps the path repeatable.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        dist[static_cast<size_t>(start)] = 0;
        queue.emplace(0.0f, start);
        while (!queue.empty()) {
            const auto [key, current] = queue.top();
            queue.pop();
            // An improved pixel is pushed again instead of being updated in the queue. Its older
            // entries then carry a higher key than dist and are skipped here.
            if (key > dist[static_cast<size_t>(current)]) continue;
            // Steps never have a negative cost, so the goal's distance is final once it is taken
            // from the queue.
            if (current == goal) break;
            const int64_t cx = current % field.W, cy = current / field.W;
            for (size_t k = 0; k < kOffsets.size(); ++k) {
                const int dx = kOffsets[k][0], dy = kOffsets[k][1];
                const int64_t x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= field.W || y >= field.H) continue;
                const auto next = static_cast<size_t>(y * field.W + x);
                if (!std::isfinite(cost[next])) continue;
                const float w = dx != 0 && dy != 0 ? 1.4142135f : 1.0f;
                // The entered pixel is charged by the length of the step, so a diagonal pays 1.414
                // times its cost; the turning price is added once per step whatever its length.
                const float candidate =
                    cost[next] * w + dist[static_cast<size_t>(current)] +
                    DirectionCost(dx, dy, w, tangent[static_cast<size_t>(current)], tangent[next]) * 0.14f;
                if (candidate < dist[next]) {
                    dist[next] = candidate;
                    via[next] = static_cast<int8_t>(k);
                    queue.emplace(candidate, static_cast<int64_t>(next));
                }
            }
        }
        if (!std::isfinite(dist[static_cast<size_t>(goal)])) return std::nullopt;
        std::vector<int64_t> path{goal};
        int64_t at = goal;
        // Walks back from the goal by undoing the stored step of each pixel. A path visits no
        // pixel twice, so n steps are enough and the count bounds the loop.
        for (size_t steps = 0; at != start; ++steps) {
            if (steps >= n || via[static_cast<size_t>(at)] < 0) return std::nullopt;
            const auto& o = kOffsets[static_cast<size_t>(via[static_cast<size_t>(at)])];
            const int64_t x = at % field.W - o[0], y = at / field.W - o[1];
            if (x < 0 || y < 0 || x >= field.W || y >= field.H) return std::nullopt;
            at = y * field.W + x;
            path.push_back(at);
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

    Points TracePiece(const Points& piece, const MagneticLassoPoint& from, const MagneticLassoPoint& to) const {
        const Points straight{from, to};
        int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX, maxX = -1, maxY = -1;
        auto include = [&](const MagneticLassoPoint& p) {
            const int64_t x = PixelCoordinate(Width, p.X), y = PixelCoordinate(Height, p.Y);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        };
        include(from);
        include(to);
        for (const MagneticLassoPoint& p : piece) include(p);
        // The corridor is a little wider than the snap radius, since the ends may have been
        // snapped off the guide. At a radius of 10, r is 11.5 and the window's margin is 13.
        const double r = SearchWidth + 1.5;
        const auto margin = static_cast<int64_t>(std::ceil(r)) + 1;
        const int64_t x0 = std::max<int64_t>(0, minX - margin), x1 = std::min(Width, maxX + 1 + margin);
        const int64_t y0 = std::max<int64_t>(0, minY - margin), y1 = std::min(Height, maxY + 1 + margin);
        if (x0 >= x1 || y0 >= y1) return straight;

        const EdgeField field = Build(x0, y0, x1, y1);
        const int64_t start = field.IndexOf(PixelCoordinate(Width, from.X), PixelCoordinate(Height, from.Y));
        const int64_t goal = field.IndexOf(PixelCoordinate(Width, to.X), PixelCoordinate(Height, to.Y));
        if (start < 0 || goal < 0) return straight;

        std::vector<float> corridor(static_cast<size_t>(field.W * field.H), kInf);
        const double r2 = r * r;
        // Each guide segment; a single guide point is a segment of length 0.
        for (size_t k = 0; k + 1 < std::max<size_t>(piece.size(), 2); ++k) {
            const MagneticLassoPoint& a = piece[k];
            const MagneticLassoPoint& b = piece[std::min(k + 1, piece.size() - 1)];
            // The box around the segment is clipped to the window, so IndexOf cannot give -1 in
            // the loop below.
            const int64_t bx0 = std::max(x0, static_cast<int64_t>(std::floor(std::min(a.X, b.X) - r)));
            const int64_t bx1 = std::min(x1 - 1, static_cast<int64_t>(std::ceil(std::max(a.X, b.X) + r)));
            const int64_t by0 = std::max(y0, static_cast<int64_t>(std::floor(std::min(a.Y, b.Y) - r)));
            const int64_t by1 = std::min(y1 - 1, static_cast<int64_t>(std::ceil(std::max(a.Y, b.Y) + r)));
            for (int64_t y = by0; y <= by1; ++y)
                for (int64_t x = bx0; x <= bx1; ++x) {
                    const double d2 = DistanceSquaredToSegment(x + 0.5, y + 0.5, a, b);
                    float& stored = corridor[static_cast<size_t>(field.IndexOf(x, y))];
                    // Where segments overlap, the nearest one sets the distance; pixels beyond r
                    // stay infinite.
                    if (d2 <= r2 && d2 < stored) stored = static_cast<float>(d2);
                }
        }
        // The ends must be passable even if snapping took them out of the corridor: an infinite
        // cost at the goal would leave it out of reach and turn the piece into a straight line.
        corridor[static_cast<size_t>(start)] = 0;
        corridor[static_cast<size_t>(goal)] = 0;

        const std::optional<std::vector<int64_t>> path = Search(field, corridor, start, goal, static_cast<float>(r2));
        // Both ends in one pixel give a path of a single entry; the straight line still supplies
        // the two points that TraceCore relies on.
        if (!path || path->size() < 2) return straight;
        Points traced;
        traced.reserve(path->size());
        for (const int64_t i : *path) traced.push_back(field.Point(i, x0 + i % field.W, y0 + i / field.W, Thr));
        // The exact ends replace the pixel positions, so the next piece starts on precisely the
        // same point.
        traced.front() = from;
        traced.back() = to;
        return traced;
    }

    // Empty only when an end cannot be clamped; otherwise the result starts at the clamped from
    // and ends at the clamped to, and callers may drop its first point as a repeat.
    Points TraceCore(const MagneticLassoPoint& from, const MagneticLassoPoint& to) const {
        const std::optional<MagneticLassoPoint> a = ClampPoint(from), b = ClampPoint(to);
        if (!a || !b) return {};
        const Points guide = Simplify({*a, *b}, 0.5);
        if (Length(guide) > kMaxTracedSpan) return guide;
        Points span{*a};
        const std::vector<Points> pieces = Split(guide, kPieceLength);
        MagneticLassoPoint start = *a;
        for (size_t k = 0; k < pieces.size(); ++k) {
            // Inner joints are cuts on the straight guide, so they are snapped to an edge first;
            // the last piece must end on b itself.
            const MagneticLassoPoint end = k + 1 == pieces.size() ? *b : SnapCore(pieces[k].back()).value_or(*b);
            const Points piece = TracePiece(pieces[k], start, end);
            // The first point of a piece is already the last of the span.
            span.insert(span.end(), piece.begin() + 1, piece.end());
            start = end;
        }
        return Simplify(span, 0.5);
    }
};

void Dimensions(std::span<const uint8_t> pixels, int32_t width, int32_t height) {
    const auto length = static_cast<int64_t>(pixels.size());
    // Tested before the general size check so that an empty image gets the clearer message.
    if ((width == 0 || height == 0) && length != 0)
        throw ArgumentError("An empty image takes an empty buffer, not " + std::to_string(length) + " bytes.",
                            "pixels");
    const int64_t expected = int64_t{width} * height * 4;
    if (length != expected)
        throw ArgumentError("The buffer must hold width \u00b7 height \u00b7 4 = " + std::to_string(expected) +
                                " bytes for a " + std::to_string(width) + "\u00d7" + std::to_string(height) +
                                " image, not " + std::to_string(length) + ".",
                            "pixels");
    // One negative side already fails the size check, but two give a positive product: -2 x -3 x 4
    // is 24 and would match a buffer of 24 bytes.
    if (width < 0 || height < 0)
        throw ArgumentError(
            "Image dimensions must fit 32 bits (" + std::to_string(width) + "\u00d7" + std::to_string(height) + ").",
            "width");
}

}  // namespace

MagneticLassoOptions::MagneticLassoOptions(double width, double contrast)
    : width_(Sanitise(width, 1, 256)), contrast_(Sanitise(contrast, 1, 100)) {}

namespace MagneticLasso {

std::vector<MagneticLassoPoint> TraceRing(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                          const std::vector<MagneticLassoPoint>* seeds, bool open,
                                          std::optional<MagneticLassoOptions> options) {
    if (!seeds) throw ArgumentNullError("seeds");
    Dimensions(pixels, width, height);
    if (seeds->size() < 3) throw ArgumentError("needs at least 3 points", "seeds");
    if (seeds->size() > kMaxSeeds) throw ArgumentError("at most " + std::to_string(kMaxSeeds) + " points", "seeds");

    // The contrast in per cent becomes a strength on the next line: 10 gives a threshold of 0.1.
    const MagneticLassoOptions effective = options.value_or(MagneticLassoOptions::Default()).Effective();
    const Tracer tracer{pixels, width, height, effective.Width(), static_cast<float>(effective.Contrast() / 100)};
    // Nothing to follow in an image of at most one pixel.
    if (int64_t{width} * height <= 1) return {};

    Points clamped = *seeds;
    // Clamping comes before measuring, so a seed far outside counts only up to the image's border:
    // at width 100, an X of 5000 counts as 100.
    for (MagneticLassoPoint& p : clamped) {
        if (std::isfinite(p.X)) p.X = std::clamp(p.X, 0.0, double(width));
        if (std::isfinite(p.Y)) p.Y = std::clamp(p.Y, 0.0, double(height));
    }
    // The closing edge counts towards the limit for an open ring too.
    if (Length(clamped) + Distance(clamped.back(), clamped.front()) > kMaxBorder)
        throw ArgumentError("the border is longer than " + std::to_string(static_cast<int64_t>(kMaxBorder)) + " px",
                            "seeds");

    // Seeds that SnapCore gives no point for, those with a non-finite coordinate, drop out, and
    // their neighbours are joined directly.
    Points snapped;
    for (const MagneticLassoPoint& p : clamped)
        if (const std::optional<MagneticLassoPoint> s = tracer.SnapCore(p)) snapped.push_back(*s);
    if (snapped.empty()) throw ArgumentError("the image has no pixels or every seed point is non-finite", "seeds");

    Points ring{snapped.front()};
    // Each span begins on the ring's current last point, so that point is skipped. Two seeds that
    // snapped to the same place add it a second time.
    auto append = [&](const MagneticLassoPoint& from, const MagneticLassoPoint& to) {
        const Points span = tracer.TraceCore(from, to);
        if (!span.empty()) ring.insert(ring.end(), span.begin() + 1, span.end());
    };
    for (size_t i = 1; i < snapped.size(); ++i) append(snapped[i - 1], snapped[i]);
    if (!open) {
        append(snapped.back(), snapped.front());
        // The closing span ends on the first point again.
        if (ring.size() > 1) ring.pop_back();
    }
    return ring;
}

}  // namespace MagneticLasso
}  // namespace zamo
