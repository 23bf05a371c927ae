#pragma once

#include <DIZivadoVevadiro/Export.h>

#include <memory>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/router/Router.h"

namespace DIZivadoVevadiro::platform {
class UIView;
}

namespace DIZivadoVevadiro {

/// The router entry, found as "DIZivadoVevadiro.Target_Survey". Holds nothing.
class DIZIVADOVEVADIRO_EXPORT Target_Survey : public platform::RouterTarget {
 public:
  /// The name the router finds the target by.
  static constexpr std::string_view kRouterName = "DIZivadoVevadiro.Target_Survey";
  /// The action that opens the survey.
  static constexpr std::string_view kShowAction = "Action_Show:";

  /// A new target; the router makes one for each call.
  static std::shared_ptr<Target_Survey> create() { return std::make_shared<Target_Survey>(); }

  /// {"content": dictionary with text keys, "callback": HostCallback}. Either one missing or ill-typed
  /// makes the call do nothing. Otherwise the answers are cleared, the fifteen host fields are assigned
  /// from the content (ill-typed values become absent) and the survey opens; the callback is called with
  /// no argument each time it closes.
  void Action_Show(const platform::Value& params);

  /// "Action_Show:" is the one action.
  bool perform(std::string_view action, const platform::Value& parameters) override;

  /// Whether a survey popup is on `container` (the key window it opened over): from the show until it
  /// leaves, one run-loop turn after it closes. A host asks before showing again, so popups do not stack.
  static bool isShownIn(const platform::UIView& container);
};

}  // namespace DIZivadoVevadiro
