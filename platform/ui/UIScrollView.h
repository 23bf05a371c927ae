#pragma once
// A view whose content may be larger than itself: it shows the part at its content offset, clipped to
// its bounds, and a finger or the mouse wheel moves the content between its ends.

#include <memory>

#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro::platform {

class NSTimer;

class UIScrollView : public UIView {
 public:
  static std::shared_ptr<UIScrollView> create();
  ~UIScrollView() override;

  // How far the content is scrolled: the bounds origin. Setting it keeps it between the ends.
  CGPoint contentOffset() const { return bounds().origin; }
  void setContentOffset(CGPoint offset);
  // The extent of the subviews as layout placed them, measured from the scroll view's origin.
  CGSize contentSize() const;
  // The largest offset on each axis; zero where the content fits.
  CGPoint maximumContentOffset() const;
  // Whether the last move (setting the offset, a drag, the wheel) reached the end of content that
  // scrolls: the offset then follows the end as the content grows or shrinks, until a move leaves it.
  bool followsEnd() const { return followsEnd_; }

  // A finger that moved far enough to scroll. The translation is the finger's movement since the
  // drag began; the content follows it and stops at its ends.
  void beginDragging();
  void dragBy(CGPoint translation);
  void endDragging();
  bool isDragging() const { return dragging_; }
  // The wheel: moves the content offset by these points. Answers whether the offset changed.
  bool scrollBy(CGPoint delta);
  // Moves the content as little as needed to show `rect` (in the scroll view's coordinates), clear of
  // the edge fades where it fits with them; a rectangle larger than the view shows its top left.
  void scrollRectToVisible(CGRect rect);
  // Moves the offset by `delta` without a visible move: what the content did above the offset (a row
  // measured taller or shorter than its estimate) is made up for, and a drag under way carries on from
  // the same place under the finger. Kept between the ends at the next layout.
  void shiftContent(CGPoint delta);
  // Shows the indicator for a moment where the content scrolls, telling that there is more to see.
  void flashScrollIndicators();
  // Flashes the indicator once, on the first turn of the run loop after layout finds that the content
  // scrolls; off by default.
  void setFlashesIndicatorsWhenShown(bool flashes) { flashWhenShown_ = flashes; }

  // Shown while the content moves, hidden a moment after it stops, along the trailing edge (the left
  // one in a right-to-left window). Absent until the first scroll.
  const std::shared_ptr<UIView>& scrollIndicator() const { return indicator_; }
  static constexpr double kIndicatorHideDelay = 0.5;

  // Tells for as long as the content scrolls that it does: the indicator stays in view, and each edge
  // past which content lies hidden fades into `fadeColor` (the colour behind the scroll view), so that
  // nothing is cut off without a sign. Content that fits shows neither. Off (empty) by default.
  void setShowsScrollability(std::shared_ptr<const UIColor> fadeColor);
  bool showsScrollability() const { return fadeColor_ != nullptr; }
  // The fades over the top and the bottom edge while content lies past them; absent or hidden otherwise.
  const std::shared_ptr<UIView>& topFade() const { return topFade_; }
  const std::shared_ptr<UIView>& bottomFade() const { return bottomFade_; }
  // How far a fade reaches into the view, at most a third of its height.
  static constexpr double kEdgeFadeLength = 28;

  void layoutSubviews() override;

 protected:
  UIScrollView();

 private:
  void showIndicator();
  // `content`: contentSize(), measured by the caller.
  void placeIndicator(CGSize content);
  void hideIndicatorLater();
  // Shows or hides the indicator and fades by what can scroll now, with scrollability shown.
  void placeScrollability(CGSize content);
  bool isDecoration(const UIView& view) const;
  // Lists among the subviews make the rows that come into sight.
  void contentMoved();

  bool dragging_ = false;
  bool followsEnd_ = false;
  CGPoint dragStart_;
  std::shared_ptr<UIView> indicator_;
  std::shared_ptr<NSTimer> hideTimer_;
  std::shared_ptr<const UIColor> fadeColor_;
  std::shared_ptr<UIView> topFade_, bottomFade_;
  bool flashWhenShown_ = false, flashed_ = false, flashPending_ = false;
};

// Scrolls every scroll view around `view` so that it is in sight, innermost first. Answers whether
// anything moved.
bool scrollIntoSight(const UIView& view);
// The same for `rect`, in `view`'s coordinates.
bool scrollIntoSight(const UIView& view, CGRect rect);

}  // namespace DIZivadoVevadiro::platform
