// The follow-up card with many long options that wrap onto two lines: building the card with its choice
// panel from the builder's question, and laying it out in a 375 × 667 window as the popup places it
// (centred, 42 from the leading edge). Also selecting an option row and the layout after it, a pass
// with nothing changed, and 100,000 options with the memory they take.
//
// Long runs are timed once or a few times, never less than once: a figure that takes seconds is still
// printed, so that a missed target shows by how much.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure (medians).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "BenchMain.h"
#include "bench/SurveyBench.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "panels/SurveyChoiceView.h"
#include "platform/ui/NSLayoutConstraint.h"
#include "platform/ui/TextMeasureCache.h"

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
  // Selects the next row, as a tap on it does, and lays out what that changed. (The card here is not
  // capped to the window, so most rows are off screen and cannot be tapped at a point.)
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

// Resident memory of the process, from the kernel's count.
double residentMegabytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void figures() {
  using survey_bench::median;
  for (int n : {10, 100, 200, 400, 1000, 10000}) {
    Choice choice(n);
    // The first run also tells how many runs fit in about a second. It measures every text with Pango;
    // later runs find the sizes in the measurement cache, as a popup opened again does.
    platform::TextMeasureCache::shared().clear();
    double cold = median(1, [&] {
      choice.build();
      choice.layout();
    });
    choice.clear();
    const int runs = runsFor(cold, 51);
    double build = median(
        runs, [&] { choice.build(); }, [&] { choice.clear(); });
    double layout = median(
        runs, [&] { choice.layout(); },
        [&] {
          choice.clear();
          choice.build();
        });
    std::printf("choice_build_layout_N%d %.3f ms\n", n, (build + layout) * 1e3);
    std::printf("choice_part_build_N%d %.3f ms\n", n, build * 1e3);
    std::printf("choice_part_layout_N%d %.3f ms\n", n, layout * 1e3);
    std::printf("choice_build_layout_cold_N%d %.3f ms\n", n, cold * 1e3);
    if (n == 10 || n == 100 || n == 1000) {
      // A row selected and the layout that follows.
      int next = 0;
      std::printf("choice_select_row_N%d %.3f us\n", n, median(101, [&] { choice.select(next++); }) * 1e6);
    }
    if (n == 1000) {
      std::printf("layout_idle_pass %.4f us\n", median(1001, [&] {
                                                  choice.card->setNeedsLayout();
                                                  choice.layout();
                                                }) * 1e6);
    }
    std::fflush(stdout);
    choice.clear();
  }
  // Many options: opening (build and layout) once, cold, with the memory it takes.
  {
    const int n = 100000;
    Choice choice(n);
    platform::TextMeasureCache::shared().clear();
    double before = residentMegabytes();
    double build = median(1, [&] { choice.build(); });
    double built = residentMegabytes();
    double layout = median(1, [&] { choice.layout(); });
    double laidOut = residentMegabytes();
    std::printf("choice_build_layout_cold_N%d %.3f ms\n", n, (build + layout) * 1e3);
    std::printf("choice_part_build_cold_N%d %.3f ms\n", n, build * 1e3);
    std::printf("choice_part_layout_cold_N%d %.3f ms\n", n, layout * 1e3);
    std::printf("choice_build_layout_memory_N%d %.1f MB\n", n, laidOut - before);
    std::printf("choice_part_build_memory_N%d %.1f MB\n", n, built - before);
    std::printf("choice_part_layout_memory_N%d %.1f MB\n", n, laidOut - built);
    choice.clear();
  }
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, figures);
}
