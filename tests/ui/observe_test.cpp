/*
 * Checks key-value observing through a small observable flag: a callback runs on registration if
 * asked and after real changes to its key, and stops once the token is reset.
 */
#include <gtest/gtest.h>

#include "platform/observe/KeyValueObserving.h"

namespace DIZivadoVevadiro::platform {
namespace {

class Flag : public KeyValueObservable {
 public:
  void set(bool v) {
    if (v == value) return;
    // Stored before notifying, so a callback that reads the flag sees the new value.
    value = v;
    didChangeValueForKey("value");
  }
  bool value = false;
};

TEST(Observation, CalledAfterEachSetAndOptionallyAtStart) {
  Flag flag;
  int calls = 0;
  // Starts opposite to the flag, so a false reading later proves the initial call ran.
  bool seen = true;
  auto token = flag.addObserver(
      "value",
      [&] {
        ++calls;
        seen = flag.value;
      },
      true);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(seen);
  flag.set(true);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(seen);
  flag.set(true);  // not a change
  EXPECT_EQ(calls, 2);
}

TEST(Observation, EndsWhenTheObserverDropsItsToken) {
  Flag flag;
  int calls = 0;
  auto token = flag.addObserver("value", [&] { ++calls; });
  token.reset();
  flag.set(true);
  EXPECT_EQ(calls, 0);
}

TEST(Observation, EndsWhenTheObservedObjectIsGone) {
  int calls = 0;
  ObservationToken token;
  {
    auto flag = std::make_shared<Flag>();
    token = flag->addObserver("value", [&] { ++calls; });
  }
  // The token outlives the object; nothing dangles and nothing is called.
  EXPECT_EQ(calls, 0);
  token.reset();
}

TEST(Observation, OtherKeysAreNotReported) {
  Flag flag;
  int calls = 0;
  auto token = flag.addObserver("other", [&] { ++calls; });
  // The flag really changes here, so zero calls shows that keys are matched.
  flag.set(true);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform
