/*
 * Solves small sets of constraints in a 375 by 667 window and compares the frames with ones worked
 * out by hand; the label tests at the end measure text without a window. A layout test adds its
 * views to the tree, activates constraints between them, then reads results through frameOf, which
 * runs the layout first. Most expected numbers follow directly from the constants in the
 * constraints, so changing one means working out the other again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro::platform {
namespace {

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { window = UIWindow::create(CGRectMake(0, 0, 375, 667)); }

  // Returns the view it was given, typed as T, so a test can create, attach and name a view in one
  // line.
  template <class T = UIView>
  std::shared_ptr<T> add(const std::shared_ptr<UIView>& parent, std::shared_ptr<T> view = T::create()) {
    parent->addSubview(view);
    return view;
  }
  // Lays the window out first, so constraints activated just before are already solved. The result
  // is in window coordinates, unlike the view's own frame, which is relative to its parent.
  CGRect frameOf(const std::shared_ptr<UIView>& v) {
    window->layoutIfNeeded();
    return v->convertRect(v->bounds(), nullptr);
  }
  // A positive lineHeight sends the text through kq_setText, which styles it; 0 leaves it as plain
  // text at the font's own line height.
  std::shared_ptr<UILabel> label(const std::string& text, long lines, double lineHeight = 0) {
    auto l = UILabel::create();
    l->setFont(UIFont::systemFontOfSize(16));
    l->setNumberOfLines(lines);
    if (lineHeight > 0)
      kq_setText(*l, text, lineHeight);
    else
      l->setText(text);
    return l;
  }

  std::shared_ptr<UIWindow> window;
};

// The centre is at 187.5 and the leading edge at 42, so half the width is 145.5 and the whole 291.
// Vertically, (667 - 100) / 2 gives 283.5.
TEST_F(LayoutTest, CentredCardWithInsetsAndFixedHeight) {
  auto card = add(window);
  activate({card->centerX() == window->centerX(), card->centerY() == window->centerY(),
            card->leading() == window->leading() + 42, card->height() == 100});
  EXPECT_EQ(frameOf(card), CGRectMake(42, 283.5, 291, 100));
}

// The box has no height of its own; the chain from its top to its bottom sets it: 24 + 38 + 10 +
// 38 + 24 = 134. The second child starts at 24 + 38 + 10 = 72 inside the box, which is 82 in the
// window.
TEST_F(LayoutTest, ChildrenStackAndSizeTheirContainer) {
  auto box = add(window);
  auto a = add(box), b = add(box);
  activate({box->top() == window->top() + 10, box->left() == window->left(), box->width() == 200,
            a->top() == box->top() + 24, a->leading() == box->leading(), a->trailing() == box->trailing(),
            a->height() == 38, b->top() == a->bottom() + 10, b->leading() == box->leading(),
            b->trailing() == box->trailing(), b->height() == 38, b->bottom() == box->bottom() - 24});
  EXPECT_EQ(frameOf(box), CGRectMake(0, 10, 200, 134));
  EXPECT_EQ(frameOf(b), CGRectMake(0, 82, 200, 38));
  EXPECT_EQ(b->frame(), CGRectMake(0, 72, 200, 38));  // in the container's coordinates
}

// A constraint takes a priority with the | operator; those without one are required.
TEST_F(LayoutTest, PrioritiesDecideBetweenWishes) {
  auto v = add(window);
  activate({v->left() == window->left(), v->top() == window->top(), v->height() == 10,
            (v->width() == 100) | 250, (v->width() == 60) | 750, v->width() >= 80});
  EXPECT_EQ(frameOf(v).width(), 80);  // the required minimum beats both wishes; 750 pulls it down to it
}

TEST_F(LayoutTest, HuggingLosesToCompressionResistance) {
  // Two images side by side, squeezed into 30 points: the one that resists more keeps its size.
  static constexpr std::string_view svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'></svg>";
  auto image = UIImage::imageWithSVG("box", {reinterpret_cast<const unsigned char*>(svg.data()), svg.size()});
  ASSERT_TRUE(image);
  auto p = add<UIImageView>(window, UIImageView::create(image));
  auto q = add<UIImageView>(window, UIImageView::create(image));
  // Two 20-point images need 40 points and have 30. Raising only the first one's resistance makes
  // the second give up all 10, instead of leaving the choice open.
  p->setContentCompressionResistancePriority(760, UILayoutConstraintAxis::Horizontal);
  activate({p->left() == window->left(), p->top() == window->top(), q->left() == p->right(),
            q->top() == window->top(), q->right() <= window->left() + 30});
  EXPECT_EQ(frameOf(p).size, (CGSize{20, 20}));
  EXPECT_EQ(frameOf(q).width(), 10);
}

// With the direction reversed, leading is the right edge and a positive constant moves inwards, to
// the left. The icon's left edge is at 375 - 16 - 22 = 337, and the text ends 10 points before
// that, starting at 277.
TEST_F(LayoutTest, RightToLeftMirrorsLeadingAndTrailing) {
  window->setLayoutDirection(UIUserInterfaceLayoutDirection::RightToLeft);
  auto icon = add(window), text = add(window);
  activate({icon->leading() == window->leading() + 16, icon->width() == 22, icon->height() == 22,
            icon->top() == window->top(), text->leading() == icon->trailing() + 10, text->width() == 50,
            text->height() == 20, text->top() == window->top(), text->trailing() <= window->trailing()});
  EXPECT_EQ(frameOf(icon), CGRectMake(375 - 16 - 22, 0, 22, 22));
  EXPECT_EQ(frameOf(text), CGRectMake(375 - 16 - 22 - 10 - 50, 0, 50, 20));
}

// Which of the two widths wins is left open. What matters is that one of them holds exactly, not a
// mixture, and that the unrelated height is still solved.
TEST_F(LayoutTest, ConflictingRequiredConstraintIsLeftOut) {
  auto v = add(window);
  activate({v->left() == window->left(), v->top() == window->top(), v->width() == 50, v->height() == 10,
            v->width() == 70});
  CGRect f = frameOf(v);
  EXPECT_TRUE(f.width() == 50 || f.width() == 70);
  EXPECT_EQ(f.height(), 10);
}

// A frame set by hand acts as fixed input for other views' constraints. The pinned view's top is 6
// + 50 + 20 = 76, and centring 40 points on the host's centre at 55 puts its left edge at 35.
TEST_F(LayoutTest, ViewsWithoutConstraintsKeepTheirFrames) {
  auto host = add(window);
  host->setFrame(CGRectMake(5, 6, 100, 50));
  auto pinned = add(host);
  activate({pinned->top() == host->bottom() + 20, pinned->centerX() == host->centerX(), pinned->width() == 40,
            pinned->height() == 40});
  EXPECT_EQ(frameOf(host), CGRectMake(5, 6, 100, 50));
  EXPECT_EQ(frameOf(pinned), CGRectMake(35, 76, 40, 40));
}

TEST_F(LayoutTest, WrappingLabelIsMeasuredAtItsSolvedWidth) {
  auto panel = add(window);
  auto text = add<UILabel>(panel, label(std::string(40, 'w') + " " + std::string(40, 'w'), 0, 24));
  // No width is given for the text: a 20-point inset on one side plus a shared centre implies the
  // same inset on the other, so 300 - 40 = 260. The panel's height in turn comes from the text's,
  // plus 32 above and below.
  activate({panel->left() == window->left(), panel->top() == window->top(), panel->width() == 300,
            text->top() == panel->top() + 32, text->leading() == panel->leading() + 20,
            text->centerX() == panel->centerX(), text->bottom() == panel->bottom() - 32});
  CGRect f = frameOf(text);
  EXPECT_EQ(f.width(), 260);
  // Each line is exactly the line height; the text needs several lines at this width.
  EXPECT_GE(f.height(), 48);
  EXPECT_EQ(std::fmod(f.height(), 24.0), 0);
  EXPECT_EQ(frameOf(panel).height(), f.height() + 64);
}

// Only the position is constrained, so the size has to come from the label's intrinsic content
// size.
TEST_F(LayoutTest, SingleLineLabelTakesItsNaturalSize) {
  auto l = add<UILabel>(window, label("Yes", 1));
  activate({l->left() == window->left(), l->top() == window->top()});
  CGSize natural = l->intrinsicContentSize();
  EXPECT_GT(natural.width, 10);
  EXPECT_EQ(frameOf(l).size, natural);
}

TEST(LabelTest, LineHeightShrinkAndEmptyText) {
  auto l = UILabel::create();
  l->setFont(UIFont::systemFontOfSize(18));
  l->setNumberOfLines(0);
  // Three lines at 24 points make 72, whatever the 18-point font's own line height is.
  kq_setText(*l, std::string("one\ntwo\nthree"), 24);
  EXPECT_EQ(l->sizeThatFits(std::nullopt).height, 72);
  EXPECT_EQ(l->displayedText(), "one\ntwo\nthree");
  // Without text the label takes no room at all, not even one line's height, and reports no text
  // rather than an empty string.
  kq_setText(*l, std::nullopt, 24);
  EXPECT_EQ(l->sizeThatFits(std::nullopt), (CGSize{0, 0}));
  EXPECT_FALSE(l->text());

  auto shrink = UILabel::create();
  shrink->setFont(UIFont::systemFontOfSize(16));
  shrink->setText(std::string(60, 'm'));
  shrink->setAdjustsFontSizeToFitWidth(true);
  double natural = shrink->sizeThatFits(std::nullopt).width;
  // Half the natural width needs a scale of about 0.5; the tolerance is there because the fitted
  // scale need not be exactly one half.
  shrink->setFrame(CGRectMake(0, 0, natural / 2, 20));
  EXPECT_NEAR(shrink->fittingFontScale(), 0.5, 0.03);
  // The floor of 0.8 is above the 0.5 that would fit, so the floor wins even though the text is
  // then too wide.
  shrink->setMinimumScaleFactor(0.8);
  EXPECT_DOUBLE_EQ(shrink->fittingFontScale(), 0.8);
  // With room to spare the scale stops at 1: text is shrunk to fit, never enlarged.
  shrink->setFrame(CGRectMake(0, 0, natural + 1, 20));
  EXPECT_DOUBLE_EQ(shrink->fittingFontScale(), 1);
}

// Shrink-to-fit scales are kept across labels; a label that differs in anything the search reads must
// not take another's scale.
TEST(LabelTest, ShrinkScaleIsNotSharedAcrossDifferentLabels) {
  const std::string text(60, 'm');
  auto make = [&](double fontSize) {
    auto l = UILabel::create();
    l->setFont(UIFont::systemFontOfSize(fontSize));
    l->setText(text);
    l->setAdjustsFontSizeToFitWidth(true);
    return l;
  };
  // Half of what the text needs at 16 points, so a 16-point label on one line has to shrink to
  // about 0.5.
  double width = make(16)->sizeThatFits(std::nullopt).width / 2;
  // Measured before the others, so that its scale is already there to be wrongly reused by them.
  auto first = make(16);
  first->setFrame(CGRectMake(0, 0, width, 20));
  double halved = first->fittingFontScale();
  ASSERT_NEAR(halved, 0.5, 0.03);

  auto same = make(16);
  auto smallerFont = make(8);
  auto smallerRun = make(16);
  // The label's font stays at 16 and only the run inside the text is 8, so comparing label fonts
  // alone would miss the difference.
  smallerRun->setAttributedText(
      std::make_shared<NSMutableAttributedString>(text, TextAttributes{.font = UIFont::systemFontOfSize(8)}));
  auto threeLines = make(16);
  threeLines->setNumberOfLines(3);
  auto floor = make(16);
  floor->setMinimumScaleFactor(0.8);
  // At 8 points the text is half as wide and fits unshrunk; three lines have room for text about
  // two widths long; the floor lifts 0.5 to 0.8. Only the identical label may get the first one's
  // scale.
  struct Case {
    const char* name;
    std::shared_ptr<UILabel> label;
    double scale;
  } cases[] = {{"same", same, halved},
               {"smaller font", smallerFont, 1},
               {"smaller run", smallerRun, 1},
               {"three lines", threeLines, 1},
               {"minimum scale", floor, 0.8}};
  for (auto& c : cases) {
    c.label->setFrame(CGRectMake(0, 0, width, 20));
    EXPECT_DOUBLE_EQ(c.label->fittingFontScale(), c.scale) << c.name;
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform

namespace DIZivadoVevadiro::platform {
namespace {

// Setting the colour or font afterwards must reach every character of styled text, hence the look
// at the middle one, while the line height given with the text survives.
TEST(LabelTest, ColourAndFontSetAfterStyledTextRestyleAllOfIt) {
  auto l = UILabel::create();
  kq_setText(*l, std::string("abc"), 20);
  auto red = UIColor::colorWithHex(0xFF0000, 1);
  auto big = UIFont::systemFontOfSize(30);
  l->setTextColor(red);
  l->setFont(big);
  auto attributes = l->attributedText()->attributesAt(1);
  EXPECT_EQ(attributes.foregroundColor, red);
  EXPECT_EQ(attributes.font, big);
  EXPECT_EQ(attributes.lineHeight, 20);
}

}  // namespace
}  // namespace DIZivadoVevadiro::platform
