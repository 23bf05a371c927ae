/*
 * Keeps a set of linear constraints solved while they are added, removed and edited, and copies
 * the solution into the variables on request. The public methods check their input and hand over
 * to Impl, which merges a constraint's terms and then stores it as a definition or passes a row to
 * the tableau. Both kinds share the variable slots, whose counts and links tell what depends on
 * what. Whoever adds or removes records must call collectGarbage afterwards, as new and no longer
 * used variables wait in a list until then. Variables show new values only after updateVariables.
 */
#include "platform/layout/solver/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/layout/solver/Tableau.h"

namespace platform::layout {

namespace detail {

struct VariableAccess {
  static void set(const Variable& variable, double value) { variable.data_->value = value; }
};

}  // namespace detail

using detail::Symbol;

// The weight is 1 at kMedium and grows a thousandfold per 250 steps of priority: 250 above gives
// 10^3, 250 below gives 10^-3.
double priorityWeight(double priority) { return std::pow(10.0, (priority - kMedium) * 3 / 250); }

namespace {

bool finite(const Expression& e) {
  return std::isfinite(e.constant()) &&
         std::all_of(e.terms().begin(), e.terms().end(), [](const Term& t) { return std::isfinite(t.coefficient); });
}

}  // namespace

// Constraints live in one of two places. A required equality naming a variable the solver has seen
// nowhere else becomes a definition of that variable (kept out of the tableau, evaluated after solving).
// Everything else goes into the tableau, with defined variables replaced by their definitions.
// Definitions only ever name older variables, so evaluating them in creation order is a valid order.
struct Solver::Impl {
  struct Record;
  // A record that replaced a defined variable by its definition, listed on that variable.
  struct UserLink {
    // Stays valid while other records come and go, because unordered_map never moves its elements
    // on a rehash.
    Record* record;
    std::uint32_t slot;  // index into record->named
  };
  struct NamedLink {
    std::uint32_t var;
    std::uint32_t slot;  // index into vars[var].users
  };
  // A slot that is reused: an empty `variable` marks it as free. `uses` also counts records that
  // are definitions, so a variable named by one is not released.
  struct Var {
    std::optional<Variable> variable;
    Symbol symbol = detail::kNoSymbol;
    std::int32_t def = -1;      // index into defs
    std::uint32_t uses = 0;     // records naming it
    std::uint32_t defRefs = 0;  // definitions naming it
    std::vector<UserLink> users;
  };
  struct Record {
    Record(Constraint c, bool edit) : constraint(std::move(c)), isEdit(edit) {}
    Constraint constraint;
    // Rising number given on each add; dependants are put back in this order.
    std::uint64_t order = 0;
    bool isDefinition = false;
    bool isEdit = false;
    // Scratch for tableauDependants, false at rest.
    bool marked = false;
    std::uint32_t subject = 0;  // the defined variable
    detail::Tag tag;            // tableau symbols
    std::vector<std::uint32_t> vars;
    // Links to those variables that were defined when the record was added; undefined ones get no
    // link.
    std::vector<NamedLink> named;
  };
  struct DefCell {
    std::uint32_t var;
    double coefficient;
  };
  // Means subject = constant + the sum of coefficient * var over defCells[begin, begin + count).
  struct Definition {
    std::uint32_t subject;
    std::uint32_t begin, count;
    double constant;
    bool live;
  };
  struct Edit {
    explicit Edit(Constraint c) : constraint(std::move(c)) {}
    Constraint constraint;
    // The last suggested value. The constraint itself keeps the target 0, so the tableau's target
    // must be shifted by this amount whenever the constraint is added again.
    double value = 0;
  };
  using Terms = std::vector<std::pair<std::uint32_t, double>>;

  detail::Tableau tableau;
  std::vector<Var> vars;
  std::vector<std::uint32_t> freeVars;
  std::unordered_map<const void*, std::uint32_t> varIndex;
  std::unordered_map<const void*, Record> records;
  std::unordered_map<const void*, Edit> edits;
  // Index order is creation order, and both buildRow and update rely on it.
  std::vector<Definition> defs;
  std::vector<DefCell> defCells;
  std::size_t deadDefs = 0;
  std::uint64_t nextOrder = 0;
  std::vector<std::uint32_t> garbage;
  // Scratch, indexed by variable.
  std::vector<std::int32_t> mergePosition;
  // Coefficients gathered for definitions still to be expanded. All zero at rest, as is `flag`,
  // which buildRow and tableauDependants both use, so neither may run inside the other.
  std::vector<double> pending;
  std::vector<char> flag;
  std::vector<std::uint32_t> heap;
  std::vector<double> values;

  static double weight(const Constraint& c) { return c.required() ? 0 : priorityWeight(c.priority()); }

  // Returns the variable's slot, making one with a new external symbol if needed. The scratch
  // arrays grow together with `vars`, so a slot index is valid in each of them.
  std::uint32_t ensureVar(const Variable& v) {
    auto [it, inserted] = varIndex.try_emplace(v.id(), 0);
    if (!inserted) return it->second;
    std::uint32_t i;
    if (!freeVars.empty()) {
      i = freeVars.back();
      freeVars.pop_back();
    } else {
      i = static_cast<std::uint32_t>(vars.size());
      vars.emplace_back();
      mergePosition.push_back(-1);
      pending.push_back(0);
      flag.push_back(0);
    }
    Var& var = vars[i];
    var.variable = v;
    var.symbol = tableau.newSymbol(detail::SymbolKind::External);
    var.def = -1;
    var.uses = var.defRefs = 0;
    it->second = i;
    garbage.push_back(i);  // kept only if a constraint takes it
    return i;
  }

  // A slot may be listed twice, or have been taken up again since it was listed. The check on
  // `variable` skips the second release and the one on `uses` spares slots in use. It has to run
  // after remove has put dependants back, or their variables would be released in between.
  void collectGarbage() {
    for (std::uint32_t i : garbage) {
      Var& var = vars[i];
      if (!var.variable || var.uses > 0) continue;
      tableau.releaseSymbol(var.symbol);
      varIndex.erase(var.variable->id());
      var.variable.reset();
      var.users.clear();
      freeVars.push_back(i);
    }
    garbage.clear();
  }

  // Sums repeated variables and drops those that cancel: x + 2y - x leaves only 2y. Even then x
  // gets a slot, which collectGarbage takes back if nothing uses it.
  Terms merge(const Expression& e) {
    Terms terms;
    for (const Term& t : e.terms()) {
      std::uint32_t i = ensureVar(t.variable);
      std::int32_t& p = mergePosition[i];
      if (p < 0) {
        p = static_cast<std::int32_t>(terms.size());
        terms.emplace_back(i, t.coefficient);
      } else {
        terms[static_cast<std::size_t>(p)].second += t.coefficient;
      }
    }
    // Must come before the erase, so that the positions of cancelled terms are reset too.
    for (const auto& t : terms) mergePosition[t.first] = -1;
    std::erase_if(terms, [](const auto& t) { return detail::nearZero(t.second); });
    return terms;
  }

  // A variable that a definition already names can't be defined now: its definition would be newer
  // than the one reading it, and update would evaluate them in the wrong order.
  bool isFree(std::uint32_t i) const {
    const Var& v = vars[i];
    return v.def < 0 && v.defRefs == 0 && tableau.isAbsent(v.symbol);
  }

  void link(Record& record, std::uint32_t var) {
    auto& users = vars[var].users;
    users.push_back({&record, static_cast<std::uint32_t>(record.named.size())});
    record.named.push_back({var, static_cast<std::uint32_t>(users.size() - 1)});
  }

  // Removes the link from both lists in constant time by moving the last element into the gap. In
  // each list the element that moved has a partner holding its old index, which must be corrected.
  // With three users and slot 0 removed, the user from slot 2 moves to 0 and its record's link is
  // set to 0.
  void unlink(Record& record, std::uint32_t k) {
    NamedLink n = record.named[k];
    auto& users = vars[n.var].users;
    if (n.slot + 1 != users.size()) {
      users[n.slot] = users.back();
      users[n.slot].record->named[users[n.slot].slot].slot = n.slot;
    }
    users.pop_back();
    if (k + 1 != record.named.size()) {
      record.named[k] = record.named.back();
      vars[record.named[k].var].users[record.named[k].slot].slot = k;
    }
    record.named.pop_back();
  }

  // Expanding definitions -------------------------------------------------------------------------

  void pushPending(std::uint32_t var, double coefficient) {
    // The flag keeps a definition from entering the heap twice; later shares only add to
    // `pending`.
    if (!flag[var]) {
      flag[var] = 1;
      heap.push_back(static_cast<std::uint32_t>(vars[var].def));
      std::push_heap(heap.begin(), heap.end());
    }
    pending[var] += coefficient;
  }

  // Newest definitions first: by the time one is expanded, everything naming it has added its share,
  // so each definition is visited once however many paths lead to it.
  detail::Row buildRow(const Terms& terms, double constant, Record& record) {
    detail::Tableau::RowBuilder row(tableau);
    row.addConstant(constant);
    for (const auto& [var, coefficient] : terms) {
      if (vars[var].def >= 0) {
        link(record, var);
        pushPending(var, coefficient);
      } else {
        row.add(vars[var].symbol, coefficient);
      }
    }
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end());
      const Definition& d = defs[heap.back()];
      heap.pop_back();
      double k = pending[d.subject];
      pending[d.subject] = 0;
      flag[d.subject] = 0;
      row.addConstant(k * d.constant);
      for (std::uint32_t c = d.begin; c < d.begin + d.count; ++c) {
        const DefCell& cell = defCells[c];
        if (vars[cell.var].def >= 0) {
          pushPending(cell.var, k * cell.coefficient);
        } else {
          row.add(vars[cell.var].symbol, k * cell.coefficient);
        }
      }
    }
    return row.take();
  }

  // Adding and removing ------------------------------------------------------------------------

  bool add(const Constraint& c, bool isEdit) {
    Terms terms = merge(c.expression());
    double constant = c.expression().constant();
    std::optional<std::size_t> subject;
    if (c.required() && c.relation() == Relation::Equal) {
      auto found = std::find_if(terms.begin(), terms.end(), [&](const auto& t) { return isFree(t.first); });
      if (found != terms.end()) subject = static_cast<std::size_t>(found - terms.begin());
    }
    Record& r = records.try_emplace(c.id(), c, isEdit).first->second;
    r.order = nextOrder++;
    if (subject) {
      define(r, terms, *subject, constant);
    } else if (!tableau.add(buildRow(terms, constant, r), c.relation(), weight(c), r.tag)) {
      while (!r.named.empty()) unlink(r, static_cast<std::uint32_t>(r.named.size() - 1));
      records.erase(c.id());
      return false;
    }
    r.vars.reserve(terms.size());
    for (const auto& t : terms) {
      r.vars.push_back(t.first);
      ++vars[t.first].uses;
    }
    return true;
  }

  // Solves the equation for the subject by dividing by its coefficient: 2x - 6y + 4 = 0 becomes x
  // := -2 + 3y. The division is sound because merge has dropped coefficients near zero.
  void define(Record& record, const Terms& terms, std::size_t subject, double constant) {
    auto [var, a] = terms[subject];
    Definition d{var, static_cast<std::uint32_t>(defCells.size()), 0, -constant / a, true};
    for (std::size_t j = 0; j < terms.size(); ++j) {
      if (j == subject) continue;
      auto [other, coefficient] = terms[j];
      defCells.push_back({other, -coefficient / a});
      ++vars[other].defRefs;
      // An undefined variable needs no link: its raised defRefs makes isFree refuse it, so it
      // can't become defined while this definition lives.
      if (vars[other].def >= 0) link(record, other);
    }
    d.count = static_cast<std::uint32_t>(defCells.size()) - d.begin;
    vars[var].def = static_cast<std::int32_t>(defs.size());
    defs.push_back(d);
    record.isDefinition = true;
    record.subject = var;
  }

  // Tableau records that expanded the definition of `var`, directly or through other definitions.
  std::vector<Record*> tableauDependants(std::uint32_t var) {
    std::vector<Record*> found;
    std::vector<std::uint32_t> stack{var}, seen{var};
    flag[var] = 1;
    while (!stack.empty()) {
      std::uint32_t v = stack.back();
      stack.pop_back();
      for (const UserLink& u : vars[v].users) {
        Record* r = u.record;
        if (r->isDefinition) {
          if (!flag[r->subject]) {
            flag[r->subject] = 1;
            seen.push_back(r->subject);
            stack.push_back(r->subject);
          }
        } else if (!r->marked) {
          r->marked = true;
          found.push_back(r);
        }
      }
    }
    for (std::uint32_t v : seen) flag[v] = 0;
    for (Record* r : found) r->marked = false;
    std::sort(found.begin(), found.end(), [](const Record* a, const Record* b) { return a->order < b->order; });
    return found;
  }

  void dropDefinition(std::uint32_t var) {
    Definition& d = defs[static_cast<std::size_t>(vars[var].def)];
    for (std::uint32_t c = d.begin; c < d.begin + d.count; ++c) --vars[defCells[c].var].defRefs;
    d.live = false;
    vars[var].def = -1;
    // Definitions naming it stay valid: they now read a free variable.
    auto& users = vars[var].users;
    while (!users.empty()) unlink(*users.back().record, users.back().slot);
    // Compacts only when more than 256 definitions are dead and they outnumber the live ones: 257
    // dead of 500 triggers it, 257 of 600 does not. It must stay last, since it replaces the
    // arrays that `d` refers into.
    if (++deadDefs > 256 && deadDefs * 2 > defs.size()) compactDefinitions();
  }

  // Keeps the relative order of live definitions, so older ones still have lower indices, and
  // updates each subject's `def` to its new position.
  void compactDefinitions() {
    std::vector<Definition> liveDefs;
    std::vector<DefCell> liveCells;
    for (const Definition& d : defs) {
      if (!d.live) continue;
      Definition moved = d;
      moved.begin = static_cast<std::uint32_t>(liveCells.size());
      liveCells.insert(liveCells.end(), defCells.begin() + d.begin, defCells.begin() + d.begin + d.count);
      vars[d.subject].def = static_cast<std::int32_t>(liveDefs.size());
      liveDefs.push_back(moved);
    }
    defs.swap(liveDefs);
    defCells.swap(liveCells);
    deadDefs = 0;
  }

  // Takes the record out without repairing its dependants, which is the job of remove. `record` is
  // destroyed by the final erase and must not be used afterwards.
  void detach(Record& record) {
    if (record.isDefinition) {
      dropDefinition(record.subject);
    } else {
      tableau.remove(record.tag, weight(record.constraint));
    }
    while (!record.named.empty()) unlink(record, static_cast<std::uint32_t>(record.named.size() - 1));
    for (std::uint32_t v : record.vars)
      if (--vars[v].uses == 0) garbage.push_back(v);
    records.erase(record.constraint.id());
  }

  // Without a definition, the rows that had it substituted in are stale: take those constraints out and
  // put them back in against the now free variable.
  void remove(Record& record) {
    if (!record.isDefinition) {
      detach(record);
      return;
    }
    // Copies, because detach destroys the records. All dependants leave the tableau before any
    // returns, so none is rebuilt while the old definition still holds. On return, a required
    // equality may itself become a definition of the freed variable.
    std::vector<std::pair<Constraint, bool>> again;
    for (Record* dependant : tableauDependants(record.subject)) {
      again.emplace_back(dependant->constraint, dependant->isEdit);
      detach(*dependant);
    }
    detach(record);
    for (const auto& [constraint, isEdit] : again) {
      bool added = add(constraint, isEdit);
      if (!isEdit) continue;
      auto edit = edits.find(constraint.expression().terms().front().variable.id());
      if (!added) {
        edits.erase(edit);
      } else if (edit->second.value != 0) {
        // The constraint came back with target 0, so an edit last set to 120 is shifted by 120.
        tableau.shift(records.at(constraint.id()).tag, edit->second.value);
      }
    }
  }

  // Solution ------------------------------------------------------------------------------------

  void update() {
    values.resize(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i)
      if (vars[i].variable && vars[i].def < 0) values[i] = tableau.value(vars[i].symbol);
    for (const Definition& d : defs) {
      if (!d.live) continue;
      double v = d.constant;
      for (std::uint32_t c = d.begin; c < d.begin + d.count; ++c)
        v += defCells[c].coefficient * values[defCells[c].var];
      values[d.subject] = v;
    }
    for (std::size_t i = 0; i < vars.size(); ++i)
      if (vars[i].variable) detail::VariableAccess::set(*vars[i].variable, values[i] + 0.0);  // no -0
  }

  std::string dump() const {
    // Lets the tableau's dump show variable names; a variable without a name appears as v and its
    // slot index.
    std::unordered_map<Symbol, std::uint32_t> bySymbol;
    for (std::uint32_t i = 0; i < vars.size(); ++i)
      if (vars[i].variable) bySymbol.emplace(vars[i].symbol, i);
    auto varName = [&](std::uint32_t i) {
      const std::string& name = vars[i].variable->name();
      if (!name.empty()) return name;
      std::string unnamed(1, 'v');
      return unnamed += std::to_string(i);
    };
    std::ostringstream out;
    out << tableau.dump([&](Symbol s) {
      auto found = bySymbol.find(s);
      if (found != bySymbol.end()) return varName(found->second);
      std::string unknown(1, 'x');
      return unknown += std::to_string(s);
    });
    out << "definitions:\n";
    for (const Definition& d : defs) {
      if (!d.live) continue;
      out << "  " << varName(d.subject) << " := " << d.constant;
      for (std::uint32_t c = d.begin; c < d.begin + d.count; ++c)
        out << " + " << defCells[c].coefficient << " * " << varName(defCells[c].var);
      out << '\n';
    }
    out << "edits:\n";
    for (const auto& [id, edit] : edits)
      out << "  " << varName(varIndex.at(id)) << " -> " << edit.value << " (priority " << edit.constraint.priority()
          << ")\n";
    return out.str();
  }
};

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, as destroying it requires.
Solver::~Solver() = default;
// Leaves the source without an Impl: until it is assigned to or reset, its other methods must not
// be called.
Solver::Solver(Solver&&) noexcept = default;
Solver& Solver::operator=(Solver&&) noexcept = default;

// Refuses a constraint already present or one with an infinite or NaN number. Garbage is collected
// after a failed add as well, since merge may have created variables.
bool Solver::addConstraint(const Constraint& constraint) {
  if (impl_->records.count(constraint.id()) || !finite(constraint.expression())) return false;
  bool added = impl_->add(constraint, false);
  impl_->collectGarbage();
  return added;
}

// Edit constraints are refused: removing one here would leave an entry in `edits` whose record is
// gone, and suggestValue would then throw on its lookup.
bool Solver::removeConstraint(const Constraint& constraint) {
  auto found = impl_->records.find(constraint.id());
  if (found == impl_->records.end() || found->second.isEdit) return false;
  impl_->remove(found->second);
  impl_->collectGarbage();
  return true;
}

bool Solver::hasConstraint(const Constraint& constraint) const {
  auto found = impl_->records.find(constraint.id());
  return found != impl_->records.end() && !found->second.isEdit;
}

bool Solver::addEditVariable(const Variable& variable, double priority) {
  // Written as a negation so that a NaN priority is refused too.
  if (!(priority < kRequired) || impl_->edits.count(variable.id())) return false;
  Constraint edit(variable, Relation::Equal, Expression(0), priority);
  if (!impl_->add(edit, true)) return false;  // soft: always fits
  impl_->edits.try_emplace(variable.id(), edit);
  impl_->collectGarbage();
  return true;
}

bool Solver::removeEditVariable(const Variable& variable) {
  auto found = impl_->edits.find(variable.id());
  if (found == impl_->edits.end()) return false;
  // A copy, because erasing the entry destroys the original and its id is still needed to find the
  // record. Being soft, an edit is never a definition, so remove merely detaches it.
  Constraint edit = found->second.constraint;
  impl_->edits.erase(found);
  impl_->remove(impl_->records.at(edit.id()));
  impl_->collectGarbage();
  return true;
}

bool Solver::hasEditVariable(const Variable& variable) const { return impl_->edits.count(variable.id()) > 0; }

// The tableau takes changes, not targets: suggesting 100 and then 130 shifts by 100 and then by
// 30. The value is kept so that remove can restore it when it has to add the edit again.
bool Solver::suggestValue(const Variable& variable, double value) {
  auto found = impl_->edits.find(variable.id());
  if (found == impl_->edits.end() || !std::isfinite(value)) return false;
  double delta = value - found->second.value;
  found->second.value = value;
  impl_->tableau.shift(impl_->records.at(found->second.constraint.id()).tag, delta);
  return true;
}

void Solver::updateVariables() { impl_->update(); }

// Drops constraints, edits and variable slots alike; the variables keep the values last written to
// them.
void Solver::reset() { impl_ = std::make_unique<Impl>(); }

std::string Solver::dump() const { return impl_->dump(); }

}  // namespace platform::layout
