/*
 * Lays out survey answer buttons in a key window and checks their geometry, colours and titles.
 * The free helpers build an item and reach the picture and label through the order of the shell's
 * subviews. Most geometry tests make a window, build buttons with make, then call stack, which
 * adds, aligns, constrains and lays them out; only after that do frames mean anything. Expected
 * widths come from the label's own measurement, so no text width is hard-coded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SurveyTestFixture.h"
#include "model/SurveyItem.h"
#include "panels/SurveyHomeVerticalButton.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro::test {
namespace {

using DIZivadoVevadiro::platform::CGRect;
using DIZivadoVevadiro::platform::colorFromHex;
using DIZivadoVevadiro::platform::UIUserInterfaceStyle;

constexpr const char* kLongTitle = "No, that is not what my plant has at all, look again please";

// An empty title, a null colour or image=false leaves the item without that part. The tests for
// defaults rely on this.
std::shared_ptr<SurveyItem> answer(std::optional<std::string> title,
                                   std::shared_ptr<const DIZivadoVevadiro::platform::UIColor> color = nullptr,
                                   bool image = true) {
  auto item = SurveyItem::create();
  item->setTitle(std::move(title));
  item->setTextColor(std::move(color));
  if (image)
    item->setImage(
        DIZivadoVevadiro::platform::UIImage::imageNamed("icon_emoji_yes_diagnose", typeid(SurveyItem)));
  return item;
}

// Depends on the shell adding its picture first and its label second. If that order changed, the
// cast here and in labelOf would give null, and the tests would crash on it rather than fail with
// a message.
std::shared_ptr<DIZivadoVevadiro::platform::UIImageView> pictureOf(SurveyHomeVerticalButton& button) {
  return std::dynamic_pointer_cast<DIZivadoVevadiro::platform::UIImageView>(button.shell()->subviews().at(0));
}

std::shared_ptr<DIZivadoVevadiro::platform::UILabel> labelOf(SurveyHomeVerticalButton& button) {
  return std::dynamic_pointer_cast<DIZivadoVevadiro::platform::UILabel>(button.shell()->subviews().at(1));
}

class VerticalButtonTest : public SurveyTestFixture {
 protected:
  // Full-width 38-point buttons 10 apart in one container, the way the home panel stacks them.
  std::vector<std::shared_ptr<DIZivadoVevadiro::platform::UIButton>> stack(
      const std::vector<std::shared_ptr<DIZivadoVevadiro::platform::UIButton>>& buttons) {
    auto container = DIZivadoVevadiro::platform::UIView::create();
    window->addSubview(container);
    // The 82-point insets fix the button width: 375 - 164 = 211 on a 375 screen, 156 on a 320 one.
    // The capping cases depend on these widths.
    DIZivadoVevadiro::platform::activate({container->leading() == window->leading() + 82,
                                          container->trailing() == window->trailing() - 82,
                                          container->top() == window->top() + 100});
    // The buttons join the container before any constraint ties them to it or to each other,
    // because constrained views need a common ancestor, as in UIKit.
    for (const auto& b : buttons) container->addSubview(b);
    SurveyHomeVerticalButton::aligningButtons(buttons);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const auto& b = buttons[i];
      // The first button hangs from the container and each later one from its predecessor, so tops
      // fall at 0, 48, 96. Testing i == 0 first keeps buttons[i - 1] from being read before the
      // start.
      DIZivadoVevadiro::platform::activate(
          {i == 0 ? b->top() == container->top() : b->top() == buttons[i - 1]->bottom() + 10,
           b->leading() == container->leading(), b->trailing() == container->trailing(), b->height() == 38});
    }
    // Constraints turn into frames only here, so callers may read frames as soon as stack returns.
    window->layoutIfNeeded();
    return buttons;
  }

  static std::shared_ptr<SurveyHomeVerticalButton> make(const std::shared_ptr<SurveyItem>& item) {
    return SurveyHomeVerticalButton::buttonWithData(item);
  }

  // Picture, 10, and the title at full size.
  static double naturalGroupWidth(SurveyHomeVerticalButton& button) {
    // Measuring without a size limit gives the width the title would take unshrunk, so this is the
    // group's width only when nothing caps it.
    return 22 + 10 + labelOf(button)->sizeThatFits(std::nullopt).width;
  }
};

TEST_F(VerticalButtonTest, AlignedGroupsShareOnePictureColumnAndOneTitleEdge) {
  makeKeyWindow(375);
  auto yes = make(answer("Yes")), no = make(answer("Not right"));
  stack({yes, no});

  const CGRect button = frameOf(no), wide = frameOf(no->shell()), narrow = frameOf(yes->shell());
  // Guards the checks below: a 211-point button less two 48-point margins leaves 115 for the
  // group. A wider title would be capped, and the natural width would no longer be the right
  // expectation.
  ASSERT_LT(naturalGroupWidth(*no), button.width() - 2 * 48);  // room enough: nothing is capped
  // The widest title sets the common width. The narrower group is stretched to it, which puts both
  // pictures at the same x even though each group is centred.
  EXPECT_DOUBLE_EQ(wide.width(), naturalGroupWidth(*no));
  EXPECT_DOUBLE_EQ(narrow.width(), wide.width());
  EXPECT_DOUBLE_EQ(wide.midX(), button.midX());
  EXPECT_DOUBLE_EQ(frameOf(pictureOf(*yes)).minX(), frameOf(pictureOf(*no)).minX());
  EXPECT_DOUBLE_EQ(frameOf(labelOf(*yes)).minX(), frameOf(labelOf(*no)).minX());
  // The short title's label is widened to the common width.
  EXPECT_DOUBLE_EQ(frameOf(labelOf(*yes)).width(), frameOf(labelOf(*no)).width());

  // The row layout is checked for both buttons, so stretching the short one must not resize its
  // picture or move the gap.
  for (const auto& b : {yes, no}) {
    const CGRect own = frameOf(b), picture = frameOf(pictureOf(*b)), label = frameOf(labelOf(*b));
    EXPECT_EQ(picture.size, (DIZivadoVevadiro::platform::CGSize{22, 22}));
    EXPECT_DOUBLE_EQ(picture.midY(), own.midY());
    EXPECT_DOUBLE_EQ(label.midY(), own.midY());
    EXPECT_DOUBLE_EQ(label.minX(), picture.maxX() + 10);
  }
}

TEST_F(VerticalButtonTest, ASingleGroupIsCentredAtItsNaturalWidth) {
  makeKeyWindow(375);
  auto only = make(answer("Yes, right"));
  // A list of one still goes through aligningButtons, which must leave a lone group at its own
  // width.
  stack({only});
  const CGRect button = frameOf(only), group = frameOf(only->shell());
  EXPECT_DOUBLE_EQ(group.width(), naturalGroupWidth(*only));
  EXPECT_DOUBLE_EQ(group.midX(), button.midX());
  EXPECT_DOUBLE_EQ(frameOf(pictureOf(*only)).minX(), group.minX());
  EXPECT_DOUBLE_EQ(frameOf(labelOf(*only)).maxX(), group.maxX());
}

TEST_F(VerticalButtonTest, ATooLongTitleKeepsOneLineAndShrinksWithinTheMargins) {
  // The margin steps from 30 to 48 between 320 and 321, so both sides of that boundary are tested.
  // At 320 the group gets 156 - 60 = 96 points, of which 64 remain for the title after the picture
  // and gap.
  const struct { double screen, margin; } cases[] = {{320, 30}, {321, 48}, {375, 48}, {414, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    // Each case gets its own window and new buttons, since both the margin and the expected font
    // size follow the screen width.
    makeKeyWindow(c.screen);
    auto shortOne = make(answer("Yes"));
    auto longOne = make(answer(kLongTitle));
    stack({shortOne, longOne});
    const CGRect button = frameOf(longOne), group = frameOf(longOne->shell());
    EXPECT_DOUBLE_EQ(group.minX(), button.minX() + c.margin);
    EXPECT_DOUBLE_EQ(group.maxX(), button.maxX() - c.margin);
    // The short title alone would be centred further right; sharing the capped width moves its
    // start to the same margin.
    EXPECT_DOUBLE_EQ(frameOf(shortOne->shell()).minX(), group.minX());
    const auto label = labelOf(*longOne);
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    // Shrinking shows up in the fitting scale only; the label's font keeps its nominal size, which
    // is checked next.
    EXPECT_LT(label->fittingFontScale(), 1);
    // The nominal size scales down below 375 and stays level above it: 320 gives about 13.65,
    // while 375 and 414 both give 16.
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), 16 * std::min(c.screen, 375.0) / 375);
    EXPECT_EQ(label->font()->weight(), DIZivadoVevadiro::platform::UIFontWeightMedium);
  }
}

TEST_F(VerticalButtonTest, AlignmentStopsAtTheFirstOtherButton) {
  makeKeyWindow(375);
  auto before = make(answer("Yes"));
  auto plain =
      DIZivadoVevadiro::platform::UIButton::buttonWithType(DIZivadoVevadiro::platform::UIButtonType::Custom);
  auto after = make(answer("Not right"));
  stack({before, plain, after});
  // Aligned buttons would share a picture x. Here each group keeps its own width around its
  // centre, so the shorter "Yes" starts further right than "Not right".
  EXPECT_NE(frameOf(pictureOf(*before)).minX(), frameOf(pictureOf(*after)).minX());
  EXPECT_DOUBLE_EQ(frameOf(after->shell()).midX(), frameOf(after).midX());
}

TEST_F(VerticalButtonTest, OutlineAndTitleTakeTheAnswersColourOrTheGreenPair) {
  const struct {
    const char* what;
    UIUserInterfaceStyle style;
    bool ownColour;
    std::uint32_t border, titleLight, titleDark;
  } cases[] = {
      {"own colour, light", UIUserInterfaceStyle::Light, true, 0xFF6666, 0xFF6666, 0xFF6666},
      {"own colour, dark", UIUserInterfaceStyle::Dark, true, 0xFF6666, 0xFF6666, 0xFF6666},
      {"default, light", UIUserInterfaceStyle::Light, false, 0x30C29A, 0x30C29A, 0x3BA88A},
      {"default, dark", UIUserInterfaceStyle::Dark, false, 0x3BA88A, 0x30C29A, 0x3BA88A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeKeyWindow(375, 667, c.style);
    auto button = make(answer(
        "No", c.ownColour ? DIZivadoVevadiro::platform::kq_colorWithHexValue(0xFF6666, 1.0f) : nullptr));
    // The radius is half of the 38-point height used by stack. These buttons are never laid out,
    // so it has to be set without a frame.
    EXPECT_EQ(button->layer().cornerRadius, 19);
    EXPECT_EQ(button->layer().borderWidth, 1);
    // The border holds one plain colour, already picked for the window's style. The title colour
    // can still be resolved for either style, so both of its values are checked in every case.
    EXPECT_EQ(button->layer().borderColor, colorFromHex(c.border));
    const auto& color = labelOf(*button)->textColor();
    EXPECT_EQ(color->resolvedColor(UIUserInterfaceStyle::Light), colorFromHex(c.titleLight));
    EXPECT_EQ(color->resolvedColor(UIUserInterfaceStyle::Dark), colorFromHex(c.titleDark));
  }
}

TEST_F(VerticalButtonTest, KeepsTheTitleItWasMadeWith) {
  makeKeyWindow(375);
  auto item = answer("Yes");
  auto button = make(item);
  // Changing the item afterwards must reach neither the button's title nor its label.
  item->setTitle("Changed");
  EXPECT_EQ(button->title(), "Yes");
  EXPECT_EQ(labelOf(*button)->text(), "Yes");

  auto untitled = make(answer(std::nullopt));
  EXPECT_FALSE(untitled->title());
  // A missing title stays absent on the button, yet the label shows empty text.
  EXPECT_EQ(labelOf(*untitled)->displayedText(), "");
}

TEST_F(VerticalButtonTest, AMissingPictureStillKeepsItsPlace) {
  makeKeyWindow(375);
  auto button = make(answer("Yes", nullptr, false));
  stack({button});
  const CGRect picture = frameOf(pictureOf(*button));
  EXPECT_FALSE(pictureOf(*button)->image());
  // The picture view is there without an image and keeps its 22 points, so this title starts where
  // it would beside a real picture.
  EXPECT_EQ(picture.size, (DIZivadoVevadiro::platform::CGSize{22, 22}));
  EXPECT_DOUBLE_EQ(frameOf(labelOf(*button)).minX(), picture.maxX() + 10);
}

}  // namespace
}  // namespace DIZivadoVevadiro::test
