#pragma once
// Resource bundles: the resources compiled into a module, found by the module of a class.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>

namespace DIZivadoVevadiro::platform {

struct ResourceData {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
};

using ResourceTable = std::map<std::string, ResourceData, std::less<>>;

class Bundle {
 public:
  // A module's resources live for the whole process.
  static void registerModule(std::string module, const ResourceTable& table);
  static const ResourceTable* forModule(std::string_view module);
  // The module of a class is its outermost namespace ("DIZivadoVevadiro" for the component's classes).
  static const ResourceTable* forClass(const std::type_info& type);
};

// The class name as written in C++, without namespaces ("SurveyGroupView").
std::string unqualifiedClassName(const std::type_info& type);
// The outermost namespace of a class, or empty.
std::string moduleOfClass(const std::type_info& type);

}  // namespace DIZivadoVevadiro::platform
