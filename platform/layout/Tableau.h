#pragma once
// The simplex tableau under Solver: sparse rows `basic = constant + sum(coefficient * symbol)`; a column
// index (symbol -> rows holding it, linked entries in one pool, each cell knowing its entry) so that a
// substitution touches only the rows that hold the symbol; a dense objective with the set of its
// negative entries; primal optimisation for additions and removals, dual optimisation after edit
// suggestions. Internal to the solver.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/layout/Expression.h"

namespace DIZivadoVevadiro::platform::layout::detail {

using Symbol = std::uint32_t;
inline constexpr Symbol kNoSymbol = UINT32_MAX;
inline constexpr double kEpsilon = 1e-8;

inline bool nearZero(double value) {
  return value < kEpsilon && value > -kEpsilon;
}

// External symbols stand for variables; slacks and errors are restricted to >= 0; dummies mark
// required equalities and must stay at zero.
enum class SymbolKind : std::uint8_t { External, Slack, Error, Dummy };

struct Cell {
  Symbol symbol;
  std::uint32_t entry;  // its entry in the symbol's column, while the row is in the tableau
  double coefficient;
};

// constant + sum of cells, each symbol at most once.
struct Row {
  double constant = 0;
  std::vector<Cell> cells;
};

// The symbols a constraint added: marker identifies it; other is the second error of a soft equality
// or the error of a soft inequality.
struct Tag {
  Symbol marker = kNoSymbol;
  Symbol other = kNoSymbol;
};

class Tableau {
 public:
  Symbol newSymbol(SymbolKind kind);
  // Forgets a symbol: drops its row or cells and lets the id be used again.
  void releaseSymbol(Symbol symbol);
  bool isBasic(Symbol symbol) const { return symbols_[symbol].row >= 0; }
  // Nowhere in the tableau: neither basic nor in any row.
  bool isAbsent(Symbol symbol) const { return !isBasic(symbol) && symbols_[symbol].column == kNoEntry; }
  double value(Symbol symbol) const;

  // Accumulates a row in the current parametric symbols: basic symbols are replaced by their rows.
  class RowBuilder {
   public:
    explicit RowBuilder(Tableau& tableau) : tableau_(tableau) {}
    RowBuilder(const RowBuilder&) = delete;
    RowBuilder& operator=(const RowBuilder&) = delete;
    ~RowBuilder();
    void add(Symbol symbol, double coefficient);
    void addConstant(double constant) { row_.constant += constant; }
    Row take();

   private:
    void addCell(Symbol symbol, double coefficient);
    Tableau& tableau_;
    Row row_;
  };

  // Adds `expression relation 0` (weight 0: required). False, with the tableau unchanged in meaning,
  // when a required constraint cannot be satisfied.
  bool add(Row expression, Relation relation, double weight, Tag& tag);
  void remove(const Tag& tag, double weight);
  // Moves a soft equality's target by delta and re-optimises.
  void shift(const Tag& tag, double delta);
  // The constant of the row the tag's constraint added moved by delta; `markerSign` is the coefficient
  // its marker was added with (+1 for <= and required equalities, -1 for >= and soft equalities).
  // Re-optimises; the constraint must be soft, so that the tableau stays feasible.
  void moveConstant(const Tag& tag, double markerSign, double delta);
  void clear();
  std::string dump(const std::function<std::string(Symbol)>& externalName) const;

 private:
  static constexpr std::uint32_t kNoEntry = UINT32_MAX;
  struct SymbolInfo {
    SymbolKind kind = SymbolKind::External;
    bool live = false;
    std::int32_t row = -1;            // the row it is basic in
    std::uint32_t column = kNoEntry;  // first entry of the rows holding it as a parametric symbol
    double objective = 0;             // coefficient in the objective
  };
  struct Entry {
    std::uint32_t row;
    std::uint32_t previous, next;
    std::uint32_t cell;  // the cell's index in the row, so a lookup costs nothing however long the row
  };
  struct TableauRow {
    Symbol basic = kNoSymbol;  // kNoSymbol: the artificial objective
    bool live = false;
    Row row;
  };

  bool restricted(Symbol s) const { return s != kNoSymbol && symbols_[s].kind != SymbolKind::External; }
  std::uint32_t insertRow(Symbol basic, Row row);
  void eraseRow(std::uint32_t index);
  std::uint32_t addToColumn(Symbol symbol, std::uint32_t row);
  void removeFromColumn(Symbol symbol, std::uint32_t entry);
  void freeEntry(std::uint32_t entry);
  // Calls f(row) for each row holding the symbol; f must not change that column.
  template <class F>
  void forColumn(Symbol symbol, F&& f) const {
    for (std::uint32_t e = symbols_[symbol].column; e != kNoEntry; e = entries_[e].next) f(entries_[e].row);
  }
  // The symbol's coefficient in row r, which holds it.
  double coefficientAt(std::uint32_t r, Symbol symbol) const;
  // The cell index of the symbol in row r, or -1.
  std::int64_t findCell(std::uint32_t r, Symbol symbol) const;
  // Drops cell i of row r (its column entry already gone), keeping the other cells' indices right.
  void dropCell(std::uint32_t r, std::size_t i);
  double coefficientIn(const Row& row, Symbol symbol) const;
  void solveFor(std::uint32_t index, Symbol entering);
  void substitute(Symbol symbol, std::uint32_t source);
  void substituteInto(std::uint32_t target, std::uint32_t cell, const Row& source);
  void addObjective(Symbol symbol, double coefficient);
  void addObjectiveCell(Symbol symbol, double coefficient);
  void addObjectiveRow(const Row& row, double factor);
  void pivot(std::uint32_t index, Symbol entering);
  void insertWithSubject(Row row, Symbol subject);
  Symbol chooseSubject(const Row& row, const Tag& tag) const;
  bool addWithArtificial(Row row);
  void optimize(std::int64_t artificial);
  std::int64_t leavingRow(Symbol entering) const;
  std::int64_t markerLeavingRow(Symbol marker) const;
  void dualOptimize();
  std::size_t pivotBudget() const { return 10000 + 50 * rows_.size(); }

  std::vector<SymbolInfo> symbols_;
  std::vector<Symbol> freeSymbols_;
  std::vector<TableauRow> rows_;
  std::vector<Entry> entries_;
  std::uint32_t freeEntries_ = kNoEntry;
  std::vector<std::uint32_t> freeRows_;
  std::set<Symbol> negative_;           // non-dummy symbols with a negative objective coefficient
  std::vector<Symbol> infeasible_;      // restricted basics that may have gone negative
  std::vector<std::int32_t> position_;  // scratch: symbol -> cell index while merging rows; -1 at rest
};

}  // namespace DIZivadoVevadiro::platform::layout::detail
