/*
 * Finds a drawn piece by its key or paints it on a miss, holding the surfaces in a list ordered by
 * last use. Room is made from the back of the list. The cache owns what it returns, so a pointer
 * lasts only until a later call evicts it.
 */
#include "platform/render/RasterCache.h"

#include <algorithm>

namespace DIZivadoVevadiro::platform::render {

RasterCache::~RasterCache() {
  clear();
}

void RasterCache::clear() {
  for (auto& e : entries_) cairo_surface_destroy(e.surface);
  entries_.clear();
  bytes_ = 0;
}

void RasterCache::setBudget(std::size_t bytes) {
  budget_ = bytes;
  trim(budget_);
}

void RasterCache::trim(std::size_t budget) {
  while (!entries_.empty() && bytes_ > budget) {
    bytes_ -= entries_.back().bytes;
    cairo_surface_destroy(entries_.back().surface);
    entries_.pop_back();
  }
}

cairo_surface_t* RasterCache::surface(const Key& key, int width, int height,
                                      const std::function<void(cairo_t*)>& paint) {
  // A hit ignores `width` and `height`, so the key has to determine them.
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (found != entries_.end()) {
    entries_.splice(entries_.begin(), entries_, found);
    return entries_.front().surface;
  }
  const std::size_t bytes = std::size_t(std::max(width, 1)) * std::size_t(std::max(height, 1)) * 4;
  // This also keeps `budget_ - bytes` below from wrapping around; a piece of 100 × 50 pixels
  // counts as 20000 bytes.
  if (bytes > budget_) return nullptr;
  ++misses_;
  trim(budget_ - bytes);
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
  cairo_t* cr = cairo_create(s);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  entries_.push_front({key, s, bytes});
  bytes_ += bytes;
  return s;
}

}  // namespace DIZivadoVevadiro::platform::render
