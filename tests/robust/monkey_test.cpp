// Seeded random users: each sequence opens one survey through the router and then taps (often on what
// it can see, sometimes anywhere) and waits, while the harness checks the host's contract after every
// step. A failure names its seed; the same seed replays the same sequence.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/robust/SurveyHarness.h"

namespace dz_robust {
namespace {

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::Value;

// Plain debug runs thousands; the sanitizer build fewer, for time.
constexpr int kSequences = kSanitized ? 800 : 3000;

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine_) < p; }
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
  double between(double a, double b) { return std::uniform_real_distribution<double>(a, b)(engine_); }
  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[std::size_t(below(int(from.size())))];
  }

 private:
  std::mt19937_64 engine_;
};

// Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on a literal plus a short string.
std::string numbered(std::string prefix, int number) {
  prefix += std::to_string(number);
  return prefix;
}

std::string optionText(Dice& dice, int index) {
  static const std::vector<std::string> tails{
      "", " is wrong", " does not match what I feel, and the description is far too long to fit on one line",
      " — 不对", " خطأ في التشخيص"};
  return numbered("Option ", index) + dice.pick(tails);
}

// Mostly what a real host sends, with the usual gaps: a missing label, no submit text, few or many options.
Value content(Dice& dice) {
  Dictionary content;
  auto maybe = [&](const char* key, Value value, double p = 0.92) {
    if (dice.chance(p)) content[key] = std::move(value);
  };
  maybe("homeTitle", "Was this diagnosis right?");
  maybe("homeYesOption", "Yes, right");
  maybe("homeNoOption", "No, wrong");
  maybe("noPanelDesc", "What was wrong?");
  maybe("submitText", dice.chance(0.05) ? "" : "Submit", 0.85);
  maybe("endTitle", "Thank you");
  maybe("endDesc", "Your answer helps us");
  maybe("from", "result_page");
  maybe("diseaseId", numbered("D", dice.below(1000)));
  if (dice.chance(0.3)) content["passiveDiagnose"] = dice.below(3);
  Array ids;
  for (int i = dice.below(4); i > 0; --i) ids.push_back(dice.chance(0.2) ? "" : numbered("I", i));
  maybe("itemIds", ids, 0.7);
  const int count = dice.chance(0.1) ? 20 : dice.below(6);
  Array options;
  for (int i = 0; i < count; ++i) {
    Dictionary record{{"value", optionText(dice, i)}};
    if (dice.chance(0.6)) record["bold"] = "Option";
    options.push_back(record);
  }
  maybe("noPanelOption", options, 0.95);
  return content;
}

Environment environment(Dice& dice, std::uint64_t seed) {
  Environment environment;
  environment.width = dice.pick(std::vector<double>{320, 375, 414});
  environment.height = environment.width == 320 ? 568 : 736;
  environment.tablet = dice.chance(0.1);
  environment.dark = dice.chance(0.5);
  environment.rightToLeft = dice.chance(0.15);
  if (dice.chance(0.2)) environment.languages = Array{"ar-SA"};
  environment.seed = seed;
  return environment;
}

// The user: aims at what is on screen more often than not, also near its edges, and waits a little or
// long enough for the end panel to go by itself.
void play(Session& session, Dice& dice) {
  const auto size = session.window()->frame().size;
  const int steps = 1 + dice.below(30);
  for (int step = 0; step < steps; ++step) {
    const int move = dice.below(100);
    if (move < 50) {
      auto targets = session.targets();
      if (targets.empty()) continue;
      auto point = dice.pick(targets).centre;
      if (dice.chance(0.2)) point = {point.x + dice.between(-30, 30), point.y + dice.between(-30, 30)};
      session.tap(point);
    } else if (move < 65) {
      session.tap({dice.between(-10, size.width + 10), dice.between(-10, size.height + 10)});
    } else if (move < 90) {
      const double wait = dice.chance(0.5)
                              ? dice.pick(std::vector<double>{0, 0.01, 0.25, 1.0, 1.99, 2.0, 2.01})
                              : dice.between(0, 2.5);
      session.wait(wait);
    } else {
      session.turn();
    }
    if (!session.anyOpen() && dice.chance(0.3)) break;
  }
}

TEST(Monkey, RandomUsersKeepTheHostContract) {
  std::map<std::string, long> reached;
  int failures = 0;
  for (int sequence = 0; sequence < kSequences && failures < 5; ++sequence) {
    const auto seed = std::uint64_t(sequence) * 7919 + 17;
    Dice dice(seed);
    Session session(environment(dice, seed));
    Dictionary params{{"content", content(dice)}, {"callback", session.callback()}};
    ASSERT_TRUE(session.open(params)) << "seed " << seed;
    play(session, dice);
    const auto& violations = session.finish();
    if (!violations.empty()) {
      ++failures;
      std::string text;
      for (const auto& violation : violations) text += "\n  " + violation;
      ADD_FAILURE() << "seed " << seed << ":" << text;
    }
    for (const auto& [what, count] : session.coverage()) reached[what] += count;
  }
  // Aimed taps must reach every screen and every way out, or the checks above prove little.
  for (const char* what :
       {"home", "choice", "end", "yes", "no", "row", "submit", "close:choice", "close:end", "timeout"})
    EXPECT_GT(reached[what], kSequences / 100) << what;
}

// The calls a host can get wrong open nothing, send nothing and call nothing back, whatever the user
// does next: a key missing or ill-typed, a callback of another shape, parameters that are no
// dictionary, a wrong target or action name, and a window that is not there.
TEST(Monkey, CallsThatDoNothingStayThatWay) {
  using Make = std::function<Value(Session&)>;
  const Make good = [](Session& s) {
    return Dictionary{{"content", Dictionary{}}, {"callback", s.callback()}};
  };
  struct Call {
    const char* name;
    Make params;
    std::string_view target = kTarget, action = kAction;
    bool keyWindow = true;
  };
  const std::vector<Call> calls{
      {"no callback",
       [](Session&) {
         return Dictionary{{"content", Dictionary{}}};
       }},
      {"no content",
       [](Session& s) {
         return Dictionary{{"callback", s.callback()}};
       }},
      {"content a list",
       [](Session& s) {
         return Dictionary{{"content", Array{}}, {"callback", s.callback()}};
       }},
      {"content with a key that is not text",
       [](Session& s) {
         return Dictionary{{"content", Dictionary{{"\xff", 1}}}, {"callback", s.callback()}};
       }},
      {"callback of another shape",
       [](Session&) {
         return Dictionary{{"content", Dictionary{}}, {"callback", Value::object(std::make_shared<int>(1))}};
       }},
      {"parameters a list",
       [](Session& s) {
         return Array{Dictionary{{"content", Dictionary{}}, {"callback", s.callback()}}};
       }},
      {"another target", good, "DIZivadoVevadiro.Target_survey"},
      {"another action", good, kTarget, "Action_Show"},
      {"no key window", good, kTarget, kAction, false},
  };
  Dice dice(99);
  for (const auto& call : calls) {
    Environment environment;
    environment.keyWindow = call.keyWindow;
    Session session(environment);
    EXPECT_FALSE(session.open(call.params(session), call.target, call.action)) << call.name;
    play(session, dice);
    EXPECT_EQ(session.finish(), std::vector<std::string>{}) << call.name;
  }
}

}  // namespace
}  // namespace dz_robust
