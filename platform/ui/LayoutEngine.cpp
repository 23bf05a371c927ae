#include "platform/ui/LayoutEngine.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/layout/Solver.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

using layout::Constraint;
using layout::Expression;
using layout::Relation;
using layout::Variable;

constexpr int kMaxMeasurePasses = 6;

struct Node {
  Variable left, top, width, height;
  CGSize measured{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
};

bool isDirectional(NSLayoutAttribute a) { return a == NSLayoutAttribute::Leading || a == NSLayoutAttribute::Trailing; }

Relation relationOf(NSLayoutRelation r) {
  switch (r) {
    case NSLayoutRelation::LessThanOrEqual: return Relation::LessOrEqual;
    case NSLayoutRelation::GreaterThanOrEqual: return Relation::GreaterOrEqual;
    default: return Relation::Equal;
  }
}

class Engine {
 public:
  explicit Engine(UIWindow& window)
      : window_(window), rtl_(window.layoutDirection() == UIUserInterfaceLayoutDirection::RightToLeft) {}

  void run() {
    collect(window_);
    // Each pass solves afresh with the sizes measured in the one before: changing sizes inside one
    // tableau would drag every row of a long list through each substitution.
    for (int pass = 1;; ++pass) {
      solve();
      if (pass == kMaxMeasurePasses || !remeasure()) break;
    }
    assign(window_);
  }

 private:
  void solve() {
    solver_.reset();
    nodes_.clear();
    for (UIView* view : order_)
      for (const auto& c : view->constraints()) addConstraint(*view, c);
    // Soft size wishes go in last: variables first named by required equalities stay out of the
    // tableau, which keeps long chained lists linear.
    for (UIView* view : order_) {
      auto found = nodes_.find(view);
      if (found != nodes_.end() && view->usesConstraints()) addIntrinsic(*view, found->second);
    }
    solver_.updateVariables();
  }

  void collect(UIView& view) {
    order_.push_back(&view);
    inWindow_.insert(&view);
    for (const auto& child : view.subviews()) collect(*child);
  }

  // Positions are variables relative to the superview: a constraint between a view and its container
  // then names neither's place in the window, so the chained places of a long list never meet the
  // weighted constraints inside each row.
  Node& node(UIView& view) {
    auto found = nodes_.find(&view);
    if (found != nodes_.end()) return found->second;
    Node& n = nodes_[&view];
    auto parent = view.superview();
    if (!parent || !inWindow_.count(parent.get())) {
      CGRect f = view.frame();
      solver_.addConstraint(Constraint(n.left, Relation::Equal, Expression(0)));
      solver_.addConstraint(Constraint(n.top, Relation::Equal, Expression(0)));
      solver_.addConstraint(Constraint(n.width, Relation::Equal, Expression(f.width())));
      solver_.addConstraint(Constraint(n.height, Relation::Equal, Expression(f.height())));
      return n;
    }
    node(*parent);
    if (view.usesConstraints()) return n;
    // A view placed by hand stays where its frame puts it.
    CGRect f = view.frame();
    solver_.addConstraint(Constraint(n.left, Relation::Equal, Expression(f.minX())));
    solver_.addConstraint(Constraint(n.top, Relation::Equal, Expression(f.minY())));
    solver_.addConstraint(Constraint(n.width, Relation::Equal, Expression(f.width())));
    solver_.addConstraint(Constraint(n.height, Relation::Equal, Expression(f.height())));
    return n;
  }

  // The view's left and top edges in the window: its own offsets plus those of its ancestors.
  std::pair<Expression, Expression> origin(UIView& view) {
    Expression x, y;
    for (UIView* v = &view; v;) {
      auto parent = v->superview();
      if (!parent) break;
      Node& n = node(*v);
      x += n.left;
      y += n.top;
      v = parent.get();
    }
    return {x, y};
  }

  void addIntrinsic(UIView& view, Node& n) {
    CGSize size = view.intrinsicContentSize();
    n.measured = size;
    auto add = [&](const Variable& v, double value, UILayoutConstraintAxis axis) {
      if (value < 0) return;
      double hug = view.contentHuggingPriority(axis), resist = view.contentCompressionResistancePriority(axis);
      solver_.addConstraint(Constraint(v, Relation::LessOrEqual, Expression(value), std::min(hug, 1000.0)));
      solver_.addConstraint(Constraint(v, Relation::GreaterOrEqual, Expression(value), std::min(resist, 1000.0)));
    };
    add(n.width, size.width, UILayoutConstraintAxis::Horizontal);
    add(n.height, size.height, UILayoutConstraintAxis::Vertical);
  }

  // `mirrored`: in a right-to-left layout, leading and trailing measure from the right, so both
  // sides of such a constraint are negated x positions.
  Expression expression(UIView& view, NSLayoutAttribute a, bool mirrored) {
    Node& n = node(view);
    auto [left, top] = origin(view);
    switch (a) {
      case NSLayoutAttribute::Left: return left;
      case NSLayoutAttribute::Right: return left + n.width;
      case NSLayoutAttribute::Top: return top;
      case NSLayoutAttribute::Bottom: return top + n.height;
      case NSLayoutAttribute::Width: return n.width;
      case NSLayoutAttribute::Height: return n.height;
      case NSLayoutAttribute::CenterX: return left + n.width * 0.5;
      case NSLayoutAttribute::CenterY: return top + n.height * 0.5;
      case NSLayoutAttribute::Leading:
        if (!rtl_) return left;
        return mirrored ? (left + n.width) * -1.0 : left + n.width;
      case NSLayoutAttribute::Trailing:
        if (!rtl_) return left + n.width;
        return mirrored ? left * -1.0 : left;
    }
    return Expression(0);
  }

  void addConstraint(UIView& owner, const NSLayoutConstraint& c) {
    auto first = c.first.view.lock();
    if (!first || first.get() != &owner) return;
    std::shared_ptr<UIView> second;
    if (c.second) {
      second = c.second->view.lock();
      if (!second || !inWindow_.count(second.get())) return;
    }
    bool mirrored = rtl_ && isDirectional(c.first.attribute) && (!c.second || isDirectional(c.second->attribute));
    Expression lhs = expression(*first, c.first.attribute, mirrored);
    Expression rhs = second ? expression(*second, c.second->attribute, mirrored) * c.multiplier + c.constant
                            : Expression(c.constant);
    solver_.addConstraint(Constraint(lhs, relationOf(c.relation), rhs, std::clamp(c.priority, 1.0, 1000.0)));
  }

  // Wrapping text is measured at the width it was given; answers whether any size changed.
  bool remeasure() {
    bool changed = false;
    for (auto& [view, n] : nodes_) {
      if (!view->usesConstraints() || !view->measuresAtLayoutWidth()) continue;
      view->setLayoutWidth(n.width.value());
      if (!(view->intrinsicContentSize() == n.measured)) changed = true;
    }
    return changed;
  }

  void assign(UIView& view) {
    auto found = nodes_.find(&view);
    if (found != nodes_.end() && view.usesConstraints()) {
      const Node& n = found->second;
      // Sums of offsets carry rounding noise; a frame meant to sit on the pixel grid must land on it.
      auto clean = [](double v) { return std::round(v * 1e6) / 1e6; };
      view.setFrame({{clean(n.left.value()), clean(n.top.value())},
                     {std::max(0.0, clean(n.width.value())), std::max(0.0, clean(n.height.value()))}});
    }
    view.layoutSubviews();
    for (const auto& child : std::vector(view.subviews())) assign(*child);
  }

  UIWindow& window_;
  bool rtl_;
  layout::Solver solver_;
  std::vector<UIView*> order_;
  std::unordered_set<UIView*> inWindow_;
  std::unordered_map<UIView*, Node> nodes_;
};

}  // namespace

void layoutWindow(UIWindow& window) { Engine(window).run(); }

}  // namespace platform
