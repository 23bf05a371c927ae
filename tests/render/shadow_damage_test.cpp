// The shadow blur, its cache, and the damage list.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render/Damage.h"
#include "platform/render/ShadowCache.h"

namespace {

using namespace DIZivadoVevadiro::platform::render;

TEST(ShadowBlur, ThreeBoxesHaveTheVarianceOfTheGaussian) {
  for (double sigma : {0.8, 1.5, 3.0, 6.5, 13.0, 40.0}) {
    SCOPED_TRACE(sigma);
    double variance = 0;
    for (int r : boxRadiiForSigma(sigma)) {
      double w = 2 * r + 1;
      variance += (w * w - 1) / 12;
    }
    EXPECT_NEAR(std::sqrt(variance), sigma, 0.15 * sigma + 0.3);
  }
  for (int r : boxRadiiForSigma(0)) EXPECT_EQ(r, 0);
}

TEST(ShadowBlur, EdgeProfileFollowsTheGaussian) {
  // A wide band: after the blur, the alpha across its edge is the normal distribution function. The
  // image is tall enough that its top and bottom do not reach the middle row. The widest blur takes
  // the 32-bit path.
  for (double sigma : {3.0, 8.0, 70.0}) {
    SCOPED_TRACE(sigma);
    const int reach = static_cast<int>(std::ceil(4 * sigma));
    const int start = reach, edge = start + 2 * reach, w = edge + reach, h = 2 * reach + 1;
    std::vector<unsigned char> data(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) data[y * w + x] = x >= start && x < edge ? 255 : 0;
    blurAlpha(data.data(), w, h, w, sigma);
    auto at = [&](int x) { return data[(h / 2) * w + x] / 255.0; };
    auto normal = [](double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); };
    for (double z : {-2.0, -1.0, 0.0, 1.0, 2.0}) {
      SCOPED_TRACE(z);
      // The sample at pixel x covers [x, x + 1): its centre is half a pixel past the edge at z = 0.
      int x = edge + static_cast<int>(std::lround(z * sigma));
      EXPECT_NEAR(at(x), normal((x + 0.5 - edge) / sigma), 0.04);
    }
    EXPECT_GE(at((start + edge) / 2), 254 / 255.0);
    // Nothing is lost or gained.
    long sum = 0;
    for (int x = 0; x < w; ++x) sum += data[(h / 2) * w + x];
    EXPECT_NEAR(static_cast<double>(sum) / 255.0, edge - start, 0.01 * (edge - start) + 1);
  }
}

TEST(ShadowCache, KeepsMasksByShapeAndDropsTheLeastRecentlyUsed) {
  ShadowCache cache(3);
  auto key = [](double width) { return ShadowCache::Key{width, 20, 4, 10, 0, 0}; };
  cairo_surface_t* first = cache.mask(key(40));
  EXPECT_EQ(cache.mask(key(40)), first);
  EXPECT_EQ(cache.misses(), 1u);
  // The mask holds the blurred shape with room for the blur on every side.
  int spread = shadowSpread(10);
  EXPECT_EQ(cairo_image_surface_get_width(first), 40 + 2 * spread);
  EXPECT_EQ(cairo_image_surface_get_format(first), CAIRO_FORMAT_A8);
  cairo_surface_flush(first);
  const unsigned char* pixels = cairo_image_surface_get_data(first);
  int stride = cairo_image_surface_get_stride(first);
  EXPECT_EQ(pixels[0], 0);
  EXPECT_GT(pixels[(spread + 10) * stride + spread + 20], 200);

  cache.mask(key(50));
  cache.mask(key(60));
  cache.mask(key(40));  // used again: now the most recent
  cache.mask(key(70));  // pushes out 50
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.misses(), 4u);
  cache.mask(key(40));
  EXPECT_EQ(cache.misses(), 4u);
  cache.mask(key(50));
  EXPECT_EQ(cache.misses(), 5u);
}

TEST(DamageList, JoinsRectanglesOnlyWhenTheUnionIsSmallerThanTheirSum) {
  struct Case {
    const char* what;
    std::vector<PixelRect> added;
    std::vector<PixelRect> expected;
  } cases[] = {
      {"overlapping", {{0, 0, 10, 10}, {5, 0, 15, 10}}, {{0, 0, 15, 10}}},
      {"contained", {{0, 0, 10, 10}, {2, 2, 4, 4}}, {{0, 0, 10, 10}}},
      {"far apart", {{0, 0, 10, 10}, {100, 100, 110, 110}}, {{0, 0, 10, 10}, {100, 100, 110, 110}}},
      {"empty ignored", {{0, 0, 10, 10}, {5, 5, 5, 9}}, {{0, 0, 10, 10}}},
      // The third joins the first, and the grown one then swallows the second.
      {"chained", {{0, 0, 10, 10}, {18, 0, 30, 10}, {8, 0, 20, 10}}, {{0, 0, 30, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DamageList list;
    for (const auto& r : c.added) list.add(r);
    EXPECT_EQ(list.rects(), c.expected);
  }
}

TEST(DamageList, CollapsesIntoTheUnionPastItsLimit) {
  DamageList list;
  for (int i = 0; i <= int(DamageList::kMaxRects); ++i) list.add({i * 100, 0, i * 100 + 10, 10});
  ASSERT_EQ(list.rects().size(), 1u);
  EXPECT_EQ(list.rects()[0], (PixelRect{0, 0, int(DamageList::kMaxRects) * 100 + 10, 10}));
}

TEST(DamageList, LongestIncreasingKeepsTheMostItemsInOrder) {
  auto kept = [](std::vector<std::size_t> v) {
    std::vector<bool> k = longestIncreasing(v);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < v.size(); ++i)
      if (k[i]) out.push_back(v[i]);
    return out;
  };
  EXPECT_EQ(kept({0, 1, 2, 3}), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(kept({}), (std::vector<std::size_t>{}));
  EXPECT_EQ(kept({0, 1, 3, 2}).size(), 3u);
  EXPECT_EQ(kept({3, 0, 1, 2}), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(kept({2, 3, 0, 1}).size(), 2u);
}

}  // namespace
