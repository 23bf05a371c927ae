#pragma once
// The pieces of JSON that the dump lines share.

#include <initializer_list>
#include <string>

#include "platform/ui/Geometry.h"

namespace host {

// A number as the dumps print it: whole numbers without a fraction, sub-millipoint noise rounded away.
void appendNumber(std::string& out, double value);

// [a,b,…] of numbers printed as appendNumber prints them.
void appendNumbers(std::string& out, std::initializer_list<double> values);

// [x,y,w,h], with sub-millipoint noise rounded away so dumps compare as text.
void appendFrame(std::string& out, DIZivadoVevadiro::platform::CGRect frame);

// [ITEM,…], each item written by `append(out, item)`.
template <class Items, class Append>
void appendArray(std::string& out, const Items& items, Append append) {
  out += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    append(out, item);
  }
  out += ']';
}

}  // namespace host
