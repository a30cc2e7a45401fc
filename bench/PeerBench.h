#pragma once

// Zamo against a peer program in one run: each iteration times Zamo's call
// and the peer's in turn (so both see the same load on a shared machine),
// and the counters give each one's median and the ratio of the medians
// (below 1: Zamo is faster).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchPercentile.h"

namespace zamo {

class PeerTimings {
public:
    // Times one call of run and returns its seconds.
    template <typename Run>
    static double Time(Run&& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Times zamo and then the peer; the iteration's manual time is Zamo's.
    template <typename Zamo, typename Peer>
    void Iterate(benchmark::State& state, Zamo&& zamo, Peer&& peer) {
        const double ours = Time(zamo);
        theirs_.push_back(Time(peer));
        ours_.push_back(ours);
        state.SetIterationTime(ours);
    }

    void Report(benchmark::State& state, const std::string& peerName) const {
        if (ours_.empty()) return;
        const double ours = Percentile(ours_, 0.5), theirs = Percentile(theirs_, 0.5);
        state.counters["zamo_ms"] = ours * 1000;
        state.counters[peerName + "_ms"] = theirs * 1000;
        state.counters["ratio"] = ours / theirs;
    }

private:
    std::vector<double> ours_;
    std::vector<double> theirs_;
};

}  // namespace zamo
