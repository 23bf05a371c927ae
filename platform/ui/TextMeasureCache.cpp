/*
 * Remembers how label texts were measured, so that repeated layout passes skip the text engine. A
 * lookup packs the label's size-affecting attributes into a byte string, hashes it with the text,
 * and tries the current generation, then the previous one, before asking the label itself. Results
 * land in the current generation, which replaces the previous one when full. The scratch key and
 * both maps are shared without a lock, so calls must not overlap.
 */
#include "platform/ui/TextMeasureCache.h"

#include <cstring>
#include <functional>
#include <string_view>

#include "platform/ui/UILabel.h"

namespace DIZivadoVevadiro::platform {

namespace {

// Copies raw bytes, so T must be trivially copyable and free of padding, or equal values could
// give different keys.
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
void buildAttributes(std::string& key, const UILabel& label, std::optional<double> width) {
  key.clear();
  // Absent is written as -1, which keeps an unwrapped label apart from one wrapped at width 0.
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
}

std::uint64_t hashOf(const std::string& attributes, const std::string& text) {
  const std::uint64_t a = std::hash<std::string_view>{}(attributes);
  const std::uint64_t t = std::hash<std::string_view>{}(text);
  return a ^ (t + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

}  // namespace

TextMeasureCache& TextMeasureCache::shared() {
  static TextMeasureCache cache;
  return cache;
}

const TextMeasureCache::Entry* TextMeasureCache::find(const Map& map, std::uint64_t hash,
                                                      const std::string& attributes,
                                                      const std::string& text) {
  auto found = map.find(hash);
  if (found == map.end()) return nullptr;
  const Entry& e = found->second;
  const std::string_view key = e.key;
  // The stored attribute length fixes where the text begins, so bytes cannot shift between the two
  // parts and still match.
  if (e.attributes != attributes.size() || key.size() != attributes.size() + text.size() ||
      key.substr(0, e.attributes) != attributes || key.substr(e.attributes) != text)
    return nullptr;
  return &e;
}

UILabel::Fit TextMeasureCache::measure(const UILabel& label, std::optional<double> width) {
  // Long texts are rare and costly to keep: measured each time, never kept.
  const std::string& text = label.displayedText();
  if (text.size() > kLongestKept) {
    ++misses_;
    return label.measure(width);
  }
  buildAttributes(attributes_, label, width);
  const std::uint64_t hash = hashOf(attributes_, text);
  if (const Entry* found = find(current_, hash, attributes_, text)) return found->fit;
  UILabel::Fit fit;
  if (const Entry* found = find(previous_, hash, attributes_, text)) {
    // Copied out before the turnover below can destroy the entry; reinserting it keeps a text in
    // use for another generation.
    fit = found->fit;
  } else {
    ++misses_;
    fit = label.measure(width);
  }
  // With 32768 entries present, the next insertion first retires them all; clear() then gives the
  // moved-from map a known empty state.
  if (current_.size() >= kGeneration) previous_ = std::move(current_), current_.clear();
  // Two keys with one hash: the later one is kept.
  current_.insert_or_assign(hash, Entry{attributes_ + text, attributes_.size(), fit});
  return fit;
}

// The miss count is kept.
void TextMeasureCache::clear() {
  current_.clear();
  previous_.clear();
}

}  // namespace DIZivadoVevadiro::platform
