// The follow-up card with many long options that wrap onto two lines: building the card with its choice
// panel from the builder's question (the model and the random order included), and laying it out in a
// 375 × 667 window as the popup places it (centred, 42 from the leading edge, capped to the window).
// Also selecting an option row and the layout after it, a pass with nothing changed, a drag step
// through a long list drawn at 2x, 100,000 options with the memory they take, and Pango alone
// measuring the same texts, so that ratios are read from one run.
//
// Long runs are timed once or a few times, never less than once: a figure that takes seconds is still
// printed, so that a missed target shows by how much.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure (medians).

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "BenchMain.h"
#include "bench/SurveyBench.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "panels/SurveyChoiceView.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ListView.h"
#include "platform/ui/NSLayoutConstraint.h"
#include "platform/ui/TextMeasureCache.h"
#include "platform/ui/UIScrollView.h"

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
    DIZivadoVevadiro::platform::activate({card->centerX() == window.centerX(),
                                          card->centerY() == window.centerY(),
                                          card->leading() == window.leading() + 42});
    // Capped as the popup caps it: card and close button 20 inside the window.
    const std::shared_ptr<DIZivadoVevadiro::platform::UIView> lowest =
        card->closeButton() ? std::shared_ptr<DIZivadoVevadiro::platform::UIView>(card->closeButton()) : card;
    DIZivadoVevadiro::platform::activate(
        {card->top() >= window.top() + 20, lowest->bottom() <= window.bottom() - 20});
  }
  std::shared_ptr<SurveyChoiceView> panel() const {
    return std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
  }
  void layout() const { phone.window->layoutIfNeeded(); }
  void clear() {
    phone.clear();
    card.reset();
  }
  // Selects the next row that is made, as a tap on it does, and lays out what that changed.
  void select(int i) {
    const auto choice = panel();
    std::shared_ptr<DIZivadoVevadiro::SurveyAnswerOptionView> row;
    if (const auto& list = choice->optionList()) {
      const std::size_t made = list->endMade() - list->firstMade();
      row = choice->optionViewIfMade(list->firstMade() + std::size_t(i) % made);
    } else {
      const auto& rows = choice->optionViews();
      row = rows[std::size_t(i) % rows.size()];
    }
    row->setSelected(true);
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

// Pango alone: one layout at the rows' text width (the 375-point window less the card's and the
// row's insets) and font, each text set and measured in turn.
double pangoMeasure(int n) {
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back(survey_bench::longOption(i));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans, Sans");
  pango_font_description_set_absolute_size(font, 15 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_width(layout, (375 - 2 * 42 - 2 * 20 - 30) * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  double sum = 0;
  const double seconds = survey_bench::median(3, [&] {
    for (const auto& text : texts) {
      pango_layout_set_text(layout, text.c_str(), int(text.size()));
      int width = 0, height = 0;
      pango_layout_get_pixel_size(layout, &width, &height);
      sum += height;
    }
  });
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return sum > 0 ? seconds : 0;
}

// Drag steps of 100 points through the list, each laid out and drawn; back to the top at the end.
double scrollFrame(Choice& choice) {
  choice.build();
  choice.layout();
  DIZivadoVevadiro::platform::Renderer renderer(2);
  auto& window = *choice.phone.window;
  auto& loop = DIZivadoVevadiro::platform::RunLoop::main();
  renderer.render(window, loop.now());
  const auto area = choice.panel()->optionScrollView();
  return survey_bench::median(501, [&] {
    const double next = area->contentOffset().y + 100;
    area->setContentOffset({0, next > area->maximumContentOffset().y ? 0 : next});
    renderer.render(window, loop.now());
  });
}

void figures() {
  using survey_bench::median;
  std::printf("pango_measure_N10000 %.3f ms\n", pangoMeasure(10000) * 1e3);
  for (int n : {10, 100, 1000, 10000, 100000}) {
    Choice choice(n);
    // The first run also tells how many runs fit in about a second. It measures every text it needs
    // with Pango; later runs find the sizes in the measurement cache, as a popup opened again does.
    DIZivadoVevadiro::platform::TextMeasureCache::shared().clear();
    const double before = residentMegabytes();
    double cold = median(1, [&] {
      choice.build();
      choice.layout();
    });
    const double laidOut = residentMegabytes();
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
    if (n == 100000) std::printf("choice_build_layout_memory_N%d %.1f MB\n", n, laidOut - before);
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
    choice.clear();
    if (n == 10000) std::printf("choice_scroll_frame_N%d %.3f ms\n", n, scrollFrame(choice) * 1e3);
    std::fflush(stdout);
    choice.clear();
  }
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, figures);
}
