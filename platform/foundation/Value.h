#pragma once

#include <DIZivadoVevadiro/Export.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace DIZivadoVevadiro::platform {

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;
using HostCallback = std::function<void(const std::optional<Dictionary>&)>;

/// The platform's number: integers, floating point and booleans are all numbers, each with an integer value.
class DIZIVADOVEVADIRO_EXPORT Number {
 public:
  /// An integer number.
  static Number integer(int64_t value);
  /// A floating-point number.
  static Number floating(double value);
  /// A boolean, also the integer 0 or 1.
  static Number boolean(bool value);

  /// Whether it was made as a boolean.
  bool isBoolean() const { return kind_ == Kind::Boolean; }
  /// Whether it was made as a floating-point number.
  bool isFloating() const { return kind_ == Kind::Floating; }

  /// Floating values truncate toward zero and saturate at the 64-bit limits; NaN reads as 0.
  int64_t integerValue() const;
  /// The low 32 bits of integerValue(), as two's complement: 2^32 + 5 reads as 5, 2^31 as INT32_MIN.
  int32_t intValue() const;
  /// The value as a double; integers convert exactly up to 2^53.
  double doubleValue() const;
  /// Whether the value is not zero.
  bool boolValue() const;

  /// Same kind and same value.
  bool operator==(const Number&) const = default;

 private:
  enum class Kind : uint8_t { Integer, Floating, Boolean };
  Kind kind_ = Kind::Integer;
  int64_t integer_ = 0;  ///< also holds a boolean as 0 or 1
  double floating_ = 0;
};

/// What a host dictionary can hold. Arrays, dictionaries and callbacks are shared, so copies are cheap.
/// Destroying, comparing and writing a value take no recursion, however deep it is nested.
class DIZIVADOVEVADIRO_EXPORT Value {
 public:
  Value() = default;
  /// Copies share arrays, dictionaries and callbacks.
  Value(const Value&) = default;
  /// Takes the contents of the other value.
  Value(Value&&) noexcept = default;
  /// As the copy constructor.
  Value& operator=(const Value& other);
  /// As the move constructor.
  Value& operator=(Value&& other) noexcept;
  ~Value();
  /// Null.
  Value(std::nullptr_t) {}
  /// A number.
  Value(Number number) : storage_(number) {}
  /// A boolean number.
  Value(bool value) : storage_(Number::boolean(value)) {}
  /// An integer number.
  Value(int value) : storage_(Number::integer(value)) {}
  /// An integer number.
  Value(int64_t value) : storage_(Number::integer(value)) {}
  /// A floating-point number.
  Value(double value) : storage_(Number::floating(value)) {}
  /// Text; bytes that are not valid UTF-8 are kept but are not text().
  Value(std::string text);
  /// Text, as the std::string constructor; a null pointer gives null.
  Value(const char* text);
  /// An array, shared by copies of the value.
  Value(Array array);
  /// A dictionary, shared by copies of the value.
  Value(Dictionary dictionary);
  /// A callback, shared by copies of the value.
  Value(HostCallback callback);
  /// Any other object, such as a callback of another shape. No type check accepts it.
  static Value object(std::shared_ptr<const void> object);

  /// Whether the value is null (also the default value).
  bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
  /// The number, or null for another kind; valid while the value lives unchanged.
  const Number* number() const { return std::get_if<Number>(&storage_); }
  /// Bytes that are not valid UTF-8 are not text.
  const std::string* text() const { return std::get_if<std::string>(&storage_); }
  /// The array, or null for another kind; valid while the value lives unchanged.
  const Array* array() const;
  /// The dictionary, or null for another kind; valid while the value lives unchanged.
  const Dictionary* dictionary() const;
  /// The callback, or null for another kind; valid while the value lives unchanged.
  const HostCallback* callback() const;
  /// Whether the value holds an object made with object().
  bool isObject() const { return std::holds_alternative<std::shared_ptr<const void>>(storage_); }

  /// Equal kinds and contents; callbacks and objects are equal when they are the same object.
  bool operator==(const Value& other) const;

 private:
  /// Whether this value holds the last reference to an array or dictionary, whose release would go deep.
  bool holdsLastContainer() const;
  /// Equal when neither is a container; for two containers, the sizes (and keys) agree and the pairs of
  /// elements still to compare go to `pending`.
  bool shallowEqual(const Value& other, std::vector<std::pair<const Value*, const Value*>>& pending) const;

  struct Bytes {  // a host string that is not valid UTF-8
    std::string bytes;
    bool operator==(const Bytes&) const = default;
  };
  /// Containers are never changed once made; they are not const only so that the last holder can take
  /// their elements apart one level at a time.
  using Storage = std::variant<std::monostate, Number, std::string, Bytes, std::shared_ptr<Array>,
                               std::shared_ptr<Dictionary>, std::shared_ptr<const HostCallback>,
                               std::shared_ptr<const void>>;
  Storage storage_;
};

}  // namespace DIZivadoVevadiro::platform
