// Inputs at hostile scale: the random order of 100,000 answers, and a value nested a million levels
// deep being built, compared, written as JSON and destroyed.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure (medians).

#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchMain.h"
#include "bench/SurveyBench.h"
#include "model/SurveyItemGroup.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Value.h"

namespace {

using DIZivadoVevadiro::SurveyItem;
using DIZivadoVevadiro::SurveyItemGroup;
using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::Value;

// Creates a fresh item per answer, then moves the filled list into the group, so the caller gets a
// group that is ready to shuffle.
std::shared_ptr<SurveyItemGroup> question(int answers) {
  auto items = std::make_shared<SurveyItemGroup::ItemList>();
  for (int i = 0; i < answers; ++i) items->push_back(SurveyItem::create());
  auto group = SurveyItemGroup::create();
  group->setItems(std::move(items));
  return group;
}

void BM_RandomOrder(benchmark::State& state) {
  // A fixed seed makes the shuffles repeat from run to run, so timings can be compared. The
  // generator is shared by the whole process, hence the return to the system source afterwards.
  DIZivadoVevadiro::platform::Random::useSeed(7);
  const auto group = question(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(group->randomItems());
  DIZivadoVevadiro::platform::Random::useSystem();
}
BENCHMARK(BM_RandomOrder)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Arrays and dictionaries in turn, `depth` levels around one text.
Value nest(int depth) {
  Value value = "leaf";
  for (int level = 0; level < depth; ++level) {
    // Even levels wrap in an array and odd ones in a dictionary: depth 3 gives [{"k":["leaf"]}],
    // and depth 0 returns the bare text. Moving the value hands the tree built so far to its new
    // parent.
    if (level % 2) {
      Dictionary dictionary;
      dictionary.emplace("k", std::move(value));
      value = Value(std::move(dictionary));
    } else {
      Array array;
      array.push_back(std::move(value));
      value = Value(std::move(array));
    }
  }
  return value;
}

void figures() {
  using survey_bench::median;
  DIZivadoVevadiro::platform::Random::useSeed(7);
  const auto group = question(100'000);
  std::printf("random_order_N100000 %.3f ms\n", median(11, [&] { group->randomItems(); }) * 1e3);
  DIZivadoVevadiro::platform::Random::useSystem();

  constexpr int kDepth = 1'000'000;
  Value deep, other;
  std::string json;
  // From the second run on, the assignment also discards the previous tree, so that work is inside
  // the timing.
  std::printf("deep_value_build_D1000000 %.1f ms\n", median(5, [&] { deep = nest(kDepth); }) * 1e3);
  // Built separately but with equal content, so the comparison meets no difference that would let
  // it stop early.
  other = nest(kDepth);
  std::printf("deep_value_compare_D1000000 %.1f ms\n",
              median(5, [&] { benchmark::DoNotOptimize(deep == other); }) * 1e3);
  std::printf("deep_value_json_D1000000 %.1f ms\n",
              median(5, [&] { json = DIZivadoVevadiro::platform::toJson(deep); }) * 1e3);
  // The second function rebuilds the tree that the timed one drops. This figure comes last because
  // it leaves `deep` empty.
  std::printf("deep_value_destroy_D1000000 %.1f ms\n",
              median(
                  5, [&] { deep = Value(); }, [&] { deep = nest(kDepth); }) *
                  1e3);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, figures);
}
