// The user's own settings while a survey is shown: larger text, increased contrast, reduce motion and a
// running screen reader, with the escape gesture.

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "PopupTestSupport.h"
#include "model/SurveyData.h"
#include "model/SurveyEnd.h"
#include "model/SurveyItem.h"
#include "model/SurveyItemGroup.h"
#include "panels/SurveyAnswerOptionView.h"
#include "panels/SurveyChoiceView.h"
#include "panels/SurveyGradientButton.h"
#include "panels/SurveyHomeVerticalButton.h"
#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/foundation/Random.h"
#include "platform/render/Renderer.h"
#include "platform/router/Router.h"
#include "platform/ui/CAAnimation.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UserSettings.h"
#include "popup/SurveyEndView.h"
#include "popup/SurveyGroupView.h"
#include "popup/VIRodideView.h"
#include "support/Snapshot.h"

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

using test::Log;
using test::LogSink;

// Builds the survey that the router receives on each open(). The order of the options matters to
// the tests: "Something else" stands fourth, so its index counted from zero is 3, which is the
// number they look for in the log as "int2":3 after choosing it.
Dictionary content() {
  Array options;
  // The bold part is eight characters from position 4, so "The symptoms do not match mine" gives
  // "symptoms" and "Something else" gives "thing el". A value shorter than four characters would
  // make substr throw.
  for (const char* value : {"The symptoms do not match mine", "I already know a different cause",
                            "The advice was too general", "Something else"})
    options.push_back(Dictionary{{"value", value}, {"bold", std::string(value).substr(4, 8)}});
  return {
      {"diseaseId", "D-1"},
      {"itemIds", Array{"I-1"}},
      {"from", "result_page"},
      {"submitText", "Submit"},
      {"endTitle", "Thank you!"},
      {"endDesc", "Your answer helps us make the diagnosis better."},
      {"homeTitle", "Was this diagnosis right?"},
      {"homeYesOption", "Yes"},
      {"homeNoOption", "No"},
      {"noPanelDesc", "What was wrong with it?"},
      {"noPanelOption", std::move(options)},
  };
}

using test::Screen;

class UserSettingsTest : public test::PopupTest {
 public:
  // The base set-up runs first, then the sink is pointed at this test's log. A test that calls
  // resetProcessState() and afterwards reads the log installs its sink again.
  void SetUp() override {
    test::PopupTest::SetUp();
    SurveyTracking::setSink(std::make_shared<LogSink>(log));
  }

  // The whole set of settings is replaced, not merged with the one before. A test that wants to
  // keep a larger text while adding contrast has to name both, and an empty set puts every setting
  // back to its default.
  void applySettings(const UserSettings& settings) { window->setUserSettings(settings); }
  bool escape() { return window->performEscape(nullptr); }

  // Shows the survey through the router, as a host would, and lays the window out so that frames
  // can be read at once. A failed ASSERT here returns from this method alone; a caller that must
  // stop as well has to check HasFatalFailure().
  void open() {
    // The callback looks up the log member when it runs, not when it is made, so a test may put a
    // new log in place before opening. It writes into the same list as the tracking sink, which
    // lets tests check the order of events and callback together.
    HostCallback callback = [this](const std::optional<Dictionary>&) { log->push_back("callback"); };
    Router::shared().perform("DIZivadoVevadiro.Target_Survey",
                             "Action_Show:", Dictionary{{"content", content()}, {"callback", callback}});
    window->layoutIfNeeded();
    // The popup is taken to be the last subview of the window, so nothing else may be added on top
    // of it before this line.
    shown = std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
    ASSERT_TRUE(shown);
  }

  // Looked up anew on each call, because answering a question or changing the text size can put
  // another card in place. A pointer kept from an earlier call may therefore name a card that is
  // no longer shown.
  std::shared_ptr<UIView> panel() const { return shown->subviews().back(); }

  // Opens and answers its way to the screen, at rest.
  void openAt(Screen screen) {
    open();
    answerTo(screen);
    // Half a second lets the opening movement finish before frames are read. The manual clock
    // counts it towards the end panel's two seconds too, so a test that opens at the end screen
    // has about 1.5 seconds left before the timed close.
    RunLoop::main().advance(0.5);
    window->layoutIfNeeded();
  }

  // Finds the close button on either kind of card and taps its centre through the window.
  // Comparing the view that took the tap with the button shows that nothing lies over it; calling
  // the button directly would not show that.
  void tapCloseButton() {
    std::shared_ptr<UIButton> button;
    if (auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel())) button = card->closeButton();
    if (auto end = std::dynamic_pointer_cast<SurveyEndView>(panel())) button = end->closeButton();
    ASSERT_TRUE(button);
    window->layoutIfNeeded();
    ASSERT_EQ(window->sendTap(test::centreOf(*button)), button);
  }

  // Draws the window at two pixels per point, which is why the pixel code below multiplies points
  // by 2. The time is passed in, so a later moment can be drawn without advancing the run loop.
  // The next call replaces the renderer, so copy what you need from the surface before drawing
  // again.
  cairo_surface_t* render(double time) {
    renderer = std::make_unique<Renderer>(2);
    renderer->render(*window, time);
    return renderer->surface();
  }

  // Shared with the sink, which keeps its own pointer. Replacing this member does not redirect a
  // sink made earlier.
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<VIRodideView> shown;
  std::unique_ptr<Renderer> renderer;
};

// ---- Settings on the window ----

class CountingView : public UIView {
 public:
  static std::shared_ptr<CountingView> make() { return std::shared_ptr<CountingView>(new CountingView()); }
  // Reads the settings in effect during the call itself, so a test can tell that the new values
  // were already in force when the view was told, and not just some time later.
  void userSettingsDidChange() override {
    ++changes;
    seen = currentUserSettings();
  }
  int changes = 0;
  UserSettings seen;
};

TEST(UserSettings, TheTextScaleIsKeptInItsRange) {
  struct Case {
    double given, kept;
  };
  // Finite values outside the range go to the nearer end: 0.5 and -2 become 0.8, and 10 becomes
  // 3.2. NaN and both infinities have no sensible nearest end and give the standard 1 instead.
  const Case cases[] = {{1, 1},    {0.8, 0.8}, {3.2, 3.2},        {0.5, 0.8},    {10, 3.2},
                        {-2, 0.8}, {2, 2},     {std::nan(""), 1}, {INFINITY, 1}, {-INFINITY, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(clampTextScale(c.given), c.kept);
    auto window = UIWindow::create(CGRectMake(0, 0, 100, 100));
    // The same value goes in through a window, to show that the window stores the clamped scale
    // and not the one it was given.
    window->setUserSettings({.textScale = c.given});
    EXPECT_EQ(window->userSettings().textScale, c.kept);
  }
  // A plain TEST has no fixture around it, so the process-wide state is put back by hand before
  // the next test runs.
  DIZivadoVevadiro::resetProcessState();
}

TEST(UserSettings, TheNamedTextSizesRiseFromSmallerToTheLargestAccessibilitySize) {
  EXPECT_EQ(textScaleForContentSizeCategory(UIContentSizeCategory::Large), 1);
  // Starting from 0 lets the first size pass the same strict comparison as the others. The loop
  // walks the enum by its numbers, so the categories must stay declared without gaps, from the
  // smallest to the largest.
  double previous = 0;
  for (int i = 0; i <= static_cast<int>(UIContentSizeCategory::AccessibilityExtraExtraExtraLarge); ++i) {
    const double scale = textScaleForContentSizeCategory(static_cast<UIContentSizeCategory>(i));
    EXPECT_GT(scale, previous) << i;
    EXPECT_GE(scale, UserSettings::kMinTextScale);
    EXPECT_LE(scale, UserSettings::kMaxTextScale);
    previous = scale;
  }
}

TEST(UserSettings, AChangeReachesEveryViewOnceAtTheNextLayoutPass) {
  auto window = UIWindow::create(CGRectMake(0, 0, 100, 100));
  auto outer = CountingView::make(), inner = CountingView::make();
  window->addSubview(outer);
  outer->addSubview(inner);
  // The first layout is done before the settings change, so the count of 0 checked below also
  // shows that adding and laying out the views does not count as a change.
  window->layoutIfNeeded();

  window->setUserSettings({.textScale = 2, .increasedContrast = true});
  EXPECT_EQ(inner->changes, 0) << "not before the layout pass";
  EXPECT_TRUE(window->needsLayout());
  window->layoutIfNeeded();
  EXPECT_EQ(outer->changes, 1);
  EXPECT_EQ(inner->changes, 1);
  EXPECT_EQ(inner->seen.textScale, 2);
  EXPECT_TRUE(inner->seen.increasedContrast);
  EXPECT_TRUE(UIAccessibilityDarkerSystemColorsEnabled());

  // The same settings again change nothing.
  window->setUserSettings({.textScale = 2, .increasedContrast = true});
  // Even with a layout pass the count stays at 1: equal settings are compared and dropped, so
  // views do not rebuild for nothing.
  window->layoutIfNeeded();
  EXPECT_EQ(inner->changes, 1);
  DIZivadoVevadiro::resetProcessState();
  EXPECT_EQ(currentUserSettings(), UserSettings());
}

// The settings in effect are the key window's: another window (a backdrop drawn from a window of its
// own) that changes its appearance or settings leaves them alone, and a new key window brings its own.
TEST(UserSettings, TheSettingsInEffectAreTheKeyWindows) {
  auto key = UIWindow::create(CGRectMake(0, 0, 100, 100));
  key->setUserSettings({.textScale = 2});
  UIApplication::sharedApplication().setKeyWindow(key);
  auto other = UIWindow::create(CGRectMake(0, 0, 100, 100));
  other->setUserInterfaceStyle(UIUserInterfaceStyle::Dark);
  other->layoutIfNeeded();
  // Contrast is set on a window that is not the key one. Comparing whole settings below would
  // catch both a lost text scale and a contrast that leaked in.
  other->setUserSettings({.increasedContrast = true});
  other->layoutIfNeeded();
  EXPECT_EQ(currentUserSettings(), UserSettings{.textScale = 2});

  UIApplication::sharedApplication().setKeyWindow(other);
  // Nothing is carried over from the former key window: the scale is back at its default although
  // it was 2 a moment ago.
  EXPECT_EQ(currentUserSettings(), UserSettings{.increasedContrast = true});
  DIZivadoVevadiro::resetProcessState();
}

// ---- Larger text ----

// Every label shown whole: no ellipsis, no shrinking below the user's size, not taller than its frame.
void expectNoTextCut(UIView& root) {
  // Walks the whole tree below the root and measures each visible label that has text. The root
  // must be owned by a shared_ptr, since shared_from_this() is called on it.
  for (const auto& view : test::viewTree(root.shared_from_this())) {
    auto label = std::dynamic_pointer_cast<UILabel>(view);
    if (!label || label->isHidden() || label->displayedText().empty()) continue;
    SCOPED_TRACE(label->displayedText());
    EXPECT_EQ(label->fittingFontScale(), 1) << "shrunk";
    // The text is laid out again at the label's present width and full font scale, so the check
    // rests on what the text needs and not on what the label says about itself. The caller owns
    // the returned layout and has to release it.
    PangoLayout* layout =
        createLabelLayout(measureContext(), *label, label->bounds().width(), 1, UIUserInterfaceStyle::Light);
    EXPECT_FALSE(layoutIsCut(layout)) << "ellipsized";
    // One point of slack takes up rounding between the measured text and the frame.
    EXPECT_LE(layoutSize(layout).height, label->bounds().height() + 1) << "cut at the bottom";
    g_object_unref(layout);
  }
}

// The controls a finger can reach, at least 44 points each way.
void expectComfortableTargets(UIView& root) {
  for (const auto& view : test::viewTree(root.shared_from_this())) {
    // Plain buttons count only when their label is "Close"; any other control has to be one of the
    // three survey types named here. A new kind of control must be added to this list, or its size
    // goes unchecked.
    const bool target = std::dynamic_pointer_cast<SurveyHomeVerticalButton>(view) ||
                        std::dynamic_pointer_cast<SurveyAnswerOptionView>(view) ||
                        std::dynamic_pointer_cast<SurveyGradientButton>(view) ||
                        (std::dynamic_pointer_cast<UIButton>(view) && view->accessibilityLabel() == "Close");
    if (!target) continue;
    SCOPED_TRACE(view->accessibilityLabel().value_or("?"));
    EXPECT_GE(view->bounds().height(), kSurveyMinimumTarget);
    EXPECT_GE(view->bounds().width(), kSurveyMinimumTarget);
  }
}

TEST_F(UserSettingsTest, LargerTextWrapsWholeAndKeepsEveryAnswerReachable) {
  struct Device {
    const char* name;
    double width, height;
    UIUserInterfaceIdiom idiom;
  };
  const Device devices[] = {{"320-point phone", 320, 568, UIUserInterfaceIdiom::Phone},
                            {"tablet", 768, 1024, UIUserInterfaceIdiom::Pad}};
  for (const auto& device : devices) {
    for (double scale : {2.0, 3.2}) {
      for (Screen screen : {Screen::Home, Screen::Choice, Screen::End}) {
        SCOPED_TRACE(std::string(device.name) + " at " + std::to_string(scale) + ", screen " +
                     std::to_string(static_cast<int>(screen)));
        // Each round starts from a clean process state. The clock and the sink are set again after
        // the reset, and the text scale is in place before the survey opens, so the cards are
        // built for it from the start.
        DIZivadoVevadiro::resetProcessState();
        RunLoop::main().useManualClock(0);
        SurveyTracking::setSink(std::make_shared<LogSink>(log));
        useScreen(device.width, device.height, device.idiom);
        applySettings({.textScale = scale});
        openAt(screen);
        // An ASSERT that failed inside openAt() has ended just that helper. Stopping here keeps
        // the lines below from using a popup or card that was never shown.
        ASSERT_FALSE(HasFatalFailure());
        expectNoTextCut(*panel());
        expectComfortableTargets(*panel());
        // Card and close button stay inside the window; what does not fit scrolls.
        const CGRect card = test::windowFrame(*panel());
        EXPECT_GE(card.minY(), 0);
        EXPECT_LE(card.maxY(), device.height);
        // The texts are the user's size: 18 points screen-scaled, times the scale.
        if (screen == Screen::End) {
          auto title = test::labelShowing(window, "Thank you!");
          ASSERT_TRUE(title);
          EXPECT_DOUBLE_EQ(title->font()->pointSize(), surveyScaledSize(18) * scale);
        }
      }
    }
  }
}

TEST_F(UserSettingsTest, EveryPathCanBeAnsweredAtTheLargestTextOnTheSmallestPhone) {
  useScreen(320, 568);
  applySettings({.textScale = 3.2});
  open();
  tapAnswer("No");
  // Two options are tapped in turn to show that the second choice replaces the first: the log must
  // hold index 3, the last option.
  for (const char* option : {"The symptoms do not match mine", "Something else"}) tapAnswer(option);
  tapAnswer("Submit");
  ASSERT_TRUE(std::dynamic_pointer_cast<SurveyEndView>(panel()));
  // The end panel was made by the tap on Submit, so two seconds on the manual clock reach its
  // timed close, and the callback is the last entry.
  RunLoop::main().advance(2.0);
  EXPECT_EQ(log->back(), "callback");
  EXPECT_NE(
      std::find_if(log->begin(), log->end(),
                   [](const std::string& line) { return line.find("\"int2\":3") != std::string::npos; }),
      log->end())
      << "the last option chosen is the one reported";
}

// A home question with a single answer shows it in one wide pill; at larger text its title wraps there.
TEST_F(UserSettingsTest, ASingleHomeAnswerWrapsInItsPillAtLargerText) {
  useScreen(320, 568);
  applySettings({.textScale = 3.2});
  auto home = SurveyItemGroup::create();
  home->setIsHome(true);
  home->setTitle("Right?");
  auto only = SurveyItem::itemWithTitle("Yes, it was right", nullptr, std::nullopt, "1");
  home->setItems(std::make_shared<SurveyItemGroup::ItemList>(SurveyItemGroup::ItemList{only}));
  // This survey is built straight from the model and shown without the router, so no host callback
  // takes part. The popup is still stored in the member, because panel() reads it from there.
  shown = VIRodideView::create(test::homeOnlySurvey(home));
  shown->showIn(window);
  window->layoutIfNeeded();
  auto pill = test::findView<UIButton>(panel());
  ASSERT_TRUE(pill);
  expectNoTextCut(*panel());
  EXPECT_GT(pill->bounds().height(), 2 * pill->titleLabel()->font()->pointSize()) << "two lines or more";
  EXPECT_LE(test::windowFrame(*pill->titleLabel()).maxY(), test::windowFrame(*pill).maxY());
}

// A scale set while the survey is shown and put back: the frames are those it never left.
TEST_F(UserSettingsTest, TextScaleChangedWhileShownAndPutBackLeavesTheFramesAsTheyWere) {
  for (Screen screen : {Screen::Home, Screen::Choice, Screen::End}) {
    SCOPED_TRACE(static_cast<int>(screen));
    DIZivadoVevadiro::resetProcessState();
    RunLoop::main().useManualClock(0);
    // The options appear in a random order; a fixed seed gives the same order on every run, so a
    // failure can be repeated.
    Random::useSeed(kSeed);
    useScreen(375, 667);
    openAt(screen);
    // Frames are kept in tree order and in window coordinates, so a view also counts as moved when
    // one of its parents moved. The comparison below goes by index, which is why the number of
    // views is asserted first.
    std::vector<CGRect> before;
    for (const auto& view : test::viewTree(shown)) before.push_back(test::windowFrame(*view));

    applySettings({.textScale = 2, .increasedContrast = true});
    window->layoutIfNeeded();
    applySettings({});
    window->layoutIfNeeded();
    // The tree is read afresh, because a new text size can remake the card and the views seen
    // earlier may no longer be part of it.
    const auto views = test::viewTree(shown);
    ASSERT_EQ(views.size(), before.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
      const CGRect now = test::windowFrame(*views[i]);
      EXPECT_EQ(now, before[i]) << i << " " << typeid(*views[i]).name() << " "
                                << views[i]->accessibilityLabel().value_or("") << ": " << now.minY() << " "
                                << now.height() << " w " << now.width() << " was " << before[i].minY() << " "
                                << before[i].height() << " w " << before[i].width();
    }
  }
}

TEST_F(UserSettingsTest, TextScaleChangedWhileShownResizesTheTexts) {
  openAt(Screen::End);
  // The same label is read before and after the change. This relies on the end panel resizing its
  // texts in place, unlike the question card, which is made again.
  auto title = test::labelShowing(window, "Thank you!");
  ASSERT_TRUE(title);
  const double standard = title->font()->pointSize();
  const double height = title->bounds().height();
  applySettings({.textScale = 2});
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(title->font()->pointSize(), 2 * standard);
  EXPECT_GT(title->bounds().height(), height);
}

// Larger text turned on while the follow-up card is shown: the card is made again for it, with the same
// order and the same option chosen, and nothing is cut; turned off, it is as it was made.
TEST_F(UserSettingsTest, LargerTextTurnedOnWhileShownRemakesTheCardKeepingOrderAndChoice) {
  useScreen(320, 568);
  openAt(Screen::Choice);
  tapAnswer("Something else");
  // Reads the order from whichever card is showing at the time of the call, so the same lambda
  // serves the card before the change and the one after it.
  const auto order = [&] {
    std::vector<std::string> texts;
    for (const auto& item : std::dynamic_pointer_cast<SurveyGroupView>(panel())->contentView()->randomItems())
      texts.push_back(item->title().value_or(""));
    return texts;
  };
  const auto before = order();
  // Holding the old card keeps it alive, so its address cannot be used again for the new one and
  // the comparison of pointers below is reliable.
  const auto first = panel();
  // This is a copy of the entries, not of the pointer; a second pointer to the same log would
  // compare equal whatever was added.
  const auto eventsBefore = *log;

  applySettings({.textScale = 3.2});
  window->layoutIfNeeded();
  ASSERT_NE(panel(), first);
  EXPECT_TRUE(std::dynamic_pointer_cast<SurveyGroupView>(panel())->builtForLargerText());
  EXPECT_EQ(order(), before);
  EXPECT_EQ(*log, eventsBefore) << "no event for a new look";
  expectNoTextCut(*panel());
  expectComfortableTargets(*panel());
  // The choice stands: submitting reports it.
  tapAnswer("Submit");
  ASSERT_TRUE(std::dynamic_pointer_cast<SurveyEndView>(panel()));
  EXPECT_NE(
      std::find_if(log->begin(), log->end(),
                   [](const std::string& line) { return line.find("\"int2\":3") != std::string::npos; }),
      log->end());
}

// Above the standard size, boxes, pictures, the close icon and the corners grow with the text, and
// every pill keeps fully rounded ends however tall its wrapped text makes it; the grown emoji leaves a
// short answer its one line, even on the narrowest phone.
TEST_F(UserSettingsTest, BoxesPicturesAndCornersGrowWithTheText) {
  for (const auto& [scale, screenWidth, screenHeight] :
       {std::tuple{1.0, 375, 667}, std::tuple{1.35, 375, 667}, std::tuple{2.0, 375, 667},
        std::tuple{3.2, 375, 667}, std::tuple{3.2, 320, 568}}) {
    SCOPED_TRACE(std::to_string(scale) + " at " + std::to_string(screenWidth));
    DIZivadoVevadiro::resetProcessState();
    RunLoop::main().useManualClock(0);
    useScreen(screenWidth, screenHeight);
    applySettings({.textScale = scale});
    openAt(Screen::Home);
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
    ASSERT_TRUE(card);
    EXPECT_DOUBLE_EQ(card->contentView()->layer().cornerRadius, 4 * scale);
    std::vector<std::shared_ptr<UIView>> pills;
    for (const auto& view : test::viewTree(panel())) {
      auto button = std::dynamic_pointer_cast<UIButton>(view);
      // A border marks a button as an answer pill; the close button and other plain buttons are
      // passed over.
      if (!button || button->layer().borderWidth <= 0) continue;
      pills.push_back(button);
      const double height = test::windowFrame(*button).height();
      // At the standard size the radius is the fixed 19 points. At any larger scale it follows the
      // pill, so one that has grown to 80 points must have a radius of 40.
      EXPECT_DOUBLE_EQ(button->layer().cornerRadius, scale == 1 ? 19 : height / 2) << "a pill stays a pill";
      // The emoji: the picture inside the pill.
      bool sawPicture = false;
      for (const auto& inside : test::viewTree(button)) {
        auto picture = std::dynamic_pointer_cast<UIImageView>(inside);
        if (!picture || !picture->image()) continue;
        sawPicture = true;
        // The picture is 22 points wide at the standard size, so at a scale of 3.2 it should
        // measure 70.4, give or take a point.
        EXPECT_NEAR(test::windowFrame(*picture).width(), 22 * scale, 1) << "the emoji";
      }
      EXPECT_TRUE(sawPicture);
      for (const auto& inside : test::viewTree(button)) {
        auto label = std::dynamic_pointer_cast<UILabel>(inside);
        if (!label || label->displayedText().empty()) continue;
        PangoLayout* layout = createLabelLayout(measureContext(), *label, label->bounds().width(), 1,
                                                UIUserInterfaceStyle::Light);
        EXPECT_EQ(pango_layout_get_line_count(layout), 1) << label->displayedText();
        g_object_unref(layout);
      }
    }
    // Besides counting Yes and No, this keeps the loop above from passing because it found no pill
    // to check.
    EXPECT_EQ(pills.size(), 2u);

    tapAnswer("No");
    RunLoop::main().advance(0.5);
    window->layoutIfNeeded();
    card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
    ASSERT_TRUE(card);
    const auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView());
    ASSERT_TRUE(choice);
    for (const auto& row : choice->optionViews())
      EXPECT_NEAR(test::windowFrame(*row->checkBox()).width(), 14 * scale, 0.5) << "the check box";
    const auto close = card->closeButton();
    ASSERT_TRUE(close);
    // The icon stops growing at twice its size: 28 points become 56 at a scale of 2 and stay 56 at
    // 3.2, while the check boxes go on growing to 44.8.
    EXPECT_NEAR(test::windowFrame(*close->imageView()).width(), 28 * std::min(scale, 2.0), 1)
        << "the close icon";
    // The button around the icon may be 40 points wide at the standard size, but has to reach 44
    // as soon as the text is larger.
    EXPECT_GE(test::windowFrame(*close).width(), scale == 1 ? 40 : 44);
    const auto submit = choice->submitButton();
    EXPECT_DOUBLE_EQ(submit->layer().cornerRadius, test::windowFrame(*submit).height() / 2);
  }
}

// Contrast and motion keep the card; another text size remakes it, since its boxes grow with the text.
TEST_F(UserSettingsTest, AChangeThatKeepsTheSameLayoutKeepsTheCard) {
  applySettings({.textScale = 1.5});
  openAt(Screen::Choice);
  const auto card = panel();
  // The scale is repeated because settings are replaced as a whole; leaving it out would return it
  // to 1 and remake the card for the wrong reason.
  applySettings({.textScale = 1.5, .increasedContrast = true, .reduceMotion = true});
  window->layoutIfNeeded();
  EXPECT_EQ(panel(), card);
  applySettings({.textScale = 2, .increasedContrast = true, .reduceMotion = true});
  window->layoutIfNeeded();
  EXPECT_NE(panel(), card);
}

// ---- Increased contrast, measured from the drawn pixels ----

CGColor colourOf(const testsupport::Rgba& p) {
  return {p.r / 255.0, p.g / 255.0, p.b / 255.0, 1};
}

// The strongest contrast between any pixel inside `frame` (points) and `background`.
double strongestContrast(cairo_surface_t* surface, CGRect frame, CGColor background) {
  // 1 is the lowest ratio there is, so an empty frame fails any requirement. The maximum is taken
  // because a frame holds background and softened glyph edges as well as full-strength pixels, and
  // those alone show the real text colour.
  double best = 1;
  for (int y = static_cast<int>(frame.minY() * 2); y < static_cast<int>(frame.maxY() * 2); ++y)
    for (int x = static_cast<int>(frame.minX() * 2); x < static_cast<int>(frame.maxX() * 2); ++x)
      best = std::max(best, contrastRatio(colourOf(testsupport::pixelAt(surface, x, y)), background));
  return best;
}

// A text needs 4.5:1; from 18 points, or 14 bold, 3:1.
double neededFor(const UILabel& label) {
  const auto& font = label.font();
  // Text of 15 points needs 3:1 when its weight is at least 0.4 and 4.5:1 when it is lighter. A
  // label without a font gets the stricter ratio.
  const bool large = font && (font->pointSize() >= 18 || (font->pointSize() >= 14 && font->weight() >= 0.4));
  return large ? 3 : 4.5;
}

TEST_F(UserSettingsTest, IncreasedContrastMeetsEveryRatioInLightAndDark) {
  for (auto style : {UIUserInterfaceStyle::Light, UIUserInterfaceStyle::Dark}) {
    for (Screen screen : {Screen::Home, Screen::Choice, Screen::End}) {
      SCOPED_TRACE(std::string(style == UIUserInterfaceStyle::Dark ? "dark" : "light") + ", screen " +
                   std::to_string(static_cast<int>(screen)));
      DIZivadoVevadiro::resetProcessState();
      RunLoop::main().useManualClock(0);
      useScreen(375, 667, UIUserInterfaceIdiom::Phone, style);
      applySettings({.increasedContrast = true});
      openAt(screen);
      // Choosing an option enables the submit button, so its title is measured on the filled
      // gradient. The disabled look has a test of its own below.
      if (screen == Screen::Choice) tapAnswer("Something else");
      cairo_surface_t* surface = render(RunLoop::main().now());
      const CGRect card = test::windowFrame(*panel());
      // The card's own colour is sampled 2 points in from the left and 6 points down, which on the
      // question cards lies below the 4-point rounded corner.
      const CGColor face = colourOf(testsupport::pixelAt(surface, static_cast<int>(card.minX() * 2) + 4,
                                                         static_cast<int>(card.minY() * 2) + 12));

      for (const auto& view : test::viewTree(panel())) {
        auto label = std::dynamic_pointer_cast<UILabel>(view);
        if (!label || label->displayedText().empty()) continue;
        SCOPED_TRACE(label->displayedText());
        const CGRect frame = test::windowFrame(*label);
        if (auto button = std::dynamic_pointer_cast<SurveyGradientButton>(label->superview())) {
          // White on the gradient: against its lightest colour, just above the title.
          const CGRect pill = test::windowFrame(*button);
          CGColor lightest{0, 0, 0, 1};
          for (double x = frame.minX(); x < frame.maxX(); x += 1) {
            const CGColor c = colourOf(testsupport::pixelAt(surface, static_cast<int>(x * 2),
                                                            static_cast<int>((pill.minY() + 4) * 2)));
            if (relativeLuminance(c) > relativeLuminance(lightest)) lightest = c;
          }
          // The stricter 4.5:1 is asked for here whatever the size of the title.
          EXPECT_GE(strongestContrast(surface, frame, lightest), 4.5);
          continue;
        }
        EXPECT_GE(strongestContrast(surface, frame, face), neededFor(*label));
      }
      // Pill borders and the boxes of the rows against the card.
      for (const auto& view : test::viewTree(panel())) {
        CGRect edge;
        if (std::dynamic_pointer_cast<SurveyHomeVerticalButton>(view)) {
          const CGRect pill = test::windowFrame(*view);
          // A strip 2 points high along the top border, beginning half a point above it. Leaving
          // out 19 points at each end skips the rounded ends, so a pill 200 points wide is
          // measured over its middle 162.
          edge = CGRectMake(pill.minX() + 19, pill.minY() - 0.5, pill.width() - 38, 2);
        } else if (auto row = std::dynamic_pointer_cast<SurveyAnswerOptionView>(view)) {
          edge = test::windowFrame(*row->checkBox());
        } else {
          continue;
        }
        SCOPED_TRACE(view->accessibilityLabel().value_or("?"));
        EXPECT_GE(strongestContrast(surface, edge, face), 3);
      }
    }
  }
}

// The submit button under increased contrast, from the drawn pixels: enabled, its fill stands 3:1 from
// the card; disabled, it is an outline (3:1 from the card) around the card's own face, so the two
// states differ by shape, and their insides by the fill's 3:1 too.
TEST_F(UserSettingsTest, IncreasedContrastShowsTheSubmitButtonsFillAndStateInLightAndDark) {
  for (auto style : {UIUserInterfaceStyle::Light, UIUserInterfaceStyle::Dark}) {
    SCOPED_TRACE(style == UIUserInterfaceStyle::Dark ? "dark" : "light");
    DIZivadoVevadiro::resetProcessState();
    RunLoop::main().useManualClock(0);
    useScreen(375, 667, UIUserInterfaceIdiom::Phone, style);
    applySettings({.increasedContrast = true});
    openAt(Screen::Choice);
    const auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(
        std::dynamic_pointer_cast<SurveyGroupView>(panel())->contentView());
    ASSERT_TRUE(choice);
    // Takes a place in points and reads it from the surface passed in, because the test draws
    // three times and each drawing has a surface of its own.
    const auto pixel = [&](cairo_surface_t* surface, double x, double y) {
      return colourOf(testsupport::pixelAt(surface, static_cast<int>(x * 2), static_cast<int>(y * 2)));
    };
    const CGRect card = test::windowFrame(*panel());
    // Measured once and used for all three drawings, so the checks rely on the button staying
    // where it is when it is enabled and when the appearance changes.
    const CGRect pill = test::windowFrame(*choice->submitButton());
    // Left of the title, where the pill's straight part starts; and on the outline's middle line.
    const CGPoint inside{pill.minX() + pill.height() / 2 + 2, pill.midY()};
    const CGPoint outline{pill.midX(), pill.minY() + style::kSubmitOutlineWidth / 2};

    cairo_surface_t* surface = render(RunLoop::main().now());
    const CGColor face = pixel(surface, card.minX() + 2, card.minY() + 6);
    const CGColor disabledInside = pixel(surface, inside.x, inside.y);
    // Nearly 1 means the two colours are practically the same; the small margin allows for
    // rounding in the drawn pixels.
    EXPECT_LT(contrastRatio(disabledInside, face), 1.05) << "disabled: the card shows through";
    EXPECT_GE(contrastRatio(pixel(surface, outline.x, outline.y), face), 3) << "disabled: the outline";

    tapAnswer("Something else");
    // The surface from before the tap must not be read any more, as render() has replaced its
    // renderer. The colours taken from it are plain values and remain good to compare with.
    surface = render(RunLoop::main().now());
    const CGColor enabledInside = pixel(surface, inside.x, inside.y);
    EXPECT_GE(contrastRatio(enabledInside, face), 3) << "enabled: the fill against the card";
    EXPECT_GE(contrastRatio(enabledInside, disabledInside), 3) << "enabled against disabled";
    EXPECT_EQ(choice->submitButton()->alpha(), 1.0);

    // The other appearance chosen while the card shows: the fill is the one made for it.
    const auto other =
        style == UIUserInterfaceStyle::Light ? UIUserInterfaceStyle::Dark : UIUserInterfaceStyle::Light;
    window->setUserInterfaceStyle(other);
    window->layoutIfNeeded();
    surface = render(RunLoop::main().now());
    // The card changes colour with the appearance, so its face is sampled again; the earlier one
    // would be the wrong background for the new fill.
    const CGColor otherFace = pixel(surface, card.minX() + 2, card.minY() + 6);
    EXPECT_GE(contrastRatio(pixel(surface, inside.x, inside.y), otherFace), 3)
        << "after switching appearance";
  }
}

TEST_F(UserSettingsTest, WithoutIncreasedContrastTheColoursAreTheStandardOnes) {
  openAt(Screen::End);
  auto description = test::labelShowing(window, "Your answer helps us make the diagnosis better.");
  ASSERT_TRUE(description);
  EXPECT_EQ(description->textColor()->resolvedColor(UIUserInterfaceStyle::Light), colorFromHex(0x999999));
  EXPECT_EQ(description->textColor()->resolvedColor(UIUserInterfaceStyle::Dark), colorFromHex(0xCCCCCC));
  // Turned on while shown, the description darkens; turned off, it is the standard grey again.
  applySettings({.increasedContrast = true});
  window->layoutIfNeeded();
  // The standard grey 0x999999 reaches only about 2.85:1 on white, so this passes only if the
  // label took a darker colour while it was on screen.
  EXPECT_GE(contrastRatio(description->textColor()->resolvedColor(UIUserInterfaceStyle::Light),
                          colorFromHex(0xFFFFFF)),
            4.5);
  applySettings({});
  window->layoutIfNeeded();
  EXPECT_EQ(description->textColor()->resolvedColor(UIUserInterfaceStyle::Light), colorFromHex(0x999999));
}

// ---- Reduce motion ----

TEST_F(UserSettingsTest, WithReduceMotionNoFrameOfAnOpeningShowsAnotherScale) {
  applySettings({.reduceMotion = true});
  open();
  const double start = RunLoop::main().now();
  EXPECT_FALSE(panel()->layer().animating(start)) << "the card does not zoom";
  std::vector<unsigned char> rest;
  {
    // The picture one second after opening serves as the resting state. Its bytes are copied,
    // since each frame drawn in the loop below replaces the surface.
    cairo_surface_t* surface = render(start + 1);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    rest.assign(data,
                data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface));
  }
  for (double t : {0.0, 0.05, 0.1, 0.2}) {
    SCOPED_TRACE(t);
    cairo_surface_t* surface = render(start + t);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The frames are compared byte for byte, so a fade or a shift would fail here just as a zoom
    // would.
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), data));
  }
  // Moving on: the same again, and the end panel's timer still runs from the panel's making.
  tapAnswer("Yes");
  EXPECT_FALSE(panel()->layer().animating(RunLoop::main().now()));
  // The panel was made by the tap and the clock is manual, so 1.999 seconds stop just short of the
  // two-second close and the last thousandth reaches it.
  RunLoop::main().advance(1.999);
  EXPECT_NE(log->back(), "callback");
  RunLoop::main().advance(0.001);
  EXPECT_EQ(log->back(), "callback");
}

// The counterpart of the test above: it shows that animating() does report the zoom when motion is
// allowed, so the false result there means something.
TEST_F(UserSettingsTest, WithoutReduceMotionTheCardStillZooms) {
  open();
  EXPECT_TRUE(panel()->layer().animating(RunLoop::main().now()));
}

// ---- Time to read, and the escape gesture ----

TEST_F(UserSettingsTest, WithAScreenReaderTheThankYouPanelWaitsForTheUser) {
  applySettings({.screenReaderRunning = true});
  EXPECT_TRUE(UIAccessibilityIsVoiceOverRunning());
  openAt(Screen::End);
  auto end = std::dynamic_pointer_cast<SurveyEndView>(panel());
  ASSERT_TRUE(end);
  const Log before = *log;
  // Sixty seconds are far beyond the two after which the panel would otherwise close. Comparing
  // the whole log catches any event, not just the callback.
  RunLoop::main().advance(60);
  EXPECT_EQ(*log, before) << "no timed close";
  EXPECT_EQ(shown->superview(), window);
  EXPECT_EQ(shown->alpha(), 1);
}

// Timed close without a screen reader; close button and escape with one: the same events each time.
TEST_F(UserSettingsTest, ClosingTheWaitingPanelReportsExactlyAsTheTimedClose) {
  struct Way {
    const char* name;
    bool screenReader;
    std::function<void(UserSettingsTest&)> close;
  };
  // The timed way has to stay first, since its log becomes the pattern that the other two are
  // compared with.
  const Way ways[] = {
      {"timed", false, [](UserSettingsTest&) { RunLoop::main().advance(2.0); }},
      {"close button", true, [](UserSettingsTest& t) { t.tapCloseButton(); }},
      {"escape", true, [](UserSettingsTest& t) { EXPECT_TRUE(t.escape()); }},
  };
  std::optional<Log> timed;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    DIZivadoVevadiro::resetProcessState();
    RunLoop::main().useManualClock(0);
    // The same seed for each way keeps random choices alike, so a difference between the logs can
    // come only from the way of closing.
    Random::useSeed(kSeed);
    // Each way gets a log of its own, and the sink has to be made after it; a sink made earlier
    // would go on writing to the previous list.
    log = std::make_shared<Log>();
    SurveyTracking::setSink(std::make_shared<LogSink>(log));
    useScreen(375, 667);
    applySettings({.screenReaderRunning = way.screenReader});
    openAt(Screen::End);
    // Together with the half second in openAt() this makes 1.5 seconds, so the panel is still up
    // in all three cases when it is closed.
    RunLoop::main().advance(1);
    way.close(*this);
    // The popup leaves the window by the next turn of the run loop, so the subviews are checked
    // after that turn.
    RunLoop::main().runOneTurn();
    EXPECT_TRUE(window->subviews().empty()) << "the popup has left";
    // Ten more seconds would bring out a timer left running after a close by hand, as a second
    // callback or another event in the log.
    RunLoop::main().advance(10);
    if (!timed) {
      timed = *log;
      EXPECT_EQ(timed->back(), "callback");
    } else {
      EXPECT_EQ(*log, *timed);
    }
  }
}

TEST_F(UserSettingsTest, EscapeOnEveryCard) {
  // Home: nothing to close, nothing happens.
  open();
  const Log opened = *log;
  EXPECT_FALSE(window->performEscape(nullptr));
  EXPECT_EQ(*log, opened);
  EXPECT_EQ(shown->superview(), window);
  EXPECT_TRUE(shown->isUserInteractionEnabled());

  // The follow-up card closes as its close button does: the result goes out, then the callback.
  tapAnswer("No");
  EXPECT_TRUE(window->performEscape(nullptr));
  // Makes sure that the third entry from the end exists; with fewer entries the unsigned
  // subtraction below would wrap round to a huge index.
  ASSERT_GE(log->size(), 3u);
  EXPECT_NE(log->at(log->size() - 3).find("SurveyTracking.result"), std::string::npos);
  EXPECT_EQ(log->back(), "callback");
  // Closing: a second escape reaches nothing.
  const Log closed = *log;
  // Tried twice, once while the popup is closing and once after a turn of the run loop has let it
  // go. Neither may report anything again.
  EXPECT_FALSE(window->performEscape(nullptr));
  RunLoop::main().runOneTurn();
  EXPECT_FALSE(window->performEscape(nullptr));
  EXPECT_EQ(*log, closed);
}

TEST_F(UserSettingsTest, TheScreenReadersEscapeStartsAtItsFocus) {
  ScreenReader reader(window);
  applySettings({.screenReaderRunning = true});
  open();
  // The reader takes up a newly shown card during a turn of the run loop, so one turn is run after
  // opening and another after answering.
  RunLoop::main().runOneTurn();
  EXPECT_FALSE(reader.escape()) << "the home card";
  tapAnswer("Yes");
  RunLoop::main().runOneTurn();
  EXPECT_EQ(reader.focusedView()->accessibilityLabel(), "Thank you!");
  // Taking the announcements gives just the description. The title is missing from the list
  // because the reader speaks it through the focus, and announcing it as well would make it heard
  // twice.
  EXPECT_EQ(reader.takeAnnouncements(),
            (std::vector<std::string>{"Your answer helps us make the diagnosis better."}))
      << "the title is heard once, as focus lands on it";
  EXPECT_TRUE(reader.escape());
  EXPECT_EQ(log->back(), "callback");
  EXPECT_EQ(reader.focusedView(), nullptr) << "the popup is going; the host screen is reached again";
}

}  // namespace
}  // namespace DIZivadoVevadiro
