// A process with unsaved work, for the crash tests: it opens a 64 x 48
// document and, edit after edit, paints one more row and lets the recovery
// timer of the real main view model run (on a virtual clock), waiting for
// its worker to write the draft into the configuration folder the
// environment names. It prints "drafted N" after the draft of edit N and
// goes on until it is killed.
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/Engine.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecoveryDrafts.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"

int main() {
    using namespace zamo;
    ManualUiDispatcher ui;
    EngineManager engines(ui);
    MainViewModel viewModel(engines, ui);
    auto service = engines.OpenEmpty(64, 48);
    MutableEngine(service).MutableDocument().Name = "Probe";
    viewModel.Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    for (uint32_t edit = 1;; ++edit) {
        // Unsaved work, written straight into the pixels: the draft, not the
        // presentation, is what the probe checks.
        Document& document = MutableEngine(service).MutableDocument();
        Layer& layer = *document.Layers.back();
        const uint32_t row = (edit - 1) % layer.Height;
        for (uint32_t x = 0; x < layer.Width; ++x) {
            uint8_t* pixel = layer.Pixels.data() + (static_cast<size_t>(row) * layer.Width + x) * 4;
            pixel[0] = 255, pixel[1] = static_cast<uint8_t>(edit), pixel[2] = 0, pixel[3] = 255;
        }
        document.Modified = true;
        // Told as every edit tells it, so the recovery timer sees a change.
        service->NotifyDocumentChanged();
        ui.AdvanceBy(std::chrono::seconds(15));
        // The draft is written on a worker: wait for its result to come back.
        ui.RunUntil(
            [&] { return !viewModel.Features().FilesFeature().Recovery().RecoveryService().IsCaptureRunning(); });
        std::printf("drafted %u\n", edit);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
