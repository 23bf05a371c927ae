#include "panels/SurveyScrollArea.h"

namespace DIZivadoVevadiro {

std::shared_ptr<platform::UIScrollView> makeSurveyScrollArea(
    const std::shared_ptr<platform::UIView>& content) {
  auto area = platform::UIScrollView::create();
  area->addSubview(content);
  platform::activate({
      content->top() == area->top(),
      content->leading() == area->leading(),
      content->trailing() == area->trailing(),
      (area->height() == content->height()) | kSurveyScrollAreaGivesWay,
  });
  return area;
}

}  // namespace DIZivadoVevadiro
