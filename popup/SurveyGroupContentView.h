#pragma once

#include <memory>

#include "model/SurveyItemGroup.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro {

// Receives the answer a panel reports: the question card.
class SurveyGroupContentViewDelegate {
 public:
  virtual ~SurveyGroupContentViewDelegate() = default;
  virtual void chooseItem(const std::shared_ptr<SurveyItem>& item) = 0;
};

// The base of the answer panels: the question, the order its answers are shown in (drawn once, when the
// panel is made) and the weak link to the card.
class SurveyGroupContentView : public platform::UIView {
 public:
  static std::shared_ptr<SurveyGroupContentView> create(std::shared_ptr<SurveyItemGroup> group);

  const std::shared_ptr<SurveyItemGroup>& data() const { return data_; }
  // The same answer objects as the question's items, in this panel's order.
  const SurveyItemGroup::ItemList& randomItems() const { return randomItems_; }
  std::shared_ptr<SurveyGroupContentViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SurveyGroupContentViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Selects the answer; without a submit title it is reported at once, with one it waits for submitAction.
  void selectItem(const std::shared_ptr<SurveyItem>& item);
  // Reports the question's selected answer, if any.
  void submitAction();

 protected:
  SurveyGroupContentView() = default;
  // Stores the question and draws the order, which clears every selection and names the answers.
  bool initWithData(std::shared_ptr<SurveyItemGroup> group);
  // Stores the question and shows its answers in `order`, drawn by an earlier panel of the same
  // question; selections and names stay as they are.
  bool initWithData(std::shared_ptr<SurveyItemGroup> group, SurveyItemGroup::ItemList order);
  // To the delegate, when there is one; dropped otherwise.
  void reportItem(const std::shared_ptr<SurveyItem>& item) const;

 private:
  std::shared_ptr<SurveyItemGroup> data_;
  SurveyItemGroup::ItemList randomItems_;
  std::weak_ptr<SurveyGroupContentViewDelegate> delegate_;
};

}  // namespace DIZivadoVevadiro
