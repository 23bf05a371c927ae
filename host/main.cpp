// survey-host: shows the survey the way a host application does, in a window or headless.

#include <iostream>

#include "host/App.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return host::runHost(argc, argv, std::cin, std::cout, std::cerr);
}
