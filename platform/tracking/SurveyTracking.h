#pragma once

#include <DIZivadoVevadiro/Export.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace DIZivadoVevadiro::platform {

/// One call to the tracking service: "SurveyTracking.open" and so on, with its arguments under their
/// selector keywords, in selector order.
struct DIZIVADOVEVADIRO_EXPORT TrackingCall {
  /// The call's name, such as "SurveyTracking.open".
  std::string call;
  /// Keyword and value of each argument, in selector order.
  std::vector<std::pair<std::string, Value>> arguments;

  /// The argument under `keyword`, or null; valid while the call lives unchanged.
  const Value* argument(std::string_view keyword) const;
  /// Same name and arguments.
  bool operator==(const TrackingCall&) const = default;
};

/// Where tracking calls go. The tracking service shares ownership of the sink it is given.
class DIZIVADOVEVADIRO_EXPORT TrackingSink {
 public:
  virtual ~TrackingSink() = default;
  /// Takes one call, on the main thread, as it is made; `call` is valid during the call only.
  virtual void record(const TrackingCall& call) = 0;
};

/// Keeps every call in memory, as tests and headless hosts read them.
class DIZIVADOVEVADIRO_EXPORT RecordingTrackingSink : public TrackingSink {
 public:
  /// Appends a copy of the call to `calls`.
  void record(const TrackingCall& call) override { calls.push_back(call); }
  /// Forgets the calls kept so far.
  void clear() { calls.clear(); }

  /// The calls recorded, oldest first.
  std::vector<TrackingCall> calls;
};

/// One JSON object per line; flushed after each line so a reader sees calls as they happen.
class DIZIVADOVEVADIRO_EXPORT JsonLinesTrackingSink : public TrackingSink {
 public:
  /// Writes to `out`, which must outlive the sink.
  explicit JsonLinesTrackingSink(std::ostream& out) : out_(out) {}
  /// Writes the call as one JSON line (toJsonLine) and flushes.
  void record(const TrackingCall& call) override;

 private:
  std::ostream& out_;
};

/// {"call":"SurveyTracking.open","open":"Diagnose","group":null,"from":"result_page","id":null}
DIZIVADOVEVADIRO_EXPORT std::string toJsonLine(const TrackingCall& call);

/// The class-level calls of the tracking service. Without a sink, calls are accepted and go nowhere.
class DIZIVADOVEVADIRO_EXPORT SurveyTracking {
 public:
  /// Sets where the calls go; null sends them nowhere. The sink is kept until it is replaced.
  static void setSink(std::shared_ptr<TrackingSink> sink);
  /// The sink now set, or null.
  static std::shared_ptr<TrackingSink> sink();

  /// The survey appeared: "SurveyTracking.open" with these arguments.
  static void open(const std::optional<std::string>& open, const Value& group,
                   const std::optional<std::string>& from, const Value& id);
  /// The user answered: "SurveyTracking.result" with these arguments.
  static void result(const std::optional<std::string>& result, const Value& group, int64_t int1,
                     const std::optional<std::string>& string1, int64_t int2,
                     const std::optional<std::string>& string2, const std::optional<std::string>& from,
                     const Value& message, const std::optional<std::string>& content, const Value& id);
  /// One item's tag after a result: "SurveyTracking.addTagByItemType".
  static void addTagByItemType(const std::optional<std::string>& itemType, bool tag,
                               const std::optional<std::string>& itemId);
  /// One item's tag in passive mode: "SurveyTracking.addWithTag".
  static void addWithTag(bool tag, const std::optional<std::string>& id);
};

}  // namespace DIZivadoVevadiro::platform
