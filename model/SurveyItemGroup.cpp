#include "model/SurveyItemGroup.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <numeric>

#include "platform/foundation/Random.h"

namespace DIZivadoVevadiro {

namespace {

// Where the bit of rank r (0-based, in increasing order) is set in each byte value; 8 where none is.
constexpr auto kBitOfRank = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    unsigned rank = 0;
    for (auto& place : table[value]) place = 8;
    for (unsigned bit = 0; bit < 8; ++bit)
      if (value & (1u << bit)) table[value][rank++] = static_cast<std::uint8_t>(bit);
  }
  return table;
}();

// The place of the set bit of rank r in `word`, which has more than r set bits: the bytes' running
// counts side by side in one word, the byte found by comparing all of them with r at once, then the
// table for that byte. No branch and no loop.
unsigned bitOfRank(std::uint64_t word, std::uint64_t rank) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  std::uint64_t counts = word - ((word >> 1) & 0x5555555555555555ull);
  counts = (counts & 0x3333333333333333ull) + ((counts >> 2) & 0x3333333333333333ull);
  counts = ((counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Full) * kOnes;  // byte i: bits set in bytes 0..i
  // High bit of byte i set where bytes 0..i hold no more than r set bits: those bytes come first.
  const std::uint64_t passed = ((rank * kOnes | kHighs) - counts) & kHighs;
  const unsigned byte = static_cast<unsigned>(((passed >> 7) * kOnes) >> 56);
  const std::uint64_t before = ((counts << 8) >> (8 * byte)) & 0xFF;
  return 8 * byte + kBitOfRank[(word >> (8 * byte)) & 0xFF][rank - before];
}

// The places of a list still in the draw: a bit each, 64 to a word, and the words' counts in a Fenwick
// tree. Finding the place of a rank walks the tree, a 64th of the list long and so small enough to stay
// in the cache, then picks the bit in one word; taking a place out clears its bit and counts one less
// up the tree. Both cost O(log N), and drawing a whole order O(N log N).
class RemainingPlaces {
 public:
  explicit RemainingPlaces(std::size_t size)
      : bits_((size + 63) / 64, ~std::uint64_t(0)),
        // As wide as a power of two: the places past the words count as never fitting a rank, so a
        // search needs no bound check.
        counts_(std::bit_ceil(std::max<std::size_t>(bits_.size(), 1)) + 1, kNever),
        left_(size) {
    if (size % 64) bits_.back() = (std::uint64_t(1) << (size % 64)) - 1;
    const std::size_t words = bits_.size();
    counts_[0] = 0;
    for (std::size_t i = 1; i <= words; ++i)
      counts_[i] = static_cast<std::size_t>(std::popcount(bits_[i - 1]));
    for (std::size_t i = 1; i <= words; ++i)
      if (const auto parent = i + (i & (~i + 1)); parent <= words) counts_[parent] += counts_[i];
  }

  std::size_t left() const { return left_; }

  // The place (0-based, in list order) of the remaining one with `rank` remaining ones before it.
  std::size_t find(std::size_t rank) const {
    std::size_t word = 0;
    for (std::size_t step = counts_.size() - 1; step > 0; step >>= 1) {
      const std::size_t count = counts_[word + step];
      // All ones where the step is taken: a mask, since a compiler may turn a choice into a branch.
      const std::size_t take = std::size_t(0) - std::size_t(count <= rank);
      word += step & take;
      rank -= count & take;
    }
    return 64 * word + bitOfRank(bits_[word], rank);
  }

  void remove(std::size_t place) {
    const std::size_t word = place / 64;
    bits_[word] &= ~(std::uint64_t(1) << (place % 64));
    for (std::size_t i = word + 1; i <= bits_.size(); i += i & (~i + 1)) --counts_[i];
    --left_;
  }

 private:
  static constexpr std::size_t kNever = ~std::size_t(0);
  std::vector<std::uint64_t> bits_;  // bit b of word w: place 64w + b remains
  std::vector<std::size_t> counts_;  // counts_[i]: remaining places in words (i - lowbit(i), i]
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
  RemainingPlaces remaining(positions.size());
  for (std::size_t k = 0; remaining.left() > 0; ++k) {
    // The same remainder in 32 bits where the count fits, which divides in fewer cycles.
    const std::size_t left = remaining.left();
    const std::size_t rank =
        left <= UINT32_MAX ? numbers[k] % static_cast<std::uint32_t>(left) : numbers[k] % left;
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
