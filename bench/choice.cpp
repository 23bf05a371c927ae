// The follow-up card with many long options that wrap onto two lines: building the card with its choice
// panel from the builder's question, and laying it out in a 375 × 667 window as the popup places it
// (centred, 42 from the leading edge). Also a tap on an option row, which lays the card out again.
//
// Long runs are timed once or a few times, never less than once: a figure that takes seconds is still
// printed, so that a missed target shows by how much.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure (medians).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/SurveyBench.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "panels/SurveyChoiceView.h"
#include "platform/ui/NSLayoutConstraint.h"

#include "BenchMain.h"

namespace {

using DIZivadoVevadiro::SurveyChoiceView;
using DIZivadoVevadiro::SurveyDiagnoseData;
using DIZivadoVevadiro::SurveyDiagnoseManager;
using DIZivadoVevadiro::SurveyGroupView;
using survey_bench::Phone;

struct Choice {
  Phone phone;
  std::shared_ptr<SurveyGroupView> card;

  explicit Choice(int options) {
    auto records = std::make_shared<std::vector<SurveyDiagnoseData::OptionRecord>>();
    for (int i = 0; i < options; ++i)
      records->push_back({{"value", survey_bench::longOption(i)}, {"bold", "match"}});
    auto& context = SurveyDiagnoseData::shared();
    context.setNoPanelOption(records);
    context.setNoPanelDesc("What was wrong with it?");
    context.setSubmitText("Submit");
  }
  ~Choice() { SurveyDiagnoseData::shared() = SurveyDiagnoseData(); }

  void build() {
    card = SurveyGroupView::create(SurveyDiagnoseManager::noChoiceGropData());
    auto& window = *phone.window;
    window.addSubview(card);
    platform::activate({card->centerX() == window.centerX(), card->centerY() == window.centerY(),
                        card->leading() == window.leading() + 42});
  }
  void layout() const { phone.window->layoutIfNeeded(); }
  void clear() {
    phone.clear();
    card.reset();
  }
  // Selects the next row, as a tap on it does, and lays out what that changed.
  void select(int i) {
    auto panel = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
    const auto& rows = panel->optionViews();
    rows[std::size_t(i) % rows.size()]->setSelected(true);
    layout();
  }
};

// Runs enough to fill about a second, at least once and at most `most` times.
int runsFor(double seconds, int most) {
  return std::clamp(int(1.0 / std::max(seconds, 1e-9)), 1, most);
}

void BM_BuildAndLayout(benchmark::State& state) {
  Choice choice(int(state.range(0)));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    choice.build();
    choice.layout();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    choice.clear();
  }
}
// Only the sizes whose runs take milliseconds; the figures below time the rest.
BENCHMARK(BM_BuildAndLayout)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void figures() {
  using survey_bench::median;
  for (int n : {10, 100, 200, 400, 1000}) {
    Choice choice(n);
    // The first run also tells how many runs fit in about a second.
    double build = median(1, [&] { choice.build(); });
    double layout = median(1, [&] { choice.layout(); });
    const int runs = runsFor(build + layout, 51);
    if (runs > 1) {
      build = median(
          runs, [&] { choice.build(); }, [&] { choice.clear(); });
      layout = median(
          runs, [&] { choice.layout(); },
          [&] {
            choice.clear();
            choice.build();
          });
    }
    std::printf("choice_build_layout_N%d %.3f ms\n", n, (build + layout) * 1e3);
    std::printf("choice_part_build_N%d %.3f ms\n", n, build * 1e3);
    std::printf("choice_part_layout_N%d %.3f ms\n", n, layout * 1e3);
    // A tap costs a whole layout again; past a few seconds one figure says enough.
    if (build + layout < 5) {
      int next = 0;
      std::printf("choice_select_row_N%d %.3f ms\n", n,
                  median(std::min(runs, 21), [&] { choice.select(next++); }) * 1e3);
    }
    std::fflush(stdout);
    choice.clear();
  }
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, figures); }
