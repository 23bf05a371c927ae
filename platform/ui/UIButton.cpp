/*
 * Runs a control's tap actions, and measures and places a button's image and title. Setters store
 * their value or pass it to the label or image view, both made on first use, and those that affect
 * geometry ask for a new layout. Layout reads intrinsicContentSize(), which for a wrapping title
 * depends on the width last given to setLayoutWidth(), and layoutSubviews() then sets both frames
 * from the final bounds.
 */
#include "platform/ui/UIButton.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/LayoutEngine.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

// Setting the same value again neither redraws nor notifies. A control that no shared_ptr owns has
// no self to announce, so the notification is skipped.
void UIControl::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  setNeedsDisplay();
  if (auto self = weak_from_this().lock())
    postAccessibilityNotification(
        {.kind = UIAccessibilityNotifications::ValueChanged, .element = self, .text = {}, .reader = nullptr});
}

// Empty functions are dropped here because calling one in sendTapActions() would throw.
void UIControl::addTapAction(std::function<void()> action) {
  if (action) tapActions_.push_back(std::move(action));
}

void UIControl::sendTapActions() {
  if (!enabled_) return;
  // An action may release the control; keep it and its actions alive until all have run.
  auto self = shared_from_this();
  // The loop runs over a copy, so an action that adds another cannot invalidate it; the new one
  // first runs at the next tap. Disabling the control midway does not stop the remaining actions.
  auto actions = tapActions_;
  for (const auto& action : actions) action();
}

UIButton::UIButton(UIButtonType type) : type_(type) {}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
  return std::shared_ptr<UIButton>(new UIButton(type));
}

std::shared_ptr<UILabel> UIButton::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = UILabel::create();
    titleLabel_->setFont(UIFont::systemFontOfSize(15));
    titleLabel_->setTextColor(UIColor::whiteColor());
    // A title cut to the room left stays centred like one that fits.
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    addSubview(titleLabel_);
  }
  return titleLabel_;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
  if (!imageView_) {
    imageView_ = UIImageView::create();
    // The image sits below the title.
    UIView::addSubview(imageView_);
    // A label made earlier would now lie under the image, so it is taken out and added again last.
    // The titleLabel_ member keeps it alive in between.
    if (titleLabel_) {
      titleLabel_->removeFromSuperview();
      UIView::addSubview(titleLabel_);
    }
  }
  return imageView_;
}

std::optional<std::string> UIButton::titleForState(UIControlState) const {
  return titleLabel_ ? titleLabel_->text() : std::nullopt;
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState) {
  titleLabel()->setText(std::move(title));
  setNeedsLayout();
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState) {
  image_ = image;
  imageView()->setImage(std::move(image));
  setNeedsLayout();
}

void UIButton::setTitleColor(std::shared_ptr<const UIColor> color, UIControlState) {
  titleLabel()->setTextColor(std::move(color));
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
  titleInsets_ = insets;
  setNeedsLayout();
}

// The label can exist without text, for instance once titleLabel() has been called, so its
// presence alone proves nothing.
bool UIButton::hasTitle() const {
  return titleLabel_ && !titleLabel_->displayedText().empty();
}

CGSize UIButton::titleSize() const {
  return hasTitle() ? titleLabel_->sizeThatFits(std::nullopt) : CGSize{};
}

// Measures what setImage() stored; an image set directly on imageView() does not count.
CGSize UIButton::imageSize() const {
  return image_ ? image_->size() : CGSize{};
}

void UIButton::setTitleWraps(bool wraps) {
  titleWraps_ = wraps;
  // The old width was given under the other mode; until layout supplies a new one, the title
  // counts with its one-line height.
  layoutWidth_.reset();
  setNeedsLayout();
}

CGSize UIButton::intrinsicContentSize() const {
  // Insets alone are no content: an empty button has no size of its own to keep.
  if (!hasTitle() && !image_) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
  CGSize image = imageSize(), title = titleSize();
  if (titleWraps_ && layoutWidth_ && hasTitle()) {
    // Only the height follows the wrapping; the width reported stays that of the unwrapped title.
    // With a layout width of 120, side insets of 10 each and an image 20 wide, the title is
    // measured at 80.
    const double room = *layoutWidth_ - contentInsets_.left - contentInsets_.right - image.width;
    title.height = titleLabel_->sizeThatFits(std::max(0.0, room)).height;
  }
  return {contentInsets_.left + image.width + title.width + contentInsets_.right,
          contentInsets_.top + std::max(image.height, title.height) + contentInsets_.bottom};
}

// The frame (in the button's coordinates) with its origin on the main screen's pixel grid, as layout
// places every frame; the size is rounded up to whole pixels so that nothing measured is cut.
CGRect UIButton::onPixelGrid(CGRect frame) const {
  const double scale = UIScreen::mainScreen().scale();
  // Where the button lies in the layout's coordinates, scrolling aside.
  CGPoint origin;
  // Adds up the origins of the button and its ancestors, leaving out the topmost view's own.
  // Alignment must use this sum, since a position on the grid within the button may fall between
  // pixels on the screen.
  for (const UIView* view = this; view->superview(); view = view->superview().get()) {
    origin.x += view->frame().minX();
    origin.y += view->frame().minY();
  }
  const auto grid = [&](double value, double base) { return alignToPixels(base + value, scale) - base; };
  // At scale 2 a length of 20.3 becomes 41 pixels, or 20.5 points. The small subtraction keeps
  // rounding noise just above a whole pixel from costing another one.
  const auto whole = [&](double length) { return std::ceil(length * scale - 1e-6) / scale; };
  return {{grid(frame.minX(), origin.x), grid(frame.minY(), origin.y)},
          {whole(frame.width()), whole(frame.height())}};
}

// Turning it off stops the radius from following the height but leaves the last radius on the
// layer.
void UIButton::setCapsule(bool capsule) {
  capsule_ = capsule;
  if (capsule_) layer().cornerRadius = bounds().height() / 2;
}

void UIButton::layoutSubviews() {
  if (capsule_ && layer().cornerRadius != bounds().height() / 2) layer().cornerRadius = bounds().height() / 2;
  CGRect content{{contentInsets_.left, contentInsets_.top},
                 {std::max(0.0, bounds().width() - contentInsets_.left - contentInsets_.right),
                  std::max(0.0, bounds().height() - contentInsets_.top - contentInsets_.bottom)}};
  CGSize image = imageSize();
  // The image keeps its full width and the title gets the rest: in 100 points with an image of 24,
  // a title of 90 is cut to 76.
  double titleRoom = std::max(0.0, content.width() - image.width);
  CGSize title{};
  if (hasTitle()) {
    CGSize natural = titleLabel_->sizeThatFits(std::nullopt);
    title.width = std::min(natural.width, titleRoom);
    titleLabel_->setLayoutWidth(title.width);
    title.height = std::min(titleLabel_->sizeThatFits(title.width).height, content.height());
  }
  // The image leads the title, so right-to-left puts it on the right; the insets stay left and right.
  double x = std::max(content.minX(), content.midX() - (image.width + title.width) / 2);
  auto w = window();
  bool rtl = w && w->layoutDirection() == UIUserInterfaceLayoutDirection::RightToLeft;
  // With x at 30, an image 20 wide and a title 40 wide, left to right puts them at 30 and 50;
  // right to left puts the title at 30 and the image at 70.
  double imageX = rtl ? x + title.width : x, titleX = rtl ? x : x + image.width;
  // Half the difference of opposite insets: left 8 and right 0 move the item 4 to the right, equal
  // insets cancel out, and the size never changes.
  auto shift = [](const UIEdgeInsets& i) { return CGPoint{(i.left - i.right) / 2, (i.top - i.bottom) / 2}; };
  if (imageView_) {
    CGPoint d = shift(imageInsets_);
    imageView_->setFrame(onPixelGrid({{imageX + d.x, content.midY() - image.height / 2 + d.y}, image}));
  }
  if (titleLabel_) {
    CGPoint d = shift(titleInsets_);
    titleLabel_->setFrame(onPixelGrid({{titleX + d.x, content.midY() - title.height / 2 + d.y}, title}));
  }
}

}  // namespace DIZivadoVevadiro::platform
