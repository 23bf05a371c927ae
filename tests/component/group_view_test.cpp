/*
 * Exercises the survey card inside a window: which panel it shows, where its close button sits,
 * which touches it claims, what it reports and what it keeps alive. question() builds the model,
 * and showCard() turns it into a laid-out card wired to the fixture's recording delegate. Touches
 * are aimed in window coordinates with belowCard(), then either hit-tested or sent as taps, and
 * the recorder's lists show what arrived. Layout has to run before any point is computed, because
 * the points derive from the card's final frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "model/SurveyItemGroup.h"
#include "panels/SurveyChoiceView.h"
#include "panels/SurveyHomeView.h"
#include "platform/ui/UIImage.h"
#include "popup/SurveyGroupView.h"

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

// Senders are raw pointers used only for identity checks, so recording a report does not prolong a
// card's life. Closing adds no item, so after a close the indexes of items no longer match those
// of events.
struct RecordingCardDelegate : SurveyGroupViewDelegate {
  void chooseItem(const std::shared_ptr<SurveyItem>& item,
                  const std::shared_ptr<SurveyGroupView>& sender) override {
    events.push_back("chooseItem");
    items.push_back(item);
    senders.push_back(sender.get());
  }
  void closeButtonClicked(const std::shared_ptr<SurveyGroupView>& sender) override {
    events.push_back("closeButtonClicked");
    senders.push_back(sender.get());
  }

  std::vector<std::string> events;
  std::vector<std::shared_ptr<SurveyItem>> items;
  std::vector<const SurveyGroupView*> senders;
};

// Only the home variant gets event names and only the other one a submit title. closeEnable is
// passed through unchanged, so tests can try values besides 0 and 1.
std::shared_ptr<SurveyItemGroup> question(bool home, int64_t closeEnable) {
  auto group = SurveyItemGroup::create();
  group->setIsHome(home);
  group->setCloseEnable(closeEnable);
  group->setTitle("Was the result right?");
  auto items = std::make_shared<SurveyItemGroup::ItemList>();
  for (const char* title : {"Yes", "No"}) items->push_back(SurveyItem::itemWithTitle(title, title));
  if (home) {
    (*items)[0]->setEventName("1");
    (*items)[1]->setEventName("0");
  } else {
    group->setSubmimtTitle("Submit");
  }
  group->setItems(items);
  return group;
}

class GroupViewTest : public test::PopupTest {
 protected:
  // The card placed the way the popup places it, 300 wide with its top at y 100.
  std::shared_ptr<SurveyGroupView> showCard(const std::shared_ptr<SurveyItemGroup>& group) {
    auto card = SurveyGroupView::create(group);
    card->setDelegate(delegate);
    window->addSubview(card);
    // The constraints refer to the window, so the card is added to it first. No height is set
    // here: it has to come from the card's content.
    activate(
        {card->centerX() == window->centerX(), card->top() == window->top() + 100, card->width() == 300});
    window->layoutIfNeeded();
    return card;
  }

  // A point in window coordinates relative to the middle of the card's bottom edge.
  static CGPoint belowCard(const SurveyGroupView& card, double dx, double dy) {
    // y grows downwards, so a positive dy lies below the card. For example, (-20, 20) is the top
    // left corner of the close button.
    auto frame = test::windowFrame(card);
    return {frame.midX() + dx, frame.maxY() + dy};
  }

  // The card's reference is weak, so this member is what keeps the recorder alive during a test.
  std::shared_ptr<RecordingCardDelegate> delegate = std::make_shared<RecordingCardDelegate>();
};

TEST_F(GroupViewTest, HomeQuestionGetsHomePanelOthersChoicePanelAsTheCardFace) {
  for (bool home : {true, false}) {
    SCOPED_TRACE(home ? "home" : "follow-up");
    auto card = showCard(question(home, 1));
    auto panel = card->contentView();
    ASSERT_TRUE(panel);
    // Both casts are checked, so a panel of the wrong kind fails as well as a missing one.
    EXPECT_EQ(std::dynamic_pointer_cast<SurveyHomeView>(panel) != nullptr, home);
    EXPECT_EQ(std::dynamic_pointer_cast<SurveyChoiceView>(panel) != nullptr, !home);
    EXPECT_EQ(card->contentView(), panel) << "made once";
    EXPECT_EQ(card->subviews().front(), panel);
    EXPECT_EQ(panel->delegate().get(), static_cast<SurveyGroupContentViewDelegate*>(card.get()));
    ASSERT_TRUE(panel->backgroundColor());
    // Each appearance is resolved explicitly, so the result does not depend on the window's own
    // style.
    EXPECT_EQ(panel->backgroundColor()->resolvedColor(UIUserInterfaceStyle::Light), colorFromHex(0xFFFFFF));
    EXPECT_EQ(panel->backgroundColor()->resolvedColor(UIUserInterfaceStyle::Dark), colorFromHex(0x383636));
    EXPECT_EQ(panel->layer().cornerRadius, 4);
    // The card is exactly as large as its panel, and its height comes from the panel's content.
    EXPECT_EQ(panel->frame(), card->bounds());
    EXPECT_GT(card->bounds().height(), 0);
    EXPECT_EQ(card->bounds().width(), 300);
    // The window outlives each round, so the old card is removed before the next takes the same
    // place.
    card->removeFromSuperview();
  }
}

TEST_F(GroupViewTest, CloseButtonHangsTwentyBelowTheCardOnlyWhenClosingIsEnabled) {
  struct Case {
    // Zero alone means no button here; -3 and 2 enable it just as 1 does.
    int64_t closeEnable;
    bool button;
  } cases[] = {{0, false}, {1, true}, {-3, true}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closeEnable);
    auto card = showCard(question(false, c.closeEnable));
    auto button = card->closeButton();
    ASSERT_EQ(button != nullptr, c.button);
    if (button) {
      EXPECT_EQ(card->closeButton(), button) << "made once";
      EXPECT_EQ(button->buttonType(), UIButtonType::Custom);
      EXPECT_EQ(button->imageForState(UIControlState::Normal),
                UIImage::imageNamed("icon_guanbi", typeid(SurveyGroupView)));
      EXPECT_TRUE(button->imageForState(UIControlState::Normal));
      ASSERT_EQ(card->subviews().size(), 2u);
      EXPECT_EQ(card->subviews()[1], button) << "above the panel";
      const auto bounds = card->bounds();
      // With the card 300 wide, x is 150 - 20 = 130, which centres the 40-point button.
      EXPECT_EQ(button->frame(), CGRectMake(bounds.width() / 2 - 20, bounds.height() + 20, 40, 40));
    } else {
      EXPECT_EQ(card->subviews().size(), 1u);
    }
    card->removeFromSuperview();
  }
}

TEST_F(GroupViewTest, CloseButtonSquareTakesTouchesOutsideTheCardFarEdgesExcluded) {
  auto card = showCard(question(false, 1));
  // The square covers -20 <= dx < 20 and 20 <= dy < 60. So (-20, 20) hits while (20, 30) and (0,
  // 60) miss, and (0, 19.99) falls into the gap between card and button.
  struct Case {
    double dx, dy;
    bool caught;
  } cases[] = {
      {-20, 20, true}, {0, 40, true},       {19.99, 59.99, true}, {-20, 59.99, true}, {20, 30, false},
      {0, 60, false},  {-20.01, 30, false}, {0, 19.99, false},    {19.99, 60, false}, {-25, 25, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dx " << c.dx << " dy " << c.dy);
    const CGPoint point = belowCard(*card, c.dx, c.dy);
    // hitTest expects the receiver's own coordinates, and here they lie outside the card's bounds,
    // where default hit testing would find nothing.
    const CGPoint local = window->convertPoint(point, card.get());
    EXPECT_EQ(card->hitTest(local, nullptr) == card->closeButton(), c.caught);
    if (!c.caught) {
      EXPECT_FALSE(card->hitTest(local, nullptr)) << "nothing of the card lies there";
    }
  }
  EXPECT_TRUE(delegate->events.empty()) << "hit testing alone reports nothing";
}

TEST_F(GroupViewTest, TapOnCloseButtonReportsOnceWithTheCard) {
  auto card = showCard(question(false, 1));
  // The tap lands on the square's inclusive corner, and comparing whole lists also rules out a
  // second report.
  EXPECT_EQ(window->sendTap(belowCard(*card, -20, 20)), card->closeButton());
  EXPECT_EQ(delegate->events, std::vector<std::string>{"closeButtonClicked"});
  EXPECT_EQ(delegate->senders, std::vector<const SurveyGroupView*>{card.get()});
}

TEST_F(GroupViewTest, WithoutCloseButtonTouchesBelowTheCardAreNotTheCards) {
  auto card = showCard(question(false, 0));
  const CGPoint point = belowCard(*card, 0, 30);
  EXPECT_FALSE(card->hitTest(window->convertPoint(point, card.get()), nullptr));
  EXPECT_FALSE(window->sendTap(point));
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(GroupViewTest, AnswerTappedOnThePanelReachesTheDelegateWithTheCardAsSender) {
  auto group = question(true, 0);
  auto card = showCard(group);
  ASSERT_TRUE(test::tapText(*window, "No"));
  ASSERT_EQ(delegate->events, std::vector<std::string>{"chooseItem"});
  // Pointer equality: the delegate receives the model's own item, not an equal copy.
  EXPECT_EQ(delegate->items.front(), (*group->items())[1]);
  EXPECT_EQ(delegate->senders.front(), card.get());
}

TEST_F(GroupViewTest, ReportsWithoutDelegateAreDropped) {
  auto group = question(false, 1);
  auto card = showCard(group);
  auto item = (*group->items())[0];

  // The fixture's recorder stays alive, so its empty list at the end proves it was detached rather
  // than destroyed.
  card->setDelegate({});
  card->chooseItem(item);
  window->sendTap(belowCard(*card, 0, 30));

  // A delegate that has gone is no delegate.
  auto shortLived = std::make_shared<RecordingCardDelegate>();
  card->setDelegate(shortLived);
  shortLived.reset();
  // The call must neither touch the destroyed recorder nor fall back to an earlier one.
  card->chooseItem(item);
  window->sendTap(belowCard(*card, 0, 30));

  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(GroupViewTest, CardHoldsItsDelegateWeaklyAndIsNotKeptAliveByItsPanelOrButton) {
  std::weak_ptr<RecordingCardDelegate> weakDelegate = delegate;
  // The card is not put into the window, which would hold it and hide a reference cycle.
  auto card = SurveyGroupView::create(question(false, 1));
  card->setDelegate(delegate);
  delegate.reset();
  EXPECT_TRUE(weakDelegate.expired());
  EXPECT_FALSE(card->delegate());

  auto tree = test::weakTree(card);
  // Guards the loop below against passing on an incomplete list of views. The strong list made
  // here is a temporary and is gone before the card is released.
  EXPECT_EQ(tree.size(), test::viewTree(card).size());
  card.reset();
  for (const auto& view : tree) EXPECT_TRUE(view.expired());
}

}  // namespace
}  // namespace DIZivadoVevadiro
