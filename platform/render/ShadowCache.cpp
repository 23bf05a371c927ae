/*
 * Builds blurred 8-bit alpha masks of rounded rectangles and keeps recent ones. On a miss, the
 * cache draws the sharp shape with Cairo into an image padded by the blur's reach, then blurs its
 * bytes in place. Three box passes stand in for a Gaussian; each runs down columns, and the rows
 * get theirs through a transposed copy. Padding and blur both derive from the same radii, so a
 * mask has room for its whole shadow.
 */
#include "platform/render/ShadowCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/CairoDrawing.h"
#include "platform/ui/Drawing.h"

namespace DIZivadoVevadiro::platform::render {

namespace {

// The output has `height` columns and `width` rows, so `outStride` must be at least `height`.
void transpose(const unsigned char* in, int width, int height, int inStride, unsigned char* out,
               int outStride) {
  // Small square blocks keep both the rows read and the rows written in cache; a plain row sweep
  // would touch a new output row for every pixel.
  constexpr int kBlock = 32;
  for (int y0 = 0; y0 < height; y0 += kBlock)
    for (int x0 = 0; x0 < width; x0 += kBlock)
      for (int y = y0; y < std::min(y0 + kBlock, height); ++y)
        for (int x = x0; x < std::min(x0 + kBlock, width); ++x) out[x * outStride + y] = in[y * inStride + x];
}

// One box pass of radius r down every column at once, sweeping rows so that memory is read in order
// and the loops over a row vectorise. Outside the image counts as zero. Windows up to 127 pixels keep
// their sums in 16 bits and divide with a 16-bit multiply-high, which may round one level high but
// never past 255 at those widths; wider ones use 32 bits.
template <class Sum>
void columnPass(unsigned char* data, int width, int height, int stride, int r,
                std::vector<unsigned char>& copy, std::vector<Sum>& sums) {
  // For r = 1 the window is 3, half is 1 and the factor is 21846; a column sum of 765 becomes 766,
  // and 766 * 21846 >> 16 gives 255.
  const auto window = static_cast<std::uint32_t>(2 * r + 1);
  const auto half = static_cast<Sum>(window / 2);
  const auto factor =
      static_cast<std::uint16_t>(std::min<std::uint32_t>(((1u << 16) + window - 1) / window, 0xffff));
  // Rows are overwritten as the window moves, yet their old values must still be subtracted later,
  // hence the copy.
  copy.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) std::copy_n(data + y * stride, width, copy.data() + y * width);
  // Starting each sum at half a window makes the truncating division round to nearest.
  sums.assign(width, half);
  // Only the first r rows are preloaded; row r enters at y = 0 in the loop below.
  for (int y = 0; y < std::min(r, height); ++y)
    for (int x = 0; x < width; ++x) sums[x] = static_cast<Sum>(sums[x] + copy[y * width + x]);
  for (int y = 0; y < height; ++y) {
    if (y + r < height) {
      const unsigned char* in = copy.data() + (y + r) * width;
      for (int x = 0; x < width; ++x) sums[x] = static_cast<Sum>(sums[x] + in[x]);
    }
    if (y - r - 1 >= 0) {
      const unsigned char* out = copy.data() + (y - r - 1) * width;
      for (int x = 0; x < width; ++x) sums[x] = static_cast<Sum>(sums[x] - out[x]);
    }
    unsigned char* row = data + y * stride;
    if constexpr (sizeof(Sum) == 2) {
      for (int x = 0; x < width; ++x)
        row[x] = static_cast<unsigned char>((std::uint32_t{sums[x]} * std::uint32_t{factor}) >> 16);
    } else {
      for (int x = 0; x < width; ++x)
        row[x] = static_cast<unsigned char>(std::min<Sum>(sums[x] / window, 255));
    }
  }
}

void columnPasses(unsigned char* data, int width, int height, int stride, const std::array<int, 3>& radii,
                  std::vector<unsigned char>& copy) {
  std::vector<std::uint16_t> narrow;
  std::vector<std::uint32_t> wide;
  for (int r : radii) {
    if (r <= 0) continue;
    if (2 * r + 1 <= 127)
      columnPass(data, width, height, stride, r, copy, narrow);
    else
      columnPass(data, width, height, stride, r, copy, wide);
  }
}

}  // namespace

// For sigma 2 the ideal width is about 4.12, so wl is 3 and wu is 5; m is 1.5, rounded to 2 narrow
// boxes, giving radii 1, 1, 2.
std::array<int, 3> boxRadiiForSigma(double sigma) {
  // Three boxes of widths wl or wl + 2 whose variances add up to sigma².
  std::array<int, 3> radii{};
  // Written as a negation so that NaN also yields zero radii, which means no blur.
  if (!(sigma > 0)) return radii;
  constexpr int n = 3;
  double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  int wu = wl + 2;
  double m = (12 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4);
  int small = static_cast<int>(std::lround(m));
  for (int i = 0; i < n; ++i) radii[i] = ((i < small ? wl : wu) - 1) / 2;
  return radii;
}

int shadowSpread(double blurRadius) {
  auto r = boxRadiiForSigma(blurRadius / 2);
  // The passes reach as far as their radii added together; one more pixel is margin. A blur radius
  // of 4 gives 1 + 1 + 2 + 1 = 5.
  return r[0] + r[1] + r[2] + 1;
}

void blurAlpha(unsigned char* data, int width, int height, int stride, double sigma) {
  if (width <= 0 || height <= 0) return;
  const auto radii = boxRadiiForSigma(sigma);
  std::vector<unsigned char> scratch;
  columnPasses(data, width, height, stride, radii, scratch);
  // Rows are blurred as the columns of the transposed image.
  std::vector<unsigned char> turned(static_cast<std::size_t>(width) * height);
  transpose(data, width, height, stride, turned.data(), height);
  columnPasses(turned.data(), height, width, height, radii, scratch);
  transpose(turned.data(), height, width, height, data, stride);
}

ShadowCache::~ShadowCache() {
  for (auto& e : entries_) cairo_surface_destroy(e.surface);
}

cairo_surface_t* ShadowCache::mask(const Key& key) {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (found != entries_.end()) {
    // Splicing relinks the node at the front without copying it or touching its surface.
    entries_.splice(entries_.begin(), entries_, found);
    return entries_.front().surface;
  }
  ++misses_;
  int spread = shadowSpread(key.blurRadius);
  // The offset is added before rounding up, so a shape pushed across a pixel edge still fits:
  // width 10 at offset 0.5 needs 11 pixels plus the spread on both sides.
  int w = static_cast<int>(std::ceil(key.offsetX + std::max(key.width, 0.0))) + 2 * spread;
  int h = static_cast<int>(std::ceil(key.offsetY + std::max(key.height, 0.0))) + 2 * spread;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(w, 1), std::max(h, 1));
  cairo_t* cr = cairo_create(surface);
  platform::addRoundedRect(cr, spread + key.offsetX, spread + key.offsetY, key.width, key.height,
                           key.cornerRadius);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Cairo must finish pending drawing before the bytes are accessed directly, and be told
  // afterwards that they changed.
  cairo_surface_flush(surface);
  blurAlpha(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface),
            key.blurRadius / 2);
  cairo_surface_mark_dirty(surface);

  entries_.push_front({key, surface});
  // A capacity of 0 counts as 1, so the mask about to be returned survives. The cache keeps
  // ownership; a later miss may destroy the surface.
  while (entries_.size() > std::max<std::size_t>(capacity_, 1)) {
    cairo_surface_destroy(entries_.back().surface);
    entries_.pop_back();
  }
  return surface;
}

}  // namespace DIZivadoVevadiro::platform::render
