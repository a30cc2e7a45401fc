// PSD export of an 8000 x 6000 document with 50 layers (BenchPsdDocument.h),
// on all cores and on one (serial:1). Counters: the file size in MB and the
// raw pixel bytes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchPsdDocument.h"
#include "core/Parallel.h"
#include "document/Layer.h"
#include "io/psd/PsdExporter.h"

namespace zamo {
namespace {

using bench::CanvasHeight;
using bench::CanvasWidth;
using bench::Document;
using bench::Sample;

void BM_PsdExport(benchmark::State& state) {
    const Document& doc = Sample();
    const ScopedForceSerial serial(state.range(0) != 0);
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> bytes = psd::PsdExporter::ExportPsdBytes(
            doc.Layers, CanvasWidth, CanvasHeight, doc.Composite, ColorMode::Rgb, BitsPerChannel::Eight, {}, false);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_mb"] = static_cast<double>(size) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.RawBytes));
}
BENCHMARK(BM_PsdExport)->ArgName("serial")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zamo
