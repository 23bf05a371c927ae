/*
 * Builds a panel of two centred texts in a scroll area, with an optional button hanging under it,
 * and runs the timer that ends it. create() constructs first and initialises second, because the
 * button and timer callbacks take weak references through shared_from_this(), which needs an
 * owning shared_ptr. The subviews are made on first use and cached, so building, constraining and
 * later settings changes work on the same objects. Tap, timeout and escape all stop the timer
 * before the delegate hears of them.
 */
#include "popup/SurveyEndView.h"

#include "panels/SurveyScreen.h"
#include "panels/SurveyScrollArea.h"
#include "panels/SurveyStyle.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UserSettings.h"
#include "platform/utility/REDaruv.h"
#include "popup/SurveyCloseButton.h"

namespace DIZivadoVevadiro {

using namespace DIZivadoVevadiro::platform;

namespace {

std::shared_ptr<const UIColor> descriptionColor() {
  return style::onCard(kq_colorDynamicWithLightHexValue(0x999999, 0xCCCCCC));
}

}  // namespace

std::shared_ptr<SurveyEndView> SurveyEndView::create(std::shared_ptr<SurveyEnd> data) {
  auto view = std::shared_ptr<SurveyEndView>(new SurveyEndView());
  view->initWithData(std::move(data));
  return view;
}

// A panel released before its time leaves no timer behind in the run loop.
SurveyEndView::~SurveyEndView() {
  close();
}

void SurveyEndView::initWithData(std::shared_ptr<SurveyEnd> data) {
  data_ = std::move(data);
  setUI();
  setConstraint();
}

std::shared_ptr<UIButton> SurveyEndView::closeButton() {
  if (!data_ || !data_->closeEnable()) return nullptr;
  if (closeButton_) return closeButton_;
  // The panel owns the button and the button keeps this callback, so a strong reference here would
  // form a cycle and neither would be released.
  closeButton_ = makeSurveyCloseButton(typeid(SurveyEndView), [weak = std::weak_ptr<SurveyEndView>(self())] {
    auto panel = weak.lock();
    if (!panel) return;
    // Stopping the timer first means a tapped panel does not report a timeout as well.
    panel->close();
    if (auto delegate = panel->delegate()) delegate->endCloseButtonClicked(panel);
  });
  return closeButton_;
}

std::shared_ptr<UILabel> SurveyEndView::titleLabel() {
  if (titleLabel_) return titleLabel_;
  titleLabel_ = UILabel::create();
  titleLabel_->setTextAlignment(NSTextAlignment::Center);
  titleLabel_->setFont(UIFont::systemFontOfSize(surveyFontSize(18), UIFontWeightMedium));
  titleLabel_->setTextColor(style::titleText());
  titleLabel_->setNumberOfLines(0);
  kq_setText(*titleLabel_, data_ ? data_->title() : std::nullopt, surveyLineHeight(style::kTitleLineHeight));
  titleLabel_->setAccessibilityTraits(UIAccessibilityTraitHeader);
  return titleLabel_;
}

std::shared_ptr<UILabel> SurveyEndView::contentLabel() {
  if (contentLabel_) return contentLabel_;
  contentLabel_ = UILabel::create();
  contentLabel_->setTextAlignment(NSTextAlignment::Center);
  contentLabel_->setNumberOfLines(0);
  contentLabel_->setTextColor(descriptionColor());
  contentLabel_->setFont(UIFont::systemFontOfSize(surveyFontSize(14), UIFontWeightRegular));
  kq_setText(*contentLabel_, data_ ? data_->desc() : std::nullopt, surveyLineHeight(20));
  return contentLabel_;
}

const std::shared_ptr<UIScrollView>& SurveyEndView::textScrollView() {
  if (!textScrollView_) {
    // The shell is made together with the scroll area, so textShell_ is null until
    // textScrollView() has run; setUI() and setConstraint() call that before they touch the shell.
    textShell_ = UIView::create();
    textScrollView_ = makeSurveyScrollArea(textShell_);
    // It covers the panel: its fades keep to the panel's corners.
    textScrollView_->layer().cornerRadius = surveyGlyphSize(style::kCardCornerRadius);
  }
  return textScrollView_;
}

void SurveyEndView::setUI() {
  if (auto button = closeButton()) addSubview(button);
  addSubview(textScrollView());
  textShell_->addSubview(titleLabel());
  textShell_->addSubview(contentLabel());
  setBackgroundColor(style::cardFace());
  layer().cornerRadius = surveyGlyphSize(style::kCardCornerRadius);
  // The start is kept so that userSettingsDidChange() can count a new stay from here and not from
  // the moment of the change.
  madeAt_ = RunLoop::main().now();
  // A time to read of 10 gives max(2, 10) = 10 seconds; with 0 the panel keeps its own 2.
  stays_ = messageDuration(kDisappearInterval, currentUserSettings());
  scheduleDisappearing(stays_);
}

void SurveyEndView::scheduleDisappearing(double after) {
  // The panel holds this timer, so the callback refers back weakly; otherwise a waiting timer
  // would keep the panel alive and its destructor could not stop it.
  disappearTimer_ = NSTimer::scheduledTimerWithTimeInterval(
      after, false, [weak = std::weak_ptr<SurveyEndView>(self())](NSTimer&) {
        auto panel = weak.lock();
        if (!panel) return;
        panel->close();
        // The setting is read when the timer fires, not when it was started, so a reader switched
        // on in between also keeps the panel up. close() has already cleared the timer by then.
        if (currentUserSettings().screenReaderRunning) return;
        if (auto delegate = panel->delegate()) delegate->timeout(panel);
      });
}

void SurveyEndView::setConstraint() {
  // The leading margin and the shared centre together fix each text's width: in a shell 300 wide,
  // a margin of 40 leaves 300 - 2 * 40 = 220.
  const double margin = surveyIsNarrowScreen() ? 24 : 40;
  auto title = titleLabel();
  auto content = contentLabel();
  const auto& area = textScrollView();
  // The texts' margins are kept inside the scrolling part, which fills the panel unless it is capped.
  activate({
      area->top() == top(),
      area->leading() == leading(),
      area->trailing() == trailing(),
      area->bottom() == bottom(),
      title->leading() == textShell_->leading() + margin,
      title->centerX() == textShell_->centerX(),
      title->top() == textShell_->top() + 32,
      content->leading() == textShell_->leading() + margin,
      content->centerX() == textShell_->centerX(),
      content->top() == title->bottom() + 8,
      content->bottom() == textShell_->bottom() - 32,
  });
  if (auto button = closeButton()) constrainSurveyCloseButton(*this, *button);
}

void SurveyEndView::close() {
  // A null timer means it has fired or was stopped, so repeated calls, including the destructor's,
  // do nothing.
  if (!disappearTimer_) return;
  disappearTimer_->invalidate();
  disappearTimer_.reset();
}

bool SurveyEndView::accessibilityPerformEscape() {
  // Sending the tap runs the button's own callback, which stops the timer and reports; without a
  // button the same two steps follow below.
  if (auto button = closeButton()) {
    button->sendTapActions();
    return true;
  }
  close();
  if (auto delegate = this->delegate()) delegate->endCloseButtonClicked(self());
  return true;
}

void SurveyEndView::userSettingsDidChange() {
  // Fonts and colour go in before the texts are set again, because kq_setText() builds the
  // attributes from the label. The line heights follow the new scale too, so the texts must be
  // rebuilt even when their words are the same.
  titleLabel()->setFont(UIFont::systemFontOfSize(surveyFontSize(18), UIFontWeightMedium));
  contentLabel()->setFont(UIFont::systemFontOfSize(surveyFontSize(14), UIFontWeightRegular));
  contentLabel()->setTextColor(descriptionColor());
  kq_setText(*titleLabel(), data_ ? data_->title() : std::nullopt, surveyLineHeight(style::kTitleLineHeight));
  kq_setText(*contentLabel(), data_ ? data_->desc() : std::nullopt, surveyLineHeight(20));
  // A time to read changed while the panel shows counts from when the panel was made.
  const double stays = messageDuration(kDisappearInterval, currentUserSettings());
  // A panel whose timer is gone gets no new one, and an unchanged stay leaves the running timer
  // alone.
  if (disappearTimer_ && stays != stays_) {
    stays_ = stays;
    disappearTimer_->invalidate();
    // Made at 100 and now at 103, a stay raised from 5 to 10 leaves 100 + 10 - 103 = 7 seconds.
    // Cut to 2 it would give -1, which becomes 0.
    scheduleDisappearing(std::max(0.0, madeAt_ + stays - RunLoop::main().now()));
  }
}

std::shared_ptr<UIView> SurveyEndView::hitTest(CGPoint point, const UIEvent* event) {
  if (auto button = closeButton()) {
    if (surveyCloseButtonContains(*this, *button, point)) return button;
  }
  return UIView::hitTest(point, event);
}

}  // namespace DIZivadoVevadiro
