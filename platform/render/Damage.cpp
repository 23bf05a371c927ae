#include "platform/render/Damage.h"

#include <algorithm>
#include <cmath>

namespace DIZivadoVevadiro::platform::render {

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return r.empty() ? PixelRect{} : r;
}

PixelRect pixelsCovering(double x0, double y0, double x1, double y1, int margin) {
  // Clamped so that huge or broken geometry cannot overflow int.
  auto lo = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1e8, 1e8)); };
  auto hi = [](double v) { return static_cast<int>(std::clamp(std::ceil(v), -1e8, 1e8)); };
  // The negated comparisons also turn NaN edges into an empty box. With margin 1, a span from 1.2
  // to 3.5 becomes [0, 5).
  if (!(x1 > x0) || !(y1 > y0)) return {};
  return {lo(x0) - margin, lo(y0) - margin, hi(x1) + margin, hi(y1) + margin};
}

std::vector<bool> longestIncreasing(const std::vector<std::size_t>& values) {
  // Patience sorting: tails[k] is the index of the smallest value ending an increasing run of k + 1.
  std::vector<std::size_t> tails, previous(values.size());
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                               [&](std::size_t t, std::size_t v) { return values[t] < v; });
    // Links to the end of the run one shorter. For {2, 0, 1} tails ends as indices 1, 2, and the
    // walk back marks the values 0 and 1.
    previous[i] = at == tails.begin() ? none : *(at - 1);
    if (at == tails.end())
      tails.push_back(i);
    else
      *at = i;
  }
  std::vector<bool> kept(values.size(), false);
  for (std::size_t i = tails.empty() ? none : tails.back(); i != none; i = previous[i]) kept[i] = true;
  return kept;
}

void DamageList::add(PixelRect rect) {
  if (rect.empty()) return;
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = rects_.begin(); it != rects_.end(); ++it) {
      PixelRect joined = unite(*it, rect);
      // Strictly smaller, so two 10 × 10 boxes side by side (200 against 200) stay separate.
      if (joined.area() < it->area() + rect.area()) {
        rect = joined;
        rects_.erase(it);
        merged = true;
        // The erase invalidated the iterator, and the grown box may now join ones already passed,
        // so the scan restarts.
        break;
      }
    }
  }
  rects_.push_back(rect);
  if (rects_.size() > kMaxRects) rects_ = {bounds()};
}

PixelRect DamageList::bounds() const {
  PixelRect all;
  for (const auto& r : rects_) all = unite(all, r);
  return all;
}

long DamageList::area() const {
  long sum = 0;
  for (const auto& r : rects_) sum += r.area();
  return sum;
}

bool DamageList::intersects(const PixelRect& rect) const {
  // Qualified because the member function hides the free one of the same name.
  return std::any_of(rects_.begin(), rects_.end(),
                     [&](const PixelRect& r) { return render::intersects(r, rect); });
}

}  // namespace DIZivadoVevadiro::platform::render
