#include "platform/foundation/Random.h"

#include <stdlib.h>

#if defined(__linux__)
#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <iterator>
#endif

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

#if defined(__linux__)
// The kernel's generator: getrandom(2) is in every glibc since 2.25, where arc4random came only in 2.36.
// Should it fail (a kernel without it, a sandbox that forbids it), /dev/urandom; should that fail too, a
// generator seeded from the clock, which still shuffles.
void systemBytes(void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::getrandom(bytes + done, size - done, 0);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      break;
    }
  }
  if (done < size) {
    if (const int file = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC); file >= 0) {
      while (done < size) {
        const ssize_t got = ::read(file, bytes + done, size - done);
        if (got > 0) {
          done += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
          break;
        }
      }
      ::close(file);
    }
  }
  if (done < size) {
    static SplitMix fallback(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (; done < size; ++done) bytes[done] = static_cast<unsigned char>(fallback());
  }
}

uint32_t systemNumber() {
  // One request for many numbers, not a system call for each.
  thread_local uint32_t numbers[64];
  thread_local std::size_t left = 0;
  if (left == 0) {
    systemBytes(numbers, sizeof numbers);
    left = std::size(numbers);
  }
  return numbers[--left];
}

void systemNumbers(std::span<uint32_t> out) {
  systemBytes(out.data(), out.size_bytes());
}
#else
uint32_t systemNumber() {
  return arc4random();
}
void systemNumbers(std::span<uint32_t> out) {
  arc4random_buf(out.data(), out.size_bytes());
}
#endif

}  // namespace

uint32_t next() {
  const auto& current = source();
  return current ? current() : systemNumber();
}

void fill(std::span<uint32_t> out) {
  if (out.empty()) return;
  if (const auto& current = source()) {
    for (uint32_t& number : out) number = current();
    return;
  }
  systemNumbers(out);
}

void useSeed(uint64_t seed) {
  source() = SplitMix(seed);
}

void useSource(std::function<uint32_t()> replacement) {
  // An empty replacement has the same effect as useSystem(), since emptiness is what marks the
  // system's source.
  source() = std::move(replacement);
}

void useSystem() {
  source() = nullptr;
}

bool usesSystem() {
  return !source();
}

}  // namespace DIZivadoVevadiro::platform::Random
