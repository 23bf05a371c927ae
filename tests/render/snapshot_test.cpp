// The snapshot comparison: how much difference a golden tolerates.

#include "support/Snapshot.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using testsupport::compareImages;
using testsupport::SnapshotTolerance;
using testsupport::withinTolerance;

// A 100 × 100 grey image with `count` pixels made brighter by `delta`.
cairo_surface_t* grey(int count, int delta) {
  // The buffer is written as one run of pixels: a row of 100 four-byte pixels takes 400 bytes,
  // which is cairo's stride for this width, so 4 * i reaches pixel i with no row padding to skip.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int i = 0; i < 100 * 100; ++i) {
    // The brightened pixels are the first ones in row order. With the largest delta used here, 65,
    // the channel is 165 and still fits its byte.
    auto c = static_cast<std::uint32_t>(100 + (i < count ? delta : 0));
    // Full alpha keeps cairo's premultiplied colour equal to the plain one, so a delta arrives in
    // the comparison unscaled.
    std::uint32_t p = 0xff000000u | c << 16 | c << 8 | c;
    std::memcpy(data + 4 * i, &p, 4);
  }
  // Cairo has to be told that the pixels were changed behind its back.
  cairo_surface_mark_dirty(s);
  return s;
}

// The image has 10,000 pixels, so 50 of them are 0.5 % and 60 are 0.6 %. The cases sit on both
// sides of the limits for the share of pixels and for a single pixel.
TEST(Snapshot, ToleratesFaintNoiseButNotAMovedShape) {
  struct Case {
    const char* what;
    int count, delta;
    bool passes;
  } cases[] = {
      {"identical", 0, 0, true},
      {"everything off by the channel tolerance", 10000, 8, true},
      {"0.5 % of pixels a little further off", 50, 20, true},
      {"0.6 % of pixels a little further off", 60, 20, false},
      {"one pixel far off", 1, 65, false},
      {"one pixel off by the most allowed", 1, 64, true},
  };
  cairo_surface_t* golden = grey(0, 0);
  SnapshotTolerance tolerance;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cairo_surface_t* actual = grey(c.count, c.delta);
    EXPECT_EQ(withinTolerance(compareImages(actual, golden, tolerance.channel), tolerance), c.passes);
    cairo_surface_destroy(actual);
  }
  cairo_surface_t* wider = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 101, 100);
  EXPECT_FALSE(withinTolerance(compareImages(wider, golden, tolerance.channel), tolerance));
  cairo_surface_destroy(wider);
  cairo_surface_destroy(golden);
}

TEST(Snapshot, AMissingGoldenFailsUnlessRecordingWasAsked) {
  if (const char* update = std::getenv("DZ_UPDATE_GOLDENS"); update && std::strcmp(update, "1") == 0) {
    GTEST_SKIP() << "recording would make the golden this test needs missing";
  }
  const std::string name = "never-recorded";
  const auto golden = std::filesystem::path(DZ_TEST_SOURCE_DIR) / "golden" / (name + ".png");
  ASSERT_FALSE(std::filesystem::exists(golden));
  cairo_surface_t* image = grey(0, 0);
  const auto result = testsupport::matchesGolden(image, name);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("DZ_UPDATE_GOLDENS=1"), std::string::npos) << result.message();
  // A failed comparison must leave no golden behind, or the next run would find one and pass.
  EXPECT_FALSE(std::filesystem::exists(golden));
  cairo_surface_destroy(image);
}

}  // namespace
