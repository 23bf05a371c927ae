#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/observe/KeyValueObserving.h"
#include "platform/ui/UIButton.h"

namespace DIZivadoVevadiro {

// One option of the choice panel: a check box, the option's text and an invisible button over the whole
// row. A tap selects an unselected row; a selected row ignores taps. Observable under "selected".
class SurveyAnswerOptionView : public platform::UIView, public platform::KeyValueObservable {
 public:
  // The check box's side at the standard text size, and the gap from it to the text; the box grows
  // with larger text.
  static constexpr double kCheckBoxSide = 14, kCheckBoxGap = 16;
  static double textInset();

  static std::shared_ptr<SurveyAnswerOptionView> create();
  // A row whose frame its list sets: it leaves its own height alone, and the list makes it at least a
  // touch target high under larger text, as the row's constraints do elsewhere.
  static std::shared_ptr<SurveyAnswerOptionView> createInList();

  bool selected() const { return selected_; }
  // Setting the current value changes nothing and notifies nobody; otherwise the picture and the button
  // follow, and then the observers of "selected" hear of it.
  void setSelected(bool selected);
  // Shows the picture of the stored flag; callers pass that same flag.
  void showSelected(bool selected);

  // The owner fills it with plain or attributed text.
  const std::shared_ptr<platform::UILabel>& contentLabel();
  void setContentLabel(std::shared_ptr<platform::UILabel> label) { contentLabel_ = std::move(label); }
  // A slot for the owner; nothing here reads it.
  std::int64_t index() const { return index_; }
  void setIndex(std::int64_t index) { index_ = index; }
  const std::shared_ptr<platform::UIImageView>& checkBox();
  void setCheckBox(std::shared_ptr<platform::UIImageView> checkBox) { checkBox_ = std::move(checkBox); }
  const std::shared_ptr<platform::UIButton>& button();
  void setButton(std::shared_ptr<platform::UIButton> button) { button_ = std::move(button); }
  // The label's characters, without attributes.
  std::optional<std::string> option() const { return contentLabel_ ? contentLabel_->text() : std::nullopt; }

  // The row is read as one button: the option's text, selected when chosen.
  std::optional<std::string> accessibilityLabel() const override;
  platform::UIAccessibilityTraits accessibilityTraits() const override;
  std::optional<bool> accessibilitySelected() const override { return selected_; }
  void userSettingsDidChange() override;

 protected:
  SurveyAnswerOptionView() = default;
  void init();
  void setUI();
  void setConstraint();

 private:
  bool selected_ = false;
  bool sizedByList_ = false;
  std::shared_ptr<platform::UILabel> contentLabel_;
  std::int64_t index_ = 0;
  std::shared_ptr<platform::UIImageView> checkBox_;
  std::shared_ptr<platform::UIButton> button_;
};

}  // namespace DIZivadoVevadiro
