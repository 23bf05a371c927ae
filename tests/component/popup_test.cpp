/*
 * Takes the survey popup from creation through its questions to closing and release, calling its
 * delegate methods directly where a user would tap. The fixture builds a small survey tree, shows
 * a popup on it and notes the popup's state each time its dismiss handler runs. Choosing an item
 * either swaps in the card of the next question or shows the end panel and sends the report.
 * Closing hides the popup and calls the handler at once, but the popup leaves the window on the
 * next run loop turn, so tests that check the removal run one turn first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "diagnose/Target_Survey.h"
#include "model/SurveyData.h"
#include "model/SurveyEnd.h"
#include "model/SurveyItemGroup.h"
#include "platform/ui/CAAnimation.h"
#include "popup/VIRodideView.h"

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

// Home question (yes ends, no leads on), a follow-up question with three options, and the end panel.
struct Tree {
  std::shared_ptr<SurveyData> root = SurveyData::create();
  std::shared_ptr<SurveyItemGroup> home = SurveyItemGroup::create();
  std::shared_ptr<SurveyItemGroup> followUp = SurveyItemGroup::create();
  std::shared_ptr<SurveyItem> yes = SurveyItem::itemWithTitle("Yes", nullptr, std::nullopt, "1");
  std::shared_ptr<SurveyItem> no = SurveyItem::itemWithTitle("No", nullptr, std::nullopt, "0");
  std::shared_ptr<SurveyEnd> end = SurveyEnd::create();

  Tree() {
    home->setIsHome(true);
    home->setCloseEnable(0);
    home->setTitle("Was the result right?");
    home->setItems(std::make_shared<SurveyItemGroup::ItemList>(SurveyItemGroup::ItemList{yes, no}));
    no->setNext(followUp);
    followUp->setTitle("What was wrong?");
    followUp->setSubmimtTitle("Submit");
    auto options = std::make_shared<SurveyItemGroup::ItemList>();
    for (const char* text : {"Cough", "Fever", "Rash"})
      options->push_back(SurveyItem::itemWithTitle(text, text));
    // None of these options gets a next question, so choosing any of them leads to the end panel.
    followUp->setItems(options);
    end->setTitle("Thank you");
    end->setDesc("Noted.");
    root->setGroup(home);
    root->setEnd(end);
  }
};

class PopupViewTest : public test::PopupTest {
 protected:
  // Creation already sends the open event, so a test that starts here finds one tracking call
  // before it does anything.
  std::shared_ptr<VIRodideView> showPopup() {
    auto popup = VIRodideView::create(tree.root);
    popup->showIn(window);
    // The popup keeps this handler, so it captures the popup weakly. A shared pointer here would
    // make a cycle and the popup would never be released.
    popup->setDismissHandler([this, weak = std::weak_ptr<VIRodideView>(popup)] {
      auto shown = weak.lock();
      // Everything is read while the handler runs, because the popup changes again afterwards. An
      // alpha of -1 marks a popup that was already gone.
      dismissals.push_back({shown && shown->superview() == window, shown ? shown->alpha() : -1,
                            shown && shown->isUserInteractionEnabled(), tracking->calls.size()});
    });
    window->layoutIfNeeded();
    return popup;
  }

  // The mask is the first subview and an answered card is removed at once, so the last subview is
  // the panel on show.
  static std::shared_ptr<UIView> currentPanel(const VIRodideView& popup) { return popup.subviews().back(); }
  // Gives null while the end panel is showing, as the cast fails for it.
  static std::shared_ptr<SurveyGroupView> currentCard(const VIRodideView& popup) {
    return std::dynamic_pointer_cast<SurveyGroupView>(currentPanel(popup));
  }

  // What the popup looked like while its dismiss handler ran.
  struct Dismissal {
    bool inWindow;
    double alpha;
    bool interactive;
    // Comparing this with the expected number of calls proves that a report went out before the
    // handler ran.
    std::size_t trackingCallsBefore;
  };

  // Owns the survey for the whole test, so the release test has to replace it before its weak
  // pointers can expire.
  Tree tree;
  std::vector<Dismissal> dismissals;
};

TEST_F(PopupViewTest, CreationSendsOneOpenEventWithTheSurveyTypeShownOrNot) {
  // Absent, 0 and 2 count as an ordinary survey, 1 as a passive one. 1.5 is passive too, so the
  // fraction is dropped before the value is compared with 1.
  struct Case {
    std::optional<Number> passive;
    std::optional<std::string> from;
    const char* expected;
  } cases[] = {
      {std::nullopt, "result_page",
       R"({"call":"SurveyTracking.open","open":"Diagnose","group":null,"from":"result_page","id":null})"},
      {Number::integer(0), std::nullopt,
       R"({"call":"SurveyTracking.open","open":"Diagnose","group":null,"from":null,"id":null})"},
      {Number::integer(1), "home",
       R"({"call":"SurveyTracking.open","open":"PassiveDiagnose","group":null,"from":"home","id":null})"},
      {Number::floating(1.5), "home",
       R"({"call":"SurveyTracking.open","open":"PassiveDiagnose","group":null,"from":"home","id":null})"},
      {Number::integer(2), "home",
       R"({"call":"SurveyTracking.open","open":"Diagnose","group":null,"from":"home","id":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // All cases share one sink, so it is emptied to let each case expect exactly one line.
    tracking->clear();
    // The type and source must be set before create, because the open event is sent from there.
    SurveyDiagnoseData::shared().setPassiveDiagnose(c.passive);
    SurveyDiagnoseData::shared().setFrom(c.from);
    auto popup = VIRodideView::create(tree.root);
    EXPECT_EQ(trackingLines(), std::vector<std::string>{c.expected});
    EXPECT_FALSE(popup->superview()) << "made, not shown";
    EXPECT_FALSE(Target_Survey::isShownIn(*window));
    EXPECT_EQ(popup->data(), tree.root);
  }
}

TEST_F(PopupViewTest, ShowInCoversTheWindowWithTheMaskAndShowsTheFirstQuestion) {
  // A view already in the window gives the top-most check something to be above.
  auto other = UIView::create();
  window->addSubview(other);
  auto popup = showPopup();

  EXPECT_EQ(window->subviews().back(), popup) << "top-most";
  EXPECT_EQ(popup->frame(), window->bounds());
  EXPECT_EQ(popup->alpha(), 1) << "visible at once, without a fade";

  auto mask = popup->maskView();
  EXPECT_EQ(popup->maskView(), mask) << "made once";
  EXPECT_EQ(popup->subviews().front(), mask);
  EXPECT_EQ(mask->frame(), popup->bounds());
  // The colour itself is opaque black, as checked below, so the dimming comes from the alpha of
  // the view.
  EXPECT_EQ(mask->alpha(), 0.7);
  ASSERT_TRUE(mask->backgroundColor());
  EXPECT_EQ(mask->backgroundColor()->resolvedColor(UIUserInterfaceStyle::Light), (CGColor{0, 0, 0, 1}));

  ASSERT_EQ(popup->subviews().size(), 2u);
  auto card = currentCard(*popup);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->data(), tree.home);
  // The popup inherits the delegate interface, and that base may lie at another address than the
  // popup itself. The cast yields the pointer that the card really holds.
  EXPECT_EQ(card->delegate().get(), static_cast<SurveyGroupViewDelegate*>(popup.get()));
  EXPECT_EQ(tracking->calls.size(), 1u) << "only the open event";

  // A tap beside the panel lands on the mask: it neither dismisses nor reaches the views underneath.
  EXPECT_FALSE(window->sendTap({2, 2}));
  EXPECT_EQ(window->hitTest({2, 2}, nullptr), mask);
  EXPECT_TRUE(dismissals.empty());
}

TEST_F(PopupViewTest, PanelIsCentredAndAsWideAsTheDeviceAsks) {
  // A phone 320 wide leaves 32 points beside the panel, 320 - 32 = 288. From 321 on the margin is
  // 84: 321 - 84 = 237, 375 - 84 = 291 and 414 - 84 = 330. A tablet gets 414 in both orientations.
  // The pair 320 and 321 pins down where the rule changes.
  struct Case {
    double width, height;
    UIUserInterfaceIdiom idiom;
    double panelWidth;
  } cases[] = {
      {320, 568, UIUserInterfaceIdiom::Phone, 288}, {321, 568, UIUserInterfaceIdiom::Phone, 237},
      {375, 667, UIUserInterfaceIdiom::Phone, 291}, {414, 896, UIUserInterfaceIdiom::Phone, 330},
      {768, 1024, UIUserInterfaceIdiom::Pad, 414},  {1024, 768, UIUserInterfaceIdiom::Pad, 414},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.width << (c.idiom == UIUserInterfaceIdiom::Pad ? " tablet" : " phone"));
    useScreen(c.width, c.height, c.idiom);
    auto popup = showPopup();
    // The home card, the follow-up card and the end panel are all placed alike.
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(step);
      // From the second step on, chooseItem has just added a panel that has no frame until the
      // window is laid out again.
      window->layoutIfNeeded();
      const auto frame = test::windowFrame(*currentPanel(*popup));
      EXPECT_DOUBLE_EQ(frame.width(), c.panelWidth);
      EXPECT_DOUBLE_EQ(frame.midX(), c.width / 2);
      EXPECT_NEAR(frame.midY(), c.height / 2, 1e-9);
      EXPECT_GT(frame.height(), 0);
      // Answering No brings the follow-up card, and any of its options then brings the end panel.
      // The last step has nothing left to answer.
      if (step == 0) popup->chooseItem(tree.no, currentCard(*popup));
      if (step == 1) popup->chooseItem((*tree.followUp->items())[0], currentCard(*popup));
    }
  }
}

TEST_F(PopupViewTest, EveryNewPanelZoomsInOverAQuarterSecond) {
  auto popup = showPopup();
  const auto easing = CAMediaTimingFunction::functionWithName("easeInEaseOut");
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    auto panel = currentPanel(*popup);
    // The clock has not moved since the panel was added, so the current time is also the time the
    // zoom began.
    const double start = RunLoop::main().now();
    ASSERT_EQ(panel->layer().animations().size(), 1u);
    const auto& running = panel->layer().animations().front();
    EXPECT_FALSE(running.key);
    EXPECT_EQ(running.beginTime, start);
    const auto& zoom = running.animation;
    EXPECT_EQ(zoom.keyPath, "transform");
    // A duration of 0 means that none was set, and Core Animation then falls back to its default
    // of a quarter second, the effective duration below.
    EXPECT_EQ(zoom.duration, 0);
    EXPECT_EQ(zoom.effectiveDuration(), 0.25);
    // Staying attached and filling forwards work together: without either one, the layer would
    // drop back to its own transform once the time is up.
    EXPECT_FALSE(zoom.removedOnCompletion);
    EXPECT_EQ(zoom.fillMode, CAFillMode::Forwards);
    // Four values without key times make three equal spans, each a third of 0.25, about 0.083
    // seconds.
    EXPECT_FALSE(zoom.keyTimes) << "evenly spaced";
    EXPECT_EQ(zoom.values, (std::vector<CATransform3D>{
                               CATransform3DMakeScale(0.8, 0.8), CATransform3DMakeScale(1.05, 1.05),
                               CATransform3DMakeScale(0.95, 0.95), CATransform3DMakeScale(1, 1)}));
    ASSERT_TRUE(zoom.timingFunction);
    // Curves are compared by their values at a few points, so it does not matter how the function
    // was made.
    for (double t : {0.1, 0.3, 0.5, 0.9})
      EXPECT_DOUBLE_EQ(zoom.timingFunction->evaluate(t), easing->evaluate(t));

    EXPECT_EQ(panel->layer().presentationTransform(start), CATransform3DMakeScale(0.8, 0.8));
    // The end is exclusive: at 0.2499 the zoom still runs, at exactly 0.25 it is over.
    EXPECT_TRUE(panel->layer().animating(start + 0.2499));
    EXPECT_FALSE(panel->layer().animating(start + 0.25));
    EXPECT_EQ(panel->layer().presentationTransform(start + 0.25), CATransform3DMakeScale(1, 1));
    EXPECT_EQ(panel->layer().presentationTransform(start + 10), CATransform3DMakeScale(1, 1))
        << "stays at full size";

    // Moves past the end of this zoom, so the next panel must start from a later time and cannot
    // pass with an old start.
    RunLoop::main().advance(0.5);
    if (step == 0) popup->chooseItem(tree.no, currentCard(*popup));
    if (step == 1) popup->chooseItem((*tree.followUp->items())[2], currentCard(*popup));
  }
}

TEST_F(PopupViewTest, AnswerWithNextQuestionReplacesTheCardWithoutReport) {
  tree.home->setFrom("entry");
  auto popup = showPopup();
  auto homeCard = currentCard(*popup);
  std::weak_ptr<UIView> weakHome = homeCard;
  // The answer is written into the record by hand, because chooseItem is called directly and no
  // row is tapped.
  popup->record()->data().setInteger1(Number::integer(0));
  popup->record()->data().setString1("No");

  popup->chooseItem(tree.no, homeCard);

  EXPECT_FALSE(homeCard->superview()) << "removed at once";
  auto card = currentCard(*popup);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->data(), tree.followUp);
  // Made of the home question's "entry", an underscore and the 0 of the answer No.
  EXPECT_EQ(tree.followUp->from(), "entry_0");
  EXPECT_EQ(popup->subviews().size(), 2u);
  EXPECT_EQ(tracking->calls.size(), 1u) << "no report on the way to a further question";
  // The test's own reference goes first. If the weak pointer still holds after that, something
  // else is keeping the old card.
  homeCard.reset();
  EXPECT_TRUE(weakHome.expired());
}

TEST_F(PopupViewTest, AnswerWithoutNextShowsTheEndPanelAndReportsOnce) {
  // Set before the popup is made, since the open event already carries this source.
  SurveyDiagnoseData::shared().setFrom("result_page");
  SurveyDiagnoseData::shared().setDiseaseId("D-1");
  SurveyDiagnoseData::shared().setItemIds({{"I-1"}});
  auto popup = showPopup();
  popup->record()->data().setInteger1(Number::integer(1));
  popup->record()->data().setString1("Yes");
  auto homeCard = currentCard(*popup);

  popup->chooseItem(tree.yes, homeCard);

  EXPECT_FALSE(homeCard->superview());
  auto end = std::dynamic_pointer_cast<SurveyEndView>(currentPanel(*popup));
  ASSERT_TRUE(end);
  EXPECT_EQ(end->data(), tree.end);
  EXPECT_EQ(end->delegate().get(), static_cast<SurveyEndViewDelegate*>(popup.get()));
  // The order counts: open, result, then a tag for the one item id. No follow-up was answered, so
  // int2 is -1 and string2 is null. The content is JSON inside a JSON string, hence the escaped
  // quotes.
  EXPECT_EQ(
      trackingLines(),
      (std::vector<std::string>{
          R"({"call":"SurveyTracking.open","open":"Diagnose","group":null,"from":"result_page","id":null})",
          R"({"call":"SurveyTracking.result","result":"Diagnose","group":null,"int1":1,"string1":"Yes","int2":-1,"string2":null,"from":"result_page","message":null,"content":"{\"diagnose_uid\":\"D-1\"}","id":null})",
          R"({"call":"SurveyTracking.addTagByItemType","addTagByItemType":"diagnosis","tag":false,"itemId":"I-1"})",
      }));
  EXPECT_TRUE(dismissals.empty()) << "the end panel stays until it is closed";
}

TEST_F(PopupViewTest, ClosingFromAQuestionReportsBeforeClosing) {
  auto popup = showPopup();
  popup->chooseItem(tree.no, currentCard(*popup));
  popup->record()->data().setInteger1(Number::integer(0));
  popup->record()->data().setString1("No");

  popup->closeButtonClicked(currentCard(*popup));

  // Must hold before the first entry is read.
  ASSERT_EQ(dismissals.size(), 1u);
  EXPECT_EQ(dismissals[0].trackingCallsBefore, 2u) << "open, then the result, before the handler";
  EXPECT_EQ(tracking->calls.back().call, "SurveyTracking.result");
}

TEST_F(PopupViewTest, ClosingFromTheEndPanelMakesNoReport) {
  for (bool byTimeout : {false, true}) {
    SCOPED_TRACE(byTimeout ? "timeout" : "close button");
    dismissals.clear();
    auto popup = showPopup();
    popup->chooseItem(tree.yes, currentCard(*popup));
    auto end = std::dynamic_pointer_cast<SurveyEndView>(currentPanel(*popup));
    // Taken after the answer, whose own report is already counted, so any further call would come
    // from closing.
    const auto calls = tracking->calls.size();
    if (byTimeout)
      popup->timeout(end);
    else
      popup->endCloseButtonClicked(end);
    EXPECT_EQ(tracking->calls.size(), calls);
    EXPECT_EQ(dismissals.size(), 1u);
    // Lets the closed popup leave the window before the next round shows another one.
    RunLoop::main().runOneTurn();
  }
}

TEST_F(PopupViewTest, CloseHidesAtOnceCallsTheHandlerAndLeavesOnTheNextTurn) {
  auto popup = showPopup();
  EXPECT_TRUE(Target_Survey::isShownIn(*window));
  popup->chooseItem(tree.no, currentCard(*popup));
  window->layoutIfNeeded();
  auto card = currentCard(*popup);
  // Noted while the card is still laid out and visible, so the later taps aim at the very place
  // where its close button was.
  const CGPoint closePoint = test::centreOf(*card->closeButton());

  popup->close();

  ASSERT_EQ(dismissals.size(), 1u);
  EXPECT_TRUE(dismissals[0].inWindow) << "the handler runs before the removal";
  EXPECT_EQ(dismissals[0].alpha, 0) << "and after the popup has become invisible";
  EXPECT_FALSE(dismissals[0].interactive);
  EXPECT_EQ(popup->superview(), window) << "still there when close returns";
  EXPECT_TRUE(Target_Survey::isShownIn(*window)) << "a host showing again now would stack a second popup";

  // From close on, no touch reaches the popup or its panels, even before the removal.
  EXPECT_FALSE(window->sendTap(closePoint));
  // With the popup out of reach and no other view in the window, the touch falls through to the
  // window itself.
  EXPECT_EQ(window->hitTest(closePoint, nullptr), window);
  EXPECT_EQ(dismissals.size(), 1u);

  RunLoop::main().runOneTurn();
  EXPECT_FALSE(popup->superview());
  EXPECT_TRUE(window->subviews().empty());
  EXPECT_FALSE(Target_Survey::isShownIn(*window));
  EXPECT_FALSE(window->sendTap(closePoint));
  // The removal and the second tap do not call the handler again.
  EXPECT_EQ(dismissals.size(), 1u);
}

TEST_F(PopupViewTest, CloseWithoutHandlerStillLeaves) {
  auto popup = VIRodideView::create(tree.root);
  popup->showIn(window);
  popup->close();
  // Only the call is skipped when no handler is set. Hiding, blocking touches and the later
  // removal still happen.
  EXPECT_FALSE(popup->isUserInteractionEnabled());
  EXPECT_EQ(popup->alpha(), 0);
  RunLoop::main().runOneTurn();
  EXPECT_FALSE(popup->superview());
}

TEST_F(PopupViewTest, HandlerSetBeforeShowingIsUsedToo) {
  int calls = 0;
  auto popup = VIRodideView::create(tree.root);
  // The other order from showPopup, which sets its handler after showIn.
  popup->setDismissHandler([&calls] { ++calls; });
  popup->showIn(window);
  popup->close();
  EXPECT_EQ(calls, 1);
}

TEST_F(PopupViewTest, AfterClosingThePopupItsTreeAndItsViewsAreReleased) {
  std::vector<std::weak_ptr<UIView>> views;
  std::weak_ptr<SurveyData> weakData = tree.root;
  std::weak_ptr<SurveyItemGroup> weakFollowUp = tree.followUp;
  // Run after each step, because a replaced card is no longer in the tree by the next one. Views
  // that stay, such as the mask, are collected more than once, which does no harm.
  auto collect = [&views](const std::shared_ptr<UIView>& root) {
    for (auto& view : test::weakTree(root)) views.push_back(view);
  };
  {
    auto popup = showPopup();
    collect(popup);
    popup->chooseItem(tree.no, currentCard(*popup));
    collect(popup);
    popup->chooseItem((*tree.followUp->items())[1], currentCard(*popup));
    collect(popup);
    popup->endCloseButtonClicked(std::dynamic_pointer_cast<SurveyEndView>(currentPanel(*popup)));
  }
  // Drops the fixture's hold on the old survey. The popup may still hold it until the next turn
  // takes it out of the window.
  tree = Tree();
  RunLoop::main().runOneTurn();
  // Without this, a collect that found nothing would let the loop below pass with nothing checked.
  ASSERT_GT(views.size(), 10u);
  for (std::size_t i = 0; i < views.size(); ++i) EXPECT_TRUE(views[i].expired()) << "view " << i;
  EXPECT_TRUE(weakData.expired());
  EXPECT_TRUE(weakFollowUp.expired());
  // A negative time means that no timer is waiting.
  EXPECT_LT(RunLoop::main().timeToNextTimer(), 0) << "the end panel's timer went with it";
}

}  // namespace
}  // namespace DIZivadoVevadiro
