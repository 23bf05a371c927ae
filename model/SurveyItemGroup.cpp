#include "model/SurveyItemGroup.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "platform/foundation/Random.h"

namespace DIZivadoVevadiro {

namespace {

// The places of a list still in the draw, kept in a Fenwick tree: finding the k-th remaining place and
// taking one out each cost O(log N), so drawing a whole order costs O(N log N).
class RemainingPlaces {
 public:
  explicit RemainingPlaces(std::size_t size) : counts_(size + 1, 0), left_(size) {
    for (std::size_t i = 1; i <= size; ++i) {
      counts_[i] += 1;
      if (const auto parent = i + (i & (~i + 1)); parent <= size) counts_[parent] += counts_[i];
    }
  }

  std::size_t left() const { return left_; }

  // The place (0-based, in list order) of the remaining one with `rank` remaining ones before it.
  std::size_t find(std::size_t rank) const {
    std::size_t place = 0;
    for (std::size_t step = std::bit_floor(counts_.size() - 1); step > 0; step >>= 1) {
      if (place + step < counts_.size() && counts_[place + step] <= rank) {
        place += step;
        rank -= counts_[place];
      }
    }
    return place;
  }

  void remove(std::size_t place) {
    for (std::size_t i = place + 1; i < counts_.size(); i += i & (~i + 1)) --counts_[i];
    --left_;
  }

 private:
  std::vector<std::size_t> counts_;  // counts_[i]: remaining places in (i - lowbit(i), i]
  std::size_t left_;
};

}  // namespace

SurveyItemGroup::ItemList SurveyItemGroup::randomItems() {
  // The same draws and the same order as picking from a shrinking list (see randomItemIn), without
  // shifting the list after every pick.
  ItemList answers = items_ ? *items_ : ItemList{};
  std::erase(answers, nullptr);  // an empty slot is no answer and would never leave the list
  // An answer listed twice leaves all its places at once, and is named after its first place in items.
  std::unordered_map<const SurveyItem*, std::vector<std::size_t>> places;
  for (std::size_t i = 0; i < answers.size(); ++i) places[answers[i].get()].push_back(i);
  std::unordered_map<const SurveyItem*, std::size_t> positions;
  for (std::size_t i = 0; items_ && i < items_->size(); ++i) positions.try_emplace((*items_)[i].get(), i);

  RemainingPlaces remaining(answers.size());
  ItemList order;
  order.reserve(places.size());
  while (remaining.left() > 0) {
    const auto item = answers[remaining.find(platform::Random::next() % remaining.left())];
    name(*item, positions.at(item.get()));
    order.push_back(item);
    for (const auto place : places[item.get()]) remaining.remove(place);
    item->setSelected(false);
  }
  return order;
}

std::shared_ptr<SurveyItem> SurveyItemGroup::randomItemIn(const ItemList& list) {
  if (list.empty()) return nullptr;
  auto item = list[platform::Random::next() % list.size()];
  if (!item) return nullptr;
  if (items_) {
    const auto found = std::find(items_->begin(), items_->end(), item);
    if (found != items_->end()) name(*item, static_cast<std::size_t>(found - items_->begin()));
  }
  return item;
}

void SurveyItemGroup::name(SurveyItem& item, std::size_t position) const {
  if (isHome_ && item.eventName() && !item.eventName()->empty()) return;
  item.setEventName(std::to_string(position));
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
