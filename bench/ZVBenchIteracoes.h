#pragma once
// The smoke run of the benchmarks (./test runs every program once, ZV_BENCH_FUMACA set): each
// benchmark runs a single iteration, so that a program that hangs or crashes fails the run
// while the figures are left to the runs by hand.
#include <cstdio>
#include <cstdlib>

inline bool BenchFumaca()
{
    static const bool fumaca = std::getenv("ZV_BENCH_FUMACA") != nullptr;
    return fumaca;
}

// The iterations a benchmark asks for, or one in the smoke run.
inline int IteracoesBench(int n) { return BenchFumaca() ? 1 : n; }

#include <benchmark/benchmark.h>
#include <vector>

namespace zv_bench {
// The console's report, remembering whether a benchmark ended in error (a window that did not
// open, a document not found, a plan that failed its check): the program then fails, so the
// smoke run of ./test sees it.
class TRelatorioConferido : public benchmark::ConsoleReporter {
public:
    bool falhou = false;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (ComErro(r))
                falhou = true;
        ConsoleReporter::ReportRuns(runs);
    }

private:
    template <class R>
    static bool ComErro(const R& r)
    {
        if constexpr (requires { r.error_occurred; })
            return r.error_occurred;
        else
            return r.skipped == decltype(r.skipped)::SkippedWithError;
    }
};
} // namespace zv_bench

// Runs the benchmarks asked for; false when one of them ended in error.
inline bool ExecutaBenchmarks()
{
    zv_bench::TRelatorioConferido relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    if (relatorio.falhou)
        std::fprintf(stderr, "a benchmark ended in error\n");
    return !relatorio.falhou;
}
