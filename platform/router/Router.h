#pragma once

#include <DIZivadoVevadiro/Export.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace DIZivadoVevadiro::platform {

/// An object the router can create by name and ask to perform a named action.
class DIZIVADOVEVADIRO_EXPORT RouterTarget {
 public:
  virtual ~RouterTarget() = default;
  /// Performs the named action ("Action_Show:"); false when the target has no such action.
  virtual bool perform(std::string_view action, const Value& parameters) = 0;
};

/// The host's router: targets are found by module-qualified name and made fresh for every call.
class DIZIVADOVEVADIRO_EXPORT Router {
 public:
  /// Makes a fresh target for one call; called on the main thread.
  using Factory = std::function<std::shared_ptr<RouterTarget>()>;

  /// The process's router; it lives until the process ends.
  static Router& shared();

  /// "DIZivadoVevadiro.Target_Survey"; registering a name again replaces its factory.
  void registerTarget(std::string moduleQualifiedName, Factory factory);
  /// Whether a factory is registered under the name.
  bool hasTarget(std::string_view moduleQualifiedName) const;
  /// An unknown target or action does nothing and answers false.
  bool perform(std::string_view target, std::string_view action, const Value& parameters);

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace DIZivadoVevadiro::platform
