/*
 * Checks the home question's panel: the frames of its two layouts, the look and order of its
 * buttons, what a tap stores in the shared SurveyDiagnoseData and when, and its rendered image.
 * homeData() supplies two answers and so the vertical layout, while oneAnswerGroup() leads to the
 * horizontal one. A test usually makes the key window, mounts a panel and then measures frames or
 * taps. The panel shuffles its answers, so buttons are looked up by title wherever the answer
 * matters. Texts in the shared data have to be set before homeData() is called.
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
#include "panels/SurveyHomeVerticalButton.h"
#include "panels/SurveyHomeView.h"
#include "platform/utility/REDaruv.h"
#include "support/Snapshot.h"

namespace DIZivadoVevadiro::test {
namespace {

using DIZivadoVevadiro::platform::CGRect;
using DIZivadoVevadiro::platform::CGRectMake;
using DIZivadoVevadiro::platform::colorFromHex;
using DIZivadoVevadiro::platform::UIUserInterfaceStyle;

// Long enough to need three lines or more even in the widest label tested, 414 - 84 - 64 = 266
// points.
constexpr const char* kLongQuestion =
    "We showed you a diagnosis a moment ago. Did it describe what is really wrong with your plant, "
    "or did it miss the problem entirely?";

// A single answer keeps the panel out of the vertical layout, which needs at least two. The
// parameter is the question's text; the answer is "Yes" with event name "1" until a test changes
// it. Each call builds new objects, so such changes stay within one group.
std::shared_ptr<SurveyItemGroup> oneAnswerGroup(const std::string& title) {
  auto item = SurveyItem::create();
  item->setTitle("Yes");
  item->setEventName("1");
  item->setImage(
      DIZivadoVevadiro::platform::UIImage::imageNamed("icon_emoji_yes_diagnose", typeid(SurveyItem)));
  auto group = SurveyItemGroup::create();
  group->setIsHome(true);
  group->setTitle(title);
  group->setItems(std::make_shared<SurveyItemGroup::ItemList>(SurveyItemGroup::ItemList{item}));
  return group;
}

class HomePanelTest : public SurveyTestFixture {
 protected:
  // Default texts for homeData(); tests that need others overwrite them before building their
  // group.
  void SetUp() override {
    SurveyTestFixture::SetUp();
    auto& c = SurveyDiagnoseData::shared();
    c.setHomeTitle("Was it right?");
    c.setHomeYesOption("Yes");
    c.setHomeNoOption("No");
  }

  // Suits tests that need the panel in a window. Tests about lifetime create the panel directly,
  // since a mounted one is also held by its superview.
  std::shared_ptr<SurveyHomeView> mountHome(std::shared_ptr<SurveyItemGroup> group) {
    auto panel = SurveyHomeView::create(std::move(group));
    panel->setDelegate(delegate);
    mount(panel);
    return panel;
  }

  std::shared_ptr<DIZivadoVevadiro::platform::UIButton> buttonTitled(SurveyHomeView& panel,
                                                                     const std::string& title) {
    // The two layouts use different buttons: the vertical kind has a title of its own, the other
    // uses the standard title for the normal state. Both are tried, the first match wins, and null
    // means no button has that title.
    for (const auto& b : panel.optionalViews()) {
      auto vertical = std::dynamic_pointer_cast<SurveyHomeVerticalButton>(b);
      if ((vertical && vertical->title() == title) ||
          b->titleForState(DIZivadoVevadiro::platform::UIControlState::Normal) == title)
        return b;
    }
    return nullptr;
  }

  // The panel does not own its delegate, so this reference keeps the recorder alive until a test
  // drops it.
  std::shared_ptr<RecordingContentDelegate> delegate = std::make_shared<RecordingContentDelegate>();
};

TEST_F(HomePanelTest, VerticalLayoutFramesOnEachScreenWidth) {
  for (double screen : {320.0, 375.0, 414.0}) {
    for (const char* question : {"Was it right?", kLongQuestion}) {
      SCOPED_TRACE(std::to_string(screen) + " " + question);
      makeKeyWindow(screen);
      SurveyDiagnoseData::shared().setHomeTitle(question);
      auto panel = mountHome(SurveyDiagnoseManager::homeData());
      ASSERT_TRUE(panel->isVertical());
      // A mounted panel is 84 points narrower than the screen. At 375 that gives a panel of 291, a
      // label of 227 and a button container of 211.
      const double width = screen - 84;
      const CGRect p = frameOf(panel), label = frameOf(panel->contentLabel()),
                   shell = frameOf(panel->optionalShell());

      EXPECT_EQ(p.width(), width);
      EXPECT_EQ(label.minX(), p.minX() + 32);
      EXPECT_EQ(label.width(), width - 64);
      EXPECT_EQ(label.minY(), p.minY() + 24);
      // The label's height divided by the line height of 24 gives the number of lines.
      const double lines = label.height() / 24;
      EXPECT_GE(lines, 1);
      EXPECT_EQ(lines, static_cast<int>(lines));  // whole 24-point lines
      if (question == kLongQuestion) {
        EXPECT_GE(lines, 3);
      }

      EXPECT_EQ(shell.minX(), p.minX() + 40);
      EXPECT_EQ(shell.width(), width - 80);
      EXPECT_EQ(shell.minY(), label.maxY() + 24);
      // Two buttons of 38 with a gap of 10 make 86, whatever the length of the question.
      EXPECT_EQ(shell.height(), 38 + 10 + 38);
      EXPECT_EQ(p.maxY(), shell.maxY() + 24);

      const auto& buttons = panel->optionalViews();
      ASSERT_EQ(buttons.size(), 2u);
      // Frames are checked by position, not by title, because either answer may come first.
      EXPECT_EQ(frameOf(buttons[0]), CGRectMake(shell.minX(), shell.minY(), shell.width(), 38));
      EXPECT_EQ(frameOf(buttons[1]), CGRectMake(shell.minX(), shell.minY() + 48, shell.width(), 38));

      EXPECT_EQ(panel->contentLabel()->textAlignment(), DIZivadoVevadiro::platform::NSTextAlignment::Center);
      // The font shrinks with screens narrower than 375 but does not grow beyond it: 320 gives
      // 15.36 points, while 375 and 414 both give 18.
      EXPECT_DOUBLE_EQ(panel->contentLabel()->font()->pointSize(), 18 * std::min(screen, 375.0) / 375);
    }
  }
}

TEST_F(HomePanelTest, HorizontalLayoutFramesOnEachScreenWidth) {
  // 321 pins the step in the margin, which is 12 at 320 and 20 just above it. The label therefore
  // gets narrower as the screen grows: 236 - 24 = 212 at 320, but 237 - 40 = 197 at 321.
  const struct { double screen, margin; } cases[] = {{320, 12}, {321, 20}, {375, 20}, {414, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    makeKeyWindow(c.screen);
    auto panel = mountHome(oneAnswerGroup("Did it help?"));
    ASSERT_FALSE(panel->isVertical());
    const double width = c.screen - 84;
    const CGRect p = frameOf(panel), label = frameOf(panel->contentLabel()),
                 shell = frameOf(panel->optionalShell());
    EXPECT_EQ(label.minX(), p.minX() + c.margin);
    EXPECT_EQ(label.width(), width - 2 * c.margin);
    EXPECT_EQ(label.minY(), p.minY() + 24);
    EXPECT_EQ(label.height(), 24);
    EXPECT_EQ(shell, CGRectMake(p.minX() + c.margin, label.maxY() + 24, width - 2 * c.margin, 38));
    ASSERT_EQ(panel->optionalViews().size(), 1u);
    // A lone button fills the whole container.
    EXPECT_EQ(frameOf(panel->optionalViews()[0]), shell);
    EXPECT_EQ(p.maxY(), shell.maxY() + 24);
    EXPECT_EQ(panel->contentLabel()->textAlignment(), DIZivadoVevadiro::platform::NSTextAlignment::Natural);
  }
}

TEST_F(HomePanelTest, VerticalLayoutStartsAtTwoAnswers) {
  makeKeyWindow(375);
  for (std::size_t count : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(count);
    auto group = SurveyItemGroup::create();
    auto items = std::make_shared<SurveyItemGroup::ItemList>();
    for (std::size_t i = 0; i < count; ++i) items->push_back(SurveyItem::create());
    group->setItems(items);
    auto panel = SurveyHomeView::create(group);
    EXPECT_EQ(panel->isVertical(), count > 1);
    EXPECT_EQ(panel->optionalViews().size(), count);
    // The kind of button has to change together with the layout, at the same count.
    for (const auto& b : panel->optionalViews())
      EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<SurveyHomeVerticalButton>(b)), count > 1);
  }
  // No answers: the container is empty and takes no room.
  auto empty = SurveyItemGroup::create();
  // This group was never given an item list, unlike the round with a count of 0 above, which had
  // an empty one.
  auto panel = SurveyHomeView::create(empty);
  mount(panel);
  EXPECT_EQ(frameOf(panel->optionalShell()).height(), 0);
  // The 24 points above the container and the 24 below it both remain when it has no height.
  EXPECT_EQ(frameOf(panel).maxY(), frameOf(panel->contentLabel()).maxY() + 48);
}

TEST_F(HomePanelTest, TapRecordsTheAnswerBeforeReportingIt) {
  makeKeyWindow(375);
  auto panel = mountHome(SurveyDiagnoseManager::homeData());
  std::optional<DIZivadoVevadiro::platform::Number> integerSeen;
  std::optional<std::string> stringSeen;
  // The shared data is copied at the moment of the report, because reading it after the tap could
  // not tell whether it was stored before or after the delegate was called.
  delegate->onChoose = [&](const std::shared_ptr<SurveyItem>&) {
    integerSeen = SurveyDiagnoseData::shared().integer1();
    stringSeen = SurveyDiagnoseData::shared().string1();
  };

  // The two answers store different values, so a value left over from the first tap cannot pass
  // for the second.
  const struct {
    const char* title;
    int integer;
  } answers[] = {{"No", 0}, {"Yes", 1}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.title);
    auto button = buttonTitled(*panel, a.title);
    ASSERT_TRUE(button);
    EXPECT_EQ(tap(button), button);
    ASSERT_FALSE(delegate->chosen.empty());
    EXPECT_EQ(delegate->chosen.back()->title(), a.title);
    EXPECT_EQ(integerSeen, DIZivadoVevadiro::platform::Number::integer(a.integer));
    EXPECT_EQ(stringSeen, a.title);
    EXPECT_FALSE(delegate->chosen.back()->selected());  // a tap is no selection
  }
  EXPECT_EQ(delegate->chosen.size(), 2u);
  // The home question fills only the first pair of values and leaves this one unset.
  EXPECT_FALSE(SurveyDiagnoseData::shared().integer2());
}

TEST_F(HomePanelTest, EventNamesAreReadAsDecimalText) {
  makeKeyWindow(375);
  // Leading space is skipped and reading stops at the first character that is no digit, so " 12x"
  // gives 12. Text without a number gives 0, and a number too large is held at 2147483647.
  const struct {
    const char* eventName;
    int integer;
  } cases[] = {{"1", 1}, {"0", 0}, {"abc", 0}, {" 12x", 12}, {"-3", -3}, {"99999999999", 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eventName);
    auto group = oneAnswerGroup("Q");
    group->items()->front()->setEventName(c.eventName);
    auto panel = mountHome(group);
    tap(panel->optionalViews().front());
    EXPECT_EQ(SurveyDiagnoseData::shared().integer1(),
              DIZivadoVevadiro::platform::Number::integer(c.integer));
    EXPECT_EQ(SurveyDiagnoseData::shared().string1(), "Yes");
  }
  // On the home question an answer without a name is named by its position.
  auto group = oneAnswerGroup("Q");
  // The only answer is at position 0. The last round above left 2147483647 behind, so the 0
  // expected below has to come from this tap.
  group->items()->front()->setEventName(std::nullopt);
  group->items()->front()->setTitle(std::nullopt);
  auto panel = mountHome(group);
  // Planted so that the test can tell a tap that clears the text from one that leaves it alone.
  SurveyDiagnoseData::shared().setString1("stale");
  tap(panel->optionalViews().front());
  EXPECT_EQ(SurveyDiagnoseData::shared().integer1(), DIZivadoVevadiro::platform::Number::integer(0));
  EXPECT_FALSE(SurveyDiagnoseData::shared().string1());
}

TEST_F(HomePanelTest, TapStillRecordsWhenThePanelOrItsDelegateHasGone) {
  makeKeyWindow(375);
  // Left unmounted, so that the local variable is the panel's only owner and resetting it really
  // destroys the panel.
  auto panel = SurveyHomeView::create(SurveyDiagnoseManager::homeData());
  panel->setDelegate(delegate);
  // These references let the buttons outlive the panel.
  auto yes = buttonTitled(*panel, "Yes");
  auto no = buttonTitled(*panel, "No");

  delegate.reset();
  EXPECT_FALSE(panel->delegate());
  // The button is in no window, so its actions are fired directly instead of through a touch.
  yes->sendTapActions();
  EXPECT_EQ(SurveyDiagnoseData::shared().integer1(), DIZivadoVevadiro::platform::Number::integer(1));
  EXPECT_EQ(SurveyDiagnoseData::shared().string1(), "Yes");

  auto other = std::make_shared<RecordingContentDelegate>();
  panel->setDelegate(other);
  std::weak_ptr<SurveyHomeView> weak = panel;
  panel.reset();
  EXPECT_TRUE(weak.expired());  // the buttons' actions do not keep the panel
  // Recording does not need the panel, but the report passes through it, so the new delegate hears
  // nothing. Tapping "No" after "Yes" turns the stored 1 into 0, which shows that this tap did the
  // work.
  no->sendTapActions();
  EXPECT_EQ(SurveyDiagnoseData::shared().integer1(), DIZivadoVevadiro::platform::Number::integer(0));
  EXPECT_EQ(SurveyDiagnoseData::shared().string1(), "No");
  EXPECT_TRUE(other->chosen.empty());
}

TEST_F(HomePanelTest, ButtonsFollowThePanelsOwnOrder) {
  makeKeyWindow(375);
  auto group = SurveyDiagnoseManager::homeData();
  const auto& items = *group->items();
  bool sawSwapped = false;
  // The order is random per panel, so panels are made until one differs from the model. If both
  // orders are equally likely, 64 misses in a row have a chance of 1 in 2^64.
  for (int attempt = 0; attempt < 64 && !sawSwapped; ++attempt) {
    auto panel = SurveyHomeView::create(group);
    const auto& order = panel->randomItems();
    ASSERT_EQ(order.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      auto button = std::dynamic_pointer_cast<SurveyHomeVerticalButton>(panel->optionalViews()[i]);
      ASSERT_TRUE(button);
      // Buttons have to follow the panel's shuffled list, not the group's, or a tap could store
      // the wrong answer.
      EXPECT_EQ(button->title(), order[i]->title());
    }
    // With two answers, a different first item means that they were swapped.
    sawSwapped = order[0] != items[0];
  }
  EXPECT_TRUE(sawSwapped);
}

TEST_F(HomePanelTest, ArabicIsAnArabicLanguageWithARegion) {
  makeKeyWindow(375);
  // One panel serves all cases, so isArb() has to read the setting at each call and not keep an
  // earlier result.
  auto panel = SurveyHomeView::create(oneAnswerGroup("Q"));
  const struct {
    const char* what;
    // A general value rather than an array, so that cases can hold something that is no list, or
    // nothing at all. Only the first entry counts, and it has to be text in lower case with a
    // region: "ar-SA" passes, "ar" and "AR-SA" do not.
    DIZivadoVevadiro::platform::Value languages;
    bool arabic;
  } cases[] = {
      {"ar-SA", DIZivadoVevadiro::platform::Array{"ar-SA", "en-US"}, true},
      {"ar-EG second", DIZivadoVevadiro::platform::Array{"en-US", "ar-EG"}, false},
      {"ar", DIZivadoVevadiro::platform::Array{"ar"}, false},
      {"AR-SA", DIZivadoVevadiro::platform::Array{"AR-SA"}, false},
      {"en-US", DIZivadoVevadiro::platform::Array{"en-US"}, false},
      {"empty list", DIZivadoVevadiro::platform::Array{}, false},
      {"not a list", DIZivadoVevadiro::platform::Value("ar-SA"), false},
      {"first not text", DIZivadoVevadiro::platform::Array{DIZivadoVevadiro::platform::Value(1), "ar-SA"},
       false},
      {"absent", DIZivadoVevadiro::platform::Value(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DIZivadoVevadiro::platform::NSUserDefaults::standardUserDefaults().setObject(c.languages,
                                                                                 "AppleLanguages");
    EXPECT_EQ(panel->isArb(), c.arabic);
  }
}

TEST_F(HomePanelTest, EmojiButtonOfTheHorizontalLayout) {
  const struct {
    const char* what;
    UIUserInterfaceStyle style;
    const char* language;
    double screen;
  } cases[] = {
      {"light", UIUserInterfaceStyle::Light, "en-US", 375},
      {"dark, arabic", UIUserInterfaceStyle::Dark, "ar-SA", 375},
      {"narrow", UIUserInterfaceStyle::Light, "en-US", 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Language and appearance are both set before the panel is built, so its buttons are created
    // under them.
    DIZivadoVevadiro::platform::NSUserDefaults::standardUserDefaults().setObject(
        DIZivadoVevadiro::platform::Array{c.language}, "AppleLanguages");
    makeKeyWindow(c.screen, 667, c.style);
    auto panel = mountHome(oneAnswerGroup("Q"));
    const auto& button = panel->optionalViews().at(0);
    EXPECT_EQ(button->buttonType(), DIZivadoVevadiro::platform::UIButtonType::Custom);
    EXPECT_EQ(button->titleForState(DIZivadoVevadiro::platform::UIControlState::Normal), "Yes");
    ASSERT_TRUE(button->imageForState(DIZivadoVevadiro::platform::UIControlState::Normal));
    // Half of the 38-point height, which makes the ends fully round.
    EXPECT_EQ(button->layer().cornerRadius, 19);
    EXPECT_EQ(button->layer().borderWidth, 1);
    const bool dark = c.style == UIUserInterfaceStyle::Dark;
    // A layer holds one fixed colour, so the border is compared for the current appearance only,
    // while the title's dynamic colour is resolved for both.
    EXPECT_EQ(button->layer().borderColor, colorFromHex(dark ? 0x3BA88A : 0x30C29A));
    const auto& title = *button->titleLabel();
    EXPECT_EQ(title.textColor()->resolvedColor(UIUserInterfaceStyle::Light), colorFromHex(0x30C29A));
    EXPECT_EQ(title.textColor()->resolvedColor(UIUserInterfaceStyle::Dark), colorFromHex(0x3BA88A));
    // At 320 this is 16 * 320 / 375, about 13.65 points.
    EXPECT_DOUBLE_EQ(title.font()->pointSize(), 16 * std::min(c.screen, 375.0) / 375);
    EXPECT_EQ(title.font()->weight(), DIZivadoVevadiro::platform::UIFontWeightMedium);
    EXPECT_TRUE(title.adjustsFontSizeToFitWidth());
    EXPECT_EQ(title.numberOfLines(), 2);
    EXPECT_EQ(button->contentEdgeInsets(), (DIZivadoVevadiro::platform::UIEdgeInsets{8, 10, 8, 10}));
    const bool arabic = std::string(c.language) == "ar-SA";
    // The insets run top, left, bottom, right. Opposite values on the two sides move the picture
    // by 6 points without resizing it: to the left normally, to the right for Arabic.
    EXPECT_EQ(button->imageEdgeInsets(), arabic ? (DIZivadoVevadiro::platform::UIEdgeInsets{0, 6, 0, -6})
                                                : (DIZivadoVevadiro::platform::UIEdgeInsets{0, -6, 0, 6}));
  }
}

TEST_F(HomePanelTest, StandAloneVerticalButtonPlacesItsPictureAndTitle) {
  makeKeyWindow(375);
  // The panel serves only as the factory for the button; its own answer is not used.
  auto panel = SurveyHomeView::create(oneAnswerGroup("Q"));
  auto item = oneAnswerGroup("Q")->items()->front();
  // A colour set on the item takes the place of the default green in both the title and the
  // border.
  item->setTextColor(DIZivadoVevadiro::platform::kq_colorWithHexValue(0xFF6666, 1.0f));
  for (const char* title : {"Yes", kLongQuestion}) {
    SCOPED_TRACE(title);
    item->setTitle(title);
    auto button = panel->createVerticalEmojiButtonWithData(item);
    // The frame is set by hand, so the expected positions below are plain sums from 20 and 100.
    button->setFrame(CGRectMake(20, 100, 300, 38));
    window->addSubview(button);
    ASSERT_EQ(button->subviews().size(), 2u);
    auto picture = std::dynamic_pointer_cast<DIZivadoVevadiro::platform::UIImageView>(button->subviews()[0]);
    auto label = std::dynamic_pointer_cast<DIZivadoVevadiro::platform::UILabel>(button->subviews()[1]);
    ASSERT_TRUE(picture && label);
    // (38 - 22) / 2 = 8 centres the picture vertically, giving a frame of 68, 108, 22, 22.
    EXPECT_EQ(frameOf(picture), CGRectMake(20 + 48, 100 + 8, 22, 22));
    const CGRect l = frameOf(label);
    EXPECT_EQ(l.minX(), 20 + 48 + 22 + 10);
    EXPECT_DOUBLE_EQ(l.midY(), 100 + 19);
    // The title starts at 100 and has to end by 304, so a long one gets at most 204 points and
    // must wrap or shrink instead of running over the edge.
    EXPECT_LE(l.maxX(), 20 + 300 - 16);
    EXPECT_EQ(label->numberOfLines(), 2);
    EXPECT_EQ(label->minimumScaleFactor(), 0.8);
    EXPECT_EQ(label->textColor()->resolvedColor(UIUserInterfaceStyle::Dark), colorFromHex(0xFF6666));
    EXPECT_EQ(button->layer().borderColor, colorFromHex(0xFF6666));
    button->removeFromSuperview();
  }
}

TEST_F(HomePanelTest, SnapshotsInLightAndDark) {
  SurveyDiagnoseData::shared().setHomeTitle("Was the diagnosis right?");
  SurveyDiagnoseData::shared().setHomeYesOption("Yes, it was");
  SurveyDiagnoseData::shared().setHomeNoOption("No");
  for (auto style : {UIUserInterfaceStyle::Light, UIUserInterfaceStyle::Dark}) {
    const bool dark = style == UIUserInterfaceStyle::Dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    // The golden image covers the whole window, so its size, the backdrop and the panel's offset
    // are part of the comparison, and changing one of them calls for new images.
    makeKeyWindow(375, 290, style);
    DIZivadoVevadiro::platform::Random::useSeed(kSeed);  // the same answer order in both appearances
    window->setBackgroundColor(
        DIZivadoVevadiro::platform::kq_colorDynamicWithLightHexValue(0x8A8A8A, 0x1A1A1A));
    // Dressed the way the question card dresses it.
    auto panel = SurveyHomeView::create(SurveyDiagnoseManager::homeData());
    // The same colours and corner radius that the card gives its panel, repeated here because no
    // card is involved; a change to the card's look has to be copied by hand.
    panel->setBackgroundColor(
        DIZivadoVevadiro::platform::kq_colorDynamicWithLightHexValue(0xFFFFFF, 0x383636));
    panel->layer().cornerRadius = 4;
    mount(panel, 40);
    EXPECT_TRUE(testsupport::matchesGolden(*window, dark ? "home_panel_dark" : "home_panel_light"));
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro::test
