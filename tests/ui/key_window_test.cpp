/*
 * Checks which window sizes and screen scales makeKeyWindow takes and which it refuses. A refused
 * request must return nothing, report exactly one usage diagnostic and leave the key window, the
 * main screen and the stored languages untouched. The fixture resets the process-wide state around
 * each test and gathers diagnostics through a hook, so no test sees what another left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/Diagnostics.h"
#include "platform/ui/UIApplication.h"

namespace DIZivadoVevadiro::platform {
namespace {

KeyWindowOptions options(CGSize size, double scale, std::vector<std::string> languages = {}) {
  KeyWindowOptions o;
  o.size = size;
  o.scale = scale;
  o.languages = std::move(languages);
  return o;
}

class KeyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProcessState();
    setUsageDiagnosticsHook([this](const UsageDiagnostic& diagnostic) { reported.push_back(diagnostic); });
  }
  void TearDown() override {
    // The hook captures this fixture, so it has to go before the fixture does.
    setUsageDiagnosticsHook(nullptr);
    resetProcessState();
  }

  std::vector<UsageDiagnostic> reported;
};

TEST_F(KeyWindowTest, SizesAndScalesNoScreenHasAreRefusedAndChangeNothing) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    CGSize size;
    double scale;
    const char* says;  // what the message names
  };
  // Several cases sit just outside a limit that the next test accepts: 0.5 under 1, 16385 over
  // 16384, scale 0.1 under 0.25 and 17 over 16.
  const Case cases[] = {
      {{nan, 667}, 2, "size nan"},
      {{375, -667}, 2, "size 375x-667"},
      {{0, 0}, 2, "size 0x0"},
      {{1e-310, 1e-310}, 2, "size 1e-310"},
      {{0.5, 667}, 2, "size 0.5"},
      {{inf, 667}, 2, "size inf"},
      {{1e308, 1e308}, 2, "size 1e+308"},
      {{375, 16385}, 2, "size 375x16385"},
      {{375, 667}, nan, "scale nan"},
      {{375, 667}, 0, "scale 0"},
      {{375, 667}, -2, "scale -2"},
      {{375, 667}, inf, "scale inf"},
      {{375, 667}, 1e308, "scale 1e+308"},
      {{375, 667}, 0.1, "scale 0.1"},
      {{375, 667}, 17, "scale 17"},
  };
  // Neither this size nor this scale appears in the table, so a refused call that still changed
  // the screen would show below.
  auto kept = makeKeyWindow(options({320, 568}, 3));
  ASSERT_TRUE(kept);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    reported.clear();
    // The kept window was made without languages; passing "ar" here reveals a call that stores
    // languages before it refuses.
    EXPECT_FALSE(makeKeyWindow(options(c.size, c.scale, {"ar"})));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].kind, UsageDiagnostic::Kind::KeyWindow);
    EXPECT_EQ(reported[0].entry, "makeKeyWindow");
    EXPECT_NE(reported[0].message.find(c.says), std::string::npos) << reported[0].message;
    EXPECT_NE(reported[0].message.find("refused"), std::string::npos);
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), kept);
    EXPECT_EQ(UIScreen::mainScreen().bounds(), CGRectMake(0, 0, 320, 568));
    EXPECT_EQ(UIScreen::mainScreen().scale(), 3);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().objectForKey("AppleLanguages").isNull());
  }
}

TEST_F(KeyWindowTest, TheEdgesOfTheRangesAreAccepted) {
  struct Case {
    CGSize size;
    double scale;
  };
  for (const Case& c : {Case{{1, 1}, 0.25}, Case{{16384, 16384}, 16}, Case{{375, 667}, 1.5}}) {
    auto window = makeKeyWindow(options(c.size, c.scale));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->bounds().size, c.size);
    EXPECT_EQ(UIScreen::mainScreen().scale(), c.scale);
  }
  EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform
