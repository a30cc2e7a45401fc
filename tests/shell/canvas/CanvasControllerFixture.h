#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "shell/canvas/CanvasController.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ManualUiDispatcher.h"

// The canvas headless over a real engine: a 200 x 100 document with a red
// brush, a clock the test moves, and a workspace that keeps the tool.
namespace zamo {

// A clock that moves only when told, or by a fixed step at every reading
// (so a timed flush takes exactly that step).
class SteppedClock final : public ICanvasClock {
public:
    std::chrono::steady_clock::time_point Now() const override {
        now_ += step_;
        return now_;
    }
    void SetStep(std::chrono::milliseconds step) { step_ = step; }
    void Advance(std::chrono::milliseconds by) { now_ += by; }

private:
    mutable std::chrono::steady_clock::time_point now_{};
    std::chrono::milliseconds step_{0};
};

// The workspace as the main view model keeps it: the tool, its spring-loaded
// switch, the brush size, the status coordinates and the history commands.
class ToolKeepingWorkspace final : public ICanvasWorkspace {
public:
    explicit ToolKeepingWorkspace(EngineService* engine) : engine_(engine) {}
    ToolKind CurrentTool() const override { return tool_; }
    void SetCurrentTool(ToolKind tool) override { tool_ = tool; }
    void BeginSpringLoadedTool(ToolKind tool) override {
        if (!remembered_) remembered_ = tool_;
        tool_ = tool;
    }
    void EndSpringLoadedTool() override {
        if (!remembered_) return;
        tool_ = *remembered_;
        remembered_.reset();
    }
    void KeepSpringLoadedTool() override { remembered_.reset(); }
    bool IsSpringLoadedToolActive() const override { return remembered_.has_value(); }
    float StrokeSize() const override { return strokeSize_; }
    void SetStrokeSize(float size) override { strokeSize_ = size; }
    void UpdateCursorCoordinates(int32_t x, int32_t y) override {
        cursorText = std::to_string(x) + ", " + std::to_string(y);
    }
    void ClearCursorCoordinates() override { cursorText = "- , -"; }
    void Undo() override { engine_->Undo(); }
    void Redo() override { engine_->Redo(); }
    void ShowStatus(std::string_view key, std::vector<std::string>) override { statusKeys.emplace_back(key); }
    void ReportCloneResult(std::optional<int32_t> error) override { toolResults.push_back(error); }
    void ReportRecolorResult(std::optional<int32_t> error) override { toolResults.push_back(error); }

    std::string cursorText;
    std::vector<std::string> statusKeys;
    std::vector<std::optional<int32_t>> toolResults;

private:
    EngineService* engine_;
    ToolKind tool_ = ToolKind::Brush;
    std::optional<ToolKind> remembered_;
    float strokeSize_ = 20;
};

inline PointerInput Left(double x, double y, bool down = true, KeyModifiers mods = KeyModifiers::None) {
    PointerInput p;
    p.Position = {x, y};
    p.Buttons = down ? PointerButtons::Left : PointerButtons::None;
    p.ChangedButton = PointerButtons::Left;
    p.Modifiers = mods;
    return p;
}

inline PointerInput Buttons(double x, double y, PointerButtons held, PointerButtons changed) {
    PointerInput p;
    p.Position = {x, y};
    p.Buttons = held;
    p.ChangedButton = changed;
    return p;
}

class CanvasControllerFixture : public ::testing::Test {
protected:
    // A 200 x 100 document shown at zoom 1 in a 200 x 100 control: control
    // points are document points.
    CanvasControllerFixture() : service(ui, 200, 100), canvas(ui, clock), workspace(&service) {
        BrushTip tip;
        tip.Size = 6;
        service.SetBrush(tip, {255, 0, 0, 255}, false);
        service.RefreshComposite();
        canvas.SetViewport(200, 100);
        canvas.SetEngine(&service);
        canvas.Camera().PrepareFrame(1.0, true);
    }
    void SetUp() override { StrokeRealtimePolicy::SetMode(StrokePreviewMode::Normal); }
    void TearDown() override {
        StrokeRealtimePolicy::SetMode(StrokePreviewMode::Auto);
        HoldKeyTools::ResetToDefaultBindings();
    }

    std::vector<uint8_t> Pixels() const { return *service.CompositeBytes(); }

    ManualUiDispatcher ui;
    SteppedClock clock;
    EngineService service;
    CanvasController canvas;
    ToolKeepingWorkspace workspace;
};

// The same drag painted by hand: the press, every sample, the end.
inline std::vector<uint8_t> ReferenceStroke(float x0, float x1, float y, int moves) {
    ManualUiDispatcher ui;
    EngineService reference(ui, 200, 100);
    BrushTip tip;
    tip.Size = 6;
    reference.SetBrush(tip, {255, 0, 0, 255}, false);
    reference.RefreshComposite();
    reference.BeginStroke(x0, y, 1);
    std::vector<EngineService::StrokeSample> samples;
    for (int i = 1; i <= moves; ++i) samples.push_back({x0 + (x1 - x0) * i / moves, y, 1});
    reference.StrokeBatch(samples);
    reference.EndStroke();
    return *reference.CompositeBytes();
}

}  // namespace zamo
