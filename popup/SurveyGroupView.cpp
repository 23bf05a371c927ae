/*
 * Puts a question's answer panel on a card and passes answers and close taps up to the delegate,
 * with the card added as sender. Panel and button are made on first request and cached, so setUI()
 * and setConstraint() work on the same objects. Links upward, from panel to card and from card to
 * delegate, are weak, while the card owns what lies below it.
 */
#include "popup/SurveyGroupView.h"

#include "panels/SurveyChoiceView.h"
#include "panels/SurveyHomeView.h"
#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/utility/REDaruv.h"
#include "popup/SurveyCloseButton.h"

namespace DIZivadoVevadiro {

using namespace DIZivadoVevadiro::platform;

std::shared_ptr<SurveyGroupView> SurveyGroupView::create(std::shared_ptr<SurveyItemGroup> data) {
  auto view = std::shared_ptr<SurveyGroupView>(new SurveyGroupView());
  view->initWithData(std::move(data));
  return view;
}

std::shared_ptr<SurveyGroupView> SurveyGroupView::create(std::shared_ptr<SurveyItemGroup> data,
                                                         SurveyItemGroup::ItemList order) {
  auto view = std::shared_ptr<SurveyGroupView>(new SurveyGroupView());
  // This must precede initWithData(), which makes the panel at once; an order stored afterwards
  // would come too late to be used.
  view->order_ = std::move(order);
  view->initWithData(std::move(data));
  return view;
}

void SurveyGroupView::initWithData(std::shared_ptr<SurveyItemGroup> data) {
  data_ = std::move(data);
  // Both values are noted as the parts are built; the popup later compares them with the current
  // ones to decide whether the card must be remade.
  builtForLargerText_ = surveyLargerText();
  builtForSizeScale_ = surveySizeScale();
  setUI();
  setConstraint();
}

std::shared_ptr<SurveyGroupContentView> SurveyGroupView::contentView() {
  if (contentView_) return contentView_;
  if (data_ && data_->isHome()) {
    contentView_ = order_ ? SurveyHomeView::create(data_, *order_) : SurveyHomeView::create(data_);
  } else {
    contentView_ = order_ ? SurveyChoiceView::create(data_, *order_) : SurveyChoiceView::create(data_);
  }
  // The order is needed only to make the panel, which is cached from here on.
  order_.reset();
  contentView_->setDelegate(std::weak_ptr<SurveyGroupContentViewDelegate>(self()));
  contentView_->setBackgroundColor(style::cardFace());
  contentView_->layer().cornerRadius = surveyGlyphSize(style::kCardCornerRadius);
  return contentView_;
}

std::shared_ptr<UIButton> SurveyGroupView::closeButton() {
  if (!closeEnabled()) return nullptr;
  if (closeButton_) return closeButton_;
  closeButton_ =
      makeSurveyCloseButton(typeid(SurveyGroupView), [weak = std::weak_ptr<SurveyGroupView>(self())] {
        // The locked pointer also keeps the card alive while the delegate runs, even if that takes
        // it off the popup.
        auto card = weak.lock();
        if (!card) return;
        if (auto delegate = card->delegate()) delegate->closeButtonClicked(card);
      });
  return closeButton_;
}

void SurveyGroupView::setUI() {
  addSubview(contentView());
  if (auto button = closeButton()) addSubview(button);
}

void SurveyGroupView::setConstraint() {
  auto panel = contentView();
  // Pinned on all four sides, the panel has the card's size, so a height cap put on the card
  // reaches the panel.
  activate({
      panel->top() == top(),
      panel->leading() == leading(),
      panel->bottom() == bottom(),
      panel->trailing() == trailing(),
  });
  if (auto button = closeButton()) constrainSurveyCloseButton(*this, *button);
}

void SurveyGroupView::chooseItem(const std::shared_ptr<SurveyItem>& item) {
  // An answer is dropped when the delegate no longer exists.
  if (auto delegate = this->delegate()) delegate->chooseItem(item, self());
}

bool SurveyGroupView::accessibilityPerformEscape() {
  auto button = closeButton();
  // A disabled button counts like a missing one: false tells the caller that nothing was done.
  if (!button || !button->isEnabled()) return false;
  button->sendTapActions();
  return true;
}

std::shared_ptr<UIView> SurveyGroupView::hitTest(CGPoint point, const UIEvent* event) {
  if (auto button = closeButton()) {
    if (surveyCloseButtonContains(*this, *button, point)) return button;
  }
  return UIView::hitTest(point, event);
}

}  // namespace DIZivadoVevadiro
