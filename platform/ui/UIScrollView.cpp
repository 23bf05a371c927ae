/*
 * Scrolls by moving the bounds origin, so the subviews keep their frames and only the window onto
 * them shifts. Drags, the wheel, scrollRectToVisible and layout all end in setContentOffset, which
 * measures the content, clamps the offset, notes whether it sits at the end, places the fades and
 * the indicator, and tells the subviews when the offset moved. The indicator and the fades are
 * subviews themselves, so they are left out of the measuring, put back on top when content is
 * added and moved along with the offset. One timer hides the indicator, and showing it again
 * cancels that timer.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/Diagnostics.h"
#include "platform/runloop/NSTimer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/CairoDrawing.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

namespace {

constexpr double kIndicatorWidth = 3;
constexpr double kIndicatorInset = 2;
constexpr double kIndicatorMinimumLength = 16;

// Content of 300 by 900 in a view of 320 by 400 gives {0, 500}: an axis on which the content fits
// gets zero, not a negative offset, so the result can serve as the upper bound of a clamp from
// zero.
CGPoint maximumOffset(CGSize content, CGSize visible) {
  return {std::max(0.0, content.width - visible.width), std::max(0.0, content.height - visible.height)};
}

// A band in the colour behind the scroll view: clear on the side of the content in sight, solid at
// the edge, so that what runs on past the edge fades out instead of being cut.
class EdgeFade : public UIView {
 public:
  static std::shared_ptr<EdgeFade> create(std::shared_ptr<const UIColor> color, bool top) {
    auto fade = std::shared_ptr<EdgeFade>(new EdgeFade());
    fade->color_ = std::move(color);
    fade->top_ = top;
    // The fade lies over the content, so touches have to pass through it to what is underneath.
    fade->setUserInteractionEnabled(false);
    return fade;
  }
  void setColor(std::shared_ptr<const UIColor> color) {
    color_ = std::move(color);
    setNeedsDisplay();
  }
  CGRect contentExtent(UIUserInterfaceStyle, UIUserInterfaceLayoutDirection) const override {
    return {{}, bounds().size};
  }
  void drawContent(DrawingContext& context) const override {
    const CGColor solid = color_->resolvedColor(context.style());
    // Only the alpha differs between the two ends, so the hue stays the same all along the fade.
    CGColor clear = solid;
    clear.alpha = 0;
    // The points are fractions of the view's size. A top fade runs from clear at its lower side (y
    // 1) to solid at its upper side (y 0), and a bottom fade the other way round.
    const CGPoint edge{0.5, top_ ? 0.0 : 1.0}, inside{0.5, top_ ? 1.0 : 0.0};
    context.fillGradient({bounds().size, 0, inside, edge, {clear, solid}});
  }

 private:
  EdgeFade() = default;
  std::shared_ptr<const UIColor> color_;
  bool top_ = false;
};

}  // namespace

std::shared_ptr<UIScrollView> UIScrollView::create() {
  return std::shared_ptr<UIScrollView>(new UIScrollView());
}

UIScrollView::UIScrollView() {
  // Without the clip, content scrolled past the bounds would still be drawn over the neighbouring
  // views.
  layer().masksToBounds = true;
}

UIScrollView::~UIScrollView() {
  if (hideTimer_) hideTimer_->invalidate();
}

// Takes the farthest right and bottom edges of the children, starting from zero, so an empty view
// measures zero and what lies left of or above the origin adds nothing. Hidden children still
// count.
CGSize UIScrollView::contentSize() const {
  if (!onMainThread("UIScrollView::contentSize")) return {};
  CGSize size;
  for (const auto& child : subviews()) {
    // The fades and the indicator sit at the current offset. If they counted, content that shrank
    // from 900 to 300 would still measure as far as the old bottom fade, and the offset could not
    // come back.
    if (isDecoration(*child)) continue;
    const CGRect f = child->frame();
    size.width = std::max(size.width, f.maxX());
    size.height = std::max(size.height, f.maxY());
  }
  return size;
}

CGPoint UIScrollView::maximumContentOffset() const {
  if (!onMainThread("UIScrollView::maximumContentOffset")) return {};
  return maximumOffset(contentSize(), bounds().size);
}

// Each drag move lands here: the content is measured once, for both the ends and the indicator.
void UIScrollView::setContentOffset(CGPoint offset) {
  if (!onMainThread("UIScrollView::setContentOffset")) return;
  const CGSize content = contentSize();
  const CGPoint most = maximumOffset(content, bounds().size);
  const CGPoint before = contentOffset();
  // The clamp comes before followsEnd_ is worked out, since that reads the offset actually
  // reached. With a maximum of 600, asking for 700 stores 600, and anything from 599.5 up counts
  // as the end.
  setBoundsOrigin({std::clamp(offset.x, 0.0, most.x), std::clamp(offset.y, 0.0, most.y)});
  followsEnd_ = most.y > 0 && contentOffset().y >= most.y - 0.5;
  placeScrollability(content);
  placeIndicator(content);
  if (contentOffset() != before) contentMoved();
}

// Skips the clamp, because the content may not have its new size yet. Moving dragStart_ by the
// same delta keeps the next dragBy from undoing the shift: with a start of 100, a shift of 20 and
// a translation of -30, the offset becomes 150 and not 130.
void UIScrollView::shiftContent(CGPoint delta) {
  if (!onMainThread("UIScrollView::shiftContent")) return;
  const CGPoint at = contentOffset();
  setBoundsOrigin({at.x + delta.x, at.y + delta.y});
  dragStart_ = {dragStart_.x + delta.x, dragStart_.y + delta.y};
  setNeedsLayout();
}

void UIScrollView::contentMoved() {
  for (const auto& child : subviews()) child->enclosingScrollViewMoved();
}

void UIScrollView::flashScrollIndicators() {
  if (!onMainThread("UIScrollView::flashScrollIndicators")) return;
  if (maximumContentOffset().y <= 0) return;
  showIndicator();
  // During a drag the indicator stays, and endDragging starts the delay.
  if (!dragging_) hideIndicatorLater();
}

void UIScrollView::beginDragging() {
  if (!onMainThread("UIScrollView::beginDragging")) return;
  dragging_ = true;
  dragStart_ = contentOffset();
  showIndicator();
}

// Counts from the offset at the start of the drag, not from the last move, so overshoot is not
// lost. From 50, a translation of 80 asks for -30 and stops at 0; going back to 60 asks for -10
// and still shows 0, and the content moves again once the translation falls below 50.
void UIScrollView::dragBy(CGPoint translation) {
  if (!onMainThread("UIScrollView::dragBy")) return;
  if (!dragging_) return;
  setContentOffset({dragStart_.x - translation.x, dragStart_.y - translation.y});
}

void UIScrollView::endDragging() {
  if (!onMainThread("UIScrollView::endDragging")) return;
  if (!dragging_) return;
  dragging_ = false;
  hideIndicatorLater();
}

// Compares the offset after clamping, so a wheel step at the end answers false and leaves the
// indicator alone.
bool UIScrollView::scrollBy(CGPoint delta) {
  if (!onMainThread("UIScrollView::scrollBy")) return false;
  const CGPoint before = contentOffset();
  setContentOffset({before.x + delta.x, before.y + delta.y});
  if (contentOffset() == before) return false;
  showIndicator();
  if (!dragging_) hideIndicatorLater();
  return true;
}

namespace {

// The offset on one axis that shows [low, high) in a visible span of `length` from `offset`, moving as
// little as it can; a span longer than the view shows its start.
double offsetShowing(double offset, double length, double low, double high) {
  if (low < offset || high - low > length) return low;
  if (high > offset + length) return high - length;
  return offset;
}

}  // namespace

void UIScrollView::scrollRectToVisible(CGRect rect) {
  if (!onMainThread("UIScrollView::scrollRectToVisible")) return;
  const CGRect visible = bounds();
  // Clear of the fades too, where it fits with them.
  if (fadeColor_) {
    // The same length as placeScrollability gives the fades. A view 60 high has fades of 20, so a
    // rectangle up to 20 high is widened by 20 on both sides, and a taller one is shown without
    // that margin.
    const double fade = std::min(kEdgeFadeLength, visible.height() / 3);
    if (rect.height() + 2 * fade <= visible.height())
      rect = CGRectMake(rect.minX(), rect.minY() - fade, rect.width(), rect.height() + 2 * fade);
  }
  setContentOffset({offsetShowing(visible.minX(), visible.width(), rect.minX(), rect.maxX()),
                    offsetShowing(visible.minY(), visible.height(), rect.minY(), rect.maxY())});
}

void UIScrollView::layoutSubviews() {
  if (!onMainThread("UIScrollView::layoutSubviews")) return;
  // The content may have shrunk since it was scrolled, or grown at the end the offset follows.
  setContentOffset(followsEnd_ ? CGPoint{contentOffset().x, std::numeric_limits<double>::max()}
                               : contentOffset());
  // Or the room to show it changed.
  contentMoved();
  // flashed_ limits this to one flash in the view's life, and flashPending_ keeps repeated layout
  // passes from posting the block again before it has run.
  if (!flashWhenShown_ || flashed_ || flashPending_ || maximumContentOffset().y <= 0) return;
  // Once the frames have settled: a pass may still find that the content fits after all.
  flashPending_ = true;
  // The block holds the view weakly, so a view released in the meantime is simply skipped. When it
  // finds no window, or content that fits, flashed_ stays false and a later layout can try again.
  RunLoop::main().post([weak = std::weak_ptr<UIView>(weak_from_this())] {
    auto self = std::static_pointer_cast<UIScrollView>(weak.lock());
    if (!self) return;
    self->flashPending_ = false;
    if (self->flashed_ || !self->window()) return;
    self->layoutIfNeeded();
    if (self->maximumContentOffset().y <= 0) return;
    self->flashed_ = true;
    self->flashScrollIndicators();
  });
}

// Compares identities. A decoration not yet made is null and matches no child.
bool UIScrollView::isDecoration(const UIView& view) const {
  return &view == indicator_.get() || &view == topFade_.get() || &view == bottomFade_.get();
}

void UIScrollView::setShowsScrollability(std::shared_ptr<const UIColor> fadeColor) {
  fadeColor_ = std::move(fadeColor);
  for (const auto* fade : {&topFade_, &bottomFade_}) {
    if (!*fade) continue;
    if (fadeColor_)
      std::static_pointer_cast<EdgeFade>(*fade)->setColor(fadeColor_);
    else
      (*fade)->setHidden(true);
  }
  // New fades are not made here: the layout this asks for reaches placeScrollability through
  // setContentOffset.
  setNeedsLayout();
}

void UIScrollView::placeScrollability(CGSize content) {
  if (!fadeColor_) return;
  const CGRect visible = bounds();
  const CGPoint most = maximumOffset(content, visible.size);
  const bool scrolls = most.y > 0;
  if (!scrolls) {
    for (const auto* view : {&topFade_, &bottomFade_, &indicator_})
      if (*view) (*view)->setHidden(true);
    return;
  }
  if (!topFade_) {
    topFade_ = EdgeFade::create(fadeColor_, true);
    bottomFade_ = EdgeFade::create(fadeColor_, false);
  }
  // Above the content, whatever was added since, and below the indicator.
  const auto& views = subviews();
  // The expected tail of the list is top fade, bottom fade, then the indicator if it is last.
  // Re-adding only when that order is broken matters, as addSubview asks for layout and layout
  // comes back here.
  std::size_t n = views.size();
  if (n > 0 && views[n - 1] == indicator_) --n;
  if (n < 2 || views[n - 2] != topFade_ || views[n - 1] != bottomFade_) {
    addSubview(topFade_);
    addSubview(bottomFade_);
  }
  const double length = std::min(kEdgeFadeLength, visible.height() / 3);
  // Half a point for offsets rounded to the pixel grid.
  topFade_->setHidden(visible.minY() <= 0.5);
  // Frames are in content coordinates, so a fade that should stay still on screen must follow the
  // bounds origin with each move.
  topFade_->setFrame(CGRectMake(visible.minX(), visible.minY(), visible.width(), length));
  bottomFade_->setHidden(visible.minY() >= most.y - 0.5);
  bottomFade_->setFrame(CGRectMake(visible.minX(), visible.maxY() - length, visible.width(), length));
  if (hideTimer_) {
    hideTimer_->invalidate();
    hideTimer_.reset();
  }
  // If the fades were just re-added they lie above the indicator, and this puts it back on top.
  showIndicator();
}

void UIScrollView::showIndicator() {
  const CGSize content = contentSize();
  if (maximumOffset(content, bounds().size).y <= 0) return;
  if (hideTimer_) {
    hideTimer_->invalidate();
    hideTimer_.reset();
  }
  if (!indicator_) {
    indicator_ = UIView::create();
    indicator_->setUserInteractionEnabled(false);
    indicator_->setBackgroundColor(
        UIColor::dynamic(colorFromHex(0x000000, 0.35), colorFromHex(0xFFFFFF, 0.45)));
    indicator_->layer().cornerRadius = kIndicatorWidth / 2;
  }
  // Above the content, whatever was added since.
  if (subviews().empty() || subviews().back() != indicator_) addSubview(indicator_);
  // Must come before placeIndicator, which does nothing for a hidden indicator.
  indicator_->setHidden(false);
  placeIndicator(content);
}

// Along the right edge of what is visible; its length and place tell the visible part of the content.
void UIScrollView::placeIndicator(CGSize content) {
  if (!indicator_ || indicator_->isHidden()) return;
  const CGRect visible = bounds();
  const double height = std::max(content.height, visible.height());
  const double track = std::max(0.0, visible.height() - 2 * kIndicatorInset);
  // A view 200 high over content 800 high has a track of 196 and a length of 49. At offset 300 of
  // 600 the indicator lies (196 - 49) * 300 / 600 = 73.5 along the track. The minimum keeps it
  // visible for very long content, and the track caps it in a very low view.
  const double length = std::min(track, std::max(kIndicatorMinimumLength, track * visible.height() / height));
  const double most = maximumOffset(content, visible.size).y;
  const double along = most > 0 ? (track - length) * visible.origin.y / most : 0;
  // On the trailing side, clear of what a row puts first.
  const auto w = window();
  const bool rtl = w && w->layoutDirection() == UIUserInterfaceLayoutDirection::RightToLeft;
  const double x =
      rtl ? visible.minX() + kIndicatorInset : visible.maxX() - kIndicatorInset - kIndicatorWidth;
  indicator_->setFrame(CGRectMake(x, visible.minY() + kIndicatorInset + along, kIndicatorWidth, length));
}

void UIScrollView::hideIndicatorLater() {
  if (!indicator_ || indicator_->isHidden()) return;
  // Content that scrolls keeps saying so.
  if (fadeColor_ && maximumContentOffset().y > 0) return;
  // Starts the delay afresh, so a run of wheel steps keeps the indicator in view until the last
  // one is over.
  if (hideTimer_) hideTimer_->invalidate();
  hideTimer_ = NSTimer::scheduledTimerWithTimeInterval(
      kIndicatorHideDelay, false, [weak = std::weak_ptr<UIView>(weak_from_this())](NSTimer&) {
        auto self = std::static_pointer_cast<UIScrollView>(weak.lock());
        if (!self) return;
        self->hideTimer_.reset();
        if (self->indicator_) self->indicator_->setHidden(true);
      });
}

bool scrollIntoSight(const UIView& view) {
  return scrollIntoSight(view, view.bounds());
}

// Each rectangle is converted only after the inner scroll views have moved, because their new
// offsets change where the view lies in the outer ones.
bool scrollIntoSight(const UIView& view, CGRect rect) {
  bool moved = false;
  for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
    auto scroll = std::dynamic_pointer_cast<UIScrollView>(ancestor);
    if (!scroll) continue;
    const CGPoint before = scroll->contentOffset();
    scroll->scrollRectToVisible(view.convertRect(rect, scroll.get()));
    moved = moved || scroll->contentOffset() != before;
  }
  return moved;
}

}  // namespace DIZivadoVevadiro::platform
