/*
 * Lets tests run the host on string input with its status and both output streams captured, and
 * prepare or read back the files such a run uses.
 */
#pragma once
// Runs the whole host program in-process, as the command line would.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/App.h"
#include "support/TestFolder.h"

struct HostRun {
  int status = 0;
  std::string out, err;
};

inline HostRun runHostWith(std::vector<std::string> arguments, const std::string& input = {}) {
  arguments.insert(arguments.begin(), "survey-host");
  std::vector<const char*> argv;
  // These pointers refer into arguments, so it must not change from here until runHost returns.
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  HostRun run;
  run.status = host::runHost(static_cast<int>(argv.size()), argv.data(), in, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A fresh folder in the running test's own folder.
inline std::string outputFolder(const std::string& name) {
  const auto path = testsupport::testFolder() / name;
  // Asking for the same name twice in one test deletes what the first call's folder held.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

inline std::string writeFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the caller gets the path.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
