// Constraint solver on a long chained vertical list (see tests/solver/ChainList.h): a 375-wide container
// at (0, 0); per row left = container left + 20, width = container width - 40, top = previous bottom + 12
// (the first: container top + 32), height == 24 at 750 and height >= 14; container height = last
// bottom + 20. 5N + 4 constraints.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure (medians), and fails
// when a solved frame is wrong.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "BenchMain.h"
#include "tests/solver/ChainList.h"

namespace {

using DIZivadoVevadiro::platform::layout::Constraint;
using DIZivadoVevadiro::platform::layout::Expression;
using DIZivadoVevadiro::platform::layout::kStrong;
using DIZivadoVevadiro::platform::layout::Solver;
using DIZivadoVevadiro::platform::layout::testing::ChainList;

constexpr int kSizes[] = {10, 100, 1000, 5000, 10000};
constexpr int kEditSize = 1000;
constexpr double kEditPriority = 999;

double perConstraint(double seconds, int n) {
  return seconds / (5.0 * n + 4);
}

void addAndSolve(const ChainList& list, Solver& solver) {
  list.addTo(solver);
  solver.updateVariables();
}

bool framesMatch(const ChainList& list, double firstRowHeight) {
  auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
  if (!near(list.container.height.value(), list.expectedContainerHeight(firstRowHeight))) return false;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    const auto& row = list.rows[i];
    double height = i == 0 ? firstRowHeight : ChainList::kRowHeight;
    if (!near(row.left.value(), 20) || !near(row.width.value(), ChainList::kWidth - 40) ||
        !near(row.top.value(), list.expectedTop(i, firstRowHeight)) || !near(row.height.value(), height))
      return false;
  }
  return true;
}

// Row 0 switches between 40 and 24 high, by an edit suggestion or by swapping its strong height constraint.
struct EditFixture {
  ChainList list{kEditSize};
  Solver solver;

  EditFixture() {
    list.addTo(solver);
    solver.addEditVariable(list.rows[0].height, kEditPriority);
    solver.suggestValue(list.rows[0].height, ChainList::kRowHeight);
    solver.updateVariables();
  }
  double suggest(bool toTall) {
    double h = toTall ? 40 : ChainList::kRowHeight;
    solver.suggestValue(list.rows[0].height, h);
    solver.updateVariables();
    return h;
  }
};

struct SwapFixture {
  ChainList list{kEditSize};
  Solver solver;
  Constraint tall = (Expression(list.rows[0].height) == 40) | kStrong;
  bool isTall = false;

  SwapFixture() {
    list.addTo(solver);
    solver.updateVariables();
  }
  double swap() {
    const Constraint& out = isTall ? tall : list.heightConstraint(0);
    const Constraint& in = isTall ? list.heightConstraint(0) : tall;
    solver.removeConstraint(out);
    solver.addConstraint(in);
    solver.updateVariables();
    isTall = !isTall;
    return isTall ? 40 : ChainList::kRowHeight;
  }
};

void setPerConstraint(benchmark::State& state) {
  state.counters["per_constraint"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * (5.0 * static_cast<double>(state.range(0)) + 4),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One solver, reset between runs, as a layout pass that keeps its solver does.
void BM_AddAndSolve(benchmark::State& state) {
  ChainList list(static_cast<int>(state.range(0)));
  Solver solver;
  for (auto _ : state) {
    addAndSolve(list, solver);
    state.PauseTiming();
    solver.reset();
    state.ResumeTiming();
  }
  setPerConstraint(state);
}
BENCHMARK(BM_AddAndSolve)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A new solver object every time, as a layout pass that makes its own solver does.
void BM_AddAndSolveFresh(benchmark::State& state) {
  ChainList list(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto solver = std::make_unique<Solver>();
    addAndSolve(list, *solver);
    state.PauseTiming();  // tearing down is not part of solving
    solver.reset();
    state.ResumeTiming();
  }
  setPerConstraint(state);
}
BENCHMARK(BM_AddAndSolveFresh)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

void BM_EditSuggest(benchmark::State& state) {
  EditFixture f;
  bool tall = false;
  for (auto _ : state) f.suggest(tall = !tall);
}
BENCHMARK(BM_EditSuggest)->Unit(benchmark::kMicrosecond);

void BM_RemoveReadd(benchmark::State& state) {
  SwapFixture f;
  for (auto _ : state) f.swap();
}
BENCHMARK(BM_RemoveReadd)->Unit(benchmark::kMicrosecond);

// Median of `runs` timings of `work`, in seconds; `setup` runs untimed before each.
double median(
    int runs, const std::function<void()>& work, const std::function<void()>& setup = [] {}) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    setup();
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<std::size_t>(runs / 2)];
}

enum class Mode { Reused, Fresh, Building };

// Median microseconds per constraint of adding the list and solving. Reused: one solver reset between
// runs. Fresh: a new solver object each run. Building: as Reused, with making the constraints timed too.
double addFigure(int n, Mode mode, bool& ok) {
  std::optional<ChainList> list;
  if (mode != Mode::Building) list.emplace(n);
  std::optional<Solver> solver(std::in_place);
  int runs = std::clamp(2'000'000 / (5 * n), 21, 2001);
  double seconds = median(
      runs,
      [&] {
        if (mode == Mode::Building) list.emplace(n);
        addAndSolve(*list, *solver);
      },
      [&] {
        if (mode == Mode::Fresh) {
          solver.emplace();
        } else {
          solver->reset();
        }
      });
  ok = framesMatch(*list, ChainList::kRowHeight) && ok;
  return perConstraint(seconds, n) * 1e6;
}

int figures() {
  bool ok = true;
  struct Series {
    Mode mode;
    const char* name;
    bool growth;
  };
  for (Series series : {Series{Mode::Reused, "add", true}, Series{Mode::Fresh, "add_new_solver", true},
                        Series{Mode::Building, "build_add", false}}) {
    std::vector<double> perSize;
    for (int n : kSizes) {
      perSize.push_back(addFigure(n, series.mode, ok));
      std::printf("solver_%s_per_constraint_N%d %.3f us\n", series.name, n, perSize.back());
    }
    // Against N = 100: linear cost stays near 1.
    if (series.growth)
      for (std::size_t i = 0; i < perSize.size(); ++i)
        std::printf("solver_%s_growth_N%d %.2f x\n", series.name, kSizes[i], perSize[i] / perSize[1]);
  }

  EditFixture edit;
  bool tall = false;
  double h = 0;
  // Most of an edit is writing the solution back into every variable.
  std::printf("solver_update_N%d %.2f us\n", kEditSize,
              median(2001, [&] { edit.solver.updateVariables(); }) * 1e6);
  std::printf("solver_edit_N%d %.2f us\n", kEditSize,
              median(2001, [&] { h = edit.suggest(tall = !tall); }) * 1e6);
  ok = framesMatch(edit.list, h) && ok;
  h = edit.suggest(true);
  ok = framesMatch(edit.list, 40) && ok;

  SwapFixture swap;
  std::printf("solver_remove_readd_N%d %.2f us\n", kEditSize, median(2001, [&] { h = swap.swap(); }) * 1e6);
  ok = framesMatch(swap.list, h) && ok;

  if (!ok) std::printf("solver_frames_wrong 1 flag\n");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, figures);
}
