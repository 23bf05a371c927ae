#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AttributedString.h"

namespace DIZivadoVevadiro::platform {
class UIImage;
class UIColor;
}  // namespace DIZivadoVevadiro::platform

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
  // An option's texts where something else keeps them: its desc (none: an empty desc) and the part of
  // it shown in bold (none: no bold part).
  struct KeptText {
    const std::string* desc = nullptr;
    const std::string* bold = nullptr;
  };
  // As many answers, made the same way, over texts that `owner` holds, unchanged, and that is kept while
  // any of the answers is. Descs are read where they are and copied only when desc() is first asked
  // for; with a style, each attributed string is as setAttribtedStringFromDesc(style, bold) makes it.
  static std::vector<std::shared_ptr<SurveyItem>> createMany(
      const std::vector<KeptText>& texts, std::shared_ptr<const void> owner,
      std::shared_ptr<const SurveyOptionTextStyle> style);
  // desc is cut to 99 UTF-16 units when it has 100 or more, eventName to 39 when it has 40 or more;
  // a cut never splits a surrogate pair.
  static std::shared_ptr<SurveyItem> itemWithTitle(const std::optional<std::string>& title,
                                                   std::shared_ptr<platform::UIImage> image,
                                                   const std::optional<std::string>& desc,
                                                   const std::optional<std::string>& eventName);
  static std::shared_ptr<SurveyItem> itemWithTitle(const std::optional<std::string>& title,
                                                   const std::optional<std::string>& desc);

  const std::optional<std::string>& title() const { return extras_ ? extras_->title : kNoExtras.title; }
  void setTitle(std::optional<std::string> title) {
    if (title || extras_) extras().title = std::move(title);
  }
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
  const std::shared_ptr<platform::UIImage>& image() const {
    return extras_ ? extras_->image : kNoExtras.image;
  }
  void setImage(std::shared_ptr<platform::UIImage> image) {
    if (image || extras_) extras().image = std::move(image);
  }
  const std::shared_ptr<SurveyItemGroup>& next() const { return extras_ ? extras_->next : kNoExtras.next; }
  void setNext(std::shared_ptr<SurveyItemGroup> next) {
    if (next || extras_) extras().next = std::move(next);
  }
  const std::shared_ptr<const platform::UIColor>& textColor() const {
    return extras_ ? extras_->textColor : kNoExtras.textColor;
  }
  void setTextColor(std::shared_ptr<const platform::UIColor> textColor) {
    if (textColor || extras_) extras().textColor = std::move(textColor);
  }
  bool selected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  const std::optional<std::string>& eventName() const { return eventName_; }
  void setEventName(std::optional<std::string> eventName) { eventName_ = std::move(eventName); }
  const std::optional<std::string>& desc() const {
    if (descText_) {
      extras().desc = *descText_;
      descText_ = nullptr;
    }
    return extras_ ? extras_->desc : kNoExtras.desc;
  }
  void setDesc(std::optional<std::string> desc) {
    // A deferred string keeps the desc it was given.
    if (deferredStyle_) makeDeferredString();
    descText_ = nullptr;
    if (desc || extras_) extras().desc = std::move(desc);
  }

 private:
  friend class SurveyItemGroup;
  void makeDeferredString() const;

  // What a list's options seldom or never need, kept apart so that a long list's answers stay small:
  // the home answers' title, image, next question and colour, and a desc and bold part of the answer's
  // own (a list's options read theirs where the records keep them, see createMany).
  struct Extras {
    std::optional<std::string> title;
    std::shared_ptr<platform::UIImage> image;
    std::shared_ptr<SurveyItemGroup> next;
    std::shared_ptr<const platform::UIColor> textColor;
    std::optional<std::string> desc;
    std::optional<std::string> deferredBold;
  };
  static const Extras kNoExtras;
  Extras& extras() const {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
  }
  // The text a deferred string is made from: desc where it is kept, or else the answer's own.
  const std::string& deferredText() const;

  // The random order's marks (see SurveyItemGroup::randomItems): the draw that last saw this answer,
  // and its last place in that draw.
  std::uint64_t drawSeen_ = 0;
  std::size_t drawLast_ = 0;
  // What the random order and a long list read of every answer comes first, close together, since
  // they visit the answers out of memory order.
  std::optional<std::string> eventName_;
  bool selected_ = false;
  mutable std::shared_ptr<const SurveyOptionTextStyle> deferredStyle_;
  // The desc where the block's owner keeps it, until it is copied into the extras (see createMany).
  mutable const std::string* descText_ = nullptr;
  mutable std::shared_ptr<platform::NSMutableAttributedString> attribtedString_;
  // The bold part where the block's owner keeps it, read in place of the extras' (see createMany).
  mutable const std::string* boldText_ = nullptr;
  mutable std::unique_ptr<Extras> extras_;
};

}  // namespace DIZivadoVevadiro
