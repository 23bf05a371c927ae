#pragma once

// The process-wide source of uniform 32-bit numbers. By default the system's (the kernel's getrandom
// on Linux, arc4random elsewhere: no seeding needed); tests and reproducible host runs switch to a seeded
// generator. Main thread only.

#include <cstdint>
#include <functional>
#include <span>

namespace DIZivadoVevadiro::platform::Random {

uint32_t next();
// As many numbers as `out` holds, the same as that many next() in a row; from the system's source in one
// request instead of one each.
void fill(std::span<uint32_t> out);
// A deterministic generator: the same seed gives the same sequence.
void useSeed(uint64_t seed);
// Any other source, for example a fixed script of numbers.
void useSource(std::function<uint32_t()> source);
void useSystem();
// Whether next() draws from the system's source, as it does in a fresh process.
bool usesSystem();

}  // namespace DIZivadoVevadiro::platform::Random
