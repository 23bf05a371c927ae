// Where a button's picture and title sit, and how a title that does not fit is cut.

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "SurveyTestFixture.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "model/SurveyItemGroup.h"
#include "panels/SurveyChoiceView.h"
#include "panels/SurveyHomeView.h"
#include "platform/router/Router.h"
#include "platform/ui/TextLayout.h"

namespace DIZivadoVevadiro::test {
namespace {

using DIZivadoVevadiro::platform::UIUserInterfaceLayoutDirection;

// Builds the group by hand, since the manager's home question has two answers and these tests need
// a button that stands alone. The title is short so that the answer is what varies.
std::shared_ptr<SurveyItemGroup> oneAnswerGroup(const std::string& answer) {
  auto item = SurveyItem::create();
  item->setTitle(answer);
  item->setEventName("1");
  item->setImage(
      DIZivadoVevadiro::platform::UIImage::imageNamed("icon_emoji_yes_diagnose", typeid(SurveyItem)));
  auto group = SurveyItemGroup::create();
  group->setIsHome(true);
  group->setTitle("Q");
  group->setItems(std::make_shared<SurveyItemGroup::ItemList>(SurveyItemGroup::ItemList{item}));
  return group;
}

// Whether the label's text, laid out in its bounds, had to be cut by Pango.
bool drawnEllipsized(const DIZivadoVevadiro::platform::UILabel& label) {
  // The layout is rebuilt from the label's current width and font scale, so the label must already
  // have been laid out; before that its bounds say nothing about the final cut.
  PangoLayout* layout = DIZivadoVevadiro::platform::createLabelLayout(
      DIZivadoVevadiro::platform::measureContext(), label, label.bounds().width(), label.fittingFontScale(),
      DIZivadoVevadiro::platform::UIUserInterfaceStyle::Light);
  bool cut = pango_layout_is_ellipsized(layout);
  // The layout belongs to this function and is released here, after the flag has been read from
  // it.
  g_object_unref(layout);
  return cut;
}

class ButtonTitleTest : public SurveyTestFixture {};

TEST_F(ButtonTitleTest, OneAnswerButtonPutsItsPictureOnTheLeadingSide) {
  const struct {
    const char* what;
    const char* language;
    UIUserInterfaceLayoutDirection direction;
  } cases[] = {
      {"english, left to right", "en-US", UIUserInterfaceLayoutDirection::LeftToRight},
      {"arabic, right to left", "ar-SA", UIUserInterfaceLayoutDirection::RightToLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The language and the window's direction are set before the panel is created, so the views
    // are built and laid out under the settings of this case.
    DIZivadoVevadiro::platform::NSUserDefaults::standardUserDefaults().setObject(
        DIZivadoVevadiro::platform::Array{c.language}, "AppleLanguages");
    makeKeyWindow(375, 667, DIZivadoVevadiro::platform::UIUserInterfaceStyle::Light, c.direction);
    // The same answer, mixing Arabic and Latin letters, is used in both cases. The expected side
    // can then come only from the layout direction, not from a different text.
    auto panel = SurveyHomeView::create(oneAnswerGroup("\u0646\u0639\u0645 yes"));
    mount(panel);
    const auto& button = panel->optionalViews().at(0);
    DIZivadoVevadiro::platform::CGRect picture = frameOf(button->imageView());
    DIZivadoVevadiro::platform::CGRect title = frameOf(button->titleLabel());
    // An empty frame could meet the distance checks below without anything being visible, so both
    // widths must be positive first.
    ASSERT_GT(picture.width(), 0);
    ASSERT_GT(title.width(), 0);
    // The picture is pushed 6 points away from the title in both directions.
    if (c.direction == UIUserInterfaceLayoutDirection::RightToLeft)
      EXPECT_GE(picture.minX() - title.maxX(), 6 - 1e-9);
    else
      EXPECT_GE(title.minX() - picture.maxX(), 6 - 1e-9);
    // Looks at the middle of the picture and title taken together. Moving the picture alone by 6
    // points shifts the outer edge by 6 and the middle by 3, so the pair cannot sit exactly on the
    // button's centre; up to 6 points are allowed.
    EXPECT_NEAR((std::min(picture.minX(), title.minX()) + std::max(picture.maxX(), title.maxX())) / 2,
                frameOf(button).midX(), 6 + 1e-9);
  }
}

// The title has the button's whole width: a title that fits it shows whole, a longer one is cut.
TEST_F(ButtonTitleTest, SubmitTitleUsesTheButtonsWidthAndStaysCentred) {
  // Two titles that fit the button and two that do not, the last in a right-to-left script, so
  // cutting is tested in both writing directions.
  for (const char* submit :
       {"Submit", "Send your answer now",
        "Send my answer to the team that made this diagnosis so they can improve it",
        "\u0623\u0631\u0633\u0644 \u0625\u062c\u0627\u0628\u062a\u064a \u0625\u0644\u0649 "
        "\u0627\u0644\u0641\u0631\u064a\u0642 \u0627\u0644\u0630\u064a \u0623\u0639\u062f "
        "\u0647\u0630\u0627 \u0627\u0644\u062a\u0634\u062e\u064a\u0635"}) {
    SCOPED_TRACE(submit);
    makeKeyWindow(375);
    // The text on the button comes from the context. The group's own submit title, set below, only
    // has to be non-empty for the button to exist.
    SurveyDiagnoseData::shared().setSubmitText(submit);
    auto group = SurveyDiagnoseManager::noChoiceGropData();
    group->setSubmimtTitle("Submit");
    auto panel = SurveyChoiceView::create(group);
    mount(panel);
    auto button = panel->submitButton();
    ASSERT_TRUE(button);
    DIZivadoVevadiro::platform::CGRect pill = frameOf(button);
    DIZivadoVevadiro::platform::CGRect title = frameOf(button->titleLabel());
    // The button keeps this width whatever the title, which is why a long title has to be cut
    // instead of widening it.
    ASSERT_EQ(pill.width(), 164);
    EXPECT_GE(title.minX(), pill.minX() - 1e-9);
    EXPECT_LE(title.maxX(), pill.maxX() + 1e-9);
    EXPECT_NEAR(title.midX(), pill.midX(), 1e-9);
    // The limit is 20 bytes, the length of the second title, which itself still counts as short.
    // Sizes are in bytes and not letters, but both long titles are far above 20 either way.
    const bool long_ = std::string(submit).size() > std::string("Send your answer now").size();
    EXPECT_EQ(drawnEllipsized(*button->titleLabel()), long_);
    EXPECT_EQ(button->titleLabel()->textAlignment(), DIZivadoVevadiro::platform::NSTextAlignment::Center);
  }
}

// Every title and picture inside a button, the ones a button places itself as well as those layout
// places, has its edges on the main screen's pixel grid.
class ButtonPixelGridTest : public PopupTest {
 protected:
  // "What at where" for each one that does not.
  std::vector<std::string> offGrid(double scale) {
    // Pending layout has to finish first; otherwise the frames read below could be those of the
    // previous panel or scale.
    window->layoutIfNeeded();
    std::vector<std::string> found;
    // A coordinate is on the grid when it becomes a whole number of pixels. For example, 10.5
    // passes at 2x (21) but fails at 1x and at 3x (31.5). The small tolerance absorbs
    // floating-point error.
    const auto onGrid = [scale](double v) { return std::abs(v * scale - std::round(v * scale)) < 1e-6; };
    for (const auto& view : viewTree(window)) {
      const bool title = std::dynamic_pointer_cast<DIZivadoVevadiro::platform::UILabel>(view) != nullptr;
      const bool picture =
          std::dynamic_pointer_cast<DIZivadoVevadiro::platform::UIImageView>(view) != nullptr;
      bool inButton = false;
      // Climbs through all ancestors, not just the parent, so a label nested deeper in a button is
      // still found. Labels and pictures outside buttons are skipped.
      for (auto up = view->superview(); up && !inButton; up = up->superview())
        inButton = std::dynamic_pointer_cast<DIZivadoVevadiro::platform::UIButton>(up) != nullptr;
      if (!(title || picture) || !inButton) continue;
      // Window coordinates are needed because a whole-pixel frame inside a parent at a fractional
      // origin would still be off the grid on screen.
      const DIZivadoVevadiro::platform::CGRect f = windowFrame(*view);
      if (!onGrid(f.minX()) || !onGrid(f.minY()) || !onGrid(f.maxX()) || !onGrid(f.maxY()))
        found.push_back(std::string(title ? "title" : "picture") + " at " + std::to_string(f.minX()) + "," +
                        std::to_string(f.minY()) + " " + std::to_string(f.width()) + "x" +
                        std::to_string(f.height()));
    }
    return found;
  }
};

TEST_F(ButtonPixelGridTest, TitlesAndPicturesInsideButtonsSitOnThePixelGrid) {
  struct Screen {
    double width, height;
    DIZivadoVevadiro::platform::UIUserInterfaceIdiom idiom;
  };
  const Screen screens[] = {{320, 568, DIZivadoVevadiro::platform::UIUserInterfaceIdiom::Phone},
                            {375, 667, DIZivadoVevadiro::platform::UIUserInterfaceIdiom::Phone},
                            {414, 896, DIZivadoVevadiro::platform::UIUserInterfaceIdiom::Phone},
                            {768, 1024, DIZivadoVevadiro::platform::UIUserInterfaceIdiom::Pad}};
  // Three scales on four screens give twelve runs, since a position that is whole at one scale or
  // width can be fractional at another.
  for (double scale : {1.0, 2.0, 3.0}) {
    for (const auto& screen : screens) {
      SCOPED_TRACE(std::to_string(int(scale)) + "x on " + std::to_string(int(screen.width)));
      useScreen(screen.width, screen.height, screen.idiom);
      // The scale is set before anything is shown, so the panels are laid out for the same pixel
      // grid they are measured against.
      DIZivadoVevadiro::platform::UIScreen::mainScreen().setScale(scale);
      // Shows the real popup through the router, with the content given as plain dictionaries, so
      // buttons are measured where the popup places them. The callback does nothing because the
      // survey's result is not under test.
      DIZivadoVevadiro::platform::Router::shared().perform(
          "DIZivadoVevadiro.Target_Survey", "Action_Show:",
          DIZivadoVevadiro::platform::Dictionary{
              {"callback", DIZivadoVevadiro::platform::HostCallback(
                               [](const std::optional<DIZivadoVevadiro::platform::Dictionary>&) {})},
              {"content", DIZivadoVevadiro::platform::Dictionary{
                              {"diseaseId", "D-1"},
                              {"homeTitle", "Was the diagnosis right?"},
                              {"homeYesOption", "Yes"},
                              {"homeNoOption", "No"},
                              {"noPanelDesc", "What was wrong?"},
                              {"noPanelOption",
                               DIZivadoVevadiro::platform::Array{
                                   DIZivadoVevadiro::platform::Dictionary{{"value", "Cough"}},
                                   DIZivadoVevadiro::platform::Dictionary{{"value", "Fever"}}}},
                              {"submitText", "Submit"},
                              {"endTitle", "Thanks"}}}});
      // Comparing with an empty list, instead of asking whether it is empty, makes a failure print
      // each offending view with its frame.
      EXPECT_EQ(offGrid(scale), std::vector<std::string>{}) << "home";
      // The taps walk through the panels in order: No opens the follow-up, Fever enables Submit,
      // and Submit leads to the end panel. Each tap must succeed, or the next check would measure
      // the wrong panel.
      ASSERT_TRUE(tapText(*window, "No"));
      EXPECT_EQ(offGrid(scale), std::vector<std::string>{}) << "follow-up";
      ASSERT_TRUE(tapText(*window, "Fever"));
      ASSERT_TRUE(tapText(*window, "Submit"));
      EXPECT_EQ(offGrid(scale), std::vector<std::string>{}) << "end";
      // Moves the main run loop on, so that work scheduled after the end panel can run before a
      // bare panel is mounted.
      DIZivadoVevadiro::platform::RunLoop::main().advance(3);

      // The one-answer button places its picture and title itself, the picture shifted by 6 points.
      auto panel = SurveyHomeView::create(oneAnswerGroup("Yes, it was"));
      // 80.5 is a whole pixel only at 2x (161). At 1x and at 3x (241.5) it falls between pixels,
      // so the button has to round by its place in the window and not by its own origin.
      mount(panel, 80.5);
      EXPECT_EQ(offGrid(scale), std::vector<std::string>{}) << "one answer";
    }
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro::test
