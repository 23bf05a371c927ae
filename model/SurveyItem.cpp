#include "model/SurveyItem.h"

#include "platform/foundation/Text.h"

namespace DIZivadoVevadiro {

namespace {

// Texts of `limit` units or more keep their first limit - 1.
std::optional<std::string> cut(const std::optional<std::string>& text, std::size_t limit) {
  if (!text || platform::utf16Length(*text) < limit) return text;
  return platform::utf16Prefix(*text, limit - 1);
}

}  // namespace

std::shared_ptr<SurveyItem> SurveyItem::itemWithTitle(const std::optional<std::string>& title,
                                                      std::shared_ptr<platform::UIImage> image,
                                                      const std::optional<std::string>& desc,
                                                      const std::optional<std::string>& eventName) {
  auto item = create();
  item->setTitle(title);
  item->setImage(std::move(image));
  item->setDesc(cut(desc, 100));
  item->setEventName(cut(eventName, 40));
  return item;
}

std::shared_ptr<SurveyItem> SurveyItem::itemWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& desc) {
  return itemWithTitle(title, nullptr, desc, std::nullopt);
}

void SurveyItem::setAttribtedString(
    const std::shared_ptr<const platform::NSMutableAttributedString>& string) {
  attribtedString_ = string ? std::make_shared<platform::NSMutableAttributedString>(*string) : nullptr;
}

}  // namespace DIZivadoVevadiro
