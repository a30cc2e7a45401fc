// Command search on each keystroke: the palette re-ranks the whole index of
// the main menu (every language's labels would cost the same) for each
// prefix of a typed query. Reported per keystroke: median and 95th
// percentile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchPercentile.h"
#include "shell/menus/CommandSearch.h"
#include "shell/menus/MenuModel.h"

namespace zamo {
namespace {

CommandSearchMenuNode Node(const MenuEntry& entry) {
    CommandSearchMenuNode node{entry.HeaderKey.empty() ? entry.Literal : entry.HeaderKey.substr(3),
                               entry.Command,
                               entry.Parameter,
                               entry.Gesture,
                               !entry.ItemsSource.empty(),
                               {}};
    for (const MenuEntry& child : entry.Children) node.Children.push_back(Node(child));
    return node;
}

void BM_CommandSearchKeystroke(benchmark::State& state) {
    std::vector<CommandSearchMenuNode> bar;
    for (const MenuEntry& top : MainMenus::Build(MenuHost::MainWindow)) bar.push_back(Node(top));
    // The menu several times over under other paths, as plugin menus would add.
    std::vector<CommandSearchMenuNode> wide = bar;
    for (int copy = 1; copy < 4; ++copy)
        for (CommandSearchMenuNode top : bar) {
            top.Header += " " + std::to_string(copy);
            wide.push_back(std::move(top));
        }
    CommandPalette palette;
    palette.SetIndex(CommandSearchIndex::Build(wide));
    const std::string query = "save as copy";
    std::vector<double> micros;
    for (auto _ : state) {
        for (size_t n = 1; n <= query.size(); ++n) {
            const auto start = std::chrono::steady_clock::now();
            palette.SetText(query.substr(0, n));
            benchmark::DoNotOptimize(palette.Results().data());
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        palette.Reset();
    }
    state.counters["entries"] = static_cast<double>(CommandSearchIndex::Build(wide).size());
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p95_us"] = Percentile(micros, 0.95);
}
BENCHMARK(BM_CommandSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
