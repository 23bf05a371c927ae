#pragma once
// The whole program behind main(), with its streams passed in so it can run in-process.

#include <istream>
#include <ostream>

namespace host {

// Answers the exit status: 0, or 2 after one line on `err` naming the option or the script line.
int runHost(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace host
