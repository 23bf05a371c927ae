#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AttributedString.h"

namespace platform {
class UIImage;
class UIColor;
}  // namespace platform

namespace DIZivadoVevadiro {

class SurveyItemGroup;

// The attributes of an option's text: `regular` over all of it, `bold` over its highlighted part.
struct SurveyOptionTextStyle {
  platform::TextAttributes regular;
  platform::TextAttributes bold;
};

// One answer of a question. Shared: the question, its panel and the popup see the same object, so the
// selection flag and the event name written by the question are visible to all of them.
class SurveyItem {
 public:
  static std::shared_ptr<SurveyItem> create() { return std::make_shared<SurveyItem>(); }
  // `count` answers made in one allocation, side by side, each alive while any of them is: a long
  // list's answers cost one block instead of one each, and are visited in memory order.
  static std::vector<std::shared_ptr<SurveyItem>> createMany(std::size_t count);
  // desc is cut to 99 UTF-16 units when it has 100 or more, eventName to 39 when it has 40 or more;
  // a cut never splits a surrogate pair.
  static std::shared_ptr<SurveyItem> itemWithTitle(const std::optional<std::string>& title,
                                                   std::shared_ptr<platform::UIImage> image,
                                                   const std::optional<std::string>& desc,
                                                   const std::optional<std::string>& eventName);
  static std::shared_ptr<SurveyItem> itemWithTitle(const std::optional<std::string>& title,
                                                   const std::optional<std::string>& desc);

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  const std::shared_ptr<platform::NSMutableAttributedString>& attribtedString() const {
    if (deferredStyle_) makeDeferredString();
    return attribtedString_;
  }
  // Stores a copy: later changes to the caller's string do not reach the answer.
  void setAttribtedString(const std::shared_ptr<const platform::NSMutableAttributedString>& string);
  // The attributed string becomes desc as it is now, in `style`'s regular attributes with the first
  // occurrence of `bold` in its bold ones. It is made when first asked for, since a long list shows
  // few of its answers; until then its text is read from desc without making it.
  void setAttribtedStringFromDesc(std::shared_ptr<const SurveyOptionTextStyle> style,
                                  std::optional<std::string> bold);
  // The attributed string's text, or none without one; does not make a deferred string.
  const std::string* attribtedText() const;
  const std::shared_ptr<platform::UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<platform::UIImage> image) { image_ = std::move(image); }
  const std::shared_ptr<SurveyItemGroup>& next() const { return next_; }
  void setNext(std::shared_ptr<SurveyItemGroup> next) { next_ = std::move(next); }
  const std::shared_ptr<const platform::UIColor>& textColor() const { return textColor_; }
  void setTextColor(std::shared_ptr<const platform::UIColor> textColor) { textColor_ = std::move(textColor); }
  bool selected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  const std::optional<std::string>& eventName() const { return eventName_; }
  void setEventName(std::optional<std::string> eventName) { eventName_ = std::move(eventName); }
  const std::optional<std::string>& desc() const { return desc_; }
  void setDesc(std::optional<std::string> desc) {
    // A deferred string keeps the desc it was given.
    if (deferredStyle_) makeDeferredString();
    desc_ = std::move(desc);
  }

 private:
  friend class SurveyItemGroup;
  void makeDeferredString() const;

  // The random order's marks (see SurveyItemGroup::randomItems): the draw that last saw this answer,
  // and its last place in that draw.
  std::uint64_t drawSeen_ = 0;
  std::size_t drawLast_ = 0;
  // What the random order and a long list read of every answer comes first, close together, since
  // they visit the answers out of memory order.
  std::optional<std::string> eventName_;
  bool selected_ = false;
  mutable std::shared_ptr<const SurveyOptionTextStyle> deferredStyle_;
  std::optional<std::string> desc_;
  mutable std::shared_ptr<platform::NSMutableAttributedString> attribtedString_;
  std::optional<std::string> title_;
  mutable std::optional<std::string> deferredBold_;
  std::shared_ptr<platform::UIImage> image_;
  std::shared_ptr<SurveyItemGroup> next_;
  std::shared_ptr<const platform::UIColor> textColor_;
};

}  // namespace DIZivadoVevadiro
