#pragma once
// The layout engine of one window, kept across passes. Constraints enter the solver when their views
// are in the window and leave it with them; intrinsic sizes change in place; a pass where nothing
// that layout reads has changed solves nothing. Frames land on the pixel grid of the main screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/layout/Solver.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NSLayoutConstraint.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro::platform {

class UIView;
class UIWindow;
struct LayoutNode;
struct LayoutNodeIntrinsic;
class LayoutEngine;

// A constraint that layout left out, and why; or a pass that stopped at a round limit before its
// frames settled (Unsettled: `view` is one that still changed, and `constraint` is empty).
struct LayoutDiagnostic {
  enum class Reason { Duplicate, NotFinite, Conflicting, Unsettled };
  const UIView* view;  // the view that keeps the constraint
  NSLayoutConstraint constraint;
  Reason reason;
};
// Receives every constraint left out and every unsettled pass, in every window; none by default
// (nothing is logged).
void setLayoutDiagnosticsHook(std::function<void(const LayoutDiagnostic&)> hook);

// Counts since the engine was made, for tests and benchmarks.
struct LayoutStats {
  std::uint64_t passes = 0;    // passes that had something to look at
  std::uint64_t solves = 0;    // times the solution was read back (more than once while labels settle)
  std::uint64_t measures = 0;  // sizes asked of views (labels: through the measurement cache)
};

// The engine that keeps the node.
LayoutEngine* layoutEngineOf(const LayoutNode* node);

// Where a value at `scale` pixels per point lands on the pixel grid (halves round up).
double alignToPixels(double value, double scale);

class LayoutEngine {
 public:
  explicit LayoutEngine(UIWindow& window);
  ~LayoutEngine();
  LayoutEngine(const LayoutEngine&) = delete;
  LayoutEngine& operator=(const LayoutEngine&) = delete;

  bool hasWork() const { return !joins_.empty() || !dirty_.empty() || !relayout_.empty() || solverChanged_; }
  // Brings the frames up to date with what changed since the last pass.
  void layout();
  const LayoutStats& stats() const { return stats_; }
  UIWindow& window() const { return window_; }

  // Called by the views.
  void viewJoined(UIView& view);
  void viewLeaving(UIView& view);
  void viewNeedsLayout(UIView& view);
  void viewMoved(UIView& view);
  // A wrapping label's text or font changed: a width it took from its old text is found afresh, as
  // when the label joined.
  void textChanged(UIView& view);
  // Leading and trailing changed meaning: every constraint is expressed again.
  void layoutDirectionChanged();

 private:
  using Node = LayoutNode;
  struct Record;

  Node& adopt(UIView& view);
  Node& freeNode();
  LayoutNodeIntrinsic* newIntrinsic();
  void markDirty(Node& node);
  Node& solverNode(UIView& view);
  void pin(Node& node);
  void unpin(Node& node);
  void setPinValue(Node& node, int which, double value);
  void installFrom(Node& owner, std::size_t first);
  void install(Node& owner, std::size_t index);
  void removeRecord(std::uint32_t id);
  void appendTerms(std::vector<layout::Term>& out, UIView& view, NSLayoutAttribute attribute, bool mirrored,
                   const UIView* common, bool rhs, double multiplier);
  CGSize measure(Node& node);
  LayoutFit measureAt(const UIView& view, std::optional<double> width);
  bool guessesNaturalWidth(const Node& node) const;
  void settleNaturalWidths();
  void updateIntrinsic(Node& node);
  void setIntrinsic(Node& node, int axis, double value, double hug, double resist);
  void join(Node& root);
  void settle();
  void assign(UIView& view, CGPoint parentExact, CGPoint parentActual, double scale);
  void report(const UIView& view, const NSLayoutConstraint& c, LayoutDiagnostic::Reason reason) const;
  void reportUnsettled(const UIView& view) const;
  void forget(Node& node);
  void stopMeasuring(Node& node);
  void dropDeadNodes();
  void queue(std::vector<Node*>& list, std::uint8_t which, Node& node);

  UIWindow& window_;
  layout::Solver solver_;
  LayoutStats stats_;
  bool solverChanged_ = false;
  bool inPass_ = false;
  bool assigning_ = false;
  std::vector<Node*> joins_, dirty_, intrinsic_, relayout_;
  std::vector<Node*> measuring_;  // wrapping labels laid out by constraints
  std::vector<Node*> guessed_;    // of those, the ones first solved as wider than any width
  // Every node of the window's views lives in these chunks (the views only point at theirs): one
  // allocation for many nodes, and addresses that stay put.
  static constexpr std::size_t kNodesPerChunk = 256;
  std::vector<std::unique_ptr<Node[]>> chunks_;
  std::size_t used_ = 0;     // of the last chunk
  std::vector<Node*> dead_;  // left the window; freed once no queue can hold them
  std::vector<Node*> free_;  // freed, for views that join later
  // Intrinsic-size state likewise, for the views that have a size.
  std::vector<std::unique_ptr<LayoutNodeIntrinsic[]>> intrinsicChunks_;
  std::size_t intrinsicsUsed_ = 0;
  std::vector<LayoutNodeIntrinsic*> freeIntrinsics_;
  std::vector<Record> records_;
  std::vector<std::uint32_t> freeRecords_;
  std::uint64_t nextSequence_ = 0;
  std::vector<Node*>
      waiting_;  // views with constraints whose other view is not in the window (yet, or again)
};

// The window's engine, for what inspects a pass (a scroll area waiting for one, tests, benchmarks).
const LayoutEngine& layoutEngine(const UIWindow& window);

}  // namespace DIZivadoVevadiro::platform
