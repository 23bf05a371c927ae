#include "platform/ui/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

using layout::Constraint;
using layout::Expression;
using layout::Relation;
using layout::Variable;

// Intrinsic size per axis: at most the size at the hugging priority, at least at the resistance.
struct LayoutNodeIntrinsic {
  std::optional<Constraint> hug[2], resist[2];
  double size[2] = {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
  double hugPriority[2] = {0, 0}, resistPriority[2] = {0, 0};
};

// What the engine keeps for each view in its window. Positions are relative to the superview: a
// constraint between a view and its container then names neither's place in the window, so the chained
// places of a long list never meet the weighted constraints inside each row.
struct LayoutNode {
  struct Variables {
    Variable left, top, width, height;
  };

  LayoutNode() = default;  // a free place in the engine's pool
  LayoutNode(LayoutEngine* e, UIView* v, LayoutNode* p)
      : engine(e), view(v), parent(p), depth(p ? p->depth + 1 : 0) {}

  LayoutEngine* engine = nullptr;
  UIView* view = nullptr;
  LayoutNode* parent = nullptr;
  int depth = 0;
  // Where the view stands between the window and the passes.
  enum class Stage : std::uint8_t {
    Joined,   // in the window, not yet looked at by a pass
    Placed,   // its constraints are in the solver
    Leaving,  // its constraints are leaving the solver with it
    Gone,     // out of the window; the node is freed once no queue holds it
  };
  // The engine's lists that hold the node, one bit each, so that none holds it twice.
  enum Queue : std::uint8_t {
    kDirty = 1,      // to be looked at again: constraints added, pins, a frame set by hand
    kIntrinsic = 2,  // its intrinsic size to be read again
    kRelayout = 4,   // its layoutSubviews to run
    kWaiting = 8,    // keeps constraints whose other view is not in the window
  };
  Stage stage = Stage::Joined;
  std::uint8_t queued = 0;
  bool pending() const { return stage == Stage::Joined; }
  bool leaving() const { return stage == Stage::Leaving || stage == Stage::Gone; }
  bool dead() const { return stage == Stage::Gone; }
  // Made when a constraint first names the view or one of its descendants.
  std::optional<Variables> vars;
  // A view placed by hand that constraints name keeps its frame through these.
  struct Pins {
    std::optional<Constraint> constraints[4];
    double values[4] = {0, 0, 0, 0};
  };
  std::unique_ptr<Pins> pins;  // rare: kept apart
  using Intrinsic = LayoutNodeIntrinsic;
  Intrinsic* intrinsic = nullptr;  // from the engine's blocks with the first size: most views have none
  double intrinsicSize(int axis) const { return intrinsic ? intrinsic->size[axis] : UIViewNoIntrinsicMetric; }
  std::optional<double> layoutWidth;
  // While the unwrapped width of wrapping text is guessed: a width it is known to reach.
  std::optional<double> naturalAtLeast;
  std::ptrdiff_t measuringIndex = -1;
  std::size_t installed = 0;  // the view's constraints looked at so far
  // A required `width == c` (or height) of the view's own: its intrinsic size on that axis cannot matter.
  bool fixed[2] = {false, false};
  std::optional<CGRect> assigned;  // the frame layout last gave the view
  std::vector<std::uint32_t> owned, referenced;
  std::vector<std::size_t> waitingIndices;
};

struct LayoutEngine::Record {
  std::optional<Constraint> constraint;  // empty: a free slot
  Node* owner = nullptr;
  Node* second = nullptr;
  std::size_t index = 0;  // in the owner's constraints
  std::uint64_t sequence = 0;
  bool collected = false;
};

namespace {

constexpr int kMaxMeasureRounds = 6;
// Stands for the unwrapped width of wrapping text before it is measured; wider than any layout width.
constexpr double kWiderThanAny = 1e6;
constexpr int kMaxGuessRounds = 3;
// Rounds of layoutSubviews asked for during one pass.
constexpr int kRelayoutRounds = 8;

std::function<void(const LayoutDiagnostic&)>& diagnosticsHook() {
  static std::function<void(const LayoutDiagnostic&)> hook;
  return hook;
}

bool isDirectional(NSLayoutAttribute a) {
  return a == NSLayoutAttribute::Leading || a == NSLayoutAttribute::Trailing;
}

Relation relationOf(NSLayoutRelation r) {
  switch (r) {
    case NSLayoutRelation::LessThanOrEqual:
      return Relation::LessOrEqual;
    case NSLayoutRelation::GreaterThanOrEqual:
      return Relation::GreaterOrEqual;
    default:
      return Relation::Equal;
  }
}

bool sameView(const std::weak_ptr<UIView>& a, const std::weak_ptr<UIView>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

bool sameConstraint(const NSLayoutConstraint& a, const NSLayoutConstraint& b) {
  if (a.first.attribute != b.first.attribute || a.relation != b.relation || a.multiplier != b.multiplier ||
      a.constant != b.constant || a.priority != b.priority || a.second.has_value() != b.second.has_value())
    return false;
  return !a.second ||
         (a.second->attribute == b.second->attribute && sameView(a.second->view, b.second->view));
}

template <class T>
void eraseValue(std::vector<T>& list, T value) {
  auto found = std::find(list.begin(), list.end(), value);
  if (found == list.end()) return;
  *found = list.back();
  list.pop_back();
}

// Preorder over a view's subtree, the view first.
template <class F>
void forSubtree(UIView& root, F&& f) {
  std::vector<UIView*> stack{&root};
  while (!stack.empty()) {
    UIView* v = stack.back();
    stack.pop_back();
    f(*v);
    const auto& children = v->subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
  }
}

}  // namespace

void setLayoutDiagnosticsHook(std::function<void(const LayoutDiagnostic&)> hook) {
  diagnosticsHook() = std::move(hook);
}

LayoutEngine* layoutEngineOf(const LayoutNode* node) {
  return node->engine;
}

double alignToPixels(double value, double scale) {
  if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(value)) return value;
  // Sums of offsets carry rounding noise; a value meant to sit on the grid must land on it.
  double clean = std::round(value * 1e6) / 1e6;
  return std::floor(clean * scale + 0.5) / scale;
}

LayoutEngine::LayoutEngine(UIWindow& window) : window_(window) {
  adopt(window).stage = Node::Stage::Placed;
}

LayoutEngine::~LayoutEngine() {
  // A view kept beyond its window must not reach for a freed node.
  for (const auto& chunk : chunks_)
    for (std::size_t i = 0; i < kNodesPerChunk; ++i)
      if (UIView* v = chunk[i].view) v->layoutNode_ = nullptr;
}

// Membership ------------------------------------------------------------------------------------------

LayoutEngine::Node& LayoutEngine::adopt(UIView& view) {
  auto parent = view.superview();
  Node& n = freeNode();
  n = Node(this, &view, parent ? parent->layoutNode_ : nullptr);
  view.layoutNode_ = &n;
  return n;
}

LayoutEngine::Node& LayoutEngine::freeNode() {
  if (!free_.empty()) {
    Node* n = free_.back();
    free_.pop_back();
    return *n;
  }
  if (chunks_.empty() || used_ == kNodesPerChunk) {
    chunks_.push_back(std::make_unique<Node[]>(kNodesPerChunk));
    used_ = 0;
  }
  return chunks_.back()[used_++];
}

LayoutNode::Intrinsic* LayoutEngine::newIntrinsic() {
  if (!freeIntrinsics_.empty()) {
    Node::Intrinsic* s = freeIntrinsics_.back();
    freeIntrinsics_.pop_back();
    return s;
  }
  if (intrinsicChunks_.empty() || intrinsicsUsed_ == kNodesPerChunk) {
    intrinsicChunks_.push_back(std::make_unique<Node::Intrinsic[]>(kNodesPerChunk));
    intrinsicsUsed_ = 0;
  }
  return &intrinsicChunks_.back()[intrinsicsUsed_++];
}

void LayoutEngine::viewJoined(UIView& view) {
  forSubtree(view, [&](UIView& v) { adopt(v); });
  joins_.push_back(view.layoutNode_);
}

void LayoutEngine::viewLeaving(UIView& root) {
  std::vector<Node*> nodes;
  forSubtree(root, [&](UIView& v) {
    v.layoutNode_->stage = Node::Stage::Leaving;
    nodes.push_back(v.layoutNode_);
  });
  // Newest first: a constraint that others were expressed with goes after them, so nothing that
  // stays is taken out and put back on the way.
  std::vector<std::uint32_t> ids;
  for (Node* n : nodes)
    for (auto* list : {&n->owned, &n->referenced})
      for (std::uint32_t id : *list)
        if (!records_[id].collected) {
          records_[id].collected = true;
          ids.push_back(id);
        }
  std::sort(ids.begin(), ids.end(),
            [&](std::uint32_t a, std::uint32_t b) { return records_[a].sequence > records_[b].sequence; });
  for (std::uint32_t id : ids) removeRecord(id);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) forget(**it);
  solverChanged_ = true;
  // Between passes the nodes can go now; during one, at its end.
  if (!inPass_) dropDeadNodes();
}

void LayoutEngine::stopMeasuring(Node& n) {
  if (n.measuringIndex < 0) return;
  Node* last = measuring_.back();
  measuring_[std::size_t(n.measuringIndex)] = last;
  last->measuringIndex = n.measuringIndex;
  measuring_.pop_back();
  n.measuringIndex = -1;
}

void LayoutEngine::forget(Node& n) {
  for (int axis = 0; axis < 2; ++axis) setIntrinsic(n, axis, UIViewNoIntrinsicMetric, 0, 0);
  unpin(n);
  stopMeasuring(n);
  n.stage = Node::Stage::Gone;
  n.view->layoutNode_ = nullptr;
  n.view = nullptr;
  // Queues may still point at the node; it goes once they no longer can.
  dead_.push_back(&n);
}

void LayoutEngine::dropDeadNodes() {
  // A view that joined and left within one pass is still queued for the next.
  for (auto* list : {&joins_, &dirty_, &waiting_}) std::erase_if(*list, [](Node* n) { return n->dead(); });
  for (Node* n : dead_) {
    if (n->intrinsic) {
      *n->intrinsic = Node::Intrinsic();
      freeIntrinsics_.push_back(n->intrinsic);
    }
    *n = Node();  // lets go of what it kept
  }
  free_.insert(free_.end(), dead_.begin(), dead_.end());
  dead_.clear();
}

void LayoutEngine::layoutDirectionChanged() {
  for (const auto& child : std::vector(window_.subviews())) {
    viewLeaving(*child);
    viewJoined(*child);
  }
}

// Marks ----------------------------------------------------------------------------------------------

void LayoutEngine::queue(std::vector<Node*>& list, std::uint8_t which, Node& node) {
  if (node.queued & which) return;
  node.queued |= which;
  list.push_back(&node);
}

void LayoutEngine::markDirty(Node& n) {
  queue(dirty_, Node::kDirty, n);
}

void LayoutEngine::viewNeedsLayout(UIView& view) {
  Node& n = *view.layoutNode_;
  if (inPass_) {
    // Frames the pass itself assigns only need their views laid out; a view placed by hand inside
    // layoutSubviews is its container's business.
    queue(relayout_, Node::kRelayout, n);
    if (assigning_ || !view.usesConstraints()) return;
  }
  markDirty(n);
  // The size of a view placed by hand (a button's title) is part of its container's content.
  if (!view.usesConstraints() && n.parent && !inPass_) markDirty(*n.parent);
}

void LayoutEngine::textChanged(UIView& view) {
  Node& n = *view.layoutNode_;
  // Only a label as wide as its own text took its width from it; one that fills the room it is given
  // is measured again at that width as it is.
  if (!n.layoutWidth || !view.measuresAtLayoutWidth() || *n.layoutWidth != n.intrinsicSize(0)) return;
  view.setLayoutWidth(std::nullopt);
  n.layoutWidth.reset();
}

void LayoutEngine::viewMoved(UIView& view) {
  Node& n = *view.layoutNode_;
  if (n.pins) markDirty(n);
}

// Solver terms ----------------------------------------------------------------------------------------

LayoutEngine::Node& LayoutEngine::solverNode(UIView& view) {
  Node& n = *view.layoutNode_;
  if (n.vars) return n;
  n.vars.emplace();
  if (n.parent) solverNode(*n.parent->view);
  if (!n.parent || !view.usesConstraints()) pin(n);
  if (view.usesConstraints()) queue(intrinsic_, Node::kIntrinsic, n);
  return n;
}

void LayoutEngine::pin(Node& n) {
  CGRect f = n.view->frame();
  bool root = !n.parent;
  const double values[4] = {root ? 0 : f.minX(), root ? 0 : f.minY(), f.width(), f.height()};
  for (int i = 0; i < 4; ++i) setPinValue(n, i, values[i]);
}

void LayoutEngine::unpin(Node& n) {
  if (!n.pins) return;
  for (auto& p : n.pins->constraints)
    if (p) solver_.removeConstraint(*p);
  n.pins.reset();
  solverChanged_ = true;
}

void LayoutEngine::setPinValue(Node& n, int which, double value) {
  if (!n.pins) n.pins = std::make_unique<Node::Pins>();
  auto& pin = n.pins->constraints[which];
  if (pin) {
    if (n.pins->values[which] == value) return;
    solver_.removeConstraint(*pin);
  }
  const Variable* vars[4] = {&n.vars->left, &n.vars->top, &n.vars->width, &n.vars->height};
  pin = Constraint(*vars[which], Relation::Equal, Expression(value));
  n.pins->values[which] = value;
  solver_.addConstraint(*pin);
  solverChanged_ = true;
}

namespace {
// What an attribute adds to the view's offsets: nothing, a share of its width or height, or (a size
// attribute) the size alone.
struct AttributeTerms {
  bool vertical = false, offsets = false, sizeOnly = false;
  double share = 0;  // of the size after the offsets; 0: none
  double sign = 1;
};

AttributeTerms termsOf(NSLayoutAttribute a, bool rtl, bool mirrored) {
  using A = NSLayoutAttribute;
  switch (a) {
    case A::Width:
      return {false, false, true, 1, 1};
    case A::Height:
      return {true, false, true, 1, 1};
    case A::Top:
      return {true, true, false, 0, 1};
    case A::Left:
      return {false, true, false, 0, 1};
    case A::Bottom:
      return {true, true, false, 1, 1};
    case A::CenterY:
      return {true, true, false, 0.5, 1};
    case A::Right:
      return {false, true, false, 1, 1};
    case A::CenterX:
      return {false, true, false, 0.5, 1};
    case A::Leading:
      return {false, true, false, rtl ? 1.0 : 0.0, rtl && mirrored ? -1.0 : 1.0};
    case A::Trailing:
      return {false, true, false, rtl ? 0.0 : 1.0, rtl && mirrored ? -1.0 : 1.0};
    default:
      return {};
  }
}
}  // namespace

// Appends the terms of the view's attribute to `out`: positions as offsets up to `common`, the
// nearest ancestor both sides of the constraint share (none: the window). `mirrored`: in a
// right-to-left layout, leading and trailing measure from the right, so both sides of such a
// constraint are negated x positions. The right side (`rhs`) goes in times its multiplier, negated.
void LayoutEngine::appendTerms(std::vector<layout::Term>& out, UIView& view, NSLayoutAttribute a,
                               bool mirrored, const UIView* common, bool rhs, double multiplier) {
  Node& n = solverNode(view);
  const auto& v = *n.vars;
  const bool rtl = window_.layoutDirection() == UIUserInterfaceLayoutDirection::RightToLeft;
  const AttributeTerms t = termsOf(a, rtl, mirrored);
  auto add = [&](const Variable& variable, double coefficient) {
    coefficient *= t.sign;
    out.push_back({variable, rhs ? -(coefficient * multiplier) : coefficient});
  };
  const Variable& size = t.vertical ? v.height : v.width;
  if (t.sizeOnly) {
    add(size, 1);
    return;
  }
  if (!t.offsets) return;
  for (Node* up = &n; up->parent && up->view != common; up = up->parent)
    add(t.vertical ? up->vars->top : up->vars->left, 1);
  if (t.share != 0) add(size, t.share);
}

void LayoutEngine::report(const UIView& view, const NSLayoutConstraint& c,
                          LayoutDiagnostic::Reason reason) const {
  if (const auto& hook = diagnosticsHook()) hook({&view, c, reason});
}

void LayoutEngine::reportUnsettled(const UIView& view) const {
  report(view, NSLayoutConstraint{}, LayoutDiagnostic::Reason::Unsettled);
}

void LayoutEngine::installFrom(Node& owner, std::size_t first) {
  std::size_t count = owner.view->constraints().size();
  owner.installed = count;
  for (std::size_t i = first; i < count; ++i) install(owner, i);
}

void LayoutEngine::install(Node& owner, std::size_t index) {
  const NSLayoutConstraint& c = owner.view->constraints()[index];
  auto first = c.first.view.lock();
  if (!first || first.get() != owner.view) return;
  Node* second = nullptr;
  if (c.second) {
    auto other = c.second->view.lock();
    if (!other) return;
    second = other->layoutNode_;
    if (!second || second->engine != this) {
      owner.waitingIndices.push_back(index);
      queue(waiting_, Node::kWaiting, owner);
      return;
    }
  }
  if (!std::isfinite(c.constant) || !std::isfinite(c.multiplier)) {
    report(*owner.view, c, LayoutDiagnostic::Reason::NotFinite);
    return;
  }
  for (std::uint32_t id : owner.owned)
    if (sameConstraint(owner.view->constraints()[records_[id].index], c)) {
      report(*owner.view, c, LayoutDiagnostic::Reason::Duplicate);
      return;
    }
  const UIView* common = nullptr;
  if (second) {
    Node *a = &owner, *b = second;
    while (a->depth > b->depth) a = a->parent;
    while (b->depth > a->depth) b = b->parent;
    while (a != b) a = a->parent, b = b->parent;
    common = a->view;
  }
  bool rtl = window_.layoutDirection() == UIUserInterfaceLayoutDirection::RightToLeft;
  bool mirrored =
      rtl && isDirectional(c.first.attribute) && (!c.second || isDirectional(c.second->attribute));
  // lhs − rhs in one expression, its terms in that order.
  std::vector<layout::Term> terms;
  // A term per edge up to the common ancestor, and the size where an edge needs it: a few at most in
  // practice.
  terms.reserve(8);
  appendTerms(terms, *owner.view, c.first.attribute, mirrored, common, false, 1);
  if (second) appendTerms(terms, *second->view, c.second->attribute, mirrored, common, true, c.multiplier);
  Constraint constraint(Expression(std::move(terms), 0.0 - c.constant), relationOf(c.relation), Expression(0),
                        std::clamp(c.priority, 1.0, 1000.0));
  if (!solver_.addConstraint(constraint)) {
    report(*owner.view, c, LayoutDiagnostic::Reason::Conflicting);
    return;
  }
  std::uint32_t id;
  if (!freeRecords_.empty()) {
    id = freeRecords_.back();
    freeRecords_.pop_back();
  } else {
    id = std::uint32_t(records_.size());
    records_.emplace_back();
  }
  records_[id] = {constraint, &owner, second, index, nextSequence_++, false};
  if (!second && c.relation == NSLayoutRelation::Equal && constraint.required()) {
    if (c.first.attribute == NSLayoutAttribute::Width) owner.fixed[0] = true;
    if (c.first.attribute == NSLayoutAttribute::Height) owner.fixed[1] = true;
  }
  owner.owned.push_back(id);
  if (second) second->referenced.push_back(id);
  solverChanged_ = true;
}

void LayoutEngine::removeRecord(std::uint32_t id) {
  Record& r = records_[id];
  solver_.removeConstraint(*r.constraint);
  if (!r.owner->leaving()) {
    eraseValue(r.owner->owned, id);
    // The constraint stays with its view and takes part again once the other view is back.
    r.owner->waitingIndices.push_back(r.index);
    queue(waiting_, Node::kWaiting, *r.owner);
  }
  if (r.second && !r.second->leaving()) eraseValue(r.second->referenced, id);
  r = Record{};
  freeRecords_.push_back(id);
}

// Intrinsic sizes ------------------------------------------------------------------------------------

CGSize LayoutEngine::measure(Node& n) {
  return measureAt(*n.view, n.view->measuresAtLayoutWidth() ? n.layoutWidth : std::nullopt).size;
}

LayoutFit LayoutEngine::measureAt(const UIView& view, std::optional<double> width) {
  ++stats_.measures;
  return view.measureForLayout(width);
}

// Wrapping text gets the width layout gives it, and its unwrapped width only matters where that is
// less: with soft size wishes, a solution in which the label is no wider than its unwrapped width is
// the same whatever that width is. So it is first solved as wider than any width and measured at the
// width it gets; only text that stands unwrapped there is measured for its unwrapped width.
bool LayoutEngine::guessesNaturalWidth(const Node& n) const {
  return !n.layoutWidth && n.measuringIndex >= 0 &&
         n.view->contentHuggingPriority(UILayoutConstraintAxis::Horizontal) < 1000 &&
         n.view->contentCompressionResistancePriority(UILayoutConstraintAxis::Horizontal) < 1000;
}

void LayoutEngine::setIntrinsic(Node& n, int axis, double value, double hug, double resist) {
  if (n.fixed[axis]) value = UIViewNoIntrinsicMetric;
  if (value < 0) hug = resist = 0;  // no size: no wishes
  if (!n.intrinsic) {
    if (value < 0) return;
    n.intrinsic = newIntrinsic();
  }
  Node::Intrinsic& s = *n.intrinsic;
  if (s.size[axis] == value && s.hugPriority[axis] == hug && s.resistPriority[axis] == resist) return;
  const Variable& v = axis == 0 ? n.vars->width : n.vars->height;
  if (value >= 0 && s.hug[axis] && s.resist[axis] && s.hugPriority[axis] == hug &&
      s.resistPriority[axis] == resist) {
    // A new size under the same wishes moves the two constants in place (soft wishes only: a required
    // one that no longer fits must be left out, as adding it would).
    Constraint atMost(v, Relation::LessOrEqual, Expression(value), std::min(hug, 1000.0));
    Constraint atLeast(v, Relation::GreaterOrEqual, Expression(value), std::min(resist, 1000.0));
    if (!atMost.required() && !atLeast.required() && solver_.replaceConstant(*s.hug[axis], atMost) &&
        solver_.replaceConstant(*s.resist[axis], atLeast)) {
      s.hug[axis] = std::move(atMost);
      s.resist[axis] = std::move(atLeast);
      s.size[axis] = value;
      solverChanged_ = true;
      return;
    }
  }
  for (auto* c : {&s.hug[axis], &s.resist[axis]})
    if (*c) {
      solver_.removeConstraint(**c);
      c->reset();
      solverChanged_ = true;
    }
  s.size[axis] = value;
  s.hugPriority[axis] = hug;
  s.resistPriority[axis] = resist;
  if (value < 0) return;
  solverChanged_ = true;
  s.hug[axis] = Constraint(v, Relation::LessOrEqual, Expression(value), std::min(hug, 1000.0));
  s.resist[axis] = Constraint(v, Relation::GreaterOrEqual, Expression(value), std::min(resist, 1000.0));
  solver_.addConstraint(*s.hug[axis]);
  solver_.addConstraint(*s.resist[axis]);
}

void LayoutEngine::updateIntrinsic(Node& n) {
  UIView& view = *n.view;
  bool measuring = n.vars && view.usesConstraints() && view.measuresAtLayoutWidth();
  if (measuring && n.measuringIndex < 0) {
    n.measuringIndex = std::ptrdiff_t(measuring_.size());
    measuring_.push_back(&n);
  } else if (!measuring) {
    stopMeasuring(n);
  }
  if (!n.vars || !view.usesConstraints()) {
    for (int axis = 0; axis < 2; ++axis) setIntrinsic(n, axis, UIViewNoIntrinsicMetric, 0, 0);
    return;
  }
  // A width of its own makes a label's unwrapped width matter nowhere.
  bool unmeasured = measuring && !n.layoutWidth && (n.fixed[0] || guessesNaturalWidth(n));
  if (unmeasured && !n.fixed[0] && !n.naturalAtLeast) {
    n.naturalAtLeast = -std::numeric_limits<double>::infinity();
    guessed_.push_back(&n);
  }
  CGSize size = unmeasured ? CGSize{kWiderThanAny, 0} : measure(n);
  // Wrapping text gets its height once layout has given it a width: adding it then costs a row,
  // where changing it from the one-line height would drag it through every row that sums it.
  const double values[2] = {size.width, measuring && !n.layoutWidth ? UIViewNoIntrinsicMetric : size.height};
  for (int axis = 0; axis < 2; ++axis) {
    auto a = static_cast<UILayoutConstraintAxis>(axis);
    setIntrinsic(n, axis, values[axis], view.contentHuggingPriority(a),
                 view.contentCompressionResistancePriority(a));
  }
}

// Passes ----------------------------------------------------------------------------------------------

void LayoutEngine::join(Node& root) {
  forSubtree(*root.view, [&](UIView& v) {
    Node& n = *v.layoutNode_;
    n.stage = Node::Stage::Placed;
    // Wrapping text is first measured at its natural width, then at the width layout gives it.
    if (v.measuresAtLayoutWidth()) v.setLayoutWidth(std::nullopt);
    n.layoutWidth.reset();
    installFrom(n, 0);
    if (n.vars) queue(intrinsic_, Node::kIntrinsic, n);
    queue(relayout_, Node::kRelayout, n);
  });
}

void LayoutEngine::layout() {
  // A layoutSubviews that asks for layout gets the pass it is part of.
  if (inPass_ || !hasWork()) return;
  ++stats_.passes;
  inPass_ = true;
  auto joins = std::move(joins_);
  auto dirty = std::move(dirty_);
  joins_.clear();
  dirty_.clear();
  for (Node* n : joins)
    if (!n->dead() && n->pending()) join(*n);
  if (!joins.empty() && !waiting_.empty()) {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (Node* n : waiting) {
      if (n->dead()) continue;
      n->queued &= std::uint8_t(~Node::kWaiting);
      auto indices = std::move(n->waitingIndices);
      n->waitingIndices.clear();
      for (std::size_t i : indices) install(*n, i);
    }
  }
  for (Node* n : dirty) {
    if (n->dead() || !(n->queued & Node::kDirty)) continue;
    n->queued &= std::uint8_t(~Node::kDirty);
    if (n->pending()) continue;
    UIView& view = *n->view;
    if (n->installed < view.constraints().size()) installFrom(*n, n->installed);
    if (n->pins) {
      if (view.usesConstraints() && n->parent)
        unpin(*n);
      else
        pin(*n);
    }
    if (n->vars) queue(intrinsic_, Node::kIntrinsic, *n);
    // A frame set by hand on a view that constraints place does not last.
    if (n->assigned && view.usesConstraints() && !(view.frame() == *n->assigned)) {
      assigning_ = true;
      view.setFrame(*n->assigned);
      assigning_ = false;
    }
    queue(relayout_, Node::kRelayout, *n);
  }
  // Size wishes go in after the constraints: variables first named by required equalities stay out of
  // the tableau, which keeps long chained lists linear.
  for (std::size_t i = 0; i < intrinsic_.size(); ++i) {
    Node* n = intrinsic_[i];
    n->queued &= std::uint8_t(~Node::kIntrinsic);
    if (!n->dead()) updateIntrinsic(*n);
  }
  intrinsic_.clear();
  if (solverChanged_) settle();
  // A layoutSubviews that asks for itself again each time would never end the pass: after a few
  // rounds the rest waits for the next pass.
  for (int round = 0; round < kRelayoutRounds && !relayout_.empty(); ++round) {
    const std::vector<Node*> views = std::exchange(relayout_, {});
    for (Node* n : views) {
      n->queued &= std::uint8_t(~Node::kRelayout);
      if (!n->dead()) n->view->layoutSubviews();
    }
  }
  for (Node* n : relayout_)
    if (!n->dead()) {
      reportUnsettled(*n->view);
      break;
    }
  for (Node* n : guessed_) n->naturalAtLeast.reset();
  guessed_.clear();
  dropDeadNodes();
  inPass_ = false;
}

// Solves, measures wrapping labels again where their width changed, and solves again until the sizes
// settle; then assigns the frames.
void LayoutEngine::settle() {
  for (int round = 1;; ++round) {
    solver_.updateVariables();
    ++stats_.solves;
    if (!guessed_.empty()) settleNaturalWidths();
    if (round == kMaxMeasureRounds) {
      // Sizes that still follow widths that still move: the frames stand as they are, and say so.
      for (Node* n : measuring_)
        if (n->layoutWidth != n->vars->width.value()) {
          reportUnsettled(*n->view);
          break;
        }
      break;
    }
    bool changed = false;
    for (Node* n : measuring_) {
      double width = n->vars->width.value();
      if (n->layoutWidth == width) continue;
      n->layoutWidth = width;
      n->view->setLayoutWidth(width);
      CGSize size = measure(*n);
      if (size.width == n->intrinsicSize(0) && size.height == n->intrinsicSize(1)) continue;
      changed = true;
      for (int axis = 0; axis < 2; ++axis) {
        auto a = static_cast<UILayoutConstraintAxis>(axis);
        setIntrinsic(*n, axis, axis == 0 ? size.width : size.height, n->view->contentHuggingPriority(a),
                     n->view->contentCompressionResistancePriority(a));
      }
    }
    if (!changed) break;
  }
  solverChanged_ = false;
  assigning_ = true;
  assign(window_, {0, 0}, {0, 0}, UIScreen::mainScreen().scale());
  assigning_ = false;
}

// Checks each guessed label at the width it got: narrower than its text unwrapped, the guess holds;
// otherwise its unwrapped width goes in and the system is solved again.
void LayoutEngine::settleNaturalWidths() {
  for (int round = 1; !guessed_.empty(); ++round) {
    bool changed = false;
    for (Node* n : guessed_) {
      if (n->dead() || !n->naturalAtLeast) continue;
      double width = n->vars->width.value();
      if (width <= *n->naturalAtLeast && width < kWiderThanAny) continue;
      const UIView& view = *n->view;
      std::optional<double> natural;
      if (width < kWiderThanAny && round < kMaxGuessRounds) {
        LayoutFit fit = measureAt(view, width);
        if (fit.natural) natural = fit.size.width;
        n->naturalAtLeast = fit.naturalWidthAtLeast;
        if (!natural && width <= *n->naturalAtLeast) continue;
      }
      if (!natural) natural = measureAt(view, std::nullopt).size.width;
      n->naturalAtLeast.reset();
      setIntrinsic(*n, 0, *natural, view.contentHuggingPriority(UILayoutConstraintAxis::Horizontal),
                   view.contentCompressionResistancePriority(UILayoutConstraintAxis::Horizontal));
      changed = true;
    }
    std::erase_if(guessed_, [](Node* n) { return n->dead() || !n->naturalAtLeast; });
    if (!changed) break;
    solver_.updateVariables();
    ++stats_.solves;
  }
  // From here on each label is measured at its width, which replaces the guess.
  for (Node* n : guessed_) n->naturalAtLeast.reset();
  guessed_.clear();
}

// Edges land on the pixel grid in window coordinates, so a view's frame is its aligned edges less its
// superview's aligned origin; children are placed from the exact solution, not the aligned one.
void LayoutEngine::assign(UIView& view, CGPoint parentExact, CGPoint parentActual, double scale) {
  Node* n = view.layoutNode_;
  CGPoint exact, actual;
  if (n->vars && n->parent && view.usesConstraints()) {
    const auto& v = *n->vars;
    double x = parentExact.x + v.left.value(), y = parentExact.y + v.top.value();
    double minX = alignToPixels(x, scale), minY = alignToPixels(y, scale);
    double maxX = alignToPixels(x + std::max(0.0, v.width.value()), scale);
    double maxY = alignToPixels(y + std::max(0.0, v.height.value()), scale);
    CGRect frame{{minX - parentActual.x, minY - parentActual.y},
                 {std::max(0.0, maxX - minX), std::max(0.0, maxY - minY)}};
    n->assigned = frame;
    if (!(frame == view.frame())) {
      view.setFrame(frame);
      // As on the platform, constraints place a view from its container's layoutSubviews.
      queue(relayout_, Node::kRelayout, *n->parent);
    }
    exact = {x, y};
    actual = {minX, minY};
  } else if (n->parent) {
    CGRect f = view.frame();
    exact = actual = {parentActual.x + f.minX(), parentActual.y + f.minY()};
  }
  for (const auto& child : view.subviews()) assign(*child, exact, actual, scale);
}

}  // namespace DIZivadoVevadiro::platform
