/*
 * Keeps one parsed SVG handle and content hash per live image, found by the image's address and
 * checked through a weak pointer. A lookup may also sweep out entries whose images have expired.
 */
#include "platform/render/ImageCache.h"

#include "platform/render/Fingerprint.h"

namespace DIZivadoVevadiro::platform::render {

namespace {
void release(ImageCache::Entry& e) {
  if (e.handle) g_object_unref(e.handle);
  e.handle = nullptr;
}
}  // namespace

ImageCache::~ImageCache() {
  for (auto& [image, e] : entries_) release(e);
}

const ImageCache::Entry& ImageCache::entry(const std::shared_ptr<UIImage>& image) {
  auto& e = entries_[image.get()];
  // The address may belong to an image that has gone and been replaced.
  if (e.image.lock() != image) {
    release(e);
    e.image = image;
    const ResourceData& svg = image->svg();
    e.handle = svg.bytes ? rsvg_handle_new_from_data(svg.bytes, svg.size, nullptr) : nullptr;
    Fingerprint f;
    f.add(std::string_view(reinterpret_cast<const char*>(svg.bytes), svg.bytes ? svg.size : 0));
    f.add(image->size().width);
    f.add(image->size().height);
    e.contentHash = f.value();
  }
  // The sweep cannot remove `e`: the caller's shared pointer keeps its image alive, and erasing
  // other map elements leaves this reference valid.
  if (entries_.size() >= pruneAt_) dropExpired();
  return e;
}

void ImageCache::dropExpired() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.image.expired()) {
      ++it;
      continue;
    }
    release(it->second);
    it = entries_.erase(it);
  }
  // With 40 survivors the next sweep waits for 80 entries, with 10 for 32.
  pruneAt_ = std::max<std::size_t>(32, entries_.size() * 2);
}

}  // namespace DIZivadoVevadiro::platform::render
