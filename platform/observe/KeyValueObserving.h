#pragma once
// Key observation: an observable object calls its observers synchronously after a key was set.
//
// The observer owns its observation (the token); the observed object only points at it weakly. So an
// observation ends when the observer drops the token or the observed object goes away, and a callback
// may hold the observed object strongly without keeping anything alive past its observer.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace DIZivadoVevadiro::platform {

class Observation {
 public:
  Observation(std::string key, std::function<void()> callback)
      : key_(std::move(key)), callback_(std::move(callback)) {}
  const std::string& key() const { return key_; }
  void notify() const {
    if (callback_) callback_();
  }

 private:
  std::string key_;
  std::function<void()> callback_;
};

using ObservationToken = std::shared_ptr<Observation>;

class KeyValueObservable {
 public:
  // `initial` calls the callback once right away, before returning.
  [[nodiscard]] ObservationToken addObserver(std::string key, std::function<void()> callback,
                                             bool initial = false);

 protected:
  ~KeyValueObservable() = default;
  void didChangeValueForKey(std::string_view key);

 private:
  std::vector<std::weak_ptr<Observation>> observations_;
};

}  // namespace DIZivadoVevadiro::platform
