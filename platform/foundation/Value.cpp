#include "platform/foundation/Value.h"

#include <cmath>
#include <limits>

#include "platform/foundation/Text.h"

namespace platform {

Number Number::integer(int64_t value) {
  Number number;
  number.integer_ = value;
  return number;
}

Number Number::floating(double value) {
  Number number;
  number.kind_ = Kind::Floating;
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
  if (std::isnan(floating_)) return 0;
  // 2^63 is exact as a double; anything at or beyond it does not fit.
  constexpr double limit = 9223372036854775808.0;
  if (floating_ >= limit) return std::numeric_limits<int64_t>::max();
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
  if (!text) storage_ = std::monostate{};
}

Value::Value(Array array) : storage_(std::make_shared<const Array>(std::move(array))) {}

Value::Value(Dictionary dictionary) : storage_(std::make_shared<const Dictionary>(std::move(dictionary))) {}

Value::Value(HostCallback callback) {
  if (callback) storage_ = std::make_shared<const HostCallback>(std::move(callback));
}

Value Value::object(std::shared_ptr<const void> object) {
  Value value;
  if (object) value.storage_ = std::move(object);
  return value;
}

const Array* Value::array() const {
  auto shared = std::get_if<std::shared_ptr<const Array>>(&storage_);
  return shared ? shared->get() : nullptr;
}

const Dictionary* Value::dictionary() const {
  auto shared = std::get_if<std::shared_ptr<const Dictionary>>(&storage_);
  return shared ? shared->get() : nullptr;
}

const HostCallback* Value::callback() const {
  auto shared = std::get_if<std::shared_ptr<const HostCallback>>(&storage_);
  return shared ? shared->get() : nullptr;
}

bool Value::operator==(const Value& other) const {
  if (auto left = array(), right = other.array(); left && right) return left == right || *left == *right;
  if (auto left = dictionary(), right = other.dictionary(); left && right) {
    return left == right || *left == *right;
  }
  return storage_ == other.storage_;
}

}  // namespace platform
