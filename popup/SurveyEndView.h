#pragma once

#include <memory>

#include "model/SurveyEnd.h"
#include "platform/runloop/NSTimer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro {

class SurveyEndView;

// What the end panel reports to the popup; the sender is always the reporting panel.
class SurveyEndViewDelegate {
 public:
  virtual ~SurveyEndViewDelegate() = default;
  virtual void endCloseButtonClicked(const std::shared_ptr<SurveyEndView>& sender) = 0;
  virtual void timeout(const std::shared_ptr<SurveyEndView>& sender) = 0;
};

// The thank-you panel: title, description, an optional close button below it, and a one-shot timer that
// asks the popup to close 2.0 s after the panel was made (or after the user's longer time to read),
// unless a screen reader is running: a listener needs longer than that to hear it, so then it waits for
// the close button or the escape gesture.
class SurveyEndView : public platform::UIView {
 public:
  static constexpr double kDisappearInterval = 2.0;

  static std::shared_ptr<SurveyEndView> create(std::shared_ptr<SurveyEnd> data);
  ~SurveyEndView() override;

  std::shared_ptr<SurveyEndViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SurveyEndViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<SurveyEnd>& data() const { return data_; }
  // Absent when the end data does not allow closing.
  std::shared_ptr<platform::UIButton> closeButton();
  std::shared_ptr<platform::UILabel> titleLabel();
  std::shared_ptr<platform::UILabel> contentLabel();
  // Covers the panel and holds both texts; they scroll in it when the panel is capped to fit the window.
  const std::shared_ptr<platform::UIScrollView>& textScrollView();
  // Present from construction until it fires or close() runs.
  const std::shared_ptr<platform::NSTimer>& disappearTimer() const { return disappearTimer_; }

  // Stops the timer; reports and removes nothing.
  void close();

  // Closes as the close button does, with or without one.
  bool accessibilityPerformEscape() override;
  void userSettingsDidChange() override;

  // The close button lies outside the panel's bounds; without this it could never be touched.
  std::shared_ptr<platform::UIView> hitTest(platform::CGPoint point, const platform::UIEvent* event) override;

 protected:
  SurveyEndView() = default;
  void initWithData(std::shared_ptr<SurveyEnd> data);
  void setUI();
  void setConstraint();

 private:
  // The one-shot timer that closes the panel `after` seconds from now.
  void scheduleDisappearing(double after);
  std::shared_ptr<SurveyEndView> self() {
    return std::static_pointer_cast<SurveyEndView>(shared_from_this());
  }

  std::weak_ptr<SurveyEndViewDelegate> delegate_;
  std::shared_ptr<SurveyEnd> data_;
  std::shared_ptr<platform::UIButton> closeButton_;
  std::shared_ptr<platform::UILabel> titleLabel_;
  std::shared_ptr<platform::UILabel> contentLabel_;
  std::shared_ptr<platform::UIView> textShell_;
  std::shared_ptr<platform::UIScrollView> textScrollView_;
  std::shared_ptr<platform::NSTimer> disappearTimer_;
  double madeAt_ = 0, stays_ = kDisappearInterval;  // run-loop seconds
};

}  // namespace DIZivadoVevadiro
