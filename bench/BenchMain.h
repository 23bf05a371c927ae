#pragma once
// The main of every benchmark program: Google Benchmark's runs, then the program's own figures as
// `name value unit` lines; the figures' result is the exit status.

#include <benchmark/benchmark.h>

#include <type_traits>

template <class Figures>
int runBenchmarks(int argc, char** argv, Figures figures) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if constexpr (std::is_void_v<decltype(figures())>) {
    figures();
    return 0;
  } else {
    return figures();
  }
}
