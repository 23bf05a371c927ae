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
    DIZivadoVevadiro::platform::RunLoop::main().reset();
    window =
        DIZivadoVevadiro::platform::UIWindow::create(DIZivadoVevadiro::platform::CGRectMake(0, 0, 200, 200));
  }
  void TearDown() override {
    host.reset();
    DIZivadoVevadiro::platform::RunLoop::main().reset();
    DIZivadoVevadiro::platform::RunLoop::main().useRealClock();
    testsupport::stopUsingOffscreenVideo();
  }

  // Opens the host once the views are in place; skips the test where this machine's SDL has no
  // offscreen driver to give a window.
  void openHost() {
    DIZivadoVevadiro::sdl::WindowHostOptions options;
    options.renderScale = 1;
    options.windowScale = 1;
    std::string error;
    host = DIZivadoVevadiro::sdl::WindowHost::open(window, options, error);
    if (!host) GTEST_SKIP() << "no SDL window: " << error;
  }

  std::shared_ptr<DIZivadoVevadiro::platform::UIWindow> window;
  std::unique_ptr<DIZivadoVevadiro::sdl::WindowHost> host;
};
