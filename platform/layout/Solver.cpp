#include "platform/layout/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/layout/HandleData.h"
#include "platform/layout/PointerIndex.h"
#include "platform/layout/Tableau.h"

namespace DIZivadoVevadiro::platform::layout {

namespace detail {

struct SolverAccess {
  static void setValue(const Variable& v, double value) { v.data_->value = value; }
  static const void*& owner(const Variable& v) { return v.data_->owner; }
  static std::uint32_t& slot(const Variable& v) { return v.data_->slot; }
  static const void*& owner(const Constraint& c) { return c.data_->owner; }
  static std::uint32_t& slot(const Constraint& c) { return c.data_->slot; }
};

// Finds the slot of a variable or constraint registered with one solver. The first solver to take a
// handle keeps its slot in the handle itself, which spares a hash lookup per term on large systems;
// a handle shared with a second solver is found through that solver's index. Single-threaded, as the
// whole layer is.
template <class Handle>
class Registry {
 public:
  explicit Registry(const void* self) : self_(self) {}
  const std::uint32_t* find(const Handle& h) const {
    return SolverAccess::owner(h) == self_ ? &SolverAccess::slot(h) : index_.find(h.id());
  }
  void insert(const Handle& h, std::uint32_t slot) {
    if (SolverAccess::owner(h) == nullptr) {
      SolverAccess::owner(h) = self_;
      SolverAccess::slot(h) = slot;
    } else {
      index_.insert(h.id(), slot);
    }
  }
  void erase(const Handle& h) {
    if (SolverAccess::owner(h) == self_) {
      SolverAccess::owner(h) = nullptr;
    } else {
      index_.erase(h.id());
    }
  }
  void clear() { index_.clear(); }

 private:
  const void* self_;
  PointerIndex index_;
};

}  // namespace detail

using detail::Symbol;

double priorityWeight(double priority) {
  return std::pow(10.0, (priority - kMedium) * 3 / 250);
}

namespace {

bool finite(const Expression& e) {
  return std::isfinite(e.constant()) && std::all_of(e.terms().begin(), e.terms().end(), [](const Term& t) {
           return std::isfinite(t.coefficient);
         });
}

}  // namespace

// Constraints live in one of two places. A required equality naming a variable the solver has seen
// nowhere else becomes a definition of that variable (kept out of the tableau, evaluated after solving).
// Everything else goes into the tableau, with defined variables replaced by their definitions.
// Definitions only ever name older variables, so evaluating them in creation order is a valid order.
struct Solver::Impl {
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // A record that replaced a defined variable by its definition: on the variable's list of users and on
  // the record's list of named definitions, both doubly linked through one pool.
  struct Link {
    std::uint32_t record, var;
    std::uint32_t previousUser, nextUser;
    std::uint32_t previousNamed, nextNamed;
  };
  struct Var {
    std::optional<Variable> variable;
    Symbol symbol = detail::kNoSymbol;  // made when the tableau first needs it
    std::int32_t def = -1;              // index into defs
    std::uint32_t uses = 0;             // terms of records naming it
    std::uint32_t defRefs = 0;          // definitions naming it
    std::uint32_t users = kNone;        // first link
  };
  struct Record {
    std::optional<Constraint> constraint;  // empty: a free slot
    std::uint64_t order = 0;
    bool isDefinition = false;
    bool isEdit = false;
    bool marked = false;
    std::uint32_t subject = 0;    // the defined variable
    detail::Tag tag;              // tableau symbols
    std::uint32_t named = kNone;  // first link
  };
  struct DefCell {
    std::uint32_t var;
    double coefficient;
  };
  struct Definition {
    std::uint32_t subject;
    std::uint32_t begin, count;
    double constant;
    bool live;
  };
  struct Edit {
    explicit Edit(Constraint c) : constraint(std::move(c)) {}
    Constraint constraint;
    double value = 0;
  };
  using Terms = std::vector<std::pair<std::uint32_t, double>>;

  detail::Tableau tableau;
  std::vector<Var> vars;
  std::vector<std::uint32_t> freeVars;
  detail::Registry<Variable> varIndex{this};
  std::vector<Record> records;
  std::vector<std::uint32_t> freeRecords;
  detail::Registry<Constraint> recordIndex{this};
  std::unordered_map<const void*, Edit> edits;
  std::vector<Link> links;
  std::uint32_t freeLinks = kNone;
  std::vector<Definition> defs;
  std::vector<DefCell> defCells;
  std::size_t deadDefs = 0;
  std::uint64_t nextOrder = 0;
  std::vector<std::uint32_t> garbage;
  // Scratch.
  Terms terms;
  std::vector<std::uint32_t> termVars;
  std::vector<std::int32_t> mergePosition;  // by variable
  std::vector<double> pending;              // by variable
  std::vector<char> flag;                   // by variable
  std::vector<std::uint32_t> heap;
  std::vector<double> values;

  // Most constraints share a few priorities: the last weight is kept rather than worked out again.
  double lastPriority = -1, lastWeight = 0;
  double weight(const Constraint& c) {
    if (c.required()) return 0;
    if (c.priority() != lastPriority) {
      lastPriority = c.priority();
      lastWeight = priorityWeight(lastPriority);
    }
    return lastWeight;
  }

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { clear(); }

  // Forgets everything but keeps the storage, so a solver reused for the next layout pass does not pay
  // for fresh memory again. Handles outlive the solver: leave no slot hints behind.
  void clear() {
    for (const Var& v : vars)
      if (v.variable) varIndex.erase(*v.variable);
    for (const Record& r : records)
      if (r.constraint) recordIndex.erase(*r.constraint);
    varIndex.clear();
    recordIndex.clear();
    tableau.clear();
    vars.clear();
    freeVars.clear();
    records.clear();
    freeRecords.clear();
    edits.clear();
    links.clear();
    freeLinks = kNone;
    defs.clear();
    defCells.clear();
    deadDefs = 0;
    garbage.clear();
    mergePosition.clear();
    pending.clear();
    flag.clear();
    heap.clear();
    lastPriority = -1;
  }

  std::uint32_t ensureVar(const Variable& v) {
    if (const std::uint32_t* found = varIndex.find(v)) return *found;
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
    var.symbol = detail::kNoSymbol;
    var.def = -1;
    var.uses = var.defRefs = 0;
    var.users = kNone;
    varIndex.insert(v, i);
    garbage.push_back(i);  // kept only if a constraint takes it
    return i;
  }

  Symbol symbolOf(std::uint32_t var) {
    Symbol& s = vars[var].symbol;
    if (s == detail::kNoSymbol) s = tableau.newSymbol(detail::SymbolKind::External);
    return s;
  }

  void collectGarbage() {
    for (std::uint32_t i : garbage) {
      Var& var = vars[i];
      if (!var.variable || var.uses > 0) continue;
      if (var.symbol != detail::kNoSymbol) tableau.releaseSymbol(var.symbol);
      varIndex.erase(*var.variable);
      var.variable.reset();
      freeVars.push_back(i);
    }
    garbage.clear();
  }

  // Fills `terms` with the expression's variables, repeated ones merged, and `termVars` with the
  // variable of every term as written.
  void merge(const Expression& e) {
    terms.clear();
    termVars.clear();
    for (const Term& t : e.terms()) {
      std::uint32_t i = ensureVar(t.variable);
      termVars.push_back(i);
      std::int32_t& p = mergePosition[i];
      if (p < 0) {
        p = static_cast<std::int32_t>(terms.size());
        terms.emplace_back(i, t.coefficient);
      } else {
        terms[static_cast<std::size_t>(p)].second += t.coefficient;
      }
    }
    for (const auto& t : terms) mergePosition[t.first] = -1;
    std::erase_if(terms, [](const auto& t) { return detail::nearZero(t.second); });
  }

  bool isFree(std::uint32_t i) const {
    const Var& v = vars[i];
    return v.def < 0 && v.defRefs == 0 && (v.symbol == detail::kNoSymbol || tableau.isAbsent(v.symbol));
  }

  const std::uint32_t* findRecord(const Constraint& c) const { return recordIndex.find(c); }

  std::uint32_t newRecord(const Constraint& c, bool isEdit) {
    std::uint32_t r;
    if (!freeRecords.empty()) {
      r = freeRecords.back();
      freeRecords.pop_back();
    } else {
      r = static_cast<std::uint32_t>(records.size());
      records.emplace_back();
    }
    Record& record = records[r];
    record.constraint = c;
    record.order = nextOrder++;
    record.isDefinition = false;
    record.isEdit = isEdit;
    record.tag = detail::Tag{};
    record.named = kNone;
    recordIndex.insert(c, r);
    return r;
  }

  void freeRecord(std::uint32_t r) {
    recordIndex.erase(*records[r].constraint);
    records[r].constraint.reset();
    freeRecords.push_back(r);
  }

  void link(std::uint32_t record, std::uint32_t var) {
    std::uint32_t l = freeLinks;
    if (l != kNone) {
      freeLinks = links[l].nextUser;
    } else {
      l = static_cast<std::uint32_t>(links.size());
      links.emplace_back();
    }
    std::uint32_t& users = vars[var].users;
    std::uint32_t& named = records[record].named;
    links[l] = {record, var, kNone, users, kNone, named};
    if (users != kNone) links[users].previousUser = l;
    if (named != kNone) links[named].previousNamed = l;
    users = named = l;
  }

  void unlink(std::uint32_t l) {
    const Link k = links[l];
    (k.previousUser != kNone ? links[k.previousUser].nextUser : vars[k.var].users) = k.nextUser;
    if (k.nextUser != kNone) links[k.nextUser].previousUser = k.previousUser;
    (k.previousNamed != kNone ? links[k.previousNamed].nextNamed : records[k.record].named) = k.nextNamed;
    if (k.nextNamed != kNone) links[k.nextNamed].previousNamed = k.previousNamed;
    links[l].nextUser = freeLinks;
    freeLinks = l;
  }

  void unlinkAll(std::uint32_t record) {
    while (records[record].named != kNone) unlink(records[record].named);
  }

  // Expanding definitions -------------------------------------------------------------------------

  void pushPending(std::uint32_t var, double coefficient) {
    if (!flag[var]) {
      flag[var] = 1;
      heap.push_back(static_cast<std::uint32_t>(vars[var].def));
      std::push_heap(heap.begin(), heap.end());
    }
    pending[var] += coefficient;
  }

  // Newest definitions first: by the time one is expanded, everything naming it has added its share,
  // so each definition is visited once however many paths lead to it.
  detail::Row buildRow(double constant, std::uint32_t record) {
    detail::Tableau::RowBuilder row(tableau);
    row.addConstant(constant);
    for (const auto& [var, coefficient] : terms) {
      if (vars[var].def >= 0) {
        link(record, var);
        pushPending(var, coefficient);
      } else {
        row.add(symbolOf(var), coefficient);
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
          row.add(symbolOf(cell.var), k * cell.coefficient);
        }
      }
    }
    return row.take();
  }

  // Adding and removing ------------------------------------------------------------------------

  bool add(const Constraint& c, bool isEdit) {
    merge(c.expression());
    double constant = c.expression().constant();
    std::uint32_t r = newRecord(c, isEdit);
    auto subject = terms.end();
    if (c.required() && c.relation() == Relation::Equal)
      subject = std::find_if(terms.begin(), terms.end(), [&](const auto& t) { return isFree(t.first); });
    if (subject != terms.end()) {
      define(r, static_cast<std::size_t>(subject - terms.begin()), constant);
    } else if (!tableau.add(buildRow(constant, r), c.relation(), weight(c), records[r].tag)) {
      unlinkAll(r);
      freeRecord(r);
      return false;
    }
    for (std::uint32_t v : termVars) ++vars[v].uses;
    return true;
  }

  void define(std::uint32_t record, std::size_t subject, double constant) {
    auto [var, a] = terms[subject];
    Definition d{var, static_cast<std::uint32_t>(defCells.size()), 0, -constant / a, true};
    for (std::size_t j = 0; j < terms.size(); ++j) {
      if (j == subject) continue;
      auto [other, coefficient] = terms[j];
      defCells.push_back({other, -coefficient / a});
      ++vars[other].defRefs;
      if (vars[other].def >= 0) link(record, other);
    }
    d.count = static_cast<std::uint32_t>(defCells.size()) - d.begin;
    vars[var].def = static_cast<std::int32_t>(defs.size());
    defs.push_back(d);
    records[record].isDefinition = true;
    records[record].subject = var;
  }

  // Tableau records that expanded the definition of `var`, directly or through other definitions.
  std::vector<std::uint32_t> tableauDependants(std::uint32_t var) {
    std::vector<std::uint32_t> found;
    std::vector<std::uint32_t> stack{var}, seen{var};
    flag[var] = 1;
    while (!stack.empty()) {
      std::uint32_t v = stack.back();
      stack.pop_back();
      for (std::uint32_t l = vars[v].users; l != kNone; l = links[l].nextUser) {
        Record& r = records[links[l].record];
        if (r.isDefinition) {
          if (!flag[r.subject]) {
            flag[r.subject] = 1;
            seen.push_back(r.subject);
            stack.push_back(r.subject);
          }
        } else if (!r.marked) {
          r.marked = true;
          found.push_back(links[l].record);
        }
      }
    }
    for (std::uint32_t v : seen) flag[v] = 0;
    for (std::uint32_t r : found) records[r].marked = false;
    std::sort(found.begin(), found.end(),
              [&](std::uint32_t a, std::uint32_t b) { return records[a].order < records[b].order; });
    return found;
  }

  void dropDefinition(std::uint32_t var) {
    Definition& d = defs[static_cast<std::size_t>(vars[var].def)];
    for (std::uint32_t c = d.begin; c < d.begin + d.count; ++c) --vars[defCells[c].var].defRefs;
    d.live = false;
    vars[var].def = -1;
    // Definitions naming it stay valid: they now read a free variable.
    while (vars[var].users != kNone) unlink(vars[var].users);
    if (++deadDefs > 256 && deadDefs * 2 > defs.size()) compactDefinitions();
  }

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

  void detach(std::uint32_t r) {
    Record& record = records[r];
    if (record.isDefinition) {
      dropDefinition(record.subject);
    } else {
      tableau.remove(record.tag, weight(*record.constraint));
    }
    unlinkAll(r);
    for (const Term& t : records[r].constraint->expression().terms()) {
      std::uint32_t v = *varIndex.find(t.variable);
      if (--vars[v].uses == 0) garbage.push_back(v);
    }
    freeRecord(r);
  }

  // Without a definition, the rows that had it substituted in are stale: take those constraints out and
  // put them back in against the now free variable.
  void remove(std::uint32_t r) {
    if (!records[r].isDefinition) {
      detach(r);
      return;
    }
    std::vector<std::pair<Constraint, bool>> again;
    for (std::uint32_t dependant : tableauDependants(records[r].subject)) {
      again.emplace_back(*records[dependant].constraint, records[dependant].isEdit);
      detach(dependant);
    }
    detach(r);
    for (const auto& [constraint, isEdit] : again) {
      bool added = add(constraint, isEdit);
      if (!isEdit) continue;
      auto edit = edits.find(constraint.expression().terms().front().variable.id());
      if (!added) {
        edits.erase(edit);
      } else if (edit->second.value != 0) {
        tableau.shift(records[*findRecord(constraint)].tag, edit->second.value);
      }
    }
  }

  // Solution ------------------------------------------------------------------------------------

  void update() {
    values.resize(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i)
      if (vars[i].variable && vars[i].def < 0)
        values[i] = vars[i].symbol == detail::kNoSymbol ? 0 : tableau.value(vars[i].symbol);
    for (const Definition& d : defs) {
      if (!d.live) continue;
      double v = d.constant;
      for (std::uint32_t c = d.begin; c < d.begin + d.count; ++c)
        v += defCells[c].coefficient * values[defCells[c].var];
      values[d.subject] = v;
    }
    for (std::size_t i = 0; i < vars.size(); ++i)
      if (vars[i].variable) detail::SolverAccess::setValue(*vars[i].variable, values[i] + 0.0);  // no -0
  }

  std::string dump() const {
    std::unordered_map<Symbol, std::uint32_t> bySymbol;
    for (std::uint32_t i = 0; i < vars.size(); ++i)
      if (vars[i].variable && vars[i].symbol != detail::kNoSymbol) bySymbol.emplace(vars[i].symbol, i);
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
      out << "  " << varName(*varIndex.find(edit.constraint.expression().terms().front().variable)) << " -> "
          << edit.value << " (priority " << edit.constraint.priority() << ")\n";
    return out.str();
  }
};

namespace {

// The storage of the last solver to go, for the next one on the thread: a layout pass that makes a
// solver each time then does not fault in fresh memory each time, which on large systems costs more
// than solving. Plain pointers, so solvers destroyed after the thread's own objects still find them.
thread_local Solver::Impl* spareImpl = nullptr;
thread_local bool spareClosed = false;

struct SpareOwner {
  ~SpareOwner() {
    delete spareImpl;
    spareImpl = nullptr;
    spareClosed = true;
  }
};
thread_local SpareOwner spareOwner;

}  // namespace

Solver::Solver() {
  (void)&spareOwner;  // makes sure the spare is freed when the thread ends
  if (spareImpl) {
    impl_.reset(spareImpl);
    spareImpl = nullptr;
  } else {
    impl_ = std::make_unique<Impl>();
  }
}

Solver::~Solver() {
  if (!impl_ || spareImpl || spareClosed) return;  // moved from, or the spare is taken
  impl_->clear();
  spareImpl = impl_.release();
}

void Solver::releaseSpareStorage() {
  delete spareImpl;
  spareImpl = nullptr;
}

Solver::Solver(Solver&&) noexcept = default;
Solver& Solver::operator=(Solver&&) noexcept = default;

bool Solver::addConstraint(const Constraint& constraint) {
  if (impl_->findRecord(constraint) || !finite(constraint.expression())) return false;
  bool added = impl_->add(constraint, false);
  impl_->collectGarbage();
  return added;
}

bool Solver::removeConstraint(const Constraint& constraint) {
  const std::uint32_t* found = impl_->findRecord(constraint);
  if (!found || impl_->records[*found].isEdit) return false;
  impl_->remove(*found);
  impl_->collectGarbage();
  return true;
}

bool Solver::replaceConstant(const Constraint& constraint, const Constraint& replacement) {
  const std::uint32_t* found = impl_->findRecord(constraint);
  if (!found || impl_->findRecord(replacement) || !finite(replacement.expression())) return false;
  const std::uint32_t r = *found;
  Impl::Record& record = impl_->records[r];
  if (record.isEdit || record.isDefinition || constraint.required() ||
      replacement.priority() != constraint.priority() || replacement.relation() != constraint.relation())
    return false;
  const auto &was = constraint.expression().terms(), &now = replacement.expression().terms();
  if (!std::equal(was.begin(), was.end(), now.begin(), now.end(), [](const Term& a, const Term& b) {
        return a.variable == b.variable && a.coefficient == b.coefficient;
      }))
    return false;
  const double sign = constraint.relation() == Relation::GreaterOrEqual ? -1 : 1;
  const double markerSign = constraint.relation() == Relation::Equal ? -1 : sign;
  impl_->recordIndex.erase(constraint);
  record.constraint = replacement;
  impl_->recordIndex.insert(replacement, r);
  impl_->tableau.moveConstant(record.tag, markerSign,
                              replacement.expression().constant() - constraint.expression().constant());
  return true;
}

bool Solver::hasConstraint(const Constraint& constraint) const {
  const std::uint32_t* found = impl_->findRecord(constraint);
  return found && !impl_->records[*found].isEdit;
}

bool Solver::addEditVariable(const Variable& variable, double priority) {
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
  Constraint edit = found->second.constraint;
  impl_->edits.erase(found);
  impl_->remove(*impl_->findRecord(edit));
  impl_->collectGarbage();
  return true;
}

bool Solver::hasEditVariable(const Variable& variable) const {
  return impl_->edits.count(variable.id()) > 0;
}

bool Solver::suggestValue(const Variable& variable, double value) {
  auto found = impl_->edits.find(variable.id());
  if (found == impl_->edits.end() || !std::isfinite(value)) return false;
  double delta = value - found->second.value;
  found->second.value = value;
  impl_->tableau.shift(impl_->records[*impl_->findRecord(found->second.constraint)].tag, delta);
  return true;
}

void Solver::updateVariables() {
  impl_->update();
}

void Solver::reset() {
  impl_->clear();
}

std::string Solver::dump() const {
  return impl_->dump();
}

}  // namespace DIZivadoVevadiro::platform::layout
