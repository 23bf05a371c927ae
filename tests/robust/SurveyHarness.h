#pragma once
// A host that opens the survey through the router and drives it with taps and waits on a manual clock,
// next to an oracle of what a host may rely on: the callback once per close and never otherwise, one
// result per answered survey that matches the answers tapped, nothing after a close, and every popup and
// view released. The monkey test, the soak and the router fuzzer share it; it reports violations as
// text, so that each caller fails in its own way.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/UIWindow.h"

#if defined(__SANITIZE_ADDRESS__)
#define DZ_ROBUST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DZ_ROBUST_SANITIZED 1
#endif
#endif

namespace dz_robust {

// Sanitizers make each step several times slower; long runs scale their counts by this.
#ifdef DZ_ROBUST_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

inline constexpr std::string_view kTarget = "DIZivadoVevadiro.Target_Survey";
inline constexpr std::string_view kAction = "Action_Show:";

struct Environment {
  double width = 375, height = 667;
  bool tablet = false;
  bool dark = false;
  bool rightToLeft = false;
  bool keyWindow = true;
  DIZivadoVevadiro::platform::Value languages;  // "AppleLanguages"; null leaves it unset
  std::uint64_t seed = 1;
};

// The parameters as the router entry must read them; the oracle's own reading, not the component's.
struct HostContent {
  bool opens = false;  // a text-keyed "content" dictionary and a callback of the right shape
  std::optional<std::string> yes, no, from;
  bool submitButton = false;         // a non-empty submit text
  std::vector<std::string> options;  // each record's "value", empty when it has none
  std::vector<std::string> tagIds;   // the present, non-empty item ids, in order
  bool passive = false;

  static HostContent read(const DIZivadoVevadiro::platform::Value& params);
};

enum class Screen { Home, Choice, End, Closed };

// A control the user can see, with the point a finger would aim at. Hold it no longer than a step:
// it keeps the control alive.
struct Target {
  std::shared_ptr<DIZivadoVevadiro::platform::UIView> control;
  DIZivadoVevadiro::platform::CGPoint centre;
  // "yes", "no", "row", "submit", "close:choice" or "close:end".
  std::string role;
};

class Session {
 public:
  explicit Session(const Environment& environment);
  // Drains the loop, drops the window and checks that nothing of any popup is left; restores globals.
  ~Session();
  // The same checks, answered early: the violations of the whole session.
  const std::vector<std::string>& finish();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A host callback for one opening. `then` runs inside it after it has been counted (a host that opens
  // the survey again from its callback, say).
  DIZivadoVevadiro::platform::Value callback(std::function<void()> then = {});
  // Through the router; answers whether a popup appeared.
  bool open(const DIZivadoVevadiro::platform::Value& params, std::string_view target = kTarget,
            std::string_view action = kAction);

  // A tap at a point in window coordinates; answers the control that ran its actions.
  std::shared_ptr<DIZivadoVevadiro::platform::UIView> tap(DIZivadoVevadiro::platform::CGPoint point);
  // Every control of an open popup whose centre is on screen and that could take a touch (disabled ones
  // included).
  std::vector<Target> targets();
  // Taps the centre of the first target of that role; false when there is none.
  bool tapRole(std::string_view role);
  void wait(double seconds);
  void turn();

  const std::shared_ptr<DIZivadoVevadiro::platform::UIWindow>& window() const { return window_; }
  // True while some opening is neither closed nor gone.
  bool anyOpen() const;
  const std::vector<std::string>& violations() const;
  // One line per step, numbered from 1 as the violations count them.
  const std::vector<std::string>& trace() const;
  // How often each screen and each way out was reached: "home", "choice", "end", "yes", "no", "row",
  // "submit", "close:choice", "close:end", "timeout".
  const std::map<std::string, long>& coverage() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<DIZivadoVevadiro::platform::UIWindow> window_;
};

}  // namespace dz_robust
