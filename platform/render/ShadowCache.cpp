#include "platform/render/ShadowCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/Shapes.h"

namespace platform::render {

namespace {

// One pass of a box blur of radius r over n samples `step` bytes apart; outside counts as zero.
void boxPass(unsigned char* line, int n, int step, int r, std::vector<unsigned char>& scratch) {
  if (r <= 0 || n <= 0) return;
  scratch.resize(n);
  for (int i = 0; i < n; ++i) scratch[i] = line[i * step];
  const int window = 2 * r + 1;
  int sum = 0;
  for (int i = 0; i < std::min(r, n); ++i) sum += scratch[i];
  for (int i = 0; i < n; ++i) {
    if (i + r < n) sum += scratch[i + r];
    if (i - r - 1 >= 0) sum -= scratch[i - r - 1];
    line[i * step] = static_cast<unsigned char>((sum + window / 2) / window);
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
  std::vector<unsigned char> scratch;
  for (int r : boxRadiiForSigma(sigma)) {
    for (int y = 0; y < height; ++y) boxPass(data + y * stride, width, 1, r, scratch);
    for (int x = 0; x < width; ++x) boxPass(data + x, height, stride, r, scratch);
  }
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
