/*
 * Keeps attributed text as a growing list of runs and settles overlaps only on reading, by merging
 * the runs over an index in the order they were added.
 */
#include "platform/foundation/AttributedString.h"

#include <algorithm>

namespace DIZivadoVevadiro::platform {

void TextAttributes::merge(const TextAttributes& other) {
  if (other.font) font = other.font;
  if (other.foregroundColor) foregroundColor = other.foregroundColor;
  if (other.lineHeight) lineHeight = other.lineHeight;
}

// The length is taken from text_, since the argument has already been moved from; text_ must stay
// declared before length_.
NSMutableAttributedString::NSMutableAttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
  addAttributes(attributes, {0, length_});
}

void NSMutableAttributedString::addAttributes(const TextAttributes& attributes, NSRange range) {
  const auto location = std::min(range.location, length_);
  // The location is clipped first, so this subtraction cannot wrap. In a text of 5 units, {3, 10}
  // becomes {3, 2}, and {9, 1} becomes empty and is dropped.
  const auto length = std::min(range.length, length_ - location);
  if (length == 0 || attributes.empty()) return;
  runs_.push_back({{location, length}, attributes});
}

TextAttributes NSMutableAttributedString::attributesAt(std::size_t utf16Index) const {
  TextAttributes merged;
  for (const auto& run : runs_) {
    if (utf16Index >= run.range.location && utf16Index - run.range.location < run.range.length) {
      merged.merge(run.attributes);
    }
  }
  return merged;
}

}  // namespace DIZivadoVevadiro::platform
