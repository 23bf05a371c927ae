// Each of the gallery's settings, measured from the pictures the host draws: with increased contrast
// every element's text or shape stands out from what is behind it, and with larger text every control
// is a comfortable target, drawn as large as it reacts.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "HostRun.h"
#include "host/Parameters.h"
#include "host/Script.h"
#include "host/Session.h"
#include "host/Walkthrough.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIAccessibilityTraits.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"

namespace {

using namespace DIZivadoVevadiro::platform;

struct Picture {
  cairo_surface_t* surface = nullptr;
  double scale = 2;
  explicit Picture(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  std::uint32_t at(int x, int y) const {
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface) +
                                                   x * 4) &
           0xFFFFFF;
  }
};

CGColor colour(std::uint32_t rgb) {
  return colorFromHex(rgb);
}

// The most common colour inside `frame` (points): what the element's text or shape stands on.
std::uint32_t ground(const Picture& picture, const CGRect& frame) {
  std::map<std::uint32_t, int> counts;
  for (int y = int(frame.minY() * 2); y < int(frame.maxY() * 2); ++y)
    for (int x = int(frame.minX() * 2); x < int(frame.maxX() * 2); ++x) ++counts[picture.at(x, y)];
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
      ->first;
}

double strongest(const Picture& picture, const CGRect& frame, std::uint32_t against) {
  double best = 1;
  for (int y = int(frame.minY() * 2); y < int(frame.maxY() * 2); ++y)
    for (int x = int(frame.minX() * 2); x < int(frame.maxX() * 2); ++x)
      best = std::max(best, contrastRatio(colour(picture.at(x, y)), colour(against)));
  return best;
}

// Down the element's middle column, the drawn span of its shape: from the first pixel that differs from
// what lies just above the frame to the last that differs from what lies just below it. Zero when the
// element draws nothing of its own there.
double drawnHeight(const Picture& picture, const CGRect& frame) {
  const int x = int(frame.midX() * 2);
  const int top = int(frame.minY() * 2), bottom = int(frame.maxY() * 2);
  const std::uint32_t above = picture.at(x, top - 4), below = picture.at(x, bottom + 3);
  int first = -1, last = -1;
  for (int y = top - 2; y <= bottom + 1; ++y)
    if (contrastRatio(colour(picture.at(x, y)), colour(above)) > 1.2) {
      first = y;
      break;
    }
  for (int y = bottom + 1; y >= top - 2; --y)
    if (contrastRatio(colour(picture.at(x, y)), colour(below)) > 1.2) {
      last = y;
      break;
    }
  return first < 0 || last < first ? 0 : (last - first + 1) / 2.0;
}

// A pill (an outline) or a filled button: what it draws is its whole frame.
bool drawsItsShape(const AccessibilityElement& element) {
  auto button = std::dynamic_pointer_cast<UIButton>(element.view);
  if (!button) return false;
  const auto* gradient = dynamic_cast<const CAGradientLayer*>(&button->layer());
  return button->layer().borderWidth > 0 || (gradient && !gradient->colors.get().empty());
}

TEST(GalleryMeasures, EverySettingMeetsItsContrastAndTargetsInThePixels) {
  int measured = 0;
  for (const auto& run : host::galleryRuns()) {
    if (run.textScale <= 1 && !run.highContrast) continue;
    if (run.texts != host::GalleryRun::Texts::Options && run.texts != host::GalleryRun::Texts::Arabic)
      continue;
    SCOPED_TRACE(run.name);
    host::Options options;
    options.width = run.width;
    options.height = run.height;
    options.dark = run.dark;
    options.tablet = run.tablet;
    options.rtl = run.rtl;
    options.textScale = run.textScale;
    options.highContrast = run.highContrast;
    options.seed = 1;
    std::ostringstream out;
    Value parameters;
    if (run.texts == host::GalleryRun::Texts::Arabic) {
      options.languages = std::vector<std::string>{"ar-SA", "en-US"};
      parameters = host::parametersWithContent(options, host::arabicContent(), out);
    } else {
      parameters = host::buildParameters(options, out).parameters;
    }
    const auto texts = host::flowTexts(parameters);
    host::Session session(options, parameters, out, host::Session::Clock::Manual, /*resultScreen=*/true);
    host::ScriptRunner runner(session);
    const std::string dir = outputFolder(std::string("measure-") + run.name);
    const auto tap = [&](const std::optional<std::string>& text) {
      ASSERT_TRUE(text);
      ASSERT_EQ(runner.run(host::Command::make(host::Command::Kind::TapText, *text)), "");
      ASSERT_EQ(runner.run(host::Command::wait(0.3)), "");
    };
    ASSERT_EQ(runner.run(host::Command::make(host::Command::Kind::Open)), "");
    ASSERT_EQ(runner.run(host::Command::wait(0.3)), "");
    for (const char* screen : {"home", "follow-up", "chosen", "end"}) {
      SCOPED_TRACE(screen);
      if (std::string(screen) == "follow-up") tap(texts.no);
      if (std::string(screen) == "chosen") tap(texts.option);
      if (std::string(screen) == "end") tap(texts.submit);
      const std::string file = dir + "/" + screen + ".png";
      ASSERT_EQ(runner.run(host::Command::make(host::Command::Kind::Snapshot, file)), "");
      const Picture picture(file);
      ASSERT_TRUE(picture.ok());
      for (const auto& element : session.screenReader().elements()) {
        const CGRect frame = element.frame;
        // Only what is on screen: a long list's rows out of sight are read, not drawn.
        if (frame.minY() < 0 || frame.maxY() > run.height || frame.isEmpty()) continue;
        SCOPED_TRACE(element.label.value_or("?"));
        const bool control = element.traits & UIAccessibilityTraitButton;
        if (run.highContrast) {
          const std::uint32_t behind = ground(picture, frame);
          // Text 4.5:1; a shape without text (a close icon) 3:1.
          EXPECT_GE(strongest(picture, frame, behind), control && !element.label ? 3 : 4.5);
        }
        if (run.textScale > 1 && control) {
          EXPECT_GE(frame.width(), 44);
          EXPECT_GE(frame.height(), 44);
          // A pill and the submit button are drawn as tall as they react (a row draws only its box and
          // text, the close button its icon inside the target).
          if (drawsItsShape(element)) {
            EXPECT_GE(drawnHeight(picture, frame), frame.height() - 1);
          }
        }
        ++measured;
      }
    }
  }
  EXPECT_GT(measured, 100);
}

}  // namespace
