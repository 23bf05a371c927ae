#pragma once
// The headless command language: one command a line, run on the session's window on a manual clock.

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/Session.h"
#include "platform/ui/Geometry.h"

namespace host {

struct Command {
  enum class Kind {
    Open,
    Tap,
    Drag,
    TapText,
    Wait,
    Dump,
    Snapshot,
    A11y,
    FocusNext,
    FocusPrevious,
    Activate,
    Announcements,
    Escape
  };
  Kind kind = Kind::Open;
  DIZivadoVevadiro::platform::CGPoint point;  // tap; where a drag starts
  DIZivadoVevadiro::platform::CGPoint to;     // where a drag ends
  double seconds = 0;                         // wait
  std::string text;                           // tap-text, snapshot: the rest of the line, spaces included

  static Command make(Kind kind, std::string text = {}) {
    Command command;
    command.kind = kind;
    command.text = std::move(text);
    return command;
  }
  static Command tap(double x, double y) {
    Command command = make(Kind::Tap);
    command.point = {x, y};
    return command;
  }
  static Command drag(DIZivadoVevadiro::platform::CGPoint from, DIZivadoVevadiro::platform::CGPoint to) {
    Command command = make(Kind::Drag);
    command.point = from;
    command.to = to;
    return command;
  }
  static Command wait(double seconds) {
    Command command = make(Kind::Wait);
    command.seconds = seconds;
    return command;
  }

  bool operator==(const Command&) const = default;
};

// A blank or comment line gives neither a command nor an error.
struct CommandParse {
  std::optional<Command> command;
  std::string error;
};
CommandParse parseCommand(std::string_view line);

// What a run says when its standard output refuses what it writes.
inline constexpr std::string_view kStandardOutputError = "cannot write to standard output";

// Runs commands on a session; tracking calls, callbacks and dumps go to the session's output.
class ScriptRunner {
 public:
  // `outputError` is the error for an output that refuses what the session writes to it.
  explicit ScriptRunner(Session& session, std::string outputError = std::string(kStandardOutputError))
      : session_(session), outputError_(std::move(outputError)) {}

  // Runs one command, after one run-loop turn when it is not the first; answers an error or nothing.
  // Whatever the command wrote to the session's output (tracking lines, callbacks, dumps) has been
  // flushed; an output that refused it is an error.
  std::string run(const Command& command);

 private:
  void runAccessibility(Command::Kind kind);

  std::string runCommand(const Command& command);
  bool writeSnapshot(const std::string& path);

  Session& session_;
  std::string outputError_;
  bool first_ = true;
  // Snapshots draw the focus ring once the script moved the reader's focus (or a screen reader runs
  // from the start); before that, what a person without one sees.
  bool focusShown_ = false;
};

// One line of a script, without its line break; reading stops at kMaxScriptLine bytes (not counting
// the CR of a CRLF), so an endless line (such as /dev/zero) is refused without being held. The `first`
// line loses a UTF-8 byte order mark.
inline constexpr std::size_t kMaxScriptLine = std::size_t{1} << 20;
enum class ScriptLine { Line, End, TooLong };
ScriptLine readScriptLine(std::istream& in, std::string& line, bool first = false);

// Reads and runs `in` line by line. Answers 0, or 2 after writing "line N: message" to `err`.
int runScript(Session& session, std::istream& in, std::ostream& err);

}  // namespace host
