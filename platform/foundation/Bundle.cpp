/*
 * Keeps one process-wide registry from module names to resource tables and finds a class's table
 * through its demangled type name. The text before the first "::" is the key, so a table must be
 * registered under the class's outermost namespace before the lookup, which otherwise gives null.
 */
#include "platform/foundation/Bundle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace DIZivadoVevadiro::platform {

namespace {
std::map<std::string, const ResourceTable*, std::less<>>& modules() {
  // Built on first use, so modules can register during static initialisation in any order.
  static std::map<std::string, const ResourceTable*, std::less<>> m;
  return m;
}

std::string demangle(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}
}  // namespace

void Bundle::registerModule(std::string module, const ResourceTable& table) {
  // Only the table's address is kept, and a repeated name replaces the earlier entry.
  modules()[std::move(module)] = &table;
}

const ResourceTable* Bundle::forModule(std::string_view module) {
  auto it = modules().find(module);
  return it == modules().end() ? nullptr : it->second;
}

const ResourceTable* Bundle::forClass(const std::type_info& type) {
  return forModule(moduleOfClass(type));
}

std::string unqualifiedClassName(const std::type_info& type) {
  std::string name = demangle(type);
  auto template_start = name.find('<');
  // Searching back from the template bracket skips qualifiers inside the arguments:
  // "a::Box<b::Item>" gives "Box<b::Item>".
  auto cut = name.rfind("::", template_start);
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

std::string moduleOfClass(const std::type_info& type) {
  std::string name = demangle(type);
  auto cut = name.find("::");
  return cut == std::string::npos ? std::string() : name.substr(0, cut);
}

}  // namespace DIZivadoVevadiro::platform
