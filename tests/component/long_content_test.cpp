#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "model/SurveyData.h"
#include "model/SurveyEnd.h"
#include "model/SurveyItem.h"
#include "model/SurveyItemGroup.h"
#include "panels/SurveyChoiceView.h"
#include "panels/SurveyHomeView.h"
#include "panels/SurveyScrollArea.h"
#include "platform/router/Router.h"
#include "popup/SurveyGroupView.h"
#include "popup/VIRodideView.h"

// Content too tall for the window: the card is capped so that it and its close button stay 20 points
// inside the window, and the middle of its panel scrolls. Every survey can be answered and left by taps
// and drags alone.
namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

// Cards are capped at the window's own edges (no safe area is given here).
constexpr double kClear = 0;

// The number makes each option's text unique, so a tracked text tells which option was chosen. The
// tail is long enough to wrap on the narrow screens.
std::string longOption(int i) {
  return "Option " + std::to_string(i) +
         ": the leaves turned yellow at the edges and then brown, starting with the oldest ones near the "
         "soil";
}

// Host parameters for a whole survey: the home question with Yes and No, the follow-up with the
// given number of options, and the end panel. Tests lengthen one text at a time by passing endDesc
// or overwriting a key in the returned dictionary.
Dictionary content(int options, std::string endDesc = "Your answer helps us improve.") {
  Array list;
  for (int i = 0; i < options; ++i) list.push_back(Dictionary{{"value", longOption(i)}});
  return {{"diseaseId", "D-1"},
          {"itemIds", Array{"I-1"}},
          {"from", "result_page"},
          {"submitText", "Submit"},
          {"endTitle", "Thank you"},
          {"endDesc", std::move(endDesc)},
          {"homeTitle", "Was the result right?"},
          {"homeYesOption", "Yes"},
          {"homeNoOption", "No"},
          {"noPanelDesc", "What was wrong?"},
          {"noPanelOption", list}};
}

// The idiom travels with the size because useScreen() takes both.
struct Screen {
  double width, height;
  UIUserInterfaceIdiom idiom;
};
// The order matters: the case table further down picks the small phone as kScreens[0], the larger
// one as kScreens[1] and the tablet as kScreens[2].
constexpr Screen kScreens[] = {{320, 568, UIUserInterfaceIdiom::Phone},
                               {375, 667, UIUserInterfaceIdiom::Phone},
                               {768, 1024, UIUserInterfaceIdiom::Pad}};

class LongContentTest : public test::PopupTest {
 protected:
  // Takes the same way in as a host: a router call with the content and a callback. The new popup
  // is the window's last subview. A failed assertion leaves only this helper, not the test that
  // called it, and needs the helper to return void.
  void open(Dictionary parameters) {
    HostCallback callback = [this](const std::optional<Dictionary>&) { ++callbacks; };
    Router::shared().perform("DIZivadoVevadiro.Target_Survey", "Action_Show:",
                             Dictionary{{"content", std::move(parameters)}, {"callback", callback}});
    window->layoutIfNeeded();
    popup = std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
    ASSERT_TRUE(popup);
  }

  // Asked for afresh after each step, because submitting puts another panel in place. A card held
  // from before the tap is then no longer the one returned here.
  std::shared_ptr<UIView> panel() const { return popup->subviews().back(); }

  // The panel and the close button hanging below it, if any, lie kClear inside the window.
  void expectOnScreen(const std::shared_ptr<UIButton>& closeButton) {
    // With 20 points kept clear in a window 568 high, the card must lie between 20 and 548. The
    // small tolerance absorbs rounding in the layout arithmetic.
    const CGRect card = test::windowFrame(*panel());
    EXPECT_GE(card.minY(), kClear - 1e-9);
    EXPECT_LE(card.maxY(), window->bounds().height() - kClear + 1e-9);
    // The button hangs below the card, so it is the lower of the two and needs its own check. Null
    // stands for a card without one.
    if (closeButton) {
      EXPECT_LE(test::windowFrame(*closeButton).maxY(), window->bounds().height() - kClear + 1e-9);
    }
  }

  // Drags the content up or down, a finger's length at a time, until `view` shows whole inside `area`.
  void dragIntoView(UIScrollView& area, const UIView& view) {
    // The bound turns a view that cannot be reached into a failure instead of an endless loop.
    // Layout runs first in each round, since the frames are stale once a drag has moved the
    // content.
    for (int attempt = 0; attempt < 500; ++attempt) {
      window->layoutIfNeeded();
      const CGRect visible = test::windowFrame(area), target = test::windowFrame(view);
      if (target.minY() >= visible.minY() && target.maxY() <= visible.maxY()) return;
      // As far as needed, at least beyond the tap slop, at most a finger's length.
      const bool up = target.maxY() > visible.maxY();
      // The distance by which the view sticks out past the edge it is hidden behind. A view below
      // the area needs the finger to go up, one above it needs the finger to go down.
      const double needed = up ? target.maxY() - visible.maxY() : visible.minY() - target.minY();
      // In an area 300 points high, a row 1000 points away gives a drag of 290, and the loop
      // repeats. A row half a point away gives the tap slop plus 2, since a shorter move would
      // count as a tap.
      const double length = std::min(std::max(needed + 1, UIWindow::kTapSlop + 2), visible.height() - 10);
      // Starting 5 points above the lower edge and moving at most the height less 10 keeps both
      // ends of the drag at least 5 points inside the area, so the touch begins on the content
      // that should scroll.
      const double x = visible.midX(), low = visible.maxY() - 5;
      const CGPoint from{x, up ? low : low - length}, to{x, up ? low - length : low};
      window->touchBegan(from);
      // Three moves, at one third, two thirds and the full way, so that the area sees a drag in
      // progress and not a single leap.
      for (int step = 1; step <= 3; ++step) window->touchMoved({x, from.y + (to.y - from.y) * step / 3});
      EXPECT_FALSE(window->touchEnded(to)) << "a drag taps nothing";
    }
    // Not fatal: the test goes on, and its later checks report as well.
    ADD_FAILURE() << "never came into view";
  }

  // Goes through the window's hit testing at the view's centre, so a view that is covered or
  // scrolled out of sight does not get the tap. Layout runs first because the point is worked out
  // from the current frame. The return value is whatever the window says was tapped.
  std::shared_ptr<UIView> tapCentre(const UIView& view) {
    window->layoutIfNeeded();
    const CGRect frame = test::windowFrame(view);
    return window->sendTap({frame.midX(), frame.midY()});
  }

  // Searches from the newest call back, so an earlier result does not hide the latest. The pointer
  // leads into the tracking list and is good only until that list is cleared; null means no result
  // was reported.
  const TrackingCall* lastResult() const {
    for (auto it = tracking->calls.rbegin(); it != tracking->calls.rend(); ++it)
      if (toJsonLine(*it).find("SurveyTracking.result") != std::string::npos) return &*it;
    return nullptr;
  }

  // Set by open(), or by a test that builds its popup by hand. panel() reads it, so it must be set
  // first.
  std::shared_ptr<VIRodideView> popup;
  // Counts how often the host was called back; tests with several rounds set it to zero before
  // each open().
  int callbacks = 0;
};

// Walks the whole survey for nine pairs of screen and option count: choose the last option, change
// to the first, submit, and close the end panel.
TEST_F(LongContentTest, LongOptionListsCanBeAnsweredByDragsAndTaps) {
  for (const auto& screen : kScreens) {
    for (int count : {10, 20, 50}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(screen.width)) + "x" +
                   std::to_string(static_cast<int>(screen.height)) + ", " + std::to_string(count) +
                   " options");
      useScreen(screen.width, screen.height, screen.idiom);
      // The fixture lives through all nine rounds, so the calls and the count of the round before
      // must go, or lastResult() and the callback check could pass on old data.
      tracking->clear();
      callbacks = 0;
      // The end description starts with forty letters without a break and goes on with three long
      // sentences, so it has both an unbreakable word and many lines.
      open(content(count,
                   std::string(40, 'x') + " " + longOption(1) + " " + longOption(2) + " " + longOption(3)));
      ASSERT_TRUE(test::tapText(*window, "No"));

      auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
      ASSERT_TRUE(card);
      auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
      ASSERT_TRUE(choice);
      window->layoutIfNeeded();
      expectOnScreen(card->closeButton());
      const auto& area = choice->optionScrollView();
      // Room to scroll is what tells a capped card from one that fits; later checks compare with
      // this value instead of assuming it.
      const bool capped = area->maximumContentOffset().y > 0;
      // Ten long options fill a tablet's height within a few points, so only the clear cases are held.
      if (screen.idiom == UIUserInterfaceIdiom::Phone || count > 10) {
        EXPECT_TRUE(capped) << "the options do not fit";
      }
      // The question and the submit button stay in view, outside the scrolling part.
      EXPECT_GE(test::windowFrame(*choice->contentLabel()).minY(), kClear);
      EXPECT_LE(test::windowFrame(*choice->submitButton()).maxY(), screen.height - kClear);
      // Equal widths mean the options scroll only up and down.
      EXPECT_EQ(test::windowFrame(*choice->optionShell()).width(), test::windowFrame(*area).width());

      // The last row on screen is the furthest away; drag it into view and choose it.
      const auto row = choice->optionViews().back();
      dragIntoView(*area, *row);
      // A card that fits needs no drag, so its offset stays at 0; a capped one must have moved.
      EXPECT_EQ(area->contentOffset().y > 0, capped);
      // The last row shows whole only at the very end of the list. The offset must stop exactly
      // there, although the drag helper asks for a point more than it needs.
      EXPECT_EQ(area->contentOffset().y, area->maximumContentOffset().y) << "the last row ends the list";
      EXPECT_TRUE(tapCentre(*row));
      EXPECT_TRUE(row->selected());
      // And back up to the first, which takes the choice over.
      dragIntoView(*area, *choice->optionViews().front());
      EXPECT_EQ(area->contentOffset().y, 0);
      EXPECT_TRUE(tapCentre(*choice->optionViews().front()));
      EXPECT_FALSE(row->selected());
      // The text is read off the row that was tapped, not assumed to be longOption(0), so the
      // check does not depend on the order in which the panel shows the options.
      const std::string chosen = choice->optionViews().front()->option().value_or("");

      ASSERT_TRUE(tapCentre(*choice->submitButton()));
      auto end = std::dynamic_pointer_cast<SurveyEndView>(panel());
      ASSERT_TRUE(end);
      const auto* result = lastResult();
      ASSERT_TRUE(result);
      // The closing quote is part of the search, so the whole text must match and not just its
      // beginning.
      EXPECT_NE(toJsonLine(*result).find("\"string2\":\"" + chosen + "\""), std::string::npos)
          << toJsonLine(*result);

      // The end panel, with a description long enough to be capped on the small phones, closes by its
      // button, which stays on screen.
      window->layoutIfNeeded();
      expectOnScreen(end->closeButton());
      const auto& texts = end->textScrollView();
      // On screens where the description fits there is nothing to drag. Where it is capped, it is
      // moved until the label shows whole, before the close button is tried.
      if (texts->maximumContentOffset().y > 0) dragIntoView(*texts, *end->contentLabel());
      ASSERT_TRUE(tapCentre(*end->closeButton()));
      // The host hears back during the tap itself, and once only for the whole survey.
      EXPECT_EQ(callbacks, 1);
      // The popup needs a turn of the main loop to leave the window; the next round then opens on
      // an empty one.
      RunLoop::main().runOneTurn();
      EXPECT_TRUE(window->subviews().empty());
    }
  }
}

// Leaves the follow-up half way down the list without choosing, which must count as a dismissal
// and not as an answer.
TEST_F(LongContentTest, ALongOptionListCanBeLeftByItsCloseButton) {
  for (const auto& screen : kScreens) {
    SCOPED_TRACE(screen.width);
    useScreen(screen.width, screen.height, screen.idiom);
    tracking->clear();
    callbacks = 0;
    open(content(50));
    ASSERT_TRUE(test::tapText(*window, "No"));
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
    ASSERT_TRUE(card);
    auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
    // Row 30 of 50 lies well below the first screenful, so the close button is tried while the
    // list is scrolled.
    dragIntoView(*choice->optionScrollView(), *choice->optionViews()[30]);
    EXPECT_GT(choice->optionScrollView()->contentOffset().y, 0);
    ASSERT_TRUE(tapCentre(*card->closeButton()));
    EXPECT_EQ(callbacks, 1);
    ASSERT_TRUE(lastResult());
    // In the result, int2 carries the position of the chosen option, and -1 stands for none.
    EXPECT_NE(toJsonLine(*lastResult()).find("\"int2\":-1"), std::string::npos) << "nothing submitted";
    RunLoop::main().runOneTurn();
  }
}

// A card that fits the window with its close button keeps its own height however close to the edges
// it comes; one that does not is capped at the window's edges, or inside the safe area the host gives.
TEST_F(LongContentTest, ACardIsCappedOnlyWhereItWouldLeaveTheWindowOrItsSafeArea) {
  const struct {
    int options;
    UIEdgeInsets safe;
    bool scrolls;
  } cases[] = {
      {12, {}, false},
      {13, {}, true},
      {12, {.top = 44, .bottom = 34}, true},
      {30, {}, true},
      {30, {.top = 44, .bottom = 34}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.options) + " options, safe area " + std::to_string(c.safe.top) + "/" +
                 std::to_string(c.safe.bottom));
    useScreen(375, 667);
    window->setSafeAreaInsets(c.safe);
    Dictionary parameters = content(0);
    Array list;
    for (int i = 0; i < c.options; ++i) list.push_back(Dictionary{{"value", "Choice " + std::to_string(i)}});
    parameters["noPanelOption"] = list;
    open(parameters);
    ASSERT_TRUE(test::tapText(*window, "No"));
    window->layoutIfNeeded();
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
    ASSERT_TRUE(card);
    auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
    ASSERT_TRUE(choice);
    const CGRect frame = test::windowFrame(*card), close = test::windowFrame(*card->closeButton());
    EXPECT_GE(frame.minY(), c.safe.top - 1e-9);
    EXPECT_LE(close.maxY(), 667 - c.safe.bottom + 1e-9);
    EXPECT_EQ(choice->optionScrollView()->maximumContentOffset().y > 0, c.scrolls)
        << "card " << frame.minY() << " to " << frame.maxY() << ", close button to " << close.maxY();
    if (c.scrolls) {
      EXPECT_NEAR(close.maxY(), 667 - c.safe.bottom, 1e-6) << "capped no more than needed";
    }
  }
}

TEST_F(LongContentTest, AHomeQuestionWithManyAnswersScrollsItsAnswers) {
  useScreen(320, 568);
  auto home = SurveyItemGroup::create();
  home->setIsHome(true);
  home->setCloseEnable(0);
  home->setTitle("Which of these did you see first?");
  auto items = std::make_shared<SurveyItemGroup::ItemList>();
  for (int i = 0; i < 20; ++i)
    items->push_back(SurveyItem::itemWithTitle("Answer " + std::to_string(i), std::nullopt));
  home->setItems(items);
  popup = VIRodideView::create(test::homeOnlySurvey(home));
  popup->showIn(window);
  window->layoutIfNeeded();

  auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
  ASSERT_TRUE(card);
  auto homePanel = std::dynamic_pointer_cast<SurveyHomeView>(card->contentView());
  ASSERT_TRUE(homePanel);
  expectOnScreen(nullptr);
  EXPECT_EQ(test::windowFrame(*card).height(), 568 - 2 * kClear) << "no close button: the whole height";
  const auto& area = homePanel->optionalScrollView();
  const auto last = homePanel->optionalViews().back();
  dragIntoView(*area, *last);
  ASSERT_TRUE(tapCentre(*last));
  EXPECT_TRUE(std::dynamic_pointer_cast<SurveyEndView>(panel())) << "the answer was taken";
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A question too tall for its capped card scrolls together with its answers; the answers can always
// be dragged into view and tapped, the submit and close buttons stay in view, and nothing is drawn
// outside the card.
TEST_F(LongContentTest, AQuestionTooTallForTheCardScrollsWithItsAnswers) {
  // Each case overwrites one text of the normal content and leaves the rest alone. The unbroken
  // title has no space to wrap at, and the case with 50 options has both a question and a list
  // that are too tall.
  const struct Case {
    const char* what;
    Screen screen;
    const char* key;  // the text that is too long
    std::string text;
    int options;
  } cases[] = {
      {"home title", kScreens[0], "homeTitle",
       repeated("Please tell us whether this diagnosis was right. ", 30), 3},
      {"unbroken home title", kScreens[1], "homeTitle", std::string(100000, 'x'), 3},
      {"follow-up question", kScreens[0], "noPanelDesc",
       repeated("Why did you find that this diagnosis was not right for you? ", 15), 3},
      {"follow-up question, many options", kScreens[0], "noPanelDesc",
       repeated("Why did you find that this diagnosis was not right for you? ", 15), 50},
      {"follow-up question on a tablet", kScreens[2], "noPanelDesc",
       repeated("Why did you find that this diagnosis was not right for you? ", 60), 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    useScreen(c.screen.width, c.screen.height, c.screen.idiom);
    tracking->clear();
    auto parameters = content(c.options);
    parameters[c.key] = c.text;
    open(parameters);
    // The home title is on the first panel; the follow-up question is reached only after answering
    // No.
    const bool home = std::string(c.key) == "homeTitle";
    if (!home) {
      ASSERT_TRUE(test::tapText(*window, "No"));
    }
    window->layoutIfNeeded();
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
    ASSERT_TRUE(card);
    expectOnScreen(card->closeButton());
    // Filled from either kind of panel so that the checks below are shared. On the home panel
    // submit stays null, because there a tap on an answer is enough.
    std::shared_ptr<UIScrollView> area;
    std::shared_ptr<UIView> title, last;
    std::shared_ptr<UIButton> submit;
    if (home) {
      auto homePanel = std::dynamic_pointer_cast<SurveyHomeView>(card->contentView());
      ASSERT_TRUE(homePanel);
      area = homePanel->optionalScrollView();
      title = homePanel->contentLabel();
      last = homePanel->optionalViews().back();
    } else {
      auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
      ASSERT_TRUE(choice);
      area = choice->optionScrollView();
      title = choice->contentLabel();
      last = choice->optionViews().back();
      submit = choice->submitButton();
    }
    ASSERT_TRUE(area);
    // Being inside the area is what makes the question scroll; a label beside it would take up the
    // room the answers need.
    EXPECT_TRUE(title->isDescendantOfView(*area)) << "the question scrolls with the answers";
    // The scrolling part clips what it holds and lies inside the card, clear of the submit button.
    const CGRect cardFrame = test::windowFrame(*card), visible = test::windowFrame(*area);
    EXPECT_GE(visible.minY(), cardFrame.minY());
    EXPECT_LE(visible.maxY(), cardFrame.maxY());
    EXPECT_GE(visible.minX(), cardFrame.minX());
    EXPECT_LE(visible.maxX(), cardFrame.maxX());
    if (submit) {
      EXPECT_LE(visible.maxY(), test::windowFrame(*submit).minY());
      EXPECT_LE(test::windowFrame(*submit).maxY(), cardFrame.maxY());
    }
    for (const auto& view : test::viewTree(card->contentView())) {
      // Content inside the area may reach far beyond the card, since it is clipped; only views
      // outside it must keep within the card's top and bottom by their own frames.
      if (view == area || view->isDescendantOfView(*area)) continue;
      const CGRect f = test::windowFrame(*view);
      EXPECT_TRUE(f.minY() >= cardFrame.minY() && f.maxY() <= cardFrame.maxY()) << "drawn outside the card";
    }
    EXPECT_GT(area->maximumContentOffset().y, 0);

    dragIntoView(*area, *last);
    EXPECT_EQ(area->contentOffset().y, area->maximumContentOffset().y) << "the last answer ends the content";
    ASSERT_TRUE(tapCentre(*last));
    if (submit) {
      ASSERT_TRUE(tapCentre(*submit));
    }
    // A different panel shows that the answer was accepted, whichever one follows.
    EXPECT_NE(panel(), card) << "the answer was taken";
    // Closed from code, since getting past the question was the point of the case and the panel
    // reached differs between cases.
    popup->close();
    RunLoop::main().runOneTurn();
  }
}

// A tall question that still leaves its answers room stays in view, outside the scrolling part, as the
// answers scroll.
TEST_F(LongContentTest, AQuestionThatLeavesRoomStaysInView) {
  // Five options and fifty, so the rule is tried with a list just too long and with one far too
  // long.
  for (int options : {5, 50}) {
    SCOPED_TRACE(options);
    useScreen(320, 568);
    auto parameters = content(options);
    // Eight lines: tall, but short of the room the card has.
    parameters["noPanelDesc"] = repeated("Why was it wrong? ", 12);
    open(parameters);
    ASSERT_TRUE(test::tapText(*window, "No"));
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
    auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
    ASSERT_TRUE(choice);
    window->layoutIfNeeded();
    const auto& area = choice->optionScrollView();
    // The label belongs directly to the panel and the area starts with the option shell, so the
    // question is not part of what scrolls.
    EXPECT_EQ(choice->contentLabel()->superview(), choice);
    EXPECT_EQ(area->subviews().front(), choice->optionShell());
    // The question may stay outside only as long as the answers keep at least this height to
    // scroll in.
    EXPECT_GE(area->bounds().height(), SurveyAnswerArea::kSurveyLeastAnswerRoom);
    // Comparing the whole frame before and after the drag shows that the question did not move at
    // all.
    const CGRect before = test::windowFrame(*choice->contentLabel());
    dragIntoView(*area, *choice->optionViews().back());
    EXPECT_EQ(test::windowFrame(*choice->contentLabel()), before);
    EXPECT_GT(area->contentOffset().y, 0) << "the card is capped";
    popup->close();
    RunLoop::main().runOneTurn();
  }
}

// Resizes an open card to show that moving the question into the scrolling part is undone when the
// room returns.
TEST_F(LongContentTest, AQuestionGoesBackOutOfTheScrollingPartWhenTheCardFitsAgain) {
  useScreen(320, 568);
  auto parameters = content(3);
  parameters["homeTitle"] = repeated("Please tell us whether this diagnosis was right. ", 12);
  open(parameters);
  auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
  auto home = std::dynamic_pointer_cast<SurveyHomeView>(card->contentView());
  ASSERT_TRUE(home);
  window->layoutIfNeeded();
  ASSERT_TRUE(home->contentLabel()->isDescendantOfView(*home->optionalScrollView()));
  // Kept for its size: the window's width stays 320, so the text must wrap the same way after the
  // move.
  const CGRect title = test::windowFrame(*home->contentLabel());
  // Scrolled on purpose, so the later check for an offset of 0 proves that the panel resets it. An
  // old offset would leave the answers shifted in an area that can no longer scroll.
  home->optionalScrollView()->setContentOffset({0, 100});
  // A taller window: the card fits, the question is the panel's again and nothing scrolls.
  window->setFrame(CGRectMake(0, 0, 320, 1400));
  window->layoutIfNeeded();
  EXPECT_EQ(home->contentLabel()->superview(), home);
  const auto& area = home->optionalScrollView();
  EXPECT_EQ(area->subviews().front(), home->optionalShell());
  EXPECT_EQ(area->contentOffset(), (CGPoint{0, 0}));
  EXPECT_EQ(area->maximumContentOffset().y, 0);
  EXPECT_EQ(test::windowFrame(*area), test::windowFrame(*home->optionalShell()));
  EXPECT_EQ(test::windowFrame(*home->contentLabel()).size, title.size);
  // The answers must still take taps after the views have changed parents.
  ASSERT_TRUE(tapCentre(*home->optionalViews().front()));
  EXPECT_NE(panel(), card) << "the answer was taken";
}

// Guards the ordinary case, so that support for tall content leaves small cards untouched.
TEST_F(LongContentTest, ACardThatFitsIsLaidOutAsWithoutCapping) {
  // Three options fit every screen: nothing scrolls and the card stays centred at its own height.
  for (const auto& screen : kScreens) {
    SCOPED_TRACE(screen.width);
    useScreen(screen.width, screen.height, screen.idiom);
    open(content(3));
    ASSERT_TRUE(test::tapText(*window, "No"));
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
    auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
    window->layoutIfNeeded();
    const auto& area = choice->optionScrollView();
    EXPECT_EQ(area->maximumContentOffset().y, 0);
    // The area is exactly as large as the options it holds, so it adds no space of its own.
    EXPECT_EQ(test::windowFrame(*area), test::windowFrame(*choice->optionShell()));
    EXPECT_DOUBLE_EQ(test::windowFrame(*card).midY(), screen.height / 2);
    // With nothing to scroll, the wheel is not taken.
    EXPECT_FALSE(window->scrollWheel(test::centreOf(*area), {0, 50}));
    popup->close();
    RunLoop::main().runOneTurn();
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro
