/*
 * Turns a finished click or drag into an object mask in three stages. StartSegmentation checks the
 * canvas, builds a prompt in document pixels and, for a merge, copies the selection as it is at
 * that moment. RunSegmentation, a coroutine, gives the prompt to the provider in the background;
 * once resumed it checks that the controller, the mask and the engine still fit the request before
 * it writes anything. Only then is the mask stored through the engine and announced with
 * SelectionChanged(true). CountIslands just supplies a number for the closing status text.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/SelectionController.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/Task.h"
#include "shell/mvvm/UiAwait.h"

// Smart Select and Vision Select: a click (a point prompt) or a drag (a box
// prompt) asks the object segmenter, on a worker thread over a copy of the
// composite, for the object's mask; it becomes the selection only if the
// same document at the same size is still shown when the answer comes.
namespace zamo {

namespace {

// The 8-connected areas of at least minimumPixels selected pixels.
int64_t CountIslands(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height, int64_t minimumPixels) {
    // A flood fill with its own stack instead of recursion, so that one area of millions of pixels
    // cannot exhaust the call stack.
    std::vector<uint8_t> seen(mask.size(), 0);
    std::vector<size_t> stack;
    int64_t islands = 0;
    for (size_t start = 0; start < mask.size(); ++start) {
        if (mask[start] == 0 || seen[start]) continue;
        int64_t pixels = 0;
        stack.assign({start});
        seen[start] = 1;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            ++pixels;
            const int64_t x = static_cast<int64_t>(i % width), y = static_cast<int64_t>(i / width);
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dx = -1; dx <= 1; ++dx) {
                    const int64_t nx = x + dx, ny = y + dy;
                    // Without the column test a neighbour would wrap to another row: at width 10,
                    // the pixel right of x = 9 would be index 10, the start of the next row.
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const size_t n = static_cast<size_t>(ny) * width + static_cast<size_t>(nx);
                    if (mask[n] != 0 && !seen[n]) {
                        // Marked when pushed, not when popped, so a pixel reached from several
                        // neighbours is stacked and counted once.
                        seen[n] = 1;
                        stack.push_back(n);
                    }
                }
        }
        // With a minimum of 4, areas of 3 and 50 pixels count as one island.
        if (pixels >= minimumPixels) ++islands;
    }
    return islands;
}

}  // namespace

void SelectionController::StartSegmentation(PointF start, PointF end, bool merge) {
    EngineService* engine = context_.Engine();
    if (!engine || !segmentation_) return;
    const uint32_t width = engine->CanvasWidth(), height = engine->CanvasHeight();
    const std::shared_ptr<const std::vector<uint8_t>> composite = engine->DocumentCompositeBytes();
    // Four bytes per pixel are expected. The product starts in size_t, so a large canvas does not
    // overflow 32 bits. A mismatch ends the request without a status.
    if (width == 0 || height == 0 || !composite || composite->size() != size_t{width} * height * 4) return;
    SegmentationPrompt prompt;
    prompt.CanvasWidth = width;
    prompt.CanvasHeight = height;
    prompt.Pixels = std::make_shared<const std::vector<uint8_t>>(*composite);
    // Both axes must stay under 4 document pixels for a click: a drag of 3 by 3 is a point at its
    // start, one of 3 by 4 is a box.
    if (std::fabs(end.X - start.X) < 4 && std::fabs(end.Y - start.Y) < 4) {
        prompt.Point = context_.ClampToCanvas(start);
    } else {
        // Clamps before the cast, since converting a negative float to unsigned is undefined. The
        // low end stops at size - 1 and the high end at size, so the box stays inside and is never
        // empty: for size 100, -5 to 30.7 gives start 0 and length 30, and 110 to 140 gives start
        // 99 and length 1.
        auto span = [](float a, float b, uint32_t size) {
            const auto lo = static_cast<uint32_t>(std::clamp(std::min(a, b), 0.0f, static_cast<float>(size - 1)));
            const auto hi = static_cast<uint32_t>(std::clamp(std::max(a, b), 0.0f, static_cast<float>(size)));
            return std::pair{lo, hi > lo ? hi - lo : 1u};
        };
        const auto [x, w] = span(start.X, end.X, width);
        const auto [y, h] = span(start.Y, end.Y, height);
        prompt.BoxPrompt = SegmentationPrompt::Box{x, y, w, h};
    }
    std::optional<std::vector<uint8_t>> existing;
    if (const std::vector<uint8_t>* mask = engine->GetSelectionMask(); merge && mask) existing = *mask;
    RunSegmentation(std::move(prompt), std::move(existing));
}

// Both parameters are taken by value because they must live in the coroutine's frame after
// StartSegmentation has returned.
Task<void> SelectionController::RunSegmentation(SegmentationPrompt prompt,
                                                std::optional<std::vector<uint8_t>> existing) {
    // This reference keeps the provider alive for the worker even if the controller is destroyed
    // during the await.
    const std::shared_ptr<ISegmentationProvider> provider = segmentation_;
    const std::weak_ptr<bool> alive = context_.Alive();
    EngineService* const requested = context_.Engine();
    const uint32_t width = prompt.CanvasWidth, height = prompt.CanvasHeight;
    if (ICanvasWorkspace* workspace = context_.Workspace()) {
        workspace->SetAiBusy(true);
        workspace->ShowStatus("Code.Status.ComputingTheObjectSelection");
    }
    // The work holds plain pointers into this frame, which outlives it; the
    // failure comes back as a value, so nothing is caught around the await.
    struct Outcome {
        std::vector<uint8_t> Mask;
        std::optional<std::string> Failure;
    };
    const auto work = [segmenter = provider.get(), request = &prompt]() -> Outcome {
        try {
            return {segmenter->Segment(*request), std::nullopt};
        } catch (const std::exception& e) {
            return {{}, std::string(e.what())};
        }
    };
    Outcome outcome = co_await RunInBackground(context_.Ui(), work);
    std::vector<uint8_t> mask = std::move(outcome.Mask);
    bool failed = outcome.Failure.has_value();
    std::string failure = outcome.Failure.value_or(std::string{});
    // The canvas may be gone by now; the document it showed is compared by
    // identity only.
    if (const auto a = alive.lock(); !a || !*a) co_return;
    // Fetched again after the await, since either may have changed while the worker ran.
    ICanvasWorkspace* workspace = context_.Workspace();
    EngineService* engine = context_.Engine();
    // Cleared ahead of the checks below, so that each of their early returns leaves the busy state
    // off.
    if (workspace) workspace->SetAiBusy(false);
    // One byte per pixel of the requested size. A failure from the provider keeps its own message.
    if (!failed && mask.size() != size_t{width} * height) {
        failed = true;
        failure = "Selection mask dimensions do not match the document canvas.";
    }
    if (failed) {
        if (workspace) {
            workspace->SetLastServerErrorMessage(failure);
            workspace->ShowStatus("Code.Status.SmartSelectError0", {failure});
        }
        co_return;
    }
    if (engine != requested || !engine || engine->CanvasWidth() != width || engine->CanvasHeight() != height) {
        if (workspace) workspace->ShowStatus("Code.Status.SmartSelectCancelledTheActiveDocumentChanged");
        co_return;
    }
    // The larger value wins, so 90 merged with 200 stays 200. If the sizes differ, the new mask
    // replaces the selection.
    if (existing && existing->size() == mask.size())
        for (size_t i = 0; i < mask.size(); ++i) mask[i] = std::max(mask[i], (*existing)[i]);
    engine->SetSelectionMask(mask);
    SelectionChanged(true);
    if (!workspace) co_return;
    // Counted after the merge, so the status covers the earlier selection too.
    const auto selected =
        static_cast<int64_t>(std::count_if(mask.begin(), mask.end(), [](uint8_t v) { return v != 0; }));
    if (selected == 0)
        workspace->ShowStatus("Code.Status.NoObjectCouldBeSelectedTryAnotherPointOrRectangl");
    else
        // Each count takes its own form ("1 pixel in 2 object areas").
        workspace->ShowStatus(
            "Code.Status.SmartSelect0In1Selected",
            {I18n::T("Code.Counts.SelectedPixels", std::to_string(selected)),
             I18n::T("Code.Counts.ObjectAreas", std::to_string(CountIslands(mask, width, height, 4)))});
}

}  // namespace zamo
