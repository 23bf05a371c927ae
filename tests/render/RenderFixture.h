#pragma once
// Shared set-up of the drawing tests: a manual clock, the light appearance, and the component's images
// read straight from resources/ so these tests do not need the component library.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/CAAnimation.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIWindow.h"
#include "support/Snapshot.h"

namespace rendertest {

inline const char* const kIconNames[] = {"icon_emoji_yes_diagnose", "icon_emoji_no_diagnose", "icon_guanbi",
                                         "checkbox_full", "checkbox_empty"};

// The bytes stay for the whole run, as an image requires.
inline std::shared_ptr<DIZivadoVevadiro::platform::UIImage> resourceImage(const std::string& name) {
  static std::map<std::string, std::string> files;
  auto& bytes = files[name];
  if (bytes.empty()) {
    std::ifstream in(std::string(DZ_TEST_SOURCE_DIR) + "/../resources/" + name + ".svg", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
  }
  return DIZivadoVevadiro::platform::UIImage::imageWithSVG(
      name, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DIZivadoVevadiro::platform::resetProcessState();
    DIZivadoVevadiro::platform::RunLoop::main().useManualClock(0);
  }
  void TearDown() override { DIZivadoVevadiro::platform::resetProcessState(); }
};

// Expects `drawn` to hold the pixels that a fresh renderer of its scale draws for `window` at `time`; on a
// difference both frames are written out as `<name>.actual.png` and `<name>.full.png`.
inline void expectFullRedrawPixels(const DIZivadoVevadiro::platform::Renderer& drawn,
                                   DIZivadoVevadiro::platform::UIWindow& window, double time,
                                   const std::string& name) {
  DIZivadoVevadiro::platform::Renderer full(drawn.scale());
  full.render(window, time);
  auto d = testsupport::compareImages(drawn.surface(), full.surface());
  EXPECT_TRUE(d.sameSize);
  EXPECT_EQ(d.beyond, 0) << "at time " << time << ", worst difference " << d.worst;
  if (d.beyond) {
    drawn.writePNG(testsupport::outputPath(name + ".actual.png"));
    full.writePNG(testsupport::outputPath(name + ".full.png"));
  }
}

// The window pixels of a view's frame grown by `grow` points.
inline DIZivadoVevadiro::platform::CGRect pixelsOf(const DIZivadoVevadiro::platform::UIView& view,
                                                   double grow, double scale) {
  DIZivadoVevadiro::platform::CGRect r =
      DIZivadoVevadiro::platform::CGRectInset(view.convertRect(view.bounds(), nullptr), -grow, -grow);
  return DIZivadoVevadiro::platform::CGRectMake(r.minX() * scale, r.minY() * scale, r.width() * scale,
                                                r.height() * scale);
}

// Passes where `damage` lies within `area`, and names the damage where it does not.
inline ::testing::AssertionResult damageWithin(const DIZivadoVevadiro::platform::CGRect& area,
                                               const DIZivadoVevadiro::platform::CGRect& damage) {
  if (damage.minX() >= area.minX() && damage.minY() >= area.minY() && damage.maxX() <= area.maxX() &&
      damage.maxY() <= area.maxY())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << damage.minX() << "," << damage.minY() << " " << damage.width() << "x" << damage.height();
}

// The card's zoom as it opens: from 80 % over 105 % and 95 % to full size, held at the end.
inline void addOpeningZoom(DIZivadoVevadiro::platform::CALayer& layer) {
  auto zoom = DIZivadoVevadiro::platform::CAKeyframeAnimation::animationWithKeyPath("transform");
  zoom->values = {DIZivadoVevadiro::platform::CATransform3DMakeScale(0.8, 0.8),
                  DIZivadoVevadiro::platform::CATransform3DMakeScale(1.05, 1.05),
                  DIZivadoVevadiro::platform::CATransform3DMakeScale(0.95, 0.95),
                  DIZivadoVevadiro::platform::CATransform3DMakeScale(1, 1)};
  zoom->removedOnCompletion = false;
  zoom->fillMode = DIZivadoVevadiro::platform::CAFillMode::Forwards;
  zoom->timingFunction = DIZivadoVevadiro::platform::CAMediaTimingFunction::functionWithName(
      DIZivadoVevadiro::platform::kCAMediaTimingFunctionEaseInEaseOut);
  layer.addAnimation(*zoom);
}

// The soft drop shadow of the component's cards and buttons.
inline void setSoftShadow(DIZivadoVevadiro::platform::CALayer& layer, double alpha) {
  layer.shadowColor = DIZivadoVevadiro::platform::colorFromHex(0x293033, alpha);
  layer.shadowOpacity = 1;
  layer.shadowOffset = {0, 4};
  layer.shadowRadius = 13;
}

// Counts pixels whose alpha exceeds `threshold` inside a pixel box.
inline long inkPixels(cairo_surface_t* s, int x0, int y0, int x1, int y1, int threshold = 0) {
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (testsupport::pixelAt(s, x, y).a > threshold) ++n;
  return n;
}

}  // namespace rendertest
