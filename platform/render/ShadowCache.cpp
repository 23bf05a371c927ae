#include "platform/render/ShadowCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/Shapes.h"

namespace platform::render {

namespace {

// round(sum / window) without a division per pixel: sums stay below 2^16 · 255, so 64 bits hold the
// product and 24 fraction bits keep every quotient exact after rounding.
struct Divider {
  explicit Divider(int window) : factor((std::uint64_t{1} << 24) / static_cast<std::uint64_t>(window) + 1) {}
  unsigned char operator()(std::uint32_t sum) const {
    return static_cast<unsigned char>((sum * factor + (std::uint64_t{1} << 23)) >> 24);
  }
  std::uint64_t factor;
};

// One box pass of radius r along a row; outside counts as zero.
void rowPass(unsigned char* row, int n, int r, std::vector<unsigned char>& scratch) {
  if (r <= 0 || n <= 0) return;
  scratch.assign(row, row + n);
  const Divider divide(2 * r + 1);
  std::uint32_t sum = 0;
  for (int i = 0; i < std::min(r, n); ++i) sum += scratch[i];
  for (int i = 0; i < n; ++i) {
    if (i + r < n) sum += scratch[i + r];
    if (i - r - 1 >= 0) sum -= scratch[i - r - 1];
    row[i] = divide(sum);
  }
}

// One box pass of radius r down every column at once, sweeping rows so memory is read in order.
void columnPass(unsigned char* data, int width, int height, int stride, int r, std::vector<unsigned char>& copy,
                std::vector<std::uint32_t>& sums) {
  if (r <= 0 || width <= 0 || height <= 0) return;
  copy.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) std::copy_n(data + y * stride, width, copy.data() + y * width);
  sums.assign(width, 0);
  const Divider divide(2 * r + 1);
  for (int y = 0; y < std::min(r, height); ++y)
    for (int x = 0; x < width; ++x) sums[x] += copy[y * width + x];
  for (int y = 0; y < height; ++y) {
    if (y + r < height) {
      const unsigned char* in = copy.data() + (y + r) * width;
      for (int x = 0; x < width; ++x) sums[x] += in[x];
    }
    if (y - r - 1 >= 0) {
      const unsigned char* out = copy.data() + (y - r - 1) * width;
      for (int x = 0; x < width; ++x) sums[x] -= out[x];
    }
    unsigned char* row = data + y * stride;
    for (int x = 0; x < width; ++x) row[x] = divide(sums[x]);
  }
}

}  // namespace

std::array<int, 3> boxRadiiForSigma(double sigma) {
  // Three boxes of widths wl or wl + 2 whose variances add up to sigma².
  std::array<int, 3> radii{};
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
  return r[0] + r[1] + r[2] + 1;
}

void blurAlpha(unsigned char* data, int width, int height, int stride, double sigma) {
  const auto radii = boxRadiiForSigma(sigma);
  std::vector<unsigned char> scratch;
  for (int y = 0; y < height; ++y)
    for (int r : radii) rowPass(data + y * stride, width, r, scratch);
  std::vector<std::uint32_t> sums;
  for (int r : radii) columnPass(data, width, height, stride, r, scratch, sums);
}

ShadowCache::~ShadowCache() {
  for (auto& e : entries_) cairo_surface_destroy(e.surface);
}

cairo_surface_t* ShadowCache::mask(const Key& key) {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (found != entries_.end()) {
    entries_.splice(entries_.begin(), entries_, found);
    return entries_.front().surface;
  }
  ++misses_;
  int spread = shadowSpread(key.blurRadius);
  int w = static_cast<int>(std::ceil(key.offsetX + std::max(key.width, 0.0))) + 2 * spread;
  int h = static_cast<int>(std::ceil(key.offsetY + std::max(key.height, 0.0))) + 2 * spread;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(w, 1), std::max(h, 1));
  cairo_t* cr = cairo_create(surface);
  addRoundedRect(cr, spread + key.offsetX, spread + key.offsetY, key.width, key.height, key.cornerRadius);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  blurAlpha(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface), key.blurRadius / 2);
  cairo_surface_mark_dirty(surface);

  entries_.push_front({key, surface});
  while (entries_.size() > std::max<std::size_t>(capacity_, 1)) {
    cairo_surface_destroy(entries_.back().surface);
    entries_.pop_back();
  }
  return surface;
}

}  // namespace platform::render
