#pragma once
// Parsed SVG documents of the images a renderer draws, one per image while the image lives.

#include <librsvg/rsvg.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/ui/UIImage.h"

namespace DIZivadoVevadiro::platform::render {

class ImageCache {
 public:
  struct Entry {
    std::weak_ptr<UIImage> image;
    RsvgHandle* handle = nullptr;  // null when the SVG does not parse
    std::uint64_t contentHash = 0;
  };

  ImageCache() = default;
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The entry of a live image, made on first use. Entries of images that are gone are dropped now and
  // then, so the cache stays about as large as the set of images in use.
  const Entry& entry(const std::shared_ptr<UIImage>& image);
  std::size_t size() const { return entries_.size(); }

 private:
  void dropExpired();

  std::unordered_map<const UIImage*, Entry> entries_;
  std::size_t pruneAt_ = 32;
};

}  // namespace DIZivadoVevadiro::platform::render
