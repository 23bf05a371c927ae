#pragma once
// An incremental linear constraint solver of the Cassowary kind: required constraints always hold,
// weighted ones (priority below 1000) are met as far as the required ones and their weights allow,
// and edit variables take suggested values without rebuilding the system.
//
//   Solver solver;
//   solver.addConstraint(left == 0);
//   solver.addConstraint(width >= 100);
//   solver.addConstraint((width == 375) | kWeak);
//   solver.updateVariables();  // left.value(), width.value()
//
// A variable whose first appearance is a required equality is defined by it and kept out of the
// simplex tableau; it is evaluated from its definition after solving. That keeps chains such as
// "each row's top is the previous row's bottom plus a gap" linear in their length.
//
// Nothing here throws; failures are reported by the return values.

#include <memory>
#include <string>

#include "platform/layout/Expression.h"

namespace DIZivadoVevadiro::platform::layout {

// The objective weight of a non-required priority: ten times heavier every 250/3 points, so a 750
// constraint outweighs a million units of 250 error, while 751 is only 3% heavier than 750.
double priorityWeight(double priority);

// Variables and constraints may be shared by several solvers; like the rest of the layer, all of them
// are used from one thread. A destroyed solver leaves its storage to the next one made on the thread.
class Solver {
 public:
  struct Impl;  // internal

  Solver();
  ~Solver();
  // A moved-from solver may only be destroyed or assigned to.
  Solver(Solver&&) noexcept;
  Solver& operator=(Solver&&) noexcept;
  // Frees the storage kept on this thread for the next solver to be made.
  static void releaseSpareStorage();

  // False, changing nothing, when the constraint is already present, holds a non-finite number, or is
  // required and conflicts with the required constraints already present.
  bool addConstraint(const Constraint& constraint);
  bool removeConstraint(const Constraint& constraint);
  bool hasConstraint(const Constraint& constraint) const;
  // `replacement` takes the place of a soft `constraint` that it equals but for its constant (the same
  // terms in the same order, relation and priority): the solution moves without the constraint being
  // taken out and put back. False, changing nothing, where that does not hold, or where `constraint`
  // is absent or an edit, or `replacement` is present already or not finite.
  bool replaceConstant(const Constraint& constraint, const Constraint& replacement);

  // Edit variables take values through suggestValue(); priority must be below kRequired. Until the
  // first suggestion the edit pulls towards 0.
  bool addEditVariable(const Variable& variable, double priority);
  bool removeEditVariable(const Variable& variable);
  bool hasEditVariable(const Variable& variable) const;
  bool suggestValue(const Variable& variable, double value);

  // Writes the solution into every variable the solver knows.
  void updateVariables();
  // Forgets all constraints and variables; keeps the storage for what comes next.
  void reset();
  // Tableau, definitions and edits, for debugging.
  std::string dump() const;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace DIZivadoVevadiro::platform::layout
