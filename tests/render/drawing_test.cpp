// What a frame shows: layer features, groups, clipping, transforms, images and text.

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/foundation/AttributedString.h"
#include "platform/ui/CAAnimation.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/utility/REDaruv.h"
#include "render/RenderFixture.h"

namespace {

using namespace DIZivadoVevadiro::platform;
using rendertest::RenderFixture;
using testsupport::pixelAt;
using testsupport::Rgba;

// Flat colours without rounding or a border give pixel values that can be worked out by hand, so a
// test adds only the layer feature it is about.
std::shared_ptr<UIView> box(CGRect frame, std::uint32_t rgb, double alpha = 1) {
  auto v = UIView::create();
  v->setFrame(frame);
  v->setBackgroundColor(UIColor::colorWithHex(rgb, alpha));
  return v;
}

std::shared_ptr<UILabel> label(CGRect frame, std::string text, double size = 15) {
  auto l = UILabel::create();
  l->setFrame(frame);
  l->setFont(UIFont::systemFontOfSize(size));
  l->setText(std::move(text));
  return l;
}

// A button backed by a gradient layer, as the component's submit button is.
class GradientButton : public UIButton {
 public:
  static std::shared_ptr<GradientButton> create() {
    return std::shared_ptr<GradientButton>(new GradientButton());
  }
  // The cast holds because makeLayer() below supplies the layer. On a layer of another type the
  // reference cast would throw instead of giving null.
  CAGradientLayer& gradientLayer() { return dynamic_cast<CAGradientLayer&>(layer()); }

 protected:
  // The view gets its backing layer from here, so the gradient takes part in drawing as the
  // button's own background, beneath its title and image.
  std::unique_ptr<CALayer> makeLayer() const override { return std::make_unique<CAGradientLayer>(); }
};

// Colours are compared as straight values, not multiplied by alpha: half-transparent red is 255,
// 0, 0 with alpha 128. A fully transparent pixel has no meaningful colour, so only its alpha is
// checked.
void expectColor(const Rgba& p, int r, int g, int b, int a, int tolerance = 3) {
  EXPECT_NEAR(p.a, a, tolerance);
  if (a == 0) return;
  EXPECT_NEAR(p.r, r, tolerance);
  EXPECT_NEAR(p.g, g, tolerance);
  EXPECT_NEAR(p.b, b, tolerance);
}

// Rows of pixels with ink, inside a column range.
std::pair<int, int> inkRows(cairo_surface_t* s, int x0, int x1) {
  // Both stay at -1 when no pixel passes the threshold of 40, which leaves out the faint edges of
  // glyphs. The two rows are inclusive, so bottom - top is one less than the number of rows.
  int top = -1, bottom = -1;
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
    for (int x = x0; x < x1; ++x)
      if (pixelAt(s, x, y).a > 40) {
        if (top < 0) top = y;
        bottom = y;
      }
  return {top, bottom};
}

class DrawingTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // Tests that need another size replace this window before they draw.
    window = UIWindow::create(CGRectMake(0, 0, 100, 100));
  }
  cairo_surface_t* draw(double scale = 1, double time = 0) {
    // A new renderer draws the whole window, with nothing left over from an earlier frame. It also
    // replaces the previous renderer, so a surface returned by an earlier call must not be used
    // any more.
    renderer = std::make_unique<Renderer>(scale);
    renderer->render(*window, time);
    return renderer->surface();
  }
  // Takes pixels and not points: at scale 2, the point (21, 21) is the pixel (42, 42).
  Rgba at(int x, int y) { return pixelAt(renderer->surface(), x, y); }

  std::shared_ptr<UIWindow> window;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(DrawingTest, SurfaceIsWindowSizeTimesScaleAndEmptyWindowIsTransparent) {
  for (double scale : {1.0, 2.0, 3.0}) {
    cairo_surface_t* s = draw(scale);
    EXPECT_EQ(cairo_image_surface_get_width(s), 100 * scale);
    EXPECT_EQ(cairo_image_surface_get_format(s), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(at(50, 50).a, 0);
  }
}

TEST_F(DrawingTest, AlphaAppliesToTheSubtreeAsOneGroup) {
  auto group = box(CGRectMake(10, 10, 80, 40), 0, 0);
  // The group must add no colour of its own, so that the pixels below come from the two squares
  // alone.
  group->setBackgroundColor(nullptr);
  group->setAlpha(0.5);
  group->addSubview(box(CGRectMake(0, 0, 50, 40), 0xFF0000));
  group->addSubview(box(CGRectMake(30, 0, 50, 40), 0xFF0000));
  window->addSubview(group);
  draw();
  // The overlap is no darker than either square alone: the group is composited once.
  expectColor(at(20, 20), 255, 0, 0, 128);
  // The squares cover columns 10 to 60 and 40 to 90, so column 50 lies in the overlap. With alpha
  // applied to each square separately it would come to 0.75 · 255, about 191, instead of 128.
  expectColor(at(50, 20), 255, 0, 0, 128);
  expectColor(at(80, 20), 255, 0, 0, 128);
}

TEST_F(DrawingTest, HiddenAndTransparentViewsDrawNothingWithTheirSubtrees) {
  auto hidden = box(CGRectMake(0, 0, 50, 50), 0xFF0000);
  hidden->addSubview(box(CGRectMake(0, 0, 10, 10), 0x00FF00));
  hidden->setHidden(true);
  auto faint = box(CGRectMake(50, 0, 50, 50), 0xFF0000);
  faint->addSubview(box(CGRectMake(0, 0, 10, 10), 0x00FF00));
  // 0.005 of 255 is about 1.3, which could still leave a trace of alpha 1. The pixel count has no
  // tolerance, so a view this faint has to be left out altogether.
  faint->setAlpha(0.005);
  window->addSubview(hidden);
  window->addSubview(faint);
  cairo_surface_t* s = draw();
  EXPECT_EQ(rendertest::inkPixels(s, 0, 0, 100, 100), 0);
}

TEST_F(DrawingTest, MasksToBoundsClipsSubviewsToTheRoundedBounds) {
  for (bool masks : {false, true}) {
    SCOPED_TRACE(masks);
    // Starts each pass with a new window, since the view of the first pass would otherwise remain
    // beneath the second.
    window = UIWindow::create(CGRectMake(0, 0, 100, 100));
    auto clipper = box(CGRectMake(20, 20, 40, 40), 0x0000FF);
    clipper->layer().cornerRadius = 20;
    clipper->layer().masksToBounds = masks;
    // Reaches from 0 to 80 in the window, past the clipper on every side, so only clipping can
    // keep it away from the outer pixels.
    clipper->addSubview(box(CGRectMake(-20, -20, 80, 80), 0xFF8000));
    window->addSubview(clipper);
    draw();
    // Outside the bounds, at the rounded-off corner, and in the middle.
    expectColor(at(10, 10), 255, 128, 0, masks ? 0 : 255);
    // The radius is half the side, so the clip is a circle about (40, 40). This pixel is about 25
    // points from the centre and thus outside the radius of 20, though inside the square bounds.
    expectColor(at(22, 22), 255, 128, 0, masks ? 0 : 255);
    expectColor(at(40, 40), 255, 128, 0, 255);
  }
}

TEST_F(DrawingTest, CornerRadiusRoundsBackgroundAndBorderWithoutClippingSubviews) {
  auto v = box(CGRectMake(20, 20, 60, 60), 0x0000FF);
  v->layer().cornerRadius = 20;
  v->layer().borderWidth = 4;
  v->layer().borderColor = colorFromHex(0x00FF00);
  v->addSubview(box(CGRectMake(10, 10, 40, 40), 0xFF0000));
  window->addSubview(v);
  // At scale 2 the pixels below are twice the points: the border fills rows 40 to 48, and the
  // subview starts at row 60.
  draw(2);
  expectColor(at(42, 42), 0, 0, 0, 0);        // corner cut off
  expectColor(at(100, 42), 0, 255, 0, 255);   // border along the top edge
  expectColor(at(100, 50), 0, 0, 255, 255);   // background inside the border
  expectColor(at(100, 100), 255, 0, 0, 255);  // the subview
}

TEST_F(DrawingTest, BorderLiesAboveTheSubviews) {
  auto v = box(CGRectMake(10, 10, 80, 80), 0x0000FF);
  v->layer().borderWidth = 5;
  v->layer().borderColor = colorFromHex(0x00FF00);
  // Covers the whole view including its border, so green at column 12 can only come from a border
  // painted after the subviews.
  v->addSubview(box(CGRectMake(0, 0, 80, 80), 0xFF0000));
  window->addSubview(v);
  draw();
  expectColor(at(12, 50), 0, 255, 0, 255);
  expectColor(at(50, 50), 255, 0, 0, 255);
}

TEST_F(DrawingTest, GradientRunsFromStartToEndPointInUnitCoordinates) {
  auto button = GradientButton::create();
  button->setFrame(CGRectMake(0, 0, 100, 20));
  button->gradientLayer().colors = {colorFromHex(0xFF0000), colorFromHex(0x0000FF)};
  // Unit coordinates span the layer's bounds, so the colours run across all 100 points whatever
  // the width in points is.
  button->gradientLayer().startPoint = {0, 0};
  button->gradientLayer().endPoint = {1, 0};
  window->addSubview(button);
  draw();
  EXPECT_GT(at(1, 10).r, 245);
  EXPECT_LT(at(1, 10).b, 10);
  EXPECT_GT(at(98, 10).b, 245);
  // Half way along, red and blue each contribute about half, near 128.
  EXPECT_NEAR(at(50, 10).r, 128, 6);
  EXPECT_NEAR(at(50, 10).b, 128, 6);
  EXPECT_EQ(at(50, 2).r, at(50, 18).r);  // no vertical change
}

TEST_F(DrawingTest, GradientNeedsTwoColours) {
  auto button = GradientButton::create();
  button->setFrame(CGRectMake(0, 0, 100, 20));
  window->addSubview(button);
  draw();
  // With no colours set, the layer paints nothing, and the button has no other background to show.
  EXPECT_EQ(rendertest::inkPixels(renderer->surface(), 0, 0, 100, 100), 0);
  button->gradientLayer().colors = {colorFromHex(0xFF0000)};
  draw();
  EXPECT_EQ(rendertest::inkPixels(renderer->surface(), 0, 0, 100, 100), 0);
}

TEST_F(DrawingTest, ShadowIsABlurredOffsetCopyOfTheRoundedBounds) {
  // The shadow reaches down to row 76 before blurring, so a taller window leaves room to see it
  // fade out completely by row 118.
  window = UIWindow::create(CGRectMake(0, 0, 120, 120));
  auto v = box(CGRectMake(30, 30, 60, 40), 0xFFFFFF);
  v->layer().cornerRadius = 8;
  v->layer().shadowColor = colorFromHex(0x000000, 0.5);
  v->layer().shadowOpacity = 1;
  v->layer().shadowOffset = {0, 6};
  v->layer().shadowRadius = 8;
  window->addSubview(v);
  draw();
  // Below the view (the side it is offset to) is darker than above it, and it fades with distance.
  int below = at(60, 72).a, above = at(60, 27).a, far = at(60, 100).a;
  EXPECT_GT(below, 40);
  // The colour's alpha of 0.5 gives 128 at most, where nothing is blurred away.
  EXPECT_LT(below, 128);  // blurred: never the full colour outside the shape
  EXPECT_GT(below, above);
  EXPECT_GT(below, far);
  EXPECT_EQ(at(60, 118).a, 0);
  expectColor(at(60, 50), 255, 255, 255, 255);  // the view covers its own shadow
  // No shadow with zero opacity, without a colour, or when the layer masks to its bounds.
  v->layer().shadowOpacity = 0;
  draw();
  EXPECT_EQ(at(60, 72).a, 0);
  // Each case first undoes the one before it, so that a single cause at a time removes the shadow.
  v->layer().shadowOpacity = 1;
  v->layer().masksToBounds = true;
  draw();
  EXPECT_EQ(at(60, 72).a, 0);
  v->layer().masksToBounds = false;
  v->layer().shadowColor.reset();
  draw();
  EXPECT_EQ(at(60, 72).a, 0);
}

TEST_F(DrawingTest, TransformScalesAboutTheCentre) {
  auto v = box(CGRectMake(20, 20, 60, 60), 0xFF0000);
  // Half of 60 points about the centre (50, 50) covers 35 to 65. Scaling about the view's origin
  // would cover 20 to 50 and leave the pixel at 63 empty.
  v->layer().transform = CATransform3DMakeScale(0.5, 0.5);
  window->addSubview(v);
  draw();
  EXPECT_EQ(at(25, 50).a, 0);
  EXPECT_EQ(at(50, 25).a, 0);
  EXPECT_EQ(at(36, 36).a, 255);
  EXPECT_EQ(at(63, 63).a, 255);
  EXPECT_EQ(at(66, 50).a, 0);
}

TEST_F(DrawingTest, RunningAnimationsAreSampledAtTheFrameTime) {
  auto v = box(CGRectMake(0, 0, 100, 100), 0xFF0000);
  auto zoom = CAKeyframeAnimation::animationWithKeyPath("transform");
  zoom->values = {CATransform3DMakeScale(0.5, 0.5), CATransform3DMakeScale(1, 1)};
  zoom->duration = 1;
  // Together with the forwards fill mode this holds the last value after the end, which the frame
  // at time 5 depends on.
  zoom->removedOnCompletion = false;
  zoom->fillMode = CAFillMode::Forwards;
  v->layer().addAnimation(*zoom);
  window->addSubview(v);
  struct Case {
    double time;
    int firstInkColumn;
  } cases[] = {{0, 25}, {0.5, 12}, {1, 0}, {5, 0}};
  // At 0.5 s the scale is half way from 0.5 to 1, so 0.75. The box is then 75 points wide and
  // starts at column 12.5, against 25 at the start and 0 at the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    draw(1, c.time);
    int first = 0;
    while (first < 100 && at(first, 50).a < 128) ++first;
    // One column of tolerance covers edges that fall between two pixels, as at 12.5.
    EXPECT_NEAR(first, c.firstInkColumn, 1);
  }
}

TEST_F(DrawingTest, ImageIsScaledToFillItsView) {
  auto full = rendertest::resourceImage("checkbox_full");
  ASSERT_TRUE(full);
  auto view = UIImageView::create(full);
  // Four times as wide as it is high. Fitted in proportion, the artwork would be 14 points wide in
  // the middle, and the two pixels near the ends would stay empty.
  view->setFrame(CGRectMake(10, 10, 56, 14));
  window->addSubview(view);
  draw();
  // The green box spans the whole width although the artwork is square.
  Rgba left = at(11, 17), right = at(64, 17);
  EXPECT_EQ(left.a, 255);
  EXPECT_EQ(right.a, 255);
  EXPECT_GT(left.g, 150);
  EXPECT_GT(right.g, 150);
  EXPECT_EQ(at(67, 17).a, 0);
}

TEST_F(DrawingTest, LabelTextIsCentredVerticallyAndWrapsWhenLinesAreNotLimited) {
  auto one = label(CGRectMake(0, 0, 60, 100), "wrap wrap wrap wrap");
  one->setNumberOfLines(1);
  // The labels stand side by side without overlapping, so inkRows() can measure each by its own
  // columns. At 40 points wide this one has room for a single word on each line.
  auto many = label(CGRectMake(60, 0, 40, 100), "wrap wrap wrap wrap");
  many->setNumberOfLines(0);
  window = UIWindow::create(CGRectMake(0, 0, 100, 100));
  window->addSubview(one);
  window->addSubview(many);
  cairo_surface_t* s = draw();
  auto [top1, bottom1] = inkRows(s, 0, 60);
  auto [top2, bottom2] = inkRows(s, 60, 100);
  // The middle of the ink is only close to the middle of the label, as the letters do not fill
  // their line evenly above and below.
  EXPECT_NEAR((top1 + bottom1) / 2.0, 50, 4);
  EXPECT_LT(bottom1 - top1, 20);  // one line
  EXPECT_GT(bottom2 - top2, 50);  // four lines
  EXPECT_NEAR((top2 + bottom2) / 2.0, 50, 4);
}

TEST_F(DrawingTest, LineHeightSpacesTheLines) {
  // Returns the height of the ink, not the line height. Subtracting two measurements cancels the
  // height of the glyphs themselves and leaves just the change in spacing.
  auto measure = [&](double lineHeight) {
    window = UIWindow::create(CGRectMake(0, 0, 60, 200));
    auto l = UILabel::create();
    l->setFrame(CGRectMake(0, 0, 36, 200));  // one word a line
    l->setNumberOfLines(0);
    kq_setText(*l, "ab ab ab", lineHeight);
    window->addSubview(l);
    auto [top, bottom] = inkRows(draw(), 0, 60);
    return bottom - top;
  };
  // Two more gaps of 10 points between three lines.
  EXPECT_NEAR(measure(30) - measure(20), 20, 2);
}

TEST_F(DrawingTest, LineLimitAndShrinkToFitKeepTextInItsLabel) {
  const std::string text = "A title far too long for the width it is given here";
  // The label is far higher than its text needs, so the number of lines drawn depends on the limit
  // alone. Zero lines means no limit.
  auto inkHeight = [&](long lines, bool shrink) {
    window = UIWindow::create(CGRectMake(0, 0, 100, 200));
    auto l = label(CGRectMake(0, 0, 100, 200), text);
    l->setNumberOfLines(lines);
    l->setAdjustsFontSizeToFitWidth(shrink);
    // Allows shrinking to a fifth of the size, so the minimum does not stop the long title from
    // fitting one line.
    l->setMinimumScaleFactor(0.2);
    window->addSubview(l);
    auto [top, bottom] = inkRows(draw(), 0, 100);
    return bottom - top;
  };
  int one = inkHeight(1, false), two = inkHeight(2, false), all = inkHeight(0, false);
  EXPECT_LT(one, 22);
  EXPECT_GT(two, one + 10);
  EXPECT_LT(two, 2 * 22);
  EXPECT_GT(all, two + 20);
  // Shrunk to fit one line: smaller glyphs.
  EXPECT_LT(inkHeight(1, true), 0.7 * one);
}

TEST_F(DrawingTest, AttributedRunsColourTheirRanges) {
  auto text = std::make_shared<NSMutableAttributedString>("MMMM MMMM");
  // Ranges are location and length, so {0, 4} is the first word and {5, 4} below is the second,
  // with the space between them left plain.
  text->addAttributes({.foregroundColor = UIColor::colorWithHex(0xFF0000, 1)}, {0, 4});
  text->addAttributes({.font = UIFont::systemFontOfSize(15, UIFontWeightBold),
                       .foregroundColor = UIColor::colorWithHex(0x0000FF, 1)},
                      {5, 4});
  window = UIWindow::create(CGRectMake(0, 0, 200, 30));
  auto l = UILabel::create();
  l->setFrame(CGRectMake(0, 0, 200, 30));
  l->setAttributedText(text);
  window->addSubview(l);
  cairo_surface_t* s = draw(2);
  // The two positions start where finding nothing would satisfy the final comparison, so the pixel
  // counts checked before it are what prove that both colours were drawn.
  int reds = 0, blues = 0, lastRed = -1, firstBlue = 400;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 400; ++x) {
      Rgba p = pixelAt(s, x, y);
      // Skips the soft edges of the glyphs, where coverage is partial.
      if (p.a < 200) continue;
      if (p.r > 200 && p.b < 60) ++reds, lastRed = std::max(lastRed, x);
      if (p.b > 200 && p.r < 60) ++blues, firstBlue = std::min(firstBlue, x);
    }
  EXPECT_GT(reds, 100);
  // Both words have the same four letters, so the heavier strokes alone account for the larger
  // count.
  EXPECT_GT(blues, reds);  // bold
  EXPECT_LT(lastRed, firstBlue);
}

TEST_F(DrawingTest, MarksStackedOnALetterStayInsideTheirLabel) {
  // A card with a label in it, and an answer just below; the letters carry marks above and below.
  window = UIWindow::create(CGRectMake(0, 0, 200, 300));
  window->addSubview(box(CGRectMake(20, 60, 160, 180), 0xFFFFFF));
  auto answer = box(CGRectMake(30, 150, 140, 30), 0x00FF00);
  window->addSubview(answer);
  std::string stacked;
  // Each letter gets 16 marks above and 16 below, which stacked at full height would reach far
  // beyond a label 20 points high.
  for (int letter = 0; letter < 3; ++letter) {
    stacked += "a";
    for (int i = 0; i < 16; ++i) stacked += "\u0301\u0316";
  }
  auto text = label(CGRectMake(30, 110, 140, 20), stacked);
  text->setTextColor(UIColor::colorWithHex(0xFF0000, 1));
  window->addSubview(text);
  draw();
  // Outside the label nothing is red: not the mask around the card, not the answer below.
  int redInside = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) {
      const Rgba p = at(x, y);
      // Red has to lead both other channels by more than 40, so the white card, the green answer
      // and their blends do not count.
      const bool red = p.a > 0 && p.r > p.g + 40 && p.r > p.b + 40;
      if (x >= 30 && x < 170 && y >= 110 && y < 130) {
        redInside += red;
      } else {
        EXPECT_FALSE(red) << x << "," << y;
        // Stops at the first stray pixel, as a real overflow would otherwise report a failure for
        // hundreds of them.
        if (red) return;
      }
    }
  // Without this, a label that drew nothing would pass the checks above.
  EXPECT_GT(redInside, 20) << "the letters themselves are drawn";
  const CGRect extent =
      text->contentExtent(UIUserInterfaceStyle::Light, UIUserInterfaceLayoutDirection::LeftToRight);
  // An intersection with the bounds equals the extent only when the extent lies entirely within
  // them.
  EXPECT_TRUE(CGRectIntersection(extent, text->bounds()) == extent) << "redrawn only where it draws";
}

TEST_F(DrawingTest, ArabicTextRunsRightToLeftAndIsShaped) {
  // "Peace": its lam-alef pair is one ligature when the text is shaped.
  const std::string peace = "\u0627\u0644\u0633\u0644\u0627\u0645";
  auto l = label(CGRectMake(0, 0, 100, 30), peace, 20);
  // The layout comes back with a reference that the caller has to release, as is done below.
  PangoLayout* layout = createLabelLayout(measureContext(), *l, 100.0, 1, UIUserInterfaceStyle::Light);
  PangoRectangle first, last;
  pango_layout_index_to_pos(layout, 0, &first);
  // Positions are asked for by byte. Each of the six letters takes two bytes, so the last one
  // starts at size - 2 = 10.
  pango_layout_index_to_pos(layout, static_cast<int>(peace.size() - 2), &last);
  EXPECT_GT(first.x, last.x);
  int glyphs = 0;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    // Pango gives a null run at the end of each line, which has no glyphs to count.
    if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) glyphs += run->glyphs->num_glyphs;
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  // Six letters would give six glyphs if each were drawn alone; joining one pair leaves five.
  EXPECT_LT(glyphs, 6);
  g_object_unref(layout);

  // Natural alignment starts at the window's leading side; a change of direction redraws the text there.
  window->addSubview(l);
  // Keeps one renderer for both frames instead of calling draw(), because the second frame must
  // find out by itself that the direction has changed.
  renderer = std::make_unique<Renderer>(1);
  renderer->render(*window, 0);
  cairo_surface_t* s = renderer->surface();
  EXPECT_GT(rendertest::inkPixels(s, 0, 0, 40, 30, 40), 20);
  // The text is Arabic, yet it stands at the left: the window's direction decides the side, not
  // the script.
  EXPECT_EQ(rendertest::inkPixels(s, 70, 0, 100, 30, 40), 0);
  window->setLayoutDirection(UIUserInterfaceLayoutDirection::RightToLeft);
  // render() returns the area it redrew. An empty one would mean that the old frame, with the text
  // on the left, had been kept.
  EXPECT_FALSE(renderer->render(*window, 0).isEmpty());
  EXPECT_GT(rendertest::inkPixels(s, 60, 0, 100, 30, 40), 20);
  EXPECT_EQ(rendertest::inkPixels(s, 0, 0, 30, 30, 40), 0);
}

TEST_F(DrawingTest, LatinArabicAndChineseHaveGlyphs) {
  for (const char* text :
       {"Diagnose survey",
        "\u0647\u0644 \u062a\u0645 \u062d\u0644 \u0645\u0634\u0643\u0644\u062a\u0643\u061f",
        "\u60a8\u7684\u95ee\u9898\u89e3\u51b3\u4e86\u5417\uff1f"}) {
    SCOPED_TRACE(text);
    auto l = label(CGRectMake(0, 0, 300, 30), text);
    PangoLayout* layout = createLabelLayout(measureContext(), *l, 300.0, 1, UIUserInterfaceStyle::Light);
    // Pango counts characters for which no font has a glyph and which would appear as boxes, so
    // zero means that the fonts present cover the text.
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
    g_object_unref(layout);
  }
}

TEST_F(DrawingTest, DynamicColoursFollowTheWindowAppearance) {
  auto v = box(CGRectMake(0, 0, 100, 50), 0);
  // Takes a value for the light and one for the dark appearance. The choice between them is made
  // when drawing, so the same view can be drawn in both below.
  v->setBackgroundColor(kq_colorDynamicWithLightHexValue(0xFFFFFF, 0x202124));
  auto text = label(CGRectMake(0, 50, 100, 50), "MMMMMMMM", 30);
  text->setTextColor(kq_colorDynamicWithLightHexValue(0x000000, 0xFFFFFF));
  window->addSubview(v);
  window->addSubview(text);
  window->setUserInterfaceStyle(UIUserInterfaceStyle::Dark);
  cairo_surface_t* s = draw();
  expectColor(at(50, 25), 0x20, 0x21, 0x24, 255);
  // Looks along the row through the middle of the label for a nearly opaque light pixel. It stays
  // 0 if the text is still drawn in its light-mode black.
  int brightest = 0;
  for (int x = 0; x < 100; ++x)
    brightest = std::max(brightest, pixelAt(s, x, 75).a > 200 ? pixelAt(s, x, 75).r : 0);
  EXPECT_GT(brightest, 200);

  window->setUserInterfaceStyle(UIUserInterfaceStyle::Light);
  draw();
  expectColor(at(50, 25), 255, 255, 255, 255);
}

// One picture of every feature together, at 2x.
TEST_F(DrawingTest, FeatureSheetMatchesGolden) {
  window = UIWindow::create(CGRectMake(0, 0, 280, 360));
  window->setBackgroundColor(kq_colorDynamicWithLightHexValue(0xF4F5F7, 0x1E1F22));

  auto card = box(CGRectMake(12, 12, 256, 132), 0xFFFFFF);
  card->layer().cornerRadius = 14;
  card->layer().borderWidth = 1;
  card->layer().borderColor = colorFromHex(0xD8DCE0);
  card->layer().shadowColor = colorFromHex(0x293033, 0.3);
  card->layer().shadowOpacity = 1;
  card->layer().shadowOffset = {0, 4};
  card->layer().shadowRadius = 13;
  window->addSubview(card);

  auto clipper = box(CGRectMake(12, 12, 64, 64), 0x4A90E2);
  clipper->layer().cornerRadius = 16;
  clipper->layer().masksToBounds = true;
  clipper->addSubview(box(CGRectMake(32, 32, 64, 64), 0xF5A623));
  card->addSubview(clipper);

  auto group = UIView::create();
  group->setFrame(CGRectMake(92, 12, 72, 64));
  // The squares overlap in the middle of this group, so the picture also shows a half-transparent
  // group composited as one.
  group->setAlpha(0.5);
  group->addSubview(box(CGRectMake(0, 0, 44, 44), 0xE94B3C));
  group->addSubview(box(CGRectMake(28, 20, 44, 44), 0x3B5BDB));
  card->addSubview(group);

  auto scaled = box(CGRectMake(180, 12, 64, 64), 0x7ED321);
  scaled->layer().cornerRadius = 8;
  scaled->layer().borderWidth = 2;
  scaled->layer().borderColor = colorFromHex(0x417505);
  // Shrinks 64 points to 48 about the centre, and the corners and the border shrink with it.
  scaled->layer().transform = CATransform3DMakeScale(0.75, 0.75);
  card->addSubview(scaled);

  auto dark = box(CGRectMake(120, 82, 40, 40), 0x000000, 0.7);
  card->addSubview(dark);
  auto close = UIImageView::create(rendertest::resourceImage("icon_guanbi"));
  close->setFrame(CGRectMake(6, 6, 28, 28));
  dark->addSubview(close);
  double x = 16;
  for (const char* name : {"icon_emoji_yes_diagnose", "icon_emoji_no_diagnose", "checkbox_empty"}) {
    auto image = rendertest::resourceImage(name);
    auto view = UIImageView::create(image);
    // Uses each image's own size, so these icons appear unstretched at a fixed step of 32 points.
    view->setFrame(CGRectMake(x, 94, image->size().width, image->size().height));
    card->addSubview(view);
    x += 32;
  }

  auto submit = GradientButton::create();
  submit->setFrame(CGRectMake(40, 152, 200, 38));
  submit->gradientLayer().colors = {colorFromHex(0x32A689), colorFromHex(0x3ECCA8)};
  submit->gradientLayer().startPoint = {0, 0};
  submit->gradientLayer().endPoint = {1, 0};
  // Half of the height of 38, which makes the ends full half circles.
  submit->layer().cornerRadius = 19;
  submit->layer().shadowColor = colorFromHex(0x293033, 0.3);
  submit->layer().shadowOpacity = 1;
  submit->layer().shadowOffset = {0, 4};
  submit->layer().shadowRadius = 13;
  submit->setTitle("Submit");
  submit->titleLabel()->setFont(UIFont::systemFontOfSize(14, UIFontWeightSemibold));
  submit->setImage(rendertest::resourceImage("checkbox_full"));
  // The insets go top, left, bottom, right, so the 8 points push the title away from the image.
  submit->setTitleEdgeInsets({0, 8, 0, 0});
  window->addSubview(submit);

  auto body = UILabel::create();
  body->setNumberOfLines(0);
  body->setFont(UIFont::systemFontOfSize(15));
  body->setTextColor(UIColor::colorWithHex(0x333333, 1));
  kq_setText(*body, "Lines of twenty-two points wrap across the width of this label.", 22);
  // The height is measured for the same width of 248 as the frame gets, and only after text, font
  // and line height are set, since all three affect where lines break and how tall they are.
  body->setFrame(CGRectMake(16, 204, 248, body->sizeThatFits(248).height));
  window->addSubview(body);

  auto runs = std::make_shared<NSMutableAttributedString>(
      "Plain, bold and green", TextAttributes{.font = UIFont::systemFontOfSize(15),
                                              .foregroundColor = UIColor::colorWithHex(0x333333, 1)});
  // Characters 7 to 10 are "bold", and the range {16, 5} below is "green". Each call changes one
  // attribute and leaves the other as given for the whole text.
  runs->addAttributes({.font = UIFont::systemFontOfSize(15, UIFontWeightBold)}, {7, 4});
  runs->addAttributes({.foregroundColor = UIColor::colorWithHex(0x1BB38D, 1)}, {16, 5});
  auto attributed = UILabel::create();
  attributed->setAttributedText(runs);
  attributed->setFrame(CGRectMake(16, 270, 248, 24));
  window->addSubview(attributed);

  auto arabic = label(CGRectMake(16, 298, 248, 24),
                      "\u0647\u0644 \u062a\u0645 \u062d\u0644 \u0645\u0634\u0643\u0644\u062a\u0643\u061f");
  arabic->setTextAlignment(NSTextAlignment::Right);
  window->addSubview(arabic);
  auto chinese =
      label(CGRectMake(16, 326, 248, 24), "\u60a8\u7684\u95ee\u9898\u89e3\u51b3\u4e86\u5417\uff1f");
  chinese->setTextAlignment(NSTextAlignment::Center);
  window->addSubview(chinese);

  Renderer r(2);
  r.render(*window, 0);
  // Any change to a size, colour or text above changes this picture, so the stored one has to be
  // made anew along with it.
  EXPECT_TRUE(testsupport::matchesGolden(r.surface(), "feature_sheet"));
}

}  // namespace
