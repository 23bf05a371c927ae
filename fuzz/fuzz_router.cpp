// The router entry under hostile hosts and users. The fuzzer's bytes are decoded into a parameter
// dictionary (every content key present, missing or of another type; deep and huge values; invalid
// UTF-8; numbers at the limits; callbacks of the right and of another shape), the survey is opened
// through the router, and then the bytes choose taps and waits on a manual clock. The harness checks
// the host's contract after every step; any violation aborts, so libFuzzer keeps the input.

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "diagnose/ContentKeys.h"
#include "tests/robust/SurveyHarness.h"

namespace {

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::Value;
using dz_robust::Environment;
using dz_robust::Session;

using DIZivadoVevadiro::ContentType;
using DIZivadoVevadiro::kContentKeys;
const std::string kValueKey(DIZivadoVevadiro::kOptionValueKey);
const std::string kBoldKey(DIZivadoVevadiro::kOptionBoldKey);

// Pieces that have broken text handling elsewhere: controls, bidi overrides, joiners, combining marks,
// astral emoji, scripts that shape, and byte sequences that are not UTF-8 at all.
const std::vector<std::string> kPieces{
    "Yes",
    "No",
    " ",
    "\n",
    "\t",
    "\r\n",
    "\x01\x1f\x7f",
    "\xc2\x85",
    "\xe2\x80\xa8",
    "\xe2\x80\xae",
    "\xe2\x80\xad",
    "\xe2\x81\xa6",
    "\xe2\x81\xa9",
    "\xe2\x80\x8f",
    "\xe2\x80\x8d",
    "\xcc\x81\xcc\x82\xcc\x83",
    "\xf0\x9f\x98\x80",
    "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
    "\xf0\x9f\x87\xa8\xf0\x9f\x87\xb3",
    "\xd8\xae\xd8\xb7\xd8\xa3",
    "\xe4\xb8\x8d\xe5\xaf\xb9",
    "%@",
    "%s%n",
    "\"\\",
    std::string("\0", 1),
    "\xff",
    "\xc0\x80",
    "\xed\xa0\x80",
    "\xf4\x90\x80\x80",
    "\xe2\x82",
    "\xef\xbb\xbf",
    "\xef\xbf\xbd"};

class Decoder {
 public:
  // The largest inputs: texts of 1 MB, lists of 100,000 elements, a million levels of nesting. Sizes are
  // mostly small and now and then log-uniform up to these, so the search stays fast.
  static constexpr std::size_t kMaxText = std::size_t{1} << 20;
  static constexpr std::size_t kMaxList = 100'000;
  static constexpr std::size_t kMaxDepth = 1'000'000;

  explicit Decoder(FuzzedDataProvider& in) : in_(in) {}
  // Callbacks belong to a session; before there is one, none are made.
  void use(Session* session) { session_ = session; }

  std::string text() {
    std::string out = textOfAnyKind();
    budget_ -= std::min(budget_, out.size());
    return out;
  }

  Value number() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0: {
        const int64_t limits[] = {0,
                                  1,
                                  -1,
                                  2,
                                  std::numeric_limits<int32_t>::max(),
                                  std::numeric_limits<int32_t>::min(),
                                  int64_t{1} << 31,
                                  (int64_t{1} << 32) + 1,
                                  std::numeric_limits<int64_t>::max(),
                                  std::numeric_limits<int64_t>::min()};
        return Value(in_.PickValueInArray(limits));
      }
      case 1: {
        const double limits[] = {
            std::nan(""),          inf, -inf, -0.0, 0.5, 1.0, 0.999999, 1e308, 9223372036854775808.0,
            -9223372036854775809.0};
        return Value(in_.PickValueInArray(limits));
      }
      case 2:
        return Value(in_.ConsumeBool());
      default:
        return Value(in_.ConsumeIntegral<int64_t>());
    }
  }

  // Anything a host dictionary can hold.
  Value any(int depth) {
    if (!session_) return in_.ConsumeBool() ? Value(text()) : Value(Array{Value(text())});
    switch (in_.ConsumeIntegralInRange(0, depth > 0 ? 10 : 6)) {
      case 0:
        return Value();
      case 1:
        return number();
      case 2:
        return Value(text());
      case 3:
        return Value::object(std::make_shared<int>(0));
      case 4:
        return session_->callback();
      case 5:
        return Value(DIZivadoVevadiro::platform::HostCallback{});
      case 6:
        return callbackOfAnotherShape();
      case 7:
        return array(depth);
      case 8:
        return dictionary(depth);
      case 9:
        return deep();
      default:
        return textList();
    }
  }

  Array array(int depth) {
    const std::size_t before = budget_;
    Array out;
    for (int n = count(); n > 0 && in_.remaining_bytes() > 0; --n) out.push_back(any(depth - 1));
    return repeat(std::move(out), before);
  }

  Dictionary dictionary(int depth) {
    Dictionary out;
    for (int n = count(); n > 0 && in_.remaining_bytes() > 0; --n) out[key()] = any(depth - 1);
    return out;
  }

  // A value inside hundreds, now and then up to a million, of arrays and dictionaries.
  Value deep() {
    Value value = any(0);
    for (std::size_t n = size(600, kMaxDepth); n > 0; --n)
      value = (n % 2) ? Value(Array{std::move(value)}) : Value(Dictionary{{"value", std::move(value)}});
    return value;
  }

  Value textList() {
    const std::size_t before = budget_;
    Array out;
    for (int n = count(); n > 0 && in_.remaining_bytes() > 0; --n) out.push_back(text());
    if (in_.ConsumeBool() && !out.empty())
      out[in_.ConsumeIntegralInRange<std::size_t>(0, out.size() - 1)] = any(1);
    return repeat(std::move(out), before);
  }

  // Option records, now and then with a record that breaks the list: a key that is not text, a value
  // that is not text, a record that is not a dictionary.
  Value options() {
    const std::size_t before = budget_;
    Array out;
    for (int n = count(); n > 0 && in_.remaining_bytes() > 0; --n) {
      Dictionary record;
      if (in_.ConsumeBool()) record[kValueKey] = text();
      if (in_.ConsumeBool()) record[kBoldKey] = text();
      switch (in_.ConsumeIntegralInRange(0, 7)) {
        case 0:
          record[key()] = text();
          break;
        case 1:
          record[in_.ConsumeBool() ? kValueKey : kBoldKey] = any(1);
          break;
        case 2:
          out.push_back(any(1));
          break;
        default:
          break;
      }
      out.push_back(record);
    }
    return repeat(std::move(out), before);
  }

  Value typed(ContentType type) {
    switch (type) {
      case ContentType::TextList:
        return textList();
      case ContentType::OptionList:
        return options();
      case ContentType::Number:
        return number();
      case ContentType::Text:
        break;
    }
    return Value(text());
  }

  Value content() {
    Dictionary out;
    for (const auto& entry : kContentKeys) {
      const std::string key(entry.name);
      switch (in_.ConsumeIntegralInRange(0, 4)) {
        case 0:
          break;
        case 1:
          out[key] = any(2);
          break;
        default:
          out[key] = typed(entry.type);
          break;
      }
    }
    for (int n = in_.ConsumeIntegralInRange(0, 2); n > 0; --n) out[key()] = any(1);
    return out;
  }

  // What a real host sends, with short texts: the way to the deeper screens for the mutations.
  Value typical() {
    Dictionary out;
    for (const auto& entry : kContentKeys) {
      if (in_.ConsumeIntegralInRange(0, 7) == 0) continue;
      const std::string key(entry.name);
      if (entry.type == ContentType::TextList) {
        out[key] = Array{"I1", in_.ConsumeBool() ? "" : "I2"};
      } else if (entry.type == ContentType::OptionList) {
        Array records;
        for (int i = in_.ConsumeIntegralInRange(0, 8); i > 0; --i)
          records.push_back(
              Dictionary{{kValueKey, "Option " + std::to_string(i) + (in_.ConsumeBool() ? piece() : "")},
                         {kBoldKey, "Option"}});
        out[key] = records;
      } else if (entry.type == ContentType::Number) {
        out[key] = in_.ConsumeIntegralInRange(0, 2);
      } else {
        out[key] = in_.ConsumeIntegralInRange(0, 3) == 0 ? piece() : key;
      }
    }
    return out;
  }

  // A host callback that may open the survey again from inside the callback.
  Value callback(int depth) {
    if (depth > 0 && in_.ConsumeIntegralInRange(0, 5) == 0) {
      Value again = params(depth - 1);
      Session* session = session_;
      return session_->callback([session, again] { session->open(again); });
    }
    return session_->callback();
  }

  Value params(int depth = 1) {
    Dictionary out;
    switch (in_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        break;
      case 1:
        out["content"] = any(2);
        break;
      case 2:
      case 3:
      case 4:
        out["content"] = typical();
        break;
      default:
        out["content"] = content();
        break;
    }
    switch (in_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        break;
      case 1:
        out["callback"] = any(1);
        break;
      case 2:
        out["callback"] = callbackOfAnotherShape();
        break;
      default:
        out["callback"] = callback(depth);
        break;
    }
    if (in_.ConsumeIntegralInRange(0, 15) == 0) out[key()] = any(1);
    if (in_.ConsumeIntegralInRange(0, 31) == 0) return any(2);  // not a dictionary at all
    return out;
  }

  Environment environment() {
    Environment environment;
    const double widths[] = {375, 320, 321, 414, 1024, 100, 2000};
    const double heights[] = {667, 568, 736, 1366, 200, 480};
    environment.width = in_.PickValueInArray(widths);
    environment.height = in_.PickValueInArray(heights);
    environment.tablet = in_.ConsumeIntegralInRange(0, 7) == 0;
    environment.dark = in_.ConsumeBool();
    environment.rightToLeft = in_.ConsumeIntegralInRange(0, 5) == 0;
    environment.keyWindow = in_.ConsumeIntegralInRange(0, 15) != 0;
    if (in_.ConsumeIntegralInRange(0, 3) == 0) environment.languages = any(1);
    environment.seed = in_.ConsumeIntegral<uint64_t>();
    return environment;
  }

  double wait() {
    const double waits[] = {0, 1e-9, 0.001, 0.1, 0.25, 1.0, 1.999999, 2.0, 2.000001, 10};
    return in_.ConsumeBool() ? in_.PickValueInArray(waits) : in_.ConsumeFloatingPointInRange(0.0, 5.0);
  }

  double coordinate(double extent) {
    const double special[] = {
        0,     -1, extent, extent - 1e-9, extent / 2, std::nan(""), std::numeric_limits<double>::infinity(),
        -1e300};
    return in_.ConsumeIntegralInRange(0, 7) == 0 ? in_.PickValueInArray(special)
                                                 : in_.ConsumeFloatingPointInRange(-20.0, extent + 20);
  }

 private:
  std::string textOfAnyKind() {
    switch (in_.ConsumeIntegralInRange(0, 5)) {
      case 0:
        return in_.ConsumeRandomLengthString(48);
      case 1: {
        std::string out;
        for (int n = in_.ConsumeIntegralInRange(1, 8); n > 0; --n) out += piece();
        return out;
      }
      case 2: {  // huge: one piece many times, within the input's budget
        std::string unit = piece() + (in_.ConsumeBool() ? " " : "");
        std::size_t count = std::min(size(200, kMaxText), budget_ / std::max<std::size_t>(unit.size(), 1));
        std::string out;
        out.reserve(count * unit.size());
        for (std::size_t i = 0; i < count; ++i) out += unit;
        return out;
      }
      case 3:
        return "";
      case 4:
        return piece();
      default:
        return "Option " + std::to_string(in_.ConsumeIntegral<uint8_t>());
    }
  }

  std::string piece() { return kPieces[in_.ConsumeIntegralInRange<std::size_t>(0, kPieces.size() - 1)]; }

  std::string key() {
    if (in_.ConsumeBool())
      return std::string(
          kContentKeys[in_.ConsumeIntegralInRange<std::size_t>(0, kContentKeys.size() - 1)].name);
    return text();
  }

  int count() { return in_.ConsumeIntegralInRange(0, 6); }

  // Up to `usual` mostly; one time in 32 log-uniform up to `most`.
  std::size_t size(std::size_t usual, std::size_t most) {
    if (in_.ConsumeIntegralInRange(0, 31) != 0) return in_.ConsumeIntegralInRange<std::size_t>(1, usual);
    const int bits = in_.ConsumeIntegralInRange(0, static_cast<int>(std::bit_width(most)) - 1);
    return std::min(
        most, in_.ConsumeIntegralInRange<std::size_t>(std::size_t{1} << bits, (std::size_t{2} << bits) - 1));
  }

  // Huge lists: the same elements again and again; their text counts against the budget each time.
  Array repeat(Array out, std::size_t budgetBefore) {
    if (out.empty() || in_.ConsumeIntegralInRange(0, 7) != 0) return out;
    const std::size_t spent = std::max<std::size_t>(budgetBefore - budget_, 16);
    const std::size_t times = std::min({std::max<std::size_t>(size(200, kMaxList), 2), 1 + budget_ / spent,
                                        std::max<std::size_t>(kMaxList / out.size(), 1)});
    budget_ -= (times - 1) * spent > budget_ ? budget_ : (times - 1) * spent;
    const std::size_t n = out.size();
    for (std::size_t i = 1; i < times; ++i)
      for (std::size_t j = 0; j < n; ++j) out.push_back(out[j]);
    return out;
  }

  Value callbackOfAnotherShape() {
    return Value::object(std::make_shared<std::function<void()>>([] {}));
  }

  FuzzedDataProvider& in_;
  Session* session_ = nullptr;
  std::size_t budget_ = kMaxText;
};

void run(FuzzedDataProvider& in) {
  Decoder decoder(in);
  Session session(decoder.environment());
  decoder.use(&session);
  std::string target(dz_robust::kTarget), action(dz_robust::kAction);
  if (in.ConsumeIntegralInRange(0, 15) == 0)
    target = in.ConsumeBool() ? "DIZivadoVevadiro.Target_survey" : "";
  if (in.ConsumeIntegralInRange(0, 15) == 0) action = in.ConsumeBool() ? "Action_Show" : "Action_show:";
  session.open(decoder.params(), target, action);

  const auto size = session.window() ? session.window()->frame().size : DIZivadoVevadiro::platform::CGSize{};
  for (int step = 0, openings = 1; step < 48 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0:
      case 1:
      case 2: {
        auto targets = session.targets();
        if (targets.empty()) break;
        auto point = targets[in.ConsumeIntegralInRange<std::size_t>(0, targets.size() - 1)].centre;
        targets.clear();
        if (in.ConsumeBool()) point.x += in.ConsumeFloatingPointInRange(-25.0, 25.0);
        session.tap(point);
        break;
      }
      case 3:
        session.tap({decoder.coordinate(size.width), decoder.coordinate(size.height)});
        break;
      case 4:
      case 5:
        session.wait(decoder.wait());
        break;
      case 6:
        session.turn();
        break;
      default:
        if (openings++ < 3) session.open(decoder.params());
        break;
    }
  }
  const auto& violations = session.finish();
  // DZ_FUZZ_TRACE=1 prints the steps of every input, to see what a corpus reaches.
  const bool trace = !violations.empty() || std::getenv("DZ_FUZZ_TRACE");
  if (trace)
    for (std::size_t i = 0; i < session.trace().size(); ++i)
      std::fprintf(stderr, "%zu: %.2000s\n", i, session.trace()[i].c_str());
  if (violations.empty()) return;
  for (const auto& violation : violations) std::fprintf(stderr, "violation: %s\n", violation.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  run(in);
  return 0;
}
