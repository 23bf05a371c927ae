#pragma once
// Sizes of label texts as layout asks for them, shared by every label: two labels with the same text,
// attributes and wrap width are measured once. Bounded; the oldest half goes when it is full.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/ui/UILabel.h"

namespace DIZivadoVevadiro::platform {

class TextMeasureCache {
 public:
  static TextMeasureCache& shared();

  // The label's sizeThatFits(width), measured only when no label with the same text and attributes
  // was measured at that width before.
  CGSize size(const UILabel& label, std::optional<double> width) { return measure(label, width).size; }
  // The label's measure(width), likewise.
  UILabel::Fit measure(const UILabel& label, std::optional<double> width);
  // Times the label itself had to measure.
  std::size_t misses() const { return misses_; }
  void clear();

 private:
  static constexpr std::size_t kGeneration = 32768;
  static constexpr std::size_t kLongestKept = 4096;  // bytes of text

  // Kept by a hash of everything measuring reads; the text and the rest are compared only where the
  // hash matches, and copied only when an entry is made.
  struct Entry {
    std::string key;  // the attributes, then the text
    std::size_t attributes = 0;
    UILabel::Fit fit;
  };
  using Map = std::unordered_map<std::uint64_t, Entry>;
  static const Entry* find(const Map& map, std::uint64_t hash, const std::string& attributes,
                           const std::string& text);

  Map current_, previous_;
  std::size_t misses_ = 0;
  std::string attributes_;  // scratch
};

}  // namespace DIZivadoVevadiro::platform
