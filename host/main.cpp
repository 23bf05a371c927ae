// survey-host: shows the survey the way a host application does, in a window or headless.

#include <csignal>
#include <iostream>

#include "host/App.h"

int main(int argc, char** argv) {
  // A reader that went away (a closed pipe) is output that cannot be written: the write fails and the
  // run says so and ends with status 2, rather than dying of the signal without a word.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  return host::runHost(argc, argv, std::cin, std::cout, std::cerr);
}
