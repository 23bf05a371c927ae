#include "platform/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Diagnostics.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

namespace {

// Rounds of measuring and making up for it in one layout: each round can only bring rows nearer.
constexpr int kUpdateRounds = 4;

// The Fenwick tree of each row's height plus the spacing after it.
std::vector<double> sumTree(const std::vector<double>& heights, double spacing) {
  const std::size_t count = heights.size();
  // Entry i sums the rows whose count is the lowest set bit of i, ending at row i - 1. Passing
  // each finished entry up to its parent builds the tree in linear time. Heights 10, 20 and 30
  // with spacing 8 give 18, 46 and 38.
  std::vector<double> tree(count + 1, 0);
  for (std::size_t i = 1; i <= count; ++i) {
    tree[i] += heights[i - 1] + spacing;
    if (const std::size_t up = i + (i & (~i + 1)); up <= count) tree[up] += tree[i];
  }
  return tree;
}

}  // namespace

// The constructor is protected, so make_shared cannot reach it. The list must live in a shared_ptr
// because shared_from_this is used for accessibility elements.
std::shared_ptr<ListView> ListView::create(std::weak_ptr<ListViewDataSource> source, double spacing) {
  return std::shared_ptr<ListView>(new ListView(std::move(source), spacing));
}

ListView::ListView(std::weak_ptr<ListViewDataSource> source, double spacing)
    : source_(std::move(source)), spacing_(spacing) {
  // Its height is the rows' and nothing else's.
  setContentHuggingPriority(UILayoutPriorityRequired, UILayoutConstraintAxis::Vertical);
  setContentCompressionResistancePriority(UILayoutPriorityRequired, UILayoutConstraintAxis::Vertical);
  if (auto s = source_.lock()) {
    // Rows start one spacing tall at most, so the first layout has a height to work with.
    const std::size_t count = s->listRowCount();
    // The row count is read once, here, and the per-row arrays keep this length. With an expired
    // source the list stays empty.
    heights_.assign(count, 0);
    measured_.assign(count, false);
    rows_.resize(count);
    tree_ = sumTree(heights_, spacing_);
  }
}

std::shared_ptr<UIView> ListView::rowViewIfMade(std::size_t row) const {
  if (!onMainThread("ListView::rowViewIfMade")) return {};
  return row < rows_.size() ? rows_[row] : nullptr;
}

// Clearing the lowest set bit steps to the entry before the span just added. With the sums 18, 46
// and 38, prefix(3) is 38 + 46 = 84.
double ListView::prefix(std::size_t end) const {
  double sum = 0;
  for (std::size_t i = std::min(end, heights_.size()); i > 0; i -= i & (~i + 1)) sum += tree_[i];
  return sum;
}

double ListView::contentHeight() const {
  if (!onMainThread("ListView::contentHeight")) return {};
  return heights_.empty() ? 0 : std::max(0.0, prefix(heights_.size()) - spacing_);
}

CGRect ListView::rectOfRow(std::size_t row) const {
  if (!onMainThread("ListView::rectOfRow")) return {};
  if (row >= heights_.size()) return {};
  return CGRectMake(0, prefix(row), bounds().width(), heights_[row]);
}

std::optional<std::size_t> ListView::rowAt(double y) const {
  if (!onMainThread("ListView::rowAt")) return {};
  const std::size_t count = heights_.size();
  if (count == 0) return std::nullopt;
  // The most rows whose heights and spacings end at or above y.
  std::size_t at = 0, step = 1;
  while (step * 2 <= count) step *= 2;
  double sum = 0;
  for (; step > 0; step /= 2) {
    if (at + step <= count && sum + tree_[at + step] <= y) {
      at += step;
      sum += tree_[at];
    }
  }
  return std::min(at, count - 1);
}

void ListView::setHeight(std::size_t row, double height) {
  const double delta = height - heights_[row];
  heights_[row] = height;
  if (delta == 0) return;
  // Adding the lowest set bit visits just the entries whose span holds this row. In a list of
  // three, row 0 changes entries 1 and 2.
  for (std::size_t i = row + 1; i <= heights_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

// At a new width every height is estimated afresh and the made rows are measured again.
void ListView::estimateAll(ListViewDataSource& source) {
  const std::size_t count = heights_.size();
  const bool whole = count <= kMeasuredWhole && width_ > 0;
  if (whole) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto exact = source.listMeasureRow(i, width_);
      heights_[i] = std::max(0.0, exact ? *exact : source.listEstimatedRowHeight(i, width_));
      measured_[i] = exact.has_value();
    }
  } else {
    source.listEstimateRows(heights_, width_);
    for (double& height : heights_) height = std::max(0.0, height);
    std::fill(measured_.begin(), measured_.end(), false);
  }
  estimates_ = heights_;
  measuredSum_ = guessedSum_ = 0;
  measuredCount_ = 0;
  scale_ = 1;
  tree_ = sumTree(heights_, spacing_);
}

// Guesses off by more than this factor are scaled to what the measured rows found; closer ones stay, so
// that a list whose guesses are near does not move for nothing.
constexpr double kFarOff = 1.5;
// And only once this many rows tell it.
constexpr std::size_t kRowsToTell = 4;

void ListView::converge() {
  if (measuredCount_ < kRowsToTell || guessedSum_ <= 0 || measuredSum_ <= 0) return;
  const double found = measuredSum_ / guessedSum_;
  if (found <= scale_ * kFarOff && found >= scale_ / kFarOff) return;
  scale_ = found;
  for (std::size_t i = 0; i < heights_.size(); ++i)
    if (!measured_[i]) heights_[i] = estimates_[i] * scale_;
  tree_ = sumTree(heights_, spacing_);
}

std::shared_ptr<UIScrollView> ListView::enclosingScrollView() const {
  return nearestView<UIScrollView>(superview());
}

std::pair<double, double> ListView::wantedSpan(const UIScrollView* scroll) const {
  CGRect visible;
  if (scroll) {
    visible = scroll->convertRect(scroll->bounds(), this);
  } else if (const auto w = window()) {
    visible = w->convertRect(w->bounds(), this);
  } else {
    visible = bounds();
  }
  return {visible.minY() - kMargin, visible.maxY() + kMargin};
}

void ListView::make(ListViewDataSource& source, std::size_t row) {
  auto& view = rows_[row];
  if (!view) view = source.listMakeRow(row);
  if (!view) return;
  if (!measured_[row]) {
    const double height = std::max(0.0, source.listRowHeight(row, *view, width_));
    if (row < estimates_.size()) {
      measuredSum_ += height;
      guessedSum_ += estimates_[row];
      ++measuredCount_;
    }
    setHeight(row, height);
    measured_[row] = true;
  }
  if (view->superview().get() != this) addSubview(view);
}

void ListView::drop(ListViewDataSource& source, std::size_t row) {
  // The slot is emptied first, while the local pointer keeps the view alive through its removal
  // and the source's callback. The height and its measured flag stay, so a row made again at the
  // same width keeps its place.
  auto view = std::move(rows_[row]);
  if (!view) return;
  view->removeFromSuperview();
  source.listDroppedRow(row, view);
}

void ListView::keepAllRows() {
  if (!onMainThread("ListView::keepAllRows")) return;
  if (keepAll_) return;
  keepAll_ = true;
  setNeedsLayout();
}

std::optional<ListView::TopRow> ListView::topRow() const {
  if (!onMainThread("ListView::topRow")) return std::nullopt;
  const auto scroll = enclosingScrollView();
  if (!scroll || heights_.empty()) return std::nullopt;
  const double top = std::max(0.0, scroll->convertRect(scroll->bounds(), this).minY());
  const std::size_t row = *rowAt(top);
  const double height = heights_[row];
  return TopRow{row, height > 0 ? std::clamp((top - prefix(row)) / height, 0.0, 1.0) : 0};
}

void ListView::scrollToTopRow(TopRow top) {
  if (!onMainThread("ListView::scrollToTopRow")) return;
  pendingTop_ = top;
  setNeedsLayout();
}

void ListView::layoutSubviews() {
  if (!onMainThread("ListView::layoutSubviews")) return;
  update();
}

void ListView::update() {
  auto source = source_.lock();
  if (!source || updating_) return;
  updating_ = true;
  const std::size_t count = heights_.size();
  const double width = bounds().width();
  if (width != width_) {
    width_ = width;
    estimateAll(*source);
  }
  std::size_t first = firstMade_, end = endMade_;
  // Every row made before or during this update lies in [touchedFirst, touchedEnd).
  std::size_t touchedFirst = firstMade_, touchedEnd = endMade_;
  if (touchedFirst == touchedEnd) {
    touchedFirst = count;
    touchedEnd = 0;
  }
  if (keepAll_) {
    first = 0;
    end = count;
    for (std::size_t i = 0; i < count; ++i) make(*source, i);
  } else if (count > 0 && width > 0) {
    const auto scroll = enclosingScrollView();
    // A place to go back to, once the scroll view can reach it: the list has the height it measures
    // (or the place lies within the height it has).
    if (pendingTop_ && scroll && pendingTop_->row < count) {
      const double y = prefix(pendingTop_->row) + pendingTop_->fraction * heights_[pendingTop_->row];
      const double offset = convertPoint({0, y}, scroll.get()).y;
      if (std::abs(bounds().height() - contentHeight()) < 0.5 || offset <= scroll->maximumContentOffset().y) {
        scroll->setContentOffset({scroll->contentOffset().x, offset});
        pendingTop_.reset();
      }
    }
    // A move that reached the end of the scroll view, with the list's end in sight, keeps that end at
    // the bottom of what shows while the rows before it are measured (the scroll view follows its end),
    // so that one move to the end reaches the true end whatever the rows' heights.
    const bool endInSight = scroll && scroll->followsEnd() &&
                            scroll->convertRect(scroll->bounds(), this).maxY() >= bounds().height() - 0.5;
    if (endInSight) {
      // What shows below the list (the rest of the scroll view's content) stays as it is.
      const double below =
          std::max(0.0, scroll->convertRect(scroll->bounds(), this).maxY() - bounds().height());
      const double shown = scroll->bounds().height();
      first = end = count;
      while (first > 0 && (first == count || contentHeight() - prefix(first) < shown + kMargin))
        make(*source, --first);
      converge();
      touchedFirst = std::min(touchedFirst, first);
      touchedEnd = count;
      const double bottom = scroll->convertRect(scroll->bounds(), this).maxY();
      if (const double moved = contentHeight() + below - bottom; std::abs(moved) >= 1e-9)
        scroll->shiftContent({0, moved});
    }
    for (int round = 0; round < kUpdateRounds && !endInSight; ++round) {
      // The row at the top of what shows stays where it is on screen while rows above it are measured.
      const double top = scroll ? scroll->convertRect(scroll->bounds(), this).minY() : 0;
      std::optional<std::size_t> anchor;
      double anchorTop = 0;
      if (top > 0) {
        anchor = rowAt(top);
        anchorTop = prefix(*anchor);
      }
      const auto [low, high] = wantedSpan(scroll.get());
      first = rowAt(std::max(0.0, low)).value_or(0);
      end = first;
      while (end < count && (end == first || prefix(end) < high)) make(*source, end++);
      converge();
      touchedFirst = std::min(touchedFirst, first);
      touchedEnd = std::max(touchedEnd, end);
      const double moved = anchor ? prefix(*anchor) - anchorTop : 0;
      if (std::abs(moved) < 1e-9 || !scroll) break;
      scroll->shiftContent({0, moved});
    }
  }
  // Rows gone far out of sight go; the new range is contiguous like the old one.
  if (touchedFirst >= touchedEnd) touchedFirst = touchedEnd = first;
  for (std::size_t i = touchedFirst; i < touchedEnd && i < count; ++i)
    if (i < first || i >= end) drop(*source, i);
  firstMade_ = first;
  endMade_ = end;
  place();
  updating_ = false;
  const double height = contentHeight();
  if (height != laidOutHeight_) {
    laidOutHeight_ = height;
    invalidateIntrinsicContentSize();
  }
}

// Each made row at its place, its edges on the pixel grid as layout puts them.
void ListView::place() {
  const double scale = UIScreen::mainScreen().scale();
  for (std::size_t i = firstMade_; i < endMade_; ++i) {
    const auto& view = rows_[i];
    if (!view) continue;
    const double top = prefix(i);
    // Both edges are rounded, not the height, so rounding errors do not add up down the list. At
    // scale 2, a top of 10.3 and a height of 20.3 give edges 10.5 and 30.5.
    const double minY = alignToPixels(top, scale), maxY = alignToPixels(top + heights_[i], scale);
    const CGRect frame = CGRectMake(0, minY, width_, std::max(0.0, maxY - minY));
    if (!(view->frame() == frame)) view->setFrame(frame);
  }
}

std::optional<std::string> ListView::accessibilityLabelOfRow(std::size_t row) const {
  if (!onMainThread("ListView::accessibilityLabelOfRow")) return {};
  const auto source = source_.lock();
  if (!source || row >= heights_.size()) return std::nullopt;
  return source->listRowAccessibilityLabel(row);
}

void ListView::appendAccessibilityRowPlaceholders(std::size_t first, std::size_t end,
                                                  std::vector<AccessibilityElement>& out,
                                                  RowDetail detail) const {
  if (!onMainThread("ListView::appendAccessibilityRowPlaceholders")) return;
  end = std::min(end, heights_.size());
  if (first >= end) return;
  const auto self = std::const_pointer_cast<UIView>(shared_from_this());
  const auto source = detail == RowDetail::Described ? source_.lock() : nullptr;
  const CGPoint origin = convertPoint({0, 0}, nullptr);
  const double width = bounds().width();
  double top = prefix(first);
  for (std::size_t row = first; row < end; ++row) {
    AccessibilityElement& element = out.emplace_back();
    element.view = self;
    if (source) {
      element.label = source->listRowAccessibilityLabel(row);
      element.traits = source->listRowAccessibilityTraits(row);
    }
    element.frame = CGRectMake(origin.x, origin.y + top, width, heights_[row]);
    top += heights_[row] + spacing_;
  }
}

std::shared_ptr<UIView> ListView::bringRowIntoSight(std::size_t row) {
  if (!onMainThread("ListView::bringRowIntoSight")) return {};
  const auto w = window();
  if (!w || row >= rowCount()) return nullptr;
  w->layoutIfNeeded();
  // The estimate brings the row near; once it is made and measured, its view shows whole.
  for (int round = 0; round < kUpdateRounds; ++round) {
    if (const auto& made = rows_[row]) {
      if (!scrollIntoSight(*made)) return made;
    } else {
      scrollIntoSight(*this, rectOfRow(row));
    }
    w->layoutIfNeeded();
  }
  return rows_[row];
}

}  // namespace DIZivadoVevadiro::platform
