// Retained drawing: a zooming view is drawn once and composited, a changed property redraws only its
// view, and backing stores stay bounded and go with their views.

#include <functional>

#include "platform/render/Renderer.h"
#include "platform/render/RendererStats.h"
#include "platform/ui/CAAnimation.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/utility/REDaruv.h"
#include "render/RenderFixture.h"

namespace {

using namespace DIZivadoVevadiro::platform;
using rendertest::RenderFixture;

class GradientView : public UIView {
 public:
  static std::shared_ptr<GradientView> create() { return std::shared_ptr<GradientView>(new GradientView()); }
  CAGradientLayer& gradient() { return dynamic_cast<CAGradientLayer&>(layer()); }

 protected:
  std::unique_ptr<CALayer> makeLayer() const override { return std::make_unique<CAGradientLayer>(); }
};

class RetainedTest : public RenderFixture {
 public:
  void SetUp() override {
    RenderFixture::SetUp();
    window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    auto mask = UIView::create();
    mask->setFrame(window->bounds());
    mask->setBackgroundColor(UIColor::colorWithHex(0x000000, 0.7));
    window->addSubview(mask);

    card = UIView::create();
    card->setFrame(CGRectMake(42, 200, 291, 260));
    card->setBackgroundColor(UIColor::whiteColor());
    card->layer().cornerRadius = 12;
    rendertest::setSoftShadow(card->layer(), 0.4);
    window->addSubview(card);

    title = UILabel::create();
    title->setFrame(CGRectMake(10, 10, 140, 50));
    title->setNumberOfLines(0);
    kq_setText(*title, "Was this diagnosis right?", 18);
    card->addSubview(title);

    icon = UIImageView::create(rendertest::resourceImage("icon_emoji_yes_diagnose"));
    icon->setFrame(CGRectMake(10, 70, 30, 30));
    card->addSubview(icon);

    button = GradientView::create();
    button->setFrame(CGRectMake(10, 120, 140, 40));
    button->gradient().colors = {colorFromHex(0x32A689), colorFromHex(0x3ECCA8)};
    button->gradient().startPoint = {0, 0};
    button->gradient().endPoint = {1, 0};
    button->layer().cornerRadius = 19;
    rendertest::setSoftShadow(button->layer(), 0.08);
    card->addSubview(button);

    caption = UILabel::create();
    caption->setFrame(CGRectMake(50, 75, 100, 20));
    kq_setText(*caption, "Yes", 14);
    card->addSubview(caption);
  }

  void zoomCard() { rendertest::addOpeningZoom(card->layer()); }

  // Expects the last frame drawn to have the pixels of a full redraw by a fresh renderer.
  void expectFullRedrawPixels(double time) {
    rendertest::expectFullRedrawPixels(renderer, *window, time, "retained");
  }

  CGRect pixelsOf(const UIView& view, double grow) const {
    return rendertest::pixelsOf(view, grow, renderer.scale());
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIView> card;
  std::shared_ptr<UILabel> title, caption;
  std::shared_ptr<UIImageView> icon;
  std::shared_ptr<GradientView> button;
  Renderer renderer{2};
};

// Plays the zoom from `from` on and compares each frame with the same scale drawn directly. After the
// first frame, which draws the card into its backing store, no text is rasterised and no shadow blurred.
void expectZoomFramesLikeDirectDraws(RetainedTest& test, double from,
                                     const testsupport::SnapshotTolerance& tolerance) {
  Renderer& renderer = test.renderer;
  auto& layer = test.card->layer();
  renderer.render(*test.window, from);
  const auto first = rendererStats(renderer);
  EXPECT_GT(first.storeBytes, 0u);
  for (double t : {from + 0.03, from + 0.08, from + 0.115, from + 0.16, from + 0.2}) {
    SCOPED_TRACE(t);
    const CATransform3D shown = layer.presentationTransform(t);
    EXPECT_FALSE(renderer.render(*test.window, t).isEmpty());
    const auto now = rendererStats(renderer);
    EXPECT_EQ(now.textDraws, first.textDraws);
    EXPECT_EQ(now.shadowBlurs, first.shadowBlurs);
    EXPECT_EQ(now.storeRenders, first.storeRenders);

    // The same scale as a still transform, drawn directly; then the zoom goes on where it was.
    const auto animations = layer.animations();
    layer.removeAllAnimations();
    layer.transform = shown;
    Renderer direct(renderer.scale());
    direct.render(*test.window, t);
    auto d = testsupport::compareImages(renderer.surface(), direct.surface(), tolerance.channel);
    EXPECT_TRUE(testsupport::withinTolerance(d, tolerance)) << d.beyond << " pixels off, worst " << d.worst;
    layer.transform = CATransform3DIdentity;
    for (const auto& a : animations) layer.addAnimation(a.animation);
  }
}

TEST_F(RetainedTest, ZoomFramesCompositeTheCardWithoutRasterisingTextAndLookLikeADirectDraw) {
  renderer.render(*window, 0);
  zoomCard();
  // Shapes, shadows, gradients and images within the snapshot tolerance.
  title->setHidden(true);
  caption->setHidden(true);
  expectZoomFramesLikeDirectDraws(*this, 0.0, {});
  // Cairo puts each glyph on whole pixels at the scale it draws, so a direct draw of a zoom frame moves
  // glyph edges by up to half a pixel against the scaled resting text: text edges differ in full, the
  // frame as a whole stays within the tolerated share of differing pixels.
  title->setHidden(false);
  caption->setHidden(false);
  expectZoomFramesLikeDirectDraws(*this, 0.0, {.fraction = 0.01, .worst = 255});

  // At rest the card is drawn crisp again, as a full redraw draws it, and its store is gone.
  const auto zoomed = rendererStats(renderer);
  renderer.render(*window, 0.3);
  expectFullRedrawPixels(0.3);
  EXPECT_EQ(rendererStats(renderer).textDraws, zoomed.textDraws + 2);
  EXPECT_EQ(rendererStats(renderer).storeBytes, 0u);
  // A settled animation needs no frames of its own.
  EXPECT_TRUE(renderer.render(*window, 1).isEmpty());
}

TEST_F(RetainedTest, AChangeInsideAZoomingCardDrawsItsStoreAgain) {
  renderer.render(*window, 0);
  zoomCard();
  renderer.render(*window, 0.05);
  const auto before = rendererStats(renderer);
  caption->setTextColor(UIColor::colorWithHex(0xE94B3C, 1));
  renderer.render(*window, 0.1);
  EXPECT_EQ(rendererStats(renderer).storeRenders, before.storeRenders + 1);
  expectFullRedrawPixels(0.1);
  // A view added above the card leaves the store as it is.
  auto badge = UIView::create();
  badge->setFrame(CGRectMake(10, 10, 30, 30));
  badge->setBackgroundColor(UIColor::colorWithHex(0x3B5BDB, 1));
  window->addSubview(badge);
  renderer.render(*window, 0.15);
  EXPECT_EQ(rendererStats(renderer).storeRenders, before.storeRenders + 1);
  expectFullRedrawPixels(0.15);
}

TEST_F(RetainedTest, AChangedPropertyRedrawsOnlyItsViewAndMatchesAFullRedraw) {
  renderer.render(*window, 0);
  struct Step {
    const char* what;
    std::function<void()> change;
    std::function<CGRect()> area;  // where the damage must stay
    unsigned long texts;           // labels rasterised again
    unsigned long blurs = 0;       // shadows blurred again: only a changed shape needs one
  };
  Step steps[] = {
      {"text colour", [&] { caption->setTextColor(UIColor::colorWithHex(0xE94B3C, 1)); },
       [&] { return pixelsOf(*caption, 1); }, 1},
      {"alignment", [&] { caption->setTextAlignment(NSTextAlignment::Right); },
       [&] { return pixelsOf(*caption, 1); }, 1},
      {"gradient colours",
       [&] {
         button->gradient().colors = {colorFromHex(0x3B5BDB), colorFromHex(0xE94B3C)};
       },
       [&] { return pixelsOf(*button, 40); }, 0},
      {"gradient end",
       [&] {
         button->gradient().endPoint = {1, 1};
       },
       [&] { return pixelsOf(*button, 40); }, 0},
      {"corner radius", [&] { button->layer().cornerRadius = 4; }, [&] { return pixelsOf(*button, 40); }, 0,
       1},
      {"border",
       [&] {
         icon->layer().borderWidth = 2;
         icon->layer().borderColor = colorFromHex(0x1BB38D);
       },
       [&] { return pixelsOf(*icon, 1); }, 0},
      {"shadow gone", [&] { button->layer().shadowColor.reset(); }, [&] { return pixelsOf(*button, 40); }, 0},
      {"image", [&] { icon->setImage(rendertest::resourceImage("icon_emoji_no_diagnose")); },
       [&] { return pixelsOf(*icon, 1); }, 0},
      {"background", [&] { icon->setBackgroundColor(UIColor::colorWithHex(0xF4F5F7, 1)); },
       [&] { return pixelsOf(*icon, 1); }, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const auto before = rendererStats(renderer);
    step.change();
    CGRect damage = renderer.render(*window, 0);
    EXPECT_FALSE(damage.isEmpty());
    EXPECT_TRUE(rendertest::damageWithin(step.area(), damage));
    EXPECT_EQ(rendererStats(renderer).textDraws - before.textDraws, step.texts);
    EXPECT_EQ(rendererStats(renderer).shadowBlurs - before.shadowBlurs, step.blurs);
    expectFullRedrawPixels(0);
    EXPECT_TRUE(renderer.render(*window, 0).isEmpty());
  }
}

TEST_F(RetainedTest, BackingStoresStayWithinTheBoundAndGoWithTheirViews) {
  renderer.render(*window, 0);
  zoomCard();
  renderer.render(*window, 0.05);
  auto stats = rendererStats(renderer);
  EXPECT_GT(stats.storeBytes, 0u);
  EXPECT_EQ(stats.budget, std::size_t(750 * 1334 * 4 * 2));
  EXPECT_LE(stats.storeBytes + stats.pieceBytes, stats.budget);

  // A view far larger than the window zooms too: it is kept only as far as the bound allows.
  auto huge = UIView::create();
  huge->setFrame(CGRectMake(-300, -300, 800, 900));
  huge->setBackgroundColor(UIColor::colorWithHex(0x3B5BDB, 0.2));
  window->addSubview(huge);
  auto zoom = CAKeyframeAnimation::animationWithKeyPath("transform");
  zoom->values = {CATransform3DMakeScale(0.8, 0.8), CATransform3DMakeScale(1, 1)};
  huge->layer().addAnimation(*zoom);
  renderer.render(*window, 0.1);
  stats = rendererStats(renderer);
  EXPECT_LE(stats.storeBytes + stats.pieceBytes, stats.budget);
  expectFullRedrawPixels(0.1);

  huge->removeFromSuperview();
  std::weak_ptr<UIView> gone = card;
  card->removeFromSuperview();
  card.reset();
  title.reset();
  caption.reset();
  icon.reset();
  button.reset();
  EXPECT_TRUE(gone.expired());
  renderer.render(*window, 0.15);
  EXPECT_EQ(rendererStats(renderer).storeBytes, 0u);
  expectFullRedrawPixels(0.15);
}

}  // namespace
