#pragma once
// A compact hash of what a view draws, to tell frames apart without keeping the state itself.

#include <bit>
#include <cstdint>
#include <string_view>

namespace DIZivadoVevadiro::platform::render {

class Fingerprint {
 public:
  void add(std::uint64_t v) { h_ = mix(h_ ^ (v + 0x9e3779b97f4a7c15ull)); }
  // -0 and 0 draw the same.
  void add(double v) { add(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)); }
  void flag(bool v) { add(std::uint64_t{v ? 1u : 2u}); }
  void add(std::string_view s) {
    std::uint64_t fnv = 1469598103934665603ull;
    for (unsigned char c : s) fnv = (fnv ^ c) * 1099511628211ull;
    add(fnv);
    add(std::uint64_t{s.size()});
  }
  std::uint64_t value() const { return h_; }

 private:
  static std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  }
  std::uint64_t h_ = 0x51ed27f3a1c4b5d1ull;
};

}  // namespace DIZivadoVevadiro::platform::render
