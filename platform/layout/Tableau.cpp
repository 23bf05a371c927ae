/*
 * Keeps a system of linear equations as rows, where a basic symbol equals a constant plus
 * multiples of non-basic symbols, and non-basic symbols count as zero. A caller builds a row with
 * RowBuilder, hands it to add(), and keeps the tag that names the constraint's own symbols for a
 * later remove(), shift() or moveConstant(). Adding and removing end in optimize(), which lowers
 * the weighted error while constants stay feasible; the two constant-moving calls end in
 * dualOptimize(), which repairs negative constants while the objective stays optimal. Both work
 * through pivot(), which swaps a basic symbol for a non-basic one. Cells are also linked by symbol
 * into column lists, so cells and entries point at each other and must be changed together.
 */
#include "platform/layout/Tableau.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <utility>

namespace DIZivadoVevadiro::platform::layout::detail {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string label(char prefix, Symbol s) {
  std::string out(1, prefix);
  out += std::to_string(s);
  return out;
}

// Dummies are excluded because a dummy marks a required equality and has to stay at zero; giving
// it a value would relax that equality. External symbols are handled apart, as they may take
// either sign.
bool pivotable(SymbolKind kind) {
  return kind == SymbolKind::Slack || kind == SymbolKind::Error;
}

}  // namespace

// Ids of released symbols are used again, so a lower id does not mean an older symbol. position_
// grows in step with symbols_ and holds -1 for a symbol that no row under construction contains.
Symbol Tableau::newSymbol(SymbolKind kind) {
  Symbol s;
  if (!freeSymbols_.empty()) {
    s = freeSymbols_.back();
    freeSymbols_.pop_back();
  } else {
    s = static_cast<Symbol>(symbols_.size());
    symbols_.emplace_back();
    position_.push_back(-1);
  }
  SymbolInfo& info = symbols_[s];
  info.kind = kind;
  info.live = true;
  info.row = -1;
  info.column = kNoEntry;
  info.objective = 0;
  return s;
}

// A basic symbol takes its row with it. A second release of the same symbol does nothing, which
// keeps the id from entering the free list twice.
void Tableau::releaseSymbol(Symbol symbol) {
  SymbolInfo& info = symbols_[symbol];
  if (!info.live) return;
  if (info.row >= 0) eraseRow(static_cast<std::uint32_t>(info.row));
  // Whatever is left of it (rounding residue) goes: the symbol counts as zero from here on.
  std::uint32_t e = info.column;
  info.column = kNoEntry;
  while (e != kNoEntry) {
    // Read before freeEntry() reuses the link for the free list. The cell indexes of later entries
    // stay right because dropCell() corrects the entry of the cell it moves.
    std::uint32_t next = entries_[e].next;
    dropCell(entries_[e].row, entries_[e].cell);
    freeEntry(e);
    e = next;
  }
  // Cancelled through addObjectiveCell() instead of being set to zero, so that the symbol also
  // leaves negative_ and optimize() cannot pick a released id.
  addObjectiveCell(symbol, -info.objective);
  info.live = false;
  freeSymbols_.push_back(symbol);
}

double Tableau::value(Symbol symbol) const {
  std::int32_t row = symbols_[symbol].row;
  return row >= 0 ? rows_[static_cast<std::uint32_t>(row)].row.constant : 0;
}

// Matters when the builder is dropped before take(): position_ is shared scratch of the tableau,
// and stale indexes would corrupt the next row. For the same reason two builders must not be
// filled at once.
Tableau::RowBuilder::~RowBuilder() {
  for (const Cell& c : row_.cells) tableau_.position_[c.symbol] = -1;
}

// A basic symbol is replaced by its row, so the result names non-basic symbols alone; one level is
// enough because rows hold no basic symbols. With x = 5 + 2s, adding 3 of x adds 15 to the
// constant and 6 to the coefficient of s.
void Tableau::RowBuilder::add(Symbol symbol, double coefficient) {
  std::int32_t basic = tableau_.symbols_[symbol].row;
  if (basic < 0) {
    addCell(symbol, coefficient);
    return;
  }
  const Row& row = tableau_.rows_[static_cast<std::uint32_t>(basic)].row;
  row_.constant += coefficient * row.constant;
  for (const Cell& c : row.cells) addCell(c.symbol, coefficient * c.coefficient);
}

void Tableau::RowBuilder::addCell(Symbol symbol, double coefficient) {
  std::int32_t& p = tableau_.position_[symbol];
  if (p < 0) {
    p = static_cast<std::int32_t>(row_.cells.size());
    row_.cells.push_back({symbol, kNoEntry, coefficient});
  } else {
    row_.cells[static_cast<std::size_t>(p)].coefficient += coefficient;
  }
}

// Squeezes out cells whose terms cancelled, in place, and clears the scratch positions on the way.
// The builder is left empty, so its destructor then has nothing to reset.
Row Tableau::RowBuilder::take() {
  std::size_t kept = 0;
  for (const Cell& c : row_.cells) {
    tableau_.position_[c.symbol] = -1;
    if (!nearZero(c.coefficient)) row_.cells[kept++] = c;
  }
  row_.cells.resize(kept);
  Row out = std::move(row_);
  row_ = Row{};
  return out;
}

// The row must name a symbol at most once and hold no basic ones; the entry fields it arrives with
// are overwritten. With kNoSymbol the row has no basic symbol: either it is about to be solved for
// one, or it serves as the objective of phase one.
std::uint32_t Tableau::insertRow(Symbol basic, Row row) {
  std::uint32_t index;
  if (!freeRows_.empty()) {
    index = freeRows_.back();
    freeRows_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(rows_.size());
    rows_.emplace_back();
  }
  TableauRow& tr = rows_[index];
  tr.basic = basic;
  tr.live = true;
  tr.row = std::move(row);
  for (std::size_t i = 0; i < tr.row.cells.size(); ++i) {
    Cell& c = tr.row.cells[i];
    c.entry = addToColumn(c.symbol, index);
    entries_[c.entry].cell = static_cast<std::uint32_t>(i);
  }
  if (basic != kNoSymbol) symbols_[basic].row = static_cast<std::int32_t>(index);
  return index;
}

// Forgets the equation but leaves the former basic symbol live and non-basic; releasing it is up
// to the caller.
void Tableau::eraseRow(std::uint32_t index) {
  TableauRow& tr = rows_[index];
  for (const Cell& c : tr.row.cells) removeFromColumn(c.symbol, c.entry);
  if (tr.basic != kNoSymbol) symbols_[tr.basic].row = -1;
  tr.basic = kNoSymbol;
  tr.live = false;
  tr.row.cells.clear();
  tr.row.constant = 0;
  freeRows_.push_back(index);
}

std::uint32_t Tableau::addToColumn(Symbol symbol, std::uint32_t row) {
  std::uint32_t e = freeEntries_;
  if (e != kNoEntry) {
    freeEntries_ = entries_[e].next;
  } else {
    e = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  std::uint32_t& head = symbols_[symbol].column;
  // The cell index is a placeholder: the caller sets it once it knows where the cell stands in its
  // row.
  entries_[e] = {row, kNoEntry, head, 0};
  if (head != kNoEntry) entries_[head].previous = e;
  head = e;
  return e;
}

void Tableau::removeFromColumn(Symbol symbol, std::uint32_t entry) {
  // The neighbours are joined before freeEntry(), which overwrites the next link read here.
  const Entry& e = entries_[entry];
  if (e.previous != kNoEntry) {
    entries_[e.previous].next = e.next;
  } else {
    symbols_[symbol].column = e.next;
  }
  if (e.next != kNoEntry) entries_[e.next].previous = e.previous;
  freeEntry(entry);
}

void Tableau::freeEntry(std::uint32_t entry) {
  entries_[entry].next = freeEntries_;
  freeEntries_ = entry;
}

double Tableau::coefficientAt(std::uint32_t r, Symbol symbol) const {
  std::int64_t i = findCell(r, symbol);
  return i < 0 ? 0 : rows_[r].row.cells[static_cast<std::size_t>(i)].coefficient;
}

// Through the symbol's column or along the row, whichever ends first.
std::int64_t Tableau::findCell(std::uint32_t r, Symbol symbol) const {
  const auto& cells = rows_[r].row.cells;
  std::uint32_t e = symbols_[symbol].column;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].symbol == symbol) return static_cast<std::int64_t>(i);
    // The column lists the rows that hold the symbol, so reaching its end without meeting this row
    // proves the symbol absent.
    if (e == kNoEntry) return -1;
    if (entries_[e].row == r) return entries_[e].cell;
    e = entries_[e].next;
  }
  return -1;
}

// Fills the gap with the last cell, so the order of cells is not kept and indexes held across the
// call may go stale: dropping cell 1 of 4 moves cell 3 to index 1. The dropped cell's column entry
// is left to the caller.
void Tableau::dropCell(std::uint32_t r, std::size_t i) {
  auto& cells = rows_[r].row.cells;
  if (i + 1 != cells.size()) {
    cells[i] = cells.back();
    entries_[cells[i].entry].cell = static_cast<std::uint32_t>(i);
  }
  cells.pop_back();
}

// Scans the cells because the row may not be in the tableau yet, in which case no column leads to
// it.
double Tableau::coefficientIn(const Row& row, Symbol symbol) const {
  for (const Cell& c : row.cells)
    if (c.symbol == symbol) return c.coefficient;
  return 0;
}

// Rewrites `basic = constant + a * entering + rest` as `entering = ...`.
void Tableau::solveFor(std::uint32_t index, Symbol entering) {
  // The row must hold `entering` with a non-zero coefficient. For example b = 10 + 2e - 3s loses
  // its e cell, gains b with -1, and is scaled by -1/2 into e = -5 + 1.5s + 0.5b.
  TableauRow& tr = rows_[index];
  auto& cells = tr.row.cells;
  auto found = std::find_if(cells.begin(), cells.end(), [&](const Cell& c) { return c.symbol == entering; });
  double a = found->coefficient;
  // Unlinked first, since dropCell() overwrites the cell that `found` points at.
  removeFromColumn(entering, found->entry);
  dropCell(index, static_cast<std::size_t>(found - cells.begin()));
  // A row without a basic symbol reads 0 = constant + ..., so there is nothing to carry to the
  // other side.
  if (tr.basic != kNoSymbol) {
    cells.push_back({tr.basic, addToColumn(tr.basic, index), -1});
    entries_[cells.back().entry].cell = static_cast<std::uint32_t>(cells.size() - 1);
    symbols_[tr.basic].row = -1;
  }
  double k = -1 / a;
  tr.row.constant *= k;
  for (Cell& c : cells) c.coefficient *= k;
  tr.basic = entering;
  symbols_[entering].row = static_cast<std::int32_t>(index);
}

// Replaces `symbol` by the row at `source` wherever it occurs, the objective included.
void Tableau::substitute(Symbol symbol, std::uint32_t source) {
  std::uint32_t e = symbols_[symbol].column;
  // The symbol is now basic and must have no column. solveFor() has already taken it out of the
  // source row, so the source is not in the detached list and is never substituted into itself.
  symbols_[symbol].column = kNoEntry;
  while (e != kNoEntry) {
    std::uint32_t next = entries_[e].next;
    substituteInto(entries_[e].row, entries_[e].cell, rows_[source].row);
    freeEntry(e);
    e = next;
  }
  double a = symbols_[symbol].objective;
  if (a != 0) {
    addObjectiveCell(symbol, -a);
    addObjectiveRow(rows_[source].row, a);
  }
}

// The substituted symbol's column is detached by the caller; the other columns are kept up to date
// here. Costs the length of the source, not of the target: long rows (a container summing every row
// of a list) take many small substitutions.
void Tableau::substituteInto(std::uint32_t target, std::uint32_t cell, const Row& source) {
  // Substituting e = 3 - 2s into z = 4 + 2e + 4s gives the constant 4 + 2 * 3 = 10, while s gets 4
  // - 4 = 0 and its cell is removed.
  auto& cells = rows_[target].row.cells;
  double a = cells[cell].coefficient;
  dropCell(target, cell);
  rows_[target].row.constant += a * source.constant;
  for (const Cell& c : source.cells) {
    std::int64_t p = findCell(target, c.symbol);
    if (p < 0) {
      cells.push_back({c.symbol, addToColumn(c.symbol, target), a * c.coefficient});
      entries_[cells.back().entry].cell = static_cast<std::uint32_t>(cells.size() - 1);
      continue;
    }
    Cell& existing = cells[static_cast<std::size_t>(p)];
    existing.coefficient += a * c.coefficient;
    if (nearZero(existing.coefficient)) {
      removeFromColumn(existing.symbol, existing.entry);
      dropCell(target, static_cast<std::size_t>(p));
    }
  }
  const TableauRow& tr = rows_[target];
  // Queued by symbol, not by row index, because later pivots can change which row a symbol has.
  // dualOptimize() checks again before acting.
  if (restricted(tr.basic) && tr.row.constant < -kEpsilon) infeasible_.push_back(tr.basic);
}

// In terms of the parametric symbols: a basic symbol contributes its row.
void Tableau::addObjective(Symbol symbol, double coefficient) {
  std::int32_t row = symbols_[symbol].row;
  if (row >= 0) {
    addObjectiveRow(rows_[static_cast<std::uint32_t>(row)].row, coefficient);
  } else {
    addObjectiveCell(symbol, coefficient);
  }
}

// Keeps negative_ equal to the set of non-dummy symbols with a negative objective coefficient,
// touching it only when the sign changes: 3 plus -5 inserts the symbol, and a further 2 brings it
// to 0 and erases it. Rounding residue is set to exactly 0 so that it cannot trigger pivots.
void Tableau::addObjectiveCell(Symbol symbol, double coefficient) {
  SymbolInfo& info = symbols_[symbol];
  double before = info.objective;
  double after = before + coefficient;
  if (nearZero(after)) after = 0;
  info.objective = after;
  if (info.kind == SymbolKind::Dummy || (before < 0) == (after < 0)) return;
  if (after < 0) {
    negative_.insert(symbol);
  } else {
    negative_.erase(symbol);
  }
}

// The row's constant is left out: it shifts the objective by a fixed amount and has no influence
// on the choice of pivots.
void Tableau::addObjectiveRow(const Row& row, double factor) {
  for (const Cell& c : row.cells) addObjectiveCell(c.symbol, factor * c.coefficient);
}

// solveFor() alone leaves `entering` both basic and present in other rows; the substitution
// restores the rule that a basic symbol occurs in no other row.
void Tableau::pivot(std::uint32_t index, Symbol entering) {
  solveFor(index, entering);
  substitute(entering, index);
}

// The row stands for expression = 0 until the pivot solves it for the subject. The subject must be
// in it with a non-zero coefficient.
void Tableau::insertWithSubject(Row row, Symbol subject) {
  std::uint32_t index = insertRow(kNoSymbol, std::move(row));
  pivot(index, subject);
}

// An external symbol can always take the row; one no other row holds needs no substitution.
// Otherwise a restricted marker with a negative coefficient keeps the row feasible.
Symbol Tableau::chooseSubject(const Row& row, const Tag& tag) const {
  Symbol best = kNoSymbol;
  for (const Cell& c : row.cells) {
    const SymbolInfo& info = symbols_[c.symbol];
    if (info.kind != SymbolKind::External) continue;
    if (info.column == kNoEntry) return c.symbol;
    if (best == kNoSymbol) best = c.symbol;
  }
  if (best != kNoSymbol) return best;
  // add() has made the constant non-negative, so a negative coefficient gives a feasible start: 0
  // = 6 - s becomes s = 6, whereas 0 = 6 + s would give -6. A soft constraint brings two symbols
  // of opposite sign, so one of them always fits and no artificial variable is needed.
  for (Symbol s : {tag.marker, tag.other})
    if (s != kNoSymbol && pivotable(symbols_[s].kind) && coefficientIn(row, s) < 0) return s;
  return kNoSymbol;
}

// Expects a row in non-basic symbols, as RowBuilder makes it; a weight of 0 means required. After
// a false return the tag names released symbols and must not be used.
bool Tableau::add(Row expression, Relation relation, double weight, Tag& tag) {
  tag = Tag{};
  bool soft = weight > 0;
  auto append = [&](SymbolKind kind, double coefficient) {
    Symbol s = newSymbol(kind);
    expression.cells.push_back({s, kNoEntry, coefficient});
    return s;
  };
  if (relation != Relation::Equal) {
    // expression <= 0 becomes expression + slack = 0; a soft one may overshoot by its error.
    double sign = relation == Relation::LessOrEqual ? 1 : -1;
    // For w - 100 >= 0 the row becomes w - 100 - slack = 0, so slack = w - 100 cannot be negative.
    // The soft form adds + error, which covers the shortfall at a cost.
    tag.marker = append(SymbolKind::Slack, sign);
    if (soft) tag.other = append(SymbolKind::Error, -sign);
  } else if (soft) {
    // The marker measures how far the expression is above zero and the other error how far below.
    // For w - 375 = 0, a width of 400 gives a marker of 25. shift() relies on these signs.
    tag.marker = append(SymbolKind::Error, -1);
    tag.other = append(SymbolKind::Error, 1);
    addObjective(tag.marker, weight);
  } else {
    tag.marker = append(SymbolKind::Dummy, 1);
  }
  if (soft) addObjective(tag.other, weight);
  // The row equals zero, so negating it changes nothing in meaning; chooseSubject() and phase one
  // need the non-negative constant.
  if (expression.constant < 0) {
    expression.constant = -expression.constant;
    for (Cell& c : expression.cells) c.coefficient = -c.coefficient;
  }

  auto fail = [&] {
    releaseSymbol(tag.marker);
    if (tag.other != kNoSymbol) releaseSymbol(tag.other);
    // Phase one pivots for its own objective, so the real one may no longer be at its minimum.
    optimize(-1);
    return false;
  };
  Symbol subject = chooseSubject(expression, tag);
  bool onlyDummies = std::all_of(expression.cells.begin(), expression.cells.end(),
                                 [&](const Cell& c) { return symbols_[c.symbol].kind == SymbolKind::Dummy; });
  // Dummies are zero, so the row claims that its constant is zero. With x = 5 already held, a
  // second x = 5 leaves 0 and is accepted, while x = 7 leaves 2 and is refused.
  if (subject == kNoSymbol && onlyDummies) {
    // Implied by the required equalities already there: fine if consistent with them.
    if (!nearZero(expression.constant)) return fail();
    subject = tag.marker;
  }
  if (subject != kNoSymbol) {
    insertWithSubject(std::move(expression), subject);
  } else if (!addWithArtificial(std::move(expression))) {
    return fail();
  }
  optimize(-1);
  return true;
}

// Phase one: minimise an artificial variable standing for the row; the row is satisfiable when it
// reaches zero. Pivots keep the tableau equivalent, so a failure leaves the meaning unchanged.
bool Tableau::addWithArtificial(Row row) {
  Symbol art = newSymbol(SymbolKind::Slack);
  Row objective = row;
  insertRow(art, std::move(row));
  // A second copy of the row serves as the objective. Being in the tableau, it is kept up to date
  // by the same substitutions as other rows, and its constant tracks the value of the artificial
  // variable.
  std::uint32_t artificialObjective = insertRow(kNoSymbol, std::move(objective));
  optimize(artificialObjective);
  bool success = nearZero(rows_[artificialObjective].row.constant);
  eraseRow(artificialObjective);
  if (isBasic(art)) {
    std::uint32_t r = static_cast<std::uint32_t>(symbols_[art].row);
    const auto& cells = rows_[r].row.cells;
    // On failure the row is discarded; an empty row on success only says that the artificial
    // variable is zero. In both cases there is nothing to pivot on.
    if (!success || cells.empty()) {
      eraseRow(r);
      releaseSymbol(art);
      return success;
    }
    // art stays zero: pivot it out on any other symbol, restricted ones first.
    Symbol entering = cells.front().symbol;
    for (const Cell& c : cells) {
      SymbolKind kind = symbols_[c.symbol].kind;
      if (pivotable(kind)) {
        entering = c.symbol;
        break;
      }
      if (kind == SymbolKind::External) entering = c.symbol;
    }
    pivot(r, entering);
  }
  // Non-basic by now and therefore zero, so removing its cells from the remaining rows changes no
  // value.
  releaseSymbol(art);
  return true;
}

// Primal simplex on the objective (artificial < 0) or on an artificial objective row. Bland's rule:
// the lowest entering symbol, ties of the ratio test to the lowest basic symbol.
void Tableau::optimize(std::int64_t artificial) {
  // The budget bounds the number of pivots, so the loop ends even if progress stalls.
  for (std::size_t budget = pivotBudget(); budget > 0; --budget) {
    // Doubles as the upper limit in the search below, which needs kNoSymbol to compare greater
    // than real ids. A negative coefficient qualifies because raising that symbol from zero lowers
    // the objective.
    Symbol entering = kNoSymbol;
    if (artificial >= 0) {
      for (const Cell& c : rows_[static_cast<std::size_t>(artificial)].row.cells)
        if (c.coefficient < -kEpsilon && symbols_[c.symbol].kind != SymbolKind::Dummy && c.symbol < entering)
          entering = c.symbol;
    } else if (!negative_.empty()) {
      entering = *negative_.begin();
    }
    if (entering == kNoSymbol) return;
    std::int64_t leaving = leavingRow(entering);
    if (leaving < 0) return;  // unbounded; the objective is a sum of non-negative errors, so not reached
    pivot(static_cast<std::uint32_t>(leaving), entering);
  }
}

// Finds the restricted row that reaches zero first as `entering` grows. For a = 10 - 2e and b = 9
// - 3e the ratios are 5 and 3, so b leaves; choosing a would make b negative. Rows with a positive
// coefficient grow and set no limit, and unrestricted ones may go below zero.
std::int64_t Tableau::leavingRow(Symbol entering) const {
  std::int64_t best = -1;
  double bestRatio = kInfinity;
  Symbol bestBasic = kNoSymbol;
  forColumn(entering, [&](std::uint32_t r) {
    const TableauRow& tr = rows_[r];
    if (!restricted(tr.basic)) return;
    double c = coefficientAt(r, entering);
    if (c >= 0) return;
    double ratio = -tr.row.constant / c;
    if (ratio < bestRatio || (ratio == bestRatio && tr.basic < bestBasic)) {
      best = r;
      bestRatio = ratio;
      bestBasic = tr.basic;
    }
  });
  return best;
}

// The row to pivot a non-basic marker into before its row is dropped, chosen to keep the rest feasible.
std::int64_t Tableau::markerLeavingRow(Symbol marker) const {
  // Negative coefficients come first, by the usual ratio test. Failing those, the smallest
  // constant / c keeps the other rows feasible: from a = 8 + 2m and b = 9 + 3m, taking b gives m =
  // -3 + b/3 and a = 2 + 2b/3. The marker's own negative constant does no harm, as its row is
  // erased next. An unrestricted row is the last resort, when no restricted one holds the marker.
  std::int64_t first = -1, second = -1, third = -1;
  double firstRatio = kInfinity, secondRatio = kInfinity;
  forColumn(marker, [&](std::uint32_t r) {
    const TableauRow& tr = rows_[r];
    if (tr.basic == kNoSymbol) return;
    if (!restricted(tr.basic)) {
      third = r;
      return;
    }
    double c = coefficientAt(r, marker);
    if (c < 0) {
      double ratio = -tr.row.constant / c;
      if (ratio < firstRatio) {
        firstRatio = ratio;
        first = r;
      }
    } else {
      double ratio = tr.row.constant / c;
      if (ratio < secondRatio) {
        secondRatio = ratio;
        second = r;
      }
    }
  });
  return first >= 0 ? first : second >= 0 ? second : third;
}

// The weight must equal the one given to add(), or part of it stays in the objective. It is taken
// out first, while a basic error still has the row through which its share was spread.
void Tableau::remove(const Tag& tag, double weight) {
  for (Symbol s : {tag.marker, tag.other})
    if (s != kNoSymbol && symbols_[s].kind == SymbolKind::Error) addObjective(s, -weight);
  if (isBasic(tag.marker)) {
    eraseRow(static_cast<std::uint32_t>(symbols_[tag.marker].row));
  } else if (std::int64_t r = markerLeavingRow(tag.marker); r >= 0) {
    std::uint32_t index = static_cast<std::uint32_t>(r);
    // Once the marker is basic, its row carries the whole constraint and no other row mentions it,
    // so erasing that row removes the constraint and nothing else.
    pivot(index, tag.marker);
    eraseRow(index);
  }
  releaseSymbol(tag.marker);
  if (tag.other != kNoSymbol) releaseSymbol(tag.other);
  optimize(-1);
}

// The target sits in the constant of the row of whichever error is basic; with neither basic, moving
// the target is the same as moving the marker, which shifts every row holding it.
void Tableau::shift(const Tag& tag, double delta) {
  // Meant for the tag of a soft equality, where marker = v - target + other and other = target - v
  // + marker. That is why raising the target by 50 takes 50 from a basic marker's row but adds 50
  // to the other error's row.
  auto move = [&](std::uint32_t r, double amount) {
    TableauRow& tr = rows_[r];
    tr.row.constant += amount;
    if (restricted(tr.basic) && tr.row.constant < -kEpsilon) infeasible_.push_back(tr.basic);
  };
  if (isBasic(tag.marker)) {
    move(static_cast<std::uint32_t>(symbols_[tag.marker].row), -delta);
  } else if (tag.other != kNoSymbol && isBasic(tag.other)) {
    move(static_cast<std::uint32_t>(symbols_[tag.other].row), delta);
  } else {
    // With both errors at zero, v = target + marker - other holds the marker with coefficient 1,
    // so v moves by the full delta.
    forColumn(tag.marker, [&](std::uint32_t r) { move(r, coefficientAt(r, tag.marker) * delta); });
  }
  // Changed constants leave the objective coefficients as they were, so feasibility is all that
  // needs repair.
  dualOptimize();
}

// Every row is a combination of the rows added, and only the constraint's own row holds its marker:
// a row holding the marker with coefficient a took a / markerSign of that row, and so of its change.
void Tableau::moveConstant(const Tag& tag, double markerSign, double delta) {
  // Going from w - 100 >= 0 to w - 120 >= 0 has delta -20 and markerSign -1, so k = 20. A basic
  // slack = w - 100 drops by 20; with the slack non-basic, w = 100 + slack rises to 120.
  const double k = delta / markerSign;
  auto move = [&](std::uint32_t r, double amount) {
    TableauRow& tr = rows_[r];
    tr.row.constant += amount;
    if (restricted(tr.basic) && tr.row.constant < -kEpsilon) infeasible_.push_back(tr.basic);
  };
  if (isBasic(tag.marker))
    move(static_cast<std::uint32_t>(symbols_[tag.marker].row), -k);
  else
    forColumn(tag.marker, [&](std::uint32_t r) { move(r, coefficientAt(r, tag.marker) * k); });
  dualOptimize();
}

void Tableau::dualOptimize() {
  std::size_t budget = pivotBudget();
  while (!infeasible_.empty() && budget > 0) {
    Symbol leaving = infeasible_.back();
    infeasible_.pop_back();
    // Since it was queued, the symbol may have been released, become non-basic or turned feasible
    // again; such entries, and repeated ones, are skipped here and by the check on the constant.
    if (!symbols_[leaving].live || !isBasic(leaving)) continue;
    std::uint32_t r = static_cast<std::uint32_t>(symbols_[leaving].row);
    if (rows_[r].row.constant >= -kEpsilon) continue;
    Symbol entering = kNoSymbol;
    double bestRatio = kInfinity;
    for (const Cell& c : rows_[r].row.cells) {
      // A positive coefficient is needed to lift the negative constant, and the smallest ratio
      // keeps the objective coefficients non-negative. For b = -6 + 2s + 3t with objective 4s + 9t
      // the ratios are 2 and 3: entering s leaves 3 on t, while entering t would leave -2 on s.
      if (c.coefficient <= 0 || symbols_[c.symbol].kind == SymbolKind::Dummy) continue;
      double ratio = symbols_[c.symbol].objective / c.coefficient;
      if (ratio < bestRatio || (ratio == bestRatio && c.symbol < entering)) {
        bestRatio = ratio;
        entering = c.symbol;
      }
    }
    if (entering == kNoSymbol) continue;  // no way back to feasibility: cannot happen from a feasible start
    // The substitution may queue further rows that it made negative, and the loop goes on to
    // handle them.
    pivot(r, entering);
    --budget;
  }
  // Drops what is left when the budget runs out, so that the next call starts with its own rows.
  infeasible_.clear();
}

void Tableau::clear() {
  symbols_.clear();
  freeSymbols_.clear();
  rows_.clear();
  freeRows_.clear();
  entries_.clear();
  // Must go back with entries_, as the old head would index into an empty vector. Symbols and tags
  // handed out earlier are invalid after this.
  freeEntries_ = kNoEntry;
  negative_.clear();
  infeasible_.clear();
  position_.clear();
}

// `externalName` is called for external symbols; the others are shown as a letter for their kind
// and their id, so a printed name can be reused after a release.
std::string Tableau::dump(const std::function<std::string(Symbol)>& externalName) const {
  auto name = [&](Symbol s) {
    switch (symbols_[s].kind) {
      case SymbolKind::External:
        return externalName(s);
      case SymbolKind::Slack:
        return label('s', s);
      case SymbolKind::Error:
        return label('e', s);
      case SymbolKind::Dummy:
        return label('d', s);
    }
    return std::string("?");
  };
  std::ostringstream out;
  out << "objective:";
  for (Symbol s = 0; s < symbols_.size(); ++s)
    if (symbols_[s].live && symbols_[s].objective != 0)
      out << " + " << symbols_[s].objective << " * " << name(s);
  out << "\nrows:\n";
  for (const TableauRow& tr : rows_) {
    if (!tr.live) continue;
    out << "  " << (tr.basic == kNoSymbol ? std::string("artificial") : name(tr.basic)) << " = "
        << tr.row.constant;
    for (const Cell& c : tr.row.cells) out << " + " << c.coefficient << " * " << name(c.symbol);
    out << '\n';
  }
  return out.str();
}

}  // namespace DIZivadoVevadiro::platform::layout::detail
