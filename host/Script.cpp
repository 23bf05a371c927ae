#include "host/Script.h"

#include <cairo.h>

#include <charconv>

#include "host/AccessibilityDump.h"
#include "host/Parse.h"
#include "host/TreeDump.h"
#include "platform/render/FocusRing.h"
#include "platform/render/Renderer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIScrollView.h"

namespace host {

using DIZivadoVevadiro::platform::CGRect;
using DIZivadoVevadiro::platform::RunLoop;

namespace {

// The shortest text that reads back as the same number: "0.854775807", not "0".
std::string formatSeconds(double seconds) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room and only its end is read.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds).ptr;
  return std::string(buffer, end);
}

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view trimRight(std::string_view text) {
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Splits off the first word.
std::string_view word(std::string_view& text) {
  text = trimLeft(text);
  std::size_t end = 0;
  while (end < text.size() && !isSpace(text[end])) ++end;
  const auto first = text.substr(0, end);
  // The separator stays at the front of the rest, so a caller that wants the argument as written
  // has to drop it.
  text.remove_prefix(end);
  // Empty at the end of the line; parseCommand takes that as a blank line, and parseNumber refuses
  // it as a missing number.
  return first;
}

CommandParse failure(std::string message) {
  return {std::nullopt, std::move(message)};
}

CommandParse noArguments(Command::Kind kind, std::string_view name, std::string_view rest) {
  // Trailing blanks are accepted, but "dump now" is an error rather than a dump that ignores a
  // word.
  if (!trimLeft(rest).empty()) return failure(std::string(name) + " takes no arguments");
  return {Command::make(kind), {}};
}

// A finger going down at `from`, moving there in a few steps, and lifting at `to`.
void drag(DIZivadoVevadiro::platform::UIWindow& window, DIZivadoVevadiro::platform::CGPoint from,
          DIZivadoVevadiro::platform::CGPoint to) {
  constexpr int kSteps = 4;
  window.touchBegan(from);
  for (int step = 1; step <= kSteps; ++step)
    window.touchMoved({from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
  window.touchEnded(to);
}

}  // namespace

CommandParse parseCommand(std::string_view line) {
  // readScriptLine leaves the CR of a CRLF in the line; kept, it would become part of the last
  // word or of a file name.
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::string_view rest = line;
  const auto name = word(rest);
  // The test is on the first word, so a comment may be indented and needs no space after the '#'.
  if (name.empty() || name.starts_with('#')) return {};
  if (name == "open") return noArguments(Command::Kind::Open, name, rest);
  if (name == "dump") return noArguments(Command::Kind::Dump, name, rest);
  if (name == "a11y") return noArguments(Command::Kind::A11y, name, rest);
  if (name == "focus-next") return noArguments(Command::Kind::FocusNext, name, rest);
  if (name == "focus-previous") return noArguments(Command::Kind::FocusPrevious, name, rest);
  if (name == "activate") return noArguments(Command::Kind::Activate, name, rest);
  if (name == "announcements") return noArguments(Command::Kind::Announcements, name, rest);
  if (name == "escape") return noArguments(Command::Kind::Escape, name, rest);
  if (name == "tap") {
    const auto x = parseNumber(word(rest));
    const auto y = parseNumber(word(rest));
    // "tap 10 20 30" leaves " 30" behind and is refused, as is a missing number.
    if (!x || !y || !trimLeft(rest).empty()) return failure("tap needs two numbers: tap X Y");
    return {Command::tap(*x, *y), {}};
  }
  if (name == "drag") {
    double at[4];
    for (double& value : at) {
      const auto number = parseNumber(word(rest));
      if (!number) return failure("drag needs four numbers: drag X1 Y1 X2 Y2");
      value = *number;
    }
    if (!trimLeft(rest).empty()) return failure("drag needs four numbers: drag X1 Y1 X2 Y2");
    return {Command::drag({at[0], at[1]}, {at[2], at[3]}), {}};
  }
  if (name == "wait") {
    const auto seconds = parseNumber(word(rest));
    if (!seconds || *seconds < 0 || !trimLeft(rest).empty())
      return failure("wait needs seconds >= 0: wait S");
    return {Command::wait(*seconds), {}};
  }
  if (name == "tap-text" || name == "snapshot") {
    // One separator goes; the rest is the argument as written.
    if (!rest.empty()) rest.remove_prefix(1);
    // "tap-text", two spaces and "Yes" search for " Yes" with one leading space. Trimming below
    // only tests for an empty argument; the text that is passed on keeps its blanks.
    const bool tapText = name == "tap-text";
    if (trimRight(rest).empty())
      return failure(tapText ? "tap-text needs a text" : "snapshot needs a file name");
    return {Command::make(tapText ? Command::Kind::TapText : Command::Kind::Snapshot, std::string(rest)), {}};
  }
  return failure("unknown command " + quoteText(name));
}

std::string ScriptRunner::run(const Command& command) {
  // The turn falls between two commands: a lone command gets none, and none follows the last one.
  if (!first_) RunLoop::main().runOneTurn();
  first_ = false;
  // The flush also happens after a failed command, so what it wrote before failing still comes
  // out. The command's own error is kept over the output's.
  auto error = runCommand(command);
  // Checked after every command, so a full disk or a closed pipe stops the run where it happened.
  if (!session_.out().flush() && error.empty()) error = outputError_;
  return error;
}

std::string ScriptRunner::runCommand(const Command& command) {
  auto& window = *session_.window();
  switch (command.kind) {
    case Command::Kind::Open:
      session_.open();
      break;
    case Command::Kind::Tap:
      window.sendTap(command.point);
      break;
    case Command::Kind::Drag:
      drag(window, command.point, command.to);
      break;
    case Command::Kind::TapText: {
      window.layoutIfNeeded();
      const auto view = findViewWithText(session_.window(), command.text);
      if (!view) return "no visible view shows the text " + quoteText(command.text);
      // A text scrolled out of sight is first brought into view, as a user would.
      DIZivadoVevadiro::platform::scrollIntoSight(*view);
      window.layoutIfNeeded();
      // At a point of it that shows: a view taller than the room it shows in has its middle elsewhere.
      const auto point = DIZivadoVevadiro::platform::accessibilityTapPoint(*view);
      if (!point) return "no visible view shows the text " + quoteText(command.text);
      window.sendTap(*point);
      break;
    }
    case Command::Kind::Wait: {
      // Past its end the clock would stand still and every later timer would be lost.
      const double left = RunLoop::main().secondsLeft();
      if (command.seconds > left)
        return "wait: the clock holds at most " + formatSeconds(left) + " more seconds";
      RunLoop::main().advance(command.seconds);
      break;
    }
    case Command::Kind::Dump:
      window.layoutIfNeeded();
      session_.out() << treeJsonLine(window) << '\n';
      break;
    case Command::Kind::Snapshot:
      if (!writeSnapshot(command.text)) return "cannot write " + quoteText(command.text);
      break;
    default:
      runAccessibility(command.kind);
      break;
  }
  return {};
}

// The key window over the stand-in host screen, as the walkthrough draws them, and the focus ring
// over both, as a window draws it.
bool ScriptRunner::writeSnapshot(const std::string& path) {
  const double scale = session_.options().scale, now = RunLoop::main().now();
  DIZivadoVevadiro::platform::Renderer front(scale);
  front.render(*session_.window(), now);
  const auto& backdrop = session_.snapshotBackdrop();
  DIZivadoVevadiro::platform::Renderer behind(scale);
  if (backdrop) {
    behind.render(*backdrop, now);
    cairo_t* cr = cairo_create(behind.surface());
    cairo_set_source_surface(cr, front.surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  const auto& picture = backdrop ? behind : front;
  const auto ring = focusShown_ || session_.options().screenReader
                        ? DIZivadoVevadiro::platform::focusRingShape(session_.screenReader())
                        : std::nullopt;
  if (ring) {
    cairo_t* cr = cairo_create(picture.surface());
    DIZivadoVevadiro::platform::drawFocusRing(cr, *ring, scale,
                                              session_.window()->userSettings().increasedContrast);
    cairo_destroy(cr);
  }
  cairo_surface_flush(picture.surface());
  return picture.writePNG(path);
}

// Reads from the stream buffer directly, which leaves the stream's own state flags alone, so
// callers must go by the answer. A last line without a line break still counts as a line. After
// TooLong, the line holds its first kMaxScriptLine bytes for the error message.
ScriptLine readScriptLine(std::istream& in, std::string& line, bool first) {
  constexpr auto kEnd = std::char_traits<char>::eof();
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  line.clear();
  auto* buffer = in.rdbuf();
  if (!buffer) return ScriptLine::End;
  bool markChecked = !first;
  for (;;) {
    const auto c = buffer->sbumpc();
    if (c == kEnd) return line.empty() ? ScriptLine::End : ScriptLine::Line;
    if (c == '\n') return ScriptLine::Line;
    if (line.size() == kMaxScriptLine) {
      // The CR of a CRLF line break is not part of the line.
      if (c == '\r' && (buffer->sgetc() == '\n' || buffer->sgetc() == kEnd)) {
        // Takes the line feed that was only peeked at; left there, it would be read as an extra
        // blank line and shift the line numbers.
        buffer->sbumpc();
        return ScriptLine::Line;
      }
      return ScriptLine::TooLong;
    }
    line += static_cast<char>(c);
    if (!markChecked && line.size() == kByteOrderMark.size()) {
      // Editors that save UTF-8 with a byte order mark put it before the first command.
      markChecked = true;
      // Clearing the line also restarts the length count, so the mark does not use up part of the
      // limit.
      if (line == kByteOrderMark) line.clear();
    }
  }
}

// At either end, or with nothing focused, a move or an activation does nothing, as with a screen reader.
void ScriptRunner::runAccessibility(Command::Kind kind) {
  auto& reader = session_.screenReader();
  switch (kind) {
    case Command::Kind::A11y: {
      const auto elements = reader.elements();
      session_.out() << a11yJsonLine(elements, reader.focusedIndex()) << '\n';
      break;
    }
    case Command::Kind::FocusNext:
      reader.focusNext();
      focusShown_ = true;
      break;
    case Command::Kind::FocusPrevious:
      reader.focusPrevious();
      focusShown_ = true;
      break;
    case Command::Kind::Activate:
      reader.activate();
      break;
    case Command::Kind::Announcements:
      session_.out() << announcementsJsonLine(reader.takeAnnouncements()) << '\n';
      break;
    case Command::Kind::Escape:
      reader.escape();
      break;
    default:
      break;
  }
}

int runScript(Session& session, std::istream& in, std::ostream& err) {
  ScriptRunner runner(session);
  std::string line;
  for (long number = 1;; ++number) {
    // Blank and comment lines are counted too, so the numbers in messages match those in an
    // editor.
    const auto read = readScriptLine(in, line, number == 1);
    if (read == ScriptLine::End) return 0;
    if (read == ScriptLine::TooLong) {
      err << "survey-host: line " << number << ": longer than 1 MiB: " << quoteText(line) << '\n';
      return 2;
    }
    const auto parsed = parseCommand(line);
    std::string error = parsed.error;
    // A parse gives a command or an error, not both, so this overwrites an empty string. A blank
    // line gives neither and the loop goes on.
    if (parsed.command) error = runner.run(*parsed.command);
    if (!error.empty()) {
      err << "survey-host: line " << number << ": " << error << '\n';
      return 2;
    }
  }
}

}  // namespace host
