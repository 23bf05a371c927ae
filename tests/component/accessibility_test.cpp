// What the component gives a screen reader beyond the platform's defaults.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "model/SurveyData.h"
#include "model/SurveyEnd.h"
#include "model/SurveyItemGroup.h"
#include "panels/SurveyAnswerOptionView.h"
#include "panels/SurveyHomeView.h"
#include "platform/router/Router.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIScrollView.h"
#include "popup/SurveyCloseButton.h"
#include "popup/VIRodideView.h"

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

// Every test reads the window through one screen reader whose life lies inside the window's: made
// after it, released before it.
class ComponentAccessibilityTest : public test::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    // The base SetUp makes the window, so the reader can only come after it. A test that calls
    // useScreen again gets another window and has to make another reader, as the reader stays with
    // the window it was given.
    screenReader = std::make_unique<ScreenReader>(window);
  }
  void TearDown() override {
    // The reader goes first, because the base teardown resets the process state and lets go of the
    // window.
    screenReader.reset();
    PopupTest::TearDown();
  }

  // Asks the reader for the list on each call, so what a test holds from an earlier call is a
  // snapshot from before any later layout, scroll or selection.
  std::vector<AccessibilityElement> elements() { return reader().elements(); }
  ScreenReader& reader() { return *screenReader; }

  std::unique_ptr<ScreenReader> screenReader;
};

TEST_F(ComponentAccessibilityTest, AnOptionRowIsOneButtonReadingItsWholeText) {
  auto row = SurveyAnswerOptionView::create();
  auto text = std::make_shared<NSMutableAttributedString>("The advice was too general");
  // The range starts at 15, after "The advice was ", and runs 11 characters over "too general" to
  // the end of the text at 26. The label so holds two differently styled runs, which must still be
  // read as one string.
  text->addAttributes({.font = UIFont::systemFontOfSize(15, UIFontWeightSemibold)}, {15, 11});
  row->contentLabel()->setAttributedText(text);
  mount(row);
  auto found = elements();
  ASSERT_EQ(found.size(), 1u);  // the check box, the label and the button are not read on their own
  EXPECT_EQ(found[0].view, row);
  EXPECT_EQ(found[0].label, "The advice was too general");
  EXPECT_EQ(accessibilityTraitNames(found[0].traits), (std::vector<std::string>{"button"}));
  EXPECT_EQ(found[0].frame, frameOf(row));

  // Activated, it is chosen; chosen, it says so and stays chosen when activated again.
  reader().focusNext();
  reader().activate();
  EXPECT_TRUE(row->selected());
  EXPECT_EQ(accessibilityTraitNames(row->accessibilityTraits()),
            (std::vector<std::string>{"button", "selected"}));
  // A second activation must not act as a toggle: here only setSelected(false) takes the
  // "selected" trait away again.
  reader().activate();
  EXPECT_TRUE(row->selected());
  row->setSelected(false);
  EXPECT_EQ(accessibilityTraitNames(row->accessibilityTraits()), (std::vector<std::string>{"button"}));
}

TEST_F(ComponentAccessibilityTest, EmojiButtonsReadTheirTitlesAndNotTheirPictures) {
  // Without a picture the items would be plain text and the test would prove nothing about
  // pictures, so a failed lookup ends it here.
  auto picture = UIImage::imageNamed("icon_emoji_yes_diagnose", typeid(SurveyHomeView));
  ASSERT_TRUE(picture);
  auto one = SurveyItem::itemWithTitle("Yes", picture, std::nullopt, "1");
  auto two = SurveyItem::itemWithTitle("No", picture, std::nullopt, "0");
  // The number of items picks the layout under test: two give the pills, one gives the single
  // emoji button.
  for (const auto& items : {SurveyItemGroup::ItemList{one, two}, SurveyItemGroup::ItemList{one}}) {
    SCOPED_TRACE(items.size() == 2 ? "pills" : "one emoji button");
    auto group = SurveyItemGroup::create();
    group->setIsHome(true);
    group->setTitle("Right?");
    group->setItems(std::make_shared<SurveyItemGroup::ItemList>(items));
    auto panel = SurveyHomeView::create(group);
    mount(panel);
    std::vector<std::string> heard;
    for (const auto& element : elements()) heard.push_back(element.label.value_or("<none>"));
    EXPECT_EQ(heard, items.size() == 2 ? (std::vector<std::string>{"Right?", "Yes", "No"})
                                       : (std::vector<std::string>{"Right?", "Yes"}));
    // Both passes mount into the same window; a panel left behind would be heard again in the next
    // pass.
    panel->removeFromSuperview();
  }
  auto panel = SurveyHomeView::create(SurveyItemGroup::create());
  // This button is never mounted, so its label and element flag are asked of it directly and not
  // through the reader.
  auto standAlone = panel->createVerticalEmojiButtonWithData(one);
  EXPECT_EQ(standAlone->accessibilityLabel(), "Yes");
  EXPECT_TRUE(standAlone->isAccessibilityElement());
}

TEST_F(ComponentAccessibilityTest, TheCloseLabelFollowsTheFirstPreferredLanguage) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  struct Case {
    const char* what;
    // A null Value stands for a missing key, which differs from a stored list with no entries.
    Value languages;
    const char* label;
  } cases[] = {
      {"no list", Value(), "Close"},
      {"an empty list", Value(Array{}), "Close"},
      {"a first entry that is no text", Value(Array{Value(1), Value("fr-FR")}), "Close"},
      {"only the first entry counts", Value(Array{"it-IT", "fr-FR"}), "Close"},
      {"a language alone", Value(Array{"ja"}), "閉じる"},
      {"script and region", Value(Array{"zh-Hant-TW"}), "关闭"},
      {"a prefix is not the language", Value(Array{"french"}), "Close"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share the one defaults store. Each removes or overwrites the key, so none sees the
    // language of the case before it.
    if (c.languages.isNull()) {
      defaults.removeObjectForKey("AppleLanguages");
    } else {
      defaults.setObject(c.languages, "AppleLanguages");
    }
    EXPECT_EQ(surveyCloseButtonLabel(), c.label);
  }
}

TEST_F(ComponentAccessibilityTest, TheEndPanelAnnouncesOnlyTheTextsItShows) {
  auto root = SurveyData::create();
  auto home = SurveyItemGroup::create();
  home->setIsHome(true);
  home->setTitle("Right?");
  auto yes = SurveyItem::itemWithTitle("Yes", nullptr, std::nullopt, "1");
  auto no = SurveyItem::itemWithTitle("No", nullptr, std::nullopt, "0");
  home->setItems(std::make_shared<SurveyItemGroup::ItemList>(SurveyItemGroup::ItemList{yes, no}));
  auto end = SurveyEnd::create();
  end->setTitle("Thanks");
  end->setDesc("");
  root->setGroup(home);
  root->setEnd(end);

  auto popup = VIRodideView::create(root);
  popup->showIn(window);
  // The reader takes the new screen in at the next turn.
  RunLoop::main().runOneTurn();
  EXPECT_EQ(reader().focusedView()->accessibilityLabel(), "Right?");
  while (reader().focusedView()->accessibilityLabel() != "Yes") ASSERT_TRUE(reader().focusNext());
  reader().activate();
  // The title is heard once, as focus lands on it; the empty description is not announced.
  EXPECT_EQ(reader().takeAnnouncements(), (std::vector<std::string>{}));
  EXPECT_EQ(reader().focusedView()->accessibilityLabel(), "Thanks");
  EXPECT_EQ(accessibilityTraitNames(reader().focusedView()->accessibilityTraits()),
            (std::vector<std::string>{"header"}));
}

TEST_F(ComponentAccessibilityTest, AScrolledOptionListIsReadAndAnsweredInOrder) {
  useScreen(320, 568);
  // useScreen replaced the window, and the reader from SetUp still belongs to the old one.
  screenReader = std::make_unique<ScreenReader>(window);
  Array options;
  for (int i = 0; i < 30; ++i)
    options.push_back(Dictionary{{"value", "Option " + std::to_string(i) +
                                               ": the leaves turned yellow at the "
                                               "edges and then brown"}});
  Dictionary content{{"submitText", "Submit"},
                     {"endTitle", "Thanks"},
                     {"homeTitle", "Right?"},
                     {"homeYesOption", "Yes"},
                     {"homeNoOption", "No"},
                     {"noPanelDesc", "What was wrong?"},
                     {"noPanelOption", std::move(options)}};
  HostCallback callback = [](const std::optional<Dictionary>&) {};
  Router::shared().perform("DIZivadoVevadiro.Target_Survey", "Action_Show:",
                           Dictionary{{"content", std::move(content)}, {"callback", callback}});
  // The popup needs a turn before the reader focuses in it. The walk to "No" asserts each step, so
  // a missing button ends the test instead of looping forever.
  RunLoop::main().runOneTurn();
  while (reader().focusedView()->accessibilityLabel() != "No") ASSERT_TRUE(reader().focusNext());
  reader().activate();

  // Question, thirty options, submit and close, one after another however far the list is scrolled.
  std::vector<std::string> heard;
  // The body runs before the first step, so the question that already has focus is heard too;
  // focusNext answering false at the last element ends the walk.
  do {
    const auto index = reader().focusedIndex();
    ASSERT_TRUE(index);
    // The list is fetched anew each time, since moving focus can scroll the options and an index
    // only fits the list of that moment.
    const auto element = elements()[*index];
    heard.push_back(element.label.value_or(""));
    // The question is heard first and the options 2nd to 31st, so the 31st is "Option 29", kept at
    // heard[30].
    if (heard.size() == 31) {
      // The last option, below the fold at first: focus brought it into sight, so a tap reaches it.
      std::shared_ptr<UIView> area = element.view->superview();
      while (area && !std::dynamic_pointer_cast<UIScrollView>(area)) area = area->superview();
      ASSERT_TRUE(area);
      EXPECT_GT(area->bounds().origin.y, 0) << "scrolled";
      reader().activate();
      EXPECT_EQ(accessibilityTraitNames(element.view->accessibilityTraits()),
                (std::vector<std::string>{"button", "selected"}));
    }
  } while (reader().focusNext());
  // One question, thirty options, submit and close make 33. The fixed indexes below rely on it.
  ASSERT_EQ(heard.size(), 33u);
  EXPECT_EQ(heard.front(), "What was wrong?");
  EXPECT_EQ(heard[31], "Submit");
  EXPECT_EQ(heard[32], "Close");
  const std::string chosen = heard[30];
  // The walk ended on "Close", so one step back is "Submit", which sends the option selected
  // during the walk.
  ASSERT_TRUE(reader().focusPrevious());
  reader().activate();
  EXPECT_EQ(reader().focusedView()->accessibilityLabel(), "Thanks");
  const auto lines = trackingLines();
  ASSERT_GE(lines.size(), 2u);
  // The option's text has no quotes or backslashes, so it stands in the JSON line unescaped and a
  // plain search finds it whatever the other fields hold.
  EXPECT_NE(lines[1].find("\"string2\":\"" + chosen + "\""), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace DIZivadoVevadiro
