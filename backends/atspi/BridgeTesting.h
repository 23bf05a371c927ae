#pragma once
// The bridge's objects read in-process through ATK, without a bus: for tests; not installed.

#include <memory>
#include <utility>

#include "backends/atspi/AtspiBridge.h"

namespace DIZivadoVevadiro::atspi {

struct BridgeTesting {
  // The same objects as Bridge::start makes, without a bus connection. Null when a bridge is up
  // already.
  static std::unique_ptr<Bridge> startDetached(std::shared_ptr<platform::UIWindow> window,
                                               platform::ScreenReader& reader, BridgeOptions options) {
    return Bridge::startDetached(std::move(window), reader, std::move(options));
  }
  // The application object, an AtkObject*.
  static void* applicationAccessible(const Bridge& bridge) { return bridge.applicationAccessible(); }
};

}  // namespace DIZivadoVevadiro::atspi
