/*
 * Shows one image stretched over its bounds and gives layout the image's own size. Drawing first
 * asks contentExtent, so the reported extent and what is painted agree.
 */
#include "platform/ui/UIImageView.h"

#include "platform/ui/CairoDrawing.h"

namespace DIZivadoVevadiro::platform {

UIImageView::UIImageView() {
  setUserInteractionEnabled(false);
}

std::shared_ptr<UIImageView> UIImageView::create(std::shared_ptr<UIImage> image) {
  auto view = std::shared_ptr<UIImageView>(new UIImageView());
  view->image_ = std::move(image);
  return view;
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
  // Compared by pointer: setting the same object again causes no redraw and no new layout.
  if (image == image_) return;
  image_ = std::move(image);
  setNeedsDisplay();
  invalidateIntrinsicContentSize();
}

CGRect UIImageView::contentExtent(UIUserInterfaceStyle, UIUserInterfaceLayoutDirection) const {
  // A missing image, or an image or bounds without area, yields an empty extent, which also stops
  // drawContent.
  bool drawn = image_ && image_->size().width > 0 && image_->size().height > 0 && !bounds().isEmpty();
  return drawn ? CGRect{{}, bounds().size} : CGRect{};
}

void UIImageView::drawContent(DrawingContext& context) const {
  if (!contentExtent(context.style(), context.direction()).isEmpty())
    context.drawImage(image_, bounds().size);
}

CGSize UIImageView::intrinsicContentSize() const {
  if (!image_) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
  return image_->size();
}

}  // namespace DIZivadoVevadiro::platform
