/*
 * Pins the exact text the JSON writer produces, first for strings alone and then for each kind of
 * value. Tables pair an input with its expected output, and a last test parses floats back to show
 * that no precision is lost.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/Json.h"

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::Number;
using DIZivadoVevadiro::platform::Value;

TEST(JsonString, EscapesWhatWouldChangeTheMeaning) {
  // The stray-byte case splits its literals because "b" is a hex digit and would otherwise be read
  // as part of the \xFF escape.
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"", R"("")"},
      {"D-1", R"("D-1")"},
      {R"(a"b)", R"("a\"b")"},
      {R"(a\b)", R"("a\\b")"},
      {"\n\t\r", R"("\u000a\u0009\u000d")"},
      {std::string("\0\x1f", 2), R"("\u0000\u001f")"},
      {"\x7f/", "\"\x7f/\""},                                                // not controls in JSON
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "\"\xE4\xB8\xAD\xF0\x9F\x98\x80\""},  // UTF-8 passes through
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},  // a stray byte becomes U+FFFD
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // Starting from a non-empty string shows that the function appends and keeps what was there.
    std::string out = "prefix:";
    DIZivadoVevadiro::platform::appendJsonString(out, c.text);
    EXPECT_EQ(out, "prefix:" + c.json);
  }
}

TEST(Json, WritesEveryKindOfValue) {
  // Values JSON cannot express, such as NaN, infinity, callbacks and host objects, become null. So
  // does a string that is not UTF-8, unlike in appendJsonString, which replaces the bad byte.
  // Whole floats keep ".0", and dictionary keys come out sorted whatever their order here.
  const struct {
    Value value;
    std::string json;
  } cases[] = {
      {Value(), "null"},
      {Value(true), "true"},
      {Value(false), "false"},
      {Value(0), "0"},
      {Value(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Value(0.1), "0.1"},
      {Value(-2.0), "-2.0"},
      {Value(1e300), "1e+300"},
      {Value(std::nan("")), "null"},
      {Value(std::numeric_limits<double>::infinity()), "null"},
      {Value("x\"y"), R"("x\"y")"},
      {Value(std::string("\xFF")), "null"},  // bytes that are not text
      {Value(Array{}), "[]"},
      {Value(Array{1, "a", Value()}), R"([1,"a",null])"},
      {Value(Dictionary{}), "{}"},
      {Value(Dictionary{{"b", 2}, {"a", Array{true}}, {"q\"", 1}}), R"({"a":[true],"b":2,"q\"":1})"},
      {Value(DIZivadoVevadiro::platform::HostCallback([](const auto&) {})), "null"},
      {Value::object(std::make_shared<int>(3)), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(DIZivadoVevadiro::platform::toJson(c.value), c.json);
  }
}

TEST(Json, FloatsRoundTrip) {
  // The last two are the smallest subnormal and the largest finite double, the ends of the range.
  for (const double value : {0.1, 1.0 / 3.0, 123456.789, 5e-324, 1.7976931348623157e308}) {
    const auto json = DIZivadoVevadiro::platform::toJson(value);
    // from_chars leaves its output untouched on failure, so an unreadable number stays 0 and
    // matches none of the inputs.
    double parsed = 0;
    std::from_chars(json.data(), json.data() + json.size(), parsed);
    // Exact equality is intended: the written digits must identify the same double.
    EXPECT_EQ(parsed, value) << json;
  }
}
