// Where a button's picture and title sit, and how a title that does not fit is cut.

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <memory>
#include <string>

#include "SurveyTestFixture.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "model/SurveyItemGroup.h"
#include "panels/SurveyChoiceView.h"
#include "panels/SurveyHomeView.h"
#include "platform/ui/TextLayout.h"

namespace DIZivadoVevadiro::test {
namespace {

using platform::UIUserInterfaceLayoutDirection;

std::shared_ptr<SurveyItemGroup> oneAnswerGroup(const std::string& answer) {
  auto item = SurveyItem::create();
  item->setTitle(answer);
  item->setEventName("1");
  item->setImage(platform::UIImage::imageNamed("icon_emoji_yes_diagnose", typeid(SurveyItem)));
  auto group = SurveyItemGroup::create();
  group->setIsHome(true);
  group->setTitle("Q");
  group->setItems(std::make_shared<SurveyItemGroup::ItemList>(SurveyItemGroup::ItemList{item}));
  return group;
}

// Whether the label's text, laid out in its bounds, had to be cut by Pango.
bool drawnEllipsized(const platform::UILabel& label) {
  PangoLayout* layout =
      platform::createLabelLayout(platform::measureContext(), label, label.bounds().width(),
                                  label.fittingFontScale(), platform::UIUserInterfaceStyle::Light);
  bool cut = pango_layout_is_ellipsized(layout);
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
    platform::NSUserDefaults::standardUserDefaults().setObject(platform::Array{c.language}, "AppleLanguages");
    makeKeyWindow(375, 667, platform::UIUserInterfaceStyle::Light, c.direction);
    auto panel = SurveyHomeView::create(oneAnswerGroup("\u0646\u0639\u0645 yes"));
    mount(panel);
    const auto& button = panel->optionalViews().at(0);
    platform::CGRect picture = frameOf(button->imageView());
    platform::CGRect title = frameOf(button->titleLabel());
    ASSERT_GT(picture.width(), 0);
    ASSERT_GT(title.width(), 0);
    // The picture is pushed 6 points away from the title in both directions.
    if (c.direction == UIUserInterfaceLayoutDirection::RightToLeft)
      EXPECT_GE(picture.minX() - title.maxX(), 6 - 1e-9);
    else
      EXPECT_GE(title.minX() - picture.maxX(), 6 - 1e-9);
    EXPECT_NEAR((std::min(picture.minX(), title.minX()) + std::max(picture.maxX(), title.maxX())) / 2,
                frameOf(button).midX(), 6 + 1e-9);
  }
}

TEST_F(ButtonTitleTest, SubmitTitleTooLongIsCutInsideTheStraightPartAndStaysCentred) {
  for (const char* submit :
       {"Submit", "Send my answer to the team that made this diagnosis so they can improve it",
        "\u0623\u0631\u0633\u0644 \u0625\u062c\u0627\u0628\u062a\u064a \u0625\u0644\u0649 "
        "\u0627\u0644\u0641\u0631\u064a\u0642 \u0627\u0644\u0630\u064a \u0623\u0639\u062f "
        "\u0647\u0630\u0627 \u0627\u0644\u062a\u0634\u062e\u064a\u0635"}) {
    SCOPED_TRACE(submit);
    makeKeyWindow(375);
    SurveyDiagnoseData::shared().setSubmitText(submit);
    auto group = SurveyDiagnoseManager::noChoiceGropData();
    group->setSubmimtTitle("Submit");
    auto panel = SurveyChoiceView::create(group);
    mount(panel);
    auto button = panel->submitButton();
    ASSERT_TRUE(button);
    platform::CGRect pill = frameOf(button);
    platform::CGRect title = frameOf(button->titleLabel());
    ASSERT_EQ(pill.width(), 164);
    EXPECT_GE(title.minX(), pill.minX() + 19 - 1e-9);
    EXPECT_LE(title.maxX(), pill.maxX() - 19 + 1e-9);
    EXPECT_NEAR(title.midX(), pill.midX(), 1e-9);
    const bool long_ = std::string(submit) != "Submit";
    EXPECT_EQ(drawnEllipsized(*button->titleLabel()), long_);
    EXPECT_EQ(button->titleLabel()->textAlignment(), platform::NSTextAlignment::Center);
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro::test
