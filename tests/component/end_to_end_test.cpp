/*
 * Runs the survey popup from the router call that opens it to its release and compares all it
 * reports with exact lines. Tracking calls and the host's callback land in one shared log, so each
 * comparison checks their order as well as their content. The fixture opens the popup, the tests
 * tap texts or the spot below the current panel and move the run loop's clock by hand, and a
 * closing helper checks the callback and the release. A panel's views must be collected before the
 * next panel replaces it, or its release goes unchecked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "platform/router/Router.h"
#include "popup/VIRodideView.h"
#include "support/Snapshot.h"

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

using test::Log;
using test::LogSink;

// Logged when the callback gets no dictionary; one that came with a dictionary logs another text
// and fails the comparison.
constexpr const char* kCallback = "callback(absent)";

// The type goes in unescaped, and the lines are compared as whole strings, so the order of the
// keys counts too.
std::string openLine(const std::string& type) {
  return R"({"call":"SurveyTracking.open","open":")" + type +
         R"(","group":null,"from":"result_page","id":null})";
}

// string1 is put in quotes here, but string2Json and contentJson go in as they are, so a caller
// passes either null or a text with its own quotes. With -1 and "null" the line holds
// "int2":-1,"string2":null, which stands for no submitted option.
std::string resultLine(const std::string& type, int int1, const std::string& string1, int int2,
                       const std::string& string2Json, const std::string& contentJson) {
  return R"({"call":"SurveyTracking.result","result":")" + type + R"(","group":null,"int1":)" +
         std::to_string(int1) + R"(,"string1":")" + string1 + R"(","int2":)" + std::to_string(int2) +
         R"(,"string2":)" + string2Json + R"(,"from":"result_page","message":null,"content":)" + contentJson +
         R"(,"id":null})";
}

// The content is JSON text inside a JSON string, so the backslashes before the inner quotes are
// part of the expected line.
const std::string kNormalContent = R"("{\"diagnose_uid\":\"D-1\"}")";
// Only the first item id is in the passive content, although both ids are tagged.
const std::string kPassiveContent = R"("{\"diagnose_uid\":\"D-1\",\"item_id\":\"I-1\"}")";

std::string tagLine(bool tag, const std::string& id) {
  return R"({"call":"SurveyTracking.addTagByItemType","addTagByItemType":"diagnosis","tag":)" +
         std::string(tag ? "true" : "false") + R"(,"itemId":")" + id + R"("})";
}

// Passive mode tags through another call, with the key "id" instead of "itemId" and no item type.
std::string passiveTagLine(bool tag, const std::string& id) {
  return R"({"call":"SurveyTracking.addWithTag","addWithTag":)" + std::string(tag ? "true" : "false") +
         R"(,"id":")" + id + R"("})";
}

// The order matters: a submitted option is reported by its 0-based place in this list, so "Rash on
// the arms" is 2.
Array options() {
  Array list;
  for (const char* value : {"Cough at night", "Fever after meals", "Rash on the arms"})
    list.push_back(Dictionary{{"value", value}, {"bold", std::string(value).substr(0, 4)}});
  return list;
}

// The empty item id is skipped when tagging.
Dictionary content(int passive = 0) {
  // passiveDiagnose picks the kind of report: 0 gives Diagnose lines, 1 gives PassiveDiagnose
  // lines.
  return {
      {"diseaseId", "D-1"},
      {"itemIds", Array{"I-1", "", "I-2"}},
      {"from", "result_page"},
      {"submitText", "Submit"},
      {"endTitle", "Thank you"},
      {"endDesc", "Your answer helps us improve."},
      {"homeTitle", "Was the result right?"},
      {"homeYesOption", "Yes"},
      {"homeNoOption", "No"},
      {"noPanelDesc", "What was wrong?"},
      {"noPanelOption", options()},
      {"passiveDiagnose", Number::integer(passive)},
  };
}

class EndToEndTest : public test::PopupTest {
 protected:
  void SetUp() override {
    test::PopupTest::SetUp();
    // The sink is set by a static call and not on an object, so each test installs one that writes
    // to its own log.
    SurveyTracking::setSink(std::make_shared<LogSink>(log));
  }

  // The ASSERT macros need a void function, and a failing one leaves only open(), not the test
  // that called it.
  void open(Dictionary parameters) {
    // Reads shown when the callback runs, not when it is made. Without a popup the alpha is
    // recorded as -1, which can't pass for the expected 0.
    HostCallback callback = [this](const std::optional<Dictionary>& argument) {
      log->push_back(argument ? "callback(dictionary)" : kCallback);
      atCallback.push_back({shown && shown->superview() == window, shown ? shown->alpha() : -1,
                            shown && shown->isUserInteractionEnabled()});
    };
    Router::shared().perform("DIZivadoVevadiro.Target_Survey", "Action_Show:",
                             Dictionary{{"content", std::move(parameters)}, {"callback", callback}});
    window->layoutIfNeeded();
    ASSERT_FALSE(window->subviews().empty());
    // The popup just opened is the window's front view, hence the last one; a view of another
    // class gives null here.
    shown = std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
    ASSERT_TRUE(shown);
  }

  // The current panel is the popup's last subview. Needs shown to be set and to have a subview.
  std::shared_ptr<UIView> panel() const { return shown->subviews().back(); }

  // A tap in the middle of the close button that hangs below the current panel.
  std::shared_ptr<UIView> tapCloseButton() {
    window->layoutIfNeeded();
    const auto frame = test::windowFrame(*panel());
    // The button is 40 high and starts 20 below the panel, so its middle is 20 + 20 = 40 below the
    // edge. The result is the view hit, or null.
    return window->sendTap({frame.midX(), frame.maxY() + 40});
  }

  // Adds to what was collected before. A view collected twice does no harm, since each entry is
  // only asked whether it has expired.
  void collectViews() {
    for (auto& view : test::weakTree(shown)) views.push_back(view);
  }

  // After the close: the host heard of it while the popup was invisible, untouchable and still in the
  // window; the popup leaves the window on the next turn and is then gone with every view it showed.
  void expectClosedAndReleased() {
    ASSERT_EQ(atCallback.size(), 1u);
    EXPECT_TRUE(atCallback[0].inWindow);
    EXPECT_EQ(atCallback[0].alpha, 0);
    EXPECT_FALSE(atCallback[0].interactive);
    const Log before = *log;
    if (shown->superview()) {  // closed by a tap: the next turn has not begun yet
      // One point inside the panel and one on its close button: neither may find a view once the
      // popup has closed.
      const auto frame = test::windowFrame(*panel());
      EXPECT_FALSE(window->sendTap({frame.midX(), frame.midY()})) << "touches after close reach nothing";
      EXPECT_FALSE(window->sendTap({frame.midX(), frame.maxY() + 40}));
    }
    // The last collection starts from shown, so it must come before the reset. The reset drops the
    // fixture's own reference, which would otherwise keep the popup alive.
    collectViews();
    shown.reset();
    RunLoop::main().runOneTurn();
    EXPECT_TRUE(window->subviews().empty());
    for (std::size_t i = 0; i < views.size(); ++i) EXPECT_TRUE(views[i].expired()) << "view " << i;
    // Far longer than the end panel's 2 seconds, so a timer left running would show up in the log.
    RunLoop::main().advance(10);
    EXPECT_EQ(*log, before) << "nothing more, ever";
  }

  // The popup as the callback saw it. The fields are filled by position in open(), so their order
  // must match there.
  struct State {
    bool inWindow;
    double alpha;
    bool interactive;
  };

  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<VIRodideView> shown;
  // Weak, so that the check for released views doesn't itself keep them alive.
  std::vector<std::weak_ptr<UIView>> views;
  std::vector<State> atCallback;
};

TEST_F(EndToEndTest, YesThenTheEndPanelTimesOutTwoSecondsLater) {
  open(content());
  collectViews();
  RunLoop::main().advance(3);  // the home question waits as long as the user does
  ASSERT_TRUE(test::tapText(*window, "Yes"));
  ASSERT_TRUE(std::dynamic_pointer_cast<SurveyEndView>(panel()));
  // Yes is reported as 1 and clears the tags; No is reported as 0 and sets them.
  Log expected{openLine("Diagnose"), resultLine("Diagnose", 1, "Yes", -1, "null", kNormalContent),
               tagLine(false, "I-1"), tagLine(false, "I-2")};
  EXPECT_EQ(*log, expected);

  RunLoop::main().advance(1.99);
  EXPECT_EQ(*log, expected) << "nothing at 1.99 s";
  EXPECT_EQ(shown->alpha(), 1);
  // Yes was tapped at 3 s, so the panel ends at 5 s. The step is worked out from the clock, so
  // rounding in 3 + 1.99 can't leave it short; this counts on a clock that starts at 0.
  RunLoop::main().advance(5.0 - RunLoop::main().now());
  expected.push_back(kCallback);
  EXPECT_EQ(*log, expected) << "closed at 2.0 s";
  expectClosedAndReleased();
}

TEST_F(EndToEndTest, NoThenASubmittedOptionThenTheEndPanelsCloseButton) {
  open(content());
  collectViews();
  ASSERT_TRUE(test::tapText(*window, "No"));
  {
    // The braces end this strong reference early; kept to the end of the test, it would make the
    // release check fail.
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->data()->from(), "0");
  }
  collectViews();
  EXPECT_EQ(*log, Log{openLine("Diagnose")}) << "no report on the way";

  ASSERT_TRUE(test::tapText(*window, "Cough at night"));
  ASSERT_TRUE(test::tapText(*window, "Rash on the arms"));  // the choice moves
  ASSERT_TRUE(test::tapText(*window, "Submit"));
  ASSERT_TRUE(std::dynamic_pointer_cast<SurveyEndView>(panel()));
  // Only the last choice counts, and it is reported on submit, before the end panel closes.
  Log expected{openLine("Diagnose"),
               resultLine("Diagnose", 0, "No", 2, R"("Rash on the arms")", kNormalContent),
               tagLine(true, "I-1"), tagLine(true, "I-2")};
  EXPECT_EQ(*log, expected);

  RunLoop::main().advance(1.5);
  EXPECT_TRUE(tapCloseButton());
  expected.push_back(kCallback);
  EXPECT_EQ(*log, expected);
  expectClosedAndReleased();
}

// Closing the follow-up card reports the No at once but drops the unsubmitted choice, so int2 is
// -1 and string2 is null. No end panel comes between, and the callback follows in the same tap.
TEST_F(EndToEndTest, NoThenTheFollowUpCardsCloseButton) {
  open(content());
  collectViews();
  ASSERT_TRUE(test::tapText(*window, "No"));
  collectViews();
  ASSERT_TRUE(test::tapText(*window, "Fever after meals"));  // chosen but not submitted
  EXPECT_TRUE(tapCloseButton());
  EXPECT_EQ(*log, (Log{openLine("Diagnose"), resultLine("Diagnose", 0, "No", -1, "null", kNormalContent),
                       tagLine(true, "I-1"), tagLine(true, "I-2"), kCallback}));
  expectClosedAndReleased();
}

TEST_F(EndToEndTest, PassiveModeReportsAsPassiveDiagnosis) {
  open(content(1));
  ASSERT_TRUE(test::tapText(*window, "No"));
  ASSERT_TRUE(test::tapText(*window, "Cough at night"));
  ASSERT_TRUE(test::tapText(*window, "Submit"));
  RunLoop::main().advance(2.0);
  // The first option has place 0, which must stay distinct from the -1 for no option.
  EXPECT_EQ(*log, (Log{openLine("PassiveDiagnose"),
                       resultLine("PassiveDiagnose", 0, "No", 0, R"("Cough at night")", kPassiveContent),
                       passiveTagLine(true, "I-1"), passiveTagLine(true, "I-2"), kCallback}));
  expectClosedAndReleased();
}

TEST_F(EndToEndTest, TheHomeCardHasNoCloseButton) {
  open(content());
  EXPECT_FALSE(tapCloseButton());
  EXPECT_EQ(*log, Log{openLine("Diagnose")});
  EXPECT_EQ(window->subviews().back(), shown);
}

TEST_F(EndToEndTest, SubmittedOptionIsReportedByItsPlaceInTheHostsList) {
  // Every showing draws a new order; the answer still names its place in the host's list.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // The rounds share one log, and index 1 below must be this round's result, right after its
    // open line.
    log->clear();
    open(content());
    ASSERT_TRUE(test::tapText(*window, "No"));
    ASSERT_TRUE(test::tapText(*window, "Fever after meals"));
    ASSERT_TRUE(test::tapText(*window, "Submit"));
    ASSERT_GE(log->size(), 2u);
    EXPECT_EQ((*log)[1], resultLine("Diagnose", 0, "No", 1, R"("Fever after meals")", kNormalContent));
    // Lets the end panel time out, so the next round starts with an empty window. The closing
    // helper can't be used here, as it wants exactly one callback and the rounds add one each.
    RunLoop::main().advance(2.0);
    EXPECT_TRUE(window->subviews().empty());
  }
}

TEST_F(EndToEndTest, TheThreeScreensInLightAndDark) {
  for (auto style : {UIUserInterfaceStyle::Light, UIUserInterfaceStyle::Dark}) {
    const std::string look = style == UIUserInterfaceStyle::Dark ? "_dark" : "_light";
    SCOPED_TRACE(look);
    useScreen(375, 667, UIUserInterfaceIdiom::Phone, style);
    open(content());
    RunLoop::main().advance(0.5);  // past the zoom
    EXPECT_TRUE(testsupport::matchesGolden(*window, "popup_home" + look));
    ASSERT_TRUE(test::tapText(*window, "No"));
    ASSERT_TRUE(test::tapText(*window, "Fever after meals"));
    RunLoop::main().advance(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(*window, "popup_follow_up" + look));
    ASSERT_TRUE(test::tapText(*window, "Submit"));
    RunLoop::main().advance(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(*window, "popup_end" + look));
    // With the 0.5 s above this makes 2.5 s, past the end panel's 2 s, so the next style starts
    // with an empty window.
    RunLoop::main().advance(2);
    EXPECT_TRUE(window->subviews().empty());
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro
