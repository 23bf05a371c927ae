#pragma once
// A 200 x 200 window shown on SDL's offscreen video driver, as every SDL test is at scale 1, so window tests
// run headless.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/sdl/WindowHost.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIWindow.h"
#include "support/OffscreenVideo.h"

class SdlWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::useOffscreenVideo();
    platform::RunLoop::main().reset();
    window = platform::UIWindow::create(platform::CGRectMake(0, 0, 200, 200));
  }
  void TearDown() override {
    host.reset();
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useRealClock();
    testsupport::stopUsingOffscreenVideo();
  }

  // Opens the host once the views are in place; skips the test where this machine's SDL has no
  // offscreen driver to give a window.
  void openHost() {
    platform::sdl::WindowHostOptions options;
    options.renderScale = 1;
    options.windowScale = 1;
    std::string error;
    host = platform::sdl::WindowHost::open(window, options, error);
    if (!host) GTEST_SKIP() << "no SDL window: " << error;
  }

  std::shared_ptr<platform::UIWindow> window;
  std::unique_ptr<platform::sdl::WindowHost> host;
};
