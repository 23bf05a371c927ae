#pragma once
// What a variable or constraint handle holds. Internal to the solver: the solver keeps its slot for a
// handle inside the handle, which spares it a hash lookup per term on large systems.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/layout/Expression.h"

namespace DIZivadoVevadiro::platform::layout {

struct Variable::Data {
  std::unique_ptr<const std::string> name;  // most variables have none: kept apart
  double value = 0;
  // The solver that owns the variable's slot, so that solver finds it without a lookup.
  const void* owner = nullptr;
  std::uint32_t slot = 0;
};

struct Constraint::Data {
  Expression expression;
  Relation relation;
  double priority;
  mutable const void* owner = nullptr;  // as for Variable
  mutable std::uint32_t slot = 0;
};

}  // namespace DIZivadoVevadiro::platform::layout
