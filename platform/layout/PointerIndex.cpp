/*
 * Maps addresses to 32-bit indices by linear probing over a power-of-two table. Lookup and
 * insertion step from a key's home slot until they meet the key or an empty slot, so erasing
 * leaves a tombstone instead of a gap. Insertion keeps at least half the slots empty, which is
 * what ends every probe.
 */
#include "platform/layout/PointerIndex.h"

#include <utility>

namespace DIZivadoVevadiro::platform::layout::detail {

namespace {

const char kTombstoneObject = 0;
const void* const kTombstone = &kTombstoneObject;

}  // namespace

std::size_t PointerIndex::home(const void* key) const {
  // Fibonacci hashing of the address; the low bits of heap pointers carry little.
  auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) >> 4;
  // The mask works only for a power-of-two size, which rehash() keeps by starting at 16 and
  // doubling.
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
}

PointerIndex::Slot* PointerIndex::findSlot(const void* key) {
  if (slots_.empty()) return nullptr;
  for (std::size_t i = home(key);; i = (i + 1) & (slots_.size() - 1)) {
    Slot& s = slots_[i];
    if (s.key == key) return &s;
    if (s.key == nullptr) return nullptr;
  }
}

std::uint32_t* PointerIndex::find(const void* key) {
  Slot* s = findSlot(key);
  return s ? &s->value : nullptr;
}

std::pair<std::uint32_t*, bool> PointerIndex::insert(const void* key, std::uint32_t value) {
  // With 16 slots and 8 used, 8 live keys double the table, while 4 live keys rebuild it at 16
  // just to shed tombstones. Either way, earlier returned pointers dangle.
  if ((used_ + 1) * 2 > slots_.size()) rehash(size_ * 4 > slots_.size() ? slots_.size() * 2 : slots_.size());
  Slot* reuse = nullptr;
  for (std::size_t i = home(key);; i = (i + 1) & (slots_.size() - 1)) {
    Slot& s = slots_[i];
    if (s.key == key) return {&s.value, false};
    // Only remembered for now, since the key may still sit further along the probe.
    if (s.key == kTombstone && !reuse) reuse = &s;
    if (s.key != nullptr) continue;
    if (!reuse) {
      reuse = &s;
      ++used_;
    }
    reuse->key = key;
    reuse->value = value;
    ++size_;
    return {&reuse->value, true};
  }
}

void PointerIndex::erase(const void* key) {
  if (Slot* s = findSlot(key)) {
    // The used count stays, because a tombstone still lengthens probes.
    s->key = kTombstone;
    --size_;
  }
}

void PointerIndex::clear() {
  slots_.assign(slots_.size(), Slot{});
  size_ = used_ = 0;
}

void PointerIndex::rehash(std::size_t capacity) {
  if (capacity < 16) capacity = 16;
  std::vector<Slot> old(capacity);
  old.swap(slots_);
  size_ = used_ = 0;
  for (const Slot& s : old)
    if (s.key != nullptr && s.key != kTombstone) insert(s.key, s.value);
}

}  // namespace DIZivadoVevadiro::platform::layout::detail
