#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "panels/SurveyAnswerOptionView.h"
#include "panels/SurveyGradientButton.h"
#include "panels/SurveyScrollArea.h"
#include "platform/observe/KeyValueObserving.h"
#include "platform/ui/UIScrollView.h"
#include "popup/SurveyGroupContentView.h"

namespace DIZivadoVevadiro {

// A follow-up question: its text, one option row per answer in random order, exactly one chosen, and a
// gradient submit button that is dimmed and disabled until the first choice. Submit records the choice
// in the shared context (integer2, string2) and reports it.
class SurveyChoiceView : public SurveyGroupContentView {
 public:
  static std::shared_ptr<SurveyChoiceView> create(std::shared_ptr<SurveyItemGroup> group);

  // Makes `row` and `item` the only selection and enables submitting.
  void setOptionalItemView(const std::shared_ptr<SurveyAnswerOptionView>& row,
                           const std::shared_ptr<SurveyItem>& item);
  // Enabled at alpha 1.0, disabled at 0.5; nothing without a submit button.
  void setSubmitEnable(bool enable);

  // Absent, and never made, when the question's title is absent or empty.
  std::shared_ptr<platform::UILabel> contentLabel();
  void setContentLabel(std::shared_ptr<platform::UILabel> label) { contentLabel_ = std::move(label); }
  const std::shared_ptr<platform::UIView>& optionShell();
  void setOptionShell(std::shared_ptr<platform::UIView> shell) { optionShell_ = std::move(shell); }
  // Holds the shell where it stands; the rows scroll in it when the card is capped to fit the window,
  // together with the question when that would leave them too little room.
  const std::shared_ptr<platform::UIScrollView>& optionScrollView() const;
  // One row per entry of randomItems, in that order.
  const std::vector<std::shared_ptr<SurveyAnswerOptionView>>& optionViews();
  void setOptionViews(std::vector<std::shared_ptr<SurveyAnswerOptionView>> views) {
    optionViews_ = std::move(views);
  }
  // Absent, and never made, when the question's submit title is absent or empty.
  std::shared_ptr<SurveyGradientButton> submitButton();
  void setSubmitButton(std::shared_ptr<SurveyGradientButton> button) { submitButton_ = std::move(button); }

  void layoutSubviews() override;

 protected:
  SurveyChoiceView() = default;
  bool initWithData(std::shared_ptr<SurveyItemGroup> group);
  void setUI();
  void setConstraint();

 private:
  bool hasTitle() const;
  bool hasSubmitTitle() const;
  static void submit(const std::shared_ptr<SurveyChoiceView>& panel);

  std::shared_ptr<platform::UILabel> contentLabel_;
  std::shared_ptr<platform::UIView> optionShell_;
  std::unique_ptr<SurveyAnswerArea> answerArea_;
  std::optional<std::vector<std::shared_ptr<SurveyAnswerOptionView>>> optionViews_;
  std::shared_ptr<SurveyGradientButton> submitButton_;
  // The rows' observations last as long as the panel.
  std::vector<platform::ObservationToken> observations_;
};

}  // namespace DIZivadoVevadiro
