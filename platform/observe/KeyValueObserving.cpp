#include "platform/observe/KeyValueObserving.h"

#include <algorithm>

namespace DIZivadoVevadiro::platform {

ObservationToken KeyValueObservable::addObserver(std::string key, std::function<void()> callback,
                                                 bool initial) {
  auto observation = std::make_shared<Observation>(std::move(key), std::move(callback));
  std::erase_if(observations_, [](const auto& w) { return w.expired(); });
  observations_.push_back(observation);
  if (initial) observation->notify();
  return observation;
}

void KeyValueObservable::didChangeValueForKey(std::string_view key) {
  // Callbacks may add or end observations; work on a snapshot of the live ones.
  std::vector<ObservationToken> live;
  for (const auto& weak : observations_)
    if (auto o = weak.lock(); o && o->key() == key) live.push_back(std::move(o));
  for (const auto& o : live) o->notify();
}

}  // namespace DIZivadoVevadiro::platform
