// Drawing a small popup-like tree at 3x (375 × 667 points): a dimmed mask, a card with a wrapping title,
// three option rows with check boxes and a gradient submit button with a shadow, and a close button.
//
// Frames: full (everything redrawn), zoom (the card plays its 0.25 s zoom, sampled at changing times),
// toggle (one check box changes), idle (nothing changed: nothing marked, nothing to walk).
// The memset ratio puts a frame against clearing the whole surface once, which keeps the figure
// comparable across machines.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure (medians).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BenchMain.h"
#include "platform/foundation/Bundle.h"
#include "platform/render/Renderer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/CAAnimation.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/utility/REDaruv.h"
// Registers the component's router target and images, as a host's include of it does.
#include "DIZivadoVevadiro/DIZivadoVevadiro.h"

namespace {

using namespace DIZivadoVevadiro::platform;

constexpr double kScale = 3;

// The component's own images when its module is linked in; views without them just draw nothing.
std::shared_ptr<UIImage> image(const char* name) {
  // Null comes back both when the module has no table and when the table lacks the name, so
  // callers must accept a missing image.
  const ResourceTable* table = Bundle::forModule("DIZivadoVevadiro");
  if (!table) return nullptr;
  auto found = table->find(name);
  return found == table->end() ? nullptr : UIImage::imageWithSVG(name, found->second);
}

class GradientButton : public UIButton {
 public:
  static std::shared_ptr<GradientButton> create() {
    return std::shared_ptr<GradientButton>(new GradientButton());
  }
  // The cast relies on makeLayer() below supplying a gradient layer. If that override returned
  // another type, this reference cast would throw std::bad_cast.
  CAGradientLayer& gradient() { return dynamic_cast<CAGradientLayer&>(layer()); }

 protected:
  std::unique_ptr<CALayer> makeLayer() const override { return std::make_unique<CAGradientLayer>(); }
};

struct Scene {
  std::shared_ptr<UIWindow> window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  std::shared_ptr<UIView> card = UIView::create();
  std::vector<std::shared_ptr<UIImageView>> boxes;
  std::shared_ptr<UIImage> full = image("checkbox_full"), empty = image("checkbox_empty");

  Scene() {
    // Holds the run loop's clock at 0 instead of letting it follow real time. Frames passes its
    // own times to render().
    RunLoop::main().useManualClock(0);
    auto mask = UIView::create();
    mask->setFrame(window->bounds());
    mask->setBackgroundColor(kq_colorWithHexValue(0x000000, 0.7f));
    // Subviews added later draw on top, so the mask has to go in before the card and the close
    // button.
    window->addSubview(mask);

    card->setFrame(CGRectMake(42, 200, 291, 260));
    card->setBackgroundColor(kq_colorDynamicWithLightHexValue(0xFFFFFF, 0x2C2C2E));
    card->layer().cornerRadius = 8;
    window->addSubview(card);

    auto title = UILabel::create();
    title->setNumberOfLines(0);
    title->setFont(UIFont::systemFontOfSize(17, UIFontWeightMedium));
    kq_setText(*title, "Which of these describes your problem best?", 24);
    // Measured only after the font and text are set, since both decide the wrapping. The width 251
    // is the card's 291 less 20 on either side.
    title->setFrame(CGRectMake(20, 24, 251, title->sizeThatFits(251).height));
    card->addSubview(title);

    for (int i = 0; i < 3; ++i) {
      // Rows start at 90, 126 and 162. The 14-point box sits 4 below the row's top, which centres
      // it in the 22-point label height (4 + 14 + 4).
      double y = 90 + 36.0 * i;
      auto box = UIImageView::create(i == 2 ? full : empty);
      box->setFrame(CGRectMake(20, y + 4, 14, 14));
      card->addSubview(box);
      boxes.push_back(box);
      auto option = UILabel::create();
      option->setFont(UIFont::systemFontOfSize(15));
      option->setTextColor(kq_colorDynamicWithLightHexValue(0x666666, 0xAAAAAA));
      option->setText(i == 0 ? "Rash on the arms" : i == 1 ? "Cough at night" : "Fever after meals");
      option->setFrame(CGRectMake(50, y, 221, 22));
      card->addSubview(option);
    }

    auto submit = GradientButton::create();
    submit->setFrame(CGRectMake(60, 202, 171, 38));
    submit->gradient().colors = {colorFromHex(0x32A689), colorFromHex(0x3ECCA8)};
    submit->gradient().startPoint = {0, 0};
    submit->gradient().endPoint = {1, 0};
    // Half of the 38-point height, which makes the button's ends full half circles.
    submit->layer().cornerRadius = 19;
    submit->layer().shadowColor = colorFromHex(0x293033, 0.08);
    submit->layer().shadowOpacity = 1;
    submit->layer().shadowOffset = {0, 4};
    submit->layer().shadowRadius = 13;
    submit->setTitle("Submit");
    submit->titleLabel()->setFont(UIFont::systemFontOfSize(14, UIFontWeightSemibold));
    card->addSubview(submit);

    auto close = UIButton::buttonWithType();
    // Centred in the 375-point window (167.5 + 40 + 167.5) and 20 below the card's bottom edge at
    // 460. As a child of the window, not the card, it stays still while the card zooms.
    close->setFrame(CGRectMake(167.5, 480, 40, 40));
    close->setImage(image("icon_guanbi"));
    window->addSubview(close);
  }

  void zoom() {
    auto a = CAKeyframeAnimation::animationWithKeyPath("transform");
    a->values = {CATransform3DMakeScale(0.8, 0.8), CATransform3DMakeScale(1.05, 1.05),
                 CATransform3DMakeScale(0.95, 0.95), CATransform3DMakeScale(1, 1)};
    // Keeping the finished animation and holding its last value lets a frame at time 1 draw the
    // card at scale 1 without losing the zoom. Otherwise a render past the end could drop it, and
    // zoomed() would have nothing left to sample.
    a->removedOnCompletion = false;
    a->fillMode = CAFillMode::Forwards;
    a->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    card->layer().addAnimation(*a);
  }

  void toggle(int i) {
    // Successive numbers visit the boxes in turn, so a given box flips on every third call. The
    // index must not be negative.
    auto& box = boxes[static_cast<std::size_t>(i % 3)];
    box->setImage(box->image() == full ? empty : full);
  }
};

// Size of the whole surface in device pixels, the denominator of the redrawn shares.
double pixels(const Renderer& r) {
  cairo_surface_t* s = r.surface();
  return double(cairo_image_surface_get_width(s)) * double(cairo_image_surface_get_height(s));
}

// Each kind of frame as a step (timed) and a preparation (not timed), on a drawn scene.
struct Frames {
  Scene scene;
  Renderer renderer{kScale};
  // Shared by zoomed() and toggled(): the first uses it to pick a time, the second to pick a box.
  int tick = 0;
  // Area of the latest zoomed or toggled frame only, not a sum; full() and idle() leave it alone.
  double redrawn = 0;

  Frames() {
    scene.zoom();
    // Time 1 lies past the 0.25 s zoom, so each fixture starts from a completely drawn scene with
    // the card at rest.
    renderer.render(*scene.window, 1);
  }
  void full() {
    // Without this, rendering again at the same time with nothing changed would be the idle case.
    renderer.invalidate();
    renderer.render(*scene.window, 1);
  }
  void zoomed() {
    // Times inside the zoom that never repeat, as a playing animation's do.
    double t = 0.01 + 0.23 * std::fmod(++tick * 0.618034, 1.0);
    // Multiples of 0.618034 taken modulo 1 spread evenly: tick 1 samples about 0.152 s and tick 2
    // about 0.064 s. The times stay from 0.01 to below 0.24, inside the zoom.
    CGRect d = renderer.render(*scene.window, t);
    redrawn = d.width() * d.height();
  }
  void toggled() {
    scene.toggle(tick++);
    CGRect d = renderer.render(*scene.window, 1);
    redrawn = d.width() * d.height();
  }
  void idle() { renderer.render(*scene.window, 1); }
};

void clearSurface(cairo_surface_t* s) {
  // Cairo requires a flush before its pixels are touched directly, and the mark_dirty below tells
  // it that they changed.
  cairo_surface_flush(s);
  std::memset(
      cairo_image_surface_get_data(s), 0,
      static_cast<std::size_t>(cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s)));
  cairo_surface_mark_dirty(s);
}

void BM_FullFrame(benchmark::State& state) {
  Frames f;
  for (auto _ : state) f.full();
}
void BM_ZoomFrame(benchmark::State& state) {
  Frames f;
  for (auto _ : state) f.zoomed();
  // Describes the last iteration's frame, not an average over the run.
  state.counters["redrawn_fraction"] = f.redrawn / pixels(f.renderer);
}
void BM_ToggleFrame(benchmark::State& state) {
  Frames f;
  for (auto _ : state) f.toggled();
  state.counters["redrawn_fraction"] = f.redrawn / pixels(f.renderer);
}
void BM_IdleFrame(benchmark::State& state) {
  Frames f;
  for (auto _ : state) f.idle();
}
void BM_Memset(benchmark::State& state) {
  Frames f;
  for (auto _ : state) clearSurface(f.renderer.surface());
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToggleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memset)->Unit(benchmark::kMicrosecond);

double median(int runs, const std::function<void()>& step) {
  // Expects at least one run. With an odd count the middle element is the true median: 201 runs
  // give index 100, and nth_element places that one without a full sort.
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    step();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<std::size_t>(runs / 2)];
}

void figures() {
  Frames f;
  // Wipes the pixels, so it goes before full(), whose invalidation repaints everything before the
  // partial frames build on it.
  double memset = median(201, [&] { clearSurface(f.renderer.surface()); });
  double full = median(41, [&] { f.full(); });
  double zoom = median(101, [&] { f.zoomed(); });
  // Has to be read before the toggles run, because they overwrite `redrawn`.
  double zoomShare = f.redrawn / pixels(f.renderer);
  // The first toggled frame also brings the card back from mid-zoom to rest. One slow run in 201
  // does not shift the median, and the share is taken from the last frame.
  double toggle = median(201, [&] { f.toggled(); });
  double toggleShare = f.redrawn / pixels(f.renderer);
  double idle = median(201, [&] { f.idle(); });
  std::printf("render_full_frame_3x %.1f us\n", full * 1e6);
  std::printf("render_zoom_frame_3x %.1f us\n", zoom * 1e6);
  std::printf("render_toggle_frame_3x %.1f us\n", toggle * 1e6);
  std::printf("render_idle_frame_3x %.1f us\n", idle * 1e6);
  std::printf("render_memset_3x %.1f us\n", memset * 1e6);
  std::printf("render_full_memset_ratio %.1f x\n", full / memset);
  std::printf("render_zoom_memset_ratio %.2f x\n", zoom / memset);
  std::printf("render_toggle_memset_ratio %.3f x\n", toggle / memset);
  std::printf("render_zoom_redrawn_share %.3f fraction\n", zoomShare);
  // Four decimals because the share is tiny: one box is 42 × 42 pixels at scale 3, or 1764 of 1125
  // × 2001, about 0.0008.
  std::printf("render_toggle_redrawn_share %.4f fraction\n", toggleShare);
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, figures);
}
