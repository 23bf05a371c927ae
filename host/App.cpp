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

int runHost(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  const auto parsed = parseOptions(argc, argv);
  if (!parsed.ok()) {
    err << "survey-host: " << parsed.error << '\n';
    return 2;
  }
  const auto& options = parsed.options;
  if (options.mode == Mode::Help) {
    out << usage();
    return 0;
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
    if (options.script != "-") {
      file.open(options.script);
      if (!file || std::filesystem::is_directory(options.script)) {
        err << "survey-host: --script: cannot read " << quoteText(options.script) << '\n';
        return 2;
      }
    }
    Session session(options, built.parameters, out, Session::Clock::Manual);
    return runScript(session, options.script == "-" ? in : file, err);
  }
  if (options.mode == Mode::Window) {
    Session session(options, built.parameters, out, Session::Clock::Real, /*resultScreen=*/true);
    const int status = runWindow(session, err);
    if (status >= 0) return status;
    err << "survey-host: no display; running the headless walkthrough into '" << options.outDir << "'\n";
  }
  Session session(options, built.parameters, out, Session::Clock::Manual, /*resultScreen=*/true);
  const int status = runWalkthrough(session, options.outDir, err);
  if (status == 0 && options.mode == Mode::Window) {
    err << "survey-host: the walkthrough's frames are in '" << options.outDir << "'\n";
  }
  return status;
}

}  // namespace host
