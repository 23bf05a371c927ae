#pragma once
// Open-addressing map from object identity to an index, without an allocation per entry: the solver
// looks up every variable and constraint handle it is given, and node-based maps made that the
// dominant cost on large systems. Internal to the solver.

#include <cstdint>
#include <utility>
#include <vector>

namespace DIZivadoVevadiro::platform::layout::detail {

class PointerIndex {
 public:
  // The index stored for key, or nullptr.
  std::uint32_t* find(const void* key);
  const std::uint32_t* find(const void* key) const { return const_cast<PointerIndex*>(this)->find(key); }
  // Inserts key -> value unless key is present; returns the stored index and whether it was inserted.
  std::pair<std::uint32_t*, bool> insert(const void* key, std::uint32_t value);
  void erase(const void* key);
  void clear();
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    const void* key = nullptr;
    std::uint32_t value = 0;
  };
  std::size_t home(const void* key) const;
  Slot* findSlot(const void* key);
  void rehash(std::size_t capacity);

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::size_t used_ = 0;  // live entries and tombstones
};

}  // namespace DIZivadoVevadiro::platform::layout::detail
