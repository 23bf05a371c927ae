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

/// The attributes the component sets on text: font, foreground colour and a fixed line height.
struct DIZIVADOVEVADIRO_EXPORT TextAttributes {
  // Initialised so designated initialisers may name only the fields they set.
  /// The font, shared; absent: the label's own.
  std::shared_ptr<const UIFont> font = {};
  /// The text colour, shared; absent: the label's own.
  std::shared_ptr<const UIColor> foregroundColor = {};
  /// A fixed line height in points; absent: the font's.
  std::optional<double> lineHeight = {};

  /// Whether no field is set.
  bool empty() const { return !font && !foregroundColor && !lineHeight; }
  /// Present fields of `other` replace ours.
  void merge(const TextAttributes& other);
  /// Field by field; fonts and colours compare as the same objects.
  bool operator==(const TextAttributes&) const = default;
};

/// Text with attributes over UTF-16 ranges, kept as the list of ranges in the order they were applied.
class DIZIVADOVEVADIRO_EXPORT NSMutableAttributedString {
 public:
  /// Attributes applied over a range.
  struct Run {
    /// In UTF-16 units, within the text.
    NSRange range;
    /// What the range was given.
    TextAttributes attributes;
    /// Same range and attributes.
    bool operator==(const Run&) const = default;
  };

  /// Empty text.
  NSMutableAttributedString() = default;
  /// `text` (UTF-8) with `attributes` over all of it.
  explicit NSMutableAttributedString(std::string text, TextAttributes attributes = {});

  /// Present fields override over the range; the range is clipped to the text.
  void addAttributes(const TextAttributes& attributes, NSRange range);

  /// The text, UTF-8.
  const std::string& string() const { return text_; }
  /// The text's length in UTF-16 units.
  std::size_t length() const { return length_; }
  /// Later runs override earlier ones field by field.
  const std::vector<Run>& runs() const { return runs_; }
  /// The attributes in effect at a UTF-16 index, every run over it merged in order.
  TextAttributes attributesAt(std::size_t utf16Index) const;

 private:
  std::string text_;
  std::size_t length_ = 0;
  std::vector<Run> runs_;
};

}  // namespace DIZivadoVevadiro::platform
