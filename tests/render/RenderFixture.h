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
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIWindow.h"
#include "support/Snapshot.h"

namespace rendertest {

inline const char* const kIconNames[] = {"icon_emoji_yes_diagnose", "icon_emoji_no_diagnose", "icon_guanbi",
                                         "checkbox_full", "checkbox_empty"};

// The bytes stay for the whole run, as an image requires.
inline std::shared_ptr<platform::UIImage> resourceImage(const std::string& name) {
  static std::map<std::string, std::string> files;
  auto& bytes = files[name];
  if (bytes.empty()) {
    std::ifstream in(std::string(DZ_TEST_SOURCE_DIR) + "/../resources/" + name + ".svg", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
  }
  return platform::UIImage::imageWithSVG(
      name, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetProcessState();
    platform::RunLoop::main().useManualClock(0);
  }
  void TearDown() override { platform::resetProcessState(); }
};

// Counts pixels whose alpha exceeds `threshold` inside a pixel box.
inline long inkPixels(cairo_surface_t* s, int x0, int y0, int x1, int y1, int threshold = 0) {
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (testsupport::pixelAt(s, x, y).a > threshold) ++n;
  return n;
}

}  // namespace rendertest
