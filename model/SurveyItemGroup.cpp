#include "model/SurveyItemGroup.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>

#include "platform/foundation/Random.h"

namespace DIZivadoVevadiro {

namespace {

// The places of a list still in the draw, kept in a Fenwick tree: finding the k-th remaining place and
// taking one out each cost O(log N), so drawing a whole order costs O(N log N).
template <class Count>
class RemainingPlaces {
 public:
  // The tree is as wide as a power of two; its places past the list count as never fitting a rank, so
  // a search needs no bound check and takes no branch it could mispredict.
  explicit RemainingPlaces(std::size_t size)
      : counts_(std::bit_ceil(std::max<std::size_t>(size, 1)) + 1, std::numeric_limits<Count>::max()),
        size_(size),
        left_(size) {
    counts_[0] = 0;
    for (std::size_t i = 1; i <= size; ++i) counts_[i] = 0;
    for (std::size_t i = 1; i <= size; ++i) {
      counts_[i] += 1;
      if (const auto parent = i + (i & (~i + 1)); parent <= size) counts_[parent] += counts_[i];
    }
  }

  std::size_t left() const { return left_; }

  // The place (0-based, in list order) of the remaining one with `rank` remaining ones before it.
  std::size_t find(std::size_t rank) const {
    std::size_t place = 0;
    for (std::size_t step = counts_.size() - 1; step > 0; step >>= 1) {
      const std::size_t count = counts_[place + step];
      // All ones where the step is taken: a mask, since a compiler may turn a choice into a branch.
      const std::size_t take = std::size_t(0) - std::size_t(count <= rank);
      place += step & take;
      rank -= count & take;
    }
    return place;
  }

  void remove(std::size_t place) {
    for (std::size_t i = place + 1; i <= size_; i += i & (~i + 1)) --counts_[i];
    --left_;
  }

 private:
  std::vector<Count> counts_;  // counts_[i]: remaining places in (i - lowbit(i), i]
  std::size_t size_;
  std::size_t left_;
};

}  // namespace

SurveyItemGroup::ItemList SurveyItemGroup::randomItems() {
  // The same draws and the same order as picking from a shrinking list (see randomItemIn), without
  // shifting the list after every pick.
  // Answers are named by their places in items; copies of the pointers are made only for the order.
  std::vector<std::size_t> positions;  // of each answer in items
  if (items_) {
    positions.reserve(items_->size());
    for (std::size_t i = 0; i < items_->size(); ++i) {
      // An empty slot is no answer and would never leave the list.
      if ((*items_)[i]) positions.push_back(i);
    }
  }
  // Without empty slots, as nearly always, a place is its position.
  const bool dense = items_ && positions.size() == items_->size();
  const auto position = [&](std::size_t place) { return dense ? place : positions[place]; };
  const auto answer = [&](std::size_t place) -> const std::shared_ptr<SurveyItem>& {
    return (*items_)[position(place)];
  };
  // An answer listed twice leaves all its places at once, and is named after its first place in items:
  // each place links to the next place of the same answer, and the first place stands for it. Both
  // lists stay empty while every answer is listed once, as nearly always.
  constexpr std::size_t kNone = ~std::size_t(0);
  std::vector<std::size_t> first, next;
  std::size_t answers = 0;  // each counted once, however often it is listed
  {
    // Each answer is marked with this draw and its last place in it when first seen, and is named and
    // unselected then: names and selections do not depend on the draws, and list order is mostly
    // memory order, where the order drawn is not.
    static std::atomic<std::uint64_t> draws{0};
    const std::uint64_t draw = ++draws;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      SurveyItem& seen = *answer(i);
      if (seen.drawSeen_ != draw) {
        seen.drawSeen_ = draw;
        seen.drawLast_ = i;
        name(seen, position(i));
        seen.setSelected(false);
        ++answers;
        continue;
      }
      if (first.empty()) {
        first.resize(positions.size());
        std::iota(first.begin(), first.end(), std::size_t(0));
        next.assign(positions.size(), kNone);
      }
      first[i] = first[seen.drawLast_];
      next[seen.drawLast_] = i;
      seen.drawLast_ = i;
    }
  }

  // One draw per answer, fetched together: the system's source answers a request at a time.
  std::vector<std::uint32_t> numbers(answers);
  platform::Random::fill(numbers);
  ItemList order;
  order.reserve(answers);
  const auto draw = [&](auto remaining) {
    for (std::size_t k = 0; remaining.left() > 0; ++k) {
      const std::size_t rank = numbers[k] % remaining.left();
      if (first.empty()) {
        const std::size_t place = remaining.find(rank);
        remaining.remove(place);
        order.push_back(answer(place));
        continue;
      }
      const std::size_t place = first[remaining.find(rank)];
      for (std::size_t at = place; at != kNone; at = next[at]) remaining.remove(at);
      order.push_back(answer(place));
    }
  };
  // 32-bit counts keep a long list's tree in the cache.
  if (positions.size() <= UINT32_MAX)
    draw(RemainingPlaces<std::uint32_t>(positions.size()));
  else
    draw(RemainingPlaces<std::size_t>(positions.size()));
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
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, position).ptr;
  if (item.eventName_)
    item.eventName_->assign(digits, end);
  else
    item.eventName_.emplace(digits, end);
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
