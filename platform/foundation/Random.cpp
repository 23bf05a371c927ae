#include "platform/foundation/Random.h"

#include <stdlib.h>

namespace DIZivadoVevadiro::platform::Random {

namespace {

std::function<uint32_t()>& source() {
  static std::function<uint32_t()> current;
  return current;
}

// splitmix64: tiny, full period, good enough spread for shuffles in tests.
class SplitMix {
 public:
  explicit SplitMix(uint64_t seed) : state_(seed) {}
  uint32_t operator()() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
  }

 private:
  uint64_t state_;
};

}  // namespace

uint32_t next() {
  const auto& current = source();
  return current ? current() : arc4random();
}

void fill(std::span<uint32_t> out) {
  if (out.empty()) return;
  if (const auto& current = source()) {
    for (uint32_t& number : out) number = current();
    return;
  }
  arc4random_buf(out.data(), out.size_bytes());
}

void useSeed(uint64_t seed) {
  source() = SplitMix(seed);
}

void useSource(std::function<uint32_t()> replacement) {
  source() = std::move(replacement);
}

void useSystem() {
  source() = nullptr;
}

bool usesSystem() {
  return !source();
}

}  // namespace DIZivadoVevadiro::platform::Random
