#pragma once
// One host run: the process-wide UI state set up from the options, the key window, the tracking output.

#include <memory>
#include <ostream>

#include "host/Options.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIWindow.h"

namespace host {

inline constexpr std::string_view kSurveyTarget = "DIZivadoVevadiro.Target_Survey";
inline constexpr std::string_view kShowAction = "Action_Show:";

class Session {
 public:
  enum class Clock { Manual, Real };

  // Sets the screen, idiom, languages, seed and clock, makes the key window of the screen size with the
  // options' appearance and direction, and sends tracking calls to `out` as JSON lines. With
  // `resultScreen`, a stand-in host result screen fills the window under the survey; without, it is
  // kept in a window of its own that snapshots draw behind the key window.
  Session(const Options& options, DIZivadoVevadiro::platform::Value parameters, std::ostream& out,
          Clock clock, bool resultScreen = false);
  // Puts every global back the way a fresh process has it.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const Options& options() const { return options_; }
  const DIZivadoVevadiro::platform::Value& parameters() const { return parameters_; }
  const std::shared_ptr<DIZivadoVevadiro::platform::UIWindow>& window() const { return window_; }
  std::ostream& out() const { return out_; }
  // Runs on the window for the whole session, so the survey's focus changes and announcements reach it.
  DIZivadoVevadiro::platform::ScreenReader& screenReader() const { return *screenReader_; }
  // Null when the stand-in screen is in the key window.
  const std::shared_ptr<DIZivadoVevadiro::platform::UIWindow>& snapshotBackdrop() const { return backdrop_; }

  // What a host does to show the survey: the router performs the show action with the parameters.
  void open() const;
  // Opens the survey unless it is still on screen, so a second request does not stack a second popup.
  // Answers whether it opened.
  bool reopen() const;
  bool surveyShown() const;

 private:
  Options options_;
  DIZivadoVevadiro::platform::Value parameters_;
  std::ostream& out_;
  std::shared_ptr<DIZivadoVevadiro::platform::UIWindow> window_;
  std::shared_ptr<DIZivadoVevadiro::platform::UIWindow> backdrop_;
  std::unique_ptr<DIZivadoVevadiro::platform::ScreenReader> screenReader_;
};

}  // namespace host
