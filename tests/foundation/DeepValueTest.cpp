// Values nested a million levels deep, as a hostile host can send: destroying, comparing and writing
// them must not recurse.

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::Value;

namespace {

constexpr int kDepth = 1'000'000;

// Arrays and dictionaries in turn around `leaf`, `depth` levels in all.
Value nest(Value leaf, int depth) {
  Value value = std::move(leaf);
  for (int level = 0; level < depth; ++level) {
    if (level % 2) {
      Dictionary dictionary;
      dictionary.emplace("k", std::move(value));
      dictionary.emplace("n", level);
      value = Value(std::move(dictionary));
    } else {
      Array array;
      array.push_back(std::move(value));
      value = Value(std::move(array));
    }
  }
  return value;
}

}  // namespace

TEST(DeepValue, AMillionLevelsAreDestroyedComparedAndWritten) {
  Value deep = nest("leaf", kDepth);
  const Value copy = deep;  // shares the same levels
  EXPECT_EQ(deep, copy);

  // Equal contents built apart; and a difference only at the bottom or in the depth.
  EXPECT_EQ(deep, nest("leaf", kDepth));
  const Value shallower = nest("leaf", 1000);
  EXPECT_FALSE(shallower == nest("leaf!", 1000));
  EXPECT_FALSE(shallower == nest("leaf", 999));
  EXPECT_FALSE(shallower == nest(Value(Array{"leaf"}), 999));

  const std::string json = DIZivadoVevadiro::platform::toJson(deep);
  EXPECT_TRUE(json.starts_with("{\"k\":[{\"k\":[")) << json.substr(0, 40);
  EXPECT_TRUE(json.ends_with("}],\"n\":999999}")) << json.substr(json.size() - 40);
  EXPECT_NE(json.find("[\"leaf\"]"), std::string::npos);

  // Assigning over the last reference releases it without recursion as well.
  deep = Value(1);
  EXPECT_EQ(deep, Value(1));
}

TEST(DeepValue, SharedLevelsStayIntactWhenAnotherHolderGoes) {
  const Value inner = nest(Value(Array{1, 2, 3}), 1000);
  {
    const Value outer = nest(inner, 10'000);
    const Value wide = Value(Array(1000, inner));
  }
  // Only levels no one else held went; the shared ones are still whole.
  EXPECT_EQ(inner, nest(Value(Array{1, 2, 3}), 1000));
}

TEST(DeepValue, JsonOfNestedContainersWithSeveralElements) {
  const Value value =
      Array{Dictionary{{"a", Array{}}, {"b", Array{1, Dictionary{}}}}, Array{Array{"x"}}, nullptr};
  EXPECT_EQ(DIZivadoVevadiro::platform::toJson(value), R"([{"a":[],"b":[1,{}]},[["x"]],null])");
}
