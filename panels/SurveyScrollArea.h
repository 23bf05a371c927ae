#pragma once
// The part of a panel that scrolls when its card is capped to fit the window.

#include <cstddef>
#include <memory>

#include "platform/ui/UIScrollView.h"

namespace DIZivadoVevadiro {

// Below the labels' resistance to compression (750), so a capped card shortens its scrolling part
// before any text.
inline constexpr double kSurveyScrollAreaGivesWay = 700;

// A scroll view holding `content` at its top, as wide as itself, and as tall as the content unless its
// card is capped.
std::shared_ptr<platform::UIScrollView> makeSurveyScrollArea(
    const std::shared_ptr<platform::UIView>& content);

// The answers of a question panel and the room they get. The panel places its title and its answers
// (top, leading, width) and names where the answers' room ends; this holds the answers in a scroll view
// that takes the room the card leaves them. While the title leaves the answers at least
// kSurveyLeastAnswerRoom, with larger text also their first kSurveyLeastAnswerRows rows (or all they
// need, when less), only the answers scroll and the title stays in view. Otherwise the title moves into a
// scroll view as wide as the panel, from the title's top to the same end, and scrolls together with the
// answers. When the card fits nothing scrolls, either way.
class SurveyAnswerArea {
 public:
  // Two long answers, so that the one in view can be read and tapped.
  static constexpr double kSurveyLeastAnswerRoom = 96;
  static constexpr std::size_t kSurveyLeastAnswerRows = 3;

  // `title` may be absent; then only the answers ever scroll. Adds the title and the answers to
  // `panel`, which keeps this.
  SurveyAnswerArea(platform::UIView& panel, std::shared_ptr<platform::UIView> title,
                   std::shared_ptr<platform::UIView> answers);
  // Once the panel has placed title and answers: the answers' room ends at `end`, an edge of the panel
  // or of another of its subviews.
  void constrain(platform::NSLayoutAnchorTerm end);

  // The scroll view in use.
  const std::shared_ptr<platform::UIScrollView>& scrollView() const {
    return titleScrolls_ ? wide_ : narrow_;
  }
  bool titleScrolls() const { return titleScrolls_; }
  // From the panel's layoutSubviews: picks the form the laid-out room calls for. A change is laid out
  // in the same layoutIfNeeded.
  void update();

 private:
  double endInPanel() const;
  double leastRoom() const;
  void moveInto(const std::shared_ptr<platform::UIScrollView>& from,
                const std::shared_ptr<platform::UIScrollView>& to);

  platform::UIView& panel_;
  std::shared_ptr<platform::UIView> title_, answers_;
  std::shared_ptr<platform::UIScrollView> narrow_, wide_;
  platform::NSLayoutAnchorTerm end_;
  bool titleScrolls_ = false;
};

}  // namespace DIZivadoVevadiro
