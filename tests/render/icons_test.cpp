// The component's five images: present, inside their bounds, and drawn from vectors at every scale.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ui/UIImageView.h"
#include "render/RenderFixture.h"

namespace {

using namespace DIZivadoVevadiro::platform;
using rendertest::RenderFixture;

struct Expected {
  const char* name;
  CGSize size;
};
constexpr Expected kImages[] = {{"icon_emoji_yes_diagnose", {22, 22}},
                                {"icon_emoji_no_diagnose", {22, 22}},
                                {"icon_guanbi", {28, 28}},
                                {"checkbox_full", {14, 14}},
                                {"checkbox_empty", {14, 14}}};

constexpr double kMargin = 4;

struct Coverage {
  long ink = 0;      // pixels with any coverage
  long partial = 0;  // partly covered pixels on a slope of the alpha: the edges
  long outside = 0;  // ink outside the image's own pixels
};

// Draws the image at its natural size with a margin around it and measures its alpha.
Coverage measure(const std::shared_ptr<UIImage>& image, double scale, std::string* png = nullptr) {
  CGSize size = image->size();
  auto window = UIWindow::create(CGRectMake(0, 0, size.width + 2 * kMargin, size.height + 2 * kMargin));
  auto view = UIImageView::create(image);
  view->setFrame(CGRectMake(kMargin, kMargin, size.width, size.height));
  window->addSubview(view);
  Renderer renderer(scale);
  renderer.render(*window, 0);
  if (png) renderer.writePNG(*png);
  cairo_surface_t* s = renderer.surface();
  Coverage c;
  int x0 = int(kMargin * scale), y0 = x0, x1 = int((kMargin + size.width) * scale),
      y1 = int((kMargin + size.height) * scale);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  auto alpha = [&](int x, int y) {
    return x < 0 || y < 0 || x >= w || y >= h ? 0 : testsupport::pixelAt(s, x, y).a;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int a = alpha(x, y);
      if (a == 0) continue;
      bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
      if (!inside) ++c.outside;
      ++c.ink;
      // Translucent flat areas are not edges.
      int slope = std::max({std::abs(a - alpha(x - 1, y)), std::abs(a - alpha(x + 1, y)),
                            std::abs(a - alpha(x, y - 1)), std::abs(a - alpha(x, y + 1))});
      if (a > 12 && a < 243 && slope > 8) ++c.partial;
    }
  }
  return c;
}

class IconTest : public RenderFixture {};

TEST_F(IconTest, EachImageHasItsSizeInkInsideItsBoundsAndCrispEdges) {
  for (const auto& expected : kImages) {
    SCOPED_TRACE(expected.name);
    auto image = rendertest::resourceImage(expected.name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), expected.size);
    double edgeShare[4] = {};
    for (int scale = 1; scale <= 3; ++scale) {
      SCOPED_TRACE(scale);
      Coverage c = measure(image, scale);
      double area = expected.size.width * expected.size.height * scale * scale;
      EXPECT_GT(c.ink, 0.25 * area);
      EXPECT_EQ(c.outside, 0);
      edgeShare[scale] = double(c.partial) / double(c.ink);
    }
    // Drawn from the vectors at each scale, edges keep about one pixel wide while the area grows, so
    // their share falls roughly as 1/scale; an enlarged bitmap would keep the 1x share.
    EXPECT_LT(edgeShare[3], 0.6 * edgeShare[1]);
    EXPECT_LT(edgeShare[2], 0.8 * edgeShare[1]);
  }
}

double relativeLuminance(int r, int g, int b) {
  auto linear = [](int c) {
    double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The empty check box must read as a control: its outline against the card face in either appearance.
TEST_F(IconTest, EmptyCheckBoxOutlineStandsOutFromTheCardInLightAndDark) {
  for (std::uint32_t face : {0xFFFFFFu, 0x383636u}) {
    for (int scale = 1; scale <= 3; ++scale) {
      SCOPED_TRACE(std::to_string(face) + " at " + std::to_string(scale) + "x");
      auto window = UIWindow::create(CGRectMake(0, 0, 22, 22));
      window->setBackgroundColor(UIColor::colorWithHex(face, 1));
      auto view = UIImageView::create(rendertest::resourceImage("checkbox_empty"));
      view->setFrame(CGRectMake(4, 4, 14, 14));
      window->addSubview(view);
      Renderer renderer(scale);
      renderer.render(*window, 0);
      cairo_surface_t* s = renderer.surface();
      const double background =
          relativeLuminance(int(face >> 16 & 0xFF), int(face >> 8 & 0xFF), int(face & 0xFF));
      double best = 1;
      for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
          const auto p = testsupport::pixelAt(s, x, y);
          const double l = relativeLuminance(p.r, p.g, p.b);
          best = std::max(best, (std::max(l, background) + 0.05) / (std::min(l, background) + 0.05));
        }
      }
      EXPECT_GE(best, 3.0);
    }
  }
}

// One sheet of all five, at 3x, the close icon on the dimmed mask it is shown over.
TEST_F(IconTest, ContactSheetMatchesGolden) {
  auto window = UIWindow::create(CGRectMake(0, 0, 5 * 40, 40));
  window->setBackgroundColor(UIColor::whiteColor());
  double x = 0;
  for (const auto& expected : kImages) {
    auto cell = UIView::create();
    cell->setFrame(CGRectMake(x, 0, 40, 40));
    if (std::string_view(expected.name) == "icon_guanbi")
      cell->setBackgroundColor(UIColor::colorWithHex(0, 0.7));
    auto view = UIImageView::create(rendertest::resourceImage(expected.name));
    view->setFrame(CGRectMake((40 - expected.size.width) / 2, (40 - expected.size.height) / 2,
                              expected.size.width, expected.size.height));
    cell->addSubview(view);
    window->addSubview(cell);
    x += 40;
  }
  Renderer renderer(3);
  renderer.render(*window, 0);
  EXPECT_TRUE(testsupport::matchesGolden(renderer.surface(), "icons"));
}

}  // namespace
