/*
 * Runs the program from its arguments to an exit status. The options choose the mode; help,
 * version and the gallery finish before any parameters are built. The other modes build the
 * survey's parameters, then hand a Session to the script runner, the window loop or the
 * walkthrough.
 */
#include "host/App.h"

#include <filesystem>
#include <fstream>

#include "host/Options.h"
#include "host/Parameters.h"
#include "host/Parse.h"
#include "host/Script.h"
#include "host/Session.h"
#include "host/Walkthrough.h"
#include "host/WindowLoop.h"

namespace host {

namespace {

// Every run ends here: output that could not be written is a failure, never a success.
int finishOutput(std::ostream& out, std::ostream& err, int status = 0) {
  // The stream's state also remembers earlier failed writes, so one test at the end covers the
  // whole run. A status that is already nonzero is kept.
  if (out.flush()) return status;
  err << "survey-host: " << kStandardOutputError << '\n';
  return status == 0 ? 2 : status;
}

}  // namespace

int runHost(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  const auto parsed = parseOptions(argc, argv);
  if (!parsed.ok()) {
    err << "survey-host: " << parsed.error << '\n';
    return 2;
  }
  const auto& options = parsed.options;
  if (options.mode == Mode::Help || options.mode == Mode::Version) {
    if (options.mode == Mode::Help) {
      out << usage();
    } else {
      out << "survey-host " << version() << '\n';
    }
    return finishOutput(out, err);
  }
  if (options.mode == Mode::Gallery) return runGallery(options, err);

  const auto built = buildParameters(options, out);
  if (!built.ok()) {
    err << "survey-host: " << built.error << '\n';
    return 2;
  }
  reportWarnings(built.warnings, err);
  if (options.mode == Mode::Script) {
    std::ifstream file;
    // With "-" the file stays unopened and the script is read from `in` instead.
    if (options.script != "-") {
      file.open(options.script);
      // On some platforms opening a directory succeeds and only reading fails, hence the separate
      // test.
      if (!file || std::filesystem::is_directory(options.script)) {
        err << "survey-host: --script: cannot read " << quoteName(options.script) << '\n';
        return 2;
      }
    }
    Session session(options, built.parameters, out, Session::Clock::Manual);
    const int status = runScript(session, options.script == "-" ? in : file, err);
    // A failed write has been reported by the script's own line already.
    return status == 0 ? finishOutput(out, err) : status;
  }
  if (options.mode == Mode::Window) {
    Session session(options, built.parameters, out, Session::Clock::Real, /*resultScreen=*/true);
    const int status = runWindow(session, err);
    // A negative status means that no window came up: control falls through to the walkthrough,
    // with a fresh Session on a manual clock.
    if (status >= 0) return finishOutput(out, err, status);
    err << "survey-host: no display; running the headless walkthrough into " << quoteName(options.outDir)
        << '\n';
  }
  Session session(options, built.parameters, out, Session::Clock::Manual, /*resultScreen=*/true);
  const int status = runWalkthrough(session, options.outDir, err);
  // Window mode gets this far only through that fallback, so a requested walkthrough doesn't print
  // the line.
  if (status == 0 && options.mode == Mode::Window) {
    err << "survey-host: the walkthrough's frames are in " << quoteName(options.outDir) << '\n';
  }
  return status == 0 ? finishOutput(out, err) : status;
}

}  // namespace host
