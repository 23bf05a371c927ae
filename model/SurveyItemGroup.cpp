#include "model/SurveyItemGroup.h"

#include <algorithm>

#include "platform/foundation/Random.h"

namespace DIZivadoVevadiro {

SurveyItemGroup::ItemList SurveyItemGroup::randomItems() {
  ItemList remaining = items_ ? *items_ : ItemList{};
  std::erase(remaining, nullptr);  // an empty slot is no answer and would never leave the list
  ItemList order;
  order.reserve(remaining.size());
  do {
    const auto item = randomItemIn(remaining);
    if (!item) break;
    order.push_back(item);
    std::erase(remaining, item);
    item->setSelected(false);
  } while (!remaining.empty());
  return order;
}

std::shared_ptr<SurveyItem> SurveyItemGroup::randomItemIn(const ItemList& list) {
  if (list.empty()) return nullptr;
  auto item = list[platform::Random::next() % list.size()];
  if (!item) return nullptr;
  if (isHome_ && item->eventName() && !item->eventName()->empty()) return item;
  if (items_) {
    const auto found = std::find(items_->begin(), items_->end(), item);
    if (found != items_->end()) item->setEventName(std::to_string(found - items_->begin()));
  }
  return item;
}

void SurveyItemGroup::selecteItem(const std::shared_ptr<SurveyItem>& item) {
  const auto current = selectedItem();
  if (current == item) return;
  if (current) current->setSelected(false);
  if (item) item->setSelected(true);
}

std::shared_ptr<SurveyItem> SurveyItemGroup::selectedItem() const {
  if (!items_) return nullptr;
  const auto found =
      std::find_if(items_->begin(), items_->end(), [](const auto& item) { return item && item->selected(); });
  return found != items_->end() ? *found : nullptr;
}

std::string SurveyItemGroup::eventNameWithItem(const std::shared_ptr<SurveyItem>& item) const {
  std::string path = from_.value_or("");
  if (!item || !item->eventName()) return path;
  if (path.empty()) return *item->eventName();
  return path + "_" + *item->eventName();
}

}  // namespace DIZivadoVevadiro
