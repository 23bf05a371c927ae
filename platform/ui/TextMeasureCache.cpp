#include "platform/ui/TextMeasureCache.h"

#include <cstring>

#include "platform/ui/UILabel.h"

namespace platform {

namespace {

template <class T>
void append(std::string& key, const T& value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  key.append(bytes, sizeof(T));
}

void appendFont(std::string& key, const std::shared_ptr<const UIFont>& font) {
  append(key, font ? font->pointSize() : -1.0);
  append(key, font ? font->weight() : 0.0);
}

// Everything measuring reads besides the text: colours and alignment change no size.
void buildKey(std::string& key, const UILabel& label, std::optional<double> width) {
  key.clear();
  append(key, width.value_or(-1.0));
  append(key, label.numberOfLines());
  appendFont(key, label.font());
  if (const auto& attributed = label.attributedText()) {
    for (const auto& run : attributed->runs()) {
      append(key, run.range.location);
      append(key, run.range.length);
      appendFont(key, run.attributes.font);
      append(key, run.attributes.lineHeight.value_or(-1.0));
    }
  }
  key += '\0';
  key += label.displayedText();
}

}  // namespace

TextMeasureCache& TextMeasureCache::shared() {
  static TextMeasureCache cache;
  return cache;
}

UILabel::Fit TextMeasureCache::measure(const UILabel& label, std::optional<double> width) {
  // Long texts are rare and costly to keep: measured each time, never kept.
  if (label.displayedText().size() > kLongestKept) {
    ++misses_;
    return label.measure(width);
  }
  buildKey(key_, label, width);
  if (auto found = current_.find(key_); found != current_.end()) return found->second;
  UILabel::Fit fit;
  if (auto found = previous_.find(key_); found != previous_.end()) {
    fit = found->second;
  } else {
    ++misses_;
    fit = label.measure(width);
  }
  if (current_.size() >= kGeneration) previous_ = std::move(current_), current_.clear();
  current_.emplace(key_, fit);
  return fit;
}

void TextMeasureCache::clear() {
  current_.clear();
  previous_.clear();
}

}  // namespace platform
