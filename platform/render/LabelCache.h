#pragma once
// Text of labels laid out for drawing, kept from frame to frame while the label does not change.

#include <pango/pango.h>

#include <cstdint>
#include <unordered_map>

#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

namespace platform::render {

class LabelCache {
 public:
  struct Entry {
    std::uint64_t fingerprint = 0;
    PangoLayout* layout = nullptr;
    double top = 0;  // the layout's top in the label's bounds: the text is centred vertically
    CGRect ink;      // in the label's coordinates
    unsigned long frame = 0;
  };

  LabelCache() = default;
  ~LabelCache();
  LabelCache(const LabelCache&) = delete;
  LabelCache& operator=(const LabelCache&) = delete;

  // Everything that decides how the label's text looks, colours resolved for `style`. The window's
  // layout direction is part of it, since a natural alignment may follow it.
  static std::uint64_t fingerprint(const UILabel& label, UIUserInterfaceStyle style,
                                   UIUserInterfaceLayoutDirection direction);
  // The text of the label for frame `frame`; null when it shows none.
  const Entry* prepare(const UILabel& label, UIUserInterfaceStyle style,
                       UIUserInterfaceLayoutDirection direction, unsigned long frame);
  // Forgets the labels that `frame` did not draw.
  void dropUnused(unsigned long frame);
  std::size_t size() const { return entries_.size(); }

 private:
  PangoContext* context_ = nullptr;  // made on first use, with the measuring context's font options
  std::unordered_map<const UILabel*, Entry> entries_;
};

}  // namespace platform::render
