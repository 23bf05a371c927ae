#include "panels/SurveyScrollArea.h"

#include <algorithm>
#include <vector>

#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro {

using platform::activate;

std::shared_ptr<platform::UIScrollView> makeSurveyScrollArea(
    const std::shared_ptr<platform::UIView>& content) {
  auto area = platform::UIScrollView::create();
  area->setFlashesIndicatorsWhenShown(true);
  area->setShowsScrollability(style::cardFace());
  area->addSubview(content);
  activate({
      content->top() == area->top(),
      content->leading() == area->leading(),
      content->trailing() == area->trailing(),
      (area->height() == content->height()) | kSurveyScrollAreaGivesWay,
  });
  return area;
}

SurveyAnswerArea::SurveyAnswerArea(platform::UIView& panel, std::shared_ptr<platform::UIView> title,
                                   std::shared_ptr<platform::UIView> answers)
    : panel_(panel),
      title_(std::move(title)),
      answers_(std::move(answers)),
      narrow_(platform::UIScrollView::create()),
      wide_(platform::UIScrollView::create()) {
  // A card whose answers scroll shows so when it appears.
  // While they scroll, they keep showing so, and no row is cut at an edge without a fade.
  for (const auto& area : {narrow_, wide_}) {
    area->setFlashesIndicatorsWhenShown(true);
    area->setShowsScrollability(style::cardFace());
  }
  if (title_) panel_.addSubview(title_);
  panel_.addSubview(narrow_);
  narrow_->addSubview(answers_);
}

void SurveyAnswerArea::constrain(platform::NSLayoutAnchorTerm end) {
  end_ = end;
  // Each scroll view keeps its own place, so only the one in the panel takes part in layout.
  activate({
      narrow_->top() == answers_->top(),
      narrow_->leading() == answers_->leading(),
      narrow_->trailing() == answers_->trailing(),
      narrow_->bottom() == end,
      (narrow_->bottom() == answers_->bottom()) | kSurveyScrollAreaGivesWay,
  });
  if (!title_) return;
  activate({
      wide_->top() == title_->top(),
      wide_->leading() == panel_.leading(),
      wide_->trailing() == panel_.trailing(),
      wide_->bottom() == end,
      (wide_->bottom() == answers_->bottom()) | kSurveyScrollAreaGivesWay,
  });
}

// Where the room ends, in the panel's coordinates, as layout placed it.
double SurveyAnswerArea::endInPanel() const {
  const auto view = end_.anchor.view.lock();
  const platform::CGRect frame = view.get() == &panel_ ? panel_.bounds() : view->frame();
  const bool top = end_.anchor.attribute == platform::NSLayoutAttribute::Top;
  return (top ? frame.minY() : frame.maxY()) * end_.multiplier + end_.constant;
}

// With larger text a row can be taller than the least room: the answers then need their first
// kSurveyLeastAnswerRows rows, from the answers' top, for one to be read with what comes before and after.
double SurveyAnswerArea::leastRoom() const {
  if (!surveyLargerText()) return kSurveyLeastAnswerRoom;
  double rows = 0;
  if (const auto list = std::dynamic_pointer_cast<platform::ListView>(answers_)) {
    // The rows in sight change as it scrolls; the list knows where the first ones stand.
    if (list->rowCount() > 0)
      rows = list->rectOfRow(std::min<std::size_t>(kSurveyLeastAnswerRows, list->rowCount()) - 1).maxY();
  } else {
    std::vector<double> bottoms;
    for (const auto& row : answers_->subviews()) bottoms.push_back(row->frame().maxY());
    std::sort(bottoms.begin(), bottoms.end());
    if (!bottoms.empty()) rows = bottoms[std::min<std::size_t>(kSurveyLeastAnswerRows, bottoms.size()) - 1];
  }
  return std::max(kSurveyLeastAnswerRoom, rows);
}

void SurveyAnswerArea::update() {
  if (!title_) return;
  // Frames are stale while a pass is still to come, as after a change of form: decide after it.
  const auto window = panel_.window();
  if (!window || layoutEngine(*window).hasWork()) return;
  // Title and answers stand where they do in either form; only the scroll views differ.
  const double answersTop = answers_->frame().minY() + scrollView()->frame().minY();
  const double room = endInPanel() - answersTop;
  const double needed = std::min(answers_->frame().height(), leastRoom());
  // Half a point for the pixel grid the edges were rounded to.
  const bool titleScrolls = room < needed - 0.5;
  if (titleScrolls == titleScrolls_) return;
  titleScrolls_ = titleScrolls;
  if (titleScrolls)
    moveInto(narrow_, wide_);
  else
    moveInto(wide_, narrow_);
}

void SurveyAnswerArea::moveInto(const std::shared_ptr<platform::UIScrollView>& from,
                                const std::shared_ptr<platform::UIScrollView>& to) {
  from->removeFromSuperview();
  from->setContentOffset({0, 0});
  panel_.addSubview(to);
  if (titleScrolls_)
    to->addSubview(title_);
  else
    panel_.addSubview(title_);
  to->addSubview(answers_);
}

}  // namespace DIZivadoVevadiro
