// Content no host should send but some will: a title of a megabyte, ten thousand options, control and
// bidirectional override characters, emoji sequences. The survey must open, lay out, draw every screen
// inside the window's pixels with finite frames everywhere, and still keep the host's contract.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/runloop/RunLoop.h"
#include "tests/robust/SurveyHarness.h"

namespace dz_robust {
namespace {

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::CGRect;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::UIView;

constexpr double kScale = 2;

// The sizes the issue names take minutes with today's text measuring and layout (see bench/README.md);
// DZ_ROBUST_FULL=1 runs them, the default keeps this program quick.
struct Sizes {
  std::size_t titleBytes;
  int options;
};

Sizes sizes() {
  if (const char* full = std::getenv("DZ_ROBUST_FULL"); full && *full == '1')
    return {std::size_t{1} << 20, 10000};
  if (kSanitized) return {std::size_t{1} << 14, 40};
  return {std::size_t{1} << 16, 100};
}

std::string repeated(const std::string& unit, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

const std::string kControls =
    "\x01\x02\x07\x08\t\n\x0b\x0c\r\x1b\x1f\x7f\xc2\x80\xc2\x85\xc2\x9f\xe2\x80\xa8";
// RLO, LRO, RLE, PDF, RLI, LRI, PDI, RLM, ALM: text that turns the reading direction around.
const std::string kBidi =
    "\xe2\x80\xae"
    "abc \xe2\x80\xad"
    "def \xe2\x80\xab"
    "ghi\xe2\x80\xac \xe2\x81\xa7"
    "jkl \xe2\x81\xa6"
    "mno"
    "\xe2\x81\xa9 \xe2\x80\x8f\xd8\x9c"
    "خطأ";
// Faces, a family joined with ZWJ, a flag, skin tones, a keycap, and a stack of combining marks.
const std::string kEmoji =
    "\xf0\x9f\x98\x80\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7\xe2\x80\x8d"
    "\xf0\x9f\x91\xa6\xf0\x9f\x87\xa8\xf0\x9f\x87\xb3\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"
    "1\xef\xb8\x8f\xe2\x83\xa3"
    "a\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85\xcc\x86\xcc\x87\xcc\x88";

Dictionary withTexts(const std::string& text, int options) {
  Array records;
  for (int i = 0; i < options; ++i)
    records.push_back(Dictionary{{"value", text + std::to_string(i)}, {"bold", text}});
  return {{"homeTitle", text},  {"homeYesOption", text}, {"homeNoOption", text}, {"noPanelDesc", text},
          {"submitText", text}, {"endTitle", text},      {"endDesc", text},      {"noPanelOption", records},
          {"from", text},       {"itemIds", Array{text}}};
}

struct Case {
  const char* name;
  std::function<Dictionary()> content;
  // A card taller than the window keeps its buttons out of a tap's reach until they are scrolled to.
  bool answersReachable = true;
};

const std::vector<Case> kCases{
    // Words, so that it wraps; a megabyte without a break opportunity is a separate, known cost.
    {"a title of a megabyte",
     [] {
       auto content = withTexts("Yes", 3);
       content["homeTitle"] =
           repeated("Was this diagnosis right? 这个诊断对吗？ هل كان التشخيص صحيحا؟ ", sizes().titleBytes);
       return content;
     },
     false},
    {"ten thousand options",
     [] {
       auto content = withTexts("No", 0);
       Array records;
       for (int i = 0; i < sizes().options; ++i) {
         std::string value = "A long option that wraps onto a second line in the card, number ";
         value += std::to_string(i);
         records.push_back(Dictionary{{"value", value}, {"bold", "option"}});
       }
       content["noPanelOption"] = records;
       return content;
     },
     false},
    {"control characters", [] { return withTexts(kControls, 4); }},
    {"bidirectional overrides", [] { return withTexts(kBidi, 4); }},
    {"emoji", [] { return withTexts(kEmoji, 4); }},
    {"all of them at once", [] { return withTexts(kBidi + kControls + repeated(kEmoji, 160), 3); }},
};

bool finite(const CGRect& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height) && r.size.width >= 0 && r.size.height >= 0;
}

// Every frame finite, and a frame drawn inside the window's pixels.
void drawAndCheck(Session& session, DIZivadoVevadiro::platform::Renderer& renderer,
                  const std::string& screen) {
  auto& window = *session.window();
  window.layoutIfNeeded();
  std::vector<const UIView*> views{&window};
  for (std::size_t i = 0; i < views.size(); ++i) {
    EXPECT_TRUE(finite(views[i]->frame()))
        << screen << ": a view has frame " << views[i]->frame().origin.x << "," << views[i]->frame().origin.y
        << " " << views[i]->frame().size.width << "x" << views[i]->frame().size.height;
    for (const auto& child : views[i]->subviews()) views.push_back(child.get());
  }
  const CGRect drawn = renderer.render(window, DIZivadoVevadiro::platform::RunLoop::main().now());
  const CGRect pixels{{0, 0}, {window.frame().size.width * kScale, window.frame().size.height * kScale}};
  EXPECT_TRUE(finite(drawn)) << screen;
  EXPECT_GE(drawn.minX(), pixels.minX()) << screen;
  EXPECT_GE(drawn.minY(), pixels.minY()) << screen;
  EXPECT_LE(drawn.maxX(), pixels.maxX()) << screen;
  EXPECT_LE(drawn.maxY(), pixels.maxY()) << screen;
  ASSERT_NE(renderer.surface(), nullptr) << screen;
  EXPECT_EQ(cairo_image_surface_get_width(renderer.surface()), int(pixels.width())) << screen;
  EXPECT_EQ(cairo_image_surface_get_height(renderer.surface()), int(pixels.height())) << screen;
}

TEST(HostileContent, EveryScreenLaysOutAndDrawsInsideTheWindow) {
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    for (bool rightToLeft : {false, true}) {
      Environment environment;
      environment.rightToLeft = rightToLeft;
      environment.dark = rightToLeft;
      Session session(environment);
      DIZivadoVevadiro::platform::Renderer renderer(kScale);
      ASSERT_TRUE(session.open(Dictionary{{"content", test.content()}, {"callback", session.callback()}}));
      drawAndCheck(session, renderer, "home");
      if (session.tapRole("no")) {
        session.wait(0.1);  // halfway through the zoom
        drawAndCheck(session, renderer, "choice, zooming");
        session.tapRole("row");
        const bool left = session.tapRole("submit") || session.tapRole("close:choice");
        EXPECT_TRUE(left || !test.answersReachable);
        if (left) {
          drawAndCheck(session, renderer, "end");
          session.wait(2.0);
          drawAndCheck(session, renderer, "closed");
        }
      } else {
        EXPECT_FALSE(test.answersReachable);
      }
      EXPECT_EQ(session.finish(), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace dz_robust
