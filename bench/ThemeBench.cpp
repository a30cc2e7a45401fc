// A theme switch with 200 live widgets (labels, buttons, check boxes, menus)
// offscreen: the time from the view model's SetTheme to the restyled and
// repainted window, for a switch within one variant and for a light/dark
// flip. The counters show the style-sheet applications per switch (one) and
// the most polishes any one widget saw per switch, against what a single
// style-sheet application costs it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <memory>

#include "BenchApplication.h"
#include "app/theme/ThemeStyler.h"
#include "app/theme/ZamoStyle.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

QApplication& Application() { return bench::Application("zamo_bench_theme"); }

void ThemeSwitch(benchmark::State& state, const char* first, const char* second) {
    Application();
    SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
    ApplicationResources resources;
    ThemeStyler styler(resources);
    MainViewModel vm;
    QWidget window;
    auto* grid = new QGridLayout(&window);
    for (int i = 0; i < 200; ++i) {
        QWidget* w = i % 4 == 0   ? static_cast<QWidget*>(new QLabel("Layer"))
                     : i % 4 == 1 ? static_cast<QWidget*>(new QPushButton("Apply"))
                     : i % 4 == 2 ? static_cast<QWidget*>(new QCheckBox("Snap"))
                                  : static_cast<QWidget*>(new QMenu("Edit"));
        grid->addWidget(w, i / 10, i % 10);
    }
    window.resize(1400, 900);
    window.show();
    QCoreApplication::processEvents();

    std::map<QWidget*, int> polished;
    styler.Style()->PolishObserver = [&](QWidget* w) { ++polished[w]; };
    qApp->setStyleSheet(qApp->styleSheet() + " ");
    QCoreApplication::processEvents();
    int singleApplication = 0;
    for (const auto& [w, n] : polished) singleApplication = std::max(singleApplication, n);

    const int applicationsBefore = styler.StyleSheetApplications();
    int switches = 0, worst = 0;
    bool flip = false;
    for (auto _ : state) {
        polished.clear();
        vm.Features().ViewFeature().SetTheme(flip ? first : second);
        QCoreApplication::processEvents();
        window.repaint();
        flip = !flip;
        ++switches;
        for (const auto& [w, n] : polished) worst = std::max(worst, n);
    }
    styler.Style()->PolishObserver = nullptr;
    state.counters["sheet_applications_per_switch"] =
        double(styler.StyleSheetApplications() - applicationsBefore) / std::max(switches, 1);
    state.counters["max_polishes_per_widget"] = worst;
    state.counters["polishes_of_one_application"] = singleApplication;
    qApp->setStyleSheet(QString());
}

void BM_ThemeSwitchSameVariant(benchmark::State& state) { ThemeSwitch(state, "kde_dark", "studio_dark"); }
void BM_ThemeSwitchVariantFlip(benchmark::State& state) { ThemeSwitch(state, "studio_light", "studio_dark"); }

BENCHMARK(BM_ThemeSwitchSameVariant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThemeSwitchVariantFlip)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
