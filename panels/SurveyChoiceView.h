#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "panels/SurveyAnswerOptionView.h"
#include "panels/SurveyGradientButton.h"
#include "panels/SurveyScrollArea.h"
#include "platform/observe/KeyValueObserving.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UIScrollView.h"
#include "popup/SurveyGroupContentView.h"

namespace DIZivadoVevadiro {

// A follow-up question: its text, one option row per answer in random order, exactly one chosen, and a
// gradient submit button that is dimmed and disabled until the first choice. Submit records the choice
// in the shared context (integer2, string2) and reports it.
class SurveyChoiceView : public SurveyGroupContentView {
 public:
  static std::shared_ptr<SurveyChoiceView> create(std::shared_ptr<SurveyItemGroup> group);
  // A panel showing the options in the order an earlier panel of the question drew, with the option
  // chosen there chosen again.
  static std::shared_ptr<SurveyChoiceView> create(std::shared_ptr<SurveyItemGroup> group,
                                                  SurveyItemGroup::ItemList order);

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
  // One row per entry of randomItems, in that order. With an option list (below) this makes every row
  // and the list keeps them all from then on.
  const std::vector<std::shared_ptr<SurveyAnswerOptionView>>& optionViews();
  // When the options are too many for any card on the screen to show them all, the shell is a list
  // that makes their rows as they come into sight; empty otherwise.
  const std::shared_ptr<platform::ListView>& optionList() const { return optionList_; }
  // The row of randomItems()[index] as it stands: with an option list, empty while it is not made.
  std::shared_ptr<SurveyAnswerOptionView> optionViewIfMade(std::size_t index) const;
  void setOptionViews(std::vector<std::shared_ptr<SurveyAnswerOptionView>> views) {
    optionViews_ = std::move(views);
  }
  // Absent, and never made, when the question's submit title is absent or empty.
  std::shared_ptr<SurveyGradientButton> submitButton();
  void setSubmitButton(std::shared_ptr<SurveyGradientButton> button) { submitButton_ = std::move(button); }

  void layoutSubviews() override;
  // Text sizes and colours follow the user's settings.
  void userSettingsDidChange() override;

 protected:
  SurveyChoiceView() = default;
  bool initWithData(std::shared_ptr<SurveyItemGroup> group);
  void setUI();
  void setConstraint();

 private:
  class OptionRows;
  bool hasTitle() const;
  // Whether even one line per option would be taller than the screen.
  bool optionsOverflowTheScreen() const;
  std::shared_ptr<SurveyAnswerOptionView> makeOptionView(std::size_t index);
  // The guesses at the heights of the rows from `first` on, one per element of `heights`.
  void estimateOptionHeights(std::size_t first, std::span<double> heights, double width);
  // Each row that is made, with its place in randomItems().
  void forEachOptionView(
      const std::function<void(std::size_t, const std::shared_ptr<SurveyAnswerOptionView>&)>& f) const;
  bool hasSubmitTitle() const;
  static void submit(const std::shared_ptr<SurveyChoiceView>& panel);
  void styleSubmitButton(SurveyGradientButton& button);
  static void setRowText(SurveyAnswerOptionView& row, const SurveyItem& item);

  std::shared_ptr<platform::UILabel> contentLabel_;
  std::shared_ptr<platform::UIView> optionShell_;
  std::unique_ptr<SurveyAnswerArea> answerArea_;
  std::optional<std::vector<std::shared_ptr<SurveyAnswerOptionView>>> optionViews_;
  std::shared_ptr<SurveyGradientButton> submitButton_;
  // With larger text the submit title wraps in a label of its own inside the button.
  std::shared_ptr<platform::UILabel> submitLabel_;
  // The made rows' observations, by row: without an option list they last as long as the panel, with
  // one as long as the row is made or kept.
  std::unordered_map<std::size_t, platform::ObservationToken> rowObservations_;
  // With an option list: the rows' source and the chosen row, which a row made again shows.
  std::shared_ptr<OptionRows> optionRows_;
  std::shared_ptr<platform::ListView> optionList_;
  std::optional<std::size_t> chosenRow_;
  double oneLineHeight_ = -1, emptyHeight_ = -1;
};

}  // namespace DIZivadoVevadiro
