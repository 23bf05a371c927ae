// Ten thousand openings and closings in one process, along the four ways through the survey. Every
// cycle must leave nothing alive (the harness checks each popup's views by weak reference; the leak
// sanitizer checks the rest at exit) and the resident size must stop growing once caches are warm.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/robust/SurveyHarness.h"

namespace dz_robust {
namespace {

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;

constexpr int kCycles = kSanitized ? 2500 : 10000;
constexpr int kWarmUp = kCycles / 10;
// Allocator arenas and caches settle in steps of a few pages; a leak of even 100 bytes per cycle would
// pass this only for the first few thousand cycles.
constexpr long kSlackBytes = 1L << 20;

long residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

Dictionary content() {
  Array options;
  for (const char* text : {"The symptoms do not match", "The severity is wrong", "Something else"})
    options.push_back(Dictionary{{"value", text}, {"bold", "wrong"}});
  return {{"homeTitle", "Was this diagnosis right?"},
          {"homeYesOption", "Yes"},
          {"homeNoOption", "No"},
          {"noPanelDesc", "What was wrong?"},
          {"submitText", "Submit"},
          {"endTitle", "Thanks"},
          {"endDesc", "It helps"},
          {"noPanelOption", options},
          {"itemIds", Array{"I1", "I2"}},
          {"diseaseId", "D1"},
          {"from", "soak"}};
}

// The four ways through: yes and the timer, yes and the close button, no with a submitted option and
// the timer, no and the follow-up card's close button.
bool cycle(Session& session, int way) {
  if (!session.tapRole(way < 2 ? "yes" : "no")) return false;
  switch (way) {
    case 0:
      session.wait(2.0);
      break;
    case 1:
      if (!session.tapRole("close:end")) return false;
      break;
    case 2:
      if (!session.tapRole("row") || !session.tapRole("submit")) return false;
      session.wait(2.0);
      break;
    default:
      if (!session.tapRole("close:choice")) return false;
      break;
  }
  session.turn();
  return !session.anyOpen();
}

TEST(Soak, OpeningAndClosingLeavesNothingBehind) {
  const Dictionary base = content();
  long warm = 0;
  for (int i = 0; i < kCycles; ++i) {
    if (i == kWarmUp) warm = residentBytes();
    Environment environment;
    environment.seed = std::uint64_t(i) + 1;
    Session session(environment);
    Dictionary params{{"content", base}, {"callback", session.callback()}};
    ASSERT_TRUE(session.open(params)) << "cycle " << i;
    ASSERT_TRUE(cycle(session, i % 4)) << "cycle " << i << " did not close";
    const auto& violations = session.finish();
    ASSERT_TRUE(violations.empty()) << "cycle " << i << ": " << violations.front();
  }
  const long grown = residentBytes() - warm;
  std::printf("resident size after warm-up grew by %ld bytes over %d cycles\n", grown, kCycles - kWarmUp);
  // The sanitizers' quarantine holds freed memory back on purpose; there the leak sanitizer decides.
  if (!kSanitized) {
    EXPECT_LT(grown, kSlackBytes);
  }
}

}  // namespace
}  // namespace dz_robust
