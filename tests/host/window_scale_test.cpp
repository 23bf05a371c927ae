// survey-host's window on SDL's dummy video driver: a --scale that would not fit the display is
// lowered, and the program says so.

#include <gtest/gtest.h>

#include <cstdlib>

#include "HostRun.h"
#include "host/WindowLoop.h"

#ifdef DZ_HAVE_SDL2
#include <SDL.h>

namespace {

// Runs the window mode until the quit event queued before it; answers what the program said.
HostRun runWindowUntilQuit(const std::vector<std::string>& arguments) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  HostRun run;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    run.status = -1;
    return run;
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  run = runHostWith(arguments);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEODRIVER");
  return run;
}

}  // namespace

TEST(HostWindowScale, AScaleThatWouldNotFitTheDisplayIsLoweredAndSaid) {
  const auto big = runWindowUntilQuit({"--scale", "3"});
  if (big.status == -1) GTEST_SKIP() << "no SDL video";
  ASSERT_EQ(big.status, 0) << big.err;
  // The dummy display is 1024 x 768: 667 points at 3 pixels each would not fit.
  const std::string said = "survey-host: --scale 3 would not fit the display; the window shows ";
  EXPECT_EQ(big.err.substr(0, said.size()), said) << big.err;
  EXPECT_NE(big.err.find(" pixels per point (the frames are still drawn at 3)\n"), std::string::npos)
      << big.err;

  // A scale that fits says nothing.
  const auto small = runWindowUntilQuit({"--scale", "1", "--screen", "320x480"});
  EXPECT_EQ(small.status, 0) << small.err;
  EXPECT_EQ(small.err, "");
}

#endif
