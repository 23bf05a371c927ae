#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "diagnose/SurveyDiagnoseRecord.h"
#include "model/SurveyData.h"
#include "model/SurveyItemGroup.h"
#include "platform/ui/UIView.h"
#include "popup/SurveyEndView.h"
#include "popup/SurveyGroupView.h"

namespace DIZivadoVevadiro {

// The modal survey popup: a dimming mask over the whole container and, centred above it, one panel at a
// time (a question card or the end panel). The container keeps the popup alive until it closes.
class VIRodideView : public platform::UIView, public SurveyGroupViewDelegate, public SurveyEndViewDelegate {
 public:
  // Takes the survey data from the shared instance and sends the open event: once per popup, shown or
  // not. Main thread only (none from another thread).
  static std::shared_ptr<VIRodideView> create(std::shared_ptr<SurveyData> data);

  // Covers the container and shows the first question.
  void showIn(const std::shared_ptr<platform::UIView>& container);

  std::shared_ptr<platform::UIView> maskView();
  const std::shared_ptr<SurveyData>& data() const { return data_; }
  const std::function<void()>& dismissHandler() const { return dismissHandler_; }
  // The survey data this popup reports, taken when it was made.
  const std::shared_ptr<SurveyDiagnoseRecord>& record() const { return record_; }
  void setDismissHandler(std::function<void()> handler) { dismissHandler_ = std::move(handler); }

  void chooseItem(const std::shared_ptr<SurveyItem>& item,
                  const std::shared_ptr<SurveyGroupView>& sender) override;
  void closeButtonClicked(const std::shared_ptr<SurveyGroupView>& sender) override;
  void endCloseButtonClicked(const std::shared_ptr<SurveyEndView>& sender) override;
  void timeout(const std::shared_ptr<SurveyEndView>& sender) override;

  // A question card laid out for another text size than the user's now is made again, with the same
  // answer order and choice, so that its pills and rows wrap and grow (or no longer need to).
  void userSettingsDidChange() override;

  // Escape reaches the panel shown; nothing once the popup is closing.
  bool accessibilityPerformEscape() override;

  // Stops touches, hides the popup at once, calls the dismiss handler, and leaves the container at the
  // start of the next run-loop turn.
  void close();

 protected:
  VIRodideView() = default;
  void initWithData(std::shared_ptr<SurveyData> data);
  void setUI();
  void showContentView(const std::shared_ptr<platform::UIView>& view,
                       const std::shared_ptr<platform::UIView>& from);
  void zoom(const std::shared_ptr<platform::UIView>& view, float duration);
  // The card of `group`, its answers in a new random order, or in `order` (the card remade as it was).
  std::shared_ptr<SurveyGroupView> createGroupView(
      const std::shared_ptr<SurveyItemGroup>& group,
      std::optional<SurveyItemGroup::ItemList> order = std::nullopt);
  std::shared_ptr<SurveyEndView> createEndView();
  // Speaks the end panel's description; its title is heard as the screen reader's focus lands on it.
  void announceEnd() const;

 private:
  std::shared_ptr<VIRodideView> self() { return std::static_pointer_cast<VIRodideView>(shared_from_this()); }
  void capToWindow(const std::shared_ptr<platform::UIView>& view);
  // In place of `from`, centred and capped to the window; no zoom and no screen change.
  void placeContentView(const std::shared_ptr<platform::UIView>& view,
                        const std::shared_ptr<platform::UIView>& from);
  SurveyDiagnoseData& context() { return record_ ? record_->data() : SurveyDiagnoseData::shared(); }

  std::shared_ptr<platform::UIView> maskView_;
  std::shared_ptr<SurveyData> data_;
  std::shared_ptr<SurveyDiagnoseRecord> record_;
  std::function<void()> dismissHandler_;
};

}  // namespace DIZivadoVevadiro
