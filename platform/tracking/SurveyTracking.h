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

// One call to the tracking service: "SurveyTracking.open" and so on, with its arguments under their
// selector keywords, in selector order.
struct DIZIVADOVEVADIRO_EXPORT TrackingCall {
  std::string call;
  std::vector<std::pair<std::string, Value>> arguments;

  const Value* argument(std::string_view keyword) const;
  bool operator==(const TrackingCall&) const = default;
};

class DIZIVADOVEVADIRO_EXPORT TrackingSink {
 public:
  virtual ~TrackingSink() = default;
  virtual void record(const TrackingCall& call) = 0;
};

class DIZIVADOVEVADIRO_EXPORT RecordingTrackingSink : public TrackingSink {
 public:
  void record(const TrackingCall& call) override { calls.push_back(call); }
  void clear() { calls.clear(); }

  std::vector<TrackingCall> calls;
};

// One JSON object per line; flushed after each line so a reader sees calls as they happen.
class DIZIVADOVEVADIRO_EXPORT JsonLinesTrackingSink : public TrackingSink {
 public:
  explicit JsonLinesTrackingSink(std::ostream& out) : out_(out) {}
  void record(const TrackingCall& call) override;

 private:
  std::ostream& out_;
};

// {"call":"SurveyTracking.open","open":"Diagnose","group":null,"from":"result_page","id":null}
DIZIVADOVEVADIRO_EXPORT std::string toJsonLine(const TrackingCall& call);

// The class-level calls of the tracking service. Without a sink, calls are accepted and go nowhere.
class DIZIVADOVEVADIRO_EXPORT SurveyTracking {
 public:
  static void setSink(std::shared_ptr<TrackingSink> sink);
  static std::shared_ptr<TrackingSink> sink();

  static void open(const std::optional<std::string>& open, const Value& group,
                   const std::optional<std::string>& from, const Value& id);
  static void result(const std::optional<std::string>& result, const Value& group, int64_t int1,
                     const std::optional<std::string>& string1, int64_t int2,
                     const std::optional<std::string>& string2, const std::optional<std::string>& from,
                     const Value& message, const std::optional<std::string>& content, const Value& id);
  static void addTagByItemType(const std::optional<std::string>& itemType, bool tag,
                               const std::optional<std::string>& itemId);
  static void addWithTag(bool tag, const std::optional<std::string>& id);
};

}  // namespace DIZivadoVevadiro::platform
