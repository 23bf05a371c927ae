/*
 * Carries a chosen answer to the delegate: selecting records it in the question, and the submit
 * title decides whether it is reported at once or by submitAction.
 */
#include "popup/SurveyGroupContentView.h"

namespace DIZivadoVevadiro {

std::shared_ptr<SurveyGroupContentView> SurveyGroupContentView::create(
    std::shared_ptr<SurveyItemGroup> group) {
  auto view = std::shared_ptr<SurveyGroupContentView>(new SurveyGroupContentView());
  view->initWithData(std::move(group));
  return view;
}

bool SurveyGroupContentView::initWithData(std::shared_ptr<SurveyItemGroup> group) {
  data_ = std::move(group);
  // The drawn order is kept, since drawing again would clear the selections.
  if (data_) randomItems_ = data_->randomItems();
  return true;
}

bool SurveyGroupContentView::initWithData(std::shared_ptr<SurveyItemGroup> group,
                                          SurveyItemGroup::ItemList order) {
  data_ = std::move(group);
  randomItems_ = std::move(order);
  return true;
}

void SurveyGroupContentView::selectItem(const std::shared_ptr<SurveyItem>& item) {
  // Recorded before it is reported, so a delegate that reads the question finds the choice already
  // made.
  if (data_) data_->selecteItem(item);
  // Without a submit step the choice is the answer.
  if (!data_ || !data_->submimtTitle() || data_->submimtTitle()->empty()) reportItem(item);
}

void SurveyGroupContentView::submitAction() {
  if (!data_) return;
  // Read from the question, so a choice made through an earlier panel of the same question counts
  // too.
  if (auto item = data_->selectedItem()) reportItem(item);
}

void SurveyGroupContentView::reportItem(const std::shared_ptr<SurveyItem>& item) const {
  if (auto delegate = delegate_.lock()) delegate->chooseItem(item);
}

}  // namespace DIZivadoVevadiro
