// A scroll view draws its content shifted by the content offset and clipped to its bounds; frames drawn
// after scrolling give the pixels of a full redraw.

#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "render/RenderFixture.h"

namespace {

using namespace DIZivadoVevadiro::platform;
using rendertest::RenderFixture;

// A 60 x 60 scroll view at (20, 20) over white, its content four 60-point bands: red, green, blue, grey.
class ScrollDrawingTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    window = UIWindow::create(CGRectMake(0, 0, 100, 120));
    window->setBackgroundColor(UIColor::whiteColor());
    scroll = UIScrollView::create();
    scroll->setFrame(CGRectMake(20, 20, 60, 60));
    window->addSubview(scroll);
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    for (int i = 0; i < 4; ++i) {
      auto band = UIView::create();
      band->setFrame(CGRectMake(0, 60 * i, 60, 60));
      band->setBackgroundColor(UIColor::colorWithHex(colours[i], 1));
      scroll->addSubview(band);
    }
  }

  testsupport::Rgba at(double x, double y) {
    return testsupport::pixelAt(renderer.surface(), int(x * renderer.scale()), int(y * renderer.scale()));
  }
  static bool is(const testsupport::Rgba& p, int r, int g, int b) {
    return p.a == 255 && p.r == r && p.g == g && p.b == b;
  }

  // Draws incrementally and expects the pixels of a fresh full redraw.
  void renderMatchingFullRedraw() {
    renderer.render(*window, 0);
    rendertest::expectFullRedrawPixels(renderer, *window, 0, "scroll_drawing");
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIScrollView> scroll;
  Renderer renderer{2};
};

TEST_F(ScrollDrawingTest, ContentIsShiftedByTheOffsetAndClippedToTheBounds) {
  renderMatchingFullRedraw();
  EXPECT_TRUE(is(at(50, 50), 255, 0, 0));
  EXPECT_TRUE(is(at(50, 90), 255, 255, 255)) << "the green band below is clipped away";

  struct Case {
    double offset;
    int r, g, b;  // seen in the middle of the scroll view
  } cases[] = {{60, 0, 255, 0}, {120, 0, 0, 255}, {180, 128, 128, 128}, {0, 255, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    scroll->setContentOffset({0, c.offset});
    renderMatchingFullRedraw();
    EXPECT_TRUE(is(at(50, 50), c.r, c.g, c.b));
    EXPECT_TRUE(is(at(50, 15), 255, 255, 255)) << "nothing above the scroll view";
    EXPECT_TRUE(is(at(50, 85), 255, 255, 255)) << "nothing below it";
  }
}

TEST_F(ScrollDrawingTest, TheIndicatorIsDrawnWhileScrollingAtTheRightEdge) {
  window->layoutIfNeeded();
  scroll->scrollBy({0, 110});
  renderMatchingFullRedraw();
  // Three points wide, two in from the right edge, over the blue band.
  // 56 points of track, 60 of 240 visible: the shortest bar, 16, at 110 of 180 along the rest.
  const auto& indicator = scroll->scrollIndicator();
  ASSERT_TRUE(indicator);
  const CGRect shown = indicator->convertRect(indicator->bounds(), nullptr);
  EXPECT_EQ(shown.height(), 16);
  EXPECT_DOUBLE_EQ(shown.minY(), 20 + 2 + 40.0 * 110 / 180);
  const auto bar = at(shown.midX(), shown.midY()), beside = at(shown.minX() - 2, shown.midY());
  EXPECT_TRUE(is(beside, 0, 0, 255));
  EXPECT_LT(bar.b, 200) << "the indicator darkens the content under it";
  RunLoop::main().advance(UIScrollView::kIndicatorHideDelay);
  renderMatchingFullRedraw();
  EXPECT_TRUE(is(at(shown.midX(), shown.midY()), 0, 0, 255)) << "hidden once scrolling stopped";
}

// Counts the times a renderer works out where its text draws.
class CountingLabel : public UILabel {
 public:
  static std::shared_ptr<CountingLabel> create() {
    return std::shared_ptr<CountingLabel>(new CountingLabel());
  }
  CGRect contentExtent(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const override {
    ++extents;
    return UILabel::contentExtent(style, direction);
  }
  mutable int extents = 0;
};

TEST_F(ScrollDrawingTest, LabelsFarOutsideTheClipAreNotLaidOutToDrawAndTheFramesStayExact) {
  std::vector<std::shared_ptr<CountingLabel>> labels;
  for (int i = 0; i < 40; ++i) {
    auto l = CountingLabel::create();
    l->setFont(UIFont::systemFontOfSize(12));
    l->setText("Row " + std::to_string(i) + " \u0645\u0631\u062d\u0628\u0627");
    l->setFrame(CGRectMake(0, 240 + 30 * i, 60, 20));
    scroll->addSubview(l);
    labels.push_back(l);
  }
  renderMatchingFullRedraw();
  // 12-point text reaches less than 16 × 12 points past its box: only the first label, 180 below the
  // scroll view's bottom edge, is near enough to be laid out.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(labels[std::size_t(i)]->extents > 0, i == 0) << i;
  for (double offset : {250.0, 700.0, 1000.0, 10.0, 1200.0}) {
    SCOPED_TRACE(offset);
    scroll->setContentOffset({0, offset});
    renderMatchingFullRedraw();
  }
  EXPECT_EQ(labels[39]->extents > 0, true);
}

}  // namespace
