// Frames after the first redraw only what changed, and give the pixels of a full redraw.

#include "platform/render/Renderer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/utility/REDaruv.h"
#include "render/RenderFixture.h"

namespace {

using namespace DIZivadoVevadiro::platform;
using rendertest::RenderFixture;

// Builds one scene that mixes translucency, a shadow, rounded clipping and nested views, and keeps
// one renderer across the frames of a test. GoogleTest creates a new fixture for each test, so
// neither changes to the scene nor the renderer's last frame carry over to another test.
class IncrementalTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    window = UIWindow::create(CGRectMake(0, 0, 200, 300));
    window->setBackgroundColor(kq_colorDynamicWithLightHexValue(0xF4F5F7, 0x1E1F22));
    mask = UIView::create();
    mask->setFrame(window->bounds());
    mask->setBackgroundColor(UIColor::colorWithHex(0x000000, 0.7));
    window->addSubview(mask);

    panel = UIView::create();
    panel->setFrame(CGRectMake(30, 60, 140, 120));
    panel->setBackgroundColor(kq_colorDynamicWithLightHexValue(0xFFFFFF, 0x2C2C2E));
    panel->layer().cornerRadius = 12;
    // Clipping stays off here because the shadow falls outside the panel's bounds and would be cut
    // away with it.
    panel->layer().masksToBounds = false;
    rendertest::setSoftShadow(panel->layer(), 0.4);
    window->addSubview(panel);

    title = UILabel::create();
    title->setFrame(CGRectMake(10, 10, 120, 40));
    title->setNumberOfLines(0);
    title->setTextColor(kq_colorDynamicWithLightHexValue(0x222222, 0xEEEEEE));
    kq_setText(*title, "Problem solved?", 18);
    panel->addSubview(title);

    icon = UIImageView::create(rendertest::resourceImage("icon_emoji_yes_diagnose"));
    icon->setFrame(CGRectMake(10, 60, 22, 22));
    panel->addSubview(icon);

    clip = UIView::create();
    clip->setFrame(CGRectMake(50, 60, 80, 40));
    clip->layer().cornerRadius = 10;
    clip->layer().masksToBounds = true;
    clip->layer().borderWidth = 1;
    clip->layer().borderColor = colorFromHex(0x1BB38D);
    panel->addSubview(clip);
    inner = UIView::create();
    // Reaches past the clip on purpose: 10 points on the left and 20 at the bottom are cut off, so
    // a change to this view may only damage pixels within the clip.
    inner->setFrame(CGRectMake(-10, 20, 100, 40));
    inner->setBackgroundColor(UIColor::colorWithHex(0x3ECCA8, 1));
    inner->setAlpha(0.6);
    clip->addSubview(inner);

    badge = UIView::create();
    badge->setFrame(CGRectMake(150, 250, 30, 30));
    badge->setBackgroundColor(UIColor::colorWithHex(0xE94B3C, 1));
    window->addSubview(badge);
  }

  void zoomPanel() { rendertest::addOpeningZoom(panel->layer()); }

  // Draws the frame incrementally and expects exactly the pixels of a fresh full redraw.
  CGRect frameMatchesFullRedraw(double time) {
    CGRect damage = incremental.render(*window, time);
    // The full redraw is made for the same time as the incremental frame, since a running zoom
    // would otherwise be compared at two different stages.
    rendertest::expectFullRedrawPixels(incremental, *window, time, "incremental");
    return damage;
  }

  // Takes the scale from the current renderer, so the area stays in the same pixel units as the
  // damage it is compared with, even after the renderer is replaced.
  CGRect pixelsOf(const UIView& view, double grow) const {
    return rendertest::pixelsOf(view, grow, incremental.scale());
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIView> mask, panel, clip, inner, badge;
  std::shared_ptr<UILabel> title;
  std::shared_ptr<UIImageView> icon;
  Renderer incremental{2};
};

TEST_F(IncrementalTest, FirstFrameDrawsEverythingAndAnUnchangedFrameNothing) {
  // The window's 200 by 300 points at scale 2 give 400 by 600 pixels.
  EXPECT_EQ(frameMatchesFullRedraw(0), CGRectMake(0, 0, 400, 600));
  EXPECT_TRUE(frameMatchesFullRedraw(0).isEmpty());
  // A later time alone causes no damage, as nothing in the scene is animated yet.
  EXPECT_TRUE(frameMatchesFullRedraw(1).isEmpty());
  // After this the renderer may not rely on its last frame, so the unchanged scene is drawn in
  // full again.
  incremental.invalidate();
  EXPECT_EQ(frameMatchesFullRedraw(1), CGRectMake(0, 0, 400, 600));
}

TEST_F(IncrementalTest, ZoomingPanelRepaintsOnlyItsOwnAreaAndMatchesFullRedraws) {
  // Without this settled frame the first zoom frame would be a first draw, damaging the whole
  // window and breaking the limit below.
  frameMatchesFullRedraw(0);
  // The limit that follows adds 33.5 on each side: a panel 140 wide gains 7 at 105 %, so 3.5 a
  // side, and 30 more leave room for the shadow.
  zoomPanel();
  // The panel at 105 % with its shadow is the most it can cover.
  CGRect most = pixelsOf(*panel, 0.05 * 140 / 2 + 30);
  for (double t : {0.0, 0.04, 0.09, 0.125, 0.17, 0.21, 0.25}) {
    CGRect damage = frameMatchesFullRedraw(t);
    EXPECT_FALSE(damage.isEmpty()) << t;
    EXPECT_TRUE(rendertest::damageWithin(most, damage)) << t;
  }
  // Settled at full size: nothing moves any more.
  EXPECT_TRUE(frameMatchesFullRedraw(0.3).isEmpty());
}

TEST_F(IncrementalTest, ChangesRedrawTheirAreaAndMatchFullRedraws) {
  frameMatchesFullRedraw(0);
  struct Step {
    const char* what;
    std::function<void()> change;
    std::function<CGRect()> area;  // where the damage must stay
  };
  // The steps build on each other, so their order matters: the icon changes its image before it is
  // removed, and the badge is hidden where the earlier step moved it. Literal areas are in pixels.
  // The badge moves from x 300 to 360 into x 20 to 80, so both places together span 20 to 360, and
  // 2 pixels of slack give 18 and a width of 344.
  Step steps[] = {
      {"text colour",
       [&] {
         title->setTextColor(UIColor::colorWithHex(0xE94B3C, 1));
         kq_setText(*title, "Changed", 18);
       },
       [&] { return pixelsOf(*title, 2); }},
      {"background of a clipped subview",
       [&] { inner->setBackgroundColor(UIColor::colorWithHex(0x3B5BDB, 1)); },
       [&] { return pixelsOf(*clip, 1); }},
      {"alpha of a clipped subview", [&] { inner->setAlpha(0.3); }, [&] { return pixelsOf(*clip, 1); }},
      {"border", [&] { clip->layer().borderWidth = 3; }, [&] { return pixelsOf(*clip, 1); }},
      {"image", [&] { icon->setImage(rendertest::resourceImage("icon_emoji_no_diagnose")); },
       [&] { return pixelsOf(*icon, 1); }},
      {"moved view", [&] { badge->setFrame(CGRectMake(10, 250, 30, 30)); },
       [&] { return CGRectMake(18, 498, 344, 64); }},
      {"removed view", [&] { icon->removeFromSuperview(); }, [&] { return CGRectMake(76, 236, 52, 52); }},
      {"hidden view", [&] { badge->setHidden(true); }, [&] { return CGRectMake(18, 498, 64, 64); }},
      {"shadow",
       [&] {
         panel->layer().shadowOffset = {0, 10};
       },
       [&] { return pixelsOf(*panel, 40); }},
      {"re-added on top", [&] { window->addSubview(mask); }, [&] { return CGRectMake(0, 0, 400, 600); }},
      {"dark appearance", [&] { window->setUserInterfaceStyle(UIUserInterfaceStyle::Dark); },
       [&] { return CGRectMake(0, 0, 400, 600); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    CGRect damage = frameMatchesFullRedraw(0);
    EXPECT_FALSE(damage.isEmpty());
    // The area is worked out after the change, from the view's new state. That is why the removed
    // icon, no longer placed in the window, has a literal area instead.
    EXPECT_TRUE(rendertest::damageWithin(step.area(), damage));
    // A second frame without a change must be empty, which shows that the renderer took over the
    // new state instead of reporting the same difference again.
    EXPECT_TRUE(frameMatchesFullRedraw(0).isEmpty());
  }
}

// Only the paint order changes: blocks of siblings swap places, a view moves between two groups that
// look alike. Each view alone looks the same as before, so only the order tells the frames apart.
TEST_F(IncrementalTest, PaintOrderChangesMatchFullRedraws) {
  auto stack = UIView::create();
  stack->setFrame(CGRectMake(0, 190, 200, 50));
  window->addSubview(stack);
  std::vector<std::shared_ptr<UIView>> boxes;
  for (std::uint32_t i = 0; i < 4; ++i) {
    auto b = UIView::create();
    // Boxes are 40 wide but only 20 apart, so neighbours overlap by half and their different greys
    // make the paint order visible.
    b->setFrame(CGRectMake(10 + 20.0 * i, 5, 40, 40));
    b->setBackgroundColor(UIColor::colorWithHex(0x202020u * (i + 2), 1));
    stack->addSubview(b);
    boxes.push_back(b);
  }
  auto groupA = UIView::create(), groupB = UIView::create();
  groupA->setFrame(CGRectMake(100, 190, 60, 50));
  groupB->setFrame(CGRectMake(130, 190, 60, 50));
  for (auto& g : {groupA, groupB}) {
    // Both groups have the same size, colour and alpha, so the traveller's move between them
    // cannot be noticed from the groups' own properties.
    g->setAlpha(0.5);
    g->setBackgroundColor(UIColor::colorWithHex(0x3B5BDB, 1));
    window->addSubview(g);
  }
  auto traveller = UIView::create();
  traveller->setFrame(CGRectMake(5, 10, 20, 30));
  traveller->setBackgroundColor(UIColor::colorWithHex(0xE94B3C, 1));
  groupA->addSubview(traveller);
  frameMatchesFullRedraw(0);

  // A B C D becomes C D A B: A and C start new runs, while B and D keep their predecessors.
  boxes[0]->removeFromSuperview();
  boxes[1]->removeFromSuperview();
  // The boxes vector still holds the removed views, which keeps them alive until they are added
  // back at the end.
  stack->addSubview(boxes[0]);
  stack->addSubview(boxes[1]);
  EXPECT_FALSE(frameMatchesFullRedraw(0).isEmpty());

  // Same place on screen, now composited with the other group.
  groupB->addSubview(traveller);
  // Group A starts at 100 and group B at 130, so x 5 in the first and x -25 in the second both
  // land on 105 in the window.
  traveller->setFrame(CGRectMake(-25, 10, 20, 30));
  EXPECT_FALSE(frameMatchesFullRedraw(0).isEmpty());
}

TEST_F(IncrementalTest, ResizedWindowIsDrawnAfresh) {
  frameMatchesFullRedraw(0);
  window->setFrame(CGRectMake(0, 0, 220, 300));
  // The wider window needs a surface of another size, 220 times 2 or 440 pixels, so the whole
  // frame counts as damage although only the width changed.
  EXPECT_EQ(frameMatchesFullRedraw(0), CGRectMake(0, 0, 440, 600));
  EXPECT_EQ(cairo_image_surface_get_width(incremental.surface()), 440);
}

TEST_F(IncrementalTest, EachScaleMatchesFullRedraws) {
  for (double scale : {1.0, 3.0}) {
    SCOPED_TRACE(scale);
    // A new renderer has no earlier frame, so the next call draws everything at the new scale. The
    // scene itself carries over from the previous pass.
    incremental = Renderer(scale);
    frameMatchesFullRedraw(0);
    zoomPanel();
    for (double t : {0.05, 0.15, 0.25}) frameMatchesFullRedraw(t);
    // Halving the current value makes a real change in both passes, 0.6 to 0.3 and then 0.15,
    // where a fixed value would change nothing the second time.
    inner->setAlpha(inner->alpha() / 2);
    frameMatchesFullRedraw(0.3);
  }
}

}  // namespace
