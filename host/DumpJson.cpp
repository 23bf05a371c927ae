/*
 * Writes numbers and frames as compact JSON, rounded to three decimals: 12.3456 becomes 12.346.
 */
#include "host/DumpJson.h"

#include <cmath>
#include <cstdint>

#include "platform/foundation/Json.h"

namespace host {

void appendNumber(std::string& out, double value) {
  double rounded = std::round(value * 1000) / 1000;
  if (rounded == 0) rounded = 0;  // no "-0"
  // The bound keeps the cast within int64_t's range. NaN and infinity fail it and take the other
  // branch, as do fractions.
  if (std::fabs(rounded) < 1e15 && rounded == std::trunc(rounded)) {
    DIZivadoVevadiro::platform::appendJson(out,
                                           DIZivadoVevadiro::platform::Value(static_cast<int64_t>(rounded)));
  } else {
    DIZivadoVevadiro::platform::appendJson(out, DIZivadoVevadiro::platform::Value(rounded));
  }
}

void appendNumbers(std::string& out, std::initializer_list<double> values) {
  appendArray(out, values, appendNumber);
}

void appendFrame(std::string& out, DIZivadoVevadiro::platform::CGRect frame) {
  appendNumbers(out, {frame.minX(), frame.minY(), frame.width(), frame.height()});
}

}  // namespace host
