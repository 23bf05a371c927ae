/*
 * Checks how a Value reports the kind it holds, how its copies and equality behave, and how a
 * Number reads as an integer, a double or a boolean. The kind test sends each value through one
 * helper that asks all seven questions, so a value answering to two kinds fails just as one
 * answering to none does. The Number tests need no Value: they build their inputs with the
 * integer, floating and boolean factories and check each conversion directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/Value.h"

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::HostCallback;
using DIZivadoVevadiro::platform::Number;
using DIZivadoVevadiro::platform::Value;

namespace {

// Flags default to false, so an expectation such as {.null = true} also demands that the other six
// checks fail.
struct Kinds {
  bool null = false, number = false, text = false, array = false, dictionary = false, callback = false,
       object = false;
};

Kinds kindsOf(const Value& value) {
  return {value.isNull(),           value.number() != nullptr,     value.text() != nullptr,
          value.array() != nullptr, value.dictionary() != nullptr, value.callback() != nullptr,
          value.isObject()};
}

void expectKinds(const Value& value, Kinds expected) {
  // Each flag gets its own non-fatal check, so one failing value shows every wrong answer at once.
  const auto actual = kindsOf(value);
  EXPECT_EQ(actual.null, expected.null);
  EXPECT_EQ(actual.number, expected.number);
  EXPECT_EQ(actual.text, expected.text);
  EXPECT_EQ(actual.array, expected.array);
  EXPECT_EQ(actual.dictionary, expected.dictionary);
  EXPECT_EQ(actual.callback, expected.callback);
  EXPECT_EQ(actual.object, expected.object);
}

}  // namespace

TEST(Value, EachKindAnswersExactlyItsOwnCheck) {
  expectKinds(Value(), {.null = true});
  expectKinds(Value(nullptr), {.null = true});
  expectKinds(Value(1), {.number = true});
  // A bool is held as a number, with no kind of its own; the Number inside remembers that it was
  // boolean.
  expectKinds(Value(true), {.number = true});
  expectKinds(Value(2.5), {.number = true});
  expectKinds(Value("text"), {.text = true});
  expectKinds(Value(std::string()), {.text = true});
  expectKinds(Value(Array{1, 2}), {.array = true});
  expectKinds(Value(Dictionary{{"a", 1}}), {.dictionary = true});
  expectKinds(Value(HostCallback([](const auto&) {})), {.callback = true});
  // A callback of another shape is just an object.
  auto noArgument = std::make_shared<std::function<void()>>([] {});
  expectKinds(Value::object(noArgument), {.object = true});
}

TEST(Value, InvalidUtf8IsNotText) {
  for (const std::string bytes : {"\xFF", "ab\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const Value value(bytes);
    // Invalid bytes give a value that is neither text nor null nor an object, so a null text()
    // must not be taken to mean that the value is null.
    EXPECT_EQ(value.text(), nullptr);
    EXPECT_FALSE(value.isNull());
    EXPECT_FALSE(value.isObject());
  }
  const Value valid("h\xC3\xA9llo \xF0\x9F\x98\x80");
  ASSERT_NE(valid.text(), nullptr);
  EXPECT_EQ(*valid.text(), "h\xC3\xA9llo \xF0\x9F\x98\x80");
}

TEST(Value, AbsentCallbacksAndObjectsAreNull) {
  EXPECT_TRUE(Value(HostCallback()).isNull());
  EXPECT_TRUE(Value::object(nullptr).isNull());
  EXPECT_TRUE(Value(static_cast<const char*>(nullptr)).isNull());
}

TEST(Value, CopiesShareContainersAndCallbacks) {
  int calls = 0;
  const Value original(HostCallback([&calls](const std::optional<Dictionary>& argument) {
    EXPECT_FALSE(argument.has_value());
    ++calls;
  }));
  const Value copy = original;
  // callback() returns a pointer, so this compares addresses: the copy refers to the same stored
  // function, not to an equal one.
  EXPECT_EQ(copy.callback(), original.callback());
  (*copy.callback())(std::nullopt);
  EXPECT_EQ(calls, 1);

  const Value array(Array{"a", Dictionary{{"k", 1}}});
  const Value arrayCopy = array;
  EXPECT_EQ(arrayCopy.array(), array.array());
  EXPECT_EQ(*(*array.array())[1].dictionary()->at("k").number(), Number::integer(1));
}

TEST(Value, EqualityComparesContentsButCallbacksByIdentity) {
  EXPECT_EQ(Value(Array{1, "x"}), Value(Array{1, "x"}));
  EXPECT_NE(Value(Array{1, "x"}), Value(Array{1, "y"}));
  EXPECT_EQ(Value(Dictionary{{"a", Array{}}}), Value(Dictionary{{"a", Array{}}}));
  EXPECT_NE(Value(1), Value(true));  // different kinds of number
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(), Value(0));
  const HostCallback callback = [](const auto&) {};
  const Value one(callback);
  // Copying keeps the identity, so a copy equals its source even though the function itself cannot
  // be compared.
  EXPECT_EQ(one, Value(one));
  EXPECT_NE(one, Value(callback));  // the same function wrapped twice is two callbacks
}

TEST(Number, IntegerValueOfEveryKind) {
  constexpr auto max = std::numeric_limits<int64_t>::max();
  constexpr auto min = std::numeric_limits<int64_t>::min();
  // Floating values are cut toward zero, so -2.9 gives -2, and those beyond the int64_t range stop
  // at the nearest limit. 9223372036854775808.0 is 2^63, one more than max, so it gives max, while
  // -2^63 is min itself. NaN gives 0.
  const struct {
    Number number;
    int64_t integer;
  } cases[] = {
      {Number::integer(42), 42},
      {Number::integer(min), min},
      {Number::boolean(true), 1},
      {Number::boolean(false), 0},
      {Number::floating(2.9), 2},
      {Number::floating(-2.9), -2},
      {Number::floating(-0.5), 0},
      {Number::floating(1e300), max},
      {Number::floating(-1e300), min},
      {Number::floating(9223372036854775808.0), max},
      {Number::floating(-9223372036854775808.0), min},
      {Number::floating(std::numeric_limits<double>::infinity()), max},
      {Number::floating(std::nan("")), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number.doubleValue());
    EXPECT_EQ(c.number.integerValue(), c.integer);
  }
}

TEST(Number, IntValueKeepsTheLow32Bits) {
  EXPECT_EQ(Number::integer(7).intValue(), 7);
  EXPECT_EQ(Number::integer(-7).intValue(), -7);
  EXPECT_EQ(Number::integer((int64_t{1} << 32) + 5).intValue(), 5);
  // Bit 31 is the sign bit of an int32_t, so 2^31 wraps to the minimum instead of stopping at the
  // maximum as integerValue does at its own limits.
  EXPECT_EQ(Number::integer(int64_t{1} << 31).intValue(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Number::floating(-3.7).intValue(), -3);
  EXPECT_EQ(Number::boolean(true).intValue(), 1);
}

TEST(Number, KindsAndOtherReadings) {
  EXPECT_TRUE(Number::boolean(false).isBoolean());
  EXPECT_FALSE(Number::integer(0).isBoolean());
  // The factory sets the kind, not the value: a whole 1 stays floating.
  EXPECT_TRUE(Number::floating(1).isFloating());
  EXPECT_FALSE(Number::integer(1).isFloating());
  EXPECT_DOUBLE_EQ(Number::integer(-3).doubleValue(), -3.0);
  EXPECT_DOUBLE_EQ(Number::boolean(true).doubleValue(), 1.0);
  // The test is against zero before any cut to an integer; 0.1 is true although its integer part
  // is 0.
  EXPECT_TRUE(Number::floating(0.1).boolValue());
  EXPECT_FALSE(Number::floating(0.0).boolValue());
  EXPECT_TRUE(Number::integer(-1).boolValue());
  EXPECT_FALSE(Number::integer(0).boolValue());
}
