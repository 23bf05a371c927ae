/*
 * Opens the survey through the router, answers "No" and then works the follow-up panel's option
 * list with up to 100000 options. The fixture keeps the opened panel, and the tests move its
 * scroll area, lay the window out and ask the list which rows now have views. Rows are numbered in
 * the order shown, which the panel's randomItems holds, while the report numbers options in the
 * host's order. The number inside each option's text links the two. A submitted answer is checked
 * in the recorded tracking calls, so tests that open several cards must not mix up their reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "panels/SurveyChoiceView.h"
#include "panels/SurveyScreen.h"
#include "platform/router/Router.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIScrollView.h"
#include "popup/SurveyGroupView.h"
#include "popup/VIRodideView.h"

// A follow-up with many options: only the rows in sight are made, and every option can still be
// chosen by a tap, a drag, the wheel and the screen reader, with the same report as a short list.
namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

// Every seventh option is long enough to wrap, so heights differ from any estimate.
std::string optionText(int i) {
  // The number after the space is the option's index in the host's array. positionOf reads it
  // back, so a new wording must keep one space before the number and, if more text follows, a
  // colon right after it.
  std::string text = "Option " + std::to_string(i);
  if (i % 7 == 0) text += ": the leaves turned yellow at the edges, then brown, the oldest ones first";
  return text;
}

// With 0 the option list is empty but everything else is filled in, which lets a test put its own
// options under noPanelOption.
Dictionary content(int options) {
  Array list;
  for (int i = 0; i < options; ++i) list.push_back(Dictionary{{"value", optionText(i)}});
  return {{"diseaseId", "D-1"},     {"itemIds", Array{"I-1"}}, {"from", "result_page"},
          {"submitText", "Submit"}, {"endTitle", "Thank you"}, {"homeTitle", "Was the result right?"},
          {"homeYesOption", "Yes"}, {"homeNoOption", "No"},    {"noPanelDesc", "What was wrong?"},
          {"noPanelOption", list}};
}

// Holds the panel under test and the helpers that find a tappable row and read the report. Because
// a row's view exists only near the visible part, helpers ask for views by row number each time
// instead of keeping a list of them.
class LongListTest : public test::PopupTest {
 protected:
  // On a new key window with `settings`.
  void openChoice(int options, double width = 375, double height = 667, const UserSettings& settings = {}) {
    useScreen(width, height);
    // Set before the survey opens, so the card is built with these settings from the start; a test
    // of changing settings sets them again afterwards.
    window->setUserSettings(settings);
    Router::shared().perform("DIZivadoVevadiro.Target_Survey", "Action_Show:",
                             Dictionary{{"content", content(options)},
                                        {"callback", HostCallback([](const std::optional<Dictionary>&) {})}});
    // Taps are aimed by window coordinates, so the home panel is laid out before "No" is tapped,
    // and the follow-up that replaces it is laid out before a test measures it.
    window->layoutIfNeeded();
    ASSERT_TRUE(test::tapText(*window, "No"));
    window->layoutIfNeeded();
    auto popup = std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
    ASSERT_TRUE(popup);
    // The panel in front is the popup's last subview. If "No" had not brought up the follow-up,
    // the cast of the content view below would give null and the assertion would stop here.
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(popup->subviews().back());
    ASSERT_TRUE(card);
    choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
    ASSERT_TRUE(choice);
  }

  // The options' place in the host's list, as the report gives it.
  static int positionOf(const std::string& text) {
    // For "Option 14: the leaves..." the space is at 6 and the colon at 9, so 9 - 6 - 1 = 2
    // characters from 7 give 14. Without a colon the rest of the text is the number.
    const auto space = text.find(' '), end = text.find(':');
    return std::stoi(text.substr(space + 1, end == std::string::npos ? std::string::npos : end - space - 1));
  }

  // Finds the first made row that lies whole inside the scroll area and starts below its middle,
  // so that a tap on the row's centre lands on visible content. Returns null if no made row
  // qualifies, which callers assert against.
  std::shared_ptr<SurveyAnswerOptionView> madeRowInSight() const {
    const auto& list = choice->optionList();
    const auto& area = choice->optionScrollView();
    const CGRect visible = test::windowFrame(*area);
    // The made rows are the half-open range from firstMade to endMade, so endMade itself is not a
    // row to ask for.
    for (std::size_t i = list->firstMade(); i < list->endMade(); ++i) {
      const auto row = choice->optionViewIfMade(i);
      if (!row) continue;
      const CGRect frame = test::windowFrame(*row);
      if (frame.minY() >= visible.minY() && frame.maxY() <= visible.maxY() && frame.minY() > visible.midY())
        return row;
    }
    return nullptr;
  }

  // The limit of 40 is the same for 100 options as for 20000, so the number of views cannot grow
  // with the list. Matching the subview count to the made range also shows that rows which left
  // the range were taken out of the list view.
  void expectFewRowsMade() const {
    const auto& list = choice->optionList();
    ASSERT_TRUE(list);
    EXPECT_LE(list->endMade() - list->firstMade(), 40u);
    EXPECT_EQ(list->subviews().size(), list->endMade() - list->firstMade());
  }

  // The report of the submitted answer.
  std::string submitAndReport() {
    // Rows may have been made or the offset moved since the last layout, so the submit button's
    // frame is brought up to date before its centre is tapped.
    window->layoutIfNeeded();
    EXPECT_TRUE(window->sendTap(test::centreOf(*choice->submitButton())));
    // Searched from the newest call backwards, so the latest result wins.
    for (auto it = tracking->calls.rbegin(); it != tracking->calls.rend(); ++it)
      if (it->call == "SurveyTracking.result") return toJsonLine(*it);
    // With no result recorded the empty string makes the caller's search for the expected text
    // fail.
    return {};
  }

  // For option 14 this gives "int2":14,"string2":"Option 14: ..." as it stands in the JSON line.
  // The text is put in without escaping, which works because optionText uses no quotes,
  // backslashes or line breaks.
  static std::string reportOf(const std::string& text) {
    return "\"int2\":" + std::to_string(positionOf(text)) + ",\"string2\":\"" + text + "\"";
  }

  // Set by openChoice and replaced by each later call. A test that causes the card to be remade
  // must look it up again, or the helpers go on reading the old panel.
  std::shared_ptr<SurveyChoiceView> choice;
};

// Short lists take another path: there is no optionList, and the shell holds all five rows
// directly as subviews.
TEST_F(LongListTest, ACardThatFitsMakesEveryRowAsBefore) {
  openChoice(5);
  EXPECT_FALSE(choice->optionList());
  EXPECT_EQ(choice->optionShell()->subviews().size(), 5u);
}

TEST_F(LongListTest, RowsInSightAreAsWideAsTheListStackedAndWholeAtEveryTextSize) {
  for (const double scale : {1.0, 1.5, 3.2}) {
    SCOPED_TRACE(scale);
    openChoice(200, 320, 568, {.textScale = scale});
    const auto& list = choice->optionList();
    ASSERT_TRUE(list);
    const CGRect listFrame = test::windowFrame(*list);
    // Carries the bottom of the previous row. Each row must start at or below it, so gaps are
    // allowed but overlaps are not.
    double below = listFrame.minY();
    for (std::size_t i = list->firstMade(); i < list->endMade(); ++i) {
      SCOPED_TRACE(i);
      const auto row = choice->optionViewIfMade(i);
      ASSERT_TRUE(row);
      const CGRect frame = test::windowFrame(*row);
      EXPECT_DOUBLE_EQ(frame.minX(), listFrame.minX());
      EXPECT_DOUBLE_EQ(frame.width(), listFrame.width());
      EXPECT_GE(frame.minY(), below);
      below = frame.maxY();
      // The minimum height for a touch target is held only for enlarged text; at scale 1 rows may
      // be lower.
      if (scale > 1) {
        EXPECT_GE(frame.height(), kSurveyMinimumTarget);
      }
      // The text wraps inside its row, never cut.
      const auto& label = *row->contentLabel();
      const CGRect text = test::windowFrame(label);
      EXPECT_LE(text.maxX(), frame.maxX() + 1e-6);
      EXPECT_GE(text.minY(), frame.minY() - 1e-6);
      EXPECT_LE(text.maxY(), frame.maxY() + 1e-6);
      // Compares the label's height with what its text needs at the width it was given, so a
      // wrapped line that was cut off would show up here.
      EXPECT_GE(text.height(), label.sizeThatFits(text.width()).height - 1e-6);
    }
    // Takes this size's popup away before the next one opens.
    window->subviews().back()->removeFromSuperview();
  }
}

TEST_F(LongListTest, RowsAreMadeAsTheyComeIntoSightAndATapChoosesAsInAShortList) {
  // Taps after the wheel, after drags and after a jump through the list, on two screens.
  struct Case {
    int options;
    double width, height;
    enum { Wheel, Drag, Jump } move;
  };
  // Twelve steps ask for 12 x 180 = 2160 points by wheel, 12 x 120 = 1440 by drag and 12 x 25000 =
  // 300000 by jump, so all three should pass the 1000 points checked after the loop.
  for (const Case c : {Case{100, 375, 667, Case::Wheel}, Case{3000, 320, 568, Case::Drag},
                       Case{20000, 768, 1024, Case::Jump}}) {
    SCOPED_TRACE(c.options);
    // Forgets the previous case's calls; otherwise its result could be taken for this one's if
    // submitting recorded nothing.
    tracking->clear();
    openChoice(c.options, c.width, c.height);
    expectFewRowsMade();
    const auto& area = choice->optionScrollView();
    const CGPoint centre = test::centreOf(*area);
    for (int step = 0; step < 12; ++step) {
      switch (c.move) {
        case Case::Wheel:
          window->scrollWheel(centre, {0, 180});
          break;
        case Case::Drag:
          // Each drag starts 60 points below the centre and ends 60 above it, moving the content
          // by its finger's path while staying within the scroll area.
          window->touchBegan({centre.x, centre.y + 60});
          window->touchMoved({centre.x, centre.y});
          window->touchMoved({centre.x, centre.y - 60});
          EXPECT_FALSE(window->touchEnded({centre.x, centre.y - 60})) << "a drag taps nothing";
          break;
        case Case::Jump:
          area->setContentOffset({0, area->contentOffset().y + 25000});
          break;
      }
      window->layoutIfNeeded();
      expectFewRowsMade();
    }
    EXPECT_GT(area->contentOffset().y, 1000);
    const auto row = madeRowInSight();
    ASSERT_TRUE(row);
    // The text is kept before tapping, because the report is matched by the option's own text and
    // number and not by its row.
    const std::string text = row->option().value_or("");
    EXPECT_TRUE(window->sendTap(test::centreOf(*row)));
    EXPECT_TRUE(row->selected());
    EXPECT_TRUE(choice->submitButton()->isEnabled()) << "the first choice enables submitting";
    const std::string report = submitAndReport();
    EXPECT_NE(report.find(reportOf(text)), std::string::npos) << report;
    choice.reset();
  }
}

// Selection has to belong to the option and not to its view: the tests alternate between row 1 and
// a distant row, whose views are dropped and made again, and at each stop at most one of them may
// be selected.
TEST_F(LongListTest, TheChoiceStaysOneWhileItsRowGoesAndComesBack) {
  openChoice(2000);
  const auto& area = choice->optionScrollView();
  const auto& list = choice->optionList();
  window->layoutIfNeeded();
  auto first = choice->optionViewIfMade(1);
  ASSERT_TRUE(first);
  const std::string text = first->option().value_or("");
  ASSERT_TRUE(window->sendTap(test::centreOf(*first)));
  ASSERT_TRUE(first->selected());
  // Far away the row goes; there another row is chosen, and then the first again.
  area->setContentOffset({0, 30000});
  window->layoutIfNeeded();
  // Asks the panel and not the local pointer, since `first` keeps its view alive even after the
  // list has let go of it.
  EXPECT_FALSE(choice->optionViewIfMade(1));
  const auto far = madeRowInSight();
  ASSERT_TRUE(far);
  ASSERT_TRUE(window->sendTap(test::centreOf(*far)));
  EXPECT_TRUE(far->selected());
  area->setContentOffset({0, 0});
  window->layoutIfNeeded();
  auto again = choice->optionViewIfMade(1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->option(), text);
  EXPECT_FALSE(again->selected()) << "the choice moved on";
  ASSERT_TRUE(window->sendTap(test::centreOf(*again)));
  area->setContentOffset({0, 30000});
  window->layoutIfNeeded();
  // Row 1 now holds the choice, so the far row chosen earlier must come back unselected, as must
  // its neighbours.
  for (std::size_t i = list->firstMade(); i < list->endMade(); ++i)
    EXPECT_FALSE(choice->optionViewIfMade(i)->selected());
  area->setContentOffset({0, 0});
  window->layoutIfNeeded();
  EXPECT_TRUE(choice->optionViewIfMade(1)->selected()) << "a row made again shows the choice";
  EXPECT_NE(submitAndReport().find(reportOf(text)), std::string::npos);
}

TEST_F(LongListTest, TheScreenReaderReachesEveryOptionInOrderAndChoosesOne) {
  openChoice(150);
  ScreenReader reader(window);
  RunLoop::main().runOneTurn();
  const auto elements = reader.elements();
  std::vector<std::string> read;
  // The reader's elements also cover the rest of the card, so the options are picked out by their
  // container. All 150 are expected although only a few have views.
  for (const auto& element : elements)
    if (element.container == choice->optionList()) read.push_back(element.label.value_or(""));
  ASSERT_EQ(read.size(), 150u);
  for (std::size_t i = 0; i < read.size(); ++i) {
    // The first check shows that each label is the full text of the option it names, the second
    // that reading order follows the shuffled order on screen.
    EXPECT_EQ(read[i], optionText(positionOf(read[i])));
    EXPECT_EQ(read[i], choice->randomItems()[i]->desc().value_or("")) << "in the order shown";
  }
  // Swipe to the option two from the end, which has no view yet, and choose it.
  std::optional<std::size_t> target;
  // An element's index differs from its row because other elements stand among them, so the index
  // is searched for. Of rows 0 to 149, 147 is two before the last.
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i].container == choice->optionList() && elements[i].row == 147u) target = i;
  ASSERT_TRUE(target);
  EXPECT_TRUE(elements[*target].isPlaceholder());
  EXPECT_EQ(elements[*target].traits, UIAccessibilityTraitButton);
  while (reader.focusedIndex() != target) ASSERT_TRUE(reader.focusNext());
  // Focusing the placeholder must have brought its row into being: the focused view is now a real
  // option view with the text read out before.
  const auto focused = std::dynamic_pointer_cast<SurveyAnswerOptionView>(reader.focusedView());
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->option(), read[147]);
  ASSERT_TRUE(reader.activate());
  EXPECT_TRUE(focused->selected());
  // Fetched again because the earlier elements were read before the choice. The same index still
  // names the same option, now with the selected trait added.
  const auto after = reader.elements();
  EXPECT_EQ(after[*target].traits, UIAccessibilityTraitButton | UIAccessibilityTraitSelected);
  EXPECT_NE(submitAndReport().find(reportOf(read[147])), std::string::npos);
}

// The indicator shows when the card appears and stays while the options scroll; the edge past which
// options lie hidden fades. A list that fits shows neither.
TEST_F(LongListTest, AScrollingCardKeepsShowingThatItScrolls) {
  // Three options fit the 320 x 568 window and forty do not, so one body checks both the absence
  // and the presence of the scrolling signs.
  for (int options : {3, 40}) {
    SCOPED_TRACE(options);
    openChoice(options, 320, 568);
    RunLoop::main().runOneTurn();
    const auto& area = choice->optionScrollView();
    const bool scrolls = area->maximumContentOffset().y > 0;
    EXPECT_EQ(scrolls, options > 3);
    const auto shown = [](const std::shared_ptr<UIView>& view) { return view && !view->isHidden(); };
    const auto& indicator = area->scrollIndicator();
    EXPECT_EQ(shown(indicator), scrolls);
    // Runs just past the hide delay, when an indicator shown only briefly would be gone.
    RunLoop::main().advance(UIScrollView::kIndicatorHideDelay + 0.01);
    EXPECT_EQ(shown(indicator), scrolls) << "not only for a moment";
    EXPECT_FALSE(shown(area->topFade())) << "nothing above";
    EXPECT_EQ(shown(area->bottomFade()), scrolls);
    if (!scrolls) continue;
    window->scrollWheel(test::centreOf(*area), {0, area->maximumContentOffset().y});
    window->layoutIfNeeded();
    // The maximum is read again after the layout, so the offset is the true end at that point even
    // if the wheel's distance, taken earlier, fell short.
    area->setContentOffset(area->maximumContentOffset());
    RunLoop::main().advance(UIScrollView::kIndicatorHideDelay + 0.01);
    EXPECT_TRUE(shown(indicator)) << "after the scroll too";
    EXPECT_TRUE(shown(area->topFade()));
    EXPECT_FALSE(shown(area->bottomFade())) << "nothing below the last option";
  }
}

// A change of text size or contrast, whether it remakes the card or restyles it, leaves the reader where
// they were in a long list: the row at the top of the list's window stays there, and so does the
// screen reader's focus on it.
TEST_F(LongListTest, ANewTextSizeOrContrastKeepsTheTopRowAndTheFocus) {
  struct Change {
    const char* name;
    UserSettings from, to;
  };
  const Change changes[] = {
      {"larger text, remade", {}, {.textScale = 1.5}},
      {"standard text, remade", {.textScale = 2}, {}},
      {"larger still, restyled", {.textScale = 1.5}, {.textScale = 3}},
      {"increased contrast", {}, {.increasedContrast = true}},
  };
  constexpr std::size_t kRow = 69997;
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    openChoice(100000, 375, 667, change.from);
    ScreenReader reader(window);
    RunLoop::main().runOneTurn();
    auto list = choice->optionList();
    ASSERT_TRUE(list);
    // Makes the row's view, which the offset computed next has to measure.
    ASSERT_TRUE(list->bringRowIntoSight(kRow));
    // The row at the very top of the window, then focused (which brings it clear of the edge's fade).
    const auto& area = choice->optionScrollView();
    // Adds the distance from the area's top to the row's top: a row 200 points down moves the
    // offset on by 200 and ends up at the top edge.
    area->setContentOffset({0, area->contentOffset().y +
                                   test::windowFrame(*list->rowViewIfMade(kRow)).minY() -
                                   test::windowFrame(*area).minY()});
    window->layoutIfNeeded();
    // Looks through `choice` at each call, so after the settings change it measures the new panel.
    // The extra point puts the probe inside a row and not on the border between two.
    const auto rowAtTop = [&] {
      const auto& shown = choice->optionList();
      const CGRect visible = test::windowFrame(*choice->optionScrollView());
      const double top = visible.minY() - test::windowFrame(*shown).minY();
      return shown->rowAt(top + 1);
    };
    ASSERT_EQ(rowAtTop(), kRow);
    const auto option = choice->optionViewIfMade(kRow)->option();
    ASSERT_TRUE(reader.focus(choice->optionViewIfMade(kRow)));
    window->layoutIfNeeded();
    // Focusing may scroll a little, so the top row is taken again here, and this value is the one
    // that must survive the change.
    const auto topBefore = rowAtTop();
    ASSERT_TRUE(topBefore);
    // The top row may be the focused one or the one just above it. The subtraction is unsigned, so
    // a top row past kRow would wrap to a huge number and fail too.
    ASSERT_LE(kRow - *topBefore, 1u);

    window->setUserSettings(change.to);
    window->layoutIfNeeded();
    RunLoop::main().advance(1);
    // The change may have replaced the card, so popup, card and panel are all looked up afresh.
    auto popup = std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(popup->subviews().back());
    choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
    ASSERT_TRUE(choice && choice->optionList());
    EXPECT_EQ(rowAtTop(), topBefore) << "the row at the top of the list's window";
    const auto row = choice->optionViewIfMade(kRow);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->option(), option);
    const CGRect shown = test::windowFrame(*choice->optionScrollView()), frame = test::windowFrame(*row);
    EXPECT_TRUE(frame.minY() >= shown.minY() - 0.5 && frame.minY() < shown.maxY()) << "the row in view";
    const auto focused = reader.focusedView();
    ASSERT_TRUE(focused);
    // Focus may sit on the row or on something inside it; both count as the same place for the
    // reader.
    EXPECT_TRUE(focused == row || focused->isDescendantOfView(*row)) << "the focus stays on the row";
    popup->removeFromSuperview();
    window->layoutIfNeeded();
  }
}

// Options 500 lines tall, far taller than any guess: one jump to the end of the list shows the last
// option's end.
TEST_F(LongListTest, OneJumpReachesTheEndOfAListOfVeryTallOptions) {
  Array options;
  for (int i = 0; i < 300; ++i) {
    std::string text = "Option " + std::to_string(i);
    // Adds 499 lines to the first, 500 in all.
    for (int line = 1; line < 500; ++line) text += "\nline";
    options.push_back(Dictionary{{"value", text}});
  }
  auto tall = content(0);
  tall["noPanelOption"] = options;
  useScreen(375, 667);
  Router::shared().perform(
      "DIZivadoVevadiro.Target_Survey", "Action_Show:",
      Dictionary{{"content", tall}, {"callback", HostCallback([](const std::optional<Dictionary>&) {})}});
  window->layoutIfNeeded();
  ASSERT_TRUE(test::tapText(*window, "No"));
  window->layoutIfNeeded();
  auto popup = std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
  auto card = std::dynamic_pointer_cast<SurveyGroupView>(popup->subviews().back());
  choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
  ASSERT_TRUE(choice && choice->optionList());
  const auto& area = choice->optionScrollView();
  // Far beyond the content, so the offset has to be brought back to the maximum, and that maximum
  // must agree with the real height of the rows made at the end.
  area->setContentOffset({0, 1e9});
  window->layoutIfNeeded();
  const auto last = choice->optionViewIfMade(299);
  ASSERT_TRUE(last) << "the last option is made";
  EXPECT_NEAR(area->contentOffset().y, area->maximumContentOffset().y, 0.5);
  const CGRect shown = test::windowFrame(*area), row = test::windowFrame(*last);
  // Only the row's lower edge is checked against the area, as a row this tall need not fit in it.
  EXPECT_GE(row.maxY(), shown.minY());
  EXPECT_LE(row.maxY(), shown.maxY() + 0.5) << "the last option's end is in sight";
}

}  // namespace
}  // namespace DIZivadoVevadiro
