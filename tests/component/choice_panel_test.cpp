/*
 * Exercises the panel that lists a question's options as rows with check boxes above a submit
 * button. SetUp fills the shared context, the manager turns it into a group, and the panel shows
 * that group's items in a shuffled order. Tests therefore pair rows with the panel's randomItems
 * by index, and go back to the group only for the authoring position. Tapping a row moves the
 * selection in the row, the item and the group; tapping submit writes the choice to the shared
 * context and then tells the delegate. The remaining tests cover frames, ownership, styling and
 * snapshots.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SurveyTestFixture.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "model/SurveyItemGroup.h"
#include "panels/SurveyChoiceView.h"
#include "platform/ui/UIImage.h"
#include "platform/utility/REDaruv.h"
#include "support/Snapshot.h"

namespace DIZivadoVevadiro::test {
namespace {

using DIZivadoVevadiro::platform::CGRect;
using DIZivadoVevadiro::platform::colorFromHex;
using Record = SurveyDiagnoseData::OptionRecord;

// Long enough to wrap at each screen width used here, which lets the layout test compare its row
// with the single-line ones.
constexpr const char* kLongOption =
    "The picture shows a different plant altogether, so nothing in the diagnosis can apply to it";

// Returns a placeholder when the box has no image, so a missing picture is reported as a name
// mismatch.
std::string boxOf(SurveyAnswerOptionView& row) {
  const auto& image = row.checkBox()->image();
  return image ? image->name() : "(none)";
}

// Finds the item by pointer, giving its place in authoring order and not on screen. An item that
// is not in the group yields the list's size, one past the last valid position.
std::size_t positionOf(const SurveyItemGroup& group, const std::shared_ptr<SurveyItem>& item) {
  const auto& items = *group.items();
  return static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin());
}

class ChoicePanelTest : public SurveyTestFixture {
 protected:
  // The context is filled before any test builds a group, because a group takes its texts and
  // options at the moment it is built. Tests that need other values change the context first and
  // build afterwards.
  void SetUp() override {
    SurveyTestFixture::SetUp();
    auto& c = SurveyDiagnoseData::shared();
    c.setNoPanelDesc("What was wrong?");
    c.setSubmitText("Submit");
    c.setNoPanelOption(std::make_shared<const std::vector<Record>>(
        std::vector<Record>{{{"value", "Wrong plant"}, {"bold", "plant"}},
                            {{"value", kLongOption}, {"bold", "different plant"}},
                            {{"value", "Something else"}}}));
  }

  // The delegate is shared with the fixture, so a test can still read what was chosen after the
  // panel has finished with it.
  std::shared_ptr<SurveyChoiceView> mountChoice(std::shared_ptr<SurveyItemGroup> group) {
    auto panel = SurveyChoiceView::create(std::move(group));
    panel->setDelegate(delegate);
    mount(panel);
    return panel;
  }

  // Exactly one row selected, and the question agrees.
  static void expectOnlySelected(SurveyChoiceView& panel, std::size_t index) {
    // The index is the place on screen: rows[i] shows items[i]. Four things must agree for each
    // row, namely the row's flag, the item's flag, the picture and whether the button takes taps.
    const auto& rows = panel.optionViews();
    const auto& items = panel.randomItems();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rows[i]->selected(), i == index);
      EXPECT_EQ(items[i]->selected(), i == index);
      EXPECT_EQ(boxOf(*rows[i]), i == index ? "checkbox_full" : "checkbox_empty");
      // The chosen row's button is switched off, so a choice can be moved to another row but not
      // taken back by tapping it again.
      EXPECT_EQ(rows[i]->button()->isEnabled(), i != index);
    }
    EXPECT_EQ(panel.data()->selectedItem(), items[index]);
  }

  // The test framework makes a new fixture object for each test, so the record of choices starts
  // empty every time.
  std::shared_ptr<RecordingContentDelegate> delegate = std::make_shared<RecordingContentDelegate>();
};

TEST_F(ChoicePanelTest, FramesOnEachScreenWidthWithAndWithoutTitleAndSubmitTitle) {
  // An empty text and an absent one must lead to the same layout, without the label or button.
  // With three widths, three titles and three submit titles this makes 27 combinations.
  const std::optional<std::string> titles[] = {"What was wrong?", "", std::nullopt};
  const std::optional<std::string> submits[] = {"Submit", "", std::nullopt};
  for (double screen : {320.0, 375.0, 414.0}) {
    for (const auto& title : titles) {
      for (const auto& submit : submits) {
        SCOPED_TRACE(std::to_string(screen) + " title " + title.value_or("(absent)") + " submit " +
                     submit.value_or("(absent)"));
        // The window comes before the group, because the option font is fixed from the screen
        // width when the group is built.
        makeKeyWindow(screen);
        auto group = SurveyDiagnoseManager::noChoiceGropData();
        group->setTitle(title);
        group->setSubmimtTitle(submit);
        auto panel = mountChoice(group);
        // At 320 the panel is 236 wide with margins of 12, leaving 212 for the rows. At 375 it is
        // 291 with margins of 20, leaving 251.
        const double margin = screen == 320 ? 12 : 20, width = screen - 84;
        const CGRect p = frameOf(panel), shell = frameOf(panel->optionShell());

        const auto label = panel->contentLabel();
        const bool hasTitle = title && !title->empty();
        ASSERT_EQ(static_cast<bool>(label), hasTitle);
        // Without a title the rows start 32 below the panel's top. With one they start at 66: 32
        // above the label, 24 for it and 10 beneath.
        double shellTop = p.minY() + 32;
        if (label) {
          const CGRect l = frameOf(label);
          EXPECT_EQ(l.minX(), p.minX() + margin);
          EXPECT_EQ(l.width(), width - 2 * margin);
          EXPECT_EQ(l.minY(), p.minY() + 32);
          EXPECT_EQ(l.height(), 24);
          // The title font shrinks with the screen but does not grow past 375: about 13.65 at 320,
          // and 16 at both 375 and 414.
          EXPECT_DOUBLE_EQ(label->font()->pointSize(), 16 * std::min(screen, 375.0) / 375);
          shellTop = l.maxY() + 10;
        }
        EXPECT_EQ(shell.minY(), shellTop);
        EXPECT_EQ(shell.minX(), p.minX() + margin);
        EXPECT_EQ(shell.width(), width - 2 * margin);

        const auto& rows = panel->optionViews();
        ASSERT_EQ(rows.size(), 3u);
        // Carries the expected top of the next row through the loop. Heights are sorted by the
        // option's text and not by index, since the shuffled order can put the long option in any
        // row.
        double top = shell.minY(), singleLine = 0, wrapped = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
          const CGRect r = frameOf(rows[i]);
          EXPECT_EQ(r.minX(), shell.minX());
          EXPECT_EQ(r.width(), shell.width());
          EXPECT_EQ(r.minY(), top);
          top = r.maxY() + 12;
          (rows[i]->option() == kLongOption ? wrapped : singleLine) = r.height();
        }
        // The gap of 12 lies between rows only, so the shell ends exactly where the last row does.
        EXPECT_EQ(frameOf(rows.back()).maxY(), shell.maxY());
        EXPECT_GE(wrapped, 2 * singleLine);  // the long option wraps inside the row

        const auto button = panel->submitButton();
        const bool hasSubmit = submit && !submit->empty();
        ASSERT_EQ(static_cast<bool>(button), hasSubmit);
        if (button) {
          const CGRect b = frameOf(button);
          EXPECT_EQ(b.size, (DIZivadoVevadiro::platform::CGSize{164, 38}));
          // From the shell's bottom to the panel's bottom is 17 + 38 + 20 = 75 points with a
          // button, and 20 without one.
          EXPECT_EQ(b.minY(), shell.maxY() + 17);
          EXPECT_DOUBLE_EQ(b.midX(), p.midX());
          EXPECT_EQ(p.maxY(), b.maxY() + 20);
        } else {
          EXPECT_EQ(p.maxY(), shell.maxY() + 20);
        }
      }
    }
  }
}

TEST_F(ChoicePanelTest, RowsFollowThePanelsOrderAndShowTheirText) {
  makeKeyWindow(375);
  auto group = SurveyDiagnoseManager::noChoiceGropData();
  // This item has a title but no attributed string, unlike those the manager makes, so its row
  // must fall back to plain text in its own font.
  auto plain = SurveyItem::create();
  plain->setTitle("Plain title");
  // The item joins the group's list before the panel is created, because the panel makes its rows
  // from the list as it stands then.
  group->items()->push_back(plain);
  auto panel = mountChoice(group);
  const auto& rows = panel->optionViews();
  const auto& items = panel->randomItems();
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& label = *rows[i]->contentLabel();
    if (items[i] == plain) {
      EXPECT_FALSE(label.attributedText());
      EXPECT_EQ(label.text(), "Plain title");
      EXPECT_DOUBLE_EQ(label.font()->pointSize(), 15);  // the row's own font
    } else {
      ASSERT_TRUE(label.attributedText());
      // Comparing the runs covers fonts and colours as well as characters, so losing the bold part
      // on the way to the label would fail.
      EXPECT_EQ(label.attributedText()->runs(), items[i]->attribtedString()->runs());
      EXPECT_EQ(rows[i]->option(), items[i]->desc());
    }
    if (i > 0) {
      EXPECT_GT(frameOf(rows[i]).minY(), frameOf(rows[i - 1]).minY());
    }
  }
  EXPECT_EQ(panel->optionShell()->subviews().size(), 4u);
}

TEST_F(ChoicePanelTest, OneChoiceAtATimeThroughTapsThenSubmit) {
  makeKeyWindow(375);
  auto group = SurveyDiagnoseManager::noChoiceGropData();
  // An order that differs from the authoring one, so positions on screen and in the list differ.
  std::shared_ptr<SurveyChoiceView> panel;
  std::size_t pick = 0;
  // Each new panel shuffles again, so panels are made until one shows some item away from its
  // authoring position. With three options an unchanged order is a likely draw, hence the repeated
  // tries.
  for (int attempt = 0; attempt < 32; ++attempt) {
    panel = SurveyChoiceView::create(group);
    const auto& items = panel->randomItems();
    // The lambda takes the item by reference because its address, less the start of the list,
    // gives its index. A copy would have an unrelated address.
    auto moved = std::find_if(items.begin(), items.end(), [&](const auto& item) {
      return positionOf(*group, item) != static_cast<std::size_t>(&item - items.data());
    });
    if (moved == items.end()) continue;
    pick = static_cast<std::size_t>(moved - items.begin());
    break;
  }
  // Fails when none of the tries moved an item. Continuing would not tell the two kinds of
  // position apart, which is the point of the submit checks below.
  ASSERT_NE(positionOf(*group, panel->randomItems()[pick]), pick);
  panel->setDelegate(delegate);
  mount(panel);
  const auto& rows = panel->optionViews();
  const auto submit = panel->submitButton();
  ASSERT_TRUE(submit);

  EXPECT_FALSE(submit->isEnabled());
  EXPECT_EQ(submit->alpha(), 0.5);
  // A null result means no control took the tap. Nothing may be recorded while no row has been
  // chosen.
  EXPECT_EQ(tap(submit), nullptr);
  EXPECT_FALSE(SurveyDiagnoseData::shared().integer2());
  EXPECT_FALSE(group->selectedItem());

  // Starts with a different row from the one finally picked, so the second tap has a selection to
  // move.
  const std::size_t first = pick == 0 ? 1 : 0;
  EXPECT_EQ(tap(rows[first]), rows[first]->button());
  expectOnlySelected(*panel, first);
  EXPECT_TRUE(submit->isEnabled());
  EXPECT_EQ(submit->alpha(), 1.0);

  EXPECT_EQ(tap(rows[pick]), rows[pick]->button());
  expectOnlySelected(*panel, pick);
  EXPECT_EQ(tap(rows[pick]), nullptr);  // the chosen row takes no more taps
  expectOnlySelected(*panel, pick);
  EXPECT_TRUE(submit->isEnabled());
  // Choosing rows stays inside the panel and the group. The delegate and the context must hear
  // nothing until submit is tapped.
  EXPECT_TRUE(delegate->chosen.empty());
  EXPECT_FALSE(SurveyDiagnoseData::shared().integer2());

  const auto chosen = panel->randomItems()[pick];
  std::optional<DIZivadoVevadiro::platform::Number> integerSeen;
  std::optional<std::string> stringSeen;
  // Copies the context's values at the moment the delegate is called. Checking them later proves
  // the answer was already stored by then, so a delegate may read it.
  delegate->onChoose = [&](const std::shared_ptr<SurveyItem>&) {
    integerSeen = SurveyDiagnoseData::shared().integer2();
    stringSeen = SurveyDiagnoseData::shared().string2();
  };
  EXPECT_EQ(tap(submit), submit);
  ASSERT_EQ(delegate->chosen.size(), 1u);
  EXPECT_EQ(delegate->chosen[0], chosen);
  // The stored number is the authoring position and not the row on screen: if the top row shows
  // the third record, 2 is recorded and not 0.
  const auto position =
      DIZivadoVevadiro::platform::Number::integer(static_cast<int64_t>(positionOf(*group, chosen)));
  EXPECT_EQ(SurveyDiagnoseData::shared().integer2(), position);
  EXPECT_EQ(SurveyDiagnoseData::shared().string2(), chosen->desc());
  EXPECT_EQ(integerSeen, position);
  EXPECT_EQ(stringSeen, chosen->desc());
  EXPECT_FALSE(SurveyDiagnoseData::shared().integer1());
}

TEST_F(ChoicePanelTest, WithoutASubmitTitleAChoiceIsOnlyMarked) {
  makeKeyWindow(375);
  auto group = SurveyDiagnoseManager::noChoiceGropData();
  // The context still holds a submit text, so this shows that the group's own title decides
  // whether there is a button.
  group->setSubmimtTitle("");
  auto panel = mountChoice(group);
  EXPECT_FALSE(panel->submitButton());
  tap(panel->optionViews()[1]);
  expectOnlySelected(*panel, 1);
  // Enabling submit without a button must have no effect; in particular it must not create one.
  panel->setSubmitEnable(true);
  EXPECT_FALSE(panel->submitButton());
  EXPECT_TRUE(delegate->chosen.empty());
  EXPECT_FALSE(SurveyDiagnoseData::shared().integer2());
}

TEST_F(ChoicePanelTest, SubmitWithoutDelegateStillRecords) {
  makeKeyWindow(375);
  auto panel = SurveyChoiceView::create(SurveyDiagnoseManager::noChoiceGropData());
  mount(panel);
  tap(panel->optionViews()[2]);
  tap(panel->submitButton());
  const auto chosen = panel->randomItems()[2];
  // The item's event name holds its authoring position as text, so the number parsed from it must
  // be what was recorded, even though the row was picked by its place on screen.
  EXPECT_EQ(SurveyDiagnoseData::shared().integer2(),
            DIZivadoVevadiro::platform::Number::integer(
                DIZivadoVevadiro::platform::intValue(chosen->eventName().value_or(""))));
  EXPECT_EQ(SurveyDiagnoseData::shared().string2(), chosen->desc());
}

TEST_F(ChoicePanelTest, RowsAndSubmitHoldThePanelOnlyWeakly) {
  makeKeyWindow(375);
  auto group = SurveyDiagnoseManager::noChoiceGropData();
  auto panel = SurveyChoiceView::create(group);
  panel->setDelegate(delegate);

  // The observations live as long as the panel: a row selected from outside moves the choice.
  panel->optionViews()[1]->setSelected(true);
  expectOnlySelected(*panel, 1);
  EXPECT_TRUE(panel->submitButton()->isEnabled());

  // These references keep the parts alive on their own, so that the panel is the one object
  // released by the reset.
  std::shared_ptr<DIZivadoVevadiro::platform::UIButton> submit = panel->submitButton();
  std::shared_ptr<SurveyAnswerOptionView> row = panel->optionViews()[0];
  std::shared_ptr<SurveyItem> item = panel->randomItems()[0];
  std::weak_ptr<SurveyChoiceView> weak = panel;
  panel.reset();
  // Were a row, the button or one of their handlers to own the panel, it would still be alive
  // here. The steps below rely on it being gone.
  ASSERT_TRUE(weak.expired());

  // The row can still change, but with the panel gone nothing carries that change over to its
  // item.
  row->setSelected(true);  // nobody listens any more
  EXPECT_FALSE(item->selected());
  // Seeds values that the handler has to overwrite. Without them the final checks could not tell
  // whether the button's action ran after the panel's release.
  SurveyDiagnoseData::shared().setInteger2(DIZivadoVevadiro::platform::Number::integer(7));
  SurveyDiagnoseData::shared().setString2("stale");
  submit->sendTapActions();
  // The action still runs and writes, but it finds no selection to read: the number becomes 0, the
  // text is cleared and the delegate is not called.
  EXPECT_EQ(SurveyDiagnoseData::shared().integer2(), DIZivadoVevadiro::platform::Number::integer(0));
  EXPECT_FALSE(SurveyDiagnoseData::shared().string2());
  EXPECT_TRUE(delegate->chosen.empty());
}

TEST_F(ChoicePanelTest, SubmitButtonLook) {
  for (double screen : {320.0, 375.0}) {
    SCOPED_TRACE(screen);
    makeKeyWindow(screen);
    SurveyDiagnoseData::shared().setSubmitText("Send it");
    auto group = SurveyDiagnoseManager::noChoiceGropData();
    // The two texts differ to show which one is displayed: the context's text goes on the button,
    // while the group's title only makes it appear.
    group->setSubmimtTitle("Not shown");
    auto panel = SurveyChoiceView::create(group);
    auto button = panel->submitButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(DIZivadoVevadiro::platform::UIControlState::Normal), "Send it");
    const auto& title = *button->titleLabel();
    EXPECT_EQ(title.textColor()->resolvedColor(DIZivadoVevadiro::platform::UIUserInterfaceStyle::Light),
              colorFromHex(0xFFFFFF));
    // Scales like the other fonts, with 375 as the upper limit: about 11.95 at 320 and 14 at 375.
    EXPECT_DOUBLE_EQ(title.font()->pointSize(), 14 * std::min(screen, 375.0) / 375);
    EXPECT_EQ(title.font()->weight(), DIZivadoVevadiro::platform::UIFontWeightSemibold);
    const auto& layer = button->layer();
    // Half of the button's height of 38, which makes its ends fully round.
    EXPECT_EQ(layer.cornerRadius, 19);
    EXPECT_EQ(layer.colors, (std::vector<DIZivadoVevadiro::platform::CGColor>{colorFromHex(0x32A689),
                                                                              colorFromHex(0x3ECCA8)}));
    // The points are fractions of the layer's size, so going from (0, 0) to (1, 0) runs the
    // gradient straight across from the first colour to the second.
    EXPECT_EQ(layer.startPoint, (DIZivadoVevadiro::platform::CGPoint{0, 0}));
    EXPECT_EQ(layer.endPoint, (DIZivadoVevadiro::platform::CGPoint{1, 0}));
    EXPECT_EQ(layer.shadowColor, colorFromHex(0x293033, 0.08f));
    EXPECT_EQ(layer.shadowOffset, (DIZivadoVevadiro::platform::CGSize{0, 4}));
    EXPECT_EQ(layer.shadowRadius, 13);
    EXPECT_EQ(layer.shadowOpacity, 1.0);
  }
}

TEST_F(ChoicePanelTest, NoOptionsGiveAnEmptyShell) {
  makeKeyWindow(375);
  // A null list becomes an empty item list when the group is built, so the panel has to cope with
  // no rows at all.
  SurveyDiagnoseData::shared().setNoPanelOption(nullptr);
  auto panel = mountChoice(SurveyDiagnoseManager::noChoiceGropData());
  EXPECT_TRUE(panel->optionViews().empty());
  const CGRect shell = frameOf(panel->optionShell());
  EXPECT_EQ(shell.height(), 0);
  // The button keeps its distance of 17 from the empty shell, so the space between them does not
  // depend on there being rows.
  EXPECT_EQ(frameOf(panel->submitButton()).minY(), shell.maxY() + 17);
}

TEST_F(ChoicePanelTest, SnapshotsInLightAndDark) {
  for (auto style : {DIZivadoVevadiro::platform::UIUserInterfaceStyle::Light,
                     DIZivadoVevadiro::platform::UIUserInterfaceStyle::Dark}) {
    const bool dark = style == DIZivadoVevadiro::platform::UIUserInterfaceStyle::Dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    makeKeyWindow(375, 400, style);
    // The seed must be set before the panel is created, since the shuffle happens then. Otherwise
    // row 1, tapped below, could be a different option in each run and the picture would not
    // match.
    DIZivadoVevadiro::platform::Random::useSeed(kSeed);  // the same answer order in both appearances
    window->setBackgroundColor(
        DIZivadoVevadiro::platform::kq_colorDynamicWithLightHexValue(0x8A8A8A, 0x1A1A1A));
    // Dressed the way the question card dresses it, with one option chosen.
    auto panel = SurveyChoiceView::create(SurveyDiagnoseManager::noChoiceGropData());
    panel->setBackgroundColor(
        DIZivadoVevadiro::platform::kq_colorDynamicWithLightHexValue(0xFFFFFF, 0x383636));
    panel->layer().cornerRadius = 4;
    mount(panel, 40);
    // Tapping after mounting puts a ticked row and an enabled submit button into the picture, next
    // to rows that are still empty.
    tap(panel->optionViews()[1]);
    EXPECT_TRUE(testsupport::matchesGolden(*window, dark ? "choice_panel_dark" : "choice_panel_light"));
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro::test
