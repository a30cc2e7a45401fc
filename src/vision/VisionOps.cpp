/*
 * Turns an RGBA image plus a click or box into a selection mask, and turns masks into outlines.
 * RunObjectSegmentTask validates the buffer and asks the runner first; when that yields no usable
 * mask it calls SamFallback, which handles a box itself and passes a point to FloodFillMask.
 * TraceMooreNeighborIslands is a separate step on a finished mask. They all share the row-major
 * layout, pixel y * width + x, with four bytes per pixel in the image and one in the mask.
 */
#include "vision/VisionOps.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "core/Errors.h"

namespace zamo::VisionOps {

std::vector<uint8_t> RunObjectSegmentTask(const std::string& modelPath, std::span<const uint8_t> imgBytes,
                                          uint32_t width, uint32_t height, std::optional<SegmentPoint> point,
                                          std::optional<SegmentBox> box, MobileSamRunner& runner) {
    const uint64_t bytes = uint64_t{width} * height * 4;
    if (width == 0 || height == 0 || bytes >= 0x7FFFFFFFu || bytes != imgBytes.size())
        throw ArgumentError("Image buffer dimensions do not match the supplied RGBA pixels.", "imgBytes");
    const std::optional<std::string> path = modelPath.empty() ? std::nullopt : std::optional(modelPath);
    // A mask of any size other than one byte per pixel is dropped like a missing one, so callers
    // can index the result by pixel without checking it.
    if (runner.IsAvailable(path))
        if (auto mask = runner.Segment(imgBytes, width, height, point, path, box);
            mask && mask->size() == uint64_t{width} * height)
            return std::move(*mask);
    return SamFallback(imgBytes, width, height, point, box);
}

std::vector<uint8_t> SamFallback(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                 std::optional<SegmentPoint> point, std::optional<SegmentBox> box) {
    std::vector<uint8_t> mask(size_t{width} * height, 0);
    if (rgba.size() < mask.size() * 4) return mask;
    // A box takes precedence: when both are given, the point is ignored here.
    if (box) {
        const uint64_t x0 = box->X, y0 = box->Y;
        // Clips the box to the image: X 90 and Width 20 in a 100 wide image end at 100. A box that
        // starts on or past the edge leaves nothing and returns the blank mask.
        const uint64_t x1 = std::min<uint64_t>(width, x0 + box->Width),
                       y1 = std::min<uint64_t>(height, y0 + box->Height);
        if (x1 <= x0 || y1 <= y0) return mask;
        // The ring is a tenth of the shorter side but at least 2 pixels: a 50 x 30 box gets 3, a
        // 12 x 8 box gets 2. With a side of 4 or less it covers the whole box.
        const uint64_t ring = std::max<uint64_t>(2, std::min(y1 - y0, x1 - x0) / 10);
        uint64_t sum[3] = {}, count = 0;
        for (uint64_t y = y0; y < y1; ++y)
            for (uint64_t x = x0; x < x1; ++x)
                if (x < x0 + ring || x >= x1 - ring || y < y0 + ring || y >= y1 - ring) {
                    for (int c = 0; c < 3; ++c) sum[c] += rgba[4 * (y * width + x) + c];
                    ++count;
                }
        count = std::max<uint64_t>(count, 1);
        // Signed, because the subtractions below may go negative before llabs.
        const int64_t mean[3] = {int64_t(sum[0] / count), int64_t(sum[1] / count), int64_t(sum[2] / count)};
        bool any = false;
        for (uint64_t y = y0; y < y1; ++y)
            for (uint64_t x = x0; x < x1; ++x) {
                const uint8_t* p = &rgba[4 * (y * width + x)];
                // The division truncates, so channel differences summing to 107 give 35 and stay
                // outside, while 108 gives 36 and is marked.
                const int64_t diff =
                    (std::llabs(p[0] - mean[0]) + std::llabs(p[1] - mean[1]) + std::llabs(p[2] - mean[2])) / 3;
                if (diff > 35) mask[y * width + x] = 255, any = true;
            }
        if (!any)
            for (uint64_t y = y0; y < y1; ++y) std::fill_n(mask.begin() + int64_t(y * width + x0), x1 - x0, 255);
        return mask;
    }
    if (point) FloodFillMask(rgba, width, height, point->X, point->Y, mask, 36);
    return mask;
}

// Breadth-first fill that compares each pixel with the seed, not with its neighbour, so a slow
// gradient cannot carry it away: seed 100 with tolerance 36 accepts 136 and rejects 137. It only
// ever writes 255, so earlier marks in the mask stay.
void FloodFillMask(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                   std::span<uint8_t> mask, uint8_t tolerance) {
    const uint64_t n = uint64_t{width} * height;
    if (x >= width || y >= height || rgba.size() < n * 4 || mask.size() < n) return;
    const uint8_t* seed = &rgba[4 * (uint64_t{y} * width + x)];
    const uint8_t seedColour[3] = {seed[0], seed[1], seed[2]};
    // Marked when queued, so each pixel enters the queue once; the set of
    // pixels reached is the same as testing on the way out.
    std::vector<uint8_t> visited(n, 0);
    std::deque<uint64_t> queue{uint64_t{y} * width + x};
    visited[queue.front()] = 1;
    while (!queue.empty()) {
        const uint64_t i = queue.front();
        queue.pop_front();
        const uint8_t* p = &rgba[4 * i];
        if (std::abs(p[0] - seedColour[0]) > tolerance || std::abs(p[1] - seedColour[1]) > tolerance ||
            std::abs(p[2] - seedColour[2]) > tolerance)
            continue;
        mask[i] = 255;
        const uint64_t px = i % width, py = i / width;
        // The index may have wrapped below zero at an edge; testing inside first keeps it from
        // being used.
        const auto push = [&](bool inside, uint64_t j) {
            if (inside && !visited[j]) visited[j] = 1, queue.push_back(j);
        };
        // Without the column tests a row would leak into the next: at width 10, pixel 20 is in
        // column 0 and 19 ends the row above.
        push(px > 0, i - 1);
        push(px + 1 < width, i + 1);
        push(py > 0, i - width);
        push(py + 1 < height, i + width);
    }
}

std::vector<Outline> TraceMooreNeighborIslands(std::span<const uint8_t> mask, uint32_t width, uint32_t height,
                                               int32_t step) {
    std::vector<Outline> outlines;
    const uint64_t n = uint64_t{width} * height;
    if (width == 0 || height == 0 || mask.size() != n) return outlines;
    // Clockwise from up, with y growing downwards: 0 is up, 2 right, 4 down, 6 left.
    static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const size_t s = step >= 2 ? size_t(step) : 1;
    const int64_t w = width, h = height;
    const auto set = [&](int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < w && y < h && mask[y * w + x] > 128; };
    // No boundary walk is longer than four visits of every pixel; the cap
    // only guards against a fault, it never cuts a real outline short.
    const uint64_t cap = 4 * n + 8;
    std::vector<uint8_t> visited(n, 0);
    std::vector<uint64_t> stack;
    for (int64_t sy = 0; sy < h; ++sy)
        for (int64_t sx = 0; sx < w; ++sx) {
            if (!set(sx, sy) || visited[sy * w + sx]) continue;
            Outline outline;
            int64_t cx = sx, cy = sy;
            // The scan meets an island at a pixel whose left neighbour is unset, so the search
            // starts there, at direction 6.
            int d = 6, first = -1;
            for (uint64_t moves = 0; moves <= cap; ++moves) {
                outline.emplace_back(int32_t(cx), int32_t(cy));
                int found = -1;
                for (int k = 0; k < 8 && found < 0; ++k)
                    if (set(cx + dx[(d + k) % 8], cy + dy[(d + k) % 8])) found = (d + k) % 8;
                if (found < 0) break;
                // Done when the walk leaves the start the way it first did:
                // a start reached again from a spur is passed through.
                if (cx == sx && cy == sy) {
                    if (found == first) {
                        outline.pop_back();
                        break;
                    }
                    if (first < 0) first = found;
                }
                cx += dx[found], cy += dy[found];
                // Backs up two directions from the move: after going right (2) the next search
                // starts at up (0), which keeps the walk on the outer edge.
                d = (found + 6) % 8;
            }
            if (outline.size() > 2) {
                Outline kept;
                for (size_t i = 0; i < outline.size(); i += s) kept.push_back(outline[i]);
                // A 2 x 2 block traces as (0,0), (1,0), (1,1), (0,1). Step 1 keeps all four and
                // adds (0,0); step 2 keeps (0,0), (1,1) and adds (0,0).
                if (kept.back() != outline.front()) kept.push_back(outline.front());
                outlines.push_back(std::move(kept));
            }
            // Marks everything 4-connected to the start, so the scan does not trace again from
            // those pixels.
            stack.assign(1, uint64_t(sy * w + sx));
            visited[sy * w + sx] = 1;
            while (!stack.empty()) {
                const uint64_t i = stack.back();
                stack.pop_back();
                const int64_t x = int64_t(i % width), y = int64_t(i / width);
                const std::pair<int64_t, int64_t> next[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& [nx, ny] : next)
                    if (set(nx, ny) && !visited[ny * w + nx])
                        visited[ny * w + nx] = 1, stack.push_back(uint64_t(ny * w + nx));
            }
        }
    return outlines;
}

}  // namespace zamo::VisionOps
