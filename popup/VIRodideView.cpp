#include "popup/VIRodideView.h"

#include "diagnose/SurveyDiagnoseData.h"
#include "panels/SurveyChoiceView.h"
#include "panels/SurveyScreen.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/AccessibilityFocus.h"
#include "platform/ui/CAAnimation.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UserSettings.h"

namespace DIZivadoVevadiro {

using namespace DIZivadoVevadiro::platform;

std::shared_ptr<VIRodideView> VIRodideView::create(std::shared_ptr<SurveyData> data) {
  // Before the survey data is taken and the open event sent.
  if (!onMainThread("VIRodideView::create")) return nullptr;
  auto view = std::shared_ptr<VIRodideView>(new VIRodideView());
  view->initWithData(std::move(data));
  return view;
}

void VIRodideView::initWithData(std::shared_ptr<SurveyData> data) {
  record_ = SurveyDiagnoseRecord::open();
  data_ = std::move(data);
  setUI();
  const auto& survey = context();
  SurveyTracking::open(survey.surveyType(), Value(), survey.from(), Value());
}

std::shared_ptr<UIView> VIRodideView::maskView() {
  if (!maskView_) {
    maskView_ = UIView::create();
    maskView_->setBackgroundColor(UIColor::blackColor());
    maskView_->setAlpha(0.7);
  }
  return maskView_;
}

void VIRodideView::setUI() {
  // Nothing of the host screen behind the popup can be reached by assistive technology.
  setAccessibilityViewIsModal(true);
  auto mask = maskView();
  addSubview(mask);
  activate({
      mask->top() == top(),
      mask->leading() == leading(),
      mask->bottom() == bottom(),
      mask->trailing() == trailing(),
  });
}

void VIRodideView::showIn(const std::shared_ptr<UIView>& container) {
  if (!container) return;
  container->addSubview(shared_from_this());
  activate({
      top() == container->top(),
      leading() == container->leading(),
      bottom() == container->bottom(),
      trailing() == container->trailing(),
  });
  setAlpha(0);
  UIView::animateWithDuration(0, [weak = weak_from_this()] {
    if (auto popup = weak.lock()) popup->setAlpha(1);
  });
  showContentView(createGroupView(data_ ? data_->group() : nullptr), nullptr);
}

std::shared_ptr<SurveyGroupView> VIRodideView::createGroupView(
    const std::shared_ptr<SurveyItemGroup>& group, std::optional<SurveyItemGroup::ItemList> order) {
  SurveyDiagnoseRecord::Making making(record_.get());
  auto card = order ? SurveyGroupView::create(group, std::move(*order)) : SurveyGroupView::create(group);
  card->setDelegate(std::weak_ptr<SurveyGroupViewDelegate>(self()));
  return card;
}

std::shared_ptr<SurveyEndView> VIRodideView::createEndView() {
  SurveyDiagnoseRecord::Making making(record_.get());
  auto panel = SurveyEndView::create(data_ ? data_->end() : nullptr);
  panel->setDelegate(std::weak_ptr<SurveyEndViewDelegate>(self()));
  return panel;
}

void VIRodideView::showContentView(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& from) {
  placeContentView(view, from);
  zoom(view, 0);
  // A new screen: the reader starts at its first element, the question or the end title.
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
}

void VIRodideView::placeContentView(const std::shared_ptr<UIView>& view,
                                    const std::shared_ptr<UIView>& from) {
  if (from) from->removeFromSuperview();
  addSubview(view);
  activate({view->centerX() == centerX(), view->centerY() == centerY()});
  if (UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad) {
    activate({view->width() == 414});
  } else {
    activate({view->leading() == leading() + (surveyIsNarrowScreen() ? 16 : 42)});
  }
  capToWindow(view);
}

void VIRodideView::userSettingsDidChange() {
  if (!isUserInteractionEnabled()) return;
  const auto views = subviews();
  auto card = views.empty() ? nullptr : std::dynamic_pointer_cast<SurveyGroupView>(views.back());
  if (!card ||
      (card->builtForLargerText() == surveyLargerText() && card->builtForSizeScale() == surveySizeScale()))
    return;
  // Where the reader is: the option at the top of a long list's window, and the screen reader's focus.
  const auto listOf = [](const std::shared_ptr<SurveyGroupView>& group) {
    const auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(group->contentView());
    return choice ? choice->optionList() : nullptr;
  };
  const auto oldList = listOf(card);
  const auto top = oldList ? oldList->topRow() : std::nullopt;
  auto focus = runningReaderFocus();
  if (focus && focus != card && !focus->isDescendantOfView(*card)) focus.reset();
  std::optional<std::size_t> focusedRow;
  if (focus && oldList && focus->isDescendantOfView(*oldList)) {
    auto rowView = focus;
    while (rowView->superview() != oldList) rowView = rowView->superview();
    for (std::size_t i = oldList->firstMade(); i < oldList->endMade(); ++i)
      if (oldList->rowViewIfMade(i) == rowView) focusedRow = i;
  }
  const auto label = focus ? focus->accessibilityLabel() : std::nullopt;
  const auto traits = focus ? focus->accessibilityTraits() : UIAccessibilityTraitNone;

  auto remade = createGroupView(card->data(), card->contentView()->randomItems());
  placeContentView(remade, card);
  const auto newList = listOf(remade);
  if (top && newList) newList->scrollToTopRow(*top);
  if (!focus) {
    // The elements are new; the reader starts again at the question.
    UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
    return;
  }
  // Once the new card is laid out, the focus goes to what stands for the element it was on: the same
  // row of the list, or the element read the same way.
  RunLoop::main().post([weakCard = std::weak_ptr<UIView>(remade), weakList = std::weak_ptr<ListView>(newList),
                        focusedRow, label, traits] {
    const auto remadeCard = weakCard.lock();
    const auto window = remadeCard ? remadeCard->window() : nullptr;
    if (!window) return;
    window->layoutIfNeeded();
    std::shared_ptr<UIView> target;
    const auto list = weakList.lock();
    if (focusedRow && list) {
      if (const auto row = list->bringRowIntoSight(*focusedRow)) {
        const auto inside = accessibilityElementsInReadingOrder(*row, window->layoutDirection());
        if (!inside.empty()) target = inside.front().view;
      }
    } else {
      for (const auto& element :
           accessibilityElementsInReadingOrder(*remadeCard, window->layoutDirection(), RowDetail::Placed)) {
        if (!element.isPlaceholder() && element.label == label && element.traits == traits) {
          target = element.view;
          break;
        }
      }
    }
    UIAccessibilityPostNotification(
        target ? UIAccessibilityLayoutChangedNotification : UIAccessibilityScreenChangedNotification, target);
  });
}

// A card too tall for the window, with the close button that hangs below it, would leave the user no
// way to answer or leave. Kept centred, it is capped only where card or button would leave the window
// or cover its safe area; its panel then scrolls its middle part. A card that fits is not affected.
void VIRodideView::capToWindow(const std::shared_ptr<UIView>& view) {
  std::shared_ptr<UIView> closeButton;
  if (auto card = std::dynamic_pointer_cast<SurveyGroupView>(view)) closeButton = card->closeButton();
  if (auto end = std::dynamic_pointer_cast<SurveyEndView>(view)) closeButton = end->closeButton();
  const auto& lowest = closeButton ? closeButton : view;
  const auto shownIn = window();
  const UIEdgeInsets safe = shownIn ? shownIn->safeAreaInsets() : UIEdgeInsets{};
  activate({view->top() >= top() + safe.top, lowest->bottom() <= bottom() - safe.bottom});
}

void VIRodideView::zoom(const std::shared_ptr<UIView>& view, float duration) {
  // Zooming can make a person unwell: the card appears at its final size.
  if (UIAccessibilityIsReduceMotionEnabled()) return;
  auto animation = CAKeyframeAnimation::animationWithKeyPath("transform");
  animation->duration = duration;
  animation->removedOnCompletion = false;
  animation->fillMode = CAFillMode::Forwards;
  animation->values = {CATransform3DMakeScale(0.8, 0.8, 1), CATransform3DMakeScale(1.05, 1.05, 1),
                       CATransform3DMakeScale(0.95, 0.95, 1), CATransform3DMakeScale(1.0, 1.0, 1)};
  animation->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
  view->layer().addAnimation(*animation);
}

void VIRodideView::chooseItem(const std::shared_ptr<SurveyItem>& item,
                              const std::shared_ptr<SurveyGroupView>& sender) {
  auto next = item ? item->next() : nullptr;
  if (next) {
    auto question = sender ? sender->data() : nullptr;
    next->setFrom(question ? std::optional(question->eventNameWithItem(item)) : std::nullopt);
    showContentView(createGroupView(next), sender);
    return;
  }
  showContentView(createEndView(), sender);
  announceEnd();
  context().trackingAction();
}

void VIRodideView::announceEnd() const {
  const auto end = data_ ? data_->end() : nullptr;
  if (!end) return;
  if (const auto& text = end->desc(); text && !text->empty())
    UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, *text);
}

void VIRodideView::closeButtonClicked(const std::shared_ptr<SurveyGroupView>&) {
  context().trackingAction();
  close();
}

void VIRodideView::endCloseButtonClicked(const std::shared_ptr<SurveyEndView>&) {
  close();
}

void VIRodideView::timeout(const std::shared_ptr<SurveyEndView>&) {
  close();
}

bool VIRodideView::accessibilityPerformEscape() {
  if (!isUserInteractionEnabled()) return false;
  const auto views = subviews();
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if (*it != maskView_) return (*it)->accessibilityPerformEscape();
  return false;
}

void VIRodideView::close() {
  // The handler may drop the last outside reference to the popup.
  auto keepAlive = shared_from_this();
  setUserInteractionEnabled(false);
  // Lives as long as the removal waits in the run loop.
  auto removal = std::make_shared<bool>();
  std::weak_ptr<bool> removalWaits = removal;
  UIView::animateWithDuration(
      0,
      [weak = weak_from_this()] {
        if (auto popup = weak.lock()) popup->setAlpha(0);
      },
      [weak = weak_from_this(), removal = std::move(removal)](bool) {
        if (auto popup = weak.lock()) popup->removeFromSuperview();
      });
  // The host screen is reachable again.
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
  if (auto handler = dismissHandler_) handler();
  // A handler that emptied the run loop (a process-state reset) dropped the removal with it; an
  // invisible popup left in the window would hold it for good.
  if (removalWaits.expired()) removeFromSuperview();
}

}  // namespace DIZivadoVevadiro
