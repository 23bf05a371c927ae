#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panels/SurveyScrollArea.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScrollView.h"
#include "popup/SurveyGroupContentView.h"

namespace DIZivadoVevadiro {

// The home question: its text above one emoji button per answer. A tap records the answer in the shared
// context (integer1, string1) and reports it. Vertical pill buttons from two answers up, otherwise a
// single horizontal emoji button.
class SurveyHomeView : public SurveyGroupContentView {
 public:
  static std::shared_ptr<SurveyHomeView> create(std::shared_ptr<SurveyItemGroup> group);
  // A panel showing the answers in the order an earlier panel of the question drew.
  static std::shared_ptr<SurveyHomeView> create(std::shared_ptr<SurveyItemGroup> group,
                                                SurveyItemGroup::ItemList order);

  // More than one answer in the question's items; computed on every read.
  bool isVertical() const;
  // The first preferred language (user defaults "AppleLanguages") begins with "ar-".
  bool isArb() const;

  // The horizontal layout's answer button, without a tap action.
  std::shared_ptr<platform::UIButton> createEmojiButtonWithImage(std::shared_ptr<platform::UIImage> image,
                                                                 const std::optional<std::string>& text);
  // A stand-alone pill with picture and title directly in the button, without a tap action.
  std::shared_ptr<platform::UIButton> createVerticalEmojiButtonWithData(
      const std::shared_ptr<SurveyItem>& item);

  const std::shared_ptr<platform::UILabel>& contentLabel();
  void setContentLabel(std::shared_ptr<platform::UILabel> label) { contentLabel_ = std::move(label); }
  // One button per entry of randomItems, in that order.
  const std::vector<std::shared_ptr<platform::UIButton>>& optionalViews();
  void setOptionalViews(std::vector<std::shared_ptr<platform::UIButton>> views) {
    optionalViews_ = std::move(views);
  }
  const std::shared_ptr<platform::UIView>& optionalShell();
  void setOptionalShell(std::shared_ptr<platform::UIView> shell) { optionalShell_ = std::move(shell); }
  // Holds the shell where it stands; the answers scroll in it when the card is capped to fit the window,
  // together with the question when that would leave them too little room.
  const std::shared_ptr<platform::UIScrollView>& optionalScrollView() const;

  void layoutSubviews() override;
  // Text sizes and colours follow the user's settings.
  void userSettingsDidChange() override;

 protected:
  SurveyHomeView() = default;
  bool initWithData(std::shared_ptr<SurveyItemGroup> group);
  void setUI();
  void setConstraint();
  void constraintOptionalViews();
  // 38 high; with larger text at least 44 and as high as the answer's text needs.
  static void constrainPillHeight(platform::UIView& button);

 private:
  std::shared_ptr<platform::UILabel> contentLabel_;
  std::optional<std::vector<std::shared_ptr<platform::UIButton>>> optionalViews_;
  std::shared_ptr<platform::UIView> optionalShell_;
  std::unique_ptr<SurveyAnswerArea> answerArea_;
};

}  // namespace DIZivadoVevadiro
