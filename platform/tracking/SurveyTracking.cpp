/*
 * Turns survey events into TrackingCall values and hands them to the one sink installed for the
 * process. The event methods only pair keywords with values; send() checks the thread and delivers
 * the call before returning, with no queue in between. The sink slot is reached only after a
 * main-thread check, which is why it has no lock.
 */
#include "platform/tracking/SurveyTracking.h"

#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/Json.h"

namespace DIZivadoVevadiro::platform {

namespace {

// Returned by reference so that setSink() can assign the slot; it starts out null, on first use.
std::shared_ptr<TrackingSink>& installedSink() {
  static std::shared_ptr<TrackingSink> sink;
  return sink;
}

// An absent string becomes a default Value rather than an empty string, so its keyword still
// appears in the call.
Value text(const std::optional<std::string>& value) {
  return value ? Value(*value) : Value();
}

void send(TrackingCall call) {
  if (!onMainThread("SurveyTracking")) return;
  // Held for the call, so a sink that replaces itself while recording stays alive.
  if (const auto sink = installedSink()) sink->record(call);
}

}  // namespace

// Scans in order, so with a repeated keyword the first one wins. The pointer refers into
// `arguments`.
const Value* TrackingCall::argument(std::string_view keyword) const {
  for (const auto& [key, value] : arguments) {
    if (key == keyword) return &value;
  }
  return nullptr;
}

void JsonLinesTrackingSink::record(const TrackingCall& call) {
  out_ << toJsonLine(call) << '\n';
  out_.flush();
}

std::string toJsonLine(const TrackingCall& call) {
  std::string line = "{\"call\":";
  appendJsonString(line, call.call);
  // The "call" member is already written, so each argument can start with a comma, and no
  // arguments still gives a complete object.
  for (const auto& [key, value] : call.arguments) {
    line += ',';
    appendJsonString(line, key);
    line += ':';
    appendJson(line, value);
  }
  line += '}';
  return line;
}

void SurveyTracking::setSink(std::shared_ptr<TrackingSink> sink) {
  if (!onMainThread("SurveyTracking::setSink")) return;
  // The slot gives up its share of the previous sink here; a send() in progress keeps its own.
  installedSink() = std::move(sink);
}

std::shared_ptr<TrackingSink> SurveyTracking::sink() {
  if (!onMainThread("SurveyTracking::sink")) return nullptr;
  return installedSink();
}

void SurveyTracking::open(const std::optional<std::string>& open, const Value& group,
                          const std::optional<std::string>& from, const Value& id) {
  send({"SurveyTracking.open", {{"open", text(open)}, {"group", group}, {"from", text(from)}, {"id", id}}});
}

void SurveyTracking::result(const std::optional<std::string>& result, const Value& group, int64_t int1,
                            const std::optional<std::string>& string1, int64_t int2,
                            const std::optional<std::string>& string2, const std::optional<std::string>& from,
                            const Value& message, const std::optional<std::string>& content,
                            const Value& id) {
  // The order of this list is the order of the members in the JSON line.
  send({"SurveyTracking.result",
        {{"result", text(result)},
         {"group", group},
         {"int1", int1},
         {"string1", text(string1)},
         {"int2", int2},
         {"string2", text(string2)},
         {"from", text(from)},
         {"message", message},
         {"content", text(content)},
         {"id", id}}});
}

void SurveyTracking::addTagByItemType(const std::optional<std::string>& itemType, bool tag,
                                      const std::optional<std::string>& itemId) {
  send({"SurveyTracking.addTagByItemType",
        {{"addTagByItemType", text(itemType)}, {"tag", tag}, {"itemId", text(itemId)}}});
}

void SurveyTracking::addWithTag(bool tag, const std::optional<std::string>& id) {
  send({"SurveyTracking.addWithTag", {{"addWithTag", tag}, {"id", text(id)}}});
}

}  // namespace DIZivadoVevadiro::platform
