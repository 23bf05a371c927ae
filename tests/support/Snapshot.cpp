/*
 * Compares drawn images with golden PNGs and reports differences as googletest results. A window
 * is first drawn by a renderer, and its surface then takes the same path as one passed in
 * directly. There, either the golden is recorded, or golden and surface are copied to one pixel
 * format, measured by compareImages and judged by withinTolerance. A failed comparison leaves the
 * actual image and, where the sizes agree, a diff image in the test's output folder.
 */
#include "support/Snapshot.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/render/Renderer.h"
#include "platform/runloop/RunLoop.h"
#include "support/TestFolder.h"

namespace testsupport {

namespace {

std::string goldenPath(const std::string& name) {
  return std::string(DZ_TEST_SOURCE_DIR) + "/golden/" + name + ".png";
}

bool updateRequested() {
  // Only the exact value "1" asks for recording; unset, empty or any other text compares as usual.
  const char* v = std::getenv("DZ_UPDATE_GOLDENS");
  return v && std::strcmp(v, "1") == 0;
}

// ARGB32 copy of any image surface (PNGs without alpha load as RGB24).
cairo_surface_t* asArgb(cairo_surface_t* surface) {
  // word() reads four bytes per pixel with alpha on top, and in RGB24 that top byte is unused, so
  // comparing without this copy could report differences that are not there. The caller owns the
  // returned surface and must destroy it.
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, surface, 0, 0);
  // Replaces the target pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy);
  return copy;
}

// Reads one premultiplied pixel. Rows are stride bytes apart, which may be more than 4 * width.
// The surface must be a flushed image with 32-bit pixels, and x and y must lie inside it, as
// nothing is checked here.
std::uint32_t word(cairo_surface_t* s, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  std::uint32_t v;
  std::memcpy(&v, row + 4 * x, 4);
  return v;
}

// The largest difference over the four channels, not their sum: 0xff102030 and 0xfe102838 differ
// by 1, 0, 8 and 8, which gives 8.
int channelDifference(std::uint32_t p, std::uint32_t q) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int d = std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
    worst = std::max(worst, d);
  }
  return worst;
}

// Red where the images differ beyond the tolerance, a faint copy of the actual image elsewhere.
void writeDiff(cairo_surface_t* actual, cairo_surface_t* golden, int tolerance, const std::string& path) {
  // Takes its size from the actual image and reads the golden at the same places, so both must be
  // equally large.
  int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
  cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  unsigned char* data = cairo_image_surface_get_data(diff);
  int stride = cairo_image_surface_get_stride(diff);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = word(actual, x, y), g = word(golden, x, y);
      std::uint32_t out;
      if (channelDifference(a, g) > tolerance) {
        out = 0xffff0000u;
      } else {
        int lum = int(((a >> 16) & 0xff) + ((a >> 8) & 0xff) + (a & 0xff)) / 3;
        // Keeps a quarter of the distance from white: black becomes 255 - 63 = 192 and white stays
        // 255, so the red stands out.
        auto faint = static_cast<std::uint32_t>(255 - (255 - lum) / 4);
        out = 0xff000000u | faint << 16 | faint << 8 | faint;
      }
      std::memcpy(data + y * stride + 4 * x, &out, 4);
    }
  }
  // The pixels were written directly into memory; cairo has to be told before it uses the surface
  // again.
  cairo_surface_mark_dirty(diff);
  cairo_surface_write_to_png(diff, path.c_str());
  cairo_surface_destroy(diff);
}

bool record(cairo_surface_t* surface, const std::string& path) {
  // A golden's name may contain folders, and cairo does not create them.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string outputPath(const std::string& file) {
  return (testFolder() / file).string();
}

ImageDifference compareImages(cairo_surface_t* a, cairo_surface_t* b, int channelTolerance) {
  ImageDifference d;
  int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  d.sameSize = w == cairo_image_surface_get_width(b) && h == cairo_image_surface_get_height(b);
  // With different sizes nothing is measured: pixels, beyond and worst stay 0, so callers have to
  // look at sameSize first.
  if (!d.sameSize) return d;
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  // Widened before multiplying, so the product is not computed as int.
  d.pixels = long(w) * h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int diff = channelDifference(word(a, x, y), word(b, x, y));
      d.worst = std::max(d.worst, diff);
      if (diff > channelTolerance) ++d.beyond;
    }
  }
  return d;
}

bool withinTolerance(const ImageDifference& d, const SnapshotTolerance& tolerance) {
  // Both limits must hold. With the default tolerance a 100 x 100 image may have 50 pixels beyond
  // the channel limit, but one channel that is 65 off fails it on its own.
  return d.sameSize && static_cast<double>(d.beyond) <= tolerance.fraction * static_cast<double>(d.pixels) &&
         d.worst <= tolerance.worst;
}

Rgba pixelAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  std::uint32_t p = word(surface, x, y);
  int a = int(p >> 24);
  // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
  // division by zero.
  if (a == 0) return {};
  // Adding half of alpha rounds to nearest: a channel of 64 at alpha 128 gives (16320 + 64) / 128
  // = 128. The mask drops the higher channels left after the shift.
  auto un = [a](std::uint32_t c) { return int((c & 0xff) * 255 + std::uint32_t(a) / 2) / a; };
  return {un(p >> 16), un(p >> 8), un(p), a};
}

::testing::AssertionResult matchesGolden(cairo_surface_t* surface, const std::string& name,
                                         const SnapshotTolerance& tolerance) {
  // Pixels are read straight from memory, which only image surfaces offer.
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return ::testing::AssertionFailure() << name << ": no image to compare";
  cairo_surface_flush(surface);
  const std::string golden = goldenPath(name);
  // Recording replaces the comparison: the check passes once the file is written, whatever the old
  // golden looked like.
  if (updateRequested()) {
    if (!record(surface, golden)) return ::testing::AssertionFailure() << name << ": cannot write " << golden;
    std::cout << "[ snapshot ] recorded " << golden << "\n";
    return ::testing::AssertionSuccess();
  }
  // A golden that was never recorded would make every later run pass whatever it draws.
  if (!std::filesystem::exists(golden)) {
    const std::string actualPath = outputPath(name + ".actual.png");
    cairo_surface_write_to_png(surface, actualPath.c_str());
    return ::testing::AssertionFailure() << name << ": no golden " << golden << "; actual image "
                                         << actualPath << " (DZ_UPDATE_GOLDENS=1 records it)";
  }
  cairo_surface_t* loaded = cairo_image_surface_create_from_png(golden.c_str());
  // On failure cairo returns a surface in an error state rather than null, so the status tells,
  // and even that surface is destroyed.
  if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(loaded);
    return ::testing::AssertionFailure() << name << ": cannot read " << golden;
  }
  cairo_surface_t* expected = asArgb(loaded);
  cairo_surface_t* actual = asArgb(surface);
  cairo_surface_destroy(loaded);
  ImageDifference d = compareImages(actual, expected, tolerance.channel);
  bool ok = withinTolerance(d, tolerance);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  if (!ok) {
    std::string actualPath = outputPath(name + ".actual.png");
    cairo_surface_write_to_png(surface, actualPath.c_str());
    result = ::testing::AssertionFailure() << name << " differs from " << golden << ": ";
    // writeDiff needs equal sizes, so a size mismatch reports both sizes and writes no diff.
    if (!d.sameSize) {
      result << "size " << cairo_image_surface_get_width(actual) << "x"
             << cairo_image_surface_get_height(actual) << " instead of "
             << cairo_image_surface_get_width(expected) << "x" << cairo_image_surface_get_height(expected);
    } else {
      std::string diffPath = outputPath(name + ".diff.png");
      writeDiff(actual, expected, tolerance.channel, diffPath);
      result << d.beyond << " of " << d.pixels << " pixels off by more than " << tolerance.channel
             << ", worst channel difference " << d.worst << "; see " << diffPath;
    }
    result << "; actual image " << actualPath << " (DZ_UPDATE_GOLDENS=1 records it)";
  }
  // The result holds only text, so both copies can be released here whether the check passed or
  // failed.
  cairo_surface_destroy(actual);
  cairo_surface_destroy(expected);
  return result;
}

::testing::AssertionResult matchesGolden(DIZivadoVevadiro::platform::UIWindow& window,
                                         const std::string& name, double scale, std::optional<double> time,
                                         const SnapshotTolerance& tolerance) {
  DIZivadoVevadiro::platform::Renderer renderer(scale);
  // The argument of value_or is evaluated even when a time is given, so the main run loop is asked
  // for its time in either case.
  renderer.render(window, time.value_or(DIZivadoVevadiro::platform::RunLoop::main().now()));
  return matchesGolden(renderer.surface(), name, tolerance);
}

}  // namespace testsupport
