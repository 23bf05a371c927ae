/*
 * Makes images from SVG bytes and shares one image per named resource. The parse only checks the
 * artwork and reads its size; its handle is released at once, and the image keeps the byte
 * reference.
 */
#include "platform/ui/UIImage.h"

#include <librsvg/rsvg.h>

#include <map>

namespace DIZivadoVevadiro::platform {

std::shared_ptr<UIImage> UIImage::imageWithSVG(std::string name, ResourceData svg) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(svg.bytes, svg.size, &error);
  if (!handle) {
    if (error) g_error_free(error);
    return nullptr;
  }
  gdouble w = 0, h = 0;
  bool sized = rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h);
  g_object_unref(handle);
  // Artwork without a positive intrinsic size in pixels counts as unreadable.
  if (!sized || w <= 0 || h <= 0) return nullptr;
  return std::make_shared<UIImage>(std::move(name), svg, CGSize{w, h});
}

namespace {
std::map<const unsigned char*, std::shared_ptr<UIImage>>& namedImages() {
  static std::map<const unsigned char*, std::shared_ptr<UIImage>> images;
  return images;
}
}  // namespace

std::shared_ptr<UIImage> UIImage::imageNamed(std::string_view name, const std::type_info& forClass) {
  const ResourceTable* table = Bundle::forClass(forClass);
  if (!table) return nullptr;
  auto found = table->find(name);
  if (found == table->end()) return nullptr;
  // The key is the address of the bytes, not the name. A failed parse leaves a null entry, so the
  // next call tries again.
  auto& image = namedImages()[found->second.bytes];
  if (!image) image = imageWithSVG(std::string(name), found->second);
  return image;
}

void UIImage::forgetNamedImages() {
  namedImages().clear();
}

}  // namespace DIZivadoVevadiro::platform
