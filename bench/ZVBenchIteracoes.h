#pragma once
// The smoke run of the benchmarks (./test runs every program once, ZV_BENCH_FUMACA set): each
// benchmark runs a single iteration, so that a program that hangs or crashes fails the run
// while the figures are left to the runs by hand.
#include <cstdlib>

inline bool BenchFumaca()
{
    static const bool fumaca = std::getenv("ZV_BENCH_FUMACA") != nullptr;
    return fumaca;
}

// The iterations a benchmark asks for, or one in the smoke run.
inline int IteracoesBench(int n) { return BenchFumaca() ? 1 : n; }
