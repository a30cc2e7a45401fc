/*
 * Measures how fast drawing scripts are parsed, refused and executed. Accepted scripts go through
 * one helper that reports bytes of script text per second, while scripts that must be rejected go
 * through another that expects an exception from each parse. The last benchmark parses once and
 * then times just the execution of the resulting actions on a new engine.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "script/AiScriptGenerator.h"
#include "script/ScriptExecutor.h"
#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"

// Parsing stays well inside a frame for the example, and a script a chat
// model might send (512 KiB, a long repeat) or one built to exhaust the
// editor is answered quickly: the caps refuse the abusive forms before they
// cost anything.

namespace zamo {
namespace {

// Nothing is caught here, so a script passed in must stay within the parser's limits.
void ParseOf(benchmark::State& state, const std::string& script) {
    for (auto _ : state) benchmark::DoNotOptimize(ScriptParser::ParseDslScript(script, 800, 600));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}

// A parse that returns normally marks the benchmark as failed, so a lost limit shows up as an
// error instead of a slow result. Other exception types are not caught.
void RefusalOf(benchmark::State& state, const std::string& script) {
    for (auto _ : state) {
        try {
            ScriptParser::ParseDslScript(script, 800, 600);
            state.SkipWithError("the script was not refused");
        } catch (const ScriptParseException&) {}
    }
}

std::string LargeScript() {
    std::string script;
    for (int line = 0; script.size() < 512 * 1024; ++line) {
        script += "layer L" + std::to_string(line) + "\nsize " + std::to_string(line % 90 + 4) +
                  "\ndraw 10,10 200,120 $x*2,300 400,500\nrect 0,0 80,60\n";
        // Puts the definition of x ahead of the first draw, where $x*2 then comes to 60.
        if (line == 0) script = "var x 30\n" + script;
    }
    return script;
}

void BM_ParseExample(benchmark::State& state) { ParseOf(state, ScriptDefaults::SampleScript()); }
BENCHMARK(BM_ParseExample)->Unit(benchmark::kMicrosecond);

void BM_ParseLargeScript(benchmark::State& state) { ParseOf(state, LargeScript()); }
BENCHMARK(BM_ParseLargeScript)->Unit(benchmark::kMillisecond);

void BM_ParseRepeat10000(benchmark::State& state) {
    // The byte rate counts this short text once, not its 10000 passes, so read the time instead.
    ParseOf(state, "repeat 10000 {\nsize $i/100+1\ncolor #336699\ndraw $i/20,0 $i/20,600\nvar y $i*2\nwiggle 0\n}");
}
BENCHMARK(BM_ParseRepeat10000)->Unit(benchmark::kMillisecond);

void BM_ParseScatter100000(benchmark::State& state) { ParseOf(state, "scatter 100000 0,0 800,600"); }
BENCHMARK(BM_ParseScatter100000)->Unit(benchmark::kMillisecond);

void BM_RefuseRepeatBomb(benchmark::State& state) { RefusalOf(state, "repeat 2147483647 {\ndraw 0,0 1,1\n}"); }
BENCHMARK(BM_RefuseRepeatBomb)->Unit(benchmark::kMicrosecond);

void BM_RefuseGradientBomb(benchmark::State& state) { RefusalOf(state, "gradient 0,0 1,1 #000000 #ffffff 2000000000"); }
BENCHMARK(BM_RefuseGradientBomb)->Unit(benchmark::kMicrosecond);

// A stack overflow could not be caught, so the nesting has to be refused before recursion gets
// that deep.
void BM_RefuseNesting(benchmark::State& state) { RefusalOf(state, "size " + std::string(200000, '(')); }
BENCHMARK(BM_RefuseNesting)->Unit(benchmark::kMicrosecond);

// The example painted on a document of each size, with its history.
void BM_RunExample(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    // Parsed for the same width and height as the document, outside the loop.
    const auto actions = ScriptParser::ParseDslScript(ScriptDefaults::SampleScript(), static_cast<float>(width),
                                                      static_cast<float>(height));
    for (auto _ : state) {
        // Each iteration needs an unpainted document; creating it is kept out of the time.
        state.PauseTiming();
        Engine engine{"Bench", width, height, true};
        state.ResumeTiming();
        ScriptExecutor::ExecuteActions(engine, actions);
    }
}
BENCHMARK(BM_RunExample)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zamo
