#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/AttributedString.h"

namespace platform {
class UIImage;
class UIColor;
}  // namespace platform

namespace DIZivadoVevadiro {

class SurveyItemGroup;

// One answer of a question. Shared: the question, its panel and the popup see the same object, so the
// selection flag and the event name written by the question are visible to all of them.
class SurveyItem {
 public:
  static std::shared_ptr<SurveyItem> create() { return std::make_shared<SurveyItem>(); }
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
    return attribtedString_;
  }
  // Stores a copy: later changes to the caller's string do not reach the answer.
  void setAttribtedString(const std::shared_ptr<const platform::NSMutableAttributedString>& string);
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
  void setDesc(std::optional<std::string> desc) { desc_ = std::move(desc); }

 private:
  std::optional<std::string> title_;
  std::shared_ptr<platform::NSMutableAttributedString> attribtedString_;
  std::shared_ptr<platform::UIImage> image_;
  std::shared_ptr<SurveyItemGroup> next_;
  std::shared_ptr<const platform::UIColor> textColor_;
  bool selected_ = false;
  std::optional<std::string> eventName_;
  std::optional<std::string> desc_;
};

}  // namespace DIZivadoVevadiro
