#pragma once
// A window on a fresh run loop with a manual clock, and views placed in it by frame.

#include <gtest/gtest.h>

#include <memory>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

class WindowFixture : public ::testing::Test {
 protected:
  explicit WindowFixture(CGSize size = {375, 667}) : size_(size) {}

  void SetUp() override {
    RunLoop::main().reset();
    RunLoop::main().useManualClock(0);
    window = UIWindow::create(CGRectMake(0, 0, size_.width, size_.height));
  }
  void TearDown() override { RunLoop::main().reset(); }

  template <class View>
  static std::shared_ptr<View> place(std::shared_ptr<View> view, const std::shared_ptr<UIView>& parent,
                                     CGRect frame) {
    view->setFrame(frame);
    parent->addSubview(view);
    return view;
  }
  static std::shared_ptr<UIView> addView(const std::shared_ptr<UIView>& parent, CGRect frame) {
    return place(UIView::create(), parent, frame);
  }

  std::shared_ptr<UIWindow> window;

 private:
  CGSize size_;
};

}  // namespace DIZivadoVevadiro::platform
