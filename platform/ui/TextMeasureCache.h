#pragma once
// Sizes of label texts as layout asks for them, shared by every label: two labels with the same text,
// attributes and wrap width are measured once. Bounded; the oldest half goes when it is full.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/ui/UILabel.h"

namespace platform {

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

  std::unordered_map<std::string, UILabel::Fit> current_, previous_;
  std::size_t misses_ = 0;
  std::string key_;  // scratch
};

}  // namespace platform
