#include "platform/ui/UIImageView.h"

namespace platform {

UIImageView::UIImageView() { setUserInteractionEnabled(false); }

std::shared_ptr<UIImageView> UIImageView::create(std::shared_ptr<UIImage> image) {
  auto view = std::shared_ptr<UIImageView>(new UIImageView());
  view->image_ = std::move(image);
  return view;
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
  if (image == image_) return;
  image_ = std::move(image);
  invalidateIntrinsicContentSize();
}

CGSize UIImageView::intrinsicContentSize() const {
  if (!image_) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
  return image_->size();
}

}  // namespace platform
