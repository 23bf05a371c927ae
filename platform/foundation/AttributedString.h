#pragma once

#include <DIZivadoVevadiro/Export.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Text.h"

namespace DIZivadoVevadiro::platform {

class UIFont;
class UIColor;

// The attributes the component sets on text: font, foreground colour and a fixed line height.
struct DIZIVADOVEVADIRO_EXPORT TextAttributes {
  // Initialised so designated initialisers may name only the fields they set.
  std::shared_ptr<const UIFont> font = {};
  std::shared_ptr<const UIColor> foregroundColor = {};
  std::optional<double> lineHeight = {};

  bool empty() const { return !font && !foregroundColor && !lineHeight; }
  // Present fields of `other` replace ours.
  void merge(const TextAttributes& other);
  bool operator==(const TextAttributes&) const = default;
};

// Text with attributes over UTF-16 ranges, kept as the list of ranges in the order they were applied.
class DIZIVADOVEVADIRO_EXPORT NSMutableAttributedString {
 public:
  struct Run {
    NSRange range;
    TextAttributes attributes;
    bool operator==(const Run&) const = default;
  };

  NSMutableAttributedString() = default;
  explicit NSMutableAttributedString(std::string text, TextAttributes attributes = {});

  // Present fields override over the range; the range is clipped to the text.
  void addAttributes(const TextAttributes& attributes, NSRange range);

  const std::string& string() const { return text_; }
  std::size_t length() const { return length_; }
  // Later runs override earlier ones field by field.
  const std::vector<Run>& runs() const { return runs_; }
  TextAttributes attributesAt(std::size_t utf16Index) const;

 private:
  std::string text_;
  std::size_t length_ = 0;
  std::vector<Run> runs_;
};

}  // namespace DIZivadoVevadiro::platform
