// Opening the survey: from the router's "Action_Show:" to the first complete frame of the home card at
// 375 × 667 points and scale 3, on a window the host has drawn before; and the zoom-in that follows:
// each frame of its 0.25 s after the first, at 60 frames a second. Both stand beside a memset of the
// frame's pixel buffer, which keeps the figures comparable across machines. The parts of an opening
// (building the popup, layout, drawing) are timed too, to show where the time goes.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure (medians).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchMain.h"
// Registers the component's router target and images, as a host's include of it does.
#include "DIZivadoVevadiro/DIZivadoVevadiro.h"
#include "bench/SurveyBench.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererStats.h"

namespace {

using DIZivadoVevadiro::platform::CGRect;
using DIZivadoVevadiro::platform::Renderer;
using DIZivadoVevadiro::platform::RunLoop;
using survey_bench::Phone;

constexpr double kScale = 3;
constexpr int kZoomFrames = 15;  // 0.25 s at 60 Hz

struct Opening {
  Phone phone;
  Renderer renderer{kScale};
  DIZivadoVevadiro::platform::Dictionary survey = survey_bench::content();
  double redrawn = 0;

  // The host's own frame, before the survey: the renderer and its pixels exist already.
  Opening() { renderer.render(*phone.window, RunLoop::main().now()); }

  void open() {
    phone.open(survey);
    renderer.render(*phone.window, RunLoop::main().now());
  }
  void close() {
    phone.clear();
    renderer.render(*phone.window, RunLoop::main().now());
  }
  // The next frame of the running zoom.
  void zoomFrame() {
    RunLoop::main().advance(1.0 / 60);
    CGRect drawn = renderer.render(*phone.window, RunLoop::main().now());
    redrawn = drawn.width() * drawn.height();
  }
  double pixels() const {
    return double(cairo_image_surface_get_width(renderer.surface())) *
           double(cairo_image_surface_get_height(renderer.surface()));
  }
};

void BM_OpenToFirstFrame(benchmark::State& state) {
  Opening o;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    o.open();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    o.close();
  }
}
BENCHMARK(BM_OpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The card's zoom starts again every 15 frames, on the same card: the frames are the zoom's own, without
// the opening's first frame in between.
void BM_ZoomFrame(benchmark::State& state) {
  Opening o;
  o.open();
  auto popup = o.phone.window->subviews().back();
  auto& card = popup->subviews().back()->layer();
  const auto zoom = card.animations().front().animation;
  int frame = 0;
  for (auto _ : state) {
    if (++frame == kZoomFrames) {
      card.removeAllAnimations();
      card.addAnimation(zoom);
      frame = 0;
    }
    o.zoomFrame();
  }
}
BENCHMARK(BM_ZoomFrame)->Unit(benchmark::kMicrosecond);

void BM_Memset(benchmark::State& state) {
  Opening o;
  for (auto _ : state) survey_bench::clearSurface(o.renderer.surface());
}
BENCHMARK(BM_Memset)->Unit(benchmark::kMicrosecond);

void figures() {
  using survey_bench::median;
  Opening o;
  for (int i = 0; i < 5; ++i) {  // fonts, images and caches warm, as in a running host
    o.open();
    o.close();
  }
  const double memset = median(201, [&] { survey_bench::clearSurface(o.renderer.surface()); });
  const double open = median(
      201, [&] { o.open(); }, [&] { o.close(); });

  // The parts of an opening, each timed alone.
  const double build = median(
      201, [&] { o.phone.open(o.survey); }, [&] { o.close(); });
  const double layout = median(
      201, [&] { o.phone.window->layoutIfNeeded(); },
      [&] {
        o.close();
        o.phone.open(o.survey);
      });
  const double draw = median(
      201, [&] { o.renderer.render(*o.phone.window, RunLoop::main().now()); },
      [&] {
        o.close();
        o.phone.open(o.survey);
        o.phone.window->layoutIfNeeded();
      });

  std::vector<double> frames;
  double redrawn = 0;
  const auto before = rendererStats(o.renderer);
  for (int run = 0; run < 41; ++run) {
    o.close();
    o.open();
    for (int k = 0; k < kZoomFrames; ++k) {
      frames.push_back(median(1, [&] { o.zoomFrame(); }));
      redrawn += o.redrawn / o.pixels();
    }
  }
  const auto after = rendererStats(o.renderer);
  std::nth_element(frames.begin(), frames.begin() + long(frames.size() / 2), frames.end());
  const double zoom = frames[frames.size() / 2];

  std::printf("open_first_frame_3x %.3f ms\n", open * 1e3);
  std::printf("open_memset_3x %.1f us\n", memset * 1e6);
  std::printf("open_memset_ratio %.1f x\n", open / memset);
  std::printf("open_part_build_popup %.3f ms\n", build * 1e3);
  std::printf("open_part_layout %.3f ms\n", layout * 1e3);
  std::printf("open_part_draw_3x %.3f ms\n", draw * 1e3);
  std::printf("zoom_frame_3x %.3f ms\n", zoom * 1e3);
  std::printf("zoom_memset_ratio %.2f x\n", zoom / memset);
  std::printf("zoom_redrawn_share %.3f fraction\n", redrawn / double(frames.size()));
  std::printf("zoom_text_draws_per_frame %.2f layouts\n",
              double(after.textDraws - before.textDraws) / double(frames.size()));
  std::printf("zoom_store_renders_per_frame %.2f stores\n",
              double(after.storeRenders - before.storeRenders) / double(frames.size()));
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, figures);
}
