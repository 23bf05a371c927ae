#pragma once

#include <memory>

#include "model/SurveyItem.h"
#include "model/SurveyItemGroup.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"
#include "popup/SurveyGroupContentView.h"

namespace DIZivadoVevadiro {

class SurveyGroupView;

// What a question card reports to the popup; the sender is always the reporting card.
class SurveyGroupViewDelegate {
 public:
  virtual ~SurveyGroupViewDelegate() = default;
  virtual void chooseItem(const std::shared_ptr<SurveyItem>& item,
                          const std::shared_ptr<SurveyGroupView>& sender) = 0;
  virtual void closeButtonClicked(const std::shared_ptr<SurveyGroupView>& sender) = 0;
};

// A question on a card: the answer panel, and a close button that hangs 20 below the card.
class SurveyGroupView : public platform::UIView, public SurveyGroupContentViewDelegate {
 public:
  static std::shared_ptr<SurveyGroupView> create(std::shared_ptr<SurveyItemGroup> data);
  // A card for the same question as an earlier one, its answers in that card's order.
  static std::shared_ptr<SurveyGroupView> create(std::shared_ptr<SurveyItemGroup> data,
                                                 SurveyItemGroup::ItemList order);
  // Whether it was laid out for text larger than the standard size, which pills and rows grow with.
  bool builtForLargerText() const { return builtForLargerText_; }
  // The size scale its boxes, pictures and corners were made for (surveySizeScale()).
  double builtForSizeScale() const { return builtForSizeScale_; }

  const std::shared_ptr<SurveyItemGroup>& data() const { return data_; }
  // The home panel for the home question, the choice panel for any other.
  std::shared_ptr<SurveyGroupContentView> contentView();
  // Absent when the question does not allow closing.
  std::shared_ptr<platform::UIButton> closeButton();
  std::shared_ptr<SurveyGroupViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SurveyGroupViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // From the panel: passed on to the popup with the card as sender.
  void chooseItem(const std::shared_ptr<SurveyItem>& item) override;

  // Taps the close button, when there is one; a home card has none and does nothing.
  bool accessibilityPerformEscape() override;

  // The close button lies outside the card's bounds; without this it could never be touched.
  std::shared_ptr<platform::UIView> hitTest(platform::CGPoint point, const platform::UIEvent* event) override;

 protected:
  SurveyGroupView() = default;
  void initWithData(std::shared_ptr<SurveyItemGroup> data);
  void setUI();
  void setConstraint();

 private:
  bool closeEnabled() const { return data_ && data_->closeEnable() != 0; }
  std::shared_ptr<SurveyGroupView> self() {
    return std::static_pointer_cast<SurveyGroupView>(shared_from_this());
  }

  std::shared_ptr<SurveyItemGroup> data_;
  std::shared_ptr<SurveyGroupContentView> contentView_;
  std::shared_ptr<platform::UIButton> closeButton_;
  std::weak_ptr<SurveyGroupViewDelegate> delegate_;
  std::optional<SurveyItemGroup::ItemList> order_;
  bool builtForLargerText_ = false;
  double builtForSizeScale_ = 1;
};

}  // namespace DIZivadoVevadiro
