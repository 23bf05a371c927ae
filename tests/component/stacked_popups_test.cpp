#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "platform/router/Router.h"
#include "popup/VIRodideView.h"

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

using test::Log;
using test::LogSink;

// Two surveys that share no identifier, text or option, one of them passive.
Dictionary content(const std::string& name, int passive) {
  Array options;
  for (const char* option : {"first", "second", "third"})
    options.push_back(Dictionary{{"value", option + ("-" + name)}, {"bold", std::string(option)}});
  return {
      {"diseaseId", "D-" + name},
      {"itemIds", Array{"I-" + name, "J-" + name}},
      {"from", "from-" + name},
      {"submitText", "Submit" + name},
      {"endTitle", "Thanks" + name},
      {"homeTitle", "Right" + name + "?"},
      {"homeYesOption", "Yes" + name},
      {"homeNoOption", "No" + name},
      {"noPanelDesc", "Wrong" + name + "?"},
      {"noPanelOption", options},
      {"passiveDiagnose", Number::integer(passive)},
  };
}

// The ways through one survey, as taps on the texts the user sees ("" stands for the close button of
// the card shown).
using Path = std::vector<std::string>;

class StackedPopupsTest : public test::PopupTest {
 protected:
  void SetUp() override {
    test::PopupTest::SetUp();
    SurveyTracking::setSink(std::make_shared<LogSink>(log));
  }

  std::shared_ptr<VIRodideView> open(const std::string& name, int passive) {
    HostCallback callback = [this, name](const std::optional<Dictionary>&) {
      log->push_back("closed " + name);
    };
    Router::shared().perform("DIZivadoVevadiro.Target_Survey", "Action_Show:",
                             Dictionary{{"content", content(name, passive)}, {"callback", callback}});
    window->layoutIfNeeded();
    auto popup = std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
    EXPECT_TRUE(popup);
    return popup;
  }

  // Real taps on one popup: the popups above it are hidden meanwhile, so that the taps reach it.
  void answer(const std::shared_ptr<VIRodideView>& popup, const Path& path, const std::string& name) {
    std::vector<std::shared_ptr<UIView>> above;
    bool over = false;
    for (const auto& view : window->subviews()) {
      if (over && !view->isHidden()) above.push_back(view);
      over = over || view == popup;
    }
    for (const auto& view : above) view->setHidden(true);
    for (const auto& step : path) {
      if (step.empty()) {
        auto card = test::findView<SurveyGroupView>(popup);
        ASSERT_TRUE(card && card->closeButton());
        window->layoutIfNeeded();
        EXPECT_TRUE(window->sendTap(test::centreOf(*card->closeButton())));
      } else {
        EXPECT_TRUE(test::tapText(*window, step + name)) << step + name;
      }
    }
    for (const auto& view : above) view->setHidden(false);
  }

  // What the survey reports when it is the only one, from its open event to its callback.
  Log alone(const std::string& name, int passive, const Path& path) {
    log->clear();
    auto popup = open(name, passive);
    answer(popup, path, name);
    RunLoop::main().advance(3);
    Log lines = *log;
    log->clear();
    return lines;
  }

  // The lines that belong to one survey: its own texts and identifiers appear in every one of them.
  static Log linesOf(const Log& lines, const std::string& name) {
    Log own;
    for (const auto& line : lines)
      if (line.find("-" + name + "\"") != std::string::npos || line.find(name + "\"") != std::string::npos ||
          line == "closed " + name)
        own.push_back(line);
    return own;
  }

  std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(StackedPopupsTest, EachPopupReportsItsOwnSurveyWhicheverIsAnsweredFirst) {
  struct Case {
    const char* name;
    Path a, b;
  };
  const Case cases[] = {
      {"yes and a submitted option", {"Yes"}, {"No", "second-", "Submit"}},
      {"closed follow-up and yes", {"No", "third-", ""}, {"Yes"}},
      {"two submitted options", {"No", "first-", "Submit"}, {"No", "third-", "Submit"}},
  };
  for (const auto& c : cases) {
    for (bool lowerFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (lowerFirst ? ", the lower one first" : ", the upper one first"));
      const Log expectedA = alone("A", 0, c.a), expectedB = alone("B", 1, c.b);
      ASSERT_FALSE(expectedA.empty());
      ASSERT_FALSE(expectedB.empty());
      ASSERT_NE(expectedA[1].find("SurveyTracking.result"), std::string::npos) << "the survey was answered";

      auto a = open("A", 0);
      auto b = open("B", 1);
      if (lowerFirst) {
        answer(a, c.a, "A");
        answer(b, c.b, "B");
      } else {
        answer(b, c.b, "B");
        answer(a, c.a, "A");
      }
      RunLoop::main().advance(3);
      EXPECT_EQ(linesOf(*log, "A"), expectedA);
      EXPECT_EQ(linesOf(*log, "B"), expectedB);
      EXPECT_EQ(log->size(), expectedA.size() + expectedB.size()) << "no line of mixed surveys";
      EXPECT_TRUE(window->subviews().empty());

      const auto& shared = SurveyDiagnoseData::shared();
      EXPECT_EQ(shared.from(), "from-B") << "the shared instance holds the latest opening";
      EXPECT_EQ(shared.diseaseId(), "D-B");
      log->clear();
    }
  }
}

TEST_F(StackedPopupsTest, EachPopupTakesItsDataWhenShownAndTheSharedInstanceHoldsTheLatest) {
  auto a = open("A", 0);
  ASSERT_TRUE(a->record());
  EXPECT_FALSE(a->record()->detached());
  EXPECT_EQ(a->record()->data(), SurveyDiagnoseData::shared());

  // The latest popup's answers reach the shared instance too.
  answer(a, {"No"}, "A");
  EXPECT_EQ(a->record()->data().string1(), "NoA");
  EXPECT_EQ(SurveyDiagnoseData::shared().string1(), "NoA");

  auto b = open("B", 1);
  EXPECT_TRUE(a->record()->detached());
  EXPECT_FALSE(b->record()->detached());
  EXPECT_EQ(a->record()->data().from(), "from-A");
  EXPECT_EQ(a->record()->data().diseaseId(), "D-A");
  EXPECT_FALSE(a->record()->data().isPassive());

  // An answer in the lower popup stays with it; the shared instance keeps the upper one's slots.
  window->layoutIfNeeded();
  answer(a, {"first-", "Submit"}, "A");
  EXPECT_EQ(a->record()->data().string2(), "first-A");
  EXPECT_FALSE(SurveyDiagnoseData::shared().string1());
  EXPECT_FALSE(SurveyDiagnoseData::shared().string2());

  // A reset leaves a popup that outlives it with its own survey, and the fresh instance untouched.
  DIZivadoVevadiro::resetProcessState();
  EXPECT_TRUE(b->record()->detached());
  EXPECT_EQ(b->record()->data().from(), "from-B");
  EXPECT_EQ(SurveyDiagnoseData::shared(), SurveyDiagnoseData());
}

// A host that fills the shared instance itself and shows the survey directly, twice: each popup reports
// what the instance held when it was shown, whichever is answered, and the instance holds the latest.
TEST_F(StackedPopupsTest, PopupsShownDirectlyReportTheirOwnData) {
  const auto fill = [](const std::string& name) {
    auto& shared = SurveyDiagnoseData::shared();
    shared.clearTracking();
    shared.setDiseaseId("D" + name);
    shared.setFrom("f" + name);
    shared.setItemIds(SurveyDiagnoseData::ItemIds{{"I" + name}});
    shared.setHomeYesOption("Yes" + name);
    shared.setHomeNoOption("No" + name);
  };
  const auto show = [this](const std::string& name) {
    SurveyDiagnoseManager::showWithCallback([this, name] { log->push_back("closed " + name); });
    window->layoutIfNeeded();
    return std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
  };
  for (bool lowerFirst : {true, false}) {
    SCOPED_TRACE(lowerFirst ? "the lower one answered first" : "the upper one answered first");
    log->clear();
    fill("A");
    auto a = show("A");
    fill("B");
    auto b = show("B");
    ASSERT_TRUE(a && b && a != b);
    if (lowerFirst) {
      answer(a, {"Yes"}, "A");
      answer(b, {"Yes"}, "B");
    } else {
      answer(b, {"Yes"}, "B");
      answer(a, {"Yes"}, "A");
    }
    RunLoop::main().advance(3);
    int results = 0;
    for (const auto& line : *log) {
      if (line.find("SurveyTracking.result") == std::string::npos) continue;
      ++results;
      const bool ofA = line.find("YesA") != std::string::npos;
      SCOPED_TRACE(line);
      EXPECT_NE(line.find(ofA ? "\"fA\"" : "\"fB\""), std::string::npos);
      EXPECT_NE(line.find(ofA ? "DA" : "DB"), std::string::npos);
      EXPECT_EQ(line.find(ofA ? "DB" : "DA"), std::string::npos);
    }
    EXPECT_EQ(results, 2);
    EXPECT_EQ(SurveyDiagnoseData::shared().from(), "fB");
    EXPECT_EQ(SurveyDiagnoseData::shared().string1(), "YesB");
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro
