// Laying out and drawing long label texts of every awkward kind: without break opportunities, one
// letter under a pile of combining marks, right-to-left overrides, ordinary words, and the many-line
// kinds. A title is a wrapped label 300 points wide, measured the way the layout measures it (a fresh
// label, so no size is cached) and drawn once at 3x in a phone window.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure (medians).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

namespace {

using namespace DIZivadoVevadiro::platform;

constexpr double kWidth = 300;

std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() + piece.size() <= bytes) s += piece;
  return s;
}

std::shared_ptr<UILabel> title(const std::string& text) {
  auto label = UILabel::create();
  label->setFont(UIFont::systemFontOfSize(16, UIFontWeightMedium));
  label->setNumberOfLines(0);
  label->setText(text);
  return label;
}

double seconds(const std::function<void()>& step) {
  auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(int runs, const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(seconds(step));
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<std::size_t>(runs / 2)];
}

double layOut(const std::string& text) {
  return median(7, [&] { benchmark::DoNotOptimize(title(text)->sizeThatFits(kWidth)); });
}

// The label in a phone window, drawn whole once at 3x.
double draw(const std::string& text) {
  return median(5, [&] {
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    auto label = title(text);
    CGSize size = label->sizeThatFits(kWidth);
    label->setFrame(CGRectMake(37, 20, kWidth, size.height));
    window->addSubview(label);
    Renderer renderer(3);
    renderer.render(*window, 0);
  });
}

struct Kind {
  const char* name;
  std::string piece;
};

const Kind kKinds[] = {
    {"unbreakable", "x"},     {"marks", "\u0301"},  // after one "a": a single letter with every mark on it
    {"overrides", "\u202ex"}, {"words", "word "},  {"lines", "x\n"},
};

std::string textOf(const Kind& kind, std::size_t bytes) {
  if (kind.piece != "\u0301") return repeated(kind.piece, bytes);
  std::string text = "a";
  text += repeated(kind.piece, bytes - 1);
  return text;
}

void BM_UnbreakableTitle100k(benchmark::State& state) {
  const std::string text(100000, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(title(text)->sizeThatFits(kWidth));
}
BENCHMARK(BM_UnbreakableTitle100k)->Unit(benchmark::kMillisecond);

void figures() {
  for (const auto& kind : kKinds) {
    for (std::size_t bytes : {10000, 100000, 1000000}) {
      std::string text = textOf(kind, bytes);
      std::printf("text_layout_%s_%zuk %.2f ms\n", kind.name, bytes / 1000, layOut(text) * 1e3);
    }
    std::string text = textOf(kind, 100000);
    std::printf("text_draw_3x_%s_100k %.2f ms\n", kind.name, draw(text) * 1e3);
    std::printf("text_height_%s_1000k %.0f pt\n", kind.name,
                title(textOf(kind, 1000000))->sizeThatFits(kWidth).height);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, figures);
}
