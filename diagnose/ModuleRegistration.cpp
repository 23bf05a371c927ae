#include <DIZivadoVevadiro/Export.h>

#include <string>

#include "diagnose/Target_Survey.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/router/Router.h"

namespace DIZivadoVevadiro {
// Generated from resources/*.svg at build time.
const platform::ResourceTable& moduleResources();
}  // namespace DIZivadoVevadiro

// Named by the library's link options, so a static link keeps this file and its initialiser. Calling it
// again only registers the same bundle and target again.
extern "C" DIZIVADOVEVADIRO_EXPORT void DIZivadoVevadiro_registerModule() {
  if (!DIZivadoVevadiro::platform::onMainThread("DIZivadoVevadiro_registerModule")) return;
  DIZivadoVevadiro::platform::Bundle::registerModule("DIZivadoVevadiro", DIZivadoVevadiro::moduleResources());
  DIZivadoVevadiro::platform::Router::shared().registerTarget(
      std::string(DIZivadoVevadiro::Target_Survey::kRouterName),
      [] { return DIZivadoVevadiro::Target_Survey::create(); });
}

namespace {
const bool registered = (DIZivadoVevadiro_registerModule(), true);
}  // namespace
