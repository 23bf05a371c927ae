/*
 * Implements a tagged number and a variant value whose arrays, dictionaries and callbacks sit
 * behind shared pointers. Construction picks the variant alternative, and the accessors answer
 * null when another one is held. Destruction and comparison use a work list in place of recursion,
 * so deep nesting costs heap rather than stack. Assignment hands the replaced contents to that
 * same destructor.
 */
#include "platform/foundation/Value.h"

#include <cmath>
#include <limits>

#include "platform/foundation/Text.h"

namespace DIZivadoVevadiro::platform {

Number Number::integer(int64_t value) {
  Number number;
  number.integer_ = value;
  return number;
}

Number Number::floating(double value) {
  Number number;
  number.kind_ = Kind::Floating;
  // The integer field keeps its default 0, so the member-wise equality is decided by kind and
  // floating value alone.
  number.floating_ = value;
  return number;
}

Number Number::boolean(bool value) {
  Number number;
  number.kind_ = Kind::Boolean;
  number.integer_ = value ? 1 : 0;
  return number;
}

int64_t Number::integerValue() const {
  if (kind_ != Kind::Floating) return integer_;
  // NaN has to go first: it fails both range tests below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(floating_)) return 0;
  // 2^63 is exact as a double; anything at or beyond it does not fit.
  constexpr double limit = 9223372036854775808.0;
  if (floating_ >= limit) return std::numeric_limits<int64_t>::max();
  // Strictly below, because -2^63 itself fits and converts exactly.
  if (floating_ < -limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(floating_);
}

int32_t Number::intValue() const {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(integerValue())));
}

double Number::doubleValue() const {
  return kind_ == Kind::Floating ? floating_ : static_cast<double>(integer_);
}

bool Number::boolValue() const {
  // NaN differs from zero and so reads as true, although integerValue() gives 0 for it.
  return kind_ == Kind::Floating ? floating_ != 0 : integer_ != 0;
}

Value::Value(std::string text) {
  if (isValidUtf8(text)) {
    storage_ = std::move(text);
  } else {
    storage_ = Bytes{std::move(text)};
  }
}

Value::Value(const char* text) : Value(std::string(text ? text : "")) {
  // The delegated constructor has stored an empty string by now, since std::string must not be
  // built from a null pointer; null replaces it here.
  if (!text) storage_ = std::monostate{};
}

Value::Value(Array array) : storage_(std::make_shared<Array>(std::move(array))) {}

Value::Value(Dictionary dictionary) : storage_(std::make_shared<Dictionary>(std::move(dictionary))) {}

Value& Value::operator=(const Value& other) {
  // Copying first keeps the source alive even when it is an element of the container this value is
  // about to let go.
  Value copy(other);
  return *this = std::move(copy);
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  Value old(std::move(*this));  // released by its own destructor, without recursion
  storage_ = std::move(other.storage_);
  return *this;
}

// A moved-from container pointer is null with a use count of 0, so it answers false here and the
// destructors of emptied elements return at once.
bool Value::holdsLastContainer() const {
  if (auto array = std::get_if<std::shared_ptr<Array>>(&storage_)) return array->use_count() == 1;
  if (auto dictionary = std::get_if<std::shared_ptr<Dictionary>>(&storage_))
    return dictionary->use_count() == 1;
  return false;
}

Value::~Value() {
  if (!holdsLastContainer()) return;
  // Each container is emptied of the containers only it holds before it goes, so no destructor nests.
  std::vector<Storage> pending;
  pending.push_back(std::move(storage_));
  const auto detach = [&pending](Value& element) {
    // A container that something else still shares stays in place and merely loses one reference
    // when its parent goes.
    if (element.holdsLastContainer()) pending.push_back(std::move(element.storage_));
  };
  while (!pending.empty()) {
    // Taken off the list before its elements are visited, as detach may grow the list. For
    // [[1],[2]] the outer array queues both inner ones and dies holding emptied elements; each
    // inner array then goes in its own pass.
    const Storage storage = std::move(pending.back());
    pending.pop_back();
    if (auto array = std::get_if<std::shared_ptr<Array>>(&storage)) {
      for (auto& element : **array) detach(element);
    } else if (auto dictionary = std::get_if<std::shared_ptr<Dictionary>>(&storage)) {
      for (auto& [key, element] : **dictionary) detach(element);
    }
  }
}

Value::Value(HostCallback callback) {
  // An empty function leaves the value null, so a non-null callback() can be called.
  if (callback) storage_ = std::make_shared<const HostCallback>(std::move(callback));
}

Value Value::object(std::shared_ptr<const void> object) {
  Value value;
  if (object) value.storage_ = std::move(object);
  return value;
}

const Array* Value::array() const {
  auto shared = std::get_if<std::shared_ptr<Array>>(&storage_);
  return shared ? shared->get() : nullptr;
}

const Dictionary* Value::dictionary() const {
  auto shared = std::get_if<std::shared_ptr<Dictionary>>(&storage_);
  return shared ? shared->get() : nullptr;
}

const HostCallback* Value::callback() const {
  auto shared = std::get_if<std::shared_ptr<const HostCallback>>(&storage_);
  return shared ? shared->get() : nullptr;
}

bool Value::shallowEqual(const Value& other,
                         std::vector<std::pair<const Value*, const Value*>>& pending) const {
  if (auto left = array(), right = other.array(); left && right) {
    // Copies share one container, so equal pointers settle the matter without visiting the
    // elements.
    if (left == right) return true;
    if (left->size() != right->size()) return false;
    for (std::size_t i = 0; i < left->size(); ++i) pending.emplace_back(&(*left)[i], &(*right)[i]);
    return true;
  }
  if (auto left = dictionary(), right = other.dictionary(); left && right) {
    if (left == right) return true;
    if (left->size() != right->size()) return false;
    // Both maps iterate in key order, so equal key sets line up pair by pair; {a, b} against {a,
    // c} fails at the second key.
    for (auto l = left->begin(), r = right->begin(); l != left->end(); ++l, ++r) {
      if (l->first != r->first) return false;
      pending.emplace_back(&l->second, &r->second);
    }
    return true;
  }
  // Differing alternatives are unequal, and numbers also compare their kind: 1, 1.0 and true all
  // differ from one another.
  return storage_ == other.storage_;
}

bool Value::operator==(const Value& other) const {
  std::vector<std::pair<const Value*, const Value*>> pending{{this, &other}};
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    // A true result means only that nothing differs so far; the elements it queued decide the
    // rest, and equality holds once the list runs empty.
    if (!left->shallowEqual(*right, pending)) return false;
  }
  return true;
}

}  // namespace DIZivadoVevadiro::platform
