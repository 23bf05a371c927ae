#pragma once
// PNG snapshots for tests: draw a window (or take a surface) and compare it with a golden image under
// tests/golden/<name>.png.
//
// Tolerance: a pixel matches when each of its four premultiplied channels is within 8 of the golden's.
// The image matches when at most 0.5 % of its pixels do not and no channel anywhere is more than 64
// off, which absorbs antialiasing noise across library versions but not a moved or missing shape.
// On a mismatch <name>.actual.png and <name>.diff.png are written to the test output folder.
// DZ_UPDATE_GOLDENS=1 records the golden instead. A missing golden fails the check (with the actual
// image written), so a golden is only ever recorded on purpose; see tests/README.md.

#include <cairo.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/UIWindow.h"

namespace testsupport {

struct SnapshotTolerance {
  int channel = 8;
  double fraction = 0.005;
  int worst = 64;
};

::testing::AssertionResult matchesGolden(cairo_surface_t* surface, const std::string& name,
                                         const SnapshotTolerance& tolerance = {});
// Draws the window at `scale` as it looks at `time` (default: the run loop's now) and compares it.
::testing::AssertionResult matchesGolden(DIZivadoVevadiro::platform::UIWindow& window,
                                         const std::string& name, double scale = 2,
                                         std::optional<double> time = std::nullopt,
                                         const SnapshotTolerance& tolerance = {});

struct ImageDifference {
  bool sameSize = false;
  long pixels = 0;  // pixels compared
  long beyond = 0;  // pixels with some channel off by more than the tolerance
  int worst = 0;    // the largest channel difference
};
// Compares two image surfaces pixel by pixel, premultiplied channels.
ImageDifference compareImages(cairo_surface_t* a, cairo_surface_t* b, int channelTolerance = 0);
// Whether a difference measured with `tolerance.channel` passes the snapshot tolerance.
bool withinTolerance(const ImageDifference& difference, const SnapshotTolerance& tolerance);

// A pixel, un-premultiplied, channels 0..255.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};
Rgba pixelAt(cairo_surface_t* surface, int x, int y);

// A path in the running test's own folder (support/TestFolder.h).
std::string outputPath(const std::string& file);

}  // namespace testsupport
