#include "diagnose/SurveyDiagnoseManager.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/ui/UIApplication.h"
#include "popup/VIRodideView.h"

namespace DIZivadoVevadiro {

// Without a key window nothing could be seen, so no popup is made and no open event is sent; the dismiss
// callback is never called.
void SurveyDiagnoseManager::showWithCallback(std::function<void()> dismiss) {
  if (!platform::onMainThread("SurveyDiagnoseManager::showWithCallback")) return;
  auto window = platform::UIApplication::sharedApplication().keyWindow();
  if (!window) return;
  auto popup = VIRodideView::create(data());
  popup->showIn(window);
  popup->setDismissHandler(std::move(dismiss));
}

}  // namespace DIZivadoVevadiro
