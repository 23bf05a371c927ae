// survey-host's content reader on large files: option records, empty objects, and a file near the
// 64 MiB limit, each read from JSON text into the host value.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure (medians).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchMain.h"
#include "bench/SurveyBench.h"
#include "host/Parameters.h"

namespace {

std::string optionRecords(std::size_t count) {
  std::string json = "{\"noPanelOption\":[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) json += ',';
    json += "{\"value\":\"Option " + std::to_string(i) + "\",\"bold\":\"Option\"}";
  }
  return json + "]}";
}

std::string emptyObjects(std::size_t count) {
  std::string json = "[";
  for (std::size_t i = 0; i < count; ++i) json += i ? ",{}" : "{}";
  return json + "]";
}

void read(const std::string& json) {
  std::string problem;
  auto value = host::parseContentJson(json, problem);
  if (!value) std::fprintf(stderr, "content bench: %s\n", problem.c_str());
  benchmark::DoNotOptimize(value);
}

void BM_OptionRecords(benchmark::State& state) {
  const auto json = optionRecords(std::size_t(state.range(0)));
  for (auto _ : state) read(json);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(json.size()));
}
BENCHMARK(BM_OptionRecords)->Arg(10'000)->Arg(400'000)->Unit(benchmark::kMillisecond);

void figures() {
  using survey_bench::median;
  for (const std::size_t count : {10'000u, 100'000u, 400'000u}) {
    const auto json = optionRecords(count);
    std::printf("content_option_records_N%zu %.1f ms\n", count, median(5, [&] { read(json); }) * 1e3);
  }
  const auto empty = emptyObjects(400'000);
  std::printf("content_empty_objects_N400000 %.1f ms\n", median(5, [&] { read(empty); }) * 1e3);
  // Records until the text is just under the 64 MiB a content file may hold.
  const auto largest = optionRecords(1'450'000);
  std::printf("content_bytes_%zu %.1f ms\n", largest.size(), median(3, [&] { read(largest); }) * 1e3);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, figures);
}
