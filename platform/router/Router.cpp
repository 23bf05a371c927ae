#include "platform/router/Router.h"

#include "platform/foundation/Diagnostics.h"

namespace DIZivadoVevadiro::platform {

Router& Router::shared() {
  // Never destroyed: targets may be registered from static initialisers and used until exit.
  static Router* const router = new Router();
  return *router;
}

void Router::registerTarget(std::string moduleQualifiedName, Factory factory) {
  if (!onMainThread("Router::registerTarget")) return;
  if (!factory) {
    factories_.erase(moduleQualifiedName);
    return;
  }
  factories_.insert_or_assign(std::move(moduleQualifiedName), std::move(factory));
}

bool Router::hasTarget(std::string_view moduleQualifiedName) const {
  if (!onMainThread("Router::hasTarget")) return false;
  return factories_.find(moduleQualifiedName) != factories_.end();
}

bool Router::perform(std::string_view target, std::string_view action, const Value& parameters) {
  if (!onMainThread("Router::perform")) return false;
  const auto found = factories_.find(target);
  if (found == factories_.end()) return false;
  // Copied: the action may register targets and so touch the map.
  const Factory factory = found->second;
  const auto instance = factory();
  return instance && instance->perform(action, parameters);
}

}  // namespace DIZivadoVevadiro::platform
