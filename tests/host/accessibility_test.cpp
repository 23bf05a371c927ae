// The survey driven the way a screen-reader user drives it: focus moves and activation only.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "HostRun.h"
#include "host/Parameters.h"
#include "host/Script.h"
#include "host/Session.h"

namespace {

using host::Command;
using Kind = host::Command::Kind;

std::string scriptPath(const std::string& name) {
  return std::string(DZ_TEST_SOURCE_DIR) + "/host/scripts/" + name;
}

// The tracking calls and callbacks of an output, without dumps.
std::string reportedCalls(const std::string& output) {
  std::istringstream in(output);
  std::string calls, line;
  while (std::getline(in, line)) {
    if (line.starts_with("{\"call\":\"SurveyTracking.") || line.starts_with("{\"call\":\"host.callback\""))
      calls += line + '\n';
  }
  return calls;
}

// The survey over the stand-in host result screen, with the screen reader running.
class ScreenReaderUser : public ::testing::Test {
 protected:
  ScreenReaderUser()
      : session_(options_, host::buildParameters(options_, out_).parameters, out_,
                 host::Session::Clock::Manual,
                 /*resultScreen=*/true),
        hostScreen_(session_.window()->subviews().front()),
        runner_(session_) {}

  DIZivadoVevadiro::platform::ScreenReader& reader() { return session_.screenReader(); }

  void run(Kind kind) { ASSERT_EQ(runner_.run(Command::make(kind)), ""); }
  void wait(double seconds) { ASSERT_EQ(runner_.run(Command::wait(seconds)), ""); }

  std::optional<std::string> focusedLabel() {
    const auto view = reader().focusedView();
    return view ? view->accessibilityLabel() : std::nullopt;
  }

  // While the popup is up: every element has a label and none belongs to the host screen.
  void checkElements() {
    for (const auto& element : reader().elements()) {
      EXPECT_TRUE(element.label && !element.label->empty()) << "an element without a label";
      EXPECT_FALSE(element.view->isDescendantOfView(*hostScreen_)) << element.label.value_or("");
    }
  }

  // Moves focus on until it reads `label`, then back from the end; fails when nothing reads it.
  void focusOn(const std::string& label) {
    checkElements();
    for (Kind direction : {Kind::FocusNext, Kind::FocusPrevious}) {
      for (std::size_t moves = 0; moves <= reader().elements().size(); ++moves) {
        if (focusedLabel() == label) return;
        run(direction);
      }
    }
    FAIL() << "nothing reads '" << label << "'";
  }

  void choose(const std::string& label) {
    focusOn(label);
    run(Kind::Activate);
  }

  host::Options options_;
  std::ostringstream out_;
  host::Session session_;
  std::shared_ptr<DIZivadoVevadiro::platform::UIView> hostScreen_;
  host::ScriptRunner runner_;
};

struct Way {
  const char* script;  // the same way with taps
  std::vector<const char*> labels;
  std::vector<double> waits;  // after each choice
};

void PrintTo(const Way& way, std::ostream* os) {
  *os << way.script;
}

class ScreenReaderWay : public ScreenReaderUser, public ::testing::WithParamInterface<Way> {};

TEST_P(ScreenReaderWay, ReportsWhatTapsReport) {
  const auto& way = GetParam();
  run(Kind::Open);
  for (std::size_t i = 0; i < way.labels.size(); ++i) {
    choose(way.labels[i]);
    wait(way.waits[i]);
  }
  const auto taps = runHostWith({"--script", scriptPath(std::string(way.script) + ".txt")});
  ASSERT_EQ(taps.status, 0) << taps.err;
  EXPECT_EQ(reportedCalls(out_.str()), reportedCalls(taps.out));
  EXPECT_NE(reportedCalls(out_.str()), "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ScreenReaderWay,
    ::testing::Values(Way{"yes", {"Yes"}, {2}},
                      Way{"no-option-submit", {"No", "The advice was too general", "Submit"}, {0.3, 0, 2}},
                      Way{"no-close", {"No", "Close"}, {0.3, 3}},
                      Way{"end-close", {"Yes", "Close"}, {0.3, 3}}),
    [](const ::testing::TestParamInfo<Way>& param) {
      std::string name = param.param.script;
      std::erase(name, '-');
      return name;
    });

TEST_F(ScreenReaderUser, FocusFollowsTheSurveyAndTheEndIsAnnounced) {
  run(Kind::Open);
  // The reader takes the new screen in at the next turn, which every later command begins with.
  wait(0);
  EXPECT_EQ(focusedLabel(), "Was this diagnosis right?");
  EXPECT_EQ(reader().focusedView()->accessibilityTraits(),
            DIZivadoVevadiro::platform::UIAccessibilityTraitHeader);
  choose("No");
  wait(0.3);
  EXPECT_EQ(focusedLabel(), "What was wrong with it?");
  EXPECT_TRUE(reader().focusedView()->accessibilityTraits() &
              DIZivadoVevadiro::platform::UIAccessibilityTraitHeader);
  EXPECT_TRUE(reader().takeAnnouncements().empty());

  // The submit button cannot be used before a choice; the chosen row reads as selected.
  const auto traitsOf = [this](const std::string& label) {
    for (const auto& element : reader().elements())
      if (element.label == label) return DIZivadoVevadiro::platform::accessibilityTraitNames(element.traits);
    return std::vector<std::string>{"missing"};
  };
  EXPECT_EQ(traitsOf("Submit"), (std::vector<std::string>{"button", "notEnabled"}));
  EXPECT_EQ(traitsOf("The advice was too general"), (std::vector<std::string>{"button"}));
  choose("The advice was too general");
  EXPECT_EQ(traitsOf("The advice was too general"), (std::vector<std::string>{"button", "selected"}));
  EXPECT_EQ(traitsOf("Submit"), (std::vector<std::string>{"button"}));

  choose("Submit");
  wait(0.3);
  EXPECT_EQ(focusedLabel(), "Thank you!");
  // The title is heard once, as focus lands on it; only the description is announced.
  EXPECT_EQ(reader().takeAnnouncements(),
            (std::vector<std::string>{"Your answer helps us make the diagnosis better."}));
  checkElements();

  // Closed: the host screen can be read again, from its top.
  wait(2);
  EXPECT_EQ(focusedLabel(), "Diagnosis result");
}

TEST(ScreenReaderCommands, PrintTheElementsFocusAndAnnouncements) {
  const auto run =
      runHostWith({"--script", "-", "--seed", "1"},
                  "a11y\nopen\nfocus-next\nfocus-previous\nfocus-previous\na11y\n"
                  "announcements\nfocus-next\nactivate\nwait 0.3\nannouncements\nannouncements\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::vector<std::string> printed;
  while (std::getline(lines, line))
    if (line.starts_with("{\"call\":\"host.")) printed.push_back(line);
  ASSERT_EQ(printed.size(), 5u) << run.out;
  EXPECT_EQ(printed[0], R"({"call":"host.a11y","focus":null,"elements":[]})");
  // Focus stays on the first element when moved back past it.
  EXPECT_EQ(
      printed[1],
      R"({"call":"host.a11y","focus":0,"elements":[)"
      R"({"label":"Was this diagnosis right?","value":null,"hint":null,"traits":["header"],"frame":[74,266.5,227,24]},)"
      R"({"label":"Yes","value":null,"hint":null,"traits":["button"],"frame":[82,314.5,211,38]},)"
      R"({"label":"No","value":null,"hint":null,"traits":["button"],"frame":[82,362.5,211,38]}]})");
  EXPECT_EQ(printed[2], R"({"call":"host.announcements","texts":[]})");
  EXPECT_EQ(printed[3],
            R"({"call":"host.announcements","texts":["Your answer helps us make the diagnosis better."]})");
  EXPECT_EQ(printed[4], R"({"call":"host.announcements","texts":[]})");
}

// Reading the screen is no action: after the user scrolled the options, a11y leaves focus on the
// question and the list where the user left it.
TEST(ScreenReaderCommands, ReadingTheScreenMovesNeitherFocusNorTheList) {
  std::string options;
  for (int i = 0; i < 50; ++i)
    options += std::string(i ? "," : "") + R"({"value":"Option )" + std::to_string(i) +
               R"(: the advice given here was far too general to help with what I have"})";
  const auto content =
      writeFile(outputFolder("a11y-query") + "/content.json",
                R"({"homeTitle":"Right?","homeYesOption":"Yes","homeNoOption":"No","submitText":"Submit",)"
                R"("noPanelDesc":"What was wrong?","noPanelOption":[)" +
                    options + "]}");
  const auto run = runHostWith({"--script", "-", "--screen", "320x568", "--content", content, "--seed", "1"},
                               "open\nwait 1\ntap-text No\nwait 1\ndrag 160 350 160 150\nwait 0.5\n"
                               "dump\na11y\ndump\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::vector<std::string> offsets;
  std::string a11y;
  while (std::getline(lines, line)) {
    if (line.starts_with(R"({"call":"host.a11y")")) a11y = line;
    if (!line.starts_with(R"({"call":"host.tree")")) continue;
    const auto at = line.find(R"("contentOffset":)");
    ASSERT_NE(at, std::string::npos);
    offsets.push_back(line.substr(at, line.find(']', at) - at + 1));
  }
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0], R"("contentOffset":[0,200])");
  EXPECT_EQ(offsets[1], offsets[0]) << "the query scrolled";
  EXPECT_TRUE(a11y.starts_with(R"({"call":"host.a11y","focus":0,"elements":[{"label":"What was wrong?")"))
      << a11y;
}

TEST(ScreenReaderCommands, CloseButtonsReadCloseInTheUsersLanguage) {
  struct Case {
    const char* languages;
    const char* label;
  } cases[] = {
      {"en-US", "Close"},  {"zh-Hans-CN", "关闭"}, {"ja-JP", "閉じる"},   {"ko", "닫기"},
      {"ar-SA", "إغلاق"},  {"es-ES", "Cerrar"},    {"fr_FR", "Fermer"},   {"DE-de", "Schließen"},
      {"pt-BR", "Fechar"}, {"ru", "Закрыть"},      {"it-IT,fr", "Close"}, {"", "Close"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--script", "-"};
    if (*c.languages) arguments.insert(arguments.end(), {"--languages", c.languages});
    const auto run = runHostWith(arguments, "open\ntap-text Yes\na11y\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(std::string(R"({"label":")") + c.label +
                           R"(","value":null,"hint":null,"traits":["button"])"),
              std::string::npos)
        << c.languages << ": " << run.out;
  }
}

}  // namespace

// With --screen-reader the thank-you panel waits; escape then closes it with the events the timed close
// sends without one.
TEST(ScreenReaderCommands, TheThankYouPanelWaitsAndEscapeClosesItAsTheTimerWould) {
  const std::string answer = "open\ntap-text No\nwait 0.3\ntap-text Something else\ntap-text Submit\n";
  const auto timed = runHostWith({"--script", "-", "--seed", "1"}, answer + "wait 2\nwait 10\n");
  const auto waiting =
      runHostWith({"--script", "-", "--seed", "1", "--screen-reader"}, answer + "wait 2\nwait 10\ndump\n");
  const auto escaped =
      runHostWith({"--script", "-", "--seed", "1", "--screen-reader"}, answer + "wait 12\nescape\nwait 10\n");
  for (const auto* run : {&timed, &waiting, &escaped}) ASSERT_EQ(run->status, 0) << run->err;
  EXPECT_NE(timed.out.find("callback"), std::string::npos) << timed.out;
  EXPECT_EQ(waiting.out.find("callback"), std::string::npos) << "no timed close";
  EXPECT_NE(waiting.out.find("SurveyEndView"), std::string::npos) << "still shown";
  EXPECT_EQ(escaped.out, timed.out);
}

// On the home card, which has no close button, escape does nothing.
TEST(ScreenReaderCommands, EscapeOnTheHomeCardDoesNothing) {
  const auto run = runHostWith({"--script", "-", "--seed", "1"}, "open\nescape\nwait 5\ndump\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("callback"), std::string::npos);
  EXPECT_NE(run.out.find("VIRodideView"), std::string::npos);
}

// An option taller than the list's visible part is chosen by tap-text and by the reader's activate: the
// tap lands on the part of it that shows, never where its middle would be (the mask there closes the
// survey, reporting an answer no tap on the row could give).
TEST(ScreenReaderCommands, AnOptionTallerThanTheListIsChosenByTapTextAndByActivate) {
  struct Case {
    const char* what;
    std::string textScale, option;
  };
  std::string thousand;
  while (thousand.size() < 1000) thousand += "a long answer ";
  const Case cases[] = {
      {"60 characters at text size 3.2", "3.2",
       "An option that runs on and on for sixty characters in all ok"},
      {"1,000 characters at text size 1", "1", thousand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dir = outputFolder("tall-option");
    const nlohmann::json options =
        nlohmann::json::array({{{"value", c.option}}, {{"value", "Something else"}}});
    const auto content = writeFile(dir + "/content.json", nlohmann::json{{"homeTitle", "Right?"},
                                                                         {"homeNoOption", "No"},
                                                                         {"homeYesOption", "Yes"},
                                                                         {"submitText", "Submit"},
                                                                         {"noPanelDesc", "What was wrong?"},
                                                                         {"noPanelOption", options}}
                                                              .dump());
    const std::vector<std::string> arguments{"--script", "-", "--content",    content,
                                             "--seed",   "1", "--text-scale", c.textScale};
    const std::string toList = "open\ntap-text No\nwait 0.3\n";
    // Where the reader finds the option: focus starts on the question, the first element.
    const auto listed = runHostWith(arguments, toList + "a11y\n");
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto a11y = nlohmann::json::parse(listed.out.substr(listed.out.find("{\"call\":\"host.a11y\"")));
    int at = -1;
    for (std::size_t i = 0; i < a11y["elements"].size(); ++i)
      if (a11y["elements"][i]["label"] == c.option) at = static_cast<int>(i);
    ASSERT_GT(at, 0);
    EXPECT_GT(a11y["elements"][static_cast<std::size_t>(at)]["frame"][3].get<double>(), 667.0 * 2 / 3)
        << "the row is taller than the list shows";
    std::string activate;
    for (int i = 0; i < at; ++i) activate += "focus-next\n";
    activate += "activate\n";
    for (const auto& [way, choose] :
         {std::pair{"tap-text", "tap-text " + c.option + "\n"}, {"activate", activate}}) {
      SCOPED_TRACE(way);
      const auto run = runHostWith(arguments, toList + choose + "tap-text Submit\nwait 3\n");
      ASSERT_EQ(run.status, 0) << run.err;
      const auto calls = reportedCalls(run.out);
      EXPECT_NE(calls.find("\"string2\":\"" + c.option + "\""), std::string::npos) << calls;
      EXPECT_EQ(calls.find("\"int2\":-1"), std::string::npos) << calls;
    }
  }
}
